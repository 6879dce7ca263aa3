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
#include <filesystem>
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

// The switch on a tree as the program makes it: from the tree the start
// holds, its lock taken.
plat_run_as_result switch_on(const temp_game_tree& tree, std::string& who)
{
    headless_set_program_path(tree.path("bin/kestro"));
    plat_tree_lock lock;
    plat_lock_game_tree(lock);
    int error = 0;
    return plat_run_as_tree_owner(lock, who, error);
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
        if (switch_on(tree, who) != plat_run_as_result::tree_owner)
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
    // The test's own tree is the test's own user's.
    ASSERT_EQ(switch_on(tree, who), plat_run_as_result::unchanged);
    EXPECT_EQ(geteuid(), before);
    if (geteuid() != 0)
        return;
    // An ordinary user on another user's tree: nothing to become.
    ASSERT_EQ(0, chown(tree.path("data").c_str(), 1, 1));
    const int result = in_child([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return 9;
        std::string name;
        return switch_on(tree, name) == plat_run_as_result::unchanged &&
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

// Whose the tree is: the owner of its root. For a run by root, a data
// folder, or a link to it, of anyone but that owner and root makes the tree
// no one's to run as by root; a link to what is not its owner's is refused
// by the walk before that.
TEST(run_as, the_owner_is_the_roots_and_a_third_users_data_folder_ends_the_run)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root changes user";
    enum class data_kind : uint8_t { folder, link, missing };
    enum class outcome : uint8_t { becomes, foreign, refused };
    struct owner_case {
        const char* what;
        uid_t root_owner;
        data_kind data;
        uid_t data_owner;    // the folder, or the link itself
        uid_t target_owner;  // the folder a link leads to
        outcome expected;
        uid_t user;          // whom the run becomes (0: stays root), or the foreign owner
    };
    const owner_case cases[] = {
        {"the player's own data folder", PLAYER, data_kind::folder, PLAYER, 0, outcome::becomes, PLAYER},
        {"a data folder of root's in the player's tree", PLAYER, data_kind::folder, 0, 0, outcome::becomes, PLAYER},
        {"no data folder in the player's tree", PLAYER, data_kind::missing, 0, 0, outcome::becomes, PLAYER},
        {"the player's link to their own folder", PLAYER, data_kind::link, PLAYER, PLAYER, outcome::becomes, PLAYER},
        {"root's link to root's folder in the player's tree", PLAYER, data_kind::link, 0, 0, outcome::becomes,
         PLAYER},
        {"a data folder of root's in root's tree", 0, data_kind::folder, 0, 0, outcome::becomes, 0},
        {"a third user's folder moved into the player's tree", PLAYER, data_kind::folder, THIRD, 0, outcome::foreign,
         THIRD},
        {"a third user's link to their own folder in the player's tree", PLAYER, data_kind::link, THIRD, THIRD,
         outcome::foreign, THIRD},
        {"root's link to a third user's folder in the player's tree", PLAYER, data_kind::link, 0, THIRD,
         outcome::foreign, THIRD},
        {"the player's data folder in root's tree", 0, data_kind::folder, PLAYER, 0, outcome::foreign, PLAYER},
        {"root's link to the player's folder in root's tree", 0, data_kind::link, 0, PLAYER, outcome::foreign,
         PLAYER},
        {"the player's link to a third user's folder", PLAYER, data_kind::link, PLAYER, THIRD, outcome::refused, 0},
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
            headless_set_program_path(tree.path("bin/kestro"));
            plat_tree_lock lock;
            const plat_tree_lock_result locked = plat_lock_game_tree(lock);
            if ((locked == plat_tree_lock_result::refused) != (c.expected == outcome::refused))
                return 1;
            if (c.expected == outcome::refused)
                return 0;
            uid_t foreign = 0, owner = 0;
            const bool found = plat_foreign_data_owner(lock, foreign, owner);
            if (found != (c.expected == outcome::foreign) || owner != c.root_owner)
                return 2;
            std::string who;
            int error = 0;
            const plat_run_as_result as = plat_run_as_tree_owner(lock, who, error);
            if (c.expected == outcome::foreign)
                // Nobody is switched to, and the one named is the third.
                return foreign == c.user && as == plat_run_as_result::failed && error == EPERM &&
                               who == plat_user_name(c.user) && geteuid() == 0
                           ? 0
                           : 3;
            if (as != (c.user == 0 ? plat_run_as_result::unchanged : plat_run_as_result::tree_owner))
                return 4;
            return geteuid() == c.user && getuid() == c.user ? 0 : 5;
        });
        EXPECT_EQ(result, 0);
    }
}

