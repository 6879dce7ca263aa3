#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "builds/main.h"
#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/input.h"
#include "engine/status_line.h"
#include "flight/main_loop.h"
#include "flight/window_hud.h"
#include "galaxy/targets.h"
#include "platform/file_changes.h"
#include "platform/file_test_hooks.h"
#include "platform/headless.h"
#include "platform/tree_lock.h"
#include "support/game_state_records.h"
#include "support/run_state.h"
#include "support/test_support.h"
#include "surface/surface_file.h"
#include "surface/surface_mode.h"
#include "surface/surface_state.h"

namespace {

namespace fs = std::filesystem;

struct startup_fixture : ::testing::Test {
    temp_game_tree tree;

    void SetUp() override
    {
        headless_reset();
        headless_set_program_path(tree.path("bin/kestro"));
        arena_reset();
        std::strcpy(status_line_long, "STANDBY");
        std::strcpy(status_line_short, "STANDBY");
        status_line_priority = 0;
        reset_run_state();
        // A quit asked for on the surface ends the run that follows at once.
        surface_quit = 0;
        local_target = -1;
        frame_dwords = FRAME_DWORDS_FULL;
        // A pack long enough to hold every block (all zero: a hull of no
        // polygons loads).
        tree.write("data/supports.qxt", std::string(60776, '\0'));
    }
    void TearDown() override
    {
        arena_fail_allocation(arena_buffer::count);
        file_hook_clear_open_failures();
        // A run that kept its saved game unused, or a position that could
        // not follow its game aside, refuses every save of it; the scenarios
        // that follow in this program save as a fresh run does.
        saved_game_kept = false;
        surface_file_left_behind = false;
        plat_tree_lock_injected_error = 0;
    }

    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(tree.root))
            names.insert(fs::relative(entry.path(), tree.root).string());
        return names;
    }
};

TEST_F(startup_fixture, escape_ends_the_loop_through_shut_down)
{
    tree.write("data/Surface.BIN", std::string(45, '\0'));
    tree.write("data/x.txt", "watch");
    tree.write("data/xbuff.txt", "watch");
    headless_key(20, KEY_ESC);
    EXPECT_EQ(kestro_main(), 0);

    // Graphics for the run, text mode at the end.
    ASSERT_EQ(headless_mode_changes().size(), 2u);
    EXPECT_EQ(headless_mode_changes()[0], plat_video_mode::graphics);
    EXPECT_EQ(headless_mode_changes()[1], plat_video_mode::text);
    // The watchdog files and the stale surface file are gone; no marker.
    EXPECT_FALSE(tree.exists("data/x.txt"));
    EXPECT_FALSE(tree.exists("data/xbuff.txt"));
    EXPECT_FALSE(tree.exists("data/Surface.BIN"));
    EXPECT_FALSE(tree.exists("data/restart.txt"));
    // The stale surface file made the capsule climb back from 86, 2 a frame.
    EXPECT_EQ(capsule_motion, -2);
    EXPECT_LT(capsule_counter, 86);
    EXPECT_EQ(capsule_counter % 2, 0);
    EXPECT_STREQ(status_line_long, "STANDBY");
    // Frames were presented at the tick rate until the key's frame.
    EXPECT_GE(clock_ticks(), 20);
    EXPECT_EQ(frame_dwords, FRAME_DWORDS_VIEW);
}

TEST_F(startup_fixture, main_keeps_its_own_copy_of_the_planet_type_names)
{
    planet_type_name_copy = {};
    headless_key(1, KEY_ESC);
    kestro_main();
    EXPECT_STREQ(planet_type_name_copy[1].data(), "CRATERIZED NO ATMOSPHERE");
    EXPECT_STREQ(planet_type_name_copy[3].data(), "FELISIAN");
    EXPECT_STREQ(planet_type_name_copy[10].data(), "COMPANION STAR");
}

TEST_F(startup_fixture, the_whole_palette_is_uploaded_with_the_blue_cabin_greys)
{
    headless_key(2, KEY_ESC);
    kestro_main();
    // The frames after start-up upload only the space palette's entries
    // (up to 127); the last whole upload is start-up's.
    std::vector<uint8_t> last;
    for (const auto& upload : headless_dac_uploads())
        if (upload.size() == 768u)
            last = upload;
    ASSERT_EQ(last.size(), 768u);
    // Grey 63 with factors 16, 32, 63: 16, 32, 63; grey 40: 10, 20, 40.
    EXPECT_EQ(last[3 * 63], 16);
    EXPECT_EQ(last[3 * 63 + 1], 32);
    EXPECT_EQ(last[3 * 63 + 2], 63);
    EXPECT_EQ(last[3 * 40], 40 * 16 / 63);
    EXPECT_EQ(last[3 * 40 + 1], 40 * 32 / 63);
}

TEST_F(startup_fixture, a_restart_marker_is_deleted_and_announced)
{
    tree.write("data/restart.txt", "Y");
    headless_key(1, KEY_ESC);
    kestro_main();
    EXPECT_FALSE(tree.exists("data/restart.txt"));
    EXPECT_STREQ(status_line_long, "RESTARTED");
    EXPECT_STREQ(status_line_short, "RESTARTED");
}

