#include "flight/target_labels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/game_files.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/file_changes.h"
#include "platform/file_names.h"
#include "platform/file_reads.h"

std::array<char, TARGET_LABEL_LENGTH + 1> remote_label_text{}, local_label_text{};
int32_t remote_label_record = -1, local_label_record = -1;
double remote_identity;
double remote_label_loaded_key = TARGET_LABEL_NEVER_LOADED;
double local_label_key, local_label_loaded_key = TARGET_LABEL_NEVER_LOADED;
uint8_t star_label_input, body_label_input;
uint8_t star_label_cursor, body_label_cursor;
void (*label_file_before_open)(int32_t) = nullptr;

namespace {

constexpr const char* UNKNOWN_STAR_TEMPLATE = "UNKNOWN STAR / CLASS ...";
constexpr const char* DIRECT_TARGET_TEXT = "- DIRECT PARSIS TARGET -";
constexpr const char* NAMELESS_PLANET_TEMPLATE = "NAMELESS PLANET / N. ...";
constexpr const char* NAMELESS_COMPANION_TEMPLATE = "NAMELESS SUN    / N. ...";
constexpr const char* NAMELESS_MOON_TEMPLATE = "NAMELESS MOON #../../...";
// One character longer than the others; only its first 24 ever show, the
// tag overwrites the rest.
constexpr const char* NAMELESS_COMPANION_MOON_TEMPLATE = "NAMELESS SUN  #.. /../...";
constexpr int8_t COMPANION_STAR_TYPE = 10;
constexpr uint8_t WRITTEN_FLAGS = 0xC0;
constexpr uint32_t TAG_AT = 21;

int32_t label_file_opens = 0;

void set_text(std::array<char, TARGET_LABEL_LENGTH + 1>& text, const char* source)
{
    std::memset(text.data(), 0, text.size());
    std::memcpy(text.data(), source, std::min<size_t>(std::strlen(source), TARGET_LABEL_LENGTH));
}

void put_tag(std::array<char, TARGET_LABEL_LENGTH + 1>& text, char letter, int32_t number)
{
    // Bodies and classes number below 100: the tag is always 3 characters.
    char tag[16];
    std::snprintf(tag, sizeof tag, "%c%02d", letter, static_cast<int>(number % 100));
    std::memcpy(text.data() + TAG_AT, tag, 3);
    text[TARGET_LABEL_LENGTH] = 0;
}

void put32(uint8_t* at, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        at[k] = static_cast<uint8_t>(u >> (8 * k));
}

int32_t get32(const uint8_t* at)
{
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k)
        u |= static_cast<uint32_t>(at[k]) << (8 * k);
    return static_cast<int32_t>(u);
}

