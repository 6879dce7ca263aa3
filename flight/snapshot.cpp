#include "flight/snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/frame.h"
#include "engine/game_files.h"
#include "engine/palette.h"
#include "engine/saved_state.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "engine/video.h"
#include "flight/target_labels.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/file_changes.h"

uint8_t movie_recording = 0;
int16_t movie_deck = 1;
uint8_t movie_deck_state = 0;
uint8_t movie_no_flash = 0;
int32_t movie_frame_number = 0;
int32_t movie_frame_count = 0;

namespace {

int create_new_file(const char* dos_path) { return file_change_create_new_handle(dos_path); }

constexpr int SCREEN_MARK_ROW = 198;
// Undeletable entries (folders) in a deck are stepped over this many times
// at most before the frame is given up.
constexpr int MOVIE_NAME_TRIES = 1000;

std::array<uint8_t, SNAPSHOT_BMP_BYTES> picture;

// "..\GALLERY\" and eight digits, written without printf: the search for a
// free number may have to step through all of them.
void gallery_name(char (&name)[48], int64_t n)
{
    static const char prefix[] = "..\\GALLERY\\";
    std::memcpy(name, prefix, sizeof prefix - 1);
    char* digits = name + sizeof prefix - 1;
    for (int i = 7; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    std::memcpy(digits + 8, ".BMP", 5);
}

bool read_header_template(uint8_t* header)
{
    int16_t handle = open_support_pack(BMP_HEADER_OFFSET);
    if (handle < 0)
        return false;
    ssize_t n = ::read(handle, header, BMP_HEADER_BYTES);
    ::close(handle);
    return n == static_cast<ssize_t>(BMP_HEADER_BYTES);
}

void movie_step()
{
    if (movie_deck_state == 1) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "..\\MOVIES\\%03i", movie_deck);
        // An existing folder is left as it is.
        file_change_make_folder(folder);
    }
    if (movie_no_flash == 1)
        std::memset(video_memory + SCREEN_MARK_ROW * FRAME_WIDTH + 1, brightness > 38 ? 1 : 127, 318);
    ++movie_frame_count;
}