// Every link the walk to the data folder followed counts, also one whose
// target ended on the way: root's link that passes through a third user's
// link to reach a folder of root's leads through what that user may change.
TEST(run_as, a_third_users_link_on_the_way_to_the_data_folder_counts)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root changes user";
    temp_game_tree tree;
    ASSERT_EQ(0, chown(tree.root.c_str(), PLAYER, PLAYER));
    ASSERT_EQ(0, rmdir(tree.path("data").c_str()));
    ASSERT_EQ(0, mkdir(tree.path("GALLERY/thirds").c_str(), 0755));
    ASSERT_EQ(0, chown(tree.path("GALLERY/thirds").c_str(), THIRD, THIRD));
    ASSERT_EQ(0, mkdir(tree.path("GALLERY/kept").c_str(), 0755));
    ASSERT_EQ(0, symlink("thirds", tree.path("GALLERY/hop").c_str()));
    ASSERT_EQ(0, lchown(tree.path("GALLERY/hop").c_str(), THIRD, THIRD));
    ASSERT_EQ(0, symlink("GALLERY/hop/../kept", tree.path("data").c_str()));
    const int result = in_child([&] {
        headless_set_program_path(tree.path("bin/kestro"));
        plat_tree_lock lock;
        if (plat_lock_game_tree(lock) != plat_tree_lock_result::held)
            return 1;
        uid_t foreign = 0, owner = 0;
        return plat_foreign_data_owner(lock, foreign, owner) && foreign == THIRD && owner == PLAYER ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

// What the start holds decides, not what stands at the paths by the time
// the switch is made: a player who swaps the tree's data folder or the tree
// itself after the start has opened them changes nothing of whose it is.
TEST(run_as, whose_the_tree_is_is_read_from_what_the_start_holds)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root changes user";
    struct swap_case {
        const char* what;
        // The tree as the start finds it: the root's owner, the data folder's.
        uid_t root_owner, data_owner;
        // Put at the tree's path (whole, or at its data folder) after the
        // start, owned by this user.
        bool whole_tree;
        uid_t swapped_in;
        bool foreign;
        uid_t becomes;
    };
    const swap_case cases[] = {
        {"a third user's folder put at the data folder's name", PLAYER, PLAYER, false, THIRD, false, PLAYER},
        {"the player's folder put where a third user's data folder was", PLAYER, THIRD, false, PLAYER, true, 0},
        {"a third user's tree put at the tree's name", PLAYER, PLAYER, true, THIRD, false, PLAYER},
        {"root's tree put where the player's was", PLAYER, PLAYER, true, 0, false, PLAYER},
    };
    for (const swap_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_game_tree tree;
        ASSERT_EQ(0, chown(tree.root.c_str(), c.root_owner, c.root_owner));
        ASSERT_EQ(0, chown(tree.path("data").c_str(), c.data_owner, c.data_owner));
        const std::string moved = c.whole_tree ? tree.root : tree.path("data");
        const int result = in_child([&] {
            headless_set_program_path(tree.path("bin/kestro"));
            plat_tree_lock lock;
            if (plat_lock_game_tree(lock) != plat_tree_lock_result::held)
                return 1;
            // The swap: the held one renamed away, another put at its name.
            if (rename(moved.c_str(), (moved + ".away").c_str()) != 0 || mkdir(moved.c_str(), 0755) != 0 ||
                chown(moved.c_str(), c.swapped_in, c.swapped_in) != 0)
                return 2;
            if (c.whole_tree && (mkdir((moved + "/data").c_str(), 0755) != 0 ||
                                 chown((moved + "/data").c_str(), c.swapped_in, c.swapped_in) != 0))
                return 2;
            uid_t foreign = 0, owner = 0;
            if (plat_foreign_data_owner(lock, foreign, owner) != c.foreign || owner != c.root_owner)
                return 3;
            std::string who;
            int error = 0;
            const plat_run_as_result as = plat_run_as_tree_owner(lock, who, error);
            if (c.foreign)
                return as == plat_run_as_result::failed && geteuid() == 0 ? 0 : 4;
            return as == plat_run_as_result::tree_owner && geteuid() == c.becomes ? 0 : 5;
        });
        EXPECT_EQ(result, 0);
        // The tree as it was, for its removal.
        std::filesystem::remove_all(moved);
        ASSERT_EQ(0, rename((moved + ".away").c_str(), moved.c_str()));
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
        // What would change what the module's shell or programs do.
        {"IFS", "/:"},              {"LD_PRELOAD", "/root/lib/preload.so"}, {"BASH_ENV", "/root/.bashrc"},
        {"ENV", "/root/.shrc"},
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
        const int bin = open(tree.path("bin").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const plat_command_result ran =
            plat_run_command("env; echo ID=$(id -u):$(id -g)", bin, output.c_str(), plat_command_kind::typed);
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
