/*
 * Exercises the cabin console through its globals: goes_print writing into two 147-cell text
 * windows of 7 rows by 21, the command screen that builds a capitalised line one key per
 * goes_console call and runs it from the program folder, the viewer that pages through the output
 * file, the landing map with its keys, texels and caption, and the drawing of the screens on the
 * cabin wall. Every test starts from console_fixture, which resets the console globals, seats the
 * camera before screen 0 and locks a temporary game tree whose bin folder is the working
 * directory. Keys are queued with headless_key or headless_extended_key and taken by a later
 * goes_console call. Results are read back from the window arrays, the command line, the frame
 * buffer, the status line and files written by small shell modules.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/input.h"
#include "engine/polygon.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "engine/texture_mapper.h"
#include "flight/console.h"
#include "flight/game_state.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "flight/keyboard.h"
#include "flight/cockpit_hud.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/command.h"
#include "platform/headless.h"
#include "platform/tree_lock.h"
#include "support/game_buffers.h"
#include "support/game_state_records.h"
#include "support/test_support.h"

namespace {

// SetUp is also called again inside case loops, so every console global it touches goes back to
// the same start before each case.
struct console_fixture : ::testing::Test {
    // The temporary game folder: tests write modules into its bin folder and read the output file,
    // the saved record and the debug log from it.
    temp_game_tree tree;
    // The tree as the start holds it: the modules run from its program folder.
    plat_tree_lock held;

    void SetUp() override
    {
        // Resets the headless platform before anything is drawn or queued, so keys and frames from
        // an earlier case do not carry over.
        headless_reset();
        prepare_drawing();
        set_fill_mode(0);
        // Modules run from here, and the output file is reached relative to this folder, which is
        // why the debug log names it as ..\DATA\GOESfile.TXT.
        std::filesystem::current_path(tree.path("bin"));
        // The status line starts as IDLE at priority 0, so a landing caption at priority 10
        // replaces it.
        std::strcpy(status_line_long, "IDLE");
        status_line_priority = 0;
        for (auto& w : goes_window_text)
            w.fill(0);
        goes_cursor_x = {0, 0};
        goes_cursor_y = {0, 0};
        std::memset(goes_command_line, 0, sizeof goes_command_line);
        // An empty command line is the cursor character alone at index 0 with a length of 0;
        // line() then reads "_".
        goes_command_line[0] = '_';
        goes_command_length = 0;
        goes_viewer_offset = 0;
        // -1 means nothing was handed on; tests compare these with a key or scan code after a
        // call.
        goes_forwarded_char = goes_forwarded_scan = -1;
        goes_redraw = 0;
        // -1 is no screen; the tests use 0 for the command screen, 1 for the viewer and 2 for the
        // landing map.
        goes_panel = -1;
        systems_off = 0;
        on_roof = 0;
        landing_site_set = 0;
        landing_confirmed = 0;
        landing_longitude = 0;
        // Latitude 60 sits in the middle of the 1..119 range the map keys keep it in.
        landing_latitude = 60;
        local_target = -1;
        nearstar_body_count = nearstar_planet_count = 0;
        invisible_stardrifter = 1;
        polarize = 0;
        // The program path is set before the lock is taken on the tree.
        headless_set_program_path(tree.path("bin/kestro"));
        plat_lock_game_tree(held);
        hud_corner_signal = 0;
        terrain_filter = 0;
        seat_at_screen(0);
    }

    // The observer before a screen, looking straight at the wall (+x).
    static void seat_at_screen(int screen)
    {
        // The camera stands at x 2700, facing the wall at x 3540 used by the projection checks;
        // each further screen is 810 along -z, so screen 1 puts the camera at z -2745.
        camera_x = 2700;
        camera_y = -45;
        camera_z = -1935 - 810.0f * static_cast<float>(screen);
        camera_pitch = 0;
        camera_yaw = -90;
        camera_roll = 0;
        // Refreshes the camera's angle terms so projections made after a reseat use the new
        // position.
        update_camera_trig();
    }

    // Reads up to the terminator, so the result includes the trailing cursor.
    static std::string line() { return std::string(goes_command_line); }
    static std::string window_row(int w, int row)
    {
        // A row is 21 cells from row * 21; empty cells come back as '\0', which is how the tests
        // compare blanks.
        return std::string(goes_window_text[static_cast<size_t>(w)].data() + row * 21, 21);
    }
    // The 147 cells of a window without the terminator at index 147.
    static std::string window(int w) { return std::string(goes_window_text[static_cast<size_t>(w)].data(), 147); }

    // One key, one call: the command screen takes one key per frame.
    static void command_keys(const std::string& keys)
    {
        // Panel 0 makes goes_console treat the queued key as typing on the command screen.
        goes_panel = 0;
        for (char k : keys) {
            // Queuing all keys before one call would leave the rest waiting, since each call takes
            // a single key.
            headless_key(0, static_cast<uint8_t>(k));
            goes_console(0);
        }
    }
    static void command_scan(uint8_t scan)
    {
        // Extended keys such as Home reach the command screen through their scan code rather than
        // a character.
        goes_panel = 0;
        headless_extended_key(0, scan);
        goes_console(0);
    }
};

// ---- goes_print ----

using goes_print_test = console_fixture;

TEST_F(goes_print_test, tabs_wraps_returns_and_ignored_codes)
{
    struct print_case {
        const char* text;
        int column, row;   // start
        int end_column, end_row;
        const char* row0;  // the first 21 cells of the start row afterwards
    };
    const std::string blank(21, '\0');
    // "AB" Tab at column 2 goes to 12; at 12 Tab goes to 24, past the row:
    // column 0 of the next row.
    goes_set_cursor(0, 0, 0);
    // Tab stops are 12 apart: from column 2 the Tab moves to 12, and the C written there leaves
    // the cursor at 13.
    goes_print(0, "AB\tC");
    EXPECT_EQ(goes_cursor_x[0], 13);
    EXPECT_EQ(goes_cursor_y[0], 0);
    EXPECT_EQ(window_row(0, 0), std::string("AB") + std::string(10, '\0') + "C" + std::string(8, '\0'));
    // From 13 the next stop would be 24, past column 20, so the cursor drops to column 0 of row 1
    // and nothing is written.
    goes_print(0, "\t");
    EXPECT_EQ(goes_cursor_x[0], 0);
    EXPECT_EQ(goes_cursor_y[0], 1);
    // 21 characters fill a row and the 22nd starts the next.
    goes_set_cursor(0, 0, 2);
    // Twenty-two letters: the first 21 fill row 2 and V starts row 3.
    goes_print(0, "ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_EQ(window_row(0, 2), "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(window_row(0, 3)[0], 'V');
    EXPECT_EQ(goes_cursor_x[0], 1);
    EXPECT_EQ(goes_cursor_y[0], 3);
    // Carriage return; lower case (above 96), control codes and 127 take no
    // cell and do not move the cursor.
    goes_set_cursor(0, 5, 4);
    // X lands at column 5 of row 4; \r returns to column 0 of the next row; a, b, c, \x01 and \x7F
    // are skipped, so ` (96) and Y take columns 0 and 1 of row 5.
    goes_print(0, "X\rabc\x01\x7F`Y");
    EXPECT_EQ(window_row(0, 4)[5], 'X');
    EXPECT_EQ(window_row(0, 5).substr(0, 2), "`Y");
    EXPECT_EQ(goes_cursor_x[0], 2);
    EXPECT_EQ(goes_cursor_y[0], 5);
}

TEST_F(goes_print_test, never_writes_past_the_window)
{
    // Terminators set to 0 so any write beyond cell 146 of either window would show.
    goes_window_text[1][147] = 0;
    goes_window_text[0][147] = 0;
    goes_set_cursor(1, 0, 0);
    const std::string text(400, 'Q');
    // Only the first 147 Q's fit; the other 253 are dropped and window 0 stays untouched.
    goes_print(1, text.c_str());
    EXPECT_EQ(window(1), std::string(147, 'Q'));
    EXPECT_EQ(goes_window_text[1][147], 0);
    EXPECT_EQ(window(0), std::string(147, '\0'));
    // A cursor placed far outside writes nothing at all.
    goes_set_cursor(0, 3, 900);
    goes_print(0, "ZZZ");
    EXPECT_EQ(window(0), std::string(147, '\0'));
}

// ---- The command screen ----

using command_screen_test = console_fixture;

TEST_F(command_screen_test, typing_builds_the_line_in_capitals)
{
    struct typing_case {
        const char* name;
        std::string keys;
        std::string line;
    };
    // Typing turns a double quote into an apostrophe, drops $, &, < and >, and ignores every key
    // above 90 except lower case letters, which are raised.
    const typing_case cases[] = {
        {"lower case raised", "dir a:", "DIR A:_"},
        {"quote becomes apostrophe", "say \"hi\"", "SAY 'HI'_"},
        {"refused characters", "a$b&c<d>e", "ABCDE_"},
        {"underscore typed", "a_b", "A_B_"},
        {"backspace", "abc\bd", "ABD_"},
        {"backspace on an empty line", "\b\b", "_"},
        {"keys above 90 not typed", "[]{}~", "_"},
    };
    for (const typing_case& c : cases) {
        // Running SetUp again empties the line and windows before each case.
        SetUp();
        command_keys(c.keys);
        EXPECT_EQ(line(), c.line) << c.name;
        // The length counts typed characters only, not the trailing cursor.
        EXPECT_EQ(goes_command_length, static_cast<int8_t>(c.line.size() - 1)) << c.name;
    }
}

TEST_F(command_screen_test, eighty_three_characters_and_the_cursor_fill_rows_3_to_6)
{
    command_keys(std::string(83, 'k'));
    // At 83 characters the line is full, so z and _ are refused and the length stays 83.
    command_keys("z_");
    EXPECT_EQ(goes_command_length, 83);
    EXPECT_EQ(line(), std::string(83, 'K') + "_");
    // Rows 3 to 6 give 84 cells: the 83 characters and the cursor exactly fill them.
    EXPECT_EQ(window_row(0, 3) + window_row(0, 4) + window_row(0, 5) + window_row(0, 6), std::string(83, 'K') + "_");
    EXPECT_EQ(goes_window_text[0][147], 0);
    // Home empties the line at any length; the rows follow.
    command_scan(SCAN_HOME);
    EXPECT_EQ(line(), "_");
    EXPECT_EQ(goes_command_length, 0);
    EXPECT_EQ(goes_forwarded_scan, -1);
    // After Home the rows are redrawn: row 3 holds only the cursor and row 6 is cleared.
    EXPECT_EQ(window_row(0, 3), std::string("_") + std::string(20, '\0'));
    EXPECT_EQ(window_row(0, 6), std::string(21, '\0'));
}

TEST_F(command_screen_test, boot_lines_above_stay_when_the_line_is_shown)
{
    // Rows 0 to 2 above the command line belong to boot text; the line is drawn from row 3 on.
    goes_set_cursor(0, 0, 0);
    goes_print(0, "G.O.E.S. COMMAND NET:");
    command_keys("x");
    EXPECT_EQ(window_row(0, 0), "G.O.E.S. COMMAND NET:");
    EXPECT_EQ(window_row(0, 3).substr(0, 2), "X_");
}

TEST_F(command_screen_test, enter_runs_exactly_the_typed_line_and_keeps_a_cast_prefix)
{
    struct enter_case {
        std::string keys;
        std::string run;
        std::string after;
    };
    // After Enter the line keeps only CAST plus the text up to its first colon when it starts with
    // CAST and has one; any other line empties.
    const enter_case cases[] = {
        {"list stars", "LIST STARS", "_"},
        {"cast x:hello:there", "CAST X:HELLO:THERE", "CAST X:_"},
        {"cast abc", "CAST ABC", "_"},
        {"cas:t", "CAS:T", "_"},
    };
    // Modules that print the line they were run with.
    for (const char* name : {"list", "cast", "cas:t"}) {
        const std::string path = tree.path(std::string("bin/") + name);
        // Each module prints its own name in capitals followed by its arguments, so the output
        // file shows exactly the command that was run.
        tree.write(std::string("bin/") + name, "#!/bin/sh\nprintf '%s' \"$(basename \"$0\" | tr a-z A-Z)\"\n"
                                               "for a in \"$@\"; do printf ' %s' \"$a\"; done\n");
        // Owner read, write and execute, so the module can be started.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    for (const enter_case& c : cases) {
        SetUp();
        // The output file is emptied first, so its content after Enter comes from this case's run
        // alone.
        tree.write("data/GOESfile.TXT", "");
        command_keys(c.keys + "\r");
        // The module's output lands in data/GOESfile.TXT: name, then each argument after a space.
        EXPECT_EQ(tree.read("data/GOESfile.TXT"), c.run) << c.keys;
        EXPECT_EQ(line(), c.after) << c.keys;
        EXPECT_EQ(goes_command_length, static_cast<int8_t>(c.after.size() - 1)) << c.keys;
    }
}

// A saved line whose length is not where its text ends: the console shows
// the text up to the terminator, so that is the line the player goes on
// typing and runs.
struct saved_command_line_test : console_fixture {
    // The saved globals as the program starts, given back after each load.
    static inline const std::vector<uint8_t> pristine = [] {
        // The saved globals are encoded once as the program leaves them, before any test loads a
        // record.
        std::vector<uint8_t> r(game_state_size);
        encode_game_state(r.data());
        return r;
    }();
    void TearDown() override
    {
        // Decoding the snapshot after each test undoes whatever a loaded record put into the
        // globals.
        decode_game_state(pristine.data());
        // Tests here may point the interpreter at a keeping script; it is put back for later
        // tests.
        plat_command_interpreter = "/bin/sh";
    }
};

TEST_F(saved_command_line_test, typing_after_a_load_extends_and_runs_the_line_shown)
{
    struct line_case {
        const char* name;
        int8_t length;
        std::string saved;  // up to its terminator
        bool reported;
    };
    // Only a length equal to the text before a trailing cursor goes unreported; each other
    // mismatch is written to the debug log naming goes_command_length.
    const line_case cases[] = {
        {"length past the terminator", 10, "DIR", true},
        {"length past the cursor", 10, "DIR_", true},
        {"length short of the terminator", 1, "DIR", true},
        {"length short of the cursor", 0, "DIR_", true},
        {"length and cursor agree", 3, "DIR_", false},
    };
    // A dir module that prints DIR and its arguments, so the run can be checked through the output
    // file.
    tree.write("bin/dir", "#!/bin/sh\nprintf 'DIR'\nfor a in \"$@\"; do printf ' %s' \"$a\"; done\n");
    std::filesystem::permissions(tree.path("bin/dir"), std::filesystem::perms::owner_all);
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A default record with the command length at byte 245 and a 120-byte line from byte 250.
        std::string record = record_bytes(DEFAULT_RECORD_HEX);
        put_le(record, 245, c.length);
        // What lies behind the terminator is not the line's.
        std::string stored = c.saved + std::string(1, '\0') + "GARBAGE";
        stored.resize(120, 'Z');
        put_le(record, 250, stored);
        tree.write("data/Current.BIN", record);
        std::filesystem::remove(tree.path("ZEBdebug.log"));
        debug_log_reset();
        // When a report is expected a key is queued, and after the load no key is left waiting in
        // either case, so a report takes one key press.
        if (c.reported)
            headless_key(0, ' ');
        load_game_state();
        // The debug log exists after the load only when a report was made.
        EXPECT_EQ(tree.exists("ZEBdebug.log"), c.reported);
        if (c.reported) {
            EXPECT_NE(tree.read("ZEBdebug.log").find("goes_command_length"), std::string::npos);
        }
        EXPECT_FALSE(key_waiting());

        // A redraw on the command screen shows the loaded line; row 3 reads DIR, the cursor, then
        // an empty cell.
        goes_panel = 0;
        goes_redraw = 1;
        goes_console(0);
        EXPECT_EQ(window_row(0, 3).substr(0, 5), "DIR_" + std::string(1, '\0'));
        // Typing goes on from the shown text, not from the saved length.
        command_keys(" ab");
        EXPECT_EQ(window_row(0, 3).substr(0, 8), "DIR AB_" + std::string(1, '\0'));
        EXPECT_EQ(line(), "DIR AB_");
        tree.write("data/GOESfile.TXT", "");
        command_keys("\r");
        EXPECT_EQ(tree.read("data/GOESfile.TXT"), "DIR AB");
    }
}

// Whatever a saved line holds, the rows show exactly what Enter hands to
// the command interpreter: a text longer than the console's 83 characters
// is cut there, and a line with characters the rows cannot show (lower
// case, control bytes, bytes above 96) would run unseen, so it starts
// afresh. Characters the rows show but keys cannot type stay.
TEST_F(saved_command_line_test, a_loaded_line_shows_exactly_what_enter_runs)
{
    struct line_case {
        const char* name;
        int8_t length;
        std::string saved;  // up to its terminator
        const char* replaced;  // the field the report names, or none
        std::string runs;
    };
    // 83 A's: the console's full width, used to show that longer saved text is cut at 83.
    const std::string a83(83, 'A');
    // A line holding any character the rows cannot show is replaced by an empty one, while $, `
    // and ] stay even though the keys cannot type them.
    const line_case cases[] = {
        {"past the console's columns", 83, a83 + "Z", "goes_command_line", a83},
        {"past the columns with a cursor", 83, a83 + "ZZ_", "goes_command_line", a83},
        {"lower case", 4, "echo_", "goes_command_line", ""},
        {"a control byte", 4, "DI\tR_", "goes_command_line", ""},
        {"a byte above 96", 4, "DIR{_", "goes_command_line", ""},
        {"a byte above 127", 4, "DIR\xc1_", "goes_command_line", ""},
        {"shown but not typed", 5, "A$B`]_", nullptr, "A$B`]"},
        {"the console's 83 and the cursor", 83, a83 + "_", nullptr, a83},
    };
    const std::string ran = tree.path("data/ran.txt");
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A stand-in interpreter that keeps the command it was given.
        tree.write("bin/keep-sh", "#!/bin/sh\nprintf '%s' \"$2\" > '" + ran + "'\n");
        std::filesystem::permissions(tree.path("bin/keep-sh"), std::filesystem::perms::owner_all);
        plat_command_interpreter = tree.path("bin/keep-sh");
        std::string record = record_bytes(DEFAULT_RECORD_HEX);
        put_le(record, 245, c.length);
        std::string stored = c.saved;
        // Padded with NUL so the saved text ends where the case says.
        stored.resize(120, '\0');
        put_le(record, 250, stored);
        tree.write("data/Current.BIN", record);
        std::filesystem::remove(tree.path("ZEBdebug.log"));
        debug_log_reset();
        if (c.replaced != nullptr)
            headless_key(0, ' ');
        load_game_state();
        // Only replaced lines are reported, and the report names goes_command_line.
        EXPECT_EQ(tree.exists("ZEBdebug.log"), c.replaced != nullptr);
        if (c.replaced != nullptr) {
            EXPECT_NE(tree.read("ZEBdebug.log").find(c.replaced), std::string::npos);
        }
        EXPECT_FALSE(key_waiting());

        goes_panel = 0;
        goes_redraw = 1;
        goes_console(0);
        std::string rows;
        for (int row = 3; row <= 6; ++row)
            rows += window_row(0, row);
        // Rows 3 to 6 hold 84 cells: the text that will run, the cursor, then empty cells.
        std::string shown = c.runs + "_";
        shown.resize(84, '\0');
        EXPECT_EQ(rows, shown);
        command_keys("\r");
        // What ran equals what the rows showed, character for character.
        EXPECT_EQ(tree.read("data/ran.txt"), c.runs);
        plat_command_interpreter = "/bin/sh";
    }
}

TEST_F(command_screen_test, esc_and_extended_keys_are_handed_on_one_per_call)
{
    // Both keys are queued before a single call, to show that only one is taken per call.
    headless_key(0, KEY_ESC);
    headless_extended_key(0, SCAN_F1);
    goes_panel = 0;
    goes_console(0);
    // Esc on the command screen is handed on rather than typed, and F1 stays queued.
    EXPECT_EQ(goes_forwarded_char, KEY_ESC);
    EXPECT_EQ(goes_forwarded_scan, -1);
    EXPECT_TRUE(key_waiting());
    // Clearing the forwarded character shows that the next call hands on the scan code by itself.
    goes_forwarded_char = -1;
    goes_console(0);
    EXPECT_EQ(goes_forwarded_scan, SCAN_F1);
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(line(), "_");
}

TEST_F(command_screen_test, looking_at_the_text_screens_clears_the_corner_signal)
{
    // The signal is cleared only while the command screen or the viewer is looked at; panels -1
    // and 2 leave it set.
    for (int panel : {-1, 0, 1, 2}) {
        hud_corner_signal = 1;
        goes_panel = static_cast<int16_t>(panel);
        goes_console(0);
        EXPECT_EQ(hud_corner_signal, panel == 0 || panel == 1 ? 0 : 1) << panel;
    }
}

TEST_F(command_screen_test, a_damaged_line_is_shown_within_its_bounds)
{
    // No terminator anywhere and lengths outside 0..83.
    for (int8_t length : {int8_t(100), int8_t(-7), int8_t(83), int8_t(5)}) {
        SetUp();
        // The whole buffer is filled with W, so no terminator is left anywhere.
        std::memset(goes_command_line, 'W', sizeof goes_command_line);
        goes_command_length = length;
        goes_redraw = 1;
        goes_console(0);
        // Typing a, two backspaces and q must still keep the length within 0..83, leave the window
        // terminator alone and show a cursor somewhere in rows 3 to 6.
        command_keys("a\b\bq");
        EXPECT_GE(goes_command_length, 0);
        EXPECT_LE(goes_command_length, 83);
        EXPECT_EQ(goes_window_text[0][147], 0);
        const std::string shown = window_row(0, 3) + window_row(0, 4) + window_row(0, 5) + window_row(0, 6);
        EXPECT_NE(shown.find('_'), std::string::npos) << int(length);
    }
}

// ---- The viewer ----

using viewer_test = console_fixture;

TEST_F(viewer_test, keys_move_the_offset_and_reload_the_window)
{
    std::string bytes;
    // Five hundred bytes cycling through A..Z, so any offset can be checked against a substring.
    for (int i = 0; i < 500; ++i)
        bytes += static_cast<char>('A' + i % 26);
    tree.write("data/GOESfile.TXT", bytes);
    struct viewer_case {
        uint8_t scan;
        int32_t offset;
    };
    // Down and Up move 21, Page Down and Page Up 147, End goes to 500 - 147 = 353, and Down may
    // pass the file's end (521); the raw codes 132 and 141 act like Home here, 118 and 145 like
    // End.
    const viewer_case steps[] = {
        {SCAN_UP, 0},   {SCAN_PAGE_UP, 0}, {SCAN_DOWN, 21},  {SCAN_PAGE_DOWN, 168}, {SCAN_UP, 147},
        {SCAN_END, 353}, {SCAN_PAGE_DOWN, 500}, {SCAN_DOWN, 521}, {SCAN_HOME, 0},     {132, 0},
        {118, 353},      {141, 0},            {145, 353},     {SCAN_PAGE_UP, 206},
    };
    goes_panel = 1;
    for (const viewer_case& s : steps) {
        headless_extended_key(0, s.scan);
        goes_console(0);
        EXPECT_EQ(goes_viewer_offset, s.offset) << int(s.scan);
        EXPECT_EQ(goes_forwarded_scan, -1) << int(s.scan);
        // Past the end of the file the window shows nothing; otherwise the 147 bytes from the
        // offset.
        const std::string expected = s.offset < 500 ? bytes.substr(static_cast<size_t>(s.offset), 147) : "";
        EXPECT_EQ(std::string(goes_window_text[1].data()), expected) << int(s.scan);
    }
    // Not a viewer key: handed on.
    headless_extended_key(0, SCAN_F1);
    goes_console(0);
    EXPECT_EQ(goes_forwarded_scan, SCAN_F1);
    EXPECT_EQ(goes_viewer_offset, 206);
}

TEST_F(viewer_test, without_the_file_the_window_is_empty_and_end_changes_nothing)
{
    // The window is filled with J so the clearing can be seen.
    goes_window_text[1].fill('J');
    goes_viewer_offset = 42;
    goes_panel = 1;
    headless_extended_key(0, SCAN_END);
    goes_console(0);
    // With no file End cannot work out an end, so the offset stays at 42 while the window empties.
    EXPECT_EQ(goes_viewer_offset, 42);
    EXPECT_EQ(window(1), std::string(147, '\0'));
}

TEST_F(viewer_test, a_fifo_or_folder_as_the_output_file_shows_an_empty_window_at_once)
{
    const std::string path = tree.path("data/GOESfile.TXT");
    // The same checks run once with a FIFO and once with a folder at the output file's path.
    for (bool fifo : {true, false}) {
        const char* what = fifo ? "a FIFO" : "a folder";
        ASSERT_TRUE(make_fifo_or_folder(path, fifo)) << what;
        debug_log_reset();
        goes_window_text[1].fill('J');
        goes_viewer_offset = 42;
        goes_panel = 1;
        // The redraw and the End key must both return without being held by the FIFO.
        EXPECT_FALSE(held_by_fifo(path, [] {
            goes_redraw = 1;
            goes_console(0);
            headless_extended_key(0, SCAN_END);
            goes_console(0);
        })) << what;
        EXPECT_EQ(goes_viewer_offset, 42) << what;
        EXPECT_EQ(window(1), std::string(147, '\0')) << what;
        // The FIFO or folder must be left in place by the viewer.
        EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what << " is gone";
        // Read three times, reported once.
        EXPECT_EQ(tree.read("ZEBdebug.log"),
                  "..\\DATA\\GOESfile.TXT is not a regular file: treated as missing.\r\n") << what;
        ASSERT_TRUE(remove_fifo_or_folder(path, fifo));
    }
}

TEST_F(viewer_test, the_offset_saturates_at_the_top_of_32_bits)
{
    // A sparse file just over 3 GB.
    const std::string path = tree.path("data/GOESfile.TXT");
    tree.write("data/GOESfile.TXT", "");
    // A sparse 3 GB file: End would give 3000000000 - 147, which does not fit in 32 bits.
    std::filesystem::resize_file(path, 3'000'000'000ULL);
    goes_panel = 1;
    headless_extended_key(0, SCAN_END);
    goes_console(0);
    // End is held at INT32_MAX instead.
    EXPECT_EQ(goes_viewer_offset, INT32_MAX);
    goes_viewer_offset = INT32_MAX - 10;
    // Down from INT32_MAX - 10 would pass the top by 11, so it stops at INT32_MAX, as does Page
    // Down.
    headless_extended_key(0, SCAN_DOWN);
    goes_console(0);
    EXPECT_EQ(goes_viewer_offset, INT32_MAX);
    headless_extended_key(0, SCAN_PAGE_DOWN);
    goes_console(0);
    EXPECT_EQ(goes_viewer_offset, INT32_MAX);
    // Up still moves back by 21 from the held value.
    headless_extended_key(0, SCAN_UP);
    goes_console(0);
    EXPECT_EQ(goes_viewer_offset, INT32_MAX - 21);
}

TEST_F(viewer_test, a_redraw_reloads_without_reading_keys)
{
    tree.write("data/GOESfile.TXT", "HELLO");
    // The queued key shows whether the redraw call reads keys.
    headless_key(0, 'A');
    goes_redraw = 1;
    goes_panel = 1;
    goes_console(0);
    EXPECT_EQ(std::string(goes_window_text[1].data()), "HELLO");
    EXPECT_TRUE(key_waiting());
    // The redraw flag is cleared once the window has been reloaded.
    EXPECT_EQ(goes_redraw, 0);
}

// ---- The landing map ----

using landing_map_test = console_fixture;

struct planet_with_site : console_fixture {
    void SetUp() override
    {
        console_fixture::SetUp();
        // One body, a planet (parent -1) of type 5, targeted, with a landing site being chosen.
        nearstar_body_count = nearstar_planet_count = 1;
        body_parent[0] = -1;
        body_type[0] = 5;
        local_target = 0;
        landing_site_set = 1;
    }
};

using landing_keys_test = planet_with_site;

TEST_F(landing_keys_test, longitude_wraps_and_latitude_is_held)
{
    struct key_case {
        uint8_t scan;
        int16_t lon0, lat0, lon, lat;
    };
    // Longitude wraps around 0..359 while latitude is held within 1..119; codes 115, 116, 141 and
    // 145 move by 3 (0 - 3 gives 357, 50 + 3 gives 53).
    const key_case cases[] = {
        {SCAN_RIGHT, 359, 60, 0, 60}, {SCAN_LEFT, 0, 60, 359, 60}, {115, 0, 60, 357, 60},
        {116, 358, 60, 1, 60},        {SCAN_UP, 10, 1, 10, 1},     {SCAN_DOWN, 10, 119, 10, 119},
        {141, 10, 2, 10, 1},          {145, 10, 117, 10, 119},     {145, 10, 50, 10, 53},
    };
    // Panel 2 makes the arrow keys move the landing site.
    goes_panel = 2;
    for (const key_case& c : cases) {
        landing_longitude = c.lon0;
        landing_latitude = c.lat0;
        headless_extended_key(0, c.scan);
        goes_console(0);
        EXPECT_EQ(landing_longitude, c.lon) << int(c.scan) << " " << c.lon0;
        EXPECT_EQ(landing_latitude, c.lat) << int(c.scan) << " " << c.lat0;
        EXPECT_EQ(goes_forwarded_scan, -1);
    }
}

TEST_F(landing_keys_test, enter_confirms_esc_cancels_and_without_a_site_keys_go_on)
{
    goes_panel = 2;
    // Enter on the map confirms the site and is not handed on.
    headless_key(0, KEY_ENTER);
    goes_console(0);
    EXPECT_EQ(landing_confirmed, 1);
    EXPECT_EQ(goes_forwarded_char, -1);

    // Esc unsets the site and shows CANCELLED on the status line.
    headless_key(0, KEY_ESC);
    goes_console(0);
    EXPECT_EQ(landing_site_set, 0);
    EXPECT_STREQ(status_line_long, "CANCELLED");
    EXPECT_EQ(goes_forwarded_char, -1);

    // No site being chosen: arrows, Enter and Esc are handed on.
    landing_confirmed = 0;
    landing_longitude = 7;
    // With landing_site_set at 0 the arrows and Enter pass through to the forwarded codes
    // untouched.
    headless_extended_key(0, SCAN_LEFT);
    goes_console(0);
    EXPECT_EQ(goes_forwarded_scan, SCAN_LEFT);
    EXPECT_EQ(landing_longitude, 7);
    headless_key(0, KEY_ENTER);
    goes_console(0);
    EXPECT_EQ(goes_forwarded_char, KEY_ENTER);
    EXPECT_EQ(landing_confirmed, 0);
}

using landing_image_test = planet_with_site;

TEST_F(landing_image_test, texels_come_from_the_map_around_the_site)
{
    // Distinct cycles of 61 and 53 make each map's bytes tell their own position, and which map
    // was read.
    for (int i = 0; i < 360 * 120; ++i) {
        planet_map[i] = static_cast<uint8_t>(i % 61);
        aux_map[i] = static_cast<uint8_t>(i % 53);
    }
    struct texel_case {
        int parent; // -1 planet, else a moon
        int16_t lon, lat;
        int c, r;
        int expected;
    };
    // Planet texels are the map byte plus 0xC0, moon texels the aux byte plus 0x80.
    auto planet_byte = [](int lat, int lon) { return (lat * 360 + lon) % 61 + 0xC0; };
    auto moon_byte = [](int lat, int lon) { return (lat * 360 + lon) % 53 + 0x80; };
    // The image is 48 by 32 with the site at column 22, row 14: cell (0, 0) reads latitude 60 - 14
    // = 46 and longitude 100 - 22 = 78; rows at latitude 0 or 120 are outside the map and show 4.
    const texel_case cases[] = {
        {-1, 100, 60, 22, 14, planet_byte(60, 100)},  // the site
        {-1, 100, 60, 0, 0, planet_byte(46, 78)},
        {-1, 100, 60, 47, 31, planet_byte(77, 125)},
        {-1, 5, 60, 0, 14, planet_byte(60, 343)},     // longitude wraps below 0
        {-1, 350, 60, 47, 14, planet_byte(60, 15)},   // and past 359
        {-1, 100, 10, 5, 4, 4},                       // latitude 0: outside
        {-1, 100, 10, 5, 5, planet_byte(1, 83)},      // latitude 1: inside
        {-1, 100, 110, 5, 23, planet_byte(119, 83)},
        {-1, 100, 110, 5, 24, 4},                     // latitude 120
        {0, 100, 60, 22, 14, moon_byte(60, 100)},     // a moon: aux map, bank 0x80
    };
    // Two bodies, so body 0 can be given a parent and read as a moon.
    nearstar_body_count = 2;
    for (const texel_case& c : cases) {
        body_parent[0] = static_cast<int16_t>(c.parent);
        landing_longitude = c.lon;
        landing_latitude = c.lat;
        draw_landing_map();
        // The image lies in grid_a 9 rows down and 14 columns in, with rows 256 bytes apart.
        EXPECT_EQ(grid_a[(c.r + 9) * 256 + c.c + 14], c.expected) << c.lon << " " << c.lat << " " << c.c << " "
                                                                   << c.r;
    }
}

struct caption_case {
    const char* name;
    int8_t type;
    uint8_t filter;
    int16_t parent;        // -1 a planet, else a moon of planet 0
    uint8_t byte;          // the map byte under the site
    int16_t lon, lat;
    const char* caption;
};

TEST_F(landing_image_test, the_caption_names_a_felisian_sites_terrain_under_the_filter)
{
    // The filter's codes 9..14 are named as terrains; under the filter the caption begins with z,
    // and without it with T and the body type, followed by LQ and the longitude and latitude in
    // three digits.
    const caption_case cases[] = {
        // The filter's codes 9..14 are the six terrains as painted.
        {"ocean", 3, 1, -1, 9, 100, 60, "zOCEAN LQ 100:060"},
        {"forest", 3, 1, -1, 10, 100, 60, "zFOREST LQ 100:060"},
        {"plains", 3, 1, -1, 11, 100, 60, "zPLAINS LQ 100:060"},
        {"shrubland", 3, 1, -1, 12, 100, 60, "zSHRUBLAND LQ 100:060"},
        {"desert", 3, 1, -1, 13, 100, 60, "zDESERT LQ 100:060"},
        // Ice from space: taiga maybe, an ice cap within two rows of a pole.
        {"ice", 3, 1, -1, 14, 100, 60, "zMAYBE TAIGA LQ 100:060"},
        {"ice at row 3", 3, 1, -1, 14, 5, 3, "zMAYBE TAIGA LQ 005:003"},
        {"ice at row 2", 3, 1, -1, 14, 5, 2, "zICE CAP LQ 005:002"},
        {"ice at row 118", 3, 1, -1, 14, 359, 118, "zICE CAP LQ 359:118"},
        // Any other byte reads as ocean.
        {"byte 8", 3, 1, -1, 8, 100, 60, "zOCEAN LQ 100:060"},
        {"byte 15", 3, 1, -1, 15, 100, 60, "zOCEAN LQ 100:060"},
        // A felisian moon's site is read from its own map.
        {"moon", 3, 1, 0, 12, 100, 60, "zSHRUBLAND LQ 100:060"},
        // Without the filter, or on another type, the body type.
        {"no filter", 3, 0, -1, 12, 100, 60, "T3 LQ 100:060"},
        {"type 2", 2, 1, -1, 12, 100, 60, "T2 LQ 100:060"},
    };
    nearstar_body_count = 2;
    // Body 1 is a moon of planet 0 and is used whenever a case has a parent.
    body_parent[1] = 0;
    // Looking at screen 2 brings up the map and its caption; goes_panel is left as SetUp set it.
    seat_at_screen(2);
    for (const caption_case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t target = c.parent == -1 ? 0 : 1;
        local_target = static_cast<int8_t>(target);
        body_type[target] = c.type;
        terrain_filter = c.filter;
        landing_longitude = c.lon;
        landing_latitude = c.lat;
        // The other map holds ocean under the site.
        std::memset(planet_map, 9, 360 * 120);
        std::memset(aux_map, 9, 360 * 120);
        (c.parent == -1 ? planet_map : aux_map)[c.lat * 360 + c.lon] = c.byte;
        std::strcpy(status_line_long, "IDLE");
        status_line_priority = 0;
        goes_console(0);
        EXPECT_STREQ(status_line_long, c.caption);
        // The caption goes in at priority 10.
        EXPECT_EQ(status_line_priority, 10);
    }
    terrain_filter = 0;
}

TEST_F(landing_image_test, the_image_sits_at_texture_rows_1_to_32_from_the_paragraph_origin)
{
    // The mapper reads from texture_base rounded down to 16 bytes; the
    // screen points texture_base at grid_a + 2064.
    const auto base = reinterpret_cast<uintptr_t>(grid_a + 2064);
    // Rounding the base down to 16 bytes is what the mapper does.
    const auto origin = base & ~uintptr_t(15);
    // The two addresses agree when grid_a sits 4 bytes past a 16-byte boundary: the origin is then
    // grid_a + 2060, and row r + 1, column c + 2 from it is grid_a + (r + 9) * 256 + c + 14.
    for (int r : {0, 14, 31})
        for (int c : {0, 22, 47})
            EXPECT_EQ(origin + static_cast<uintptr_t>((r + 1) * 256 + c + 2),
                      reinterpret_cast<uintptr_t>(grid_a + (r + 9) * 256 + c + 14));
}

TEST_F(landing_image_test, the_site_shows_inside_the_cross_hair)
{
    std::memset(planet_map, 0, 360 * 120);
    // The only cell in 0xC0 + 40, so every pixel of that colour belongs to the site.
    planet_map[60 * 360 + 100] = 40; // the only bright cell, 0xC0 + 40 on screen
    landing_longitude = 100;
    landing_latitude = 60;
    seat_at_screen(2);
    std::memset(frame, 0, FRAME_BYTES);
    goes_console(0);
    int min_x = 400, max_x = -1, min_y = 400, max_y = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (frame[y * 320 + x] == 0xC0 + 40) {
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                min_y = std::min(min_y, y);
                max_y = std::max(max_y, y);
            }
    ASSERT_GE(max_x, 0) << "the site is not on screen";
    // The cross-hair lines, where the screen itself stands (1620 farther on).
    ASSERT_TRUE(project_to_screen(3540, -65, -1951 - 1620));
    const int left = projected_x, top = projected_y;
    ASSERT_TRUE(project_to_screen(3540, -45, -1929 - 1620));
    const int right = projected_x, bottom = projected_y;
    EXPECT_GE(min_x, std::min(left, right));
    EXPECT_LE(max_x, std::max(left, right));
    EXPECT_GE(min_y, std::min(top, bottom));
    EXPECT_LE(max_y, std::max(top, bottom));
    EXPECT_STREQ(status_line_long, "T5 LQ 100:060");
    // The map screen leaves texture_base pointing at the planet map.
    EXPECT_EQ(texture_base, planet_map);
}

// ---- The cabin ----

using console_cabin_test = console_fixture;

TEST_F(console_cabin_test, on_the_roof_no_key_is_taken_and_no_screen_drawn)
{
    std::memset(frame, 0, FRAME_BYTES);
    goes_console(0);
    int faces = 0;
    for (int k = 0; k < FRAME_BYTES; ++k)
        faces += frame[k] == 68;
    EXPECT_GT(faces, 1000);

    std::memset(frame, 0, FRAME_BYTES);
    on_roof = 1;
    goes_panel = 0;
    headless_key(0, 'A');
    goes_redraw = 1;
    goes_console(0);
    faces = 0;
    for (int k = 0; k < FRAME_BYTES; ++k)
        faces += frame[k] == 68 || frame[k] == 63;
    EXPECT_EQ(faces, 0);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(line(), "_");
}

TEST_F(console_cabin_test, the_lamp_of_the_looked_at_screen_is_lit)
{
    // The lamp of screen 1 is above the screen's near edge.
    seat_at_screen(1);
    // The lamp point is projected from screen 1's position, which is 810 further than screen 0.
    ASSERT_TRUE(project_to_screen(3540, -337, -1590 - 810));
    const int lx = projected_x, ly = projected_y;
    for (int panel : {-1, 1}) {
        seat_at_screen(1);
        std::memset(frame, 0, FRAME_BYTES);
        goes_panel = static_cast<int16_t>(panel);
        goes_console(0);
        // Only the screen being looked at has its lamp lit in 63.
        EXPECT_EQ(frame[ly * 320 + lx], panel == 1 ? 63 : 0) << panel;
    }
}

TEST_F(console_cabin_test, drawing_state_and_the_camera_come_back)
{
    seat_at_screen(1);
    const float x = camera_x, y = camera_y, z = camera_z, yaw = camera_yaw;
    texture_repeat_u = 16;
    texture_repeat_v = 16;
    goes_panel = 1;
    // A non-zero argument still must leave camera, texture repeat and fill mode as they were.
    goes_console(40);
    EXPECT_EQ(camera_x, x);
    EXPECT_EQ(camera_y, y);
    EXPECT_EQ(camera_z, z);
    EXPECT_EQ(camera_yaw, yaw);
    // texture_base is left at planet_map.
    EXPECT_EQ(texture_base, planet_map);
    EXPECT_EQ(texture_repeat_u, 16);
    EXPECT_EQ(texture_repeat_v, 16);
    EXPECT_EQ(fill_mode, 0);
}

TEST_F(console_cabin_test, systems_off_clears_both_windows)
{
    goes_window_text[0].fill('A');
    goes_window_text[1].fill('B');
    goes_window_text[0][147] = goes_window_text[1][147] = 0;
    // With systems off both windows are cleared, even when not looked at.
    systems_off = 1;
    goes_console(0);
    EXPECT_EQ(window(0), std::string(147, '\0'));
    EXPECT_EQ(window(1), std::string(147, '\0'));
}

} // namespace

namespace {

// Every glyph a solid block, so that a letter shows wherever it is drawn.
void solid_glyphs()
{
    // Codes 33..96 are the characters the windows show; space (32) keeps its own glyph.
    for (int code = 33; code < 97; ++code)
        for (int row = 0; row < FONT_GLYPH_ROWS; ++row) {
            // Every glyph row gets the same four-byte mask at ((code - 32) * FONT_GLYPH_ROWS +
            // row) * 4.
            const uint32_t mask = 0x0000FFFF;
            std::memcpy(font_masks + ((code - 32) * FONT_GLYPH_ROWS + row) * 4, &mask, 4);
        }
}

struct box {
    // Starts inverted so the first point added sets both ends; x1 still -1 means nothing was
    // added.
    int x0 = 400, y0 = 400, x1 = -1, y1 = -1;
    void add(int x, int y)
    {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
};

// Where a character cell of a screen stands on the wall: columns run from
// z -1575 toward -z in steps of 35.25, rows down from y -270 in 67.5.
box projected_cell(int screen, int row, int column, float size)
{
    // For screen 0, row 3, column 10: y = -270 + 202.5 = -67.5 and z = -1575 - 352.5 = -1927.5.
    const float y = -270 + 67.5f * static_cast<float>(row);
    const float z = -1575 - 35.25f * static_cast<float>(column) - 810.0f * static_cast<float>(screen);
    box b;
    // The letter's quad, widened a little for its spread texture plane.
    for (float dy : {-3 * size, 9 * size})
        for (float dz : {-5 * size, 2.5f * size}) {
            // The four corners of the widened quad, projected at the wall's x of 3540.
            EXPECT_TRUE(project_to_screen(3540, y + dy, z + dz));
            b.add(projected_x, projected_y);
        }
    return b;
}

using console_text_test = console_fixture;

TEST_F(console_text_test, characters_land_in_their_cells_on_the_wall)
{
    solid_glyphs();
    struct cell_case {
        int screen, row, column;
    };
    const cell_case cases[] = {{0, 0, 0}, {0, 3, 10}, {0, 6, 20}, {1, 2, 5}, {1, 6, 0}};
    for (const cell_case& c : cases) {
        for (auto& w : goes_window_text)
            w.fill(0);
        // A single K in the cell, with every other cell empty, so any brightened pixel comes from
        // it.
        goes_window_text[static_cast<size_t>(c.screen)][static_cast<size_t>(c.row * 21 + c.column)] = 'K';
        seat_at_screen(c.screen);
        std::memset(frame, 0, FRAME_BYTES);
        goes_console(0);
        box lit;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (frame[y * 320 + x] > 68 && frame[y * 320 + x] < 128) // the face brightened
                    lit.add(x, y);
        // Reseated before projecting so the expected box uses the same camera as the drawing.
        seat_at_screen(c.screen);
        const box cell = projected_cell(c.screen, c.row, c.column, 5.5f);
        // The letter must be on screen before its box is compared.
        ASSERT_GE(lit.x1, 0) << c.screen << " " << c.row << " " << c.column;
        EXPECT_GE(lit.x0, cell.x0) << c.screen << " " << c.row << " " << c.column;
        EXPECT_LE(lit.x1, cell.x1) << c.screen << " " << c.row << " " << c.column;
        EXPECT_GE(lit.y0, cell.y0) << c.screen << " " << c.row << " " << c.column;
        EXPECT_LE(lit.y1, cell.y1) << c.screen << " " << c.row << " " << c.column;
    }
}

TEST_F(console_text_test, text_in_parentheses_and_signs_stand_out)
{
    solid_glyphs();
    // "A(B)C$": A and C in 152, the parenthesised part in 191, $ in 138.
    std::memcpy(goes_window_text[0].data(), "A(B)C$", 6);
    std::memset(frame, 0, FRAME_BYTES);
    goes_console(0);
    // The letters add their intensity to the screen's 68: the brightest
    // pixel of each cell tells its colour.
    auto brightest = [](int column) {
        const box cell = projected_cell(0, 0, column, 5.5f);
        int best = 0;
        for (int y = std::max(cell.y0, 0); y <= std::min(cell.y1, 199); ++y)
            for (int x = std::max(cell.x0, 0); x <= std::min(cell.x1, 319); ++x)
                best = std::max(best, frame[y * 320 + x] & 63);
        return best;
    };
    // 152 & 63 is 24, added to the face's 4.
    EXPECT_EQ(brightest(0), std::min(4 + 24, 63));  // 152: intensity 24
    // 191: intensity 63, up against the top of the bank.
    for (int column : {1, 2, 3})
        EXPECT_GE(brightest(column), 60) << column;
    EXPECT_EQ(brightest(4), std::min(4 + 24, 63));
    // The $ sign in 138 adds its 10 to the face's 4.
    EXPECT_EQ(brightest(5), std::min(4 + 10, 63));  // 138: intensity 10
}

} // namespace
