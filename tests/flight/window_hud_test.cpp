// The window HUD's letters (what, where, how large, which colour), the
// targets-in-range box over a label file, and the data window's panels
// against panels drawn by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "engine/build_variant.h"
#include "engine/random.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "flight/cockpit_hud.h"
#include "flight/cockpit_readings.h"
#include "flight/main_loop.h"
#include "flight/keyboard.h"
#include "flight/onboard_display.h"
#include "flight/console.h"
#include "flight/space_view.h"
#include "flight/target_labels.h"
#include "flight/window_hud.h"
#include "flight_fixture.h"
#include "galaxy/orbits.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_physics.h"

namespace {

// One call to the letter hook. The camera globals are copied at the moment of the call, because
// the tests check where a letter lands through camera_x, camera_y and camera_z rather than through
// x and y.
struct drawn_letter {
    uint8_t code;
    float x, y, size;
    uint8_t colour, fade;
    float camera_x, camera_y, camera_z, camera_yaw, camera_pitch;
};

// Every letter drawn since the last clear. record_letter keeps no state of its own, so the log
// lives here. SetUp clears it, and so does each loop before it draws again.
std::vector<drawn_letter> letters;

void record_letter(uint8_t code, float x, float y, float size, uint8_t colour, uint8_t fade)
{
    // The camera fields come from the globals as they are during this call, so each letter keeps
    // the camera position the HUD set for it.
    letters.push_back({code, x, y, size, colour, fade, camera_x, camera_y, camera_z, camera_yaw, camera_pitch});
}

// Puts every HUD, target, range-box and data-window global these tests read into a known state, so
// no test depends on the one before it. It also routes the HUD's letters into the recorder.
struct window_hud_fixture : flight_fixture {
    // Captured when the fixture is built and restored in TearDown, because several tests assign
    // build_variant.
    build_variant_info saved_variant = build_variant;

    void SetUp() override
    {
        flight_fixture::SetUp();
        // Game paths are relative to the program's directory.
        std::filesystem::current_path(tree.path("bin"));
        letters.clear();
        // From here on the HUD's letters go to the log instead of the screen; TearDown puts
        // draw_3d_char back.
        window_hud_draw_char = record_letter;
        remote_target_kind = 0;
        remote_pick_pending = 0;
        remote_target_x = remote_target_y = remote_target_z = 0;
        // -1 means no local target; no_local_target_shows_21_characters_of_its_title relies on
        // this default.
        local_target = -1;
        onboard_countdown = 0;
        goes_panel = -1;
        on_roof = 0;
        star_label_input = body_label_input = 0;
        star_label_cursor = body_label_cursor = 0;
        frame_tick_mark = 0;
        status_line_long[0] = 0;
        status_line_priority = 0;
        targets_list_shown = 0;
        range_scan_active = range_scan_ended = 0;
        range_target_count = range_list_top = range_list_row = 0;
        range_list_changed = 0;
        range_name_count = 0;
        data_window = 0;
        data_window_size = data_window_step = 0;
        // Rebuilds the 11 planet-type names each test from PLANET_TYPE_NAMES; "%s" through
        // snprintf cuts at PLANET_TYPE_NAME_BYTES and always terminates.
        for (int type = 0; type < 11; ++type)
            std::snprintf(planet_type_name_copy[type].data(), PLANET_TYPE_NAME_BYTES, "%s", PLANET_TYPE_NAMES[type]);
        // Ship at the origin and a blank frame, so distances and pixel comparisons start from
        // zero.
        put_ship(0, 0, 0);
        fill_frame(0);
    }
    void TearDown() override
    {
        window_hud_draw_char = draw_3d_char;
        build_variant = saved_variant;
    }