// Every open of the file is checked, not only the first: the file may have
// gone, become unreadable or been replaced by a newer format since. A file
// too short for its header, or of a version this program cannot read, is
// treated as missing and never written to. The file is never created.
FILE* open_label_file(bool for_update)
{
    ++label_file_opens;
    if (label_file_before_open != nullptr)
        label_file_before_open(label_file_opens);
    FILE* f = game_file_open(STAR_LABELS_FILE, for_update ? "r+b" : "rb");
    if (f == nullptr)
        return nullptr;
    // Unbuffered, so a failed write is seen at the call that made it.
    if (for_update)
        std::setvbuf(f, nullptr, _IONBF, 0);
    uint8_t header[STAR_LABELS_HEADER_BYTES];
    const uint16_t version =
        std::fread(header, 1, sizeof header, f) == sizeof header ? static_cast<uint16_t>(header[0] | header[1] << 8) : 0xFFFF;
    if (version > STAR_LABELS_VERSION) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

bool file_opens_for_reading()
{
    FILE* f = open_label_file(false);
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

bool read_at(FILE* f, int32_t offset, void* destination, size_t size)
{
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(destination, 1, size, f) == size;
}

bool write_at(FILE* f, int32_t offset, const void* source, size_t size)
{
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fwrite(source, 1, size, f) == size && std::fflush(f) == 0;
}

// The 20 label characters of the record at offset into text; false when
// they cannot be read.
bool read_label(int32_t record, std::array<char, TARGET_LABEL_LENGTH + 1>& text)
{
    FILE* f = open_label_file(false);
    if (f == nullptr)
        return false;
    char name[LABEL_LENGTH];
    const bool ok = read_at(f, record + static_cast<int32_t>(STAR_LABEL_TEXT), name, sizeof name);
    std::fclose(f);
    if (!ok)
        return false;
    std::memcpy(text.data(), name, LABEL_LENGTH);
    text[LABEL_LENGTH] = ' ';
    return true;
}

enum class change_result : uint8_t { done, no_file, failed };

void report(change_result r)
{
    if (r == change_result::no_file)
        set_status_line("MISSING STARMAP", 200);
    else if (r == change_result::failed)
        set_status_line("STARMAP NOT WRITTEN", 200);
}

// The end of the last whole record, walked from the header by the flags
// bytes as every reader walks it; -1 when the file cannot be read.
long whole_records_end(FILE* f)
{
    if (std::fseek(f, static_cast<long>(STAR_LABELS_HEADER_BYTES), SEEK_SET) != 0)
        return -1;
    uint8_t block[4096];
    long block_start = STAR_LABELS_HEADER_BYTES;
    long record = block_start, next = block_start;
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof block, f);
        if (got == 0)
            break;
        const long block_end = block_start + static_cast<long>(got);
        while (next < block_end) {
            record = next;
            next += static_cast<long>(label_record_bytes(block[next - block_start]));
        }
        block_start = block_end;
    }
    if (std::ferror(f))
        return -1;
    // block_start is now the file's length: a record running past it was
    // cut short.
    return next > block_start ? record : next;
}

// A record cut short at the end of the file (a crash or a full disk during
// an earlier append) would swallow the start of the next one appended, and
// every reader would then walk the rest of the file out of step: the new
// label written but never found. Its bytes are kept before the file is cut
// back to its last whole record: in a file of their own beside the label
// file, and in the debug log. Where neither takes them (a full disk), the
// file is left as it is. False when it is not cut.
bool cut_partial_record(FILE* f, long whole_end, long end)
{
    uint8_t tail[STAR_LABEL_RECORD_BYTES] = {};
    const size_t size = static_cast<size_t>(end - whole_end);
    if (size >= sizeof tail || !read_at(f, static_cast<int32_t>(whole_end), tail, size))
        return false;
    std::string kept, kept_name;
    for (int n = 1; n < 100 && kept.empty(); ++n) {
        std::string name = std::string(STAR_LABELS_FILE) + ".partial";
        if (n > 1)
            name += "." + std::to_string(n);
        std::string walked;
        FILE* aside = file_change_create_new(name.c_str(), &walked);
        if (aside == nullptr) {
            if (!file_read_exists(name.c_str()))
                break;
            continue;
        }
        const bool written = std::fwrite(tail, 1, size, aside) == size;
        if (std::fclose(aside) == 0 && written) {
            kept = file_name_printable_host(walked);
            kept_name = name;
        } else {
            file_change_remove(name.c_str());
        }
    }
    char bytes[3 * sizeof tail] = {};
    for (size_t k = 0; k < size; ++k)
        std::snprintf(bytes + 3 * k, 4, "%02x%s", tail[k], k + 1 < size ? " " : "");
    auto say_cut = [&] {
        debug_log(0, "%s ended %zu bytes into a record at offset %ld (%s); they were cut before a label was appended%s%s.",
                  STAR_LABELS_FILE, size, whole_end, bytes, kept.empty() ? " and could not be kept beside it" : ", kept as ",
                  kept.c_str());
    };
    if (kept.empty()) {
        // The line is all that keeps the bytes: it goes first, and without
        // it nothing is cut.
        say_cut();
        if (!debug_log_written)
            return false;
    }
    if (!file_change_truncate_open_file(f, whole_end)) {
        if (!kept.empty())
            file_change_remove(kept_name.c_str());
        debug_log(0, "%s could not be cut back to offset %ld; no label was appended.", STAR_LABELS_FILE, whole_end);
        return false;
    }
    if (!kept.empty())
        say_cut();
    return true;
}