TEST_F(startup_fixture, a_requested_restart_leaves_the_marker_at_shut_down)
{
    headless_key(1, KEY_ESC);
    // Nothing in the frame loop can ask yet; ask before the run.
    restart_requested = 1;
    kestro_main();
    EXPECT_EQ(tree.read("data/restart.txt"), "Y");
}

TEST_F(startup_fixture, closing_the_window_ends_the_run_like_leaving)
{
    headless_quit_at(7);
    EXPECT_EQ(kestro_main(), 0);
    EXPECT_EQ(headless_mode_changes().back(), plat_video_mode::text);
}

TEST_F(startup_fixture, no_mouse_ends_at_once_and_writes_nothing)
{
    tree.write("data/restart.txt", "Y");
    auto before = files();
    headless_set_mouse_present(false);
    EXPECT_EQ(kestro_main(), 1);
    // The text screen is held for the player, and says how it ends.
    EXPECT_EQ(headless_text_output(), "\nMouse not present or mouse driver not installed.\nPress any key to exit.\n");
    EXPECT_TRUE(headless_mode_changes().empty());
    EXPECT_EQ(files(), before);
}

TEST_F(startup_fixture, a_program_directory_that_cannot_be_entered_ends_the_start_and_deletes_nothing)
{
    // The current directory belongs to this tree; the program claims to
    // live in a directory that does not exist.
    ASSERT_EQ(0, chdir(tree.path("bin").c_str()));
    headless_set_program_path(tree.path("gone/kestro"));
    tree.write("data/x.txt", "watch");
    tree.write("data/xbuff.txt", "watch");
    tree.write("data/restart.txt", "Y");
    auto before = files();
    EXPECT_EQ(kestro_main(), 1);
    EXPECT_NE(headless_text_output().find("Cannot enter the program's directory"), std::string::npos);
    EXPECT_TRUE(headless_text_output().ends_with(".\nPress any key to exit.\n")) << headless_text_output();
    EXPECT_TRUE(headless_mode_changes().empty());
    EXPECT_EQ(files(), before);
    EXPECT_STREQ(status_line_long, "STANDBY");
}

// Another program runs on the tree (its lock stands for it): the start
// says so and ends before it changes anything, neither emptying the debug
// log nor removing the watchdog files or the restart marker nor moving a
// damaged save aside; nothing goes to the text screen, which would be held
// in view. Once the other has gone, the same tree starts.
TEST_F(startup_fixture, a_start_on_a_tree_another_program_runs_on_ends_and_changes_nothing)
{
    tree.write("ZEBdebug.log", "a report of the other program\r\n");
    tree.write("data/x.txt", "watch");
    tree.write("data/xbuff.txt", "watch");
    tree.write("data/restart.txt", "Y");
    tree.write("data/Current.BIN", "short");
    tree.write("data/Surface.BIN", std::string(45, '\0'));
    tree.write("data/COMM.BIN", "1");
    const auto before = tree.snapshot();
    // For the run that follows (and for one that was not refused): the
    // damaged save's report, then a quit.
    headless_key(1, ' ');
    headless_quit_at(20);
    {
        plat_tree_lock other;
        ASSERT_EQ(plat_lock_game_tree(other), plat_tree_lock_result::held);
        EXPECT_NE(kestro_main(), 0);
        EXPECT_EQ(temp_game_tree::changes(before, tree.snapshot()), "");
        EXPECT_TRUE(headless_mode_changes().empty());
        EXPECT_EQ(headless_text_output(), "");
        EXPECT_STREQ(status_line_long, "STANDBY");
        char root[PATH_MAX];
        ASSERT_NE(realpath(tree.root.c_str(), root), nullptr);
        EXPECT_EQ(headless_notices(), "Another Kestro program is already running on the game tree " +
                                          std::string(root) +
                                          ".\nOnly one can run on a game tree at a time; this one ends here.\n");
    }
    EXPECT_EQ(kestro_main(), 0);
    EXPECT_FALSE(tree.exists("data/x.txt"));
    EXPECT_FALSE(tree.exists("data/restart.txt"));
    EXPECT_TRUE(tree.exists("data/Current.BIN.damaged"));
}

// However the run ends, the tree is free again afterwards (a later start in
// the same process, or another program, gets it).
TEST_F(startup_fixture, the_tree_is_free_again_however_the_run_ends)
{
    struct end_case {
        const char* what;
        std::function<void()> prepare;
        bool ok;
    };
    const end_case cases[] = {
        {"left with Esc", [] { headless_key(1, KEY_ESC); }, true},
        {"closed by a quit", [] { headless_quit_at(3); }, true},
        {"no mouse", [] { headless_set_mouse_present(false); }, false},
        {"no pack", [this] { fs::remove(tree.path("data/supports.qxt")); }, false},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare();
        EXPECT_EQ(kestro_main() == 0, c.ok);
        plat_tree_lock next;
        EXPECT_EQ(plat_lock_game_tree(next), plat_tree_lock_result::held);
    }
}