    static void set_label(char* label, const std::string& text)
    {
        // Pads to 24 blanks first, so short text ends in spaces: "ABC" becomes "ABC" followed by
        // 21 blanks. The buffer must hold 25 bytes for the terminator at index 24.
        std::memset(label, ' ', 24);
        std::memcpy(label, text.data(), std::min<size_t>(text.size(), 24));
        label[24] = 0;
    }
};

// A line as the table has it: letters from a camera start, the camera's x
// lowered by the advance after each letter (blank advances included).
struct expected_letter {
    uint8_t code;
    float camera_x;
    uint8_t colour;
};

// Example: line("0.40", 450, 40, c) gives camera x 450, 410, 370 and 330, one entry per character,
// blanks included.
std::vector<expected_letter> line(const std::string& text, float x, float advance, uint8_t colour)
{
    std::vector<expected_letter> out;
    for (char c : text) {
        out.push_back({static_cast<uint8_t>(c), x, colour});
        x -= advance;
    }
    return out;
}

void expect_letters(size_t first, const std::vector<expected_letter>& want, float y, float size, float z = -750)
{
    // Asserts first so the indexing below stays inside the log. The z default of -750 is the
    // window HUD's depth; the targets box passes -500.
    ASSERT_LE(first + want.size(), letters.size());
    for (size_t k = 0; k < want.size(); ++k) {
        const drawn_letter& d = letters[first + k];
        SCOPED_TRACE(testing::Message() << "letter " << k << " '" << char(want[k].code) << "'");
        EXPECT_EQ(d.code, want[k].code);
        // Floats are compared exactly, so positions must come out bit for bit as the expected
        // arithmetic gives them.
        EXPECT_EQ(d.camera_x, want[k].camera_x);
        EXPECT_EQ(d.camera_y, y);
        EXPECT_EQ(d.camera_z, z);
        EXPECT_EQ(d.colour, want[k].colour);
        EXPECT_EQ(d.size, size);
    }
}

// Takes a by value, so callers can pass temporaries and get the concatenation back.
std::vector<expected_letter> joined(std::vector<expected_letter> a, const std::vector<expected_letter>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(window_hud_fixture, both_labels_with_their_distances)
{
    remote_target_kind = 1;
    remote_target_x = 10000;
    remote_target_y = remote_target_z = 0;
    set_label(remote_label_text.data(), "ALDEBRA        S05");
    nearstar_x = 1000;
    // The ship is later put on the star, so the local distance is exactly the planet's 12345.
    add_planet(12345, 0, 10);
    // The planet stands 12345 along +z from the star at (1000, 0, 0).
    put_ship(1000, 0, 0);
    local_target = 0;
    set_label(local_label_text.data(), "TERRA NOVA           P01");
    draw_window_hud();

    // Remote label: 24 letters, colour 127; then the distance 10000 -> L =
    // 0.5 -> 0.50 "L.Y." after one blank advance. The ship moved to x 1000:
    // d = 9000, L = 0.45 -> (2.2177.. x 0.45 - 0.10888..) x 0.45 = 0.40010 -> "0.40".
    ASSERT_EQ(letters.size(), 24u + 4 + 4 + 24 + 6 + 5);
    expect_letters(0, line(std::string(remote_label_text.data(), 24), 450, 40, 127), 250, 5);
    // "L.Y." starts 5 advances after the number: its 4 characters plus one blank. The unit is
    // drawn in colour 112, while the number keeps the label's 127.
    expect_letters(24, joined(line("0.40", 450, 40, 127), line("L.Y.", 450 - 5 * 40, 40, 112)), -180, 5);
    expect_letters(32, line(std::string(local_label_text.data(), 24), 450, 40, 112), 180, 5);
    // 0.01 x 12345 = 123.45 dyams.
    expect_letters(56, joined(line("123.45", 450, 40, 120), line("DYAMS", 450 - 7 * 40, 40, 105)), -250, 5);
    // Every letter shares the same x, y and fade with an unturned camera, so position reaches the
    // drawing only through camera_x, camera_y and camera_z.
    for (const drawn_letter& d : letters) {
        EXPECT_EQ(d.x, -6);
        EXPECT_EQ(d.y, -15);
        EXPECT_EQ(d.fade, 1);
        EXPECT_EQ(d.camera_yaw, 0);
        EXPECT_EQ(d.camera_pitch, 0);
    }
}

TEST_F(window_hud_fixture, remote_distance_scale_around_its_joints)
{
    struct row {
        double distance;
        const char* shown;
    };
    // L = d / 20000: 0.05 and 0.5 are the joints.
    const row rows[] = {{1000, "0.00"}, {10000, "0.50"}, {30000, "1.50"}, {0, "0.00"},
                        {200000, "10.00"}, {5000, "0.11"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.shown);
        letters.clear();
        // remote_target_kind stays 0 from SetUp; the pending pick alone is enough to draw the
        // 24-letter label and the distance after it.
        remote_pick_pending = 1;
        remote_target_x = r.distance;
        draw_window_hud();
        const std::string shown(r.shown);
        ASSERT_GE(letters.size(), 24 + shown.size());
        std::string got;
        for (size_t k = 0; k < shown.size(); ++k)
            got += static_cast<char>(letters[24 + k].code);
        EXPECT_EQ(got, shown);
    }
}

TEST_F(window_hud_fixture, banner_blinks_while_the_boot_countdown_runs)
{
    struct row {
        int16_t countdown;
        bool shown;
    };
    // The rows sit on both sides of the edges at 55/54 and 50/49, plus 0 with no countdown at all.
    const row rows[] = {{0, false}, {55, false}, {54, true}, {50, true}, {49, false}, {1, true}, {10, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.countdown);
        letters.clear();
        onboard_countdown = r.countdown;
        draw_window_hud();
        if (!r.shown) {
            EXPECT_TRUE(letters.empty());
            continue;
        }
        ASSERT_EQ(letters.size(), 12u);
        // All 12 characters are drawn, including the blank, 60 apart from camera x 300, at size 8
        // and y 0.
        expect_letters(0, line("SYSTEM RESET", 300, 60, 127), 0, 8);
    }
}

TEST_F(window_hud_fixture, status_text_ends_at_a_fixed_right_edge)
{
    for (const std::string text : {"HELLO", "WE'RE NOT IN THAT SYSTEM"}) {
        letters.clear();
        std::snprintf(status_line_long, sizeof status_line_long, "%s", text.c_str());
        draw_window_hud();
        ASSERT_EQ(letters.size(), text.size());
        // The last letter at camera x -512, each earlier one 45 further.
        std::vector<expected_letter> want;
        for (size_t k = 0; k < text.size(); ++k)
            want.push_back({static_cast<uint8_t>(text[text.size() - 1 - k]), -512.0f + 45.0f * k, 120});
        expect_letters(0, want, -275, 6);
    }
}

TEST_F(window_hud_fixture, typing_cursor_underlines_its_slot)
{
    remote_target_kind = 1;
    set_label(remote_label_text.data(), "ABC");
    star_label_input = 1;
    star_label_cursor = 3;
    frame_tick_mark = 37;
    draw_window_hud();
    // Slots 0..2, then the underscore and the label character of slot 3.
    ASSERT_GE(letters.size(), 25u);
    const drawn_letter& bar = letters[3];
    EXPECT_EQ(bar.code, '_');
    // The colour cycles with the frame tick: 37 % 32 = 5, so 127 - 10 = 117.
    EXPECT_EQ(bar.colour, 127 - 2 * (37 % 32));
    // The underscore uses fade 0 while ordinary letters use 1.
    EXPECT_EQ(bar.fade, 0);
    EXPECT_EQ(bar.camera_x, 450 - 3 * 40);
    EXPECT_EQ(letters[4].code, ' ');
    // The slot's own letter shares the underscore's camera x, and the next slot moves on by only
    // one advance, so the underscore takes no space.
    EXPECT_EQ(letters[4].camera_x, 450 - 3 * 40);
    EXPECT_EQ(letters[4].fade, 1);
    EXPECT_EQ(letters[5].camera_x, 450 - 4 * 40);
}

TEST_F(window_hud_fixture, looking_at_the_console_leaves_only_the_status)
{
    remote_target_kind = 1;
    onboard_countdown = 52;
    std::snprintf(status_line_long, sizeof status_line_long, "OK");
    // With goes_panel set, the remote label, distance and blinking banner are all left out, and
    // only the status text remains, drawn last letter first.
    goes_panel = 1;
    draw_window_hud();
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_EQ(letters[0].code, 'K');
    EXPECT_EQ(letters[1].code, 'O');
    // On the roof the console is not looked at: everything shows.
    letters.clear();
    on_roof = 1;
    draw_window_hud();
    // 24 label letters, 4 distance characters, 4 for "L.Y.", 12 for the banner (countdown 52 lies
    // in the shown range) and 2 for the status: 46 in all.
    EXPECT_EQ(letters.size(), 24u + 4 + 4 + 12 + 2);
}

// ---- Targets in range ----

void put16(std::string& s, uint16_t v)
{
    // Little-endian: low byte first.
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, int32_t v)
{
    // The value is cast to unsigned before shifting, so negative values such as -2 are written as
    // their two's-complement bytes.
    for (int k = 0; k < 4; ++k)
        s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
}
std::string labels_header()
{
    // A 10-byte header: a 16-bit 1 and two 32-bit zeros. Written alone, it is a label file with no
    // records.
    std::string s;
    put16(s, 1);
    put32(s, 0);
    put32(s, 0);
    return s;
}
// Cuts or pads with blanks to exactly 20 characters.
std::string padded_label(const std::string& label) { return (label + std::string(20, ' ')).substr(0, 20); }
std::string star_record(uint8_t flags, const std::string& label, int32_t x, int32_t y, int32_t z)
{
    // A 43-byte record: flag byte, 32-bit -2, 20-byte label, the three cell coordinates, then
    // 16-bit and 32-bit zeros. It stores the cell's corner, not the star's exact position.
    std::string s;
    s += static_cast<char>(flags);
    put32(s, -2);
    s += padded_label(label);
    put32(s, x);
    put32(s, y);
    put32(s, z);
    put16(s, 0);
    put32(s, 0);
    return s;
}
constexpr uint8_t LIVE_STAR = 0xC8;
// Differs from LIVE_STAR only in bit 0x20; the tests expect records with this flag to be left out
// of the list.
constexpr uint8_t REMOVED_STAR = 0xC8 | 0x20;

// A star's lattice cell corner, as the label file stores it, together with the exact position the
// lattice gives the star inside that cell.
struct lattice_star {
    int32_t cx, cy, cz;
    double x, y, z;
};

std::vector<lattice_star> stars_near_origin(size_t wanted)
{
    // Walks the 7 x 7 x 7 cells around the origin in i, j, k order and stops once enough stars are
    // found. It returns fewer stars if the block runs out, so callers assert the count.
    std::vector<lattice_star> stars;
    for (int32_t i = -3; i <= 3 && stars.size() < wanted; ++i)
        for (int32_t j = -3; j <= 3 && stars.size() < wanted; ++j)
            for (int32_t k = -3; k <= 3 && stars.size() < wanted; ++k)
                if (star_in_cell(i * STAR_CELL_SIZE, j * STAR_CELL_SIZE, k * STAR_CELL_SIZE))
                    stars.push_back({i * STAR_CELL_SIZE, j * STAR_CELL_SIZE, k * STAR_CELL_SIZE, found_star_x,
                                     found_star_y, found_star_z});
    return stars;
}

// What the devices item does when the box is switched on.
void start_targets_box()
{
    targets_list_shown = 1;
    range_target_count = range_list_row = range_list_top = 0;
    range_scan_active = 1;
    // Blanks the names so rows no scan has filled read as spaces.
    std::memset(range_name_text, ' ', sizeof range_name_text);
    // One scan pass runs here, before any frame. In an empty neighbourhood this pass alone ends
    // the scan.
    collect_targets_in_range();
    // Zeroed after the pass, so the names counted by the tests come from draw_targets_in_range.
    range_name_count = 0;
}

TEST_F(window_hud_fixture, box_lists_the_labelled_stars_in_range_and_reports_done_once)
{
    const std::vector<lattice_star> stars = stars_near_origin(6);
    ASSERT_EQ(stars.size(), 6u);
    // The ship 900000 short on x of the star farthest along x: that star
    // lies on the box's edge, the others inside or beyond the far side.
    size_t edge = 0;
    for (size_t k = 1; k < stars.size(); ++k)
        if (stars[k].x > stars[edge].x)
            edge = k;
    // The edge star ends up exactly 900000 ahead on x. The strict < in in_box below then counts it
    // as outside.
    put_ship(stars[edge].x - 900000, stars[edge].y, stars[edge].z);
    std::string file = labels_header();
    std::vector<std::string> inside;
    const char* names[6] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE"};
    // Keeps the removed flag off the edge star, so the removed record is a different star from the
    // one on the edge.
    const size_t removed_one = edge == 2 ? 3 : 2;
    for (size_t k = 0; k < stars.size(); ++k) {
        const bool removed = k == removed_one;
        file += star_record(removed ? REMOVED_STAR : LIVE_STAR, names[k], stars[k].cx, stars[k].cy, stars[k].cz);
        const bool in_box = std::fabs(stars[k].x - stardrifter_x) < 900000 &&
                            std::fabs(stars[k].y - stardrifter_y) < 900000 &&
                            std::fabs(stars[k].z - stardrifter_z) < 900000;
        if (in_box && !removed)
            inside.push_back(names[k]);
    }
    // At least three names inside, so all three lines of the box are filled and the top-of-list
    // arithmetic is tested.
    ASSERT_GE(inside.size(), 3u);
    tree.write("data/starmap3.map", file);

    start_targets_box();
    int done = 0;
    for (int frame_number = 0; frame_number < 5; ++frame_number) {
        letters.clear();
        // The status line and its priority are cleared before each frame, so a repeated "DONE!"
        // would be counted again; the count of 1 shows it is reported once.
        status_line_long[0] = 0;
        status_line_priority = 0;
        draw_targets_in_range();
        if (std::string(status_line_long) == "DONE!")
            ++done;
    }
    EXPECT_EQ(done, 1);
    EXPECT_EQ(range_scan_active, 0);
    ASSERT_EQ(range_target_count, static_cast<int16_t>(inside.size()));
    // The scan leaves the last entry selected on the box's third line: the
    // box starts at count - 3.
    const size_t top = inside.size() > 3 ? inside.size() - 3 : 0;
    EXPECT_EQ(range_list_top, static_cast<int16_t>(top));
    const size_t shown = std::min<size_t>(3, inside.size());
    ASSERT_EQ(range_name_count, static_cast<int16_t>(shown));
    for (size_t k = 0; k < shown; ++k) {
        // Each entry holds 21 characters: the 20-character label followed by a blank.
        EXPECT_EQ(std::string(range_name_text[k], 21), padded_label(inside[top + k]) + " ");
    }
    // Each name: 24 letters at y 48 - 55k from x 210, 23 apart, size 3.5,
    // colour 174.
    ASSERT_EQ(letters.size(), 24 * shown);
    for (size_t k = 0; k < shown; ++k) {
        std::vector<expected_letter> want = line(std::string(range_name_text[k], 24), 210, 23, 174);
        expect_letters(24 * k, want, 48.0f - 55.0f * k, 3.5f, -500);
    }
    for (const drawn_letter& d : letters) {
        EXPECT_EQ(d.x, -5);
        EXPECT_EQ(d.y, -10);
        EXPECT_EQ(d.fade, 1);
    }
}

TEST_F(window_hud_fixture, empty_neighbourhood_reports_no_targets_although_the_first_pass_ended_the_scan)
{
    tree.write("data/starmap3.map", labels_header());
    start_targets_box();
    // The devices item's own pass found nothing and ended the scan at once.
    EXPECT_EQ(range_scan_active, 0);
    // The first frame after the scan ended reports the empty result.
    draw_targets_in_range();
    EXPECT_EQ(std::string(status_line_long), "NO TARGETS");
    status_line_long[0] = 0;
    status_line_priority = 0;
    // A second frame, with the status line cleared, reports nothing, so "NO TARGETS" appears only
    // once.
    draw_targets_in_range();
    EXPECT_EQ(std::string(status_line_long), "");
    EXPECT_EQ(range_name_count, 0);
    EXPECT_TRUE(letters.empty());
}

TEST_F(window_hud_fixture, names_that_cannot_be_read_are_left_out)
{
    const std::vector<lattice_star> stars = stars_near_origin(2);
    ASSERT_EQ(stars.size(), 2u);
    // The ship sits on the first star, so that star is surely in range.
    put_ship(stars[0].x, stars[0].y, stars[0].z);
    std::string file = labels_header();
    file += star_record(LIVE_STAR, "FIRST", stars[0].cx, stars[0].cy, stars[0].cz);
    file += star_record(LIVE_STAR, "SECOND", stars[1].cx, stars[1].cy, stars[1].cz);
    tree.write("data/starmap3.map", file);
    start_targets_box();
    draw_targets_in_range();
    ASSERT_EQ(range_target_count, 2);
    ASSERT_EQ(range_name_count, 2);

    // The first label removed since the scan: one name.
    file[10] = static_cast<char>(REMOVED_STAR);
    tree.write("data/starmap3.map", file);
    // Makes the next frame read the names from the file again; range_target_count stays 2 even
    // though only one name can be read.
    range_list_changed = 1;
    draw_targets_in_range();
    ASSERT_EQ(range_name_count, 1);
    EXPECT_EQ(std::string(range_name_text[0], 6), "SECOND");

    // No file at all: no names, and the box frame alone.
    std::remove(tree.path("data/starmap3.map").c_str());
    range_list_changed = 1;
    letters.clear();
    draw_targets_in_range();
    EXPECT_EQ(range_name_count, 0);
    EXPECT_TRUE(letters.empty());
}

TEST_F(window_hud_fixture, the_selection_frame_marks_the_chosen_row_of_the_box)
{
    // Three names, no scan and nothing changed: the box is drawn as it is.
    targets_list_shown = 1;
    range_target_count = 3;
    range_name_count = 3;
    range_list_changed = 0;
    std::memset(range_name_text, ' ', sizeof range_name_text);
    struct row {
        int16_t names;
        int16_t selected;
        int framed;  // the name with the selection frame, -1 none
    };
    // Rows read {names, selected row, framed name}. With one name and row 2 selected, the
    // selection points past the list, so only the outer box is drawn.
    const row rows[] = {{3, 0, 0}, {3, 1, 1}, {3, 2, 2}, {1, 2, -1}, {2, 1, 1}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.names << " names, row " << r.selected);
        range_name_count = r.names;
        range_list_row = r.selected;
        // As the window HUD leaves the camera.
        camera_pitch = camera_yaw = 0;
        // Recomputes the camera's trigonometry from the zeroed angles before drawing, as the
        // window HUD would leave it.
        update_camera_trig();
        fill_frame(0);
        letters.clear();
        draw_targets_in_range();
        // The frame as drawn, kept before the hand-drawn reference overwrites the frame.
        const std::vector<uint8_t> drawn(frame, frame + FRAME_BYTES);
        // The box round the list at (175, 40, -500); the selection frame
        // of name k with the camera at (210, 48 - 55k, -500).
        fill_frame(0);
        camera_x = 175;
        camera_y = 40;
        camera_z = -500;
        draw_3d_frame(225, 48, 285, 96, 2, 90);
        if (r.framed >= 0) {
            camera_x = 210;
            camera_y = static_cast<float>(48 - 55 * r.framed);
            draw_3d_frame(261, 0, 277, 30, 1, 120);
        }
        int differences = 0;
        for (int k = 0; k < FRAME_BYTES; ++k)
            differences += drawn[static_cast<size_t>(k)] != frame[k];
        EXPECT_EQ(differences, 0);
        EXPECT_EQ(letters.size(), 24u * static_cast<size_t>(r.names));
    }
}

// ---- Data window ----

struct data_window_fixture : window_hud_fixture {
    // The hand-built reference frame that each test compares with frame.
    std::vector<uint8_t> expected = std::vector<uint8_t>(FRAME_BYTES, 0);