// Appends a record built whole with one write, on a record boundary. A
// failed or short write cuts the file back to its last whole record, so no
// partial record is ever left behind. offset becomes the record's offset.
change_result append_record(const uint8_t* record, size_t size, int32_t& offset)
{
    FILE* f = open_label_file(true);
    if (f == nullptr)
        return change_result::no_file;
    long end = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        end = std::ftell(f);
    const long start = end < static_cast<long>(STAR_LABELS_HEADER_BYTES) ? -1 : whole_records_end(f);
    const bool placed = start >= static_cast<long>(STAR_LABELS_HEADER_BYTES) &&
                        end <= INT32_MAX - static_cast<long>(size) &&
                        (start == end || cut_partial_record(f, start, end)) && std::fseek(f, start, SEEK_SET) == 0;
    if (!placed) {
        std::fclose(f);
        return change_result::failed;
    }
    const bool written = std::fwrite(record, 1, size, f) == size && std::fflush(f) == 0;
    if (!written)
        file_change_truncate_open_file(f, start);
    const bool closed = std::fclose(f) == 0;
    if (!(written && closed))
        return change_result::failed;
    offset = static_cast<int32_t>(start);
    return change_result::done;
}

// Sets the removed bit of the record at offset and gives back its link.
change_result mark_removed(int32_t record, uint32_t link_field, int32_t& link)
{
    FILE* f = open_label_file(true);
    if (f == nullptr)
        return change_result::no_file;
    uint8_t flags = 0;
    uint8_t raw[4];
    bool ok = read_at(f, record, &flags, 1);
    if (ok) {
        // Set, not added: a record removed meanwhile (by another program
        // on the file) would have the bit carried away, the label live again.
        flags = static_cast<uint8_t>(flags | LABEL_FLAG_REMOVED);
        ok = write_at(f, record, &flags, 1) && read_at(f, record + static_cast<int32_t>(link_field), raw, 4);
    }
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok)
        return change_result::failed;
    link = get32(raw);
    return change_result::done;
}

// Writes a 32-bit field of the record at offset; with link_field set, the
// field is the record's own link (offset 39 in a star record, 31 in a body
// record, chosen by its flags).
change_result write_field(int32_t record, uint32_t field, bool link_field, int32_t value)
{
    FILE* f = open_label_file(true);
    if (f == nullptr)
        return change_result::no_file;
    bool ok = true;
    if (link_field) {
        uint8_t flags = 0;
        ok = read_at(f, record, &flags, 1);
        field = (flags & LABEL_FLAG_STAR) ? STAR_LABEL_LINK : BODY_LABEL_LINK;
    }
    uint8_t raw[4];
    put32(raw, value);
    ok = ok && write_at(f, record + static_cast<int32_t>(field), raw, 4);
    if (std::fclose(f) != 0)
        ok = false;
    return ok ? change_result::done : change_result::failed;
}

change_result set_removed_flag(int32_t record)
{
    int32_t unused_link = 0;
    return mark_removed(record, BODY_LABEL_LINK, unused_link);
}

bool cell_unresolved(int32_t x, int32_t y, int32_t z)
{
    return x == CELL_UNKNOWN && y == CELL_UNKNOWN && z == CELL_UNKNOWN;
}

void resolve_cell(double x, double y, double z, int32_t& cx, int32_t& cy, int32_t& cz)
{
    const int32_t found = locate_star(x, y, z, &cx, &cy, &cz);
    if (found == -1)
        set_status_line("ACK! CAN'T FIND SYSTEM", 200);
    else if (found == -2)
        set_imaginary_system();
}

