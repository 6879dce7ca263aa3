#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/game_files.h"
#include "engine/status_line.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

struct game_files_fixture : ::testing::Test {
    temp_game_tree tree;
    void SetUp() override
    {
        headless_reset();
        ASSERT_EQ(0, chdir(tree.path("bin").c_str()));
        debug_log_reset();
    }
    std::string log() const { return tree.exists("ZEBdebug.log") ? tree.read("ZEBdebug.log") : ""; }
};

size_t lines_of(const std::string& text) { return count_of(text, "\r\n"); }

// Files refused at every frame are reported once each; past the bound of
// names remembered, one line says that no more are reported, and the log
// stops growing however long the run.
TEST_F(game_files_fixture, refusals_are_reported_once_each_and_the_log_stops_at_the_bound)
{
    constexpr int NAMES = 20;
    auto name = [](int n) { return "..\\data\\f" + std::to_string(n) + ".txt"; };
    for (int n = 0; n < NAMES; ++n)
        std::filesystem::create_directory(tree.path("data/f" + std::to_string(n) + ".txt"));
    for (int frame = 0; frame < 50; ++frame) {
        for (int n = 0; n < NAMES; ++n) {
            errno = 0;
            EXPECT_EQ(game_file_open(name(n).c_str()), nullptr);
            EXPECT_EQ(errno, EINVAL);
        }
    }
    const std::string text = log();
    // 16 names, then the one line that says so.
    EXPECT_EQ(lines_of(text), 17u) << text;
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(count_of(text, name(n) + " is not a regular file: treated as missing.\r\n"), 1u) << n;
    EXPECT_EQ(count_of(text, "further refusals are not reported"), 1u) << text;
    EXPECT_EQ(text.find("f16.txt"), std::string::npos) << text;
    // A name already reported stays quiet, in the same use; a new run (a new
    // log) reports afresh.
    debug_log_reset();
    std::filesystem::remove(tree.path("ZEBdebug.log"));
    EXPECT_EQ(game_file_open(name(19).c_str()), nullptr);
    EXPECT_EQ(game_file_open(name(19).c_str()), nullptr);
    EXPECT_EQ(log(), name(19) + " is not a regular file: treated as missing.\r\n");
}

// The line of a failed removal says what failed: the file itself, or only
// its removal from a folder that allows none; a file that is not there is
// nothing to report, whatever the folder. Met as an ordinary user in a
// folder without write permission.
TEST_F(game_files_fixture, a_failed_removal_is_worded_by_what_failed_and_a_missing_file_is_not_reported)
{
    const int result = run_in_unwritable_data_folder(tree, [] {
        if (game_file_remove("..\\data\\x.txt") != -1)
            return 1;
        if (game_file_remove("..\\data\\missing.txt") != -1 || errno != ENOENT)
            return 2;
        if (game_file_remove("..\\data\\locked.txt") != -1)
            return 3;
        // Once each.
        game_file_remove("..\\data\\x.txt");
        game_file_remove("..\\data\\locked.txt");
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log(), "..\\data\\x.txt cannot be removed (Permission denied): it stays.\r\n"
                     "..\\data\\locked.txt cannot be opened (Permission denied): not removed.\r\n");
    EXPECT_EQ(tree.read("data/x.txt"), "command");
}

// A save over a file of another user is refused (it would take the file
// from them) and says so, once.
TEST_F(game_files_fixture, a_save_refused_over_another_users_file_says_whose_it_is)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's file is set up as root";
    tree.write("data/Current.BIN", "another user's game");
    const int result = run_as_ordinary_user(
        tree,
        [] {
            errno = 0;
            if (game_file_replace("..\\DATA\\Current.BIN", "mine", 4) || errno != EPERM)
                return 1;
            if (game_file_replace("..\\DATA\\Current.BIN", "mine", 4))
                return 2;
            return 0;
        },
        // 1 is a system user's number, nobody here.
        [&] { ASSERT_EQ(0, chown(tree.path("data/Current.BIN").c_str(), 1, 1)); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log(), "..\\DATA\\Current.BIN belongs to another user: not written.\r\n");
    EXPECT_EQ(tree.read("data/Current.BIN"), "another user's game");
}

} // namespace