// A lock the drive cannot give (a drive without locks, or one that knows
// no such lock) is no proof that another program runs: the start goes on
// unguarded, as it always could, and says so in one line of the debug log.
// Only another holder keeps it out.
TEST_F(startup_fixture, a_lock_that_fails_but_for_another_holder_leaves_the_run_unguarded_and_says_so_once)
{
    struct fault_case {
        int error;
        bool refused;
    };
    const fault_case cases[] = {{ENOLCK, false}, {EOPNOTSUPP, false}, {EIO, false}, {EWOULDBLOCK, true}};
    for (const fault_case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        SetUp();
        fs::remove(tree.path("ZEBdebug.log"));
        tree.write("data/x.txt", "watch");
        headless_quit_at(5);
        plat_tree_lock_injected_error = c.error;
        const int status = kestro_main();
        plat_tree_lock_injected_error = 0;
        const std::string log = tree.exists("ZEBdebug.log") ? tree.read("ZEBdebug.log") : "";
        if (c.refused) {
            EXPECT_NE(status, 0);
            EXPECT_NE(headless_notices().find("already running on the game tree"), std::string::npos);
            EXPECT_TRUE(tree.exists("data/x.txt"));
            EXPECT_EQ(log, "");
            continue;
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(headless_notices(), "");
        // The start went on: the watchdog's file is gone.
        EXPECT_FALSE(tree.exists("data/x.txt"));
        char data[PATH_MAX];
        ASSERT_NE(realpath(tree.path("data").c_str(), data), nullptr);
        EXPECT_EQ(count_of(log, "The data folder " + std::string(data) + " could not be locked (" +
                                    std::strerror(c.error) + "): a second program on this tree is not kept out.\r\n"),
                  1u)
            << log;
        EXPECT_EQ(count_of(log, "could not be locked"), 1u) << log;
    }
}

TEST_F(startup_fixture, missing_memory_shows_the_five_texts_and_waits_for_a_key)
{
    const arena_buffer failing[] = {arena_buffer::sky_cell_list, arena_buffer::grid_b, arena_buffer::frame_buffer};
    for (arena_buffer which : failing) {
        headless_reset();
        headless_set_program_path(tree.path("bin/kestro"));
        arena_fail_allocation(which);
        headless_key(0, 'q');
        EXPECT_NE(kestro_main(), 0);
        EXPECT_EQ(headless_text_output(), "\nNot enough free conventional memory to run."
                                          "\nType MEM and hit ENTER to check it out."
                                          "\nA lot of free conventional memory is needed to run Kestro.\n"
                                          "\nSee troubleshooting.txt.\n"
                                          "Press any key to exit.\n");
        EXPECT_FALSE(key_waiting());  // the key was taken
        EXPECT_TRUE(headless_mode_changes().empty());
        EXPECT_FALSE(tree.exists("ZEBdebug.log"));
    }
}

TEST_F(startup_fixture, without_the_pack_the_hull_does_not_load)
{
    fs::remove(tree.path("data/supports.qxt"));
    tree.write("data/Surface.BIN", std::string(45, '\0'));
    auto before = files();
    EXPECT_EQ(kestro_main(), 1);
    EXPECT_EQ(headless_text_output(), "\nLoad error.\nPress any key to exit.\n");
    EXPECT_TRUE(headless_mode_changes().empty());
    EXPECT_EQ(files(), before);
}

TEST_F(startup_fixture, a_tree_without_data_is_reported)
{
    fs::remove_all(tree.path("data"));
    EXPECT_EQ(kestro_main(), 1);
    EXPECT_NE(headless_text_output().find("data directory"), std::string::npos);
    EXPECT_TRUE(headless_text_output().ends_with("\nLoad error.\nPress any key to exit.\n")) << headless_text_output();
    // Nor is the folder's lock reported again.
    EXPECT_FALSE(tree.exists("ZEBdebug.log") && tree.read("ZEBdebug.log").find("could not be locked") != std::string::npos);
}

// The shut-down's save in a run that keeps a saved game it could not use.
const std::string WITHHELD_SAVE =
    "..\\DATA\\Current.BIN could not be used and is kept as it is; this run's game is not saved.";

// What the run's save says about the file afterwards.
enum class later_save : uint8_t { none, game_state, surface_position, restart_marker };

struct special_file_case {
    const char* relative;
    const char* logged_name;
    bool starts;  // the run reaches the frame loop
    later_save save;
};

const special_file_case CASES[] = {
    {"data/Current.BIN", "..\\DATA\\Current.BIN", true, later_save::game_state},
    {"data/Surface.BIN", "..\\DATA\\Surface.BIN", true, later_save::surface_position},
    {"data/restart.txt", "..\\data\\restart.txt", true, later_save::restart_marker},
    // Without its pack the program cannot start, missing or not.
    {"data/supports.qxt", "..\\data\\supports.qxt", false, later_save::none},
};

// A FIFO or a folder under the name of a file the program reads: the start
// goes on as without the file, says so once in the debug log, leaves it
// where it is, and a save that would have to replace it reports its failure
// (for the game state: withheld, and the run ends with status 2).
TEST_F(startup_fixture, a_fifo_or_folder_is_missing_to_the_start_kept_and_never_saved_over)
{
    for (const special_file_case& c : CASES) {
        for (bool fifo : {true, false}) {
            const std::string what = std::string(c.relative) + (fifo ? " as a FIFO" : " as a folder");
            SetUp();
            debug_log_reset();
            const std::string path = tree.path(c.relative);
            fs::remove(path);
            ASSERT_TRUE(make_fifo_or_folder(path, fifo)) << what;
            // The shut-down would write the marker.
            restart_requested = c.save == later_save::restart_marker ? 1 : 0;
            headless_key(2, KEY_ESC);
            int ended = -1;
            // The withheld save of the game state is shown until a key.
            if (c.save == later_save::game_state)
                headless_key(3, ' ');
            EXPECT_FALSE(held_by_fifo(path, [&] { ended = kestro_main(); })) << what;
            EXPECT_EQ(ended, !c.starts ? 1 : c.save == later_save::game_state ? 2 : 0) << what;
            EXPECT_STRNE(status_line_long, "RESTARTED") << what;

            EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what << " is gone";

            const std::string log = tree.exists("ZEBdebug.log") ? tree.read("ZEBdebug.log") : "";
            const std::string missing = std::string(c.logged_name) + " is not a regular file: treated as missing.";
            EXPECT_EQ(count_of(log, missing), 1u) << what << "\n" << log;
            switch (c.save) {
            case later_save::game_state:
                // The shut-down's save, on the screen and in the log.
                EXPECT_NE(headless_text_output().find(WITHHELD_SAVE), std::string::npos) << what;
                EXPECT_EQ(count_of(log, WITHHELD_SAVE), 1u) << what << "\n" << log;
                EXPECT_FALSE(key_waiting()) << what;
                break;
            case later_save::surface_position:
                EXPECT_FALSE(held_by_fifo(path, [&] { EXPECT_FALSE(write_surface_file()) << what; })) << what;
                EXPECT_NE(tree.read("ZEBdebug.log").find("Surface.BIN could not be written"), std::string::npos)
                    << what;
                break;
            case later_save::restart_marker:
                EXPECT_NE(log.find("..\\data\\restart.txt is not a regular file: not written."), std::string::npos)
                    << what << "\n" << log;
                break;
            case later_save::none:
                break;
            }
            EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what << " is gone after the save";
            // Whatever a failing case left, the next one starts clean.
            fs::remove_all(path);
            fs::remove(tree.path("ZEBdebug.log"));
        }
    }
}

// A saved game, a surface position and a restart marker that are there but
// cannot be read (an ordinary user's missing read permission: injected
// beneath the open, as root reads every file, and met for real by an
// ordinary user): the start goes on as without them and says why once, and
// neither the run nor its shut-down replaces, empties or removes them; the
// save that would have to replace the game state reports its failure.
struct unreadable_case {
    const char* relative;
    const char* logged_name;
    std::string bytes;
    later_save save;
};

std::string a_saved_game()
{
    std::string record = record_bytes(DEFAULT_RECORD_HEX);
    put_le(record, 6, int8_t{77});                // lithium
    put_le(record, 235, 123456.0);                // game_time
    put_le(record, 250, std::string("CAST A:_"));  // the console line
    put_le(record, 245, int8_t{7});
    return record;
}

std::string a_surface_position()
{
    std::string bytes(SURFACE_FILE_BYTES, '\0');
    bytes[0] = 100;  // longitude 100, latitude 60
    bytes[2] = 60;
    bytes[10] = 7;
    return bytes;
}

const unreadable_case UNREADABLE[] = {
    {"data/Current.BIN", "..\\DATA\\Current.BIN", a_saved_game(), later_save::game_state},
    {"data/Surface.BIN", "..\\DATA\\Surface.BIN", a_surface_position(), later_save::surface_position},
    {"data/restart.txt", "..\\data\\restart.txt", "Y", later_save::restart_marker},
};

TEST_F(startup_fixture, a_file_that_cannot_be_read_is_missing_to_the_start_kept_and_never_saved_over)
{
    for (bool ordinary_user : {false, true}) {
        for (const unreadable_case& c : UNREADABLE) {
            SCOPED_TRACE(std::string(c.relative) + (ordinary_user ? " as an ordinary user, mode 000" : " injected"));
            SetUp();
            debug_log_reset();
            tree.write(c.relative, c.bytes);
            restart_requested = c.save == later_save::restart_marker ? 1 : 0;
            headless_key(2, KEY_ESC);
            if (c.save == later_save::game_state)
                headless_key(3, ' ');
            int ended = -1;
            if (ordinary_user) {
                // Met for real, as a player who is not root meets it.
                ASSERT_EQ(0, chmod(tree.path(c.relative).c_str(), 0));
                ended = run_as_ordinary_user(tree, [] { return kestro_main(); });
                ASSERT_EQ(0, chmod(tree.path(c.relative).c_str(), 0644));
            } else {
                file_hook_inject_open_failure(tree.path(c.relative).c_str(), EACCES);
                ended = kestro_main();
                EXPECT_STRNE(status_line_long, "RESTARTED");
            }
            // A run that keeps its saved game unused ends unsaved.
            EXPECT_EQ(ended, c.save == later_save::game_state ? 2 : 0);
            const std::string log = tree.exists("ZEBdebug.log") ? tree.read("ZEBdebug.log") : "";
            EXPECT_EQ(
                count_of(log, std::string(c.logged_name) + " cannot be opened (Permission denied): treated as missing."),
                1u)
                << log;
            switch (c.save) {
            case later_save::game_state:
                EXPECT_EQ(count_of(log, WITHHELD_SAVE), 1u) << log;
                break;
            case later_save::surface_position:
                EXPECT_EQ(count_of(log, "..\\DATA\\Surface.BIN cannot be opened (Permission denied): not removed."),
                          1u)
                    << log;
                break;
            case later_save::restart_marker:
                EXPECT_EQ(count_of(log, "..\\data\\restart.txt cannot be opened (Permission denied): not written."),
                          1u)
                    << log;
                break;
            case later_save::none:
                break;
            }
            if (!ordinary_user && c.save == later_save::surface_position) {
                // A save on foot would have to replace it.
                EXPECT_FALSE(write_surface_file());
                EXPECT_NE(tree.read("ZEBdebug.log").find("Surface.BIN could not be written"), std::string::npos);
            }
            file_hook_clear_open_failures();
            EXPECT_EQ(tree.read(c.relative), c.bytes);
            EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
            restart_requested = 0;
        }
    }
}

// A player who quit on foot left a surface position beside the saved game.
// With the saved game unreadable the run starts as a new player, without a
// local target; the position is not stale for all that: neither the start
// nor the shut-down removes it. Injected as root, and met for real as an
// ordinary user.
TEST_F(startup_fixture, a_surface_position_saved_with_an_unreadable_game_is_kept_for_it)
{
    for (bool ordinary_user : {false, true}) {
        SCOPED_TRACE(ordinary_user ? "as an ordinary user" : "injected");
        SetUp();
        debug_log_reset();
        tree.write("data/Current.BIN", a_saved_game());
        tree.write("data/Surface.BIN", a_surface_position());
        headless_key(2, KEY_ESC);
        headless_key(3, ' ');
        capsule_counter = 0;
        int ended = -1;
        if (ordinary_user) {
            ASSERT_EQ(0, chmod(tree.path("data/Current.BIN").c_str(), 0));
            ended = run_as_ordinary_user(tree, [] { return kestro_main(); });
            ASSERT_EQ(0, chmod(tree.path("data/Current.BIN").c_str(), 0644));
        } else {
            file_hook_inject_open_failure(tree.path("data/Current.BIN").c_str(), EACCES);
            ended = kestro_main();
            file_hook_clear_open_failures();
            // No capsule climbs back from a visit that is not this run's.
            EXPECT_EQ(capsule_counter, 0);
        }
        EXPECT_EQ(ended, 2);
        if (!ordinary_user) {
            // A landing in this run and a quit on foot would put this run's
            // position beside the saved game: refused.
            status_line_priority = 0;
            EXPECT_FALSE(quit_on_foot());
            EXPECT_STREQ(status_line_long, "CANNOT SAVE POSITION");
        }
        EXPECT_EQ(tree.read("data/Current.BIN"), a_saved_game());
        EXPECT_EQ(tree.read("data/Surface.BIN"), a_surface_position());
        const std::string log = tree.read("ZEBdebug.log");
        EXPECT_EQ(count_of(log, "..\\DATA\\Surface.BIN is kept for the saved game that could not be used."), 1u) << log;
        fs::remove(tree.path("ZEBdebug.log"));
    }
}

// A damaged saved game that cannot be moved aside (every name to keep it
// under is taken) stays where it is, as an unreadable one does: the start
// says so on a screen that says a key goes on, the run starts as a new
// player, and no save of the run replaces it or the surface position saved
// with it.
TEST_F(startup_fixture, a_damaged_game_that_cannot_be_moved_aside_is_kept_and_never_saved_over)
{
    const std::string damaged = a_saved_game().substr(0, 435);
    tree.write("data/Current.BIN", damaged);
    tree.write("data/Surface.BIN", a_surface_position());
    for (int n = 1; n < 100; ++n)
        tree.write("data/Current.BIN.damaged" + (n == 1 ? std::string() : "." + std::to_string(n)), "earlier");
    headless_key(0, ' ');  // the report at load
    headless_key(2, KEY_ESC);
    headless_key(3, ' ');  // the withheld save's report
    EXPECT_EQ(kestro_main(), 2);
    EXPECT_EQ(tree.read("data/Current.BIN"), damaged);
    EXPECT_EQ(tree.read("data/Surface.BIN"), a_surface_position());
    EXPECT_EQ(tree.read("data/Current.BIN.damaged.99"), "earlier");
    EXPECT_FALSE(tree.exists("data/Current.BIN.damaged.100"));
    const std::string said = "..\\DATA\\Current.BIN is damaged (435 bytes, 436 expected) and was not used; it could "
                             "not be moved aside (File exists) and stays, so this run does not save.";
    EXPECT_NE(headless_text_output().find(said + "\nPress any key to continue.\n"), std::string::npos)
        << headless_text_output();
    const std::string log = tree.read("ZEBdebug.log");
    EXPECT_EQ(count_of(log, said), 1u) << log;
    EXPECT_EQ(count_of(log, WITHHELD_SAVE), 1u) << log;
    // A landing in this run, and a quit on foot: the position is refused.
    status_line_priority = 0;
    EXPECT_FALSE(quit_on_foot());
    EXPECT_STREQ(status_line_long, "CANNOT SAVE POSITION");
    EXPECT_EQ(tree.read("data/Surface.BIN"), a_surface_position());
    EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
}

// A damaged saved game moved aside takes the surface position saved with
// it along, under its own ending, and the log says where: the run that
// starts anew has no local target and would drop the position as stale.
// Where the position cannot be moved it stays, and no save or shut-down of
// the run replaces or removes it.
TEST_F(startup_fixture, a_position_saved_with_a_damaged_game_goes_aside_with_it)
{
    struct aside_case {
        const char* what;
        int earlier_games;      // Current.BIN.damaged... there before
        int earlier_positions;  // Surface.BIN.damaged... there before
        const char* game_kept;
        const char* position_kept;  // null: it stays
    };
    const aside_case cases[] = {
        {"first", 0, 0, "data/Current.BIN.damaged", "data/Surface.BIN.damaged"},
        // The numbers pair the position with its game, not with the first
        // free name.
        {"beside an earlier game", 1, 0, "data/Current.BIN.damaged.2", "data/Surface.BIN.damaged.2"},
        {"every name taken", 0, 99, "data/Current.BIN.damaged", nullptr},
    };
    const auto kept_name = [](const char* file, int n) {
        return std::string("data/") + file + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
    };
    const std::string damaged = a_saved_game().substr(0, 435);
    for (const aside_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        debug_log_reset();
        for (const auto& entry : fs::directory_iterator(tree.path("data")))
            if (entry.path().filename().string().find(".damaged") != std::string::npos)
                fs::remove(entry.path());
        tree.write("data/Current.BIN", damaged);
        tree.write("data/Surface.BIN", a_surface_position());
        for (int n = 1; n <= c.earlier_games; ++n)
            tree.write(kept_name("Current.BIN", n), "an earlier game");
        for (int n = 1; n <= c.earlier_positions; ++n)
            tree.write(kept_name("Surface.BIN", n), "an earlier position");
        headless_key(0, ' ');  // the damaged game's report
        headless_key(2, KEY_ESC);
        EXPECT_EQ(kestro_main(), 0);
        EXPECT_EQ(tree.read(c.game_kept), damaged);
        EXPECT_EQ(tree.read("data/Current.BIN").size(), 436u);
        const std::string log = tree.read("ZEBdebug.log");
        if (c.position_kept != nullptr) {
            EXPECT_EQ(tree.read(c.position_kept), a_surface_position());
            EXPECT_FALSE(tree.exists("data/Surface.BIN"));
            EXPECT_EQ(log.find("cannot be landed on"), std::string::npos) << log;
            const std::string kept = std::string("..\\DATA\\") + (c.position_kept + 5);
            EXPECT_EQ(count_of(log, "..\\DATA\\Surface.BIN was saved with the damaged game and was kept beside it as " +
                                        kept + "."),
                      1u)
                << log;
        } else {
            EXPECT_EQ(tree.read("data/Surface.BIN"), a_surface_position());
            EXPECT_EQ(count_of(log, "..\\DATA\\Surface.BIN was saved with the damaged game and could not be moved "
                                    "aside (File exists); it stays as it is."),
                      1u)
                << log;
            EXPECT_EQ(count_of(log, "..\\DATA\\Surface.BIN is kept for the saved game that could not be used."), 1u)
                << log;
            // A landing in this run, and a quit on foot: the position is
            // refused.
            status_line_priority = 0;
            EXPECT_FALSE(quit_on_foot());
            EXPECT_EQ(tree.read("data/Surface.BIN"), a_surface_position());
        }
        for (int n = 1; n <= c.earlier_positions; ++n)
            EXPECT_EQ(tree.read(kept_name("Surface.BIN", n)), "an earlier position");
    }
}

// The start-up empties the module x's watchdog files, its own regular files
// (through a link, the file it leads to; the link stays). What else stands
// under their names or behind their links, or a file that cannot be read,
// is the player's: kept, and said once in the log. A link that leads
// nowhere has nothing to remove and stays without a word.
TEST_F(startup_fixture, the_start_removes_only_the_watchdogs_regular_files_and_links)
{
    enum class kind : uint8_t { file, link, dangling_link, link_to_fifo, fifo, folder, unreadable };
    struct watch_case {
        kind k;
        const char* name;
        bool name_kept;
        const char* logged;  // after the file's name
    };
    const watch_case cases[] = {
        {kind::file, "file", false, nullptr},
        {kind::link, "link to a file", true, nullptr},
        {kind::dangling_link, "link to nothing", true, nullptr},
        {kind::link_to_fifo, "link to a FIFO", true, " is not a regular file: not removed."},
        {kind::fifo, "FIFO", true, " is not a regular file: not removed."},
        {kind::folder, "folder", true, " is not a regular file: not removed."},
        {kind::unreadable, "unreadable file", true, " cannot be opened (Permission denied): not removed."},
    };
    for (const char* file : {"x.txt", "xbuff.txt"}) {
        for (const watch_case& c : cases) {
            const std::string relative = std::string("data/") + file;
            SCOPED_TRACE(relative + " as a " + c.name);
            SetUp();
            debug_log_reset();
            const std::string path = tree.path(relative);
            const std::string target = tree.path("data/target.txt");
            switch (c.k) {
            case kind::file: tree.write(relative, "watch"); break;
            case kind::link:
                tree.write("data/target.txt", "watch");
                ASSERT_EQ(0, symlink("target.txt", path.c_str()));
                break;
            case kind::dangling_link: ASSERT_EQ(0, symlink("gone.txt", path.c_str())); break;
            case kind::link_to_fifo:
                ASSERT_TRUE(make_fifo_or_folder(target, true));
                ASSERT_EQ(0, symlink("target.txt", path.c_str()));
                break;
            case kind::fifo: ASSERT_TRUE(make_fifo_or_folder(path, true)); break;
            case kind::folder: ASSERT_TRUE(make_fifo_or_folder(path, false)); break;
            case kind::unreadable:
                tree.write(relative, "watch");
                file_hook_inject_open_failure(path.c_str(), EACCES);
                break;
            }
            const bool linked = c.k == kind::link || c.k == kind::dangling_link || c.k == kind::link_to_fifo;
            headless_key(1, KEY_ESC);
            EXPECT_FALSE(held_by_fifo(c.k == kind::link_to_fifo ? target : path,
                                      [] { EXPECT_EQ(kestro_main(), 0); }));
            file_hook_clear_open_failures();
            struct stat st;
            EXPECT_EQ(lstat(path.c_str(), &st) == 0, c.name_kept);
            EXPECT_EQ(fs::is_symlink(path), linked);
            const std::string log = tree.exists("ZEBdebug.log") ? tree.read("ZEBdebug.log") : "";
            if (c.logged != nullptr)
                EXPECT_EQ(count_of(log, std::string("..\\data\\") + file + c.logged), 1u) << log;
            else
                EXPECT_EQ(log.find(std::string("..\\data\\") + file), std::string::npos) << log;
            switch (c.k) {
            case kind::fifo: EXPECT_TRUE(fifo_or_folder_kept(path, true)); break;
            case kind::link_to_fifo: EXPECT_TRUE(fifo_or_folder_kept(target, true)); break;
            case kind::folder: EXPECT_TRUE(fifo_or_folder_kept(path, false)); break;
            case kind::unreadable: EXPECT_EQ(tree.read(relative), "watch"); break;
            case kind::link: EXPECT_FALSE(fs::exists(fs::symlink_status(target))); break;
            default: break;
            }
            fs::remove_all(path);
            fs::remove(target);
            fs::remove(tree.path("ZEBdebug.log"));
        }
    }
}

// The player's links stay links whatever the start does through them: a
// damaged saved game behind one is kept aside beside the file it leads to
// (the log names where it went), and so is the surface position saved with
// it, behind its own link; the shut-down's save writes through the game's
// link; the restart marker behind a link is removed where it leads.
TEST_F(startup_fixture, a_start_keeps_aside_and_removes_through_links_and_the_links_stay)
{
    fs::create_directory(tree.path("saves"));
    const std::string saves = fs::canonical(tree.path("saves")).string();
    struct linked_file {
        const char* name;
        std::string leads_to;
        const char* file;
        std::string bytes;
    };
    const linked_file links[] = {
        {"data/Current.BIN", saves + "/game.bin", "saves/game.bin", a_saved_game().substr(0, 300)},
        // Too short for a landing site, but the damaged game's all the same.
        {"data/Surface.BIN", "../saves/position.bin", "saves/position.bin", "xy"},
        {"data/restart.txt", "marker.txt", "data/marker.txt", "Y"},
    };
    for (const linked_file& l : links) {
        ASSERT_EQ(0, symlink(l.leads_to.c_str(), tree.path(l.name).c_str()));
        tree.write(l.file, l.bytes);
    }
    headless_key(0, ' ');  // the damaged game's report
    headless_key(2, KEY_ESC);
    EXPECT_EQ(kestro_main(), 0);
    for (const linked_file& l : links) {
        ASSERT_TRUE(fs::is_symlink(tree.path(l.name))) << l.name;
        EXPECT_EQ(fs::read_symlink(tree.path(l.name)).string(), l.leads_to);
    }
    EXPECT_EQ(tree.read("saves/game.bin.damaged"), links[0].bytes);
    EXPECT_EQ(tree.read("saves/game.bin").size(), 436u);
    EXPECT_FALSE(tree.exists("data/Current.BIN.damaged"));
    EXPECT_FALSE(tree.exists("saves/position.bin"));
    EXPECT_EQ(tree.read("saves/position.bin.damaged"), links[1].bytes);
    EXPECT_FALSE(tree.exists("data/marker.txt"));
    EXPECT_STREQ(status_line_long, "RESTARTED");
    const std::string log = tree.read("ZEBdebug.log");
    EXPECT_EQ(count_of(log, "..\\DATA\\Current.BIN is damaged (300 bytes, 436 expected) and was not used; it was kept "
                            "as " + saves + "/game.bin.damaged."),
              1u)
        << log;
    EXPECT_EQ(count_of(log, "..\\DATA\\Surface.BIN was saved with the damaged game and was kept beside it as " + saves +
                                "/position.bin.damaged."),
              1u)
        << log;
}

// The start clears what saves killed before their end left behind (the
// temporaries of the saved game, of the surface position and of the parts
// of a wide picture); what is not a save's temporary stays. Only with the
// data folder's lock held: without it, a second program on the tree may be
// writing any of them, and nothing is touched.
TEST_F(startup_fixture, the_start_clears_temporaries_of_killed_saves_with_the_lock_held)
{
    const char* const killed[] = {"data/Current.BIN.tmp.4242", "data/Surface.BIN.tmp.17",
                                  "GALLERY/WIDE9997.BMP.tmp.3", "GALLERY/WIDE9998.BMP.tmp.4",
                                  "GALLERY/WIDE9999.BMP.tmp.5"};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "the lock held" : "no lock to be had");
        SetUp();
        for (const char* f : killed)
            tree.write(f, "killed");
        tree.write("data/notes.txt.tmp.5", "the player's");
        tree.write("GALLERY/00000001.BMP.tmp.5", "the player's");
        headless_key(1, KEY_ESC);
        plat_tree_lock_injected_error = held ? 0 : ENOLCK;
        EXPECT_EQ(kestro_main(), 0);
        plat_tree_lock_injected_error = 0;
        for (const char* f : killed)
            EXPECT_EQ(tree.exists(f), !held) << f;
        EXPECT_EQ(tree.read("data/notes.txt.tmp.5"), "the player's");
        EXPECT_EQ(tree.read("GALLERY/00000001.BMP.tmp.5"), "the player's");
    }
}

