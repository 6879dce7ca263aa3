/*
 * Tests the console module runner, the request file COMM.BIN and the watchdog of x, inside a
 * temporary game tree whose bin folder is the working directory. Each test sets the shared game
 * globals, writes shell scripts or data files into the tree, and then calls goes_run_module,
 * read_comm_file or module_watchdog. It then checks the output file GOESfile.TXT, the debug log,
 * the status line and the flags those calls leave. Every test relies on SetUp to reset the globals
 * first and on TearDown to restore the interpreter and drop injected open failures, because all
 * tests share that state.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/video.h"
#include "flight/cockpit_hud.h"
#include "flight/console.h"
#include "flight/keyboard.h"
#include "flight/module_runner.h"
#include "flight/vimana_flight.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/command.h"
#include "platform/file_changes.h"
#include "platform/file_test_hooks.h"
#include "platform/headless.h"
#include "platform/tree_lock.h"
#include "support/space_setup.h"
#include "support/test_support.h"

namespace {

// Builds a 24-byte request from three doubles, each stored as its 8 IEEE bytes, least significant
// first; for example 1.0, whose bits are 0x3FF0000000000000, gives 00 00 00 00 00 00 F0 3F.
std::string request_bytes(double x, double y, double z)
{
    std::string bytes;
    for (double v : {x, y, z}) {
        uint64_t bits;
        // Copying the bits through memcpy reads the double's representation without an aliasing
        // cast.
        std::memcpy(&bits, &v, sizeof bits);
        // Byte i is taken by shifting down 8*i bits and masking, so the order written does not
        // depend on the host's byte order.
        for (int i = 0; i < 8; ++i)
            bytes += static_cast<char>(bits >> (8 * i) & 255);
    }
    return bytes;
}

// Counts newline characters only, so a last line without a newline is not counted; each `echo ...
// >>` in the scripts adds exactly one.
size_t count_lines(const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

struct runner_fixture : ::testing::Test {
    // The temporary game tree with bin and data folders; paths given to its helpers are relative
    // to its root.
    temp_game_tree tree;
    // The tree as the start holds it: the modules run from its program folder.
    plat_tree_lock held;

    // The chdir comes first: the scripts reach the data folder as ../data, which only works from
    // bin.
    void SetUp() override
    {
        ASSERT_EQ(0, chdir(tree.path("bin").c_str()));
        prepare_space_frames();
        headless_set_program_path(tree.path("bin/kestro"));
        plat_lock_game_tree(held);
        debug_log_reset();
        // Some tests replace the interpreter, so every test starts again from /bin/sh.
        plat_command_interpreter = "/bin/sh";
        set_line("");
        goes_redraw = 0;
        goes_viewer_offset = 0;
        // A sighting of -1 calls and -1.0 seconds is what the tests below expect after the
        // watchdog forgets an x command.
        x_seen_calls = -1;
        x_seen_time = -1.0;
        clock_calls_this_second = 0;
        // A fixed game second, so the timing checks of the watchdog tests start from a known
        // clock.
        game_time = 1000;
        hud_corner_signal = hud_corner_blink = 0;
        parsis_input_active = 0;
        arrival_system_pending = 0;
        lithium_scoping = 0;
        // Marks the remote target as reached; the two-byte request test needs this before a body
        // can be approached.
        remote_target_reached = 1;
        remote_target_kind = 0;
        remote_cell_x = remote_cell_y = remote_cell_z = 0;
    }
    void TearDown() override
    {
        plat_command_interpreter = "/bin/sh";
        // Injected open failures would otherwise leak into the next test's files.
        file_hook_clear_open_failures();
    }

    // The console's line as typed, with its cursor.
    void set_line(const std::string& typed)
    {
        // Clearing the whole buffer leaves no bytes from a longer earlier line after the new one.
        std::memset(goes_command_line, 0, GOES_COMMAND_LINE_SIZE);
        // The trailing underscore is the cursor, while goes_command_length counts only the typed
        // characters; for "HELLO" the buffer holds "HELLO_" and the length is 5.
        std::snprintf(goes_command_line, GOES_COMMAND_LINE_SIZE, "%s_", typed.c_str());
        goes_command_length = static_cast<int8_t>(typed.size());
    }
    void program(const std::string& relative, const std::string& script)
    {
        // The shebang line makes the file a script that /bin/sh runs; 0755 makes it executable so
        // it can be run as a module.
        tree.write(relative, "#!/bin/sh\n" + script);
        ASSERT_EQ(0, chmod(tree.path(relative).c_str(), 0755));
    }
    std::string output() const { return tree.read("data/GOESfile.TXT"); }
    void clear_status()
    {
        // Priority 0 and the marker "IDLE" let a test see whether the runner wrote any status at
        // all.
        status_line_priority = 0;
        std::strcpy(status_line_long, "IDLE");
    }
};

TEST_F(runner_fixture, a_console_command_fills_the_output_file_with_what_the_module_prints)
{
    // The script prints its argument count followed by its first argument, so "HELLO ARG" gives
    // "1ARG" and a bare "HELLO" gives "0".
    program("bin/hello", "echo \"HELLO FROM THE MODULE $#$1\"\n");
    struct line_case {
        const char* typed;
        const char* output;
    };
    // The module file is named in lower case, yet every spelling of HELLO finds it. In "HELLO # >
    // ELSEWHERE" the shell treats # as the start of a comment, so no redirect happens.
    // "HELLO>OUT.TXT" sends the output into bin, which leaves the output file empty.
    const line_case cases[] = {
        {"HELLO", "HELLO FROM THE MODULE 0\n"},
        {"HELLO ARG", "HELLO FROM THE MODULE 1ARG\n"},  // the cursor is not passed on
        {"hello", "HELLO FROM THE MODULE 0\n"},
        {"HeLLo", "HELLO FROM THE MODULE 0\n"},
        {"HELLO # > ELSEWHERE", "HELLO FROM THE MODULE 0\n"},
        // Only the first word is looked for among the modules.
        {"HELLO;HELLO X", "HELLO FROM THE MODULE 0\n"},
        {"HELLO>OUT.TXT", ""},
        {"NOSUCHMODULE", "(UNKNOWN MODULE)"},
        {"NOSUCHMODULE ;", "(UNKNOWN MODULE)"},
        {"./NOSUCHMODULE", "(UNKNOWN MODULE)"},
        {"./NOSUCHMODULE;HELLO", "(UNKNOWN MODULE)"},  // no shell runs the rest either
        {"HELLO; NOSUCHMODULE", "HELLO FROM THE MODULE 0\n"},
        {"HELLO 'OPEN", ""},  // the shell refuses the line; nothing goes elsewhere
    };
    for (const line_case& c : cases) {
        set_line(c.typed);
        // These start with values other than the expected ones, so the checks prove that the
        // runner resets the viewer offset and requests a redraw, and that it leaves frame_dwords
        // as it found it.
        goes_viewer_offset = 147;
        goes_redraw = 0;
        frame_dwords = 12345;
        goes_run_module();
        EXPECT_EQ(output(), c.output) << c.typed;
        EXPECT_EQ(goes_redraw, 1) << c.typed;
        EXPECT_EQ(goes_viewer_offset, 0) << c.typed;
        EXPECT_EQ(frame_dwords, 12345) << c.typed;
    }
    // Proves that the commented-out redirect created nothing, while the real redirect wrote into
    // bin.
    EXPECT_FALSE(tree.exists("bin/ELSEWHERE"));
    EXPECT_EQ(tree.read("bin/OUT.TXT"), "HELLO FROM THE MODULE 0\n");
}

// The expected size, 436 bytes, and one match of the word are the same for both words. Because of
// that, the state file holds the typed line of the current run, not that of the first run.
TEST_F(runner_fixture, a_module_reads_the_game_state_saved_just_before_it_ran)
{
    // The module prints the size of the state file and whether the word it was
    // given is in it: the typed line is part of the state, so a second word
    // can only be there if the state was saved again before this run.
    program("bin/probe",
            "f=../data/$(ls ../data | grep -i '^current\\.bin$')\n"
            "wc -c < \"$f\" | tr -d ' '\n"
            "grep -a -c \"$1\" \"$f\"\n");
    // Shows that the state file is created by the run itself rather than found in the tree.
    ASSERT_FALSE(tree.exists("data/Current.BIN"));
    for (const char* word : {"ALPHAWORD", "BETAWORD"}) {
        set_line(std::string("PROBE ") + word);
        goes_run_module();
        EXPECT_EQ(output(), "436\n1\n") << word;
    }
}

TEST_F(runner_fixture, clr_deletes_the_output_file_and_runs_nothing)
{
    program("bin/clr", "echo RAN > ../data/ran.txt\n");
    // "CLRX" and "CLR ANYTHING" also count as CLR: only the first three letters decide, and a
    // module named clr in bin is never started.
    for (const char* typed : {"CLR", "CLRX", "CLR ANYTHING"}) {
        tree.write("data/GOESfile.TXT", "OLD OUTPUT");
        set_line(typed);
        goes_run_module();
        EXPECT_FALSE(tree.exists("data/GOESfile.TXT")) << typed;
        EXPECT_FALSE(tree.exists("data/ran.txt")) << typed;
        EXPECT_EQ(goes_redraw, 1);
    }
}

TEST_F(runner_fixture, a_command_whose_output_cannot_go_to_a_regular_file_is_not_run)
{
    program("bin/mark", "echo MARK; touch ../data/ran.txt\n");
    const std::string path = tree.path("data/GOESfile.TXT");
    // The same path is made a FIFO in one pass and a folder in the other, and neither is a regular
    // file that could take the output.
    for (bool fifo : {true, false}) {
        const char* what = fifo ? "a FIFO" : "a folder";
        ASSERT_TRUE(make_fifo_or_folder(path, fifo)) << what;
        debug_log_reset();
        for (const char* typed : {"MARK", "CLR"}) {
            set_line(typed);
            goes_redraw = 0;
            // Both a module and CLR must return without waiting on the FIFO, and both still ask
            // for a redraw.
            EXPECT_FALSE(held_by_fifo(path, [] { goes_run_module(); })) << what << " " << typed;
            EXPECT_EQ(goes_redraw, 1) << what << " " << typed;
        }
        EXPECT_FALSE(tree.exists("data/ran.txt")) << what;
        EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what << " is gone";
        const std::string log = tree.read("ZEBdebug.log");
        // The log names the output file as a backslash path in capitals and ends its line with CR
        // LF.
        EXPECT_NE(log.find("The command \"MARK\" was not run: its output could not go to ..\\DATA\\GOESfile.TXT.\r\n"),
                  std::string::npos)
            << what << "\n" << log;
        ASSERT_TRUE(remove_fifo_or_folder(path, fifo));
    }
    // With the file back the command runs.
    set_line("MARK");
    goes_run_module();
    EXPECT_TRUE(tree.exists("data/ran.txt"));
    EXPECT_EQ(output(), "MARK\n");
}

// Root at the console of root's tree, where a player's program stands in
// the program's folder: whichever way the line names it (a name, a path from
// the folder or through its parent, quoted, followed by another command),
// it is not run; the viewer shows the module as unknown and the debug log
// says why. Root's own module typed the same ways runs.
TEST_F(runner_fixture, a_typed_path_to_a_players_program_is_refused_like_its_name)
{
    // Only root can hand a file to another user, so the test is skipped for any other user.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root hands a file to another user";
    const std::string ran = tree.path("data/ran.txt");
    program("bin/PLAYERS", "touch " + ran + "\n");
    // Hands the player's program to uid 65534, the owner the log below calls nobody.
    ASSERT_EQ(0, chown(tree.path("bin/PLAYERS").c_str(), 65534, 65534));
    program("bin/roots", "echo ROOTS\n");
    char real_bin[PATH_MAX];
    // The log names the folder by its resolved path, so the expected text is built from realpath
    // as well.
    ASSERT_NE(realpath(tree.path("bin").c_str(), real_bin), nullptr);
    struct typed_case {
        const char* typed;
        // The program as the line names it.
        const char* named;
    };
    // Each form names the same program: by name, by path from bin or through its parent, quoted,
    // followed by a semicolon or by an argument. The second field is the name as the log reports
    // it, without quotes or what follows.
    const typed_case cases[] = {
        {"PLAYERS", "PLAYERS"},     {"./PLAYERS", "./PLAYERS"},     {"../BIN/PLAYERS", "../BIN/PLAYERS"},
        {"./PLAYERS;", "./PLAYERS"}, {"'PLAYERS'", "PLAYERS"},      {"./PLAYERS ARG", "./PLAYERS"},
    };
    for (const typed_case& c : cases) {
        debug_log_reset();
        set_line(c.typed);
        goes_run_module();
        EXPECT_FALSE(tree.exists("data/ran.txt")) << c.typed;
        EXPECT_EQ(output(), "(UNKNOWN MODULE)") << c.typed;
        const std::string said = std::string("The program ") + c.named + " of the program's folder " + real_bin +
                                 " was not run: it belongs to nobody, not to root.\r\n";
        EXPECT_NE(tree.read("ZEBdebug.log").find(said), std::string::npos)
            << c.typed << "\n" << tree.read("ZEBdebug.log");
    }
    // Root's own program is run in each of these forms, so only ownership decides whether a
    // program is refused.
    for (const char* typed : {"ROOTS", "./ROOTS", "../BIN/ROOTS", "./ROOTS;", "'ROOTS'"}) {
        set_line(typed);
        goes_run_module();
        EXPECT_EQ(output(), "ROOTS\n") << typed;
    }
}

// An output file and a request the game cannot read (no read permission,
// injected beneath the open: root reads every file) are the player's: CLR
// does not remove the output, a command does not empty it (it still runs,
// its output going nowhere, as when the file cannot be created), and the
// request is neither carried out nor deleted. Each is logged once.
TEST_F(runner_fixture, an_output_file_or_request_that_cannot_be_read_is_kept)
{
    program("bin/mark", "echo MARK; touch ../data/ran.txt\n");
    tree.write("data/GOESfile.TXT", "OLD OUTPUT");
    // Root can read every file, so the permission failure is injected beneath the open rather than
    // set with chmod.
    file_hook_inject_open_failure(tree.path("data/GOESfile.TXT").c_str(), EACCES);
    // Each command runs twice, which lets the check at the end prove that every message is logged
    // once and not once per call.
    for (const char* typed : {"CLR", "MARK", "CLR", "MARK"}) {
        set_line(typed);
        goes_redraw = 0;
        goes_run_module();
        EXPECT_EQ(goes_redraw, 1) << typed;
    }
    // MARK still ran even though its output could not be written.
    EXPECT_TRUE(tree.exists("data/ran.txt"));
    tree.write("data/COMM.BIN", std::string(1, '\0'));
    file_hook_inject_open_failure(tree.path("data/COMM.BIN").c_str(), EACCES);
    goes_redraw = 0;
    // The request is read twice with deletion, yet it is neither carried out (no redraw) nor
    // deleted.
    read_comm_file(1);
    read_comm_file(1);
    EXPECT_EQ(goes_redraw, 0);
    file_hook_clear_open_failures();
    EXPECT_EQ(output(), "OLD OUTPUT");
    EXPECT_EQ(tree.read("data/COMM.BIN"), std::string(1, '\0'));
    const std::string log = tree.read("ZEBdebug.log");
    for (const char* line : {"..\\DATA\\GOESfile.TXT cannot be opened (Permission denied): not removed.\r\n",
                             "..\\DATA\\GOESfile.TXT cannot be opened (Permission denied): not written.\r\n",
                             "..\\DATA\\COMM.BIN cannot be opened (Permission denied): treated as missing.\r\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
        // find and rfind agree only when the line occurs exactly once.
        EXPECT_EQ(log.find(line), log.rfind(line)) << line << log;
    }
}

TEST_F(runner_fixture, an_interpreter_that_cannot_start_leaves_its_failure_text)
{
    // The literal is split so that the hex escape \x7f does not swallow the following E. The file
    // starts like an ELF binary but is not one, which gives the invalid-format text.
    tree.write("bin/garbage", "\x7f" "ELF nonsense");
    ASSERT_EQ(0, chmod(tree.path("bin/garbage").c_str(), 0755));
    // Unlike the scripts made by program, this file is left without execute permission, and that
    // is the case whose text carries an error number.
    tree.write("bin/plain", "#!/bin/sh\n");
    program("bin/x", "true\n");
    struct interpreter_case {
        std::string interpreter;
        const char* text;
    };
    const interpreter_case cases[] = {
        {tree.path("bin/no-shell-here"), "COULD NOT FIND COMMAND INTERPRETER.\n"},
        {tree.path("bin/garbage"), "COMMAND-INTERPRETER FILE HAS INVALID FORMAT AND IS NOT EXECUTABLE.\n"},
        {tree.path("bin/plain"), "SYSTEM CALL DIDN'T WORK, BUT WE DON'T KNOW WHY. ERROR NUMBER IS 13.\n"},
    };
    for (const interpreter_case& c : cases) {
        plat_command_interpreter = c.interpreter;
        set_line("HELLO");
        goes_run_module();
        EXPECT_EQ(output(), c.text) << c.interpreter;
        // Internal commands report the same way.
        tree.write("data/GOESfile.TXT", "");
        goes_run_module("x");
        EXPECT_EQ(output(), c.text) << c.interpreter;
    }
}

TEST_F(runner_fixture, the_frame_comes_back_from_the_screen_two_rows_lower)
{
    // Fills the screen so that each byte is row*7 + column, cut to 8 bits; for example row 5,
    // column 1 holds 36.
    for (int i = 0; i < FRAME_BYTES; ++i)
        video_memory[i] = static_cast<uint8_t>(i / 320 * 7 + i % 320);
    std::memset(frame, 99, FRAME_BYTES);
    set_line("NOSUCHMODULE");
    goes_run_module();
    // After the run both frame pointers point back at the frame array.
    EXPECT_EQ(frame_segment, frame);
    EXPECT_EQ(frame_buffer, frame);
    // Only every seventh column is checked. Screen rows 0 to 9 must be cleared. Frame rows 0 to 11
    // must be zero. Frame row y for y from 12 to 189 must hold screen row y-2, so frame row 12
    // holds screen row 10.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; x += 7) {
            // Screen rows 0..9 cleared, rows 0..187 moved to frame rows 2..189.
            const uint8_t screen_before = static_cast<uint8_t>(y * 7 + x);
            EXPECT_EQ(video_memory[y * 320 + x], y < 10 ? 0 : screen_before) << x << "," << y;
            if (y < 12) {
                EXPECT_EQ(frame[y * 320 + x], 0) << x << "," << y;
            } else if (y < 190) {
                EXPECT_EQ(frame[y * 320 + x], static_cast<uint8_t>((y - 2) * 7 + x)) << x << "," << y;
            }
        }
}

TEST_F(runner_fixture, after_an_internal_command_the_frame_is_the_whole_screen)
{
    for (int i = 0; i < FRAME_BYTES; ++i)
        video_memory[i] = static_cast<uint8_t>(i / 320 * 7 + i % 320);
    std::memset(frame, 99, FRAME_BYTES);
    goes_run_module("x");
    // After an internal command the frame copies the whole screen, and row 5 keeps its pattern.
    EXPECT_EQ(std::memcmp(frame, video_memory, FRAME_BYTES), 0);
    EXPECT_EQ(video_memory[0], 0);
    EXPECT_EQ(video_memory[5 * 320 + 1], static_cast<uint8_t>(5 * 7 + 1));
    // An internal command does not ask the console to redraw.
    EXPECT_EQ(goes_redraw, 0);
}

TEST_F(runner_fixture, without_memory_for_the_frame_the_program_stops)
{
    // The body runs in a child process. The queued space answers the "any key to quit" prompt, and
    // the atexit hook copies the headless text output to stderr, where the death test matches it.
    EXPECT_EXIT(
        {
            headless_key(0, ' ');
            std::atexit([] { std::fputs(headless_text_output().c_str(), stderr); });
            arena_fail_allocation(arena_buffer::frame_buffer);
            set_line("NOSUCHMODULE");
            goes_run_module();
        },
        ::testing::ExitedWithCode(255),
        "Sorry, DOVE Net crashed.\nSystem integrity compromised: any key to quit.\n\n");
}

TEST_F(runner_fixture, the_x_flag_follows_the_first_word)
{
    // A pending x.txt is present while the first word decides whether the sighting is taken.
    tree.write("data/x.txt", "PENDING");
    clock_calls_this_second = 7;
    game_time = 4321.5;
    struct flag_case {
        const char* typed;
        bool flag;
    };
    // Only a first word that is exactly X, in either case, records the sighting. "XY" is a
    // different word, and with a leading space the first word is not X.
    const flag_case cases[] = {{"X", true}, {"X FOO", true}, {"x", true}, {"XY", false}, {" X", false}};
    for (const flag_case& c : cases) {
        x_seen_calls = -1;
        x_seen_time = -1;
        set_line(c.typed);
        goes_run_module();
        // A sighting records clock_calls_this_second and game_time as they were at the run: 7
        // calls and 4321.5 seconds.
        EXPECT_EQ(x_seen_calls, c.flag ? 7 : -1) << c.typed;
        EXPECT_EQ(x_seen_time, c.flag ? 4321.5 : -1.0) << c.typed;
    }
    x_seen_calls = -1;
    // The internal run of x records the sighting as well.
    goes_run_module("x");
    EXPECT_EQ(x_seen_calls, 7);
}

// --- The request file.

TEST_F(runner_fixture, request_lengths_other_than_one_two_and_twenty_four_do_nothing)
{
    // Lengths 0, 3, 23, 25 and 100000 lie on both sides of the accepted lengths 1, 2 and 24, and
    // every one of them is ignored.
    for (size_t length : {0, 3, 23, 25, 100000}) {
        tree.write("data/COMM.BIN", std::string(length, '\x01'));
        goes_redraw = 0;
        local_target = -1;
        vimana_active = 0;
        clear_status();
        // With argument 0 the request is read but the file stays; with 1 it is deleted, even
        // though nothing was done.
        read_comm_file(0);
        EXPECT_TRUE(tree.exists("data/COMM.BIN")) << length;
        read_comm_file(1);
        EXPECT_FALSE(tree.exists("data/COMM.BIN")) << length;
        EXPECT_EQ(goes_redraw, 0);
        EXPECT_EQ(local_target, -1);
        EXPECT_EQ(vimana_active, 0);
        EXPECT_STREQ(status_line_long, "IDLE") << length;
    }
}

TEST_F(runner_fixture, a_one_byte_request_refreshes_the_console_and_lights_the_corners)
{
    // A single byte is a refresh request; its value, 0 here, is not used by this case.
    tree.write("data/COMM.BIN", std::string(1, '\0'));
    read_comm_file(1);
    EXPECT_EQ(goes_redraw, 1);
    EXPECT_EQ(hud_corner_signal, 1);
    EXPECT_EQ(hud_corner_blink, 1);
    EXPECT_FALSE(tree.exists("data/COMM.BIN"));
}

TEST_F(runner_fixture, only_a_regular_file_is_a_request)
{
    // A FIFO under the name would hold the frame until something wrote to
    // it; an empty directory would be removed by the delete.
    const std::string path = tree.path("data/COMM.BIN");
    // A FIFO or a folder under the request's name must neither block the reads nor be removed, and
    // it triggers no redraw.
    for (bool fifo : {true, false}) {
        const char* what = fifo ? "a FIFO" : "a directory";
        ASSERT_TRUE(make_fifo_or_folder(path, fifo)) << what;
        goes_redraw = 0;
        EXPECT_FALSE(held_by_fifo(path, [] {
            read_comm_file(0);
            read_comm_file(1);
        })) << what;
        EXPECT_EQ(goes_redraw, 0) << what;
        EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what << " was removed";
        ASSERT_TRUE(remove_fifo_or_folder(path, fifo));
    }
    // A regular file, and one reached through a link, still work.
    tree.write("data/REQUEST.NEW", std::string(1, '\0'));
    // COMM.BIN becomes a link to REQUEST.NEW; the read follows the link, and afterwards the name
    // COMM.BIN no longer exists.
    ASSERT_EQ(0, symlink("REQUEST.NEW", path.c_str()));
    goes_redraw = 0;
    read_comm_file(1);
    EXPECT_EQ(goes_redraw, 1);
    EXPECT_FALSE(tree.exists("data/COMM.BIN"));
    tree.write("data/COMM.BIN", std::string(1, '\0'));
    goes_redraw = 0;
    read_comm_file(1);
    EXPECT_EQ(goes_redraw, 1);
    EXPECT_FALSE(tree.exists("data/COMM.BIN"));
}

TEST_F(runner_fixture, a_two_byte_request_approaches_a_body_the_system_has)
{
    // Five bodies but three planets, so number 5 being accepted shows that the limit is the body
    // count.
    nearstar_planet_count = 3;
    nearstar_body_count = 5;
    struct body_case {
        uint8_t reached;
        int16_t power;
        uint8_t number;
        int8_t local_after;
        uint8_t approach_after;
        const char* status;
    };
    // The first byte is the body's number counted from 1, so number 5 fixes local_target 4.
    // Numbers 0, 6 and 255 are not extant. Without a reached remote target the status is NEED
    // RECAL. A power of 15000 does nothing, while 15001 is enough to approach.
    const body_case cases[] = {
        {0, 20000, 1, -1, 0, "NEED RECAL"},
        {1, 15000, 1, -1, 0, "IDLE"},
        {1, 15001, 1, 0, 1, "TGT FIXED"},
        {1, 20000, 5, 4, 1, "TGT FIXED"},
        {1, 20000, 0, -1, 0, "NOT EXTANT"},
        {1, 20000, 6, -1, 0, "NOT EXTANT"},
        {1, 20000, 255, -1, 0, "NOT EXTANT"},
    };
    for (const body_case& c : cases) {
        remote_target_reached = c.reached;
        fcs_power = c.power;
        local_target = -1;
        fine_approach = 0;
        local_pick_pending = 1;
        local_target_reached = 1;
        clear_status();
        // The second byte, 0x7f, only makes the request two bytes long.
        tree.write("data/COMM.BIN", std::string(1, static_cast<char>(c.number)) + "\x7f");
        read_comm_file(1);
        EXPECT_EQ(local_target, c.local_after) << int(c.number);
        EXPECT_EQ(fine_approach, c.approach_after) << int(c.number);
        EXPECT_EQ(local_pick_pending, c.approach_after ? 0 : 1) << int(c.number);
        EXPECT_EQ(local_target_reached, c.approach_after ? 0 : 1) << int(c.number);
        EXPECT_STREQ(status_line_long, c.status) << int(c.number);
    }
}

// A star of the lattice: the candidate of cell (-1, -2, -3); and a candidate
// that the density mask rejects.
constexpr double STAR_X = -25712, STAR_Y = -145550, STAR_Z = -279963;
constexpr double IMAGINARY_X = 150000, IMAGINARY_Y = 20070323, IMAGINARY_Z = -3540;

TEST_F(runner_fixture, a_twenty_four_byte_request_flies_to_the_point)
{
    struct point_case {
        const char* what;
        double x, y, z;
        uint8_t pick, scooping;
        const char* status;
        int32_t cell_x;
        uint8_t vimana;
        int8_t kind_after;
    };
    // Each case sets its own pick flag and scooping state: a star with a pick fixes the target of
    // kind 1, and without one the kind stays 0. A point with no star reports that the system
    // cannot be found, and the rejected point reports an imaginary system. While scooping the
    // request is a conflict and no flight starts.
    const point_case cases[] = {
        {"star, pick", STAR_X, STAR_Y, STAR_Z, 1, 0, "TGT FIXED", -100000, 1, 1},
        {"star, no pick", STAR_X, STAR_Y, STAR_Z, 0, 0, "IDLE", -100000, 1, 0},
        {"empty point", 1000, 2000, 3000, 0, 0, "ACK! CAN'T FIND SYSTEM", CELL_UNKNOWN, 1, 0},
        {"imaginary", IMAGINARY_X, IMAGINARY_Y, IMAGINARY_Z, 0, 0, "WARNING: CATNIP OVERDOSE! SYSTEM IMAGINARY.",
         CELL_UNKNOWN, 1, 0},
        {"scooping", STAR_X, STAR_Y, STAR_Z, 0, 1, "CONFLICT", -100000, 0, 0},
    };
    for (const point_case& c : cases) {
        remote_target_kind = 0;
        remote_pick_pending = c.pick;
        lithium_scoping = c.scooping;
        vimana_active = 0;
        arrival_system_pending = 0;
        // These start set, so the checks show which of them a request clears and which only a
        // fresh flight resets.
        landing_site_set = 1;
        local_target = 2;
        remote_target_reached = 1;
        clear_status();
        tree.write("data/COMM.BIN", request_bytes(c.x, c.y, c.z));
        read_comm_file(1);
        EXPECT_EQ(remote_target_x, c.x) << c.what;
        EXPECT_EQ(remote_target_y, c.y) << c.what;
        EXPECT_EQ(remote_target_z, c.z) << c.what;
        EXPECT_EQ(remote_cell_x, c.cell_x) << c.what;
        EXPECT_EQ(landing_site_set, 0) << c.what;
        EXPECT_EQ(remote_pick_pending, 0) << c.what;
        // The status line keeps the first 41 characters.
        EXPECT_EQ(std::string(status_line_long), std::string(c.status).substr(0, 41)) << c.what;
        EXPECT_EQ(vimana_active, c.vimana) << c.what;
        EXPECT_EQ(remote_target_kind, c.kind_after) << c.what;
        // A flight to a target of some kind starts afresh.
        const bool fresh = c.vimana && c.kind_after != 0;
        EXPECT_EQ(arrival_system_pending, fresh ? 1 : 0) << c.what;
        EXPECT_EQ(remote_target_reached, fresh ? 0 : 1) << c.what;
        EXPECT_EQ(local_target, fresh ? -1 : 2) << c.what;
    }
    // Typed parsis coordinates in progress conflict too; no power, no flight.
    parsis_input_active = 1;
    clear_status();
    tree.write("data/COMM.BIN", request_bytes(STAR_X, STAR_Y, STAR_Z));
    read_comm_file(1);
    EXPECT_STREQ(status_line_long, "CONFLICT");
    EXPECT_EQ(vimana_active, 0);
    parsis_input_active = 0;
    // From the two-byte request test, 15000 is not enough power, so no flight starts.
    fcs_power = 15000;
    tree.write("data/COMM.BIN", request_bytes(STAR_X, STAR_Y, STAR_Z));
    read_comm_file(1);
    EXPECT_EQ(vimana_active, 0);
}

TEST_F(runner_fixture, a_point_that_is_not_a_number_or_out_of_range_is_refused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct refused_case {
        double x, y, z;
    };
    // NaN in any axis and infinity of either sign are refused. So are 2e9+1e3 on x and 7e7 on y;
    // the latter is above the y of 2e9/30, about 66.67 million, that is accepted at the end.
    const refused_case cases[] = {
        {nan, 0, 0}, {0, nan, 0}, {0, 0, nan}, {inf, 0, 0}, {0, -inf, 0}, {2e9 + 1e3, 0, 0}, {0, 7e7, 0},
    };
    for (const refused_case& c : cases) {
        remote_target_x = 11;
        remote_target_y = 22;
        remote_target_z = 33;
        remote_target_kind = 1;
        remote_pick_pending = 1;
        vimana_active = 0;
        clear_status();
        tree.write("data/COMM.BIN", request_bytes(c.x, c.y, c.z));
        read_comm_file(1);
        EXPECT_STREQ(status_line_long, "OUTOFRANGE") << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(remote_target_x, 11);
        EXPECT_EQ(remote_target_y, 22);
        EXPECT_EQ(remote_target_z, 33);
        // A refused point leaves the old target and the pending pick untouched, but the request
        // file is still deleted.
        EXPECT_EQ(remote_pick_pending, 1);
        EXPECT_EQ(vimana_active, 0);
        EXPECT_FALSE(tree.exists("data/COMM.BIN"));
    }
    // Exactly at the edge of the navigable range is still in it.
    clear_status();
    tree.write("data/COMM.BIN", request_bytes(0, 2e9 / 30, 0));
    read_comm_file(1);
    EXPECT_EQ(remote_target_y, 2e9 / 30);
    EXPECT_EQ(vimana_active, 1);
}

TEST_F(runner_fixture, a_request_written_by_a_console_command_runs_twice)
{
    // The module writes a one-byte request while it runs.
    program("bin/fly", "printf '\\001' > ../data/COMM.BIN\n");
    set_line("FLY");
    goes_run_module();
    // The run handles the request at once, lighting the corner, but does not delete the file, so
    // the next read handles it a second time and then deletes it.
    EXPECT_EQ(hud_corner_signal, 1);
    EXPECT_TRUE(tree.exists("data/COMM.BIN"));
    hud_corner_signal = 0;
    read_comm_file(1);
    EXPECT_EQ(hud_corner_signal, 1);
    EXPECT_FALSE(tree.exists("data/COMM.BIN"));
}

// --- The watchdog of x.

TEST_F(runner_fixture, xbuff_alone_starts_x)
{
    program("bin/x", "echo run >> ../data/ran.txt\n");
    // xbuff.txt without x.txt means work for x, so the watchdog starts x and forgets any sighting.
    tree.write("data/xbuff.txt", "WORK");
    x_seen_calls = 3;
    x_seen_time = 10;
    module_watchdog();
    EXPECT_EQ(count_lines(tree.read("data/ran.txt")), 1u);
    EXPECT_EQ(x_seen_calls, -1);
    EXPECT_EQ(x_seen_time, -1.0);
    // Every frame while x.txt does not appear.
    module_watchdog();
    EXPECT_EQ(count_lines(tree.read("data/ran.txt")), 2u);
}

TEST_F(runner_fixture, an_x_that_cannot_run_is_tried_once_a_game_second_and_reported_once)
{
    // A stand-in interpreter that counts its starts.
    program("bin/counting-sh", "echo start >> \"" + tree.path("data/starts.txt") + "\"\nexec /bin/sh \"$@\"\n");
    plat_command_interpreter = tree.path("bin/counting-sh");
    tree.write("data/xbuff.txt", "WORK");
    // An x the shell cannot run: its interpreter is missing.
    tree.write("bin/x", "#!/no/such/interpreter\n");
    ASSERT_EQ(0, chmod(tree.path("bin/x").c_str(), 0755));
    // Five calls in the same game second give one start. At 501.0, less than a full second after
    // 500.25, there is still no start; at 501.25 one more start follows, for two calls. The
    // failure is logged once in total.
    game_time = 500.25;
    for (int frame = 0; frame < 5; ++frame)
        module_watchdog();
    EXPECT_EQ(count_lines(tree.read("data/starts.txt")), 1u);
    game_time = 501.0;
    module_watchdog();
    EXPECT_EQ(count_lines(tree.read("data/starts.txt")), 1u);
    game_time = 501.25;
    module_watchdog();
    module_watchdog();
    EXPECT_EQ(count_lines(tree.read("data/starts.txt")), 2u);
    EXPECT_EQ(count_lines(tree.read("ZEBdebug.log")), 1u);
    // Without an x nothing is started at all, at each try: no shell looks
    // for one.
    ASSERT_EQ(0, unlink(tree.path("bin/x").c_str()));
    game_time = 502.5;
    module_watchdog();
    game_time = 503.75;
    module_watchdog();
    EXPECT_EQ(count_lines(tree.read("data/starts.txt")), 2u);
    EXPECT_EQ(count_lines(tree.read("ZEBdebug.log")), 1u);

    // Once x is there it runs every frame again.
    program("bin/x", "true\n");
    game_time = 505.0;
    module_watchdog();
    module_watchdog();
    EXPECT_EQ(count_lines(tree.read("data/starts.txt")), 4u);
}

TEST_F(runner_fixture, a_stale_x_command_is_logged_and_x_restarted)
{
    program("bin/x", "echo run >> ../data/ran.txt\n");
    tree.write("data/xbuff.txt", "WORK");
    tree.write("data/x.txt", "LINE ONE\r\nLINE TWO\n\x1a end");
    tree.write("data/errors.txt", "EARLIER\n");

    // Not seen yet: nothing.
    module_watchdog();
    EXPECT_TRUE(tree.exists("data/x.txt"));
    // Seen at call 5 of second 100.0: young until 102.0, and while the
    // call count is below the one seen.
    x_seen_calls = 5;
    x_seen_time = 100.0;
    struct wait_case {
        int16_t calls;
        double time;
    };
    // The command is still young at 101.99 with the seen count of 5 calls. At 250.0 it still waits
    // because the call count, 4, is below the seen 5.
    for (const wait_case& w : {wait_case{5, 101.99}, wait_case{4, 250.0}}) {
        clock_calls_this_second = w.calls;
        game_time = w.time;
        module_watchdog();
        EXPECT_TRUE(tree.exists("data/x.txt"));
        EXPECT_FALSE(tree.exists("data/ran.txt"));
    }
    // At 102.0 with 5 calls the command is stale. Its bytes, CR and 0x1a included, are appended
    // after EARLIER, followed by a newline, and x is restarted once.
    clock_calls_this_second = 5;
    game_time = 102.0;
    clear_status();
    module_watchdog();
    EXPECT_EQ(tree.read("data/errors.txt"), "EARLIER\nInvalid X command: LINE ONE\r\nLINE TWO\n\x1a end\n");
    EXPECT_FALSE(tree.exists("data/x.txt"));
    EXPECT_STREQ(status_line_long, "INVAL XCMD");
    EXPECT_EQ(count_lines(tree.read("data/ran.txt")), 1u);
    EXPECT_EQ(x_seen_calls, -1);
}

TEST_F(runner_fixture, errors_txt_is_created_when_missing_and_takes_a_large_x_txt_whole)
{
    program("bin/x", "true\n");
    std::string big;
    // 3000 lines make the file far larger than a short read would take; errors.txt must hold all
    // of it.
    for (int i = 0; i < 3000; ++i)
        big += "COMMAND " + std::to_string(i) + "\n";
    tree.write("data/xbuff.txt", "WORK");
    tree.write("data/x.txt", big);
    x_seen_calls = 0;
    x_seen_time = 0;
    game_time = 5;
    module_watchdog();
    EXPECT_EQ(tree.read("data/errors.txt"), "Invalid X command: " + big + "\n");
}

// x's files count only as regular files the game can read. A FIFO, a
// folder or a file without read permission under x.txt is no command: x is
// run as for a missing x.txt, and what stands there is neither copied into
// errors.txt nor deleted. Under xbuff.txt it is no work for x: x is not run
// at all, however many frames pass. The log says why, once.
TEST_F(runner_fixture, x_files_that_are_not_readable_regular_files_count_as_missing)
{
    enum class kind : uint8_t { fifo, folder, unreadable };
    struct x_case {
        // For an odd x.txt, x runs on each of the FRAMES frames; for an odd xbuff.txt it never
        // runs.
        const char* file;  // the one that is not a readable regular file
        kind k;
        const char* name;
        const char* logged;
        size_t runs;       // of x in FRAMES frames
    };
    constexpr int FRAMES = 6;
    const x_case cases[] = {
        {"data/x.txt", kind::fifo, "x.txt a FIFO", "..\\data\\x.txt is not a regular file: treated as missing.", FRAMES},
        {"data/x.txt", kind::folder, "x.txt a folder", "..\\data\\x.txt is not a regular file: treated as missing.",
         FRAMES},
        {"data/x.txt", kind::unreadable, "x.txt unreadable",
         "..\\data\\x.txt cannot be opened (Permission denied): treated as missing.", FRAMES},
        {"data/xbuff.txt", kind::fifo, "xbuff.txt a FIFO",
         "..\\data\\xbuff.txt is not a regular file: treated as missing.", 0},
        {"data/xbuff.txt", kind::folder, "xbuff.txt a folder",
         "..\\data\\xbuff.txt is not a regular file: treated as missing.", 0},
        {"data/xbuff.txt", kind::unreadable, "xbuff.txt unreadable",
         "..\\data\\xbuff.txt cannot be opened (Permission denied): treated as missing.", 0},
    };
    for (const x_case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is called again for each case to reset the shared globals; the files a case made
        // are removed at the end of its iteration.
        SetUp();
        program("bin/x", "echo run >> ../data/ran.txt\n");
        const bool x_file = std::string(c.file) == "data/x.txt";
        if (x_file)
            tree.write("data/xbuff.txt", "WORK");
        const std::string path = tree.path(c.file);
        if (c.k == kind::unreadable) {
            tree.write(c.file, "PENDING");
            file_hook_inject_open_failure(path.c_str(), EACCES);
        } else {
            ASSERT_TRUE(make_fifo_or_folder(path, c.k == kind::fifo));
        }
        // Old enough to be stale, were it a command.
        x_seen_calls = 0;
        x_seen_time = 0;
        game_time = 5;
        clear_status();
        // The frames must pass without the watchdog waiting on the FIFO.
        EXPECT_FALSE(held_by_fifo(path, [] {
            for (int frame = 0; frame < FRAMES; ++frame)
                module_watchdog();
        }));
        EXPECT_FALSE(tree.exists("data/errors.txt"));
        EXPECT_STRNE(status_line_long, "INVAL XCMD");
        EXPECT_EQ(tree.exists("data/ran.txt") ? count_lines(tree.read("data/ran.txt")) : 0u, c.runs);
        // Nor is it seen after an x command.
        EXPECT_EQ(x_seen_calls, -1);
        // Even when checked directly, an x.txt that is not a readable regular file yields no
        // sighting.
        x_command_check();
        if (x_file) {
            EXPECT_EQ(x_seen_calls, -1);
            EXPECT_EQ(x_seen_time, -1.0);
        }
        const std::string log = tree.read("ZEBdebug.log");
        // find and rfind agree, and the line is found, so it was logged exactly once over all the
        // frames.
        EXPECT_EQ(log.find(c.logged), log.rfind(c.logged)) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        file_hook_clear_open_failures();
        if (c.k == kind::unreadable) {
            EXPECT_EQ(tree.read(c.file), "PENDING");
            std::filesystem::remove(path);
        } else {
            EXPECT_TRUE(fifo_or_folder_kept(path, c.k == kind::fifo));
            ASSERT_TRUE(remove_fifo_or_folder(path, c.k == kind::fifo));
        }
        std::filesystem::remove(tree.path("data/xbuff.txt"));
        std::filesystem::remove(tree.path("data/ran.txt"));
        std::filesystem::remove(tree.path("ZEBdebug.log"));
    }
}

TEST_F(runner_fixture, without_either_file_the_sighting_is_forgotten)
{
    x_seen_calls = 4;
    x_seen_time = 77;
    tree.write("data/x.txt", "PENDING");
    module_watchdog();
    // With x.txt present and xbuff.txt absent, the sighting is kept.
    EXPECT_EQ(x_seen_calls, 4);  // x.txt alone: nothing
    ASSERT_EQ(0, unlink(tree.path("data/x.txt").c_str()));
    // Only when both files are gone is the sighting reset to -1 calls and -1.0 seconds.
    module_watchdog();
    EXPECT_EQ(x_seen_calls, -1);
    EXPECT_EQ(x_seen_time, -1.0);
}

} // namespace