    void expect_panel(int size)
    {
        // Title strip: rows 85 to 93 in colour 72. Body: rows 95 to 134 in colour 112. Both run
        // from x 11 to 11 + size inclusive, so a size of 8 covers x 11 to 19. Row 94 stays blank.
        for (int y = 85; y < 94; ++y)
            for (int x = 11; x < 11 + size + 1; ++x)
                expected[y * FRAME_WIDTH + x] = 72;
        for (int y = 95; y < 135; ++y)
            for (int x = 11; x < 11 + size + 1; ++x)
                expected[y * FRAME_WIDTH + x] = 112;
    }
    void expect_text(int y, const std::string& text, int limit)
    {
        // The actual frame is saved so draw_small_text can draw into the reference. The reference
        // is swapped into frame, drawn on, copied back, and the actual frame restored.
        std::vector<uint8_t> actual(frame, frame + FRAME_BYTES);
        std::memcpy(frame, expected.data(), FRAME_BYTES);
        // Text always starts at x 14 in colour 191; limit is passed through as the small-text
        // limit.
        draw_small_text(14, static_cast<int16_t>(y), static_cast<int16_t>(limit), text.c_str(), 191);
        std::memcpy(expected.data(), frame, FRAME_BYTES);
        std::memcpy(frame, actual.data(), FRAME_BYTES);
    }
    // Differences in rows y0..y1 only.
    int band_differences(int y0, int y1) const
    {
        int n = 0;
        // Rows y0 to y1 inclusive.
        for (int k = y0 * FRAME_WIDTH; k < (y1 + 1) * FRAME_WIDTH; ++k)
            n += frame[k] != expected[k];
        return n;
    }
    int frame_differences() const
    {
        int n = 0;
        for (int k = 0; k < FRAME_BYTES; ++k)
            n += frame[k] != expected[k];
        return n;
    }
    // The panel at full size drawn afresh, with the expected frame holding
    // the panel alone.
    void redraw_full_panel()
    {
        // Starts from blank frames, and the panel is drawn at full size with step 0, so its size
        // does not change on this draw.
        fill_frame(0);
        expected.assign(FRAME_BYTES, 0);
        data_window_size = 100;
        data_window_step = 0;
        draw_data_windows();
        expect_panel(100);
    }
    void set_speeds()
    {
        // Shown scaled: 12345.678 dyams appears as 123.4568 and 5e6 km as 5000.0000.
        speed_dyams = 12345.678;
        speed_km = 5e6;
        speed_c = 0.5;
        speed_warp = 0.7937;
    }
    void expect_speed_texts(int limit)
    {
        expect_text(87, "SPEED INFO", limit);
        expect_text(103, "        123.4568 DYAMS/S", limit);
        expect_text(109, "          5000.0000 KM/S", limit);
        expect_text(115, "              0.5000 * C", limit);
        expect_text(121, "1C IS THE SPEED OF LIGHT", limit);
        // Two texts share row 127: the number padded with blanks to the right end, and the label
        // at the left.
        expect_text(127, "                  0.7937", limit);
        expect_text(127, "(TOS) WARP ", limit);
    }
};

TEST_F(data_window_fixture, speed_panel_texts_unroll_with_the_panel)
{
    set_speeds();
    data_window = 5;
    struct row {
        int16_t size;
        int limit;
    };
    // n = size div 4 - 1; no text at all below 1.
    const row rows[] = {{100, 24}, {8, 1}, {4, 0}, {2, 0}, {9, 1}, {12, 2}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.size);
        fill_frame(0);
        expected.assign(FRAME_BYTES, 0);
        data_window_size = r.size;
        data_window_step = 0;
        draw_data_windows();
        expect_panel(r.size);
        if (r.limit > 0)
            expect_speed_texts(r.limit);
        EXPECT_EQ(frame_differences(), 0);
    }
}

