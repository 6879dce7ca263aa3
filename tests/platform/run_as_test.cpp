// Who the program runs as: root on another user's tree becomes that user
// for good; root on root's tree, and anyone else, stays who they are.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command.h"
#include "platform/headless.h"
#include "platform/run_as.h"
#include "platform/tree_lock.h"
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

// The user nobody of Debian's base system, a player; and two numbers of
// users a tree may name besides: a system user, and one without an
// account.
constexpr uid_t PLAYER = 65534;
constexpr uid_t THIRD = 1;
constexpr uid_t NO_ACCOUNT = 4242;

// The groups the process is in besides its own.
std::vector<gid_t> supplementary_groups()
{
    std::vector<gid_t> groups(256);
    const int n = getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return groups;
}

// Root, as the program finds it started under sudo, is in groups besides
// its own (disk, sudo): none may reach the user it becomes.
constexpr gid_t ROOTS_GROUPS[] = {0, 6, 27};

// The switch on a tree as the program makes it: the paths from the tree's
// lock, as the start takes them.
plat_run_as_result switch_on(const temp_game_tree& tree, std::string& who)
{
    headless_set_program_path(tree.path("bin/kestro"));
    plat_tree_lock lock;
    plat_lock_game_tree(lock);
    int error = 0;
    return plat_run_as_tree_owner(lock.data_in_tree, lock.root, who, error);
}