bool local_target_valid()
{
    return local_target >= 0 && local_target < nearstar_body_count && local_target < MAX_BODIES;
}

// The 20 typed characters, blank padded as the input left them.
void typed_label(const std::array<char, TARGET_LABEL_LENGTH + 1>& text, char (&name)[LABEL_LENGTH + 1])
{
    std::memcpy(name, text.data(), LABEL_LENGTH);
    name[LABEL_LENGTH] = 0;
}

// ---- Star labels ----

void remove_star_label()
{
    star_label_input = 0;
    const int32_t record = remote_label_record;
    int32_t link = 0;
    change_result r = mark_removed(record, STAR_LABEL_LINK, link);
    if (r == change_result::done) {
        const int32_t p = star_labels_find_link(record);
        if (p > 0)
            r = write_field(p, 0, true, link);
        // Each pass changes the body it found (a new parent or the removed
        // bit), so it is not found again; a failed change ends the loop,
        // and no file holds more bodies than it has room for.
        for (int32_t guard = 0; r == change_result::done && guard < INT32_MAX / static_cast<int32_t>(BODY_LABEL_RECORD_BYTES); ++guard) {
            const int32_t b = star_labels_find_body_of(record);
            if (b <= 0)
                break;
            r = p > 0 ? write_field(b, BODY_LABEL_PARENT, false, p) : set_removed_flag(b);
        }
    }
    remote_label_loaded_key = TARGET_LABEL_RELOAD;
    local_label_loaded_key = TARGET_LABEL_RELOAD;
    star_label_input = 0;
    body_label_input = 0;
    if (r != change_result::done) {
        // The texts are read again from what the file now holds.
        report(r);
        return;
    }
    set_status_line("REMOVED", 101);
    remote_label_record = -1;
    local_label_record = -1;
    nearstar_labelled_bodies = 0;
}

void write_star_label()
{
    if (!file_opens_for_reading()) {
        set_status_line("MISSING STARMAP", 200);
        return;
    }
    char name[LABEL_LENGTH + 1];
    typed_label(remote_label_text, name);
    if (star_labels_find_name(name) != -1) {
        set_status_line("EXTANT", 101);
        remote_label_loaded_key = TARGET_LABEL_RELOAD;
        remote_label_record = -1;
        return;
    }
    set_status_line("WRITING", 101);
    if (cell_unresolved(remote_cell_x, remote_cell_y, remote_cell_z))
        resolve_cell(remote_target_x, remote_target_y, remote_target_z, remote_cell_x, remote_cell_y, remote_cell_z);
    if (cell_unresolved(remote_cell_x, remote_cell_y, remote_cell_z)) {
        // A record with unknown cells would match no star yet hold the name
        // for good: nothing is written.
        set_status_line("VELT IS CONFUSED, CAN'T FIND SYSTEM STILL.", 199);
        remote_label_loaded_key = TARGET_LABEL_RELOAD;
        remote_label_record = -1;
        return;
    }
    uint8_t record[STAR_LABEL_RECORD_BYTES] = {};
    record[STAR_LABEL_FLAGS] = WRITTEN_FLAGS | LABEL_FLAG_STAR;
    put32(record + STAR_LABEL_UNUSED, LABEL_UNUSED_FIELD);
    std::memcpy(record + STAR_LABEL_TEXT, name, LABEL_LENGTH);
    put32(record + STAR_LABEL_CELL_X, remote_cell_x);
    put32(record + STAR_LABEL_CELL_Y, remote_cell_y);
    put32(record + STAR_LABEL_CELL_Z, remote_cell_z);
    const uint16_t summary = star_summary(nearstar_class, nearstar_planet_count,
                                          static_cast<int16_t>(nearstar_body_count - nearstar_planet_count));
    record[STAR_LABEL_SUMMARY] = static_cast<uint8_t>(summary);
    record[STAR_LABEL_SUMMARY + 1] = static_cast<uint8_t>(summary >> 8);
    put32(record + STAR_LABEL_LINK, 0);
    int32_t offset = -1;
    const change_result r = append_record(record, sizeof record, offset);
    if (r != change_result::done) {
        report(r);
        remote_label_loaded_key = TARGET_LABEL_RELOAD;
        remote_label_record = -1;
        return;
    }
    remote_label_record = offset;
    set_status_line("WROTE IT", 102);
}