TEST_F(data_window_fixture, closing_shrinks_by_two_and_clears_the_window_below_zero)
{
    data_window = 5;
    data_window_size = 6;
    data_window_step = -2;
    // Each draw takes 2 off: 6 to 4, 2 and 0. The draw after the size reaches 0 clears data_window
    // while the size stays at 0.
    const int16_t sizes[] = {4, 2, 0, 0};
    const uint8_t windows[] = {5, 5, 5, 0};
    for (int k = 0; k < 4; ++k) {
        draw_data_windows();
        EXPECT_EQ(data_window_size, sizes[k]) << k;
        EXPECT_EQ(data_window, windows[k]) << k;
    }
    // Opening stops at 100; the power failure's step of -100 closes at once.
    data_window = 3;
    data_window_size = 99;
    data_window_step = 2;
    // 99 + 2 is capped at 100.
    draw_data_windows();
    EXPECT_EQ(data_window_size, 100);
    data_window_step = -100;
    fill_frame(0);
    // A step of -100 takes 100 to 0 in one draw; data_window is only cleared on the following
    // draw.
    draw_data_windows();
    EXPECT_EQ(data_window_size, 0);
    draw_data_windows();
    EXPECT_EQ(data_window, 0);
}

TEST_F(data_window_fixture, revolution_text_table)
{
    struct row {
        float period;
        const char* text;
    };
    const row rows[] = {
        {3e9f, "3 EPOCS, 000:000:???"},
        {1234567936.0f, "1 EPOCS, 234:567:936"},
        {1999999872.0f, "1 EPOCS, 999:999:872"},
        {2e9f, "2 EPOCS, 000:000:???"},
        {123.0f, "0 EPOCS, 000:000:123"},
        // Around 2047 epochs: the floats nearest 2046.9e9 and 2047e9 are
        // 2046900043776 and 2047000051712.
        {2046.9e9f, "2046 EPOCS, 900:043:???"},
        {2047e9f, "2047 EPOCS, 000:???:???"},
        {3.4e12f, "3400 EPOCS, 000:???:???"},
    };
    for (const row& r : rows) {
        char text[81];
        format_revolution_text(text, sizeof text, r.period);
        EXPECT_STREQ(text, r.text) << r.period;
    }
}

