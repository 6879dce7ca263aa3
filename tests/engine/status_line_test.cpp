/*
 * Tests the status line, the debug log, key and mouse input and frame pacing against the headless
 * platform, which scripts keys, mouse events and clock ticks and records what reaches the text
 * screen. Each test resets the headless state before it scripts anything. The debug-log tests run
 * from the bin folder of a temporary game tree, so the log lands one level up as ..\ZEBdebug.log.
 * The status-line tests share status_line_priority, which set_status_line checks before it accepts
 * a text, so the fixture zeroes it on both sides of every test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/input.h"
#include "engine/status_line.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

struct status_fixture : ::testing::Test {
    void SetUp() override { status_line_priority = 0; }
    void TearDown() override { status_line_priority = 0; }
};

TEST_F(status_fixture, texts_are_cut_at_10_and_41_characters)
{
    struct text_case {
        std::string message, expected_short, expected_long;
    };
    const std::string forty_five = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi";
    // The short text keeps the first 10 characters and the long one the first 41: "REMOTE TARGET
    // LOCKED" (20 characters) becomes "REMOTE TAR" and stays whole in the long text, while exactly
    // 10 characters and the empty text pass through unchanged.
    const text_case cases[] = {
        {"", "", ""},
        {"IDLE", "IDLE", "IDLE"},
        {"0123456789", "0123456789", "0123456789"},
        {"REMOTE TARGET LOCKED", "REMOTE TAR", "REMOTE TARGET LOCKED"},
        {forty_five, forty_five.substr(0, 10), forty_five.substr(0, 41)},
    };
    for (const text_case& c : cases) {
        set_status_line(c.message.c_str(), 0);
        EXPECT_EQ(std::string(status_line_short), c.expected_short) << c.message;
        EXPECT_EQ(std::string(status_line_long), c.expected_long) << c.message;
    }
}

TEST_F(status_fixture, a_lower_priority_is_refused_and_an_equal_one_replaces)
{
    // A text below the current priority is refused, and an equal one replaces the current text.
    set_status_line("FIRST", 50);
    set_status_line("SECOND", 49);
    EXPECT_STREQ(status_line_long, "FIRST");
    EXPECT_EQ(status_line_priority, 50);
    set_status_line("FIRST", 49);  // even the same text
    EXPECT_EQ(status_line_priority, 50);
    set_status_line("THIRD", 50);
    EXPECT_STREQ(status_line_long, "THIRD");
}

TEST_F(status_fixture, the_priority_counts_down_in_frames)
{
    // Five frames of ageing from priority 3 end at 0, not at -2, so afterwards a priority-0 text
    // is accepted again.
    set_status_line("LOST PLANET LOCK!", 3);
    for (int frame = 0; frame < 5; ++frame)
        age_status_line();
    EXPECT_EQ(status_line_priority, 0);
    set_status_line("IDLE", 0);
    EXPECT_STREQ(status_line_long, "IDLE");
}

struct debug_log_fixture : ::testing::Test {
    temp_game_tree tree;
    void SetUp() override
    {
        headless_reset();
        // The program path and working directory place the log at the tree's root, beside the bin
        // folder.
        headless_set_program_path(tree.path("bin/kestro"));
        ASSERT_EQ(0, chdir(tree.path("bin").c_str()));
        debug_log_reset();
    }
};

TEST_F(debug_log_fixture, first_report_truncates_and_later_ones_append)
{
    // Stale content from an earlier run must be gone after the first report.
    tree.write("ZEBdebug.log", "an old run's report\r\n");
    // Each shown report (first argument 1) waits for a key, so one is scripted per shown report.
    headless_key(0, 'x');
    headless_key(0, 'y');
    // The return value is the formatted length without the line ending: 13 for "Missing file ", 20
    // for the path and 1 for the full stop make 34.
    EXPECT_EQ(debug_log(1, "Missing file %s.", "..\\data\\critter1.qxc"), 13 + 20 + 1);
    debug_log(1, "second %d", 2);
    EXPECT_EQ(tree.read("ZEBdebug.log"), "Missing file ..\\data\\critter1.qxc.\r\nsecond 2\r\n");
    EXPECT_TRUE(debug_log_written);
    // Shown on the text screen with word that a key goes on, then back to
    // the graphics mode.
    EXPECT_NE(headless_text_output().find("Missing file ..\\data\\critter1.qxc.\nPress any key to continue.\n"),
              std::string::npos);
    EXPECT_EQ(plat_current_video_mode(), plat_video_mode::graphics);

    // After a reset, the next report truncates the log again.
    debug_log_reset();  // a new run
    headless_key(0, 'z');
    debug_log(1, "third");
    EXPECT_EQ(tree.read("ZEBdebug.log"), "third\r\n");
    // A line feed inside a message (the model copy's report ends with one)
    // reaches the disk as CR LF too.
    debug_log(0, "two\nlines\n");
    // Each LF in the message becomes CR LF, and the log adds its own CR LF, which gives the empty
    // line at the end.
    EXPECT_EQ(tree.read("ZEBdebug.log"), "third\r\ntwo\r\nlines\r\n\r\n");
}

TEST_F(debug_log_fixture, an_extended_key_ends_the_wait_and_leaves_its_scan_code)
{
    // The wait consumes the extended key's zero but leaves its scan code queued.
    headless_extended_key(3, SCAN_UP);
    debug_log(1, "waiting");
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), SCAN_UP);
}

TEST_F(debug_log_fixture, a_log_that_cannot_be_written_is_reported_and_the_wait_still_happens)
{
    // The log's place is taken by a directory, or by a FIFO that would
    // hold the game until something read it.
    const std::string path = tree.path("ZEBdebug.log");
    // Both kinds of blocker are tried, each for the first report of a run and for a later one.
    for (bool fifo : {false, true}) {
        const char* what = fifo ? "a FIFO" : "a folder";
        ASSERT_TRUE(make_fifo_or_folder(path, fifo)) << what;
        for (bool first : {true, false}) {
            if (first)
                debug_log_reset();
            headless_reset();
            headless_key(0, 'k');
            // The call must return rather than block on the FIFO, show the failure, leave
            // debug_log_written false and still consume the scripted key.
            EXPECT_FALSE(held_by_fifo(path, [] { debug_log(1, "nowhere to go"); })) << what;
            EXPECT_NE(headless_text_output().find("could not be written"), std::string::npos) << what;
            EXPECT_FALSE(debug_log_written) << what;
            EXPECT_FALSE(key_waiting()) << what;
        }
        // The blocker must be left in place, neither removed nor replaced by a file.
        EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what;
        ASSERT_TRUE(remove_fifo_or_folder(path, fifo));
    }
}

// Standard error has every report once: a line that is only logged is
// written there by the log itself, also when the log cannot be written; a
// shown one by the text screen (in the window; the headless screen keeps its
// text apart), never by the log as well.
TEST_F(debug_log_fixture, every_line_reaches_standard_error_once)
{
    const std::string path = tree.path("ZEBdebug.log");
    for (bool log_blocked : {false, true}) {
        SCOPED_TRACE(log_blocked ? "a folder under the log's name" : "a log that is written");
        debug_log_reset();
        headless_reset();
        if (log_blocked) {
            // The first pass's log is removed so that the folder can take its name.
            unlink(path.c_str());  // the first pass's log
            ASSERT_TRUE(make_fifo_or_folder(path, false));
        }
        headless_key(0, 'k');
        testing::internal::CaptureStderr();
        debug_log(0, "%s is not a regular file: %s.", "..\\DATA\\COMM.BIN", "treated as missing");
        debug_log(1, "shown on the screen");
        debug_log(0, "two\nlines");
        const std::string standard_error = testing::internal::GetCapturedStderr();
        const std::string unwritten = "The debug log ..\\ZEBdebug.log could not be written.\n";
        const std::string logged_only = "..\\DATA\\COMM.BIN is not a regular file: treated as missing.\n";
        // When the log is blocked, each logged-only report is followed by the failure line; for
        // the shown report the failure goes to the text screen, not to standard error.
        EXPECT_EQ(standard_error, log_blocked ? logged_only + unwritten + "two\nlines\n" + unwritten
                                              : logged_only + "two\nlines\n");
        EXPECT_NE(headless_text_output().find("shown on the screen\n"), std::string::npos);
        if (log_blocked) {
            ASSERT_TRUE(remove_fifo_or_folder(path, false));
        } else {
            // The written log holds all three reports, the shown one too, each line ending in CR
            // LF.
            EXPECT_EQ(tree.read("ZEBdebug.log"), logged_only.substr(0, logged_only.size() - 1) +
                                                     "\r\nshown on the screen\r\ntwo\r\nlines\r\n");
        }
    }
}

TEST(keys, extended_keys_arrive_as_zero_then_the_scan_code)
{
    headless_reset();
    headless_key(0, 'a');
    headless_extended_key(0, SCAN_CTRL_KP_PLUS);
    headless_key(0, KEY_ESC);
    // Keys come back in script order; an extended key reads as KEY_EXTENDED and then its scan
    // code.
    EXPECT_EQ(wait_key(), 'a');
    EXPECT_EQ(wait_key(), KEY_EXTENDED);
    EXPECT_EQ(read_key(), SCAN_CTRL_KP_PLUS);
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_key(), KEY_ESC);
    EXPECT_EQ(key_waiting(), 0);
}

TEST(keys, a_key_wait_with_nothing_scripted_ends_the_run)
{
    headless_reset();
    // With nothing scripted, a key wait throws instead of hanging the test.
    EXPECT_THROW(wait_key(), headless_out_of_input);
}

TEST(mouse, buttons_stay_until_consumed_and_motion_is_per_poll)
{
    headless_reset();
    ASSERT_EQ(init_mouse(), 1);
    mouse_buttons = 0;
    mouse_sum_x = mouse_sum_y = 0;
    headless_mouse(0, 5, -3, MOUSE_RIGHT);
    headless_mouse(1, 2, 0, 0);
    // The first poll takes the tick-0 event: a motion of 5, -3 and the right button.
    poll_mouse();
    EXPECT_EQ(mouse_dx, 5);
    EXPECT_EQ(mouse_dy, -3);
    EXPECT_EQ(mouse_buttons, MOUSE_RIGHT);
    headless_advance_ticks(1);
    // This poll picks up the tick-1 event and the next one finds nothing, so mouse_dx is 0 while
    // mouse_sum_x adds up to 5 + 2 = 7.
    poll_mouse();
    poll_mouse();  // two polls with no button held keep the last press
    EXPECT_EQ(mouse_buttons, MOUSE_RIGHT);
    EXPECT_EQ(mouse_dx, 0);
    EXPECT_EQ(mouse_sum_x, 7);
    // A button press stays latched until the program clears mouse_buttons itself.
    mouse_buttons = 0;  // consumed
    poll_mouse();
    EXPECT_EQ(mouse_buttons, 0);
}

TEST(mouse, an_absent_driver_is_reported)
{
    headless_reset();
    headless_set_mouse_present(false);
    // init_mouse returns 0 when no mouse driver is present.
    EXPECT_EQ(init_mouse(), 0);
}

TEST(pacing, a_frame_waits_for_the_next_tick_unless_one_has_passed)
{
    headless_reset();
    mark_clock_tick();
    int32_t start = frame_tick_mark;
    // With no tick since the mark, the wait runs to the mark plus one.
    wait_clock_tick();
    EXPECT_EQ(clock_ticks(), start + 1);
    mark_clock_tick();
    headless_advance_ticks(3);  // a long frame
    // Three ticks have already passed since the mark, so the wait returns at once: start + 1 + 3.
    wait_clock_tick();
    EXPECT_EQ(clock_ticks(), start + 4);
}

} // namespace