// ---- Body labels ----

void remove_body_label()
{
    body_label_input = 0;
    const int32_t record = local_label_record;
    int32_t link = 0;
    change_result r = mark_removed(record, BODY_LABEL_LINK, link);
    if (r == change_result::done) {
        const int32_t p = star_labels_find_link(record);
        if (p > 0)
            r = write_field(p, 0, true, link);
    }
    local_label_loaded_key = TARGET_LABEL_RELOAD;
    if (r != change_result::done) {
        report(r);
        return;
    }
    set_status_line("REMOVED", 50);
    local_label_record = -1;
    if (nearstar_labelled_bodies > 0)
        --nearstar_labelled_bodies;
}

void drop_typed_body_label()
{
    local_label_loaded_key = TARGET_LABEL_RELOAD;
    local_label_record = -1;
    body_label_input = 0;
}

void write_body_label()
{
    set_status_line("CHECKING FOR FILE", 101);
    if (!file_opens_for_reading()) {
        set_status_line("MISSING STARMAP", 200);
        return;
    }
    set_status_line("PROCEEDING", 102);
    char name[LABEL_LENGTH + 1];
    typed_label(local_label_text, name);
    if (star_labels_find_name(name) != -1) {
        set_status_line("EXTANT", 153);
        drop_typed_body_label();
        return;
    }
    if (cell_unresolved(nearstar_cell_x, nearstar_cell_y, nearstar_cell_z))
        resolve_cell(nearstar_x, nearstar_y, nearstar_z, nearstar_cell_x, nearstar_cell_y, nearstar_cell_z);
    if (cell_unresolved(nearstar_cell_x, nearstar_cell_y, nearstar_cell_z)) {
        set_status_line("VELT IS CONFUSED, CAN'T FIND SYSTEM STILL.", 199);
        drop_typed_body_label();
        return;
    }
    set_status_line("FINDING STAR", 153);
    const int32_t star = star_labels_find_star(nearstar_cell_x, nearstar_cell_y, nearstar_cell_z);
    if (star == -1) {
        set_status_line("LABEL STAR FIRST.", 154);
        drop_typed_body_label();
        return;
    }
    set_status_line("WRITING", 154);
    if (!local_target_valid()) {
        drop_typed_body_label();
        return;
    }
    const int16_t body = local_target;
    const uint16_t key = body_key(body, body_parent[body], body_moon_number[body], body_type[body]);
    uint8_t record[BODY_LABEL_RECORD_BYTES] = {};
    record[BODY_LABEL_FLAGS] = WRITTEN_FLAGS;
    put32(record + BODY_LABEL_UNUSED, LABEL_UNUSED_FIELD);
    std::memcpy(record + BODY_LABEL_TEXT, name, LABEL_LENGTH);
    put32(record + BODY_LABEL_PARENT, star);
    record[BODY_LABEL_KEY] = static_cast<uint8_t>(key);
    record[BODY_LABEL_KEY + 1] = static_cast<uint8_t>(key >> 8);
    put32(record + BODY_LABEL_LINK, 0);
    int32_t offset = -1;
    const change_result r = append_record(record, sizeof record, offset);
    if (r != change_result::done) {
        report(r);
        drop_typed_body_label();
        return;
    }
    ++nearstar_labelled_bodies;
    local_label_record = offset;
}

} // namespace