TEST_F(data_window_fixture, rotation_is_estimated_only_for_the_nearest_drawn_body)
{
    nearstar_x = 1000;
    add_planet(5000, 0, 20, 2);
    add_planet(9000, 0, 30, 5);
    nearstar_body_count = 2;
    // Body 1 comes first in the draw order, so the two bodies are drawn in the reverse of their
    // indices.
    body_draw_order[0] = 1;
    body_draw_order[1] = 0;
    data_window = 2;
    data_window_size = 100;
    set_label(local_label_text.data(), "NAMELESS PLANET / N.P02");
    char revolution[81];

    struct row {
        int8_t target;
        int16_t period;
        uint8_t approach;
        const char* rotation;
    };
    // With period 0, fine_approach alone chooses between "TOO FAR" and "COMPUTING...". A nonzero
    // period is shown as period x 360 in groups of three whatever the approach: 100 gives 36000.
    // Body 1 stays too far even with approach 1.
    const row rows[] = {
        {1, 0, 1, "TOO FAR TO ESTIMATE"},
        {0, 0, 0, "TOO FAR TO ESTIMATE"},
        {0, 0, 1, "COMPUTING..."},
        {0, 100, 0, "TRIADS 000:036:000"},
        // 32-bit product: 30000 x 360 = 10800000.
        {0, 30000, 0, "TRIADS 010:800:000"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.rotation);
        fill_frame(0);
        expected.assign(FRAME_BYTES, 0);
        local_target = r.target;
        body_rotation_period[r.target] = r.period;
        fine_approach = r.approach;
        data_window_step = 0;
        draw_data_windows();
        // The expected revolution text comes from the same formatter, fed the body's own orbital
        // period.
        format_revolution_text(revolution, sizeof revolution, orbital_period(r.target));
        expect_panel(100);
        expect_text(87, std::string(local_label_text.data(), 24), 24);
        expect_text(97, "PERIOD OF ROTATION:", 24);
        expect_text(103, r.rotation, 24);
        expect_text(110, "PERIOD OF REVOLUTION:", 24);
        expect_text(116, revolution, 24);
        // Two texts overlay row 123: the atmosphere padded to the right and "RADIUS:" at the left.
        expect_text(123, r.target == 0 ? "           THICK ATMOSPHERE" : "           THIN ATMOSPHERE", 24);
        expect_text(123, "RADIUS:", 24);
        // "20.0000" ends before the field, so it stays where it is.
        expect_text(129, r.target == 0 ? "20.0000 CENTIDYAMS" : "30.0000 CENTIDYAMS", 24);
        EXPECT_EQ(frame_differences(), 0);
    }
    // Reset by hand, because SetUp does not reset fine_approach.
    fine_approach = 0;
}