// The same withheld save when the player leaves by closing the window or by
// a signal: nobody is there to press a key, so the quit itself ends the
// report's wait and the program leaves with the report in the log.
TEST_F(startup_fixture, a_quit_does_not_wait_for_a_key_on_a_failed_save)
{
    for (bool fifo : {true, false}) {
        const std::string what = fifo ? "a FIFO" : "a folder";
        SetUp();
        debug_log_reset();
        const std::string path = tree.path("data/Current.BIN");
        ASSERT_TRUE(make_fifo_or_folder(path, fifo)) << what;
        headless_quit_at(2);
        // A key typed long after the quit: a wait that held on would take it.
        headless_key(500, 'k');
        int ended = -1;
        EXPECT_FALSE(held_by_fifo(path, [&] { ended = kestro_main(); })) << what;
        EXPECT_EQ(ended, 2) << what;
        EXPECT_EQ(count_of(tree.read("ZEBdebug.log"), WITHHELD_SAVE), 1u) << what;
        EXPECT_NE(headless_text_output().find(WITHHELD_SAVE), std::string::npos) << what;
        EXPECT_FALSE(key_waiting()) << what;
        headless_advance_ticks(500);
        ASSERT_TRUE(key_waiting()) << what << ": the wait took the later key";
        EXPECT_EQ(read_key(), 'k') << what;
        EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what;
        ASSERT_TRUE(remove_fifo_or_folder(path, fifo)) << what;
    }
}