void update_remote_label()
{
    if (remote_target_kind == -1) {
        set_text(remote_label_text, DIRECT_TARGET_TEXT);
        return;
    }
    remote_identity = static_cast<double>(star_identity(remote_target_x, remote_target_y, remote_target_z));
    if (remote_identity == remote_label_loaded_key)
        return;
    remote_label_loaded_key = remote_identity;
    if (cell_unresolved(remote_cell_x, remote_cell_y, remote_cell_z))
        resolve_cell(remote_target_x, remote_target_y, remote_target_z, remote_cell_x, remote_cell_y, remote_cell_z);
    remote_label_record = star_labels_find_star(remote_cell_x, remote_cell_y, remote_cell_z);
    if (!(remote_label_record > 0 && read_label(remote_label_record, remote_label_text)))
        set_text(remote_label_text, UNKNOWN_STAR_TEMPLATE);
    library_srand(static_cast<uint16_t>(trunc_i64(remote_identity)));
    put_tag(remote_label_text, 'S', random_below(STAR_CLASS_COUNT));
}

void update_local_label()
{
    local_label_key = local_target + nearstar_identity + 1;
    if (local_label_key == local_label_loaded_key)
        return;
    local_label_loaded_key = local_label_key;
    if (!local_target_valid())
        return;
    const int16_t body = local_target;
    const int32_t star = star_labels_find_star(nearstar_cell_x, nearstar_cell_y, nearstar_cell_z);
    local_label_record =
        star_labels_find_body(star, body, body_parent[body], body_moon_number[body], body_type[body]);
    if (!(local_label_record > 0 && read_label(local_label_record, local_label_text))) {
        if (body_parent[body] == -1) {
            set_text(local_label_text,
                     body_type[body] == COMPANION_STAR_TYPE ? NAMELESS_COMPANION_TEMPLATE : NAMELESS_PLANET_TEMPLATE);
        } else {
            set_text(local_label_text, body_type[body] == COMPANION_STAR_TYPE ? NAMELESS_COMPANION_MOON_TEMPLATE
                                                                              : NAMELESS_MOON_TEMPLATE);
            char digits[8];
            std::snprintf(digits, sizeof digits, "%02d", (body_moon_number[body] + 1) % 100);
            std::memcpy(local_label_text.data() + 15, digits, 2);
            local_label_text[17] = '/';
            std::snprintf(digits, sizeof digits, "%02d", (body_parent[body] + 1) % 100);
            std::memcpy(local_label_text.data() + 18, digits, 2);
            local_label_text[20] = '&';
        }
    }
    put_tag(local_label_text, 'P', local_target + 1);
}

void star_label_action()
{
    if (remote_target_kind != 1 || remote_pick_pending || body_label_input) {
        set_status_line("CONFLICT", 50);
        return;
    }
    set_status_line("PROCEEDING", 100);
    if (remote_identity != nearstar_identity) {
        set_status_line("WE'RE NOT IN THAT SYSTEM", 1001);
        return;
    }
    star_label_input = !star_label_input;
    if (star_label_input) {
        if (remote_label_record > 0) {
            remove_star_label();
            return;
        }
        set_status_line("PROMPT", 101);
        star_label_cursor = 0;
        std::memset(remote_label_text.data(), ' ', LABEL_LENGTH + 1);
        return;
    }
    write_star_label();
}

void body_label_action()
{
    if (local_target == -1 || star_label_input) {
        set_status_line("CONFLICT", 50);
        return;
    }
    set_status_line("PROCEEDING", 100);
    body_label_input = !body_label_input;
    if (body_label_input) {
        if (local_label_record > 0) {
            remove_body_label();
            return;
        }
        set_status_line("PROMPT", 50);
        body_label_cursor = 0;
        std::memset(local_label_text.data(), ' ', LABEL_LENGTH + 1);
        return;
    }
    write_body_label();
}