TEST_F(data_window_fixture, no_local_target_shows_21_characters_of_its_title)
{
    data_window = 2;
    data_window_size = 100;
    draw_data_windows();
    expect_panel(100);
    // A limit of 21 instead of 24.
    expect_text(87, "LOCAL TARGET NOT SET", 21);
    EXPECT_EQ(frame_differences(), 0);
}

TEST_F(data_window_fixture, environment_panel_with_its_estimates)
{
    build_variant = {"kestro-of", build_temperature::old_model, build_lander::flying};
    nearstar_x = 1000;
    nearstar_class = 5;
    nearstar_identity = 12345.75;
    nearstar_distance = 100;
    // A quarter of the star hidden, as the last frame's eclipse left it.
    star_eclipse_fraction = 0.25;
    game_time = 70000.5;
    data_window = 3;
    data_window_size = 100;
    draw_data_windows();

    // Old model at 100: (16 - 4.4) x |11.6| = 134.56, less a quarter of
    // 134.56 + 273.15: 32.6325 (a float just below).
    expect_panel(100);
    expect_text(87, "EXTERNAL ENVIRONMENT", 24);
    expect_text(97, "                     SUN", 24);
    // Kelvin is 32.6325 + 273.15 = 305.78. The Fahrenheit below is 32.6325 x 1.8 + 32 = 90.74.
    expect_text(97, "TEMP.  305.78@K", 24);
    expect_text(103, "                    1.00", 24);
    expect_text(103, "        32.63@C", 24);
    expect_text(109, "                   DYAMS", 24);
    expect_text(109, "        90.74@F", 24);
    // The estimates by their own library sequence: srand(12345).
    library_srand(12345);
    const int16_t lithium_draw = random_below(50);
    const int32_t lithium_mtpd = std::max<int32_t>(1, static_cast<int32_t>(std::trunc(lithium_draw - 100.0 / 5)));
    const int16_t first = random_below(10);
    const int16_t second = random_below(10);
    double r = (50.0 + first - second) * (1 - 0.25) * 100 / 100 * 0.1;
    // The jitter is seeded with the game time cut to 16 bits: 70000 - 65536 = 4464.
    library_srand(static_cast<uint16_t>(70000));
    const int16_t up = random_below(100);
    const int16_t down = random_below(100);
    r = r * (1 + 0.001 * up - 0.001 * down);
    char text[81];
    std::snprintf(text, sizeof text, "LI+ IONS: %d MTPD EST.", static_cast<int>(lithium_mtpd));
    expect_text(119, text, 24);
    std::snprintf(text, sizeof text, "RADIATION: %1.1f KR", r);
    expect_text(126, text, 24);
    EXPECT_EQ(frame_differences(), 0);
}

