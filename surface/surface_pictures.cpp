#include "surface/surface_pictures.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/game_files.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "flight/snapshot.h"
#include "platform/file_changes.h"
#include "surface/surface_keys.h"
#include "surface/surface_state.h"

namespace {

constexpr int PART_WIDTH = 320;
constexpr int PART_HEIGHT = 200;

// Where each part's columns go in a row of the result: the view ahead in the
// middle, the first side shot on the left, the second on the right.
struct part_span {
    int from;
    int count;
    int to;
};
constexpr part_span PART_SPANS[3] = {{10, 299, 309}, {0, 309, 0}, {10, 308, 608}};

uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void put_le32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void flip_finder_back() { hopper_finder_mode = static_cast<int16_t>(-hopper_finder_mode); }

void with_stardrifter_position(int16_t wide_index)
{
    const surface_state& s = surface_visit;
    stardrifter_x = s.saved_stardrifter_x;
    stardrifter_y = s.saved_stardrifter_y;
    stardrifter_z = s.saved_stardrifter_z;
    save_snapshot(wide_index, 1);
    stardrifter_x = stardrifter_y = stardrifter_z = 0;
}

// A part is read whole; anything but a 320 x 200, 8-bit picture of the
// writer's size is refused.
bool read_part(const char* name, std::vector<uint8_t>& bytes)
{
    FILE* f = game_file_open(name);
    if (!f) {
        debug_log(0, "Wide picture: the part %s is missing.", name);
        return false;
    }
    bytes.assign(SNAPSHOT_BMP_BYTES + 1, 0);
    size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const uint8_t* b = bytes.data();
    if (n != SNAPSHOT_BMP_BYTES || b[0] != 'B' || b[1] != 'M' || le32(b + 18) != PART_WIDTH ||
        le32(b + 22) != PART_HEIGHT || b[28] != 8 || b[29] != 0) {
        debug_log(0, "Wide picture: the part %s is not a %ix%i 8-bit picture of %u bytes.", name, PART_WIDTH,
                  PART_HEIGHT, SNAPSHOT_BMP_BYTES);
        return false;
    }
    return true;
}

std::vector<uint8_t> wide_picture(WIDE_PICTURE_BYTES);
std::array<std::vector<uint8_t>, 3> parts;

bool stitch_parts()
{
    uint8_t* out = wide_picture.data();
    int16_t handle = open_support_pack(BMP_HEADER_OFFSET);
    if (handle < 0)
        return false;
    ssize_t got = ::read(handle, out, BMP_HEADER_BYTES);
    ::close(handle);
    if (got != static_cast<ssize_t>(BMP_HEADER_BYTES))
        return false;
    out[18] = 0x94;
    out[19] = 0x03;
    put_le32(out + 2, WIDE_PICTURE_BYTES);

    for (int p = 0; p < 3; ++p)
        if (!read_part(WIDE_PART_NAMES[p], parts[static_cast<size_t>(p)]))
            return false;

    std::memcpy(out + SNAPSHOT_PALETTE_AT, parts[0].data() + SNAPSHOT_PALETTE_AT, 1024);
    for (int p = 0; p < 3; ++p) {
        const part_span& span = PART_SPANS[p];
        const uint8_t* part = parts[static_cast<size_t>(p)].data();
        for (int r = 0; r < PART_HEIGHT; ++r)
            std::memcpy(out + SNAPSHOT_PIXELS_AT + WIDE_PICTURE_WIDTH * r + span.to,
                        part + SNAPSHOT_PIXELS_AT + PART_WIDTH * r + span.from, static_cast<size_t>(span.count));
    }

    // The stitched picture never replaces a file: its number is claimed by
    // creating the file, as single snapshots do.
    char name[48];
    int fd = create_gallery_picture(name);
    if (fd < 0)
        return false;
    const bool written = file_change_write_all(fd, out, WIDE_PICTURE_BYTES);
    if (::close(fd) != 0 || !written) {
        file_change_remove(name);
        debug_log(0, "Wide picture: %s could not be written and was removed.", name);
        return false;
    }
    return true;
}

} // namespace

bool stitch_wide_panorama()
{
    bool done = stitch_parts();
    for (const char* name : WIDE_PART_NAMES)
        file_change_remove(name);
    return done;
}

void surface_pictures_step()
{
    surface_state& s = surface_visit;
    switch (s.wide_step) {
    case 0:
        if (s.snapshot_pending) {
            with_stardrifter_position(0);
            s.snapshot_pending = 0;
            flip_finder_back();
        }
        break;
    case -1:
        save_snapshot(9997, 0);
        s.wide_step = 1;
        break;
    case 1:
        with_stardrifter_position(9998);
        s.wide_step = 2;
        break;
    default:
        save_snapshot(9999, 0);
        s.wide_step = 0;
        observer_yaw += WIDE_TURN;
        stitch_wide_panorama();
        // A snapshot asked for in the same breath as the panorama is still
        // due, and keeps the finder hidden.
        if (!s.snapshot_pending)
            flip_finder_back();
        break;
    }
}

void movie_capture_step()
{
    surface_state& s = surface_visit;
    if (!movie_recording)
        return;
    s.capture_countdown = static_cast<int16_t>(s.capture_countdown - 1);
    if (s.capture_countdown > 0)
        return;
    // A panorama under way finishes first; the frame is taken once it is
    // stitched.
    if (s.wide_step != 0) {
        s.capture_countdown = 0;
        return;
    }
    save_snapshot(0, 0);
    s.capture_countdown = s.capture_interval;
}
