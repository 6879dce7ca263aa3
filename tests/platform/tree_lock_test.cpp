// The game tree's lock: one program at a time on a tree.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/game_files.h"
#include "engine/program_directory.h"
#include "platform/command.h"
#include "platform/held_tree.h"
#include "platform/headless.h"
#include "platform/tree_lock.h"
#include "support/test_support.h"

namespace {

std::string real_path(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

// The lock conflicts between two open descriptions of the root even within
// one process: a second lock taken here stands for a second program.
struct tree_lock_fixture : ::testing::Test {
    temp_game_tree tree;

    void SetUp() override
    {
        headless_reset();
        headless_set_program_path(tree.path("bin/kestro"));
    }
    void TearDown() override
    {
        plat_tree_lock_injected_error = 0;
        headless_reset();
    }

    std::string real_root() const { return real_path(tree.root); }
};

TEST_F(tree_lock_fixture, a_second_program_on_the_tree_finds_it_taken_until_the_first_is_gone)
{
    auto before = tree.snapshot();
    {
        plat_tree_lock first;
        ASSERT_EQ(plat_lock_game_tree(first), plat_tree_lock_result::held);
        EXPECT_EQ(first.root, real_root());
        EXPECT_EQ(first.data, real_root() + "/data");
        EXPECT_EQ(plat_tree_lock_place(first), real_root());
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

// What the saves of two programs reach is one data folder: wherever the
// programs stand, they are one at a time on it, and only on it.
TEST_F(tree_lock_fixture, programs_whose_data_folder_is_one_are_one_at_a_time)
{
    namespace fs = std::filesystem;
    const std::string data = real_root() + "/data";
    struct place_case {
        const char* what;
        // Lays out the second program's place in another tree; gives the
        // program's path there.
        std::function<std::string(const temp_game_tree&)> lay_out;
        // The second program's tree, below the other tree's root.
        const char* second_root;
        bool shares_data;
    };
    const place_case cases[] = {
        {"another tree whose data folder is a link to this one's",
         [this](const temp_game_tree& other) {
             fs::remove_all(other.path("data"));
             fs::create_directory_symlink(tree.path("data"), other.path("data"));
             return other.path("bin/kestro");
         },
         "", true},
        {"a program copied into a folder of its own (as ~/bin), its Data a link to the tree's",
         [this](const temp_game_tree& other) {
             fs::create_directories(other.path("home/bin"));
             fs::create_directory_symlink(tree.path("data"), other.path("home/Data"));
             return other.path("home/bin/kestro");
         },
         "/home", true},
        {"a program in a folder of its own with a data folder of its own",
         [](const temp_game_tree& other) {
             fs::create_directories(other.path("home/bin"));
             fs::create_directories(other.path("home/data"));
             return other.path("home/bin/kestro");
         },
         "/home", false},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_game_tree other;
        const std::string second_program = c.lay_out(other);
        headless_set_program_path(tree.path("bin/kestro"));
        plat_tree_lock first;
        ASSERT_EQ(plat_lock_game_tree(first), plat_tree_lock_result::held);
        headless_set_program_path(second_program);
        plat_tree_lock second;
        EXPECT_EQ(plat_lock_game_tree(second),
                  c.shares_data ? plat_tree_lock_result::taken : plat_tree_lock_result::held);
        // The refused one names its own tree, and the folder it shares.
        EXPECT_EQ(plat_tree_lock_place(second), real_path(other.root) + c.second_root +
                                                    (c.shares_data ? ": its data folder " + data + " is in use" : ""));
    }
}

// As a player (root opens every folder): a tree whose root may be searched
// but not listed (mode 0711 under another owner; 0311 under the player's
// own lists as little) still has its data folder found and locked. A data
// folder that cannot be read, where the game could not find its files'
// spellings either, leaves the tree unguarded.
TEST_F(tree_lock_fixture, as_a_player_the_data_folder_is_locked_wherever_it_can_be_read)
{
    const std::string data = real_root() + "/data";
    struct closed_case {
        const char* what;
        std::string folder;
        plat_tree_lock_result first, second;
        int error;
    };
    const closed_case cases[] = {
        {"a root that cannot be listed", tree.root, plat_tree_lock_result::held, plat_tree_lock_result::taken, 0},
        {"a data folder that cannot be read", tree.path("data"), plat_tree_lock_result::unavailable,
         plat_tree_lock_result::unavailable, EACCES},
    };
    for (const closed_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each step that goes wrong gives its own number.
        const int result = run_as_ordinary_user(tree, [&] {
            if (chmod(c.folder.c_str(), 0311) != 0)
                return 1;
            int step = 0;
            {
                plat_tree_lock first, second;
                if (plat_lock_game_tree(first) != c.first || first.error != c.error)
                    step = 2;
                else if (first.data != data)
                    step = 3;
                else if (plat_lock_game_tree(second) != c.second)
                    step = 4;
            }
            chmod(c.folder.c_str(), 0755);
            return step;
        });
        EXPECT_EQ(result, 0);
    }
}

// Anything but another holder is no proof that a program runs there: a drive
// without locks, or with a kind of lock it does not know, a data folder that
// cannot be read or is missing. The program runs unguarded, as it always
// could, and so does a second one; why is kept for the program to say.
TEST_F(tree_lock_fixture, only_another_holder_counts_as_taken)
{
    struct fault_case {
        const char* what;
        std::function<void()> make;
        plat_tree_lock_result result;
        int error;
    };
    const fault_case cases[] = {
        {"a drive without locks", [] { plat_tree_lock_injected_error = ENOLCK; },
         plat_tree_lock_result::unavailable, ENOLCK},
        {"a drive that knows no such lock", [] { plat_tree_lock_injected_error = EOPNOTSUPP; },
         plat_tree_lock_result::unavailable, EOPNOTSUPP},
        {"a failing drive", [] { plat_tree_lock_injected_error = EIO; }, plat_tree_lock_result::unavailable, EIO},
        {"no data folder", [this] { std::filesystem::remove_all(tree.path("data")); },
         plat_tree_lock_result::unavailable, ENOENT},
        {"a file where the data folder belongs",
         [this] {
             std::filesystem::remove_all(tree.path("data"));
             tree.write("data", "");
         },
         plat_tree_lock_result::unavailable, ENOTDIR},
        {"another holder", [] { plat_tree_lock_injected_error = EWOULDBLOCK; }, plat_tree_lock_result::taken, 0},
        // A signal at every try: given up after a few, so that the start
        // goes on and can be ended.
        {"interrupted at every try", [] { plat_tree_lock_injected_error = EINTR; },
         plat_tree_lock_result::unavailable, EINTR},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(tree.path("data"));
        std::filesystem::create_directories(tree.path("data"));
        c.make();
        plat_tree_lock first, second;
        EXPECT_EQ(plat_lock_game_tree(first), c.result);
        EXPECT_EQ(first.error, c.error);
        EXPECT_FALSE(first.locked);
        EXPECT_EQ(plat_lock_game_tree(second), c.result);
        if (c.error == EINTR) {
            EXPECT_GT(plat_tree_lock_tries, 1);
            EXPECT_LE(plat_tree_lock_tries, 10);
        }
        plat_tree_lock_injected_error = 0;
    }
    // Nothing failed was kept: the lock is there for the next program.
    std::filesystem::remove_all(tree.path("data"));
    std::filesystem::create_directories(tree.path("data"));
    plat_tree_lock next;
    EXPECT_EQ(plat_lock_game_tree(next), plat_tree_lock_result::held);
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
             const int bin = open(tree.path("bin").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             plat_command_result r = plat_run_command("sleep 30 >/dev/null 2>&1 & echo $! > lingering.txt",
                                                      bin, nullptr, plat_command_kind::typed);
             close(bin);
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

// Whether two paths name one file now.
bool same_file_as(int fd, const std::string& path)
{
    struct stat held, named;
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// The start opens its tree once: the program's folder (which the modules
// run from and the program enters), the tree's root and the data folder.
// The tree renamed away and another put at its name changes none of them.
TEST_F(tree_lock_fixture, the_tree_is_held_as_the_start_opened_it)
{
    const std::string away = tree.root + ".away";
    {
        plat_tree_lock lock;
        ASSERT_EQ(plat_lock_game_tree(lock), plat_tree_lock_result::held);
        EXPECT_EQ(plat_game_tree().program, lock.program_fd);
        EXPECT_TRUE(lock.data_links.empty());
        ASSERT_EQ(0, rename(tree.root.c_str(), away.c_str()));
        for (const char* folder : {"", "/bin", "/data"})
            ASSERT_EQ(0, mkdir((tree.root + folder).c_str(), 0755));
        EXPECT_TRUE(same_file_as(lock.program_fd, away + "/bin"));
        EXPECT_TRUE(same_file_as(lock.root_fd, away));
        EXPECT_TRUE(same_file_as(lock.fd, away + "/data"));
        // The program enters the folder it holds, not the one at its path.
        ASSERT_TRUE(enter_program_directory());
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        EXPECT_EQ(std::string(here), real_path(away + "/bin"));
    }
    // Held no longer once the lock goes.
    EXPECT_EQ(plat_game_tree().program, -1);
    std::filesystem::remove_all(tree.root);
    ASSERT_EQ(0, rename(away.c_str(), tree.root.c_str()));
}

// Writes a game file through the game's own call and says whether it was
// made.
bool game_writes(const char* dos_path, const std::string& bytes)
{
    FILE* f = game_file_open(dos_path, "wb");
    if (f == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

std::string game_reads(const char* dos_path)
{
    FILE* f = game_file_open(dos_path, "rb");
    if (f == nullptr)
        return "(none)";
    char buffer[64];
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    return std::string(buffer, n);
}

// Every game path under the data folder, in whatever spelling, and every
// path through the tree's root goes to the folders the start holds: a
// folder moved in at their names during the run gets nothing and gives
// nothing, and the lock and every save stay on one folder.
TEST_F(tree_lock_fixture, the_game_reads_and_writes_only_in_the_folders_it_holds)
{
    plat_tree_lock lock;
    ASSERT_EQ(plat_lock_game_tree(lock), plat_tree_lock_result::held);
    ASSERT_TRUE(enter_program_directory());
    tree.write("data/held.txt", "held");
    // Another folder at the data folder's name, and the whole tree renamed
    // away with another laid at its name.
    ASSERT_EQ(0, rename(tree.path("data").c_str(), tree.path("data.away").c_str()));
    ASSERT_EQ(0, mkdir(tree.path("data").c_str(), 0755));
    tree.write("data/held.txt", "moved in");
    const std::string away = tree.root + ".away";
    ASSERT_EQ(0, rename(tree.root.c_str(), away.c_str()));
    for (const char* folder : {"", "/bin", "/data", "/GALLERY"})
        ASSERT_EQ(0, mkdir((tree.root + folder).c_str(), 0755));
    const struct {
        const char* game_path;
        const char* lands;
    } writes[] = {
        {"..\\DATA\\Current.BIN", "/data.away/Current.BIN"},
        {"..\\data\\errors.txt", "/data.away/errors.txt"},
        {"..\\Data\\COMM.BIN", "/data.away/COMM.BIN"},
        {".\\..\\DATA\\restart.txt", "/data.away/restart.txt"},
        {"..\\GALLERY\\00000001.BMP", "/GALLERY/00000001.BMP"},
        {"..\\ZEBdebug.log", "/ZEBdebug.log"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.game_path);
        EXPECT_TRUE(game_writes(w.game_path, "saved"));
        EXPECT_TRUE(std::filesystem::exists(away + w.lands));
    }
    EXPECT_EQ(game_reads("..\\data\\held.txt"), "held");
    EXPECT_EQ(game_file_remove("..\\DATA\\held.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(away + "/data.away/held.txt"));
    // Nothing reached what was moved in at the names.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(away + "/data"), {}), 1);
    for (const char* folder : {"/data", "/GALLERY", "/bin"})
        EXPECT_TRUE(std::filesystem::is_empty(tree.root + folder)) << folder;
    EXPECT_FALSE(std::filesystem::exists(tree.root + "/ZEBdebug.log"));
    std::filesystem::remove_all(tree.root);
    ASSERT_EQ(0, rename(away.c_str(), tree.root.c_str()));
}

// Two data folders whose names differ in case: the one the start holds is
// the game's, whichever spelling a game path uses.
TEST_F(tree_lock_fixture, a_case_twin_of_the_data_folder_is_never_used)
{
    ASSERT_EQ(0, rename(tree.path("data").c_str(), tree.path("DATA").c_str()));
    ASSERT_EQ(0, mkdir(tree.path("data").c_str(), 0755));
    tree.write("data/xbuff.txt", "twin");
    plat_tree_lock lock;
    ASSERT_EQ(plat_lock_game_tree(lock), plat_tree_lock_result::held);
    ASSERT_TRUE(enter_program_directory());
    EXPECT_EQ(game_reads("..\\data\\xbuff.txt"), "(none)");
    EXPECT_NE(game_file_remove("..\\data\\xbuff.txt"), 0);
    EXPECT_TRUE(game_writes("..\\data\\errors.txt", "held"));
    EXPECT_TRUE(tree.exists("DATA/errors.txt"));
    EXPECT_FALSE(tree.exists("data/errors.txt"));
    EXPECT_EQ(tree.read("data/xbuff.txt"), "twin");
}

// A tree without a data folder at the start has none for the run: one made
// at its name later is not the game's.
TEST_F(tree_lock_fixture, a_data_folder_made_after_the_start_is_not_the_games)
{
    std::filesystem::remove_all(tree.path("data"));
    plat_tree_lock lock;
    ASSERT_EQ(plat_lock_game_tree(lock), plat_tree_lock_result::unavailable);
    ASSERT_TRUE(enter_program_directory());
    ASSERT_EQ(0, mkdir(tree.path("data").c_str(), 0755));
    errno = 0;
    EXPECT_FALSE(game_writes("..\\DATA\\Current.BIN", "saved"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(std::filesystem::is_empty(tree.path("data")));
    // The rest of the tree is the game's as before.
    EXPECT_TRUE(game_writes("..\\GALLERY\\00000001.BMP", "picture"));
}

// Without its own path (no /proc) the program cannot tell which tree is
// its own, and says so in words of its own.
TEST_F(tree_lock_fixture, a_program_without_its_own_path_says_so)
{
    headless_set_program_path("");
    plat_tree_lock lock;
    EXPECT_EQ(plat_lock_game_tree(lock), plat_tree_lock_result::unavailable);
    EXPECT_FALSE(enter_program_directory());
    EXPECT_NE(headless_text_output().find("could not learn its own path"), std::string::npos);
    EXPECT_EQ(headless_text_output().find("too long"), std::string::npos);
}

// The links the walk to the data folder followed are kept with their
// owners, for whose the tree is.
TEST_F(tree_lock_fixture, the_links_to_the_data_folder_are_kept_with_their_owners)
{
    ASSERT_EQ(0, rename(tree.path("data").c_str(), tree.path("GALLERY/kept").c_str()));
    ASSERT_EQ(0, symlink("GALLERY/hop", tree.path("data").c_str()));
    ASSERT_EQ(0, symlink("kept", tree.path("GALLERY/hop").c_str()));
    plat_tree_lock lock;
    ASSERT_EQ(plat_lock_game_tree(lock), plat_tree_lock_result::held);
    EXPECT_EQ(lock.data_links, (std::vector<uid_t>{geteuid(), geteuid()}));
    EXPECT_TRUE(same_file_as(lock.fd, tree.path("GALLERY/kept")));
}

// A tree's name is printed escaped in the notice of another program: a
// line break in it never starts a line of its own.
TEST_F(tree_lock_fixture, the_place_of_another_program_prints_escaped)
{
    const std::string named = tree.root + "\nline";
    const std::string escaped = real_path(tree.root) + "\\nline";
    ASSERT_EQ(0, rename(tree.root.c_str(), named.c_str()));
    headless_set_program_path(named + "/bin/kestro");
    {
        plat_tree_lock lock;
        ASSERT_EQ(plat_lock_game_tree(lock), plat_tree_lock_result::held);
        EXPECT_EQ(plat_tree_lock_place(lock), escaped);
    }
    // A data folder elsewhere is named too, escaped as well.
    ASSERT_EQ(0, rename((named + "/data").c_str(), (named + "/GALLERY/da\nta").c_str()));
    ASSERT_EQ(0, symlink("GALLERY/da\nta", (named + "/data").c_str()));
    {
        plat_tree_lock lock;
        ASSERT_EQ(plat_lock_game_tree(lock), plat_tree_lock_result::held);
        EXPECT_EQ(plat_tree_lock_place(lock), escaped + ": its data folder " + escaped + "/GALLERY/da\\nta is in use");
    }
    ASSERT_EQ(0, rename(named.c_str(), tree.root.c_str()));
}

} // namespace