// One environment case: star class, distance and rotation in, and the two estimate lines expected
// out.
struct estimate_row {
    const char* what;
    uint16_t star_class;
    double distance;
    int16_t rotation;
    const char* lithium;
    const char* radiation;
};

TEST_F(data_window_fixture, the_environment_estimates_of_class_6_and_of_a_pulsar)
{
    // srand(12345) draws 15301, 24996, 10921: below(50) 23, below(10) 4, 7,
    // below(50) 16, below(10) 7, 3. srand(70000 mod 65536 = 4464) draws
    // below(100) 17 and 63: the jitter is 1 + 0.017 - 0.063 = 0.954.
    const estimate_row rows[] = {
        // Class 6: 23 - D / 25, at least 1; radiation (50 + 7 - 3) x 0.75
        // x 100 / D x 0.01 x 0.954: 0.386 at 100, 0.0773 at 500.
        {"class 6 near", 6, 100, 180, "LI+ IONS: 19 MTPD EST.", "RADIATION: 0.4 KR"},
        {"class 6 at 500", 6, 500, 180, "LI+ IONS: 3 MTPD EST.", "RADIATION: 0.1 KR"},
        {"class 6 far", 6, 1000, 180, "LI+ IONS: 1 MTPD EST.", "RADIATION: 0.0 KR"},
        // A pulsar has no lithium; its radiation (50 + 4 - 7) x 0.75 x 100
        // / 100 = 35.25 is multiplied by 16 + 75 while its globe is turned
        // below 90 (3060.19 after the jitter), else by 50 (1681.43).
        {"pulsar facing", 11, 100, 45, "LI+ IONS: 0 MTPD EST.", "RADIATION: 3060.2 KR"},
        {"pulsar at 89", 11, 100, 89, "LI+ IONS: 0 MTPD EST.", "RADIATION: 3060.2 KR"},
        {"pulsar turned away", 11, 100, 90, "LI+ IONS: 0 MTPD EST.", "RADIATION: 1681.4 KR"},
    };
    // The same seeds as the test above: identity 12345 and game time 70000.
    build_variant = {"kestro-of", build_temperature::old_model, build_lander::flying};
    nearstar_x = 1000;
    nearstar_identity = 12345.75;
    star_eclipse_fraction = 0.25;
    game_time = 70000.5;
    data_window = 3;
    for (const estimate_row& r : rows) {
        SCOPED_TRACE(r.what);
        nearstar_class = r.star_class;
        nearstar_distance = r.distance;
        nearstar_rotation = r.rotation;
        redraw_full_panel();
        expect_text(119, r.lithium, 24);
        expect_text(126, r.radiation, 24);
        // The two estimate lines, below the temperatures.
        EXPECT_EQ(band_differences(115, 134), 0);
    }
    // Reset by hand, because SetUp does not reset nearstar_rotation.
    nearstar_rotation = 0;
}

