#include "galaxy/star_labels.h"

#include <cstdlib>
#include <cstring>

#include "engine/arena.h"
#include "engine/game_files.h"
#include "engine/input.h"
#include "engine/saved_state.h"
#include "engine/video.h"
#include "galaxy/star_lattice.h"

uint32_t labels_reader_position;
uint32_t labels_reader_fill;
int32_t labels_reader_offset;
uint8_t labels_reader_at_end;
FILE* labels_reader_file;

std::array<int32_t, TARGETS_IN_RANGE_MAX> range_target_cell_x, range_target_cell_y, range_target_cell_z;
std::array<double, TARGETS_IN_RANGE_MAX> range_target_x, range_target_y, range_target_z;
int16_t range_target_count;
int16_t range_list_top;
int16_t range_list_row;
uint8_t range_list_changed;
uint8_t range_scan_active;
uint8_t range_scan_ended;

uint16_t star_summary(uint16_t star_class, int16_t planets, int16_t moons)
{
    return static_cast<uint16_t>((star_class & 0x0F) | ((planets & 0x1F) << 4) | ((moons & 0x1F) << 9));
}

uint16_t body_key(int16_t body_index, int16_t planet_index, int16_t moon_number, int16_t planet_type)
{
    if (planet_index == -1)
        return static_cast<uint16_t>(planet_type + 16 * body_index + 0x3E00);
    return static_cast<uint16_t>(planet_type + 16 * planet_index + 512 * moon_number);
}

// ---- The buffered reader ----

void labels_reader_open(FILE* file)
{
    labels_reader_position = 0;
    labels_reader_fill = 0;
    labels_reader_offset = 0;
    labels_reader_at_end = 0;
    labels_reader_file = file;
    labels_reader_refill();
}

uint8_t labels_reader_refill()
{
    uint8_t* buffer = grid_a;
    uint32_t unread = labels_reader_fill - labels_reader_position;
    std::memmove(buffer, buffer + labels_reader_position, unread);
    // Once the end is reached nothing more is read until a seek that lands
    // inside the file clears the flag: after a seek before the start the
    // stream is still where it was, and reading on would hand out bytes
    // from there under the logical position.
    size_t got = 0;
    if (labels_reader_file && !labels_reader_at_end && unread < LABELS_READER_BUFFER_BYTES)
        got = std::fread(buffer + unread, 1, LABELS_READER_BUFFER_BYTES - unread, labels_reader_file);
    labels_reader_fill = unread + static_cast<uint32_t>(got);
    labels_reader_position = 0;
    if (got == 0)
        labels_reader_at_end = 1;
    return labels_reader_at_end;
}

uint32_t labels_reader_read(void* destination, uint32_t size, uint32_t count)
{
    if (size == 0 || count == 0 || size > LABELS_READER_BUFFER_BYTES)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t item = 0; item < count; ++item) {
        while (labels_reader_fill - labels_reader_position < size)
            if (labels_reader_refill())
                if (labels_reader_fill - labels_reader_position < size)
                    return item;
        std::memcpy(out + static_cast<size_t>(item) * size, grid_a + labels_reader_position, size);
        labels_reader_position += size;
        labels_reader_offset += static_cast<int32_t>(size);
    }
    return count;
}

void labels_reader_seek(int32_t offset)
{
    if (offset >= 0 && static_cast<uint32_t>(offset) < labels_reader_fill - labels_reader_position) {
        labels_reader_position += static_cast<uint32_t>(offset);
        labels_reader_offset += offset;
        return;
    }
    int64_t target = static_cast<int64_t>(labels_reader_offset) + offset;
    labels_reader_position = 0;
    labels_reader_fill = 0;
    if (target < 0 || target > INT32_MAX || !labels_reader_file ||
        std::fseek(labels_reader_file, static_cast<long>(target), SEEK_SET) != 0) {
        // Before the start of the file (or unreachable): nothing more to read.
        labels_reader_at_end = 1;
        return;
    }
    labels_reader_offset = static_cast<int32_t>(target);
    labels_reader_at_end = 0;
    labels_reader_refill();
}

int32_t labels_reader_tell() { return labels_reader_offset; }

uint8_t labels_reader_eof() { return labels_reader_at_end; }

void labels_reader_close()
{
    if (labels_reader_file)
        std::fclose(labels_reader_file);
    labels_reader_file = nullptr;
    labels_reader_position = 0;
    labels_reader_fill = 0;
    labels_reader_offset = 0;
    labels_reader_at_end = 0;
}