// A movie frame replaces the file of its number where that is the
// player's own picture; anything else in its way (a folder, another user's
// file) is never removed, the next number is taken instead.
int claim_movie_frame(char (&name)[48])
{
    for (int tries = 0; tries < MOVIE_NAME_TRIES; ++tries) {
        if (movie_frame_number >= SNAPSHOT_NUMBERS - 1) {
            errno = ENOSPC;
            return -1;
        }
        ++movie_frame_number;
        std::snprintf(name, sizeof name, "..\\MOVIES\\%03i\\%08d.BMP", movie_deck, movie_frame_number);
        file_change_remove(name);
        int fd = snapshot_create_new(name);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

enum class gallery_claim { claimed, failed, full };

// The first free number after snapshot_counter, wrapping once at the end of
// the eight digits; a name that exists is skipped, whoever owns it.
gallery_claim claim_gallery_picture(char (&name)[48], int& fd)
{
    // The game state keeps the counter within -1..99999999.
    int64_t n = snapshot_counter < -1 ? -1 : snapshot_counter;
    bool wrapped = false;
    for (;;) {
        ++n;
        if (n >= SNAPSHOT_NUMBERS) {
            if (wrapped) {
                set_status_line("TOO MANY SNAPSHOTS", 300);
                return gallery_claim::full;
            }
            wrapped = true;
            n = 0;
        }
        gallery_name(name, n);
        fd = snapshot_create_new(name);
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    snapshot_counter = static_cast<int32_t>(n);
    return fd >= 0 ? gallery_claim::claimed : gallery_claim::failed;
}

// A whole number has no negative zero: a ship at y 0.3 is at 0, not "-0".
double whole(double v) { return std::nearbyint(v) + 0.0; }

void stamp_caption()
{
    std::string text = "LOCATION PARSIS: ";
    text += number_text(whole(stardrifter_x));
    text += ";";
    text += number_text(whole(-stardrifter_y));
    text += ";";
    text += number_text(whole(stardrifter_z));
    const bool local_set = local_target >= 0 && local_target < nearstar_body_count;
    if (local_set) {
        char target[64];
        const int parent = body_parent[static_cast<size_t>(local_target)];
        if (parent == -1)
            std::snprintf(target, sizeof target, " & TGT: PLANET N@%d", local_target + 1);
        else
            std::snprintf(target, sizeof target, " & TGT: MOON N@%d OF PLANET N@%d",
                          body_moon_number[static_cast<size_t>(local_target)] + 1, parent + 1);
        text += target;
    }
    std::snprintf(text_line, sizeof text_line, "%s", text.c_str());
    fill_rect(frame, 2, 191, 0, 0, 316, 7, 127);
    draw_small_text(3, 192, 0, text_line, 191);
    if (remote_target_kind == 1 && remote_label_record != -1) {
        fill_rect(frame, 14, 14, 0, 0, 102, 7, 127);
        draw_small_text(15, 15, 20, remote_label_text.data(), 191);
    }
    if (local_set && local_label_record != -1) {
        fill_rect(frame, 14, 23, 0, 0, 102, 7, 127);
        draw_small_text(15, 24, 20, local_label_text.data(), 191);
    }
}

void compose_picture(const uint8_t* header)
{
    std::memcpy(picture.data(), header, BMP_HEADER_BYTES);
    uint8_t* entry = picture.data() + SNAPSHOT_PALETTE_AT;
    for (int i = 0; i < 256; ++i, entry += 4) {
        entry[0] = static_cast<uint8_t>(palette_shadow[i * 3 + 2] * 4);
        entry[1] = static_cast<uint8_t>(palette_shadow[i * 3 + 1] * 4);
        entry[2] = static_cast<uint8_t>(palette_shadow[i * 3] * 4);
        entry[3] = 0;
    }
    uint8_t* row = picture.data() + SNAPSHOT_PIXELS_AT;
    for (int y = FRAME_HEIGHT - 1; y >= 0; --y, row += FRAME_WIDTH)
        std::memcpy(row, frame + y * FRAME_WIDTH, FRAME_WIDTH);
}

// The failure ends a recording: one report, not one per frame. The game's
// own line names the picture; the line before it says why, as for every
// other file refused.
void report_not_created(const char* name)
{
    game_file_report_not_written(name);
    debug_log(1, "Error. ih (%i) isn't valid. sn %s", -1, name);
    movie_recording = 0;
}

} // namespace

int (*snapshot_create_new)(const char* dos_path) = create_new_file;

int create_gallery_picture(char (&name)[48])
{
    int fd = -1;
    if (claim_gallery_picture(name, fd) != gallery_claim::claimed)
        return -1;
    return fd;
}

void save_snapshot(int16_t wide_index, uint8_t caption)
{
    uint8_t header[BMP_HEADER_BYTES];
    if (!read_header_template(header))
        return;

    if (movie_recording == 0 || movie_no_flash == 0)
        std::memset(video_memory, 0, FRAME_BYTES);
    if (movie_recording == 1)
        movie_step();

    char name[48];
    int fd = -1;
    if (wide_index != 0) {
        std::snprintf(name, sizeof name, "..\\GALLERY\\WIDE%04d.BMP", wide_index);
    } else if (movie_recording == 1) {
        fd = claim_movie_frame(name);
    } else if (claim_gallery_picture(name, fd) == gallery_claim::full) {
        return;
    }

    if (caption == 1)
        stamp_caption();

    compose_picture(header);
    if (wide_index != 0) {
        // A wide part is replaced whole.
        if (!file_change_replace(name, picture.data(), picture.size()))
            report_not_created(name);
        return;
    }
    if (fd < 0) {
        report_not_created(name);
        return;
    }
    const bool written = file_change_write_all(fd, picture.data(), picture.size());
    if (::close(fd) != 0 || !written) {
        report_not_created(name);
        file_change_remove(name);
    }
}