TEST_F(data_window_fixture, the_remote_star_shows_its_temperature_in_kelvin_celsius_and_fahrenheit)
{
    // Class 3, radius 20: M = 0.05 x 4.18879 x 8000 / 1000 = 1.675516.
    struct triple_row {
        const char* what;
        build_variant_info variant;
        const char* triple;
    };
    const triple_row rows[] = {
        // New model: T = 273 x 1.675516 + 1541 = 1998.416; 2271.566 K,
        // 3629.15 F.
        {"new model", {"kestro-nf", build_temperature::new_model, build_lander::chosen}, "2272@K&1998@C&3629@F"},
        // Old model: T = 1.675516 / (20 x 3.8e-5) = 2204.626; 2477.776 K,
        // 4000.33 F.
        {"old model", {"kestro-of", build_temperature::old_model, build_lander::chosen}, "2478@K&2205@C&4000@F"},
    };
    remote_target_kind = 1;
    remote_star_class = 3;
    remote_star_radius = 20;
    // The remote star stands 4000 from the ship at the origin.
    remote_target_x = 4000;
    data_window = 1;
    for (const triple_row& r : rows) {
        SCOPED_TRACE(r.what);
        build_variant = r.variant;
        redraw_full_panel();
        expect_text(122, r.triple, 24);
        // Only rows 121 to 127 are compared, which holds the triple line, so the rest of the panel
        // is left unchecked.
        EXPECT_EQ(band_differences(121, 127), 0);
    }
}

TEST_F(data_window_fixture, a_companion_stars_page_shows_it_as_a_star)
{
    // A companion star of radius 10 on an orbit of 100, taken as a star
    // of class 8 seeded by its orbit: fast_srand(100) gives the state 103;
    // the mask draw squares it (10609 & 5 = 1), the unit draw squares
    // 10712 (114746944 & 0x7FFF = 26176, u = 0.798839), so the mass is
    // 4.188790 / 1.798839 = 2.3286073 and the new model's temperature
    // 1229 x 2.3286073 + 2350 = 5211.858: 5485.01 K, 9413.35 F.
    build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
    temperature_model = 1;
    nearstar_x = 1000;
    // The fourth argument, 10, is the companion's radius, as the test's comment and the "10.0000"
    // line below both show.
    add_planet(100, 0, 10, 10);
    local_target = 0;
    set_label(local_label_text.data(), "NAMELESS SUN    / N.P01");
    data_window = 2;
    redraw_full_panel();
    char revolution[81];
    format_revolution_text(revolution, sizeof revolution, orbital_period(0));
    expect_text(87, std::string(local_label_text.data(), 24), 24);
    expect_text(97, "                 RADIUS:", 24);
    expect_text(97, "PRIMARY MASS:", 24);
    expect_text(103, "                 10.0000", 24);
    expect_text(103, "2.328607 BAL M", 24);
    expect_text(109, "              CENTIDYAMS", 24);
    expect_text(111, "SURF TEMP:", 24);
    // Kelvin is 5211.858 + 273.15 = 5485.01, shown rounded as 5485, with Celsius 5212 and
    // Fahrenheit 9413.
    expect_text(117, "5485@K&5212@C&9413@F", 24);
    expect_text(123, "PERIOD OF REVOLUTION:", 24);
    expect_text(129, revolution, 24);
    EXPECT_EQ(frame_differences(), 0);
    // Restored by hand, because SetUp does not reset temperature_model.
    temperature_model = TEMPERATURE_MODEL_NEW;
}

TEST_F(data_window_fixture, remote_panel_titles_without_a_star)
{
    data_window = 1;
    data_window_size = 100;
    const struct {
        int8_t kind;
        const char* title;
    } rows[] = {{0, "REMOTE TARGET NOT SET"}, {-1, "DIRECT PARSIS TARGET"}};
    for (const auto& r : rows) {
        fill_frame(0);
        expected.assign(FRAME_BYTES, 0);
        remote_target_kind = r.kind;
        data_window_step = 0;
        draw_data_windows();
        expect_panel(100);
        expect_text(87, r.title, 24);
        EXPECT_EQ(frame_differences(), 0);
    }
}

} // namespace
