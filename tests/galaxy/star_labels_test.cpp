#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/arena.h"
#include "support/game_buffers.h"
#include "flight/game_state.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

// Little-endian record bytes, written out field by field as the file lays
// them down, independent of the reader's constants.
void put16(std::string& s, uint16_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

void put32(std::string& s, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        s += static_cast<char>((u >> (8 * k)) & 0xFF);
}

std::string padded(const std::string& label)
{
    std::string t = label;
    t.resize(20, ' ');
    return t;
}

std::string header(uint16_t version)
{
    std::string s;
    put16(s, version);
    put32(s, 0);
    put32(s, 0);
    return s;
}

std::string star_record(uint8_t flags, const std::string& label, int32_t x, int32_t y, int32_t z, int32_t link)
{
    std::string s;
    s += static_cast<char>(flags | 0x08);
    put32(s, -2);
    s += padded(label);
    put32(s, x);
    put32(s, y);
    put32(s, z);
    put16(s, 0x0123);
    put32(s, link);
    return s; // 43 bytes
}

std::string body_record(uint8_t flags, const std::string& label, int32_t parent, uint16_t key, int32_t link)
{
    std::string s;
    s += static_cast<char>(flags & ~0x08);
    put32(s, -2);
    s += padded(label);
    put32(s, parent);
    put16(s, key);
    put32(s, link);
    return s; // 35 bytes
}

constexpr uint8_t LIVE = 0xC0; // the writer's bits 6 and 7
constexpr uint8_t REMOVED = 0xC0 | 0x20;

// Keys by hand: type + 16 x planet + 0x3E00 for a planet, type + 16 x
// planet + 512 x moon for a moon.
constexpr uint16_t TERRA_KEY = 3 + 16 * 2 + 0x3E00; // planet 2, type 3
constexpr uint16_t LUNA_KEY = 7 + 16 * 2 + 512 * 1; // moon 1 of planet 2, type 7
constexpr uint16_t GONE_KEY = 1 + 16 * 4 + 0x3E00;  // planet 4, type 1
constexpr uint16_t LAST_KEY = 5 + 0x3E00;           // planet 0, type 5

// Offsets: header 10, then 43 per star and 35 per body record.
//   10 ALPHA star      53 TERRA body of 10     88 LUNA body of 10, link 53
//  123 BETA removed   166 BETA NEW, link 10   209 GONE removed body of 10
//  244 LAST body of 166 (the last record); the file ends at 279.
std::string fixture_file()
{
    std::string s = header(1);
    s += star_record(LIVE, "ALPHA", 100000, 200000, -300000, 0);
    s += body_record(LIVE, "TERRA", 10, TERRA_KEY, 0);
    s += body_record(LIVE, "LUNA", 10, LUNA_KEY, 53);
    s += star_record(REMOVED, "BETA", 1, 2, 3, 0);
    s += star_record(LIVE, "BETA NEW", 1, 2, 3, 10);
    s += body_record(REMOVED, "GONE", 10, GONE_KEY, 0);
    s += body_record(LIVE, "LAST", 166, LAST_KEY, 0);
    return s;
}

struct labels_fixture : ::testing::Test {
    temp_game_tree tree;
    void SetUp() override
    {
        allocate_engine_buffers();
        headless_reset();
        // Game paths are relative to the program's directory.
        std::filesystem::current_path(tree.path("bin"));
        range_target_count = 0;
        range_list_top = 0;
        range_list_row = 0;
        range_list_changed = 0;
        range_scan_active = 0;
    }
    void write_labels(const std::string& bytes) const { tree.write("data/starmap3.map", bytes); }
};

using star_labels_search_test = labels_fixture;

TEST_F(star_labels_search_test, fixture_offsets_are_as_laid_out)
{
    EXPECT_EQ(fixture_file().size(), 279u);
}

TEST_F(star_labels_search_test, finds_stars_by_cell_and_only_live_ones)
{
    write_labels(fixture_file());
    EXPECT_EQ(star_labels_find_star(100000, 200000, -300000), 10);
    EXPECT_EQ(star_labels_find_star(1, 2, 3), 166); // relabelled: the newer record
    EXPECT_EQ(star_labels_find_star(9, 9, 9), -1);
    EXPECT_EQ(star_labels_find_star(100000, 200000, 300000), -1);
}

TEST_F(star_labels_search_test, finds_any_live_record_by_all_twenty_label_bytes)
{
    write_labels(fixture_file());
    struct name_case {
        const char* label;
        int32_t offset;
    };
    const name_case cases[] = {
        {"ALPHA", 10},  {"LUNA", 88},  {"BETA NEW", 166}, {"LAST", 244},
        {"BETA", -1},   // removed
        {"GONE", -1},   // removed body
        {"alpha", -1},  // case counts
        {"ALPH", -1},   // the blank padding counts
    };
    for (const name_case& c : cases) {
        std::string label = padded(c.label);
        EXPECT_EQ(star_labels_find_name(label.c_str()), c.offset) << c.label;
    }
}

TEST_F(star_labels_search_test, finds_records_by_link)
{
    write_labels(fixture_file());
    EXPECT_EQ(star_labels_find_link(53), 88);
    EXPECT_EQ(star_labels_find_link(10), 166);
    EXPECT_EQ(star_labels_find_link(0), 10); // the first live record without a link
    EXPECT_EQ(star_labels_find_link(999), -1);
}

TEST_F(star_labels_search_test, finds_a_stars_first_body_label)
{
    write_labels(fixture_file());
    EXPECT_EQ(star_labels_find_body_of(10), 53);
    EXPECT_EQ(star_labels_find_body_of(166), 244);
    EXPECT_EQ(star_labels_find_body_of(123), -1);
}

TEST_F(star_labels_search_test, finds_one_body_by_star_and_key)
{
    write_labels(fixture_file());
    struct body_case {
        int32_t star;
        int16_t body, planet, moon, type;
        int32_t offset;
    };
    const body_case cases[] = {
        {10, 2, -1, 0, 3, 53},   // planet 2
        {10, 17, 2, 1, 7, 88},   // moon 1 of planet 2 (its own index does not count)
        {10, 2, -1, 0, 7, -1},   // wrong type
        {10, 17, 2, 1, 3, -1},   // the planet's type with the moon's place
        {10, 2, 2, 1, 3, -1},    // a moon key never matches the planet
        {10, 4, -1, 0, 1, -1},   // removed
        {166, 0, -1, 0, 5, 244}, // the last record
        {123, 0, -1, 0, 5, -1},  // not its star
        {-1, 2, -1, 0, 3, -1},
    };
    for (const body_case& c : cases)
        EXPECT_EQ(star_labels_find_body(c.star, c.body, c.planet, c.moon, c.type), c.offset)
            << c.star << " " << c.body << " " << c.planet;
}

TEST_F(star_labels_search_test, counts_live_body_labels_once_each)
{
    write_labels(fixture_file());
    EXPECT_EQ(star_labels_count_bodies(10), 2);  // TERRA, LUNA; GONE is removed
    EXPECT_EQ(star_labels_count_bodies(166), 1); // the last record, once
    EXPECT_EQ(star_labels_count_bodies(123), 0);
    EXPECT_EQ(star_labels_count_bodies(-1), 0);
}

TEST_F(star_labels_search_test, keys_are_built_as_stored)
{
    EXPECT_EQ(body_key(2, -1, 0, 3), TERRA_KEY);
    EXPECT_EQ(body_key(17, 2, 1, 7), LUNA_KEY);
    // class 11, 19 planets, 31 moons; values past their width are cut.
    EXPECT_EQ(star_summary(11, 19, 31), 11 | 19 << 4 | 31 << 9);
    EXPECT_EQ(star_summary(0x1B, 0x25, 0x21), 0x0B | 0x05 << 4 | 0x01 << 9);
}

TEST_F(star_labels_search_test, searches_read_past_the_readers_buffer)
{
    // 1500 pairs of a star and a body record: 117000 bytes, about three
    // buffers, so records straddle refills and star records are skipped by
    // seeks across the buffer's end.
    std::string s = header(0);
    for (int32_t k = 0; k < 1500; ++k) {
        int32_t star_offset = static_cast<int32_t>(s.size());
        s += star_record(LIVE, std::string("S").append(std::to_string(k)), k, 0, 0, 0);
        s += body_record(k % 3 == 0 ? REMOVED : LIVE, std::string("B").append(std::to_string(k)),
                         k % 2 == 0 ? 10 : star_offset, 7, 0);
    }
    write_labels(s);
    // Star k sits at 10 + 78k.
    EXPECT_EQ(star_labels_find_star(1499, 0, 0), 10 + 78 * 1499);
    EXPECT_EQ(star_labels_find_star(777, 0, 0), 10 + 78 * 777);
    std::string name = padded("B1001");
    EXPECT_EQ(star_labels_find_name(name.c_str()), 10 + 78 * 1001 + 43);
    // Bodies of star 0 (offset 10): even k, live when k is not a multiple
    // of 3: 750 even k, 250 of them multiples of 6.
    EXPECT_EQ(star_labels_count_bodies(10), 500);
    EXPECT_EQ(star_labels_find_body(10 + 78 * 1499, 1499, -1, 0, 7), -1); // key 7 is a moon key
}

using star_labels_reader_test = labels_fixture;

// A byte that tells its own file offset apart from its neighbours'.
uint8_t byte_at(uint32_t offset) { return static_cast<uint8_t>(offset * 7 + offset / 251); }

FILE* pattern_file(uint32_t size)
{
    FILE* f = std::tmpfile();
    for (uint32_t i = 0; i < size; ++i)
        std::fputc(byte_at(i), f);
    std::rewind(f);
    return f;
}

TEST_F(star_labels_reader_test, reads_whole_items_across_refills)
{
    // 100000 bytes: the 40000-byte buffer is refilled twice on the way.
    labels_reader_open(pattern_file(100000));
    std::vector<uint8_t> got(99999);
    EXPECT_EQ(labels_reader_read(got.data(), 3, 33333), 33333u);
    EXPECT_EQ(labels_reader_tell(), 99999);
    bool same = true;
    for (uint32_t i = 0; i < got.size(); ++i)
        same = same && got[i] == byte_at(i);
    EXPECT_TRUE(same);
    EXPECT_EQ(labels_reader_eof(), 0);
    labels_reader_close();
    EXPECT_EQ(labels_reader_file, nullptr);
    EXPECT_EQ(labels_reader_tell(), 0);
}

TEST_F(star_labels_reader_test, an_item_cut_by_the_end_is_neither_copied_nor_counted)
{
    labels_reader_open(pattern_file(10));
    uint8_t got[12];
    std::memset(got, 0xEE, sizeof got);
    // Three items of 4 bytes from a 10-byte file: two whole ones.
    EXPECT_EQ(labels_reader_read(got, 4, 3), 2u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(got[i], byte_at(i)) << i;
    EXPECT_EQ(got[8], 0xEE);
    EXPECT_EQ(labels_reader_tell(), 8);
    EXPECT_EQ(labels_reader_eof(), 1);
    // A lone item that cannot be completed reads as none.
    EXPECT_EQ(labels_reader_read(got, 4, 1), 0u);
    EXPECT_EQ(labels_reader_tell(), 8);
    // The two bytes left behind are still there.
    EXPECT_EQ(labels_reader_read(got, 2, 1), 1u);
    EXPECT_EQ(got[0], byte_at(8));
    EXPECT_EQ(got[1], byte_at(9));
    // Sizes or counts of 0 read nothing.
    EXPECT_EQ(labels_reader_read(got, 0, 5), 0u);
    EXPECT_EQ(labels_reader_read(got, 5, 0), 0u);
    EXPECT_EQ(labels_reader_tell(), 10);
    labels_reader_close();
}

TEST_F(star_labels_reader_test, seeks_relative_to_the_logical_position)
{
    labels_reader_open(pattern_file(100000));
    uint8_t b = 0;
    struct seek_case {
        int32_t offset;
        int32_t position; // the logical position after the seek
    };
    // From 1 (after one byte): within the buffer, onto its last byte,
    // past its end, backwards (always through the file), and back to 0.
    const seek_case cases[] = {
        {99, 100}, {39898, 39999}, {30000, 70000}, {-69990, 11}, {-12, 0},
    };
    ASSERT_EQ(labels_reader_read(&b, 1, 1), 1u);
    for (const seek_case& c : cases) {
        labels_reader_seek(c.offset);
        EXPECT_EQ(labels_reader_tell(), c.position) << c.offset;
        ASSERT_EQ(labels_reader_read(&b, 1, 1), 1u) << c.offset;
        EXPECT_EQ(b, byte_at(static_cast<uint32_t>(c.position))) << c.offset;
    }
    labels_reader_close();
}

TEST_F(star_labels_reader_test, a_seek_before_the_start_reads_nothing_until_a_valid_seek)
{
    // The first fill leaves the stream 40000 bytes in, with more behind.
    labels_reader_open(pattern_file(100000));
    uint8_t b[4] = {};
    ASSERT_EQ(labels_reader_read(b, 1, 4), 4u);
    labels_reader_seek(-5);
    EXPECT_EQ(labels_reader_eof(), 1);
    EXPECT_EQ(labels_reader_read(b, 1, 1), 0u);
    EXPECT_EQ(labels_reader_read(b, 4, 1), 0u);
    EXPECT_EQ(labels_reader_eof(), 1);
    // From the logical position 4, back to byte 2 of the file.
    labels_reader_seek(-2);
    EXPECT_EQ(labels_reader_eof(), 0);
    EXPECT_EQ(labels_reader_tell(), 2);
    ASSERT_EQ(labels_reader_read(b, 1, 2), 2u);
    EXPECT_EQ(b[0], byte_at(2));
    EXPECT_EQ(b[1], byte_at(3));
    labels_reader_close();
}

using star_labels_bad_file_test = labels_fixture;

TEST_F(star_labels_bad_file_test, missing_empty_or_headerless_files_hold_nothing)
{
    struct bad_case {
        bool exists;
        std::string bytes;
        const char* what;
    };
    const bad_case cases[] = {
        {false, "", "missing"},
        {true, "", "empty"},
        {true, header(1).substr(0, 5), "half a header"},
        {true, header(1), "only a header"},
        {true, header(0), "only a version-0 header"},
    };
    for (const bad_case& c : cases) {
        if (c.exists)
            write_labels(c.bytes);
        std::string name = padded("ALPHA");
        EXPECT_EQ(star_labels_find_star(100000, 200000, -300000), -1) << c.what;
        EXPECT_EQ(star_labels_find_name(name.c_str()), -1) << c.what;
        EXPECT_EQ(star_labels_find_link(0), -1) << c.what;
        EXPECT_EQ(star_labels_find_body_of(10), -1) << c.what;
        EXPECT_EQ(star_labels_find_body(10, 2, -1, 0, 3), -1) << c.what;
        EXPECT_EQ(star_labels_count_bodies(10), 0) << c.what;
    }
    EXPECT_EQ(headless_text_output(), "");
}

TEST_F(star_labels_bad_file_test, a_truncated_last_record_is_skipped)
{
    std::string s = fixture_file();
    s.resize(s.size() - 5); // LAST loses its link
    write_labels(s);
    std::string name = padded("LAST");
    EXPECT_EQ(star_labels_find_name(name.c_str()), -1);
    EXPECT_EQ(star_labels_count_bodies(166), 0);
    EXPECT_EQ(star_labels_find_body(166, 0, -1, 0, 5), -1);
    EXPECT_EQ(star_labels_find_star(1, 2, 3), 166);
    // A star record cut short is skipped by the seeking searches too.
    s = fixture_file().substr(0, 166 + 20);
    write_labels(s);
    EXPECT_EQ(star_labels_find_star(1, 2, 3), -1);
    EXPECT_EQ(star_labels_count_bodies(10), 2);
}

TEST_F(star_labels_bad_file_test, links_outside_the_file_or_to_the_record_itself_are_only_values)
{
    std::string s = header(1);
    s += star_record(LIVE, "SELF", 5, 5, 5, 10);        // at 10, links to itself
    s += body_record(LIVE, "FAR", 10, 7, 0x7FFFFFFF);   // at 53
    s += body_record(LIVE, "BEFORE", 10, 8, -40);       // at 88
    write_labels(s);
    EXPECT_EQ(star_labels_find_link(10), 10);
    EXPECT_EQ(star_labels_find_link(0x7FFFFFFF), 53);
    EXPECT_EQ(star_labels_find_link(-40), 88);
    EXPECT_EQ(star_labels_count_bodies(10), 2);
}

TEST_F(star_labels_bad_file_test, a_newer_format_shows_the_message_waits_for_a_key_and_holds_nothing)
{
    std::string s = fixture_file();
    s[0] = 2; // version 2
    write_labels(s);
    headless_key(0, 'x');
    EXPECT_EQ(star_labels_find_star(100000, 200000, -300000), -1);
    EXPECT_EQ(headless_text_output(),
              "starmap3.map is a newer format (2) than we can understand. You need a new version of VELT.\n"
              "Press any key to continue.\n");
    headless_key(0, 'y');
    EXPECT_EQ(star_labels_count_bodies(10), -1);
    // Without a key left the wait ends the run instead of hanging.
    EXPECT_THROW(star_labels_find_link(0), headless_out_of_input);
}

TEST_F(star_labels_bad_file_test, records_without_a_header_read_as_a_newer_format)
{
    // The first record's flags and the low byte of -2 make version 0xFEC8.
    std::string s = fixture_file().substr(10);
    write_labels(s);
    headless_key(0, 'x');
    EXPECT_EQ(star_labels_find_star(100000, 200000, -300000), -1);
    EXPECT_NE(headless_text_output().find("newer format (65224)"), std::string::npos);
}

// ---- Targets in range ----

struct found_star {
    int32_t cx, cy, cz;
    double x, y, z;
};

// Stars of the lattice near the origin, found through the lattice itself.
std::vector<found_star> stars_near_origin(size_t wanted)
{
    std::vector<found_star> stars;
    for (int32_t i = -4; i <= 4 && stars.size() < wanted; ++i)
        for (int32_t j = -4; j <= 4 && stars.size() < wanted; ++j)
            for (int32_t k = -4; k <= 4 && stars.size() < wanted; ++k) {
                int32_t cx = i * STAR_CELL_SIZE, cy = j * STAR_CELL_SIZE, cz = k * STAR_CELL_SIZE;
                if (star_in_cell(cx, cy, cz))
                    stars.push_back({cx, cy, cz, found_star_x, found_star_y, found_star_z});
            }
    return stars;
}

using targets_in_range_test = labels_fixture;

TEST_F(targets_in_range_test, lists_each_live_star_in_the_box_once)
{
    std::vector<found_star> stars = stars_near_origin(3);
    ASSERT_EQ(stars.size(), 3u);
    const found_star& a = stars[0];
    const found_star& b = stars[1];
    const found_star& c = stars[2];
    // The stardrifter 900000 short of b on x: b lies on the box's edge.
    stardrifter_x = b.x - 900000;
    stardrifter_y = b.y;
    stardrifter_z = b.z;
    bool a_in = std::abs(a.x - stardrifter_x) < 900000;
    bool c_in = std::abs(c.x - stardrifter_x) < 900000;
    std::string s = header(1);
    s += star_record(LIVE, "A", a.cx, a.cy, a.cz, 0);
    s += star_record(REMOVED, "C OLD", c.cx, c.cy, c.cz, 0);
    s += star_record(LIVE, "B", b.cx, b.cy, b.cz, 0);
    s += body_record(LIVE, "MOON", 10, 7, 0);
    s += star_record(LIVE, "A AGAIN", a.cx, a.cy, a.cz, 0); // the same star twice
    s += star_record(LIVE, "C", c.cx, c.cy, c.cz, 0);       // the last record
    s += star_record(LIVE, "NOWHERE", 50, 50, 50, 0);       // a cell without a star
    write_labels(s);

    range_scan_active = 1;
    collect_targets_in_range();
    int expected = (a_in ? 1 : 0) + (c_in ? 1 : 0);
    ASSERT_GT(expected, 0) << "the three stars near the origin lie within 900000 of each other";
    EXPECT_EQ(range_target_count, expected);
    EXPECT_EQ(range_scan_active, 1);
    EXPECT_EQ(range_list_changed, 1);
    int16_t i = 0;
    if (a_in) {
        EXPECT_EQ(range_target_cell_x[i], a.cx);
        EXPECT_EQ(range_target_x[i], a.x);
        EXPECT_EQ(range_target_z[i], a.z);
        ++i;
    }
    if (c_in) {
        EXPECT_EQ(range_target_cell_z[i], c.cz);
        EXPECT_EQ(range_target_y[i], c.y);
    }
    // The main loop's next pass finds nothing new and ends the scan.
    collect_targets_in_range();
    EXPECT_EQ(range_target_count, expected);
    EXPECT_EQ(range_scan_active, 0);
}

TEST_F(targets_in_range_test, the_box_is_open_at_900000_on_each_axis_and_either_side)
{
    const found_star b = stars_near_origin(1).at(0);
    write_labels(header(1) + star_record(LIVE, "B", b.cx, b.cy, b.cz, 0));
    struct {
        int axis;       // 0 x, 1 y, 2 z
        double offset;  // stardrifter - star on that axis
        bool listed;
    } cases[] = {
        {0, -900000, false}, {0, -899999, true}, {0, 900000, false}, {0, 899999, true},
        {1, -900000, false}, {1, -899999, true}, {1, 900000, false}, {1, 899999, true},
        {2, -900000, false}, {2, -899999, true}, {2, 900000, false}, {2, 899999, true},
    };
    for (const auto& c : cases) {
        stardrifter_x = b.x + (c.axis == 0 ? c.offset : 0);
        stardrifter_y = b.y + (c.axis == 1 ? c.offset : 0);
        stardrifter_z = b.z + (c.axis == 2 ? c.offset : 0);
        range_target_count = 0;
        range_scan_active = 1;
        collect_targets_in_range();
        EXPECT_EQ(range_target_count, c.listed ? 1 : 0) << "axis " << c.axis << " offset " << c.offset;
    }
}

TEST_F(targets_in_range_test, the_fiftieth_target_ends_the_scan)
{
    std::vector<found_star> stars = stars_near_origin(55);
    ASSERT_EQ(stars.size(), 55u);
    stardrifter_x = stardrifter_y = stardrifter_z = 0;
    std::string s = header(1);
    for (const found_star& f : stars)
        s += star_record(LIVE, "X", f.cx, f.cy, f.cz, 0);
    write_labels(s);
    range_scan_active = 1;
    collect_targets_in_range();
    EXPECT_EQ(range_target_count, 50);
    EXPECT_EQ(range_scan_active, 0);
    EXPECT_EQ(range_list_row, 2);
    EXPECT_EQ(range_list_top, 47);
    EXPECT_EQ(range_target_cell_x[49], stars[49].cx);
    EXPECT_EQ(range_target_cell_y[49], stars[49].cy);
    // A full table takes nothing more.
    range_scan_active = 1;
    collect_targets_in_range();
    EXPECT_EQ(range_target_count, 50);
    EXPECT_EQ(range_scan_active, 0);
}

TEST_F(targets_in_range_test, the_list_box_follows_the_newest_entry)
{
    std::vector<found_star> stars = stars_near_origin(4);
    ASSERT_EQ(stars.size(), 4u);
    stardrifter_x = stardrifter_y = stardrifter_z = 0;
    struct step {
        int16_t row, top;
    };
    const step after[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}};
    std::string s = header(1);
    for (int n = 0; n < 4; ++n) {
        s += star_record(LIVE, "X", stars[n].cx, stars[n].cy, stars[n].cz, 0);
        write_labels(s);
        range_scan_active = 1;
        collect_targets_in_range();
        EXPECT_EQ(range_target_count, n + 1);
        EXPECT_EQ(range_list_row, after[n].row) << n;
        EXPECT_EQ(range_list_top, after[n].top) << n;
    }
}

TEST_F(targets_in_range_test, bad_files_add_nothing)
{
    stardrifter_x = stardrifter_y = stardrifter_z = 0;
    range_scan_active = 1;
    collect_targets_in_range(); // missing
    EXPECT_EQ(range_target_count, 0);
    write_labels(header(1).substr(0, 4));
    collect_targets_in_range();
    EXPECT_EQ(range_target_count, 0);
    std::vector<found_star> stars = stars_near_origin(1);
    std::string s = header(3) + star_record(LIVE, "X", stars[0].cx, stars[0].cy, stars[0].cz, 0);
    write_labels(s);
    headless_key(0, 'x');
    range_scan_active = 1;
    collect_targets_in_range();
    EXPECT_EQ(range_target_count, 0);
    EXPECT_EQ(range_scan_active, 0);
    EXPECT_NE(headless_text_output().find("newer format (3)"), std::string::npos);
    // A star record cut short at the end is not listed.
    s = header(1) + star_record(LIVE, "X", stars[0].cx, stars[0].cy, stars[0].cz, 0);
    s.resize(s.size() - 1);
    write_labels(s);
    range_scan_active = 1;
    collect_targets_in_range();
    EXPECT_EQ(range_target_count, 0);
}

} // namespace

namespace {

TEST_F(star_labels_search_test, a_generated_system_counts_its_labelled_bodies)
{
    write_labels(fixture_file());
    // The saved nearstar sits in ALPHA's cell.
    nearstar_class = 0;
    nearstar_cell_x = remote_cell_x = 100000;
    nearstar_cell_y = remote_cell_y = 200000;
    nearstar_cell_z = remote_cell_z = -300000;
    generate_star_system(1);
    EXPECT_EQ(nearstar_labelled_bodies, 2);
    nearstar_cell_x = remote_cell_x = 100001;
    generate_star_system(1);
    EXPECT_EQ(nearstar_labelled_bodies, 0);
}

} // namespace
