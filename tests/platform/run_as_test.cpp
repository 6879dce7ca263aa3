// Who the program runs as: root on another user's tree becomes that user
// for good; root on root's tree, and anyone else, stays who they are.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/run_as.h"
#include "support/test_support.h"

namespace {

// Runs step in a child process (the change of user cannot be undone) and
// gives its exit status, or -1.
int in_child(const std::function<int()>& step)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(step());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(run_as, root_on_another_users_tree_becomes_that_user_for_good)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root changes user";
    temp_game_tree tree;
    ASSERT_EQ(0, chown(tree.root.c_str(), 65534, 65534));
    ASSERT_EQ(0, chown(tree.path("data").c_str(), 65534, 65534));
    const int result = in_child([&] {
        std::string who;
        int error = 0;
        if (plat_run_as_tree_owner(tree.path("data"), tree.root, who, error) != plat_run_as_result::tree_owner)
            return 1;
        if (who != "nobody" || getuid() != 65534 || geteuid() != 65534 || getgid() != 65534 || getegid() != 65534)
            return 2;
        // Root cannot be taken back.
        if (setuid(0) == 0 || seteuid(0) == 0)
            return 3;
        // What it makes is the user's.
        const std::string made = tree.path("data/made");
        const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_uid != 65534 || st.st_gid != 65534)
            return 4;
        close(fd);
        const char* user = std::getenv("USER");
        if (user == nullptr || std::strcmp(user, "nobody") != 0)
            return 5;
        return 0;
    });
    EXPECT_EQ(result, 0);
}

TEST(run_as, root_on_roots_tree_and_an_ordinary_user_stay_who_they_are)
{
    temp_game_tree tree;
    const uid_t before = geteuid();
    std::string who;
    int error = 0;
    // The test's own tree is the test's own user's.
    ASSERT_EQ(plat_run_as_tree_owner(tree.path("data"), tree.root, who, error), plat_run_as_result::unchanged);
    EXPECT_EQ(geteuid(), before);
    if (geteuid() != 0)
        return;
    // An ordinary user on another user's tree: nothing to become.
    ASSERT_EQ(0, chown(tree.path("data").c_str(), 1, 1));
    const int result = in_child([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return 9;
        std::string name;
        int why = 0;
        return plat_run_as_tree_owner(tree.path("data"), tree.root, name, why) == plat_run_as_result::unchanged &&
                       geteuid() == 65534
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
}

} // namespace