// ---- Records ----

namespace {

struct label_record {
    int32_t offset;
    uint8_t flags;
    char label[LABEL_LENGTH];
    int32_t cell_x, cell_y, cell_z;
    int32_t parent;
    uint16_t key;
    int32_t link;
};

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline int32_t le32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

inline bool is_live(const label_record& r) { return !(r.flags & LABEL_FLAG_REMOVED); }
inline bool is_star(const label_record& r) { return (r.flags & LABEL_FLAG_STAR) != 0; }

// How much of each record a search needs: everything, or (the count and
// the one-body search) nothing of a star record past its flags.
enum class record_depth : uint8_t { whole, bodies_only };

// Reads the rest of a record whose flags byte is in r, through take(bytes,
// n) -> whether all n bytes came. False when the file ends inside the
// record: a partly written last record is skipped.
template <typename Take>
bool read_record_rest(Take take, label_record& r)
{
    uint8_t head[4 + LABEL_LENGTH];
    if (!take(head, sizeof head))
        return false;
    std::memcpy(r.label, head + 4, LABEL_LENGTH);
    if (is_star(r)) {
        uint8_t rest[STAR_LABEL_RECORD_BYTES - STAR_LABEL_CELL_X];
        if (!take(rest, sizeof rest))
            return false;
        r.cell_x = le32(rest);
        r.cell_y = le32(rest + 4);
        r.cell_z = le32(rest + 8);
        r.link = le32(rest + 14);
    } else {
        uint8_t rest[BODY_LABEL_RECORD_BYTES - BODY_LABEL_PARENT];
        if (!take(rest, sizeof rest))
            return false;
        r.parent = le32(rest);
        r.key = le16(rest + 4);
        r.link = le32(rest + 6);
    }
    return true;
}

void show_newer_format(uint16_t version)
{
    dos_printf("starmap3.map is a newer format (%u) than we can understand. You need a new version of VELT.\n",
               static_cast<unsigned>(version));
    dos_print("Press any key to continue.\n");
    wait_key();
}

enum class scan_outcome : uint8_t { completed, stopped, no_file, newer_format };

// The scan shared by the searches: opens the file, checks the header and
// hands every complete record to visit(record) -> true to stop there.
template <typename Visit>
scan_outcome scan_star_labels(record_depth depth, Visit visit)
{
    if (!grid_a)
        return scan_outcome::no_file;
    FILE* file = game_file_open(STAR_LABELS_FILE);
    if (!file)
        return scan_outcome::no_file;
    labels_reader_open(file);
    uint16_t version = 0;
    uint8_t reserved[8];
    uint8_t version_bytes[2];
    if (labels_reader_read(version_bytes, 2, 1) != 1 || labels_reader_read(reserved, 4, 2) != 2) {
        // Shorter than a header: nothing in it.
        labels_reader_close();
        return scan_outcome::no_file;
    }
    version = le16(version_bytes);
    if (version > STAR_LABELS_VERSION) {
        // Closed before the key wait, which may end the run.
        labels_reader_close();
        show_newer_format(version);
        return scan_outcome::newer_format;
    }
    auto take = [](uint8_t* bytes, uint32_t n) { return labels_reader_read(bytes, n, 1) == 1; };
    for (;;) {
        label_record r{};
        r.offset = labels_reader_tell();
        if (!take(&r.flags, 1))
            break;
        if (depth == record_depth::bodies_only && is_star(r)) {
            // The star record's other 42 bytes are skipped unread.
            labels_reader_seek(STAR_LABEL_RECORD_BYTES - 1);
            continue;
        }
        if (!read_record_rest(take, r))
            break;
        if (visit(r)) {
            labels_reader_close();
            return scan_outcome::stopped;
        }
    }
    labels_reader_close();
    return scan_outcome::completed;
}

} // namespace

// ---- Searches ----

namespace {

// The offset of the first live record that match(record) accepts, or -1.
template <typename Match>
int32_t first_live_record(record_depth depth, Match match)
{
    int32_t found = -1;
    scan_star_labels(depth, [&](const label_record& r) {
        if (!is_live(r) || !match(r))
            return false;
        found = r.offset;
        return true;
    });
    return found;
}

} // namespace

int32_t star_labels_find_star(int32_t cx, int32_t cy, int32_t cz)
{
    return first_live_record(record_depth::whole, [&](const label_record& r) {
        return is_star(r) && r.cell_x == cx && r.cell_y == cy && r.cell_z == cz;
    });
}

