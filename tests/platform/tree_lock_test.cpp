// The game tree's lock: one program at a time on a tree.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/command.h"
#include "platform/headless.h"
#include "platform/tree_lock.h"
#include "support/test_support.h"

namespace {

// The lock conflicts between two open descriptions of the root even within
// one process: a second lock taken here stands for a second program.
struct tree_lock_fixture : ::testing::Test {
    temp_game_tree tree;

    void SetUp() override
    {
        headless_reset();
        headless_set_program_path(tree.path("bin/kestro"));
    }
    void TearDown() override { headless_reset(); }

    std::string real_root() const
    {
        char resolved[PATH_MAX];
        return realpath(tree.root.c_str(), resolved) ? resolved : "";
    }
};

TEST_F(tree_lock_fixture, a_second_program_on_the_tree_finds_it_taken_until_the_first_is_gone)
{
    auto before = tree.snapshot();
    {
        plat_tree_lock first;
        ASSERT_EQ(plat_lock_game_tree(first), plat_tree_lock_result::held);
        EXPECT_EQ(first.root, real_root());
        // Another of the five programs: same tree, another name in bin/.
        headless_set_program_path(tree.path("bin/kestro-oo"));
        plat_tree_lock second;
        EXPECT_EQ(plat_lock_game_tree(second), plat_tree_lock_result::taken);
        // The refused one still names the tree, for its message.
        EXPECT_EQ(second.root, real_root());
    }
    plat_tree_lock after;
    EXPECT_EQ(plat_lock_game_tree(after), plat_tree_lock_result::held);
    // Nothing was made in the tree to hold the lock.
    EXPECT_EQ(temp_game_tree::changes(before, tree.snapshot()), "");
}

TEST_F(tree_lock_fixture, two_trees_are_locked_side_by_side)
{
    temp_game_tree other;
    plat_tree_lock first, second;
    headless_set_program_path(tree.path("bin/kestro"));
    ASSERT_EQ(plat_lock_game_tree(first), plat_tree_lock_result::held);
    headless_set_program_path(other.path("bin/kestro"));
    EXPECT_EQ(plat_lock_game_tree(second), plat_tree_lock_result::held);
}

// A tree whose root cannot be opened is no proof that another program runs
// there: the program runs unguarded, and so does a second one.
TEST_F(tree_lock_fixture, a_root_that_cannot_be_opened_leaves_the_tree_unguarded)
{
    headless_set_program_path(tree.path("gone/bin/kestro"));
    plat_tree_lock first, second;
    EXPECT_EQ(plat_lock_game_tree(first), plat_tree_lock_result::unavailable);
    EXPECT_EQ(plat_lock_game_tree(second), plat_tree_lock_result::unavailable);
    EXPECT_EQ(first.fd, -1);
}

// A process the game started and that is still running once the game has
// gone (a module that left something behind, a program the game ran)
// must not keep the next start out.
TEST_F(tree_lock_fixture, a_process_the_game_started_does_not_hold_the_tree)
{
    // Each starts a process that lingers and gives its number.
    struct start_case {
        const char* what;
        std::function<pid_t()> start;
    };
    const std::string note = tree.path("bin/lingering.txt");
    const start_case cases[] = {
        {"a module that leaves a process behind",
         [&] {
             const std::string bin = tree.path("bin");
             plat_command_result r = plat_run_command("sleep 30 >/dev/null 2>&1 & echo $! > lingering.txt",
                                                      bin.c_str(), nullptr, plat_command_kind::typed);
             if (!r.started || r.status != 0)
                 return pid_t{-1};
             return static_cast<pid_t>(std::atol(tree.read("bin/lingering.txt").c_str()));
         }},
        {"a program executed straight from the game",
         [] {
             // The pipe closes on the exec: once it reads as closed, the
             // new program runs with what it kept across the exec.
             int exec_done[2];
             if (pipe2(exec_done, O_CLOEXEC) != 0)
                 return pid_t{-1};
             const pid_t child = fork();
             if (child == 0) {
                 execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
                 _exit(127);
             }
             close(exec_done[1]);
             char byte;
             while (child > 0 && read(exec_done[0], &byte, 1) > 0) {
             }
             close(exec_done[0]);
             return child;
         }},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t lingering = -1;
        {
            plat_tree_lock game;
            ASSERT_EQ(plat_lock_game_tree(game), plat_tree_lock_result::held);
            lingering = c.start();
            ASSERT_GT(lingering, 0);
        }
        ASSERT_EQ(kill(lingering, 0), 0) << "the process did not linger";
        plat_tree_lock next;
        EXPECT_EQ(plat_lock_game_tree(next), plat_tree_lock_result::held);
        kill(lingering, SIGKILL);
        // The executed one is this process's child; the module's went to
        // whoever adopts orphans.
        waitpid(lingering, nullptr, 0);
    }
}

} // namespace