// However the player leaves (Esc, or the window closed or a signal), a run
// whose save at the end fails, or is withheld for a saved game the run could
// not use, ends with status 2, not as a run that saved; its report waits for
// a key only when nobody has asked to leave.
TEST_F(startup_fixture, a_run_that_ends_unsaved_ends_with_status_2)
{
    enum class save_end : uint8_t { saved, failed, withheld };
    struct end_case {
        const char* what;
        save_end save;
        bool by_quit;
        int status;
    };
    const end_case cases[] = {
        {"saved, Esc", save_end::saved, false, 0},
        {"saved, a quit", save_end::saved, true, 0},
        {"failed, Esc", save_end::failed, false, 2},
        {"failed, a quit", save_end::failed, true, 2},
        {"withheld, Esc", save_end::withheld, false, 2},
        {"withheld, a quit", save_end::withheld, true, 2},
    };
    const std::string failed = "The game state could not be saved to ..\\DATA\\Current.BIN (No space left on device); the file "
                               "there is as it was.";
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        debug_log_reset();
        tree.write("data/Current.BIN", a_saved_game());
        if (c.save == save_end::failed)
            file_hook_replace_injected_fault = file_hook_replace_fault::write;
        if (c.save == save_end::withheld)
            file_hook_inject_open_failure(tree.path("data/Current.BIN").c_str(), EACCES);
        if (c.by_quit) {
            headless_quit_at(2);
        } else {
            headless_key(2, KEY_ESC);
            headless_key(3, ' ');  // for the report
        }
        EXPECT_EQ(kestro_main(), c.status);
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        file_hook_clear_open_failures();
        const std::string log = tree.exists("ZEBdebug.log") ? tree.read("ZEBdebug.log") : "";
        EXPECT_EQ(count_of(log, failed), c.save == save_end::failed ? 1u : 0u) << log;
        EXPECT_EQ(count_of(log, WITHHELD_SAVE), c.save == save_end::withheld ? 1u : 0u) << log;
        if (c.save != save_end::saved) {
            EXPECT_EQ(tree.read("data/Current.BIN"), a_saved_game());
            EXPECT_EQ(count_of(headless_text_output(), "Press any key to continue."), 1u) << headless_text_output();
            // The report's wait took the space, or ended at the quit.
            EXPECT_FALSE(key_waiting());
        }
        fs::remove(tree.path("ZEBdebug.log"));
    }
}

} // namespace