TEST(run_as, root_becomes_the_owner_with_their_groups_alone)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root changes user";
    temp_game_tree tree;
    ASSERT_EQ(0, chown(tree.root.c_str(), PLAYER, PLAYER));
    ASSERT_EQ(0, chown(tree.path("data").c_str(), PLAYER, PLAYER));
    const int result = in_child([&] {
        if (setgroups(std::size(ROOTS_GROUPS), ROOTS_GROUPS) != 0)
            return 9;
        std::string who;
        if (switch_on(tree, who) != plat_run_as_result::tree_owner)
            return 1;
        // nobody is in no group but their own.
        const std::vector<gid_t> groups = supplementary_groups();
        return groups == std::vector<gid_t>{PLAYER} && getgid() == PLAYER ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

// Who owns the tree is read from the tree, no link followed: the data
// folder as it stands there, or the tree's root folder where the data
// folder is missing or root's.
TEST(run_as, the_owner_is_read_from_the_tree_without_following_links)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root changes user";
    enum class data_kind : uint8_t { folder, link, missing };
    struct owner_case {
        const char* what;
        uid_t root_owner;
        data_kind data;
        uid_t data_owner;    // the folder, or the link itself
        uid_t target_owner;  // the folder a link leads to
        uid_t becomes;       // 0: stays root
    };
    const owner_case cases[] = {
        {"the player's link to a third user's folder", PLAYER, data_kind::link, PLAYER, THIRD, PLAYER},
        {"a data folder of root's in the player's tree", PLAYER, data_kind::folder, 0, 0, PLAYER},
        {"root's link to a third user's folder in the player's tree", PLAYER, data_kind::link, 0, THIRD, PLAYER},
        {"no data folder in the player's tree", PLAYER, data_kind::missing, 0, 0, PLAYER},
        {"root's link to the player's folder in root's tree", 0, data_kind::link, 0, PLAYER, 0},
        {"a data folder of root's in root's tree", 0, data_kind::folder, 0, 0, 0},
    };
    for (const owner_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_game_tree tree;
        const std::string data = tree.path("data");
        const std::string elsewhere = tree.path("GALLERY/elsewhere");
        ASSERT_EQ(0, rmdir(data.c_str()));
        ASSERT_EQ(0, chown(tree.root.c_str(), c.root_owner, c.root_owner));
        if (c.data == data_kind::folder) {
            ASSERT_EQ(0, mkdir(data.c_str(), 0755));
            ASSERT_EQ(0, chown(data.c_str(), c.data_owner, c.data_owner));
        } else if (c.data == data_kind::link) {
            ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
            ASSERT_EQ(0, chown(elsewhere.c_str(), c.target_owner, c.target_owner));
            ASSERT_EQ(0, symlink(elsewhere.c_str(), data.c_str()));
            ASSERT_EQ(0, lchown(data.c_str(), c.data_owner, c.data_owner));
        }
        const int result = in_child([&] {
            std::string who;
            const plat_run_as_result as = switch_on(tree, who);
            if (as != (c.becomes == 0 ? plat_run_as_result::unchanged : plat_run_as_result::tree_owner))
                return 1;
            return geteuid() == c.becomes && getuid() == c.becomes ? 0 : 2;
        });
        EXPECT_EQ(result, 0);
    }
}

// A tree owner without an account keeps nothing of root's: the group of
// the folder that named them, or nogroup for a folder of root's group, as
// their one group; their number as their name; the tree as their home.
TEST(run_as, an_owner_without_an_account_gets_the_folders_group_or_nogroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root changes user";
    if (getpwuid(NO_ACCOUNT) != nullptr)
        GTEST_SKIP() << NO_ACCOUNT << " has an account here";
    const group* nogroup = getgrnam("nogroup");
    const gid_t no_group = nogroup != nullptr ? nogroup->gr_gid : 65534;
    struct group_case {
        gid_t folder_group;
        gid_t group;
    };
    const group_case cases[] = {{4343, 4343}, {0, no_group}};
    for (const group_case& c : cases) {
        SCOPED_TRACE("folder group " + std::to_string(c.folder_group));
        temp_game_tree tree;
        ASSERT_EQ(0, chown(tree.root.c_str(), NO_ACCOUNT, c.folder_group));
        ASSERT_EQ(0, chown(tree.path("data").c_str(), NO_ACCOUNT, c.folder_group));
        char root[PATH_MAX];
        ASSERT_NE(realpath(tree.root.c_str(), root), nullptr);
        const int result = in_child([&] {
            if (setgroups(std::size(ROOTS_GROUPS), ROOTS_GROUPS) != 0 || setenv("HOME", "/root", 1) != 0)
                return 9;
            std::string who;
            if (switch_on(tree, who) != plat_run_as_result::tree_owner || who != std::to_string(NO_ACCOUNT))
                return 1;
            if (getuid() != NO_ACCOUNT || getgid() != c.group || getegid() != c.group)
                return 2;
            if (supplementary_groups() != std::vector<gid_t>{c.group})
                return 3;
            const char* home = std::getenv("HOME");
            const char* user = std::getenv("USER");
            const char* logname = std::getenv("LOGNAME");
            if (home == nullptr || std::string(home) != root)
                return 4;
            if (user == nullptr || logname == nullptr || std::string(user) != "4242" || std::string(logname) != "4242")
                return 5;
            return 0;
        });
        EXPECT_EQ(result, 0);
    }
}

// The variables of a module's environment, one "NAME=value" a line.
std::map<std::string, std::string> environment_in(const std::string& text)
{
    std::map<std::string, std::string> variables;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            variables[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return variables;
}

// A module of root's run on the player's tree gets the player's own
// environment: the session's general settings, the player's account, a
// standard search path; nothing of root's or sudo's.
TEST(run_as, a_module_gets_the_owners_environment_and_nothing_of_roots)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root changes user";
    const passwd* player = getpwuid(PLAYER);
    ASSERT_NE(player, nullptr);
    const std::string player_home = player->pw_dir, player_shell = player->pw_shell;
    temp_game_tree tree;
    ASSERT_EQ(0, chown(tree.root.c_str(), PLAYER, PLAYER));
    ASSERT_EQ(0, chown(tree.path("data").c_str(), PLAYER, PLAYER));
    ASSERT_EQ(0, chown(tree.path("bin").c_str(), PLAYER, PLAYER));
    const std::map<std::string, std::string> roots = {
        {"SUDO_USER", "player"},    {"SUDO_UID", "1000"},           {"SUDO_GID", "1000"},
        {"SUDO_COMMAND", "./run"},  {"XAUTHORITY", "/root/.Xauth"}, {"MAIL", "/var/mail/root"},
        {"XDG_RUNTIME_DIR", "/run/user/0"}, {"DISPLAY", ":0"},      {"LD_LIBRARY_PATH", "/root/lib"},
        {"HOME", "/root"},          {"USER", "root"},               {"LOGNAME", "root"},
        {"SHELL", "/bin/bash"},     {"PATH", "/root/bin:/usr/sbin:/usr/bin:/sbin:/bin"},
    };
    const std::map<std::string, std::string> session = {
        {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}, {"LC_TIME", "C"}, {"TZ", "UTC"}};
    const std::string output = tree.path("data/module.txt");
    const int result = in_child([&] {
        for (const auto& [name, value] : roots)
            setenv(name.c_str(), value.c_str(), 1);
        for (const auto& [name, value] : session)
            setenv(name.c_str(), value.c_str(), 1);
        std::string who;
        if (switch_on(tree, who) != plat_run_as_result::tree_owner)
            return 1;
        const plat_command_result ran =
            plat_run_command("env; echo ID=$(id -u):$(id -g)", tree.path("bin").c_str(), output.c_str(),
                             plat_command_kind::typed);
        return ran.started && ran.status == 0 ? 0 : 2;
    });
    ASSERT_EQ(result, 0);
    std::map<std::string, std::string> got = environment_in(tree.read("data/module.txt"));
    EXPECT_EQ(got["ID"], "65534:65534");
    got.erase("ID");
    // The shell's own.
    for (const char* own : {"PWD", "OLDPWD", "SHLVL", "_"})
        got.erase(own);
    std::map<std::string, std::string> expected = session;
    expected["HOME"] = player_home;
    expected["USER"] = "nobody";
    expected["LOGNAME"] = "nobody";
    expected["SHELL"] = player_shell;
    expected["PATH"] = "/usr/local/bin:/usr/bin:/bin";
    EXPECT_EQ(got, expected);
}

} // namespace
