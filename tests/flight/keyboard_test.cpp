/*
 * Tests space_keyboard, which takes the keys scripted through the headless platform for one frame.
 * It acts on each of them and returns the last as the frame key, or NONE if there are none.
 * Keyboard state lives in globals, so SetUp resets every flag and buffer a test reads. Some tests
 * call SetUp again between cases. Snapshot keys are checked by counting the files in the temporary
 * tree's GALLERY folder. The groups follow where a key comes from, the order in which the checks
 * take it, then the extended keys, typed target numbers, parsis coordinates and shortcuts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "flight/console.h"
#include "flight/game_state.h"
#include "flight/keyboard.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "flight/snapshot.h"
#include "flight/window_hud.h"
#include "flight/target_labels.h"
#include "flight/vimana_flight.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/headless.h"
#include "support/game_buffers.h"
#include "support/test_support.h"

namespace {

// Frame key space_keyboard returns when no key was handled.
constexpr int32_t NONE = FRAME_KEY_NONE;
// Extended scan codes come back offset by FRAME_KEY_EXTENDED, which keeps them apart from ASCII
// frame keys.
constexpr int32_t ext(uint8_t scan) { return FRAME_KEY_EXTENDED + scan; }

// A key as the keyboard reads it: ASCII, or an extended scan code.
struct key {
    // True when code is a scan code to send through headless_extended_key rather than
    // headless_key.
    bool extended;
    uint8_t code;
};
key k(char c) { return {false, static_cast<uint8_t>(c)}; }
key x(uint8_t scan) { return {true, scan}; }

struct keyboard_fixture : ::testing::Test {
    // Temporary game tree; its GALLERY folder receives the snapshots and its data folder the label
    // map.
    temp_game_tree tree;

    // Pictures the keys took, and whether the last was captioned (the
    // caption band's left edge in the frame).
    int snapshots() const
    {
        int n = 0;
        // Every entry in GALLERY counts as one picture, so forget_snapshots must run before a
        // count is compared.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tree.path("GALLERY")))
            ++n;
        return n;
    }
    void forget_snapshots() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(tree.path("GALLERY")))
            std::filesystem::remove(entry.path());
        // Clears the frame so that a caption pixel left by an earlier snapshot cannot be read as
        // the next one's.
        std::memset(::frame, 0, FRAME_BYTES);
    }
    // Pixel (2, 191) holds 127 only when the last snapshot drew its caption band.
    int last_caption() const { return ::frame[191 * FRAME_WIDTH + 2] == 127 ? 1 : 0; }

    void SetUp() override
    {
        headless_reset();
        allocate_engine_buffers();
        // Working directory moves into the tree's bin folder, so the code under test runs inside
        // the temporary tree.
        std::filesystem::current_path(tree.path("bin"));
        std::strcpy(status_line_long, "IDLE");
        status_line_priority = 0;
        on_roof = roof_hud_hidden = 0;
        goes_panel = -1;
        goes_forwarded_char = goes_forwarded_scan = -1;
        star_label_input = body_label_input = 0;
        star_label_cursor = body_label_cursor = 0;
        remote_label_text.fill(0);
        local_label_text.fill(0);
        local_pick_pending = remote_pick_pending = 0;
        local_number_length = 0;
        local_number_text.fill(0);
        parsis_input_active = parsis_input_axis = parsis_input_length = 0;
        std::memset(parsis_input_text, 0, sizeof parsis_input_text);
        targets_list_shown = 0;
        range_target_count = range_list_top = range_list_row = 0;
        range_list_changed = range_scan_active = 0;
        data_window = 0;
        data_window_step = 0;
        help_overlay_shown = 0;
        light_scaling = advanced_light_scaling = 0;
        // Brightness 16 leaves room both ways: one "+" is expected to give 17.
        brightness = 16;
        // Menu 4 is the baseline that the tests check is kept when digits are typed as text or on
        // the roof.
        active_menu = 4;
        menu_page = 0;
        pointed_item = 0;
        lift_counter = 0;
        stardrifter_turn_rate = 0;
        // A support pack, so that the snapshot keys leave pictures.
        tree.write("data/supports.qxt", std::string(SUPPORT_PACK_BYTES, 'P'));
        snapshot_counter = -1;
        movie_recording = 0;
        remote_target_kind = 0;
        // Where a test before left the remote target would pass for one that
        // the keys did not change.
        remote_target_x = remote_target_y = remote_target_z = 0;
        remote_cell_x = remote_cell_y = remote_cell_z = 0;
        local_target = -1;
        fine_approach = 0;
        stardrifter_x = stardrifter_y = stardrifter_z = 0;
        // Planets 1..4 are bodies 0..3; planet 3 (index 2) has twelve moons,
        // bodies 4..15 with moon numbers 0..11.
        nearstar_planet_count = 4;
        nearstar_body_count = 16;
        // Bodies 0..3 have parent -1 (planets), and bodies 4..15 have parent 2. So moon n of
        // planet 3 is body 4 + n - 1, and "12/3" picks body 15.
        for (int i = 0; i < 16; ++i) {
            body_parent[i] = static_cast<int16_t>(i < 4 ? -1 : 2);
            body_moon_number[i] = static_cast<int8_t>(i < 4 ? 0 : i - 4);
            body_type[i] = 1;
        }
    }

    // Scripts the keys for this frame and runs the keyboard once.
    static int32_t frame(const std::vector<key>& keys)
    {
        // All keys are queued before the single call, so they are all waiting when space_keyboard
        // drains them.
        for (const key& kk : keys) {
            if (kk.extended)
                headless_extended_key(0, kk.code);
            else
                headless_key(0, kk.code);
        }
        return space_keyboard();
    }
    // Each character goes in as a plain ASCII key, all within one frame.
    static int32_t type(const std::string& text)
    {
        std::vector<key> keys;
        for (char c : text)
            keys.push_back(k(c));
        return frame(keys);
    }
};

// ---- Where the key comes from ----

using keyboard_source_test = keyboard_fixture;

TEST_F(keyboard_source_test, every_waiting_key_is_handled_and_the_last_is_the_frame_key)
{
    // Both keys are handled: "+" raises brightness and "/" turns light scaling on. Only "/" is
    // returned.
    EXPECT_EQ(frame({k('+'), k('/')}), '/');
    EXPECT_EQ(brightness, 17);
    EXPECT_EQ(light_scaling, 1);
    // "?" turns advanced light scaling on and light scaling off in the same step; Up sets
    // lift_counter to -100.
    EXPECT_EQ(frame({k('?'), x(SCAN_UP)}), ext(SCAN_UP));
    EXPECT_EQ(advanced_light_scaling, 1);
    EXPECT_EQ(light_scaling, 0);
    EXPECT_EQ(lift_counter, -100);
    EXPECT_EQ(frame({}), NONE);
    // Esc with nothing to close or cancel reaches the caller as 27.
    EXPECT_EQ(frame({k(27)}), 27);
}

TEST_F(keyboard_source_test, the_console_keeps_the_keyboard_and_hands_on_one_key_per_frame)
{
    // Looking at the command screen: Esc and F1 typed there.
    goes_panel = 0;
    headless_key(0, 27);
    headless_extended_key(0, SCAN_F1);
    // With the command screen shown (goes_panel 0), the keys stay queued and the frame gets none.
    EXPECT_EQ(space_keyboard(), NONE);
    EXPECT_TRUE(key_waiting());

    // Each goes_console call forwards one queued key; the next space_keyboard returns it and acts
    // on it.
    goes_console(0);
    EXPECT_EQ(space_keyboard(), 27);
    EXPECT_TRUE(key_waiting());
    goes_console(0);
    EXPECT_EQ(space_keyboard(), ext(SCAN_F1));
    EXPECT_EQ(help_overlay_shown, 1);
    EXPECT_FALSE(key_waiting());
    // Once consumed, both forwarding slots go back to -1.
    EXPECT_EQ(goes_forwarded_char, -1);
    EXPECT_EQ(goes_forwarded_scan, -1);
}

TEST_F(keyboard_source_test, a_forwarded_scan_comes_before_a_forwarded_char)
{
    goes_panel = 1;
    goes_forwarded_scan = SCAN_F1;
    goes_forwarded_char = '+';
    // The scan slot is read first, one slot per call; the forwarded "+" still raises brightness to
    // 17.
    EXPECT_EQ(space_keyboard(), ext(SCAN_F1));
    EXPECT_EQ(space_keyboard(), '+');
    EXPECT_EQ(space_keyboard(), NONE);
    EXPECT_EQ(brightness, 17);
}

TEST_F(keyboard_source_test, the_roof_set_with_the_hud_hidden)
{
    on_roof = 1;
    roof_hud_hidden = 1;
    struct roof_case {
        std::vector<key> keys;
        int32_t frame_key;
        int snapshots;
        uint16_t menu;
    };
    // With the HUD hidden on the roof, digits leave the menu at 4 and F1 shows no help. Delete,
    // "*" and "b" each leave one picture, while Esc leaves none and is returned.
    const roof_case cases[] = {
        {{k('1')}, '1', 0, 4},
        {{x(SCAN_F1)}, ext(SCAN_F1), 0, 4},
        {{x(SCAN_DELETE)}, ext(SCAN_DELETE), 1, 4},
        {{k('*')}, '*', 1, 4},
        {{k('b')}, 'b', 1, 4},
        {{k(27)}, 27, 0, 4},
    };
    for (const roof_case& c : cases) {
        forget_snapshots();
        // Each case starts with an empty gallery, so the expected count is that case's own count.
        EXPECT_EQ(frame(c.keys), c.frame_key);
        EXPECT_EQ(snapshots(), c.snapshots);
        EXPECT_EQ(active_menu, c.menu);
        EXPECT_EQ(help_overlay_shown, 0);
    }
    // Backslash shows the HUD; the next key of the frame acts as in the cabin.
    EXPECT_EQ(frame({k('\\'), k('2')}), '2');
    EXPECT_EQ(roof_hud_hidden, 0);
    EXPECT_EQ(active_menu, 2);
    // With the HUD shown, backslash hides it again.
    EXPECT_EQ(frame({k('\\')}), '\\');
    EXPECT_EQ(roof_hud_hidden, 1);
    EXPECT_STREQ(status_line_long, "HUD OFF");
}

// ---- The checks in their order ----

using keyboard_order_test = keyboard_fixture;

TEST_F(keyboard_order_test, a_star_in_a_label_takes_a_snapshot_and_b_is_typed)
{
    // In star label input, letters are typed in capitals while "*" still takes a captioned
    // snapshot; the cursor ends at 2.
    star_label_input = 1;
    type("a*b");
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(last_caption(), 1);
    EXPECT_EQ(star_label_cursor, 2);
    EXPECT_EQ(std::string(remote_label_text.data(), 2), "AB");
}

TEST_F(keyboard_order_test, b_takes_a_raw_snapshot_during_a_local_pick_or_parsis_input_and_types_nothing)
{
    local_pick_pending = 1;
    // During a local pick, "b" takes an uncaptioned snapshot and is not added to the number text.
    type("2b");
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(last_caption(), 0);
    EXPECT_EQ(std::string(local_number_text.data()), "2");

    local_pick_pending = 0;
    parsis_input_active = 1;
    type("7b");
    // The gallery is not cleared between the two halves, so the second raw snapshot brings the
    // count to 2.
    EXPECT_EQ(snapshots(), 2);
    EXPECT_EQ(std::string(parsis_input_text[0]), "7");
}

TEST_F(keyboard_order_test, esc_closes_the_overlay_then_ends_the_label_then_ends_the_program)
{
    help_overlay_shown = 1;
    body_label_input = 1;
    local_label_loaded_key = 777;
    // First Esc closes only the help overlay; data_window_step is expected at -2 afterwards, and
    // the body label input stays on.
    EXPECT_EQ(frame({k(27)}), NONE);
    EXPECT_EQ(help_overlay_shown, 0);
    EXPECT_EQ(body_label_input, 1);
    EXPECT_EQ(data_window_step, -2);
    EXPECT_EQ(frame({k(27)}), NONE);
    EXPECT_EQ(body_label_input, 0);
    // The typed name goes: the label is read again at its next refresh.
    EXPECT_EQ(local_label_loaded_key, 12345.0);
    // With the overlay and the label input both gone, the third Esc is returned to the caller.
    EXPECT_EQ(frame({k(27)}), 27);
}

TEST_F(keyboard_order_test, esc_cancels_picks_and_inputs_without_ending_the_program)
{
    remote_pick_pending = 1;
    remote_target_kind = 1;
    // Cancelling the remote pick also clears the remote target kind and sets the status to
    // "CANCELLED".
    EXPECT_EQ(frame({k(27)}), NONE);
    EXPECT_EQ(remote_pick_pending, 0);
    EXPECT_EQ(remote_target_kind, 0);
    EXPECT_STREQ(status_line_long, "CANCELLED");

    local_pick_pending = 1;
    local_target = 3;
    fine_approach = 1;
    // Cancelling a local pick drops the local target to -1 and turns fine approach off.
    EXPECT_EQ(frame({k(27)}), NONE);
    EXPECT_EQ(local_target, -1);
    EXPECT_EQ(local_pick_pending, 0);
    EXPECT_EQ(fine_approach, 0);

    parsis_input_active = 1;
    remote_target_kind = 1;
    EXPECT_EQ(frame({k(27)}), NONE);
    EXPECT_EQ(parsis_input_active, 0);
    EXPECT_EQ(remote_target_kind, 0);

    targets_list_shown = 1;
    EXPECT_EQ(frame({k(27)}), NONE);
    EXPECT_EQ(targets_list_shown, 0);
}

TEST_F(keyboard_order_test, esc_with_a_data_window_open_closes_it_and_leaves_the_pick)
{
    // Windows 1 and 5, the first and last: either makes the Esc close it,
    // and the remote pick under way stays.
    remote_pick_pending = 1;
    // Windows 1 and 5 are both expected to close on Esc (step -2) while the pending remote pick
    // and the status stay as they were.
    for (uint8_t window : {uint8_t{1}, uint8_t{5}}) {
        SCOPED_TRACE(static_cast<int>(window));
        data_window = window;
        data_window_step = 0;
        EXPECT_EQ(frame({k(27)}), NONE);
        EXPECT_EQ(data_window_step, -2);
        EXPECT_EQ(remote_pick_pending, 1);
        EXPECT_STREQ(status_line_long, "IDLE");
    }
    // With the window gone the next Esc cancels the pick.
    data_window = 0;
    data_window_step = 0;
    EXPECT_EQ(frame({k(27)}), NONE);
    // With no window open, Esc leaves data_window_step at 0 and cancels the pick instead.
    EXPECT_EQ(data_window_step, 0);
    EXPECT_EQ(remote_pick_pending, 0);
    EXPECT_STREQ(status_line_long, "CANCELLED");
}

TEST_F(keyboard_order_test, esc_ends_the_star_label_input_and_drops_the_typed_name)
{
    star_label_input = 1;
    body_label_input = 0;
    remote_label_loaded_key = 777;
    local_label_loaded_key = 888;
    type("ve");
    ASSERT_EQ(star_label_cursor, 2);
    EXPECT_EQ(frame({k(27)}), NONE);
    EXPECT_EQ(star_label_input, 0);
    // The star's label is read again at its next refresh; the body's is
    // left alone.
    EXPECT_EQ(remote_label_loaded_key, 12345.0);
    EXPECT_EQ(local_label_loaded_key, 888);
    // Ending the label with Esc writes nothing, so no label map file is created.
    EXPECT_FALSE(tree.exists("data/starmap3.map"));
    // The input is over: the next Esc ends the program.
    EXPECT_EQ(frame({k(27)}), 27);
}

TEST_F(keyboard_order_test, enter_in_the_planet_label_writes_it_from_the_cartography_page)
{
    // A label file holding the nearstar's star record at offset 10.
    std::string file("\1\0\0\0\0\0\0\0\0\0", 10);
    file += static_cast<char>(0xC8);
    file += std::string("\xFE\xFF\xFF\xFF", 4);
    file += "VEGA                ";
    file += std::string("\x19\0\0\0\xF9\xFF\xFF\xFF\x0D\0\0\0", 12);  // cell 25, -7, 13
    file += std::string("\x04\0", 2);
    file += std::string(4, '\0');
    tree.write("data/starmap3.map", file);
    nearstar_cell_x = 25;
    nearstar_cell_y = -7;
    nearstar_cell_z = 13;
    // Planet 3 (body 2, type 1) being labelled, the prompt's blanks typed over.
    local_target = 2;
    body_label_input = 1;
    body_label_cursor = 0;
    std::memset(local_label_text.data(), ' ', 21);
    nearstar_labelled_bodies = 0;
    menu_page = 0;
    pointed_item = 4;
    // The typed "moon" overwrites the first four of the 21 blanks, and the rest stay as padding;
    // Enter ends the input.
    type("moon\r");
    EXPECT_EQ(body_label_input, 0);
    // Enter leaves the cartography page and its planet item chosen.
    EXPECT_EQ(menu_page, 3);
    EXPECT_EQ(pointed_item, 2);
    EXPECT_EQ(nearstar_labelled_bodies, 1);
    // Record offset 53 is the end of the star record, where the body record is appended.
    EXPECT_EQ(local_label_record, 43 + 10);
    // The body record: flags 0xC0, -2, the name, its star at 10, the key
    // type 1 | planet 2 << 4 | 31 << 9 = 0x3E21, no link.
    std::string expected = file;
    // Body record is 1 + 4 + 20 + 4 + 2 + 4 bytes. Its key 1 | 2 << 4 | 31 << 9 is 1 + 32 + 15872
    // = 15905 = 0x3E21, stored low byte first.
    expected += static_cast<char>(0xC0);
    expected += std::string("\xFE\xFF\xFF\xFF", 4);
    expected += "MOON                ";
    expected += std::string("\x0A\0\0\0", 4);
    expected += std::string("\x21\x3E", 2);
    expected += std::string(4, '\0');
    EXPECT_EQ(tree.read("data/starmap3.map"), expected);
}

TEST_F(keyboard_order_test, label_typing_keeps_twenty_characters_in_capitals)
{
    star_label_input = 1;
    std::memset(remote_label_text.data(), ' ', 21);
    type("abcdefghijklmnopqrstuvwxyz");
    // Of the 26 letters, only the first 20 fit, and the cursor stops at 20.
    EXPECT_EQ(star_label_cursor, 20);
    EXPECT_EQ(std::string(remote_label_text.data(), 21), "ABCDEFGHIJKLMNOPQRST ");
    type("\b\b~");
    // Two backspaces blank places 18 and 19 and bring the cursor to 18; "~" then goes in place 18
    // and the cursor ends at 19.
    EXPECT_EQ(star_label_cursor, 19);
    EXPECT_EQ(std::string(remote_label_text.data(), 21), "ABCDEFGHIJKLMNOPQR~  ");
    // Digits and menu keys are text here.
    type("\b\b15");
    // Backspaces take the cursor to 17, and "1" and "5" fill places 17 and 18 as text, so the menu
    // stays at 4.
    EXPECT_EQ(active_menu, 4);
    EXPECT_EQ(std::string(remote_label_text.data(), 20), "ABCDEFGHIJKLMNOPQ15 ");
}

// ---- Extended keys ----

using keyboard_extended_test = keyboard_fixture;

TEST_F(keyboard_extended_test, arrows_turn_the_ship_f1_shows_help_delete_snaps)
{
    // Left sets the turn rate to 1.5 with the status "PITCH - R".
    frame({x(SCAN_LEFT)});
    EXPECT_FLOAT_EQ(stardrifter_turn_rate, 1.5f);
    EXPECT_STREQ(status_line_long, "PITCH - R");
    // Two Rights in one frame end at a turn rate of -1.5.
    frame({x(SCAN_RIGHT), x(SCAN_RIGHT)});
    EXPECT_FLOAT_EQ(stardrifter_turn_rate, -1.5f);
    EXPECT_STREQ(status_line_long, "PITCH - L");
    frame({x(SCAN_F1)});
    EXPECT_EQ(help_overlay_shown, 1);
    frame({x(SCAN_DELETE)});
    EXPECT_EQ(snapshots(), 1);
}

TEST_F(keyboard_extended_test, the_targets_list_moves_and_scrolls_at_its_three_rows)
{
    targets_list_shown = 1;
    range_target_count = 5;
    struct list_step {
        uint8_t scan;
        int16_t top, row;
        uint8_t changed;
    };
    // Five entries with three visible rows, so the top runs 0..2. Down moves the row to 2 and then
    // scrolls the top up to 5 - 3 = 2; Up mirrors this. range_list_changed is set only on steps
    // that scroll.
    const list_step steps[] = {
        {SCAN_UP, 0, 0, 0},   {SCAN_DOWN, 0, 1, 0}, {SCAN_DOWN, 0, 2, 0}, {SCAN_DOWN, 1, 2, 1},
        {SCAN_DOWN, 2, 2, 1}, {SCAN_DOWN, 2, 2, 0}, {SCAN_UP, 2, 1, 0},   {SCAN_UP, 2, 0, 0},
        {SCAN_UP, 1, 0, 1},   {SCAN_UP, 0, 0, 1},   {SCAN_UP, 0, 0, 0},
    };
    for (const list_step& s : steps) {
        range_list_changed = 0;
        frame({x(s.scan)});
        EXPECT_EQ(range_list_top, s.top);
        EXPECT_EQ(range_list_row, s.row);
        EXPECT_EQ(range_list_changed, s.changed);
    }
    // Two entries: the selection stops at the second.
    range_target_count = 2;
    // With two entries, the row stops at 1 and the top never scrolls.
    frame({x(SCAN_DOWN), x(SCAN_DOWN), x(SCAN_DOWN)});
    EXPECT_EQ(range_list_row, 1);
    EXPECT_EQ(range_list_top, 0);
    // Other extended keys do nothing while the list is shown.
    frame({x(SCAN_F1), x(SCAN_DELETE), x(SCAN_LEFT), x(SCAN_RIGHT)});
    EXPECT_EQ(help_overlay_shown, 0);
    EXPECT_EQ(snapshots(), 0);
    EXPECT_EQ(stardrifter_turn_rate, 0);
}

TEST_F(keyboard_extended_test, enter_on_the_targets_list_makes_the_entry_the_remote_target)
{
    targets_list_shown = 1;
    range_target_count = 3;
    range_list_top = 1;
    range_list_row = 1;
    range_target_x[2] = 1000;
    range_target_y[2] = -2000;
    range_target_z[2] = 3000;
    range_target_cell_x[2] = 7;
    range_target_cell_y[2] = 8;
    range_target_cell_z[2] = 9;
    range_scan_active = 1;
    // While a range scan is active, Enter leaves the remote target alone.
    frame({k('\r')});
    EXPECT_EQ(remote_target_x, 0);
    range_scan_active = 0;
    // Entry top + row = 1 + 1 = 2 is copied with its cell, the kind becomes 1, and Enter is still
    // returned.
    EXPECT_EQ(frame({k('\r')}), '\r');
    EXPECT_EQ(remote_target_x, 1000);
    EXPECT_EQ(remote_target_y, -2000);
    EXPECT_EQ(remote_target_z, 3000);
    EXPECT_EQ(remote_cell_y, 8);
    EXPECT_EQ(remote_target_kind, 1);
}

// ---- The local target number ----

using local_number_test = keyboard_fixture;

TEST_F(local_number_test, planets_and_moons_by_number)
{
    struct pick_case {
        std::string keys;
        int8_t target;
        const char* status;
        const char* text; // what stays typed
    };
    // Planets are numbered from 1, and "m/p" is moon m of planet p. Failures leave the typed text
    // and keep the pick pending. A tenth digit is the last one kept, and backspace removes the
    // previous digit.
    const pick_case cases[] = {
        {"3\r", 2, "TGT FIXED", "3"},
        {"12/3\r", 15, "TGT FIXED", "12/3"},
        {"1/3\r", 4, "TGT FIXED", "1/3"},
        {"0\r", -1, "NOT EXTANT", "0"},
        {"5\r", -1, "NOT EXTANT", "5"},
        {"3/\r", -1, "NOT EXTANT", "3/"},
        {"/3\r", 2, "TGT FIXED", "3"},     // a leading "/" is ignored
        {"1//3\r", 4, "TGT FIXED", "1/3"}, // so is a second one
        {"13/3\r", -1, "NOT EXTANT", "13/3"},
        {"1/1\r", -1, "NOT EXTANT", "1/1"}, // planet 1 has no moons
        {"1/0\r", -1, "NOT EXTANT", "1/0"}, // planet 0 is no planet: no body matches
        // Beyond 32 bits: not wrapped into planet 3.
        {"4294967299\r", -1, "NOT EXTANT", "4294967299"},
        {"12345678901\r", -1, "NOT EXTANT", "1234567890"}, // ten characters at most
        {"34\b\r", 2, "TGT FIXED", "3"},
    };
    for (const pick_case& c : cases) {
        // Resets every global before each case, because each pick changes the local target and the
        // status.
        SetUp();
        local_pick_pending = 1;
        type(c.keys);
        EXPECT_EQ(local_target, c.target) << c.keys;
        EXPECT_STREQ(status_line_long, c.status) << c.keys;
        EXPECT_EQ(std::string(local_number_text.data()), c.text) << c.keys;
        // A pick succeeds only when a target is found: it then clears the pending flag, and a miss
        // leaves it set.
        EXPECT_EQ(local_pick_pending, c.target == -1 ? 1 : 0) << c.keys;
    }
}

// ---- Typed parsis coordinates ----

using parsis_input_test = keyboard_fixture;

TEST_F(parsis_input_test, three_axes_with_y_upward)
{
    parsis_input_active = 1;
    remote_cell_x = remote_cell_y = remote_cell_z = 5;
    // Enter stores the x axis, marks its cell unknown, moves to axis 1 and empties the status
    // line.
    type("1200\r");
    EXPECT_EQ(remote_target_x, 1200);
    EXPECT_EQ(remote_cell_x, CELL_UNKNOWN);
    EXPECT_EQ(parsis_input_axis, 1);
    EXPECT_STREQ(status_line_long, "");
    // The minus sign counts wherever it is typed: "5-00" gives -500.
    type("5-00\r");
    EXPECT_EQ(remote_target_y, -500);
    // While typing, the status line shows the text after each key: "-70", backspace, then "1"
    // gives "-71".
    type("-70\b1");
    EXPECT_STREQ(status_line_long, "-71");
    // Any other key shows the text again.
    std::strcpy(status_line_long, "IDLE");
    type("q");
    EXPECT_STREQ(status_line_long, "-71");
    type("\r");
    EXPECT_EQ(remote_target_z, -71);
    EXPECT_EQ(parsis_input_active, 0);
    EXPECT_EQ(remote_cell_z, CELL_UNKNOWN);
    // No star stands exactly there: a direct parsis target.
    EXPECT_EQ(remote_target_kind, -1);
}

TEST_F(parsis_input_test, a_ten_digit_value_is_kept_as_typed_and_refused_by_the_range_check)
{
    // 4294968296 is 2^32 + 1000: wrapped to 32 bits it would be in range.
    parsis_input_active = 1;
    remote_target_kind = 1;
    // 4294968296 is kept as a double rather than cut to 32 bits, so the range check refuses it and
    // the remote target kind falls to 0.
    type("4294968296\r0\r0\r");
    EXPECT_EQ(remote_target_x, 4294968296.0);
    EXPECT_STREQ(status_line_long, "OUTOFRANGE");
    EXPECT_EQ(remote_target_kind, 0);
}

TEST_F(parsis_input_test, a_typed_y_of_zero_is_saved_as_zero_not_minus_zero)
{
    // Each form must store +0.0; the final "0\r" fills z so that the next loop starts a fresh
    // input.
    for (const char* y : {"0\r", "-0\r", "-\r"}) {
        SCOPED_TRACE(y);
        parsis_input_active = 1;
        type("7\r");
        type(y);
        EXPECT_EQ(remote_target_y, 0);
        EXPECT_FALSE(std::signbit(remote_target_y));
        // Bytes 103..110 of the state file: the sign lies in byte 110.
        uint8_t record[game_state_size];
        encode_game_state(record);
        // Byte 110 is the one that holds the sign of y, so it must be zero for +0.0.
        EXPECT_EQ(record[110], 0x00);
        type("0\r");
    }
}

TEST_F(parsis_input_test, fourteen_digits_per_axis)
{
    parsis_input_active = 1;
    // Of the 18 digits, only the first 14 are kept for an axis.
    type("123456789012345678");
    EXPECT_EQ(std::string(parsis_input_text[0]), "12345678901234");
    EXPECT_EQ(parsis_input_length, 14);
}

// ---- Shortcuts and toggles ----

using keyboard_toggle_test = keyboard_fixture;

TEST_F(keyboard_toggle_test, view_toggles_and_brightness_limits)
{
    cloud_filter = 0;
    terrain_filter = 1;
    map_pair_key = 0;
    map_rebuild_a = map_rebuild_b = 3;
    // The cloud filter toggle also sets map_pair_key to MAP_REBUILD_KEY and both map_rebuild
    // values to -1.
    type("c");
    EXPECT_EQ(cloud_filter, 1);
    EXPECT_STREQ(status_line_long, "CLOUD FILTER ON");
    EXPECT_EQ(map_pair_key, MAP_REBUILD_KEY);
    EXPECT_EQ(map_rebuild_a, -1);
    EXPECT_EQ(map_rebuild_b, -1);
    type("x");
    EXPECT_EQ(terrain_filter, 0);
    EXPECT_STREQ(status_line_long, "TERRAIN FILTER OFF");
    antialiasing = 1;
    type("\t");
    EXPECT_EQ(antialiasing, 0);
    brightness = 62;
    // Brightness stops at 63 going up and at 10 going down, however many keys arrive.
    type("+++");
    EXPECT_EQ(brightness, 63);
    brightness = 11;
    type("---");
    EXPECT_EQ(brightness, 10);
    internal_light_level = 0;
    // "i" toggles the light level between 0 and 1, setting the switch to 1 when turning it on and
    // -1 when turning it off.
    type("i");
    EXPECT_EQ(internal_light_level, 1);
    EXPECT_EQ(internal_light_switch, 1);
    type("i");
    EXPECT_EQ(internal_light_level, 0);
    EXPECT_EQ(internal_light_switch, -1);
}

// An item shortcut: the status it leaves and one effect of its action,
// read before and after.
struct shortcut_row {
    // Shortcut key under test.
    char key;
    const char* status;
    // Captureless lambda that reads the global the shortcut changes, compared before and after the
    // key.
    int (*effect)();
    int before, after;
};

TEST_F(keyboard_toggle_test, item_shortcuts_act_only_without_a_pending_pick_and_put_the_page_back)
{
    const shortcut_row rows[] = {
        // Help is refused with power left.
        {'h', "ERROR", [] { return int{help_signal}; }, 0, -1},
        // Scooping and the local pick need the ship at its remote target.
        {'s', "NEED RECAL", [] { return int{lithium_scoping}; }, 0, 0},
        {'r', "TGT-REMOTE", [] { return int{remote_target_kind}; }, 1, 0},
        {'v', "IDLE", [] { return int{vimana_active}; }, 0, 1},
        {'l', "NEED RECAL", [] { return int{local_pick_pending}; }, 0, 0},
    };
    // Each shortcut is tried twice. The first pass has no pick pending, and every row must act and
    // set its status. The second has a remote pick pending, and each must do nothing and leave
    // "IDLE".
    for (bool pending : {false, true}) {
        for (const shortcut_row& r : rows) {
            SCOPED_TRACE(std::string(1, r.key) + (pending ? " during a remote pick" : ""));
            std::strcpy(status_line_long, "IDLE");
            status_line_priority = 0;
            remote_pick_pending = pending;
            remote_target_kind = 1;
            remote_target_reached = 0;
            help_signal = 0;
            vimana_active = 0;
            lithium_scoping = 0;
            fcs_power = 20000;
            lithium = 3;
            landing_site_set = 0;
            capsule_motion = 0;
            active_menu = 1;
            menu_page = 1;
            pointed_item = 4;
            ASSERT_EQ(r.effect(), r.before);
            type(std::string(1, r.key));
            EXPECT_STREQ(status_line_long, pending ? "IDLE" : r.status);
            EXPECT_EQ(r.effect(), pending ? r.before : r.after);
            // "r" starts a remote pick, so the pending flag is 1 afterwards even when no pick was
            // pending before.
            EXPECT_EQ(remote_pick_pending, pending || r.key == 'r' ? 1 : 0);
            EXPECT_EQ(active_menu, 1);
            EXPECT_EQ(menu_page, 1);
            EXPECT_EQ(pointed_item, 4);
        }
    }
    // SetUp does not reset these two globals, so they are cleared here before later tests run.
    vimana_active = 0;
    arrival_system_pending = 0;
}

TEST_F(keyboard_toggle_test, window_shortcuts_open_and_close_their_windows_also_during_a_pick)
{
    struct window_row {
        char key;
        uint8_t window;
    };
    // "z" reaches the speed window, which has no item on any page.
    const window_row rows[] = {{'q', 1}, {'w', 2}, {'e', 3}, {'z', 5}};
    // Pressing a key once opens its window with step 2, and pressing it again gives step -2. The
    // menu page and pointed item stay unchanged, with or without a pending pick.
    for (bool pending : {false, true}) {
        for (const window_row& r : rows) {
            SCOPED_TRACE(std::string(1, r.key) + (pending ? " during a remote pick" : ""));
            remote_pick_pending = pending;
            data_window = 0;
            data_window_step = 0;
            menu_page = 4;
            pointed_item = 1;
            type(std::string(1, r.key));
            EXPECT_EQ(data_window, r.window);
            EXPECT_EQ(data_window_step, 2);
            type(std::string(1, r.key));
            EXPECT_EQ(data_window, r.window);
            EXPECT_EQ(data_window_step, -2);
            EXPECT_EQ(menu_page, 4);
            EXPECT_EQ(pointed_item, 1);
        }
    }
}

TEST_F(keyboard_toggle_test, a_key_restarts_the_screen_sleep_count_unless_a_pick_or_input_takes_it)
{
    struct sleep_row {
        const char* name;
        uint8_t remote_pick, local_pick, star_label;
        std::vector<key> keys;
        int16_t counter;
    };
    // Plain keys, including an Esc with nothing to close, reset the counter to 100. Extended keys,
    // pick keys and label typing leave it at 7.
    const sleep_row rows[] = {
        {"a plain key", 0, 0, 0, {k('+')}, 100},
        {"Esc with nothing to close", 0, 0, 0, {k(27)}, 100},
        {"an extended key", 0, 0, 0, {x(SCAN_F1)}, 7},
        {"during a remote pick", 1, 0, 0, {k('+')}, 7},
        {"during a local pick", 0, 1, 0, {k('2')}, 7},
        {"typing a label", 0, 0, 1, {k('a')}, 7},
    };
    for (const sleep_row& r : rows) {
        SCOPED_TRACE(r.name);
        remote_pick_pending = r.remote_pick;
        local_pick_pending = r.local_pick;
        star_label_input = r.star_label;
        help_overlay_shown = 0;
        screen_sleep_counter = 7;
        frame(r.keys);
        EXPECT_EQ(screen_sleep_counter, r.counter);
    }
}

TEST_F(keyboard_toggle_test, menu_digits_wait_while_a_pick_is_pending)
{
    // A digit selects that menu directly, and "1" also resets the menu page to 0.
    type("3");
    EXPECT_EQ(active_menu, 3);
    menu_page = 2;
    type("1");
    EXPECT_EQ(active_menu, 1);
    EXPECT_EQ(menu_page, 0);
    // While a remote pick is pending, digits leave the active menu unchanged.
    remote_pick_pending = 1;
    type("2");
    EXPECT_EQ(active_menu, 1);
}

} // namespace