int32_t star_labels_find_name(const char* label)
{
    return first_live_record(record_depth::whole,
                             [&](const label_record& r) { return std::memcmp(r.label, label, LABEL_LENGTH) == 0; });
}

int32_t star_labels_find_link(int32_t offset)
{
    return first_live_record(record_depth::whole, [&](const label_record& r) { return r.link == offset; });
}

int32_t star_labels_find_body_of(int32_t star_offset)
{
    return first_live_record(record_depth::whole,
                             [&](const label_record& r) { return !is_star(r) && r.parent == star_offset; });
}

int32_t star_labels_find_body(int32_t star_offset, int16_t body_index, int16_t planet_index, int16_t moon_number,
                              int16_t planet_type)
{
    if (star_offset == -1)
        return -1;
    uint16_t key = body_key(body_index, planet_index, moon_number, planet_type);
    return first_live_record(record_depth::bodies_only,
                             [&](const label_record& r) { return r.parent == star_offset && r.key == key; });
}

int32_t star_labels_count_bodies(int32_t star_offset)
{
    if (star_offset == -1)
        return 0;
    int32_t count = 0;
    scan_outcome outcome = scan_star_labels(record_depth::bodies_only, [&](const label_record& r) {
        if (is_live(r) && r.parent == star_offset)
            ++count;
        return false;
    });
    if (outcome == scan_outcome::newer_format)
        return -1;
    return count;
}

// ---- Targets in range ----

namespace {

bool range_target_listed(int32_t cx, int32_t cy, int32_t cz)
{
    for (int16_t i = 0; i < range_target_count; ++i)
        if (range_target_cell_x[i] == cx && range_target_cell_y[i] == cy && range_target_cell_z[i] == cz)
            return true;
    return false;
}

struct file_closer {
    FILE* file;
    ~file_closer() { std::fclose(file); }
};

} // namespace

// Every pass that ends the scan leaves word of it, so that the end is
// reported once even when the very first pass (the one that starts the scan)
// already ends it.
static void end_range_scan()
{
    range_scan_active = 0;
    range_scan_ended = 1;
}

void collect_targets_in_range()
{
    if (range_target_count >= TARGETS_IN_RANGE_MAX || range_target_count < 0) {
        end_range_scan();
        return;
    }
    FILE* file = game_file_open(STAR_LABELS_FILE);
    if (!file) {
        end_range_scan();
        return;
    }
    file_closer closer{file};
    uint8_t header[STAR_LABELS_HEADER_BYTES];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        end_range_scan();
        return;
    }
    uint16_t version = le16(header);
    if (version > STAR_LABELS_VERSION) {
        show_newer_format(version);
        end_range_scan();
        return;
    }
    auto take = [file](uint8_t* bytes, uint32_t n) { return std::fread(bytes, 1, n, file) == n; };
    int16_t added = 0;
    for (;;) {
        label_record r{};
        if (!take(&r.flags, 1) || !read_record_rest(take, r))
            break;
        if (!is_live(r) || !is_star(r) || !star_in_cell(r.cell_x, r.cell_y, r.cell_z))
            continue;
        // A box around the stardrifter, not a sphere.
        if (!(std::abs(found_star_x - stardrifter_x) < TARGETS_IN_RANGE_SPAN &&
              std::abs(found_star_y - stardrifter_y) < TARGETS_IN_RANGE_SPAN &&
              std::abs(found_star_z - stardrifter_z) < TARGETS_IN_RANGE_SPAN))
            continue;
        // The main loop passes over the file every frame of a scan: a star
        // already listed by an earlier pass is not listed again.
        if (range_target_listed(r.cell_x, r.cell_y, r.cell_z))
            continue;
        int16_t i = range_target_count;
        range_target_cell_x[i] = r.cell_x;
        range_target_cell_y[i] = r.cell_y;
        range_target_cell_z[i] = r.cell_z;
        range_target_x[i] = found_star_x;
        range_target_y[i] = found_star_y;
        range_target_z[i] = found_star_z;
        range_list_row = i < 3 ? i : 2;
        if (i > 2)
            range_list_top = static_cast<int16_t>(i - 2);
        range_list_changed = 1;
        range_target_count = static_cast<int16_t>(i + 1);
        ++added;
        if (range_target_count >= TARGETS_IN_RANGE_MAX) {
            end_range_scan();
            return;
        }
    }
    // Everything in range is listed once the file brings nothing new.
    if (added == 0)
        end_range_scan();
}
