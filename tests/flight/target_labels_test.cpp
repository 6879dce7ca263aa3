/*
 * Checks the star and body labels shown for the current targets and the writer that adds and
 * removes them in the label file, by comparing the whole file against bytes built here on their
 * own. The file is a 10-byte header (a 16-bit version and two 32-bit words), then 43-byte star
 * records and 35-byte body records, each opening with a flags byte. The fixture runs from the
 * temporary tree's bin folder, puts the ship at a star whose identity gives class 5, and starts
 * every test with an empty version-1 file. Labelling goes through each item's action called twice,
 * once to open the prompt and once to write the typed name. The tests then check the status line,
 * the record offsets and what happens to missing, bad or partly written files.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/status_line.h"
#include "flight/game_state.h"
#include "flight/target_labels.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/headless.h"
#include "support/game_buffers.h"
#include "support/test_support.h"

namespace {

// ---- The file, byte by byte, written out independently of the writer ----

void put16(std::string& s, uint16_t v)
{
    // Little-endian: the low byte goes first, so 0x3E23 is written as 0x23 then 0x3E.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

// Writes the four bytes low first; a negative value goes through uint32_t, so -2 becomes fe ff ff
// ff.
void put32(std::string& s, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        s += static_cast<char>((u >> (8 * k)) & 0xFF);
}

// Names are stored in a fixed 20-byte field: shorter ones are padded with spaces, and resize cuts
// longer ones to 20.
std::string padded(const std::string& label)
{
    std::string t = label;
    t.resize(20, ' ');
    return t;
}

// Header of 2 + 4 + 4 = 10 bytes, so the first record always starts at offset 10.
std::string header(uint16_t version)
{
    std::string s;
    put16(s, version);
    put32(s, 0);
    put32(s, 0);
    return s;
}

// Star record, 1 + 4 + 20 + 3 x 4 + 2 + 4 = 43 bytes: flags, the unused -2 word, name, cell x/y/z,
// class summary, link. The link field sits at offset 39 inside the record.
std::string star_record(uint8_t flags, const std::string& label, int32_t x, int32_t y, int32_t z, uint16_t summary,
                        int32_t link)
{
    std::string s;
    s += static_cast<char>(flags);
    put32(s, -2);
    s += padded(label);
    put32(s, x);
    put32(s, y);
    put32(s, z);
    put16(s, summary);
    put32(s, link);
    return s;
}

// Body record, 1 + 4 + 20 + 4 + 2 + 4 = 35 bytes: flags, the -2 word, name, offset of the parent
// star record, body key, link at offset 31.
std::string body_record(uint8_t flags, const std::string& label, int32_t parent, uint16_t key, int32_t link)
{
    std::string s;
    s += static_cast<char>(flags);
    put32(s, -2);
    s += padded(label);
    put32(s, parent);
    put16(s, key);
    put32(s, link);
    return s;
}

// The library generator read apart from the program's copy: state x
// 0x015A4E35 + 1, bits 16-30; below(n) = r x n / 32768.
int class_tag_of(double identity)
{
    // Only the low 16 bits of the identity's integer part seed the generator; one step then gives
    // r in 0..32767, and r x 12 / 32768 maps it to a tag of 0..11.
    uint32_t state = static_cast<uint16_t>(static_cast<int64_t>(identity));
    state = state * 0x015A4E35u + 1;
    const int32_t r = static_cast<int32_t>((state >> 16) & 0x7FFF);
    return r * 12 / 32768;
}

// A star position K x 100000 on each axis: its identity is K^3 exactly.
constexpr int32_t CELL_X = 11, CELL_Y = -22, CELL_Z = 33;

// Each test gets fresh engine buffers, a headless platform and a temporary game tree, so no label
// file or global state carries over.
struct labels_fixture : ::testing::Test {
    // Holds the temporary bin and data folders; the file path used below is relative to the tree,
    // not to the working directory.
    temp_game_tree tree;
    // Cube root of the first identity whose class tag is 5; at_star uses it, so nearstar_class = 5
    // agrees with what the identity draws.
    int k_class5 = 0;

    void SetUp() override
    {
        allocate_engine_buffers();
        headless_reset();
        // The code under test opens its files from the bin folder, so the working directory must
        // be set before any label is read.
        std::filesystem::current_path(tree.path("bin"));
        std::strcpy(status_line_long, "IDLE");
        // Priority 0 lets any new message replace the line; tests reset it before each action
        // whose message they check.
        status_line_priority = 0;
        remote_label_loaded_key = local_label_loaded_key = 54321.0;
        // -1 means no record is known; the tests expect it back after every refusal or removal.
        remote_label_record = local_label_record = -1;
        star_label_input = body_label_input = 0;
        remote_pick_pending = 0;
        // No hook by default; the bad-file test installs one to delete the file at a chosen open.
        label_file_before_open = nullptr;
        // The first K whose identity K^3 gives class 5.
        for (int k = 2; k < 2000 && k_class5 == 0; ++k)
            if (class_tag_of(double(k) * k * k) == 5)
                k_class5 = k;
        // With no class-5 star among 2..1999 the rest of the fixture would be meaningless, so the
        // test stops here.
        ASSERT_NE(k_class5, 0);
        at_star(k_class5);
        nearstar_class = 5;
        // 4 planets and 7 bodies leave 3 moons; a written star summary holds both counts.
        nearstar_planet_count = 4;
        nearstar_body_count = 7;
        nearstar_labelled_bodies = 0;
        // Every body starts as a type-1 planet with no parent, so a test changes only the bodies
        // it looks at.
        for (int i = 0; i < 7; ++i) {
            body_parent[i] = -1;
            body_moon_number[i] = 0;
            body_type[i] = 1;
        }
        local_target = -1;
        // Every test starts from a valid version-1 file with no records.
        write_file(header(1));
    }
    void TearDown() override { label_file_before_open = nullptr; }

    // The ship at the star it also targets, both cells known.
    static void at_star(int k)
    {
        // Kind 1 is the star target; the label items refuse other kinds, as the CONFLICT and
        // DIRECT PARSIS cases show.
        remote_target_kind = 1;
        remote_target_x = remote_target_y = remote_target_z = k * 100000.0;
        nearstar_x = nearstar_y = nearstar_z = k * 100000.0;
        // Identity k^3 with a position of k x 100000 on each axis; e.g. k = 3 gives 300000 on each
        // axis and identity 27.
        nearstar_identity = double(k) * k * k;
        remote_identity = nearstar_identity;
        // Remote and near cells agree, so the target counts as the system the ship is in.
        remote_cell_x = nearstar_cell_x = CELL_X;
        remote_cell_y = nearstar_cell_y = CELL_Y;
        remote_cell_z = nearstar_cell_z = CELL_Z;
    }
    void write_file(const std::string& bytes) const { tree.write("data/starmap3.map", bytes); }
    std::string file() const { return tree.read("data/starmap3.map"); }
    bool file_exists() const { return tree.exists("data/starmap3.map"); }

    // Reads up to the first NUL, so the 24 visible characters compare as a std::string.
    static std::string text(const std::array<char, 25>& t) { return std::string(t.data()); }
    static void type_into(std::array<char, 25>& t, const std::string& name)
    {
        // Copies without a terminator; the names typed here are meant to fill an array whose later
        // bytes are zero.
        std::memcpy(t.data(), name.data(), name.size());
    }
    // Labels the remote star through the item: prompt, type, write.
    static void label_star(const std::string& name)
    {
        // Refreshing first sets the record the action works on: with no record the action writes,
        // with one it removes.
        update_remote_label();
        // First call opens the typing prompt; the second writes the typed name.
        star_label_action();
        type_into(remote_label_text, name);
        star_label_action();
    }
    static void label_body(const std::string& name)
    {
        // Same order for bodies, keyed on local_target.
        update_local_label();
        body_label_action();
        type_into(local_label_text, name);
        body_label_action();
    }
};

using target_label_text_test = labels_fixture;

TEST_F(target_label_text_test, remote_label_shows_the_name_or_the_template_with_the_class_tag)
{
    // No file record yet: a template with the class tag, here S05 from class 5.
    update_remote_label();
    EXPECT_EQ(text(remote_label_text), "UNKNOWN STAR / CLASS S05");
    EXPECT_EQ(remote_label_record, -1);

    // The 0xC8 star record at offset 10 matches the target's cells, so its name replaces the
    // template.
    write_file(header(1) + star_record(0xC8, "SOLACE", CELL_X, CELL_Y, CELL_Z, 0, 0));
    // A changed loaded key makes the next update read the file again, as the next test shows.
    remote_label_loaded_key = 12345.0;
    update_remote_label();
    EXPECT_EQ(text(remote_label_text), "SOLACE               S05");
    EXPECT_EQ(remote_label_record, 10);

    // Kind -1 shows a fixed text whatever the file holds.
    remote_target_kind = -1;
    update_remote_label();
    EXPECT_EQ(text(remote_label_text), "- DIRECT PARSIS TARGET -");
}

TEST_F(target_label_text_test, remote_label_reads_the_file_only_when_the_target_changes)
{
    write_file(header(1) + star_record(0xC8, "FIRST NAME", CELL_X, CELL_Y, CELL_Z, 0, 0));
    // The first read fills the cache; later frames with the same target reuse it.
    update_remote_label();
    EXPECT_EQ(text(remote_label_text), "FIRST NAME           S05");
    // The name changes in the file; the cached label does not look.
    write_file(header(1) + star_record(0xC8, "SECOND NAME", CELL_X, CELL_Y, CELL_Z, 0, 0));
    for (int frame = 0; frame < 3; ++frame)
        update_remote_label();
    EXPECT_EQ(text(remote_label_text), "FIRST NAME           S05");
    // Forcing the key is the only way shown to pick up the new name without a new target.
    remote_label_loaded_key = 12345.0;
    update_remote_label();
    EXPECT_EQ(text(remote_label_text), "SECOND NAME          S05");
    // Another target is read afresh (its cells find no record).
    remote_target_x += 100000;
    // Cell 999 matches no record, so the template comes back.
    remote_cell_x = 999;
    update_remote_label();
    EXPECT_EQ(text(remote_label_text).substr(0, 21), "UNKNOWN STAR / CLASS ");
}

TEST_F(target_label_text_test, local_designations_and_names)
{
    // Raised to 12 so body index 9 is in range.
    nearstar_body_count = 12;
    struct body_case {
        int body, parent, moon, type;
        const char* expected;
    };
    // Designations number from 1: body 9 shows as P10, parent 2 as /03 and moon number 0 as #01.
    const body_case cases[] = {
        {2, -1, 0, 1, "NAMELESS PLANET / N. P03"},
        {9, 2, 0, 1, "NAMELESS MOON #01/03&P10"},
        {6, 1, 2, 7, "NAMELESS MOON #03/02&P07"},
        {3, -1, 0, 10, "NAMELESS SUN    / N. P04"},
        {9, 2, 0, 10, "NAMELESS SUN  #01/03&P10"},
    };
    for (const body_case& c : cases) {
        body_parent[c.body] = static_cast<int16_t>(c.parent);
        body_moon_number[c.body] = static_cast<int8_t>(c.moon);
        body_type[c.body] = static_cast<int8_t>(c.type);
        local_target = static_cast<int8_t>(c.body);
        local_label_loaded_key = 12345.0;
        update_local_label();
        EXPECT_EQ(text(local_label_text), c.expected) << c.body;
    }
    // A labelled planet 3 of type 1: its key is 1 + 16 x 2 + 0x3E00.
    write_file(header(1) + star_record(0xC8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0) +
               body_record(0xC0, "GREENHOME", 10, 1 + 32 + 0x3E00, 0));
    // Planet 2 is set back to an unparented type-1 body so its key matches the GREENHOME record.
    body_parent[2] = -1;
    body_type[2] = 1;
    local_target = 2;
    update_local_label();
    EXPECT_EQ(text(local_label_text), "GREENHOME            P03");
    // 53 = 10 + 43: the body record follows the one star record.
    EXPECT_EQ(local_label_record, 53);
}

using label_writer_test = labels_fixture;

TEST_F(label_writer_test, a_star_label_appends_one_43_byte_record)
{
    // The file has no records, so the star is appended at offset 10.
    label_star("VEGA");
    EXPECT_STREQ(status_line_long, "WROTE IT");
    // Class 5, 4 planets, 3 moons: 5 | 4 << 4 | 3 << 9 = 0x0645.
    EXPECT_EQ(file(), header(1) + star_record(0xC8, "VEGA", CELL_X, CELL_Y, CELL_Z, 0x0645, 0));
    // The record just written becomes the cached one, and the prompt is closed.
    EXPECT_EQ(remote_label_record, 10);
    EXPECT_EQ(star_label_input, 0);
}

TEST_F(label_writer_test, a_twenty_character_name_is_written_whole)
{
    label_star("ABCDEFGHIJKLMNOPQRST");
    // Name field of the record at 10 begins at 10 + 1 + 4 = 15; all 20 bytes are kept, with no
    // terminator.
    EXPECT_EQ(file().substr(15, 20), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(label_writer_test, body_labels_append_one_35_byte_record_under_their_star)
{
    // Body 5 becomes moon 1 of planet 2 so both key forms are written.
    nearstar_body_count = 7;
    body_type[2] = 3;
    body_parent[5] = 2;
    body_moon_number[5] = 1;
    body_type[5] = 7;
    const std::string star = star_record(0xC8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0);
    // A body can only be labelled once its star is in the file, so the star comes first.
    write_file(header(1) + star);
    local_target = 2;
    label_body("TERRA");
    local_target = 5;
    label_body("LUNA");
    // Planet 2 of type 3: 3 + 16 x 2 + 0x3E00; moon 1 of planet 2, type 7:
    // 7 + 16 x 2 + 512.
    EXPECT_EQ(file(), header(1) + star + body_record(0xC0, "TERRA", 10, 0x3E23, 0) +
                          body_record(0xC0, "LUNA", 10, 7 + 32 + 512, 0));
    // Records land at 53 and 53 + 35 = 88; the cache holds the last one written.
    EXPECT_EQ(local_label_record, 88);
    // Both writes add to the count of labelled bodies at this star.
    EXPECT_EQ(nearstar_labelled_bodies, 2);
}

TEST_F(label_writer_test, refusals_leave_the_file_unchanged)
{
    const std::string with_star = header(1) + star_record(0xC8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0);
    // A body label before its star is labelled.
    local_target = 2;
    // The file has no star record, so nothing may be written and the prompt is closed.
    label_body("TERRA");
    EXPECT_STREQ(status_line_long, "LABEL STAR FIRST.");
    EXPECT_EQ(file(), header(1));
    EXPECT_EQ(body_label_input, 0);
    // The refusal resets the loaded key, so the next update reads the file again.
    EXPECT_EQ(local_label_loaded_key, 12345.0);

    // A name that is taken, by a star or a body.
    write_file(with_star);
    status_line_priority = 0;
    // SUN is already a star's name; names are checked against stars and bodies alike.
    label_body("SUN");
    EXPECT_STREQ(status_line_long, "EXTANT");
    EXPECT_EQ(file(), with_star);

    write_file(header(1) + star_record(0xC8, "TAKEN", 1, 2, 3, 0, 0));
    status_line_priority = 0;
    label_star("TAKEN");
    EXPECT_STREQ(status_line_long, "EXTANT");
    // After a refusal the star item resets its key too.
    EXPECT_EQ(remote_label_loaded_key, 12345.0);
    EXPECT_EQ(file(), header(1) + star_record(0xC8, "TAKEN", 1, 2, 3, 0, 0));

    // A star that is not the one the ship is at.
    write_file(header(1));
    status_line_priority = 0;
    // Moving the target one cell's distance away makes it another star than the one the ship is
    // at.
    remote_target_x += 100000;
    update_remote_label();
    star_label_action();
    EXPECT_STREQ(status_line_long, "WE'RE NOT IN THAT SYSTEM");
    // This message is sent at priority 1001, which is why the earlier reset to 0 matters.
    EXPECT_EQ(status_line_priority, 1001);
    EXPECT_EQ(star_label_input, 0);
    EXPECT_EQ(file(), header(1));

    // The item needs a star target and no body being typed.
    status_line_priority = 0;
    // Kind 0 is no star target, so the item refuses before touching the file.
    remote_target_kind = 0;
    star_label_action();
    EXPECT_STREQ(status_line_long, "CONFLICT");
}

TEST_F(label_writer_test, a_star_cell_that_stays_unresolved_is_not_written)
{
    // A point between the lattice's stars: no star is found there.
    at_star(k_class5);
    // An unknown cell makes the writer look the star up from its position.
    remote_cell_x = remote_cell_y = remote_cell_z = CELL_UNKNOWN;
    // (1, 1, 1) lies between stars, so the lookup finds none and the cell stays unknown.
    remote_target_x = remote_target_y = remote_target_z = nearstar_x = nearstar_y = nearstar_z = 1;
    nearstar_identity = static_cast<double>(star_identity(1, 1, 1));
    update_remote_label();
    star_label_action();
    type_into(remote_label_text, "NOWHERE");
    star_label_action();
    // The lookup's own message (200) outranks the 199 that follows it.
    EXPECT_STREQ(status_line_long, "ACK! CAN'T FIND SYSTEM");
    // The failed lookup leaves the cell unknown, and nothing is appended.
    EXPECT_EQ(remote_cell_x, CELL_UNKNOWN);
    EXPECT_EQ(file(), header(1));
    EXPECT_EQ(remote_label_record, -1);
}

TEST_F(label_writer_test, removing_a_star_label_removes_its_body_labels_and_nothing_else)
{
    // 10 the star, 53 and 88 its bodies, 123 another star, 166 its body.
    const std::string other = star_record(0xC8, "OTHER", 7, 8, 9, 0, 0) + body_record(0xC0, "OTHERS BODY", 123, 0x3E01, 0);
    // Offsets: 10 the star, 53 and 88 its bodies (parent 10), 123 = 88 + 35 the other star, 166 =
    // 123 + 43 its body (parent 123).
    write_file(header(1) + star_record(0xC8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0) +
               body_record(0xC0, "TERRA", 10, 0x3E23, 0) + body_record(0xC0, "LUNA", 10, 0x0227, 0) + other);
    nearstar_labelled_bodies = 2;
    // With a record cached, the action removes instead of opening a prompt.
    update_remote_label();
    ASSERT_EQ(remote_label_record, 10);
    star_label_action();
    EXPECT_STREQ(status_line_long, "REMOVED");
    // Removal sets bit 0x20 of the flags (0xC8 to 0xE8, 0xC0 to 0xE0) of the star and of each body
    // whose parent is 10; the records stay where they are.
    EXPECT_EQ(file(), header(1) + star_record(0xE8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0) +
                          body_record(0xE0, "TERRA", 10, 0x3E23, 0) + body_record(0xE0, "LUNA", 10, 0x0227, 0) + other);
    EXPECT_EQ(remote_label_record, -1);
    // Removing the star also clears the count of labelled bodies.
    EXPECT_EQ(nearstar_labelled_bodies, 0);
    EXPECT_EQ(remote_label_loaded_key, 12345.0);
    EXPECT_EQ(star_label_input, 0);
}

TEST_F(label_writer_test, removal_relinks_the_record_that_pointed_at_the_removed_one)
{
    // 53 (a body) links to 88 (the removed body), which links to 10: 53
    // takes over the link in its own field at 31. 123, a star linking to 88
    // would take it at 39; the first live match is the body.
    body_parent[2] = -1;
    body_type[2] = 3;
    local_target = 2;
    const std::string star = star_record(0xC8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0);
    // FIRST at 53 links to 88, and TERRA at 88 links to 10.
    write_file(header(1) + star + body_record(0xC0, "FIRST", 10, 0x3E01, 88) +
               body_record(0xC0, "TERRA", 10, 0x3E23, 10));
    nearstar_labelled_bodies = 2;
    update_local_label();
    // TERRA, planet 2 of type 3, is what the body item will remove.
    ASSERT_EQ(local_label_record, 88);
    body_label_action();
    // FIRST's link now holds TERRA's old link, 10, and TERRA only gains the removed bit.
    EXPECT_EQ(file(), header(1) + star + body_record(0xC0, "FIRST", 10, 0x3E01, 10) +
                          body_record(0xE0, "TERRA", 10, 0x3E23, 10));
    EXPECT_EQ(nearstar_labelled_bodies, 1);
    EXPECT_EQ(body_label_input, 0);
}

// ---- A file left with a partly written last record ----

TEST_F(label_writer_test, a_label_written_behind_a_partly_written_record_is_found_and_removed_alone)
{
    // Whole records at 10 (the nearstar's), 53 (its planet 2) and 88 (a
    // star elsewhere); the next record belongs at 131, whatever follows.
    const std::string whole = header(1) + star_record(0xC8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0) +
                              body_record(0xC0, "TERRA", 10, 0x3E23, 0) +
                              star_record(0xC8, "OTHER", 7, 8, 9, 0x0123, 0);
    // Whole records are cut into tails of the lengths below: 43 and 35 bytes, so 42 and 34 are
    // each one byte short.
    const std::string half_star = star_record(0xC8, "LOST STAR", 1, 2, 3, 0x0645, 0);
    const std::string half_body = body_record(0xC0, "LOST MOON", 10, 0x0227, 0);
    ASSERT_EQ(half_star.size(), 43u);
    ASSERT_EQ(half_body.size(), 35u);
    struct tail_case {
        const char* name;
        std::string tail;
        // When set, a .partial file already holds other bytes, so the tail must go to .partial.2.
        bool earlier_tail_kept;   // a .partial from an earlier cut is there
    };
    const tail_case tails[] = {
        {"5 bytes into a star record", half_star.substr(0, 5), false},
        {"42 bytes into a star record", half_star.substr(0, 42), true},
        {"5 bytes into a body record", half_body.substr(0, 5), false},
        {"34 bytes into a body record", half_body.substr(0, 34), false},
    };
    // Moon 1 of planet 2 (body 5, type 7): key 7 + 16 x 2 + 512 x 1. A new
    // star at cell x 44 (not the SUN's): class 5, 4 planets, 3 moons.
    body_parent[5] = 2;
    body_moon_number[5] = 1;
    body_type[5] = 7;
    // Written at 131 whatever tail was there, because the tail is cut from the end first.
    const std::string new_body = body_record(0xC0, "LUNA", 10, 0x0227, 0);
    // Cell x 44 differs from the SUN's, so the new star gets its own record rather than a name
    // clash.
    const std::string new_star = star_record(0xC8, "NEW STAR", 44, CELL_Y, CELL_Z, 0x0645, 0);
    for (bool body : {false, true}) {
        for (const tail_case& c : tails) {
            const std::string where = std::string(c.name) + (body ? ", body label" : ", star label");
            // Each case starts with no saved tails.
            std::filesystem::remove(tree.path("data/starmap3.map.partial"));
            std::filesystem::remove(tree.path("data/starmap3.map.partial.2"));
            if (c.earlier_tail_kept)
                tree.write("data/starmap3.map.partial", "earlier");
            write_file(whole + c.tail);
            std::filesystem::remove(tree.path("ZEBdebug.log"));
            // Lets the log be written afresh after its file was removed.
            debug_log_reset();
            status_line_priority = 0;
            remote_label_loaded_key = local_label_loaded_key = 54321.0;
            remote_label_record = local_label_record = -1;
            at_star(k_class5);
            // One body (TERRA) is already labelled, so a new body label makes it 2.
            nearstar_labelled_bodies = 1;
            if (body) {
                local_target = 5;
                label_body("LUNA");
                EXPECT_EQ(local_label_record, 131) << where;
                EXPECT_EQ(nearstar_labelled_bodies, 2) << where;
            } else {
                // Both cells move to 44, so the ship is in the system it labels.
                remote_cell_x = nearstar_cell_x = 44;
                label_star("NEW STAR");
                EXPECT_STREQ(status_line_long, "WROTE IT") << where;
                EXPECT_EQ(remote_label_record, 131) << where;
            }
            // Whatever the tail, the file ends with whole records only.
            const std::string written = whole + (body ? new_body : new_star);
            EXPECT_EQ(file(), written) << where;

            // What was reported written is what the searches find, and the
            // labels before it are found where they were.
            EXPECT_EQ(star_labels_find_name(padded(body ? "LUNA" : "NEW STAR").c_str()), 131) << where;
            EXPECT_EQ(star_labels_find_name(padded("SUN").c_str()), 10) << where;
            EXPECT_EQ(star_labels_find_name(padded("TERRA").c_str()), 53) << where;
            EXPECT_EQ(star_labels_find_name(padded("OTHER").c_str()), 88) << where;
            if (body) {
                // Parent 10, body 5, planet 2, moon 1, type 7 finds the record at 131.
                EXPECT_EQ(star_labels_find_body(10, 5, 2, 1, 7), 131) << where;
                EXPECT_EQ(star_labels_count_bodies(10), 2) << where;
            } else {
                EXPECT_EQ(star_labels_find_star(44, CELL_Y, CELL_Z), 131) << where;
            }

            // The cut bytes are kept beside the file, never over an earlier
            // tail, and said once in the debug log.
            const std::string kept = c.earlier_tail_kept ? "data/starmap3.map.partial.2" : "data/starmap3.map.partial";
            // The tail is kept whole, byte for byte, under the first free name.
            ASSERT_TRUE(tree.exists(kept)) << where;
            EXPECT_EQ(tree.read(kept), c.tail) << where;
            if (c.earlier_tail_kept) {
                EXPECT_EQ(tree.read("data/starmap3.map.partial"), "earlier") << where;
            }
            const std::string log = tree.exists("ZEBdebug.log") ? tree.read("ZEBdebug.log") : "";
            // The first CRLF is the last two bytes, so the log holds exactly one line.
            EXPECT_EQ(log.find("\r\n"), log.size() - 2) << where << ": " << log;
            std::string hex;
            for (unsigned char byte : c.tail) {
                const char digits[] = "0123456789abcdef";
                // Lower-case hex pairs joined by single spaces, as the log writes them.
                hex += std::string(hex.empty() ? "" : " ") + digits[byte >> 4] + digits[byte & 15];
            }
            EXPECT_NE(log.find("ended " + std::to_string(c.tail.size()) + " bytes into a record at offset 131 (" +
                               hex + ")"),
                      std::string::npos)
                << where << ": " << log;

            // Removing the new label sets the removed bit of its own flags
            // byte and touches nothing else.
            std::string removed = written;
            // Only the flags byte at 131 changes on removal.
            removed[131] = static_cast<char>(body ? 0xE0 : 0xE8);
            status_line_priority = 0;
            if (body) {
                // A changed key makes the update find the new record before it is removed.
                local_label_loaded_key = 12345.0;
                update_local_label();
                ASSERT_EQ(local_label_record, 131) << where;
                body_label_action();
            } else {
                remote_label_loaded_key = 12345.0;
                update_remote_label();
                ASSERT_EQ(remote_label_record, 131) << where;
                star_label_action();
            }
            // (The body item's "REMOVED" stands below its own "PROCEEDING".)
            EXPECT_EQ(body ? local_label_record : remote_label_record, -1) << where;
            EXPECT_EQ(file(), removed) << where;
        }
    }
}

// The bytes of a partly written record are cut only once they are kept
// somewhere: beside the file, or in the debug log. Where neither takes them
// (every name beside it taken and no log; a full disk), the file stays as it
// is and the label is refused.
TEST_F(label_writer_test, a_partly_written_record_is_cut_only_once_its_bytes_are_kept)
{
    // 10 + 43 = 53 bytes of whole records, so the new record belongs at 53.
    const std::string whole = header(1) + star_record(0xC8, "OTHER", 7, 8, 9, 0x0123, 0);
    const std::string tail = star_record(0xC8, "LOST STAR", 1, 2, 3, 0x0645, 0).substr(0, 6);
    const std::string tail_hex = "c8 fe ff ff ff 4c";  // flags, the unused word (-2), "L"
    const std::string new_star = star_record(0xC8, "NEW STAR", CELL_X, CELL_Y, CELL_Z, 0x0645, 0);
    struct keep_case {
        const char* name;
        bool names_free;   // a .partial name can be had
        bool log_there;    // the debug log can be written
        bool full_disk;    // no file may grow
        bool cut;
    };
    const keep_case cases[] = {
        {"kept beside it, no log", true, false, false, true},
        {"kept in the log only", false, true, false, true},
        {"kept nowhere", false, false, false, false},
        {"a full disk", true, true, true, false},
    };
    // With the size limit at 0, a growing write would raise SIGXFSZ; ignoring it turns that into a
    // failed write the code can report.
    std::signal(SIGXFSZ, SIG_IGN);
    for (const keep_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(tree.path("data"));
        std::filesystem::create_directory(tree.path("data"));
        // remove_all also clears a directory left where the log file should be.
        std::filesystem::remove_all(tree.path("ZEBdebug.log"));
        if (!c.names_free)
            for (int n = 1; n < 100; ++n)
                tree.write("data/starmap3.map.partial" + (n == 1 ? std::string() : "." + std::to_string(n)), "taken");
        if (!c.log_there)
            std::filesystem::create_directory(tree.path("ZEBdebug.log"));
        write_file(whole + tail);
        debug_log_reset();
        status_line_priority = 0;
        remote_label_loaded_key = 54321.0;
        remote_label_record = -1;
        update_remote_label();
        star_label_action();
        type_into(remote_label_text, "NEW STAR");
        // The limit is set only around the writing call, so the prompt and the setup writes are
        // not affected.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        if (c.full_disk) {
            rlimit limited = saved;
            limited.rlim_cur = 0;
            // rlim_cur 0 lets no file grow, whether the data file, a .partial file or the log.
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        star_label_action();
        // Restored at once, so the checks below can read and the next case can write.
        setrlimit(RLIMIT_FSIZE, &saved);
        if (c.cut) {
            EXPECT_STREQ(status_line_long, "WROTE IT");
            EXPECT_EQ(file(), whole + new_star);
            // The new record takes the cut tail's place at 53.
            EXPECT_EQ(remote_label_record, static_cast<int32_t>(whole.size()));
        } else {
            EXPECT_STREQ(status_line_long, "STARMAP NOT WRITTEN");
            // Uncut: the tail stays in the file and the label is refused.
            EXPECT_EQ(file(), whole + tail);
            EXPECT_EQ(remote_label_record, -1);
        }
        if (c.names_free && !c.full_disk) {
            EXPECT_EQ(tree.read("data/starmap3.map.partial"), tail);
        } else if (c.names_free) {
            // Under the full disk no tail file may appear, not even an empty one.
            EXPECT_FALSE(tree.exists("data/starmap3.map.partial"));
        }
        if (c.log_there && !c.full_disk) {
            const std::string log = tree.read("ZEBdebug.log");
            EXPECT_NE(log.find("ended 6 bytes into a record at offset " + std::to_string(whole.size()) + " (" +
                               tail_hex + ")"),
                      std::string::npos)
                << log;
        }
    }
    // Restores default handling so later tests are not affected.
    std::signal(SIGXFSZ, SIG_DFL);
    // Removes the folder or file left under the log's name.
    std::filesystem::remove_all(tree.path("ZEBdebug.log"));
}

// A label that another program removed meanwhile (its removed bit already
// set when this one removes it) stays removed: the bit is set, not added,
// which would carry it away and leave the label live again.
TEST_F(label_writer_test, a_label_removed_meanwhile_stays_removed)
{
    write_file(header(1) + star_record(0xC8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0));
    // Offset 10 is cached from the file as it was before the change below.
    update_remote_label();
    ASSERT_EQ(remote_label_record, 10);
    // The record is already removed on disk when the action runs.
    write_file(header(1) + star_record(0xE8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0));
    star_label_action();
    EXPECT_EQ(file(), header(1) + star_record(0xE8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0));
    // Neither lookup returns a record with the removed bit.
    EXPECT_EQ(star_labels_find_name(padded("SUN").c_str()), -1);
    EXPECT_EQ(star_labels_find_star(CELL_X, CELL_Y, CELL_Z), -1);
}

// ---- Bad files: every open and write checked, the file unchanged ----

struct bad_file_case {
    // Each case says whether a file exists, its bytes, when to delete it, how far a write may grow
    // it, and the message expected.
    const char* name;
    bool present;
    std::string bytes;
    int delete_at_open; // 0 never
    long size_limit_extra; // >0: writes may grow the file by this much only
    const char* status;
};

// Counts the writer's opens from the moment it is armed.
int open_to_delete_at = 0;
int opens_seen = 0;
std::string file_to_delete;
// Installed as the open hook; its argument is not used.
void delete_at_open(int32_t)
{
    // Counts every open through the hook and deletes the file at exactly the chosen one.
    if (++opens_seen == open_to_delete_at)
        std::filesystem::remove(file_to_delete);
}

TEST_F(label_writer_test, bad_files_are_reported_and_left_byte_for_byte)
{
    const std::string sun = star_record(0xC8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0);
    const bad_file_case cases[] = {
        {"missing", false, "", 0, 0, "MISSING STARMAP"},
        {"version 2", true, header(2), 0, 0, "MISSING STARMAP"},
        {"empty", true, "", 0, 0, "MISSING STARMAP"},
        {"5 bytes", true, header(1).substr(0, 5), 0, 0, "MISSING STARMAP"},
        // The first open (the check for reading) succeeds, the append's fails.
        {"deleted between opens", true, header(1), 2, 0, "MISSING STARMAP"},
        {"write fails halfway", true, header(1), 0, 20, "STARMAP NOT WRITTEN"},
    };
    std::signal(SIGXFSZ, SIG_IGN);
    for (bool body : {false, true}) {
        for (const bad_file_case& c : cases) {
            // Body cases need a labelled star first, so a valid header gets the SUN record; the
            // other files are kept as they are, so they fail for their own reason.
            const std::string bytes = body && c.present && c.bytes == header(1) ? c.bytes + sun : c.bytes;
            std::filesystem::remove(tree.path("data/starmap3.map"));
            if (c.present)
                write_file(bytes);
            open_to_delete_at = c.delete_at_open;
            opens_seen = 0;
            file_to_delete = tree.path("data/starmap3.map");
            // Armed before the first action, so the prompt's open counts as well.
            label_file_before_open = c.delete_at_open ? delete_at_open : nullptr;
            remote_label_record = local_label_record = -1;
            star_label_input = body_label_input = 0;
            rlimit saved{};
            getrlimit(RLIMIT_FSIZE, &saved);
            if (body) {
                local_target = 2;
                body_label_action();
                type_into(local_label_text, "TERRA");
            } else {
                star_label_action();
                type_into(remote_label_text, "VEGA");
            }
            status_line_priority = 0;
            if (c.size_limit_extra > 0) {
                rlimit limited = saved;
                // Lets the file grow by 20 bytes only, fewer than either record needs, so the
                // write stops partway.
                limited.rlim_cur = bytes.size() + c.size_limit_extra;
                setrlimit(RLIMIT_FSIZE, &limited);
            }
            const int32_t labelled_before = nearstar_labelled_bodies;
            if (body)
                body_label_action();
            else
                star_label_action();
            // Restored before the checks read the file.
            setrlimit(RLIMIT_FSIZE, &saved);
            label_file_before_open = nullptr;
            const std::string where = std::string(c.name) + (body ? " (body)" : " (star)");
            EXPECT_STREQ(status_line_long, c.status) << where;
            // The deletion case leaves no file to compare.
            const bool kept = c.present && c.delete_at_open == 0;
            EXPECT_EQ(file_exists(), kept) << where;
            if (kept) {
                EXPECT_EQ(file(), bytes) << where;
            }
            EXPECT_EQ(body ? local_label_record : remote_label_record, -1) << where;
            // A failed body label must not raise the count.
            EXPECT_EQ(nearstar_labelled_bodies, labelled_before) << where;
        }
    }
    std::signal(SIGXFSZ, SIG_DFL);
}

TEST_F(label_writer_test, a_fifo_or_folder_as_the_label_file_is_missing_to_readers_and_writer)
{
    // The same path is made missing, a FIFO or a folder in turn.
    const std::string path = tree.path("data/starmap3.map");
    enum class node : uint8_t { missing, fifo, folder };
    for (node n : {node::missing, node::fifo, node::folder}) {
        const char* what = n == node::missing ? "no file" : n == node::fifo ? "a FIFO" : "a folder";
        std::filesystem::remove(path);
        if (n != node::missing) {
            ASSERT_TRUE(make_fifo_or_folder(path, n == node::fifo)) << what;
        }
        debug_log_reset();
        std::filesystem::remove(tree.path("ZEBdebug.log"));
        remote_label_loaded_key = local_label_loaded_key = 54321.0;
        // Set to 7 so the -1 checked afterwards shows that each update reset it.
        remote_label_record = local_label_record = 7;
        star_label_input = body_label_input = 0;
        local_target = 2;
        range_target_count = 0;
        // Set so the 0 checked afterwards shows the scan was ended by the missing file.
        range_scan_active = 1;
        // All the readers and both star actions run inside held_by_fifo, which the test expects to
        // return false.
        EXPECT_FALSE(held_by_fifo(path, [] {
            update_remote_label();
            update_local_label();
            collect_targets_in_range();
            // Labelling the star: refused as without a file.
            star_label_action();
            type_into(remote_label_text, "VEGA");
            status_line_priority = 0;
            star_label_action();
        })) << what;
        // Nothing found, as without the file.
        EXPECT_EQ(remote_label_record, -1) << what;
        EXPECT_EQ(local_label_record, -1) << what;
        EXPECT_EQ(range_target_count, 0) << what;
        EXPECT_EQ(range_scan_active, 0) << what;
        EXPECT_STREQ(status_line_long, "MISSING STARMAP") << what;
        if (n == node::missing) {
            // A missing file is not created, and nothing is logged.
            EXPECT_FALSE(tree.exists("data/starmap3.map"));
            EXPECT_FALSE(tree.exists("ZEBdebug.log"));
            continue;
        }
        // The FIFO or folder must still be there and of the same kind.
        EXPECT_TRUE(fifo_or_folder_kept(path, n == node::fifo)) << what << " is gone";
        const std::string log = tree.read("ZEBdebug.log");
        const std::string line = "..\\DATA\\starmap3.map is not a regular file: treated as missing.\r\n";
        EXPECT_NE(log.find(line), std::string::npos) << what << "\n" << log;
        // find and rfind agreeing means the line is logged once, although several calls met the
        // same path.
        EXPECT_EQ(log.find(line), log.rfind(line)) << what << " reported more than once";
    }
}

TEST_F(label_writer_test, removal_stops_at_a_file_that_went_away)
{
    write_file(header(1) + star_record(0xC8, "SUN", CELL_X, CELL_Y, CELL_Z, 0, 0) +
               body_record(0xC0, "TERRA", 10, 0x3E23, 0));
    // The record is cached while the file still exists.
    update_remote_label();
    ASSERT_EQ(remote_label_record, 10);
    std::filesystem::remove(tree.path("data/starmap3.map"));
    // With the file gone, the removal is reported as a missing file, and no new file is made.
    star_label_action();
    EXPECT_STREQ(status_line_long, "MISSING STARMAP");
    EXPECT_FALSE(file_exists());
    // The prompt stays closed after the failure.
    EXPECT_EQ(star_label_input, 0);
}

} // namespace
