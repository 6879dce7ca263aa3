#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/game_files.h"
#include "engine/status_line.h"
#include "platform/file_changes.h"
#include "platform/file_test_hooks.h"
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

// A change that is not made says why in its one line: a full drive is not
// a file that cannot be opened, and a file of another user, or a link to
// one, is named as such.
TEST_F(game_files_fixture, a_change_not_made_says_its_cause)
{
    namespace fs = std::filesystem;
    struct cause_case {
        const char* what;
        std::function<void()> set_up;
        bool removal;
        std::string line;
        bool needs_root;
    };
    const char* const name = "..\\DATA\\Current.BIN";
    const std::string real = tree.path("data/real.bin");
    const cause_case cases[] = {
        {"a full drive", [] { file_hook_replace_injected_fault = file_hook_replace_fault::write; }, false,
         "..\\DATA\\Current.BIN could not be written (No space left on device): the file there is as it was.",
         false},
        {"a failing rename", [] { file_hook_replace_injected_fault = file_hook_replace_fault::rename; }, false,
         "..\\DATA\\Current.BIN could not be replaced (Input/output error): the file there is as it was.", false},
        {"a folder at the name", [this] {
             fs::remove(tree.path("data/Current.BIN"));
             fs::create_directory(tree.path("data/Current.BIN"));
         }, false,
         "..\\DATA\\Current.BIN is not a regular file: not written.", false},
        {"a file that cannot be read",
         [this] { file_hook_inject_open_failure(tree.path("data/Current.BIN").c_str(), EACCES); }, true,
         "..\\DATA\\Current.BIN cannot be opened (Permission denied): not removed.", false},
        {"another user's file", [this] { ASSERT_EQ(0, chown(tree.path("data/Current.BIN").c_str(), 1, 1)); }, true,
         "..\\DATA\\Current.BIN belongs to another user: not removed.", true},
        {"a link to another user's file",
         [&] {
             fs::remove(tree.path("data/Current.BIN"));
             tree.write("data/real.bin", "theirs");
             ASSERT_EQ(0, chown(real.c_str(), 1, 1));
             ASSERT_EQ(0, symlink("real.bin", tree.path("data/Current.BIN").c_str()));
             ASSERT_EQ(0, lchown(tree.path("data/Current.BIN").c_str(), 65534, 65534));
         },
         false,
         "..\\DATA\\Current.BIN is a link to ../data/real.bin, a file that is not the link owner's: the link is "
         "left as it is, not written.",
         true},
    };
    for (const cause_case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && geteuid() != 0)
            continue;
        SetUp();
        fs::remove_all(tree.path("data"));
        fs::create_directory(tree.path("data"));
        fs::remove(tree.path("ZEBdebug.log"));
        tree.write("data/Current.BIN", "old");
        c.set_up();
        errno = 0;
        if (c.removal) {
            EXPECT_NE(game_file_remove(name), 0);
        } else {
            EXPECT_FALSE(game_file_replace(name, "new", 3));
        }
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        file_hook_clear_open_failures();
        EXPECT_EQ(log(), c.line + "\r\n");
    }
}

} // namespace
