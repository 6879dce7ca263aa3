#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/palette.h"
#include "engine/program_directory.h"
#include "platform/file_changes.h"
#include "platform/file_names.h"
#include "platform/file_reads.h"
#include "platform/file_test_hooks.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

// Everything the game's open of the name reads; "(not opened)" when it
// opens nothing.
std::string read_through(const char* dos_name)
{
    FILE* f = file_change_fopen(dos_name);
    if (f == nullptr)
        return "(not opened)";
    std::string bytes;
    char chunk[64];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, got);
    std::fclose(f);
    return bytes;
}

// A game path and the host path it stands for.
struct path_case {
    const char* dos, *host;
};

struct path_fixture : ::testing::Test {
    temp_game_tree tree;
    void SetUp() override { ASSERT_EQ(0, chdir(tree.path("bin").c_str())); }
    void TearDown() override
    {
        file_hook_clear_open_failures();
        file_hook_without_unnamed_files = false;
    }
};

TEST_F(path_fixture, components_match_without_regard_to_case)
{
    tree.write("data/Current.BIN", "state");
    const path_case cases[] = {
        {"..\\DATA\\Current.BIN", "../data/Current.BIN"},
        {"..\\data\\current.bin", "../data/Current.BIN"},
        {"..\\Data\\NEW.TXT", "../data/NEW.TXT"},  // a new file keeps its spelling
        {"..\\GALLERY\\00000001.BMP", "../GALLERY/00000001.BMP"},
        {"..\\ZEBdebug.log", "../ZEBdebug.log"},
        {"..\\nowhere\\x.txt", "../nowhere/x.txt"},
        {"plain", "plain"},
    };
    for (const path_case& c : cases)
        EXPECT_EQ(test_host_path(c.dos), c.host) << c.dos;
    EXPECT_EQ(read_through("..\\DATA\\CURRENT.BIN"), "state");
}

// Before the program's directory is entered: the path the game's name will
// have once it is, seen from here.
TEST_F(path_fixture, a_path_is_found_from_a_directory_not_yet_entered)
{
    tree.write("data/Current.BIN", "state");
    ASSERT_EQ(0, chdir("/"));
    const std::string bin = tree.path("bin");
    EXPECT_EQ(test_host_path_from(bin, "..\\DATA\\current.bin"), bin + "/../data/Current.BIN");
    EXPECT_EQ(test_host_path_from(bin, "..\\Data"), bin + "/../data");
    EXPECT_EQ(test_host_path_from(bin, "..\\nowhere\\x.txt"), bin + "/../nowhere/x.txt");
    EXPECT_EQ(test_host_path_from("/", "..\\tmp"), "/../tmp");
    EXPECT_EQ(test_host_path_from(bin, "\\tmp"), "/tmp");
}

// A folder the player may search but not list (mode 0711 under another
// owner; 0311 under the player's own lists as little) hides how its names
// are spelt: each is looked for as given, in lower case, then in upper case.
TEST_F(path_fixture, in_a_folder_that_cannot_be_listed_the_name_is_looked_for_in_each_case)
{
    std::filesystem::create_directories(tree.path("Mixed"));
    tree.write("data/Current.BIN", "state");
    const path_case cases[] = {
        {"..\\DATA\\Current.BIN", "../data/Current.BIN"},
        {"..\\Data\\Current.BIN", "../data/Current.BIN"},
        {"..\\gallery\\NEW.BMP", "../GALLERY/NEW.BMP"},
        {"..\\Mixed", "../Mixed"},
        {"..\\MIXED", "../MIXED"},  // neither given nor in one case: as given
        {"..\\nowhere\\x.txt", "../nowhere/x.txt"},
    };
    const int result = run_as_ordinary_user(tree, [&] {
        if (chmod(tree.root.c_str(), 0311) != 0)
            return 100;
        int failed = 0;
        for (size_t i = 0; i < std::size(cases) && failed == 0; ++i)
            if (test_host_path(cases[i].dos) != cases[i].host)
                failed = static_cast<int>(i) + 1;
        if (failed == 0 && read_through("..\\DATA\\Current.BIN") != "state")
            failed = 99;
        chmod(tree.root.c_str(), 0755);
        return failed;
    });
    EXPECT_EQ(result, 0) << "the case that failed, counted from 1 (99: the read)";
}

TEST_F(path_fixture, an_exact_match_wins_over_a_folded_one)
{
    tree.write("data/a.txt", "lower");
    tree.write("data/A.txt", "upper");
    EXPECT_EQ(test_host_path("..\\data\\A.txt"), "../data/A.txt");
    EXPECT_EQ(test_host_path("..\\data\\a.txt"), "../data/a.txt");
}

TEST_F(path_fixture, replacing_a_file_is_whole_or_nothing)
{
    tree.write("data/Current.BIN", "old");
    ASSERT_TRUE(file_change_replace("..\\DATA\\Current.BIN", "new bytes", 9));
    EXPECT_EQ(tree.read("data/Current.BIN"), "new bytes");
    EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
    // A directory that does not exist: nothing is written, failure reported.
    EXPECT_FALSE(file_change_replace("..\\missing\\Current.BIN", "x", 1));
}

TEST_F(path_fixture, only_a_regular_file_is_opened_replaced_or_removed)
{
    const char* const name = "..\\DATA\\Current.BIN";
    const std::string path = tree.path("data/Current.BIN");
    for (bool fifo : {true, false}) {
        const char* what = fifo ? "a FIFO" : "a folder";
        ASSERT_TRUE(make_fifo_or_folder(path, fifo)) << what;
        for (const char* mode : {"rb", "r", "r+b", "wb", "w", "ab", "a"}) {
            FILE* f = nullptr;
            int err = 0;
            EXPECT_FALSE(held_by_fifo(path, [&] {
                f = file_change_fopen(name, mode);
                err = errno;
            })) << what << " " << mode;
            EXPECT_EQ(f, nullptr) << what << " " << mode;
            if (f)
                std::fclose(f);
            EXPECT_EQ(err, EINVAL) << what << " " << mode;
        }
        int fd = 0;
        EXPECT_FALSE(held_by_fifo(path, [&] { fd = file_read_open_game(name); })) << what;
        EXPECT_EQ(fd, -1) << what;
        // A save that would have to replace it fails and says so.
        EXPECT_FALSE(file_change_replace(name, "state", 5)) << what;
        EXPECT_EQ(errno, EINVAL) << what;
        EXPECT_TRUE(save_leftovers(tree.path("data")).empty()) << what;
        EXPECT_EQ(file_change_remove(name), -1) << what;
        EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what;
        ASSERT_TRUE(remove_fifo_or_folder(path, fifo)) << what;
    }
}

// A file the game cannot read, which may hold a saved game it never saw,
// is neither opened, emptied, replaced nor removed, directly or through a
// link; the reason comes back in errno. Root reads every file whatever its
// mode, so the failure is injected beneath the open here; the next test
// meets the real permissions as an ordinary user.
TEST_F(path_fixture, a_file_that_cannot_be_read_is_neither_emptied_replaced_nor_removed)
{
    const char* const name = "..\\DATA\\Current.BIN";
    for (bool linked : {false, true}) {
        for (int error : {EACCES, EIO}) {
            const std::string what = std::string(linked ? "a link to " : "") + std::strerror(error);
            if (linked) {
                std::filesystem::remove(tree.path("data/Current.BIN"));
                ASSERT_EQ(0, symlink("state.real", tree.path("data/Current.BIN").c_str()));
            }
            const std::string real = linked ? "data/state.real" : "data/Current.BIN";
            tree.write(real, "saved game");
            file_hook_inject_open_failure(tree.path(real).c_str(), error);
            for (const char* mode : {"rb", "r", "r+b", "wb", "w", "ab", "a"}) {
                errno = 0;
                FILE* f = file_change_fopen(name, mode);
                EXPECT_EQ(f, nullptr) << what << " " << mode;
                if (f)
                    std::fclose(f);
                EXPECT_EQ(errno, error) << what << " " << mode;
            }
            EXPECT_EQ(file_read_open_game(name), -1) << what;
            EXPECT_EQ(file_read_refusal(test_host_path(name).c_str()), error) << what;
            EXPECT_FALSE(file_change_replace(name, "new player", 10)) << what;
            EXPECT_EQ(errno, error) << what;
            EXPECT_TRUE(save_leftovers(tree.path("data")).empty()) << what;
            EXPECT_EQ(file_change_remove(name), -1) << what;
            EXPECT_EQ(errno, error) << what;
            file_hook_clear_open_failures();
            EXPECT_EQ(tree.read("data/Current.BIN"), "saved game") << what;
            EXPECT_EQ(tree.read(real), "saved game") << what;
            // Readable again, it is the game's once more.
            EXPECT_EQ(file_read_refusal(test_host_path(name).c_str()), 0) << what;
            ASSERT_TRUE(file_change_replace(name, "new player", 10)) << what;
            EXPECT_EQ(tree.read("data/Current.BIN"), "new player") << what;
        }
    }
    // Nothing there, a FIFO there: the refusals readers already know.
    std::filesystem::remove(tree.path("data/Current.BIN"));
    EXPECT_EQ(file_read_refusal(test_host_path(name).c_str()), 0);
    ASSERT_TRUE(make_fifo_or_folder(tree.path("data/Current.BIN"), true));
    EXPECT_EQ(file_read_refusal(test_host_path(name).c_str()), EINVAL);
}

// The same met for real: an ordinary user, a file without read permission
// (mode 000) or one that can only be written (mode 200). Appending to the
// latter adds to it without losing anything and stays allowed.
TEST_F(path_fixture, as_an_ordinary_user_a_file_without_read_permission_is_kept_whole)
{
    const char* const name = "..\\DATA\\Current.BIN";
    const std::string path = tree.path("data/Current.BIN");
    for (mode_t mode : {mode_t{0000}, mode_t{0200}}) {
        SCOPED_TRACE(mode == 0 ? "mode 000" : "mode 200");
        tree.write("data/Current.BIN", "saved game");
        ASSERT_EQ(0, chmod(path.c_str(), mode));
        // Each step that goes wrong gives its own number.
        const int result = run_as_ordinary_user(tree, [&] {
            if (file_change_fopen(name, "rb") != nullptr || errno != EACCES)
                return 1;
            if (file_change_fopen(name, "wb") != nullptr || errno != EACCES)
                return 2;
            if (file_read_open_game(name) != -1 || errno != EACCES)
                return 3;
            if (file_change_replace(name, "new player", 10) || errno != EACCES)
                return 4;
            if (file_change_remove(name) != -1 || errno != EACCES)
                return 5;
            if (FILE* f = file_change_fopen(name, "ab")) {
                std::fclose(f);
                if (mode == 0)
                    return 6;
            } else if (mode != 0) {
                return 7;
            }
            return 0;
        });
        EXPECT_EQ(result, 0);
        ASSERT_EQ(0, chmod(path.c_str(), 0644));
        EXPECT_EQ(tree.read("data/Current.BIN"), "saved game");
        EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
    }
}

TEST_F(path_fixture, a_regular_file_opens_in_every_mode_directly_or_through_a_link)
{
    const char* const name = "..\\DATA\\Current.BIN";
    for (bool linked : {false, true}) {
        if (linked) {
            ASSERT_EQ(0, symlink("state.real", tree.path("data/Current.BIN").c_str()));
        }
        const std::string real = linked ? "data/state.real" : "data/Current.BIN";
        tree.write(real, "abc");
        EXPECT_EQ(read_through(name), "abc") << linked;
        // Updating writes in place from the start.
        FILE* f = file_change_fopen(name, "r+b");
        ASSERT_NE(f, nullptr) << linked;
        EXPECT_EQ(std::fputc('X', f), 'X');
        std::fclose(f);
        EXPECT_EQ(tree.read(real), "Xbc") << linked;
        f = file_change_fopen(name, "ab");
        ASSERT_NE(f, nullptr) << linked;
        std::fputs("de", f);
        std::fclose(f);
        EXPECT_EQ(tree.read(real), "Xbcde") << linked;
        f = file_change_fopen(name, "wb");
        ASSERT_NE(f, nullptr) << linked;
        std::fputs("n", f);
        std::fclose(f);
        EXPECT_EQ(tree.read(real), "n") << linked;
        // Removed where the link leads; the link stays.
        EXPECT_EQ(file_change_remove(name), 0) << linked;
        EXPECT_FALSE(tree.exists(real)) << linked;
        EXPECT_EQ(std::filesystem::is_symlink(tree.path("data/Current.BIN")), linked);
    }
    // Writing creates a missing file, reading does not.
    EXPECT_EQ(file_change_fopen("..\\DATA\\NEW.BIN"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    FILE* f = file_change_fopen("..\\DATA\\NEW.BIN", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(tree.read("data/NEW.BIN"), "");
}

// Whatever stands under a name a save would give its temporary (a link
// planted there, to a file or to a name that does not exist yet, a FIFO,
// a stale temporary) is neither written through nor removed: the save
// takes another name.
TEST_F(path_fixture, what_stands_at_a_temporary_name_is_left_and_another_name_taken)
{
    tree.write("victim.txt", "precious");
    tree.write("data/Current.BIN", "old");
    const std::string temporary = tree.path("data/Current.BIN.tmp.7");
    struct planted {
        const char* name;
        std::function<void()> plant;
        std::function<bool()> kept;
    };
    const planted cases[] = {
        {"a link to a file", [&] { ASSERT_EQ(0, symlink(tree.path("victim.txt").c_str(), temporary.c_str())); },
         [&] { return std::filesystem::is_symlink(temporary); }},
        {"a link leading nowhere", [&] { ASSERT_EQ(0, symlink(tree.path("created.txt").c_str(), temporary.c_str())); },
         [&] { return std::filesystem::is_symlink(temporary); }},
        {"a FIFO", [&] { ASSERT_TRUE(make_fifo_or_folder(temporary, true)); },
         [&] { return fifo_or_folder_kept(temporary, true); }},
        {"a stale temporary", [&] { tree.write("data/Current.BIN.tmp.7", "stale"); },
         [&] { return tree.read("data/Current.BIN.tmp.7") == "stale"; }},
    };
    for (bool unnamed : {true, false}) {
        file_hook_without_unnamed_files = !unnamed;
        for (const planted& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? "" : ", on a drive without unnamed files"));
            std::filesystem::remove(temporary);
            c.plant();
            use_temporary_numbers({7, 8});
            ASSERT_TRUE(file_change_replace("..\\DATA\\Current.BIN", "new bytes", 9));
            EXPECT_EQ(tree.read("data/Current.BIN"), "new bytes");
            EXPECT_FALSE(std::filesystem::is_symlink(tree.path("data/Current.BIN")));
            EXPECT_TRUE(c.kept());
            EXPECT_FALSE(tree.exists("data/Current.BIN.tmp.8"));
            EXPECT_EQ(tree.read("victim.txt"), "precious");
            EXPECT_FALSE(tree.exists("created.txt"));
            std::filesystem::remove(temporary);
            EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
        }
    }
    file_hook_without_unnamed_files = false;
}

// Two programs saving one file (two game trees whose links lead to one
// saved game) each write a temporary of their own: a second program's
// temporary, even one being written, is never removed or renamed by this
// one.
TEST_F(path_fixture, another_programs_temporary_is_left_to_it)
{
    tree.write("data/Current.BIN", "old");
    const std::string others = tree.path("data/Current.BIN.tmp");
    const std::string also_others = tree.path("data/Current.BIN.tmp.1");
    tree.write("data/Current.BIN.tmp", "being written");
    tree.write("data/Current.BIN.tmp.1", "being written too");
    use_temporary_numbers({1, 2});
    ASSERT_TRUE(file_change_replace("..\\DATA\\Current.BIN", "mine", 4));
    EXPECT_EQ(tree.read("data/Current.BIN"), "mine");
    EXPECT_EQ(tree.read("data/Current.BIN.tmp"), "being written");
    EXPECT_EQ(tree.read("data/Current.BIN.tmp.1"), "being written too");
}

// The kinds of link a player may put at the name of a game's file, each
// made in order (the link, what it leads to), and the file the chain ends
// at, relative to the tree.
struct link_case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;
    std::string file;
};

std::vector<link_case> link_kinds(const temp_game_tree& tree)
{
    const std::string name = tree.path("data/Current.BIN"), saves = tree.path("saves");
    return {
        {"absolute, to another folder", {{name, saves + "/game.bin"}}, "saves/game.bin"},
        {"relative, to another folder", {{name, "../saves/game.bin"}}, "saves/game.bin"},
        {"relative, in the same folder", {{name, "game.bin"}}, "data/game.bin"},
        {"a chain of two", {{name, "../saves/step"}, {saves + "/step", "game.bin"}}, "saves/game.bin"},
        {"a chain through the same folder to another",
         {{name, "step"}, {tree.path("data/step"), saves + "/game.bin"}},
         "saves/game.bin"},
    };
}

// Lays the links out afresh (an empty folder saves/ beside data/).
void lay_out_links(const temp_game_tree& tree, const link_case& c)
{
    namespace fs = std::filesystem;
    fs::remove_all(tree.path("saves"));
    fs::create_directory(tree.path("saves"));
    for (const char* old : {"data/Current.BIN", "data/game.bin", "data/step"})
        fs::remove(tree.path(old));
    for (const auto& [link, leads_to] : c.links)
        ASSERT_EQ(0, symlink(leads_to.c_str(), link.c_str())) << link;
}

// Every link of the case is still there and leads where it led.
void expect_links_kept(const link_case& c)
{
    for (const auto& [link, leads_to] : c.links) {
        ASSERT_TRUE(std::filesystem::is_symlink(link)) << link;
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), leads_to);
    }
}

// The player's link at the name of a saved file stays a link: the save
// replaces the file it leads to, with the temporary beside that file, and
// a link that leads nowhere yet has the file created where it leads.
TEST_F(path_fixture, a_save_through_a_link_replaces_the_file_it_leads_to_and_keeps_the_link)
{
    namespace fs = std::filesystem;
    const std::string name = tree.path("data/Current.BIN");
    const std::string saves = tree.path("saves");
    for (const link_case& c : link_kinds(tree)) {
        for (bool file_there : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (file_there ? "" : ", leading nowhere yet"));
            lay_out_links(tree, c);
            if (file_there)
                tree.write(c.file, "old game");
            ASSERT_TRUE(file_change_replace("..\\DATA\\Current.BIN", "new game", 8));
            EXPECT_EQ(tree.read(c.file), "new game");
            expect_links_kept(c);
            EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
            EXPECT_TRUE(save_leftovers(saves).empty());
            // And the next read goes through the link to the new bytes.
            EXPECT_EQ(read_through("..\\DATA\\Current.BIN"), "new game");
        }
    }
    // A link into a folder that is not there, and links that lead round in a
    // circle: the save fails, the links stay, nothing is made.
    fs::remove_all(saves);
    fs::remove(name);
    ASSERT_EQ(0, symlink((saves + "/game.bin").c_str(), name.c_str()));
    errno = 0;
    EXPECT_FALSE(file_change_replace("..\\DATA\\Current.BIN", "new game", 8));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(fs::is_symlink(name));
    EXPECT_FALSE(fs::exists(saves));
    fs::remove(name);
    ASSERT_EQ(0, symlink("loop.bin", name.c_str()));
    ASSERT_EQ(0, symlink("Current.BIN", tree.path("data/loop.bin").c_str()));
    errno = 0;
    EXPECT_FALSE(file_change_replace("..\\DATA\\Current.BIN", "new game", 8));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(fs::read_symlink(name).string(), "loop.bin");
    EXPECT_EQ(fs::read_symlink(tree.path("data/loop.bin")).string(), "Current.BIN");
    EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
}

// A save keeps the permissions of the file it replaces, directly or through
// a link; a new file takes the usual ones (0666 less the umask).
TEST_F(path_fixture, a_save_keeps_the_permissions_of_the_file_it_replaces)
{
    namespace fs = std::filesystem;
    auto mode_of = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    const std::string name = tree.path("data/Current.BIN");
    const std::string real = tree.path("data/real.bin");
    for (bool linked : {false, true}) {
        for (int mode : {0600, 0400, 0640, 0666, 0604}) {
            SCOPED_TRACE((linked ? "through a link, mode " : "mode ") + std::to_string(mode));
            fs::remove(name);
            fs::remove(real);
            const std::string file = linked ? real : name;
            if (linked) {
                ASSERT_EQ(0, symlink("real.bin", name.c_str()));
            }
            {
                std::ofstream out(file, std::ios::binary);
                out << "old";
            }
            ASSERT_EQ(0, chmod(file.c_str(), static_cast<mode_t>(mode)));
            ASSERT_TRUE(file_change_replace("..\\DATA\\Current.BIN", "new", 3));
            EXPECT_EQ(mode_of(file), mode);
            EXPECT_EQ(tree.read(linked ? "data/real.bin" : "data/Current.BIN"), "new");
            EXPECT_EQ(fs::is_symlink(name), linked);
        }
    }
    fs::remove(name);
    const mode_t mask = umask(022);
    ASSERT_TRUE(file_change_replace("..\\DATA\\Current.BIN", "new", 3));
    umask(mask);
    EXPECT_EQ(mode_of(name), 0644);
}

// An ordinary user cannot give a file away. A save over a file of another
// user (one it can read, in a folder it can write) would take the file
// from them: it is refused (errno EPERM) and the file stays as it was. A
// file of root's (made by a run with sudo) becomes the user's, as root
// loses nothing by it; in place of a group the user is not in, their own
// group and the others get what both that group and the others had.
// Directly or through a link.
TEST_F(path_fixture, as_an_ordinary_user_a_file_of_another_user_is_not_saved_over_but_one_of_roots_is)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other owners are set up as root";
    struct owner_case {
        const char* what;
        uid_t owner;
        gid_t group;
        bool saved;
        uid_t owner_after, group_after;
        mode_t mode_after;
    };
    // 1 is a system user's number, nobody here.
    const owner_case owners[] = {{"another user's", 1, 1, false, 1, 1, 0644},
                                 {"root's", 0, 0, true, 65534, 65534, 0644},
                                 {"root's in the user's group", 0, 65534, true, 65534, 65534, 0644}};
    for (const owner_case& o : owners) {
        for (bool linked : {false, true}) {
            SCOPED_TRACE(std::string(o.what) + (linked ? ", through a link" : ", directly"));
            const std::string file = linked ? "data/real.bin" : "data/Current.BIN";
            std::filesystem::remove(tree.path("data/Current.BIN"));
            std::filesystem::remove(tree.path("data/real.bin"));
            if (linked) {
                ASSERT_EQ(0, symlink("real.bin", tree.path("data/Current.BIN").c_str()));
            }
            tree.write(file, "their game");
            const int result = run_as_ordinary_user(
                tree,
                [&] {
                    errno = 0;
                    const bool saved = file_change_replace("..\\DATA\\Current.BIN", "player's", 8);
                    return saved == o.saved && (saved || errno == EPERM) ? 0 : 1;
                },
                [&] {
                    ASSERT_EQ(0, chown(tree.path(file).c_str(), o.owner, o.group));
                    ASSERT_EQ(0, chmod(tree.path(file).c_str(), 0644));
                });
            EXPECT_EQ(result, 0);
            EXPECT_EQ(tree.read(file), o.saved ? "player's" : "their game");
            struct stat st {};
            ASSERT_EQ(0, stat(tree.path(file).c_str(), &st));
            EXPECT_EQ(st.st_uid, o.owner_after);
            EXPECT_EQ(st.st_gid, o.group_after);
            EXPECT_EQ(st.st_mode & 07777, o.mode_after);
            EXPECT_EQ(std::filesystem::is_symlink(tree.path("data/Current.BIN")), linked);
            EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
        }
    }
}

// A player's own file in a group they are not in (set up so by root): the
// new file cannot keep the group, so it is in the player's own group, whose
// members were among the others. The old group's members are among the
// others now: so that none of them gains, the others keep only what the old
// group also had, and the new group gets the same, reading no less than
// anybody.
TEST_F(path_fixture, as_an_ordinary_user_a_group_that_cannot_be_kept_gives_nobody_more_access)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a group the user is not in is set up as root";
    struct mode_case {
        mode_t before, after;
    };
    const mode_case modes[] = {{0600, 0600}, {0640, 0600}, {0660, 0600}, {0604, 0600},
                               {0644, 0644}, {0664, 0644}, {0666, 0666}, {0751, 0711}};
    for (const mode_case& m : modes) {
        SCOPED_TRACE(std::to_string(m.before));
        tree.write("data/Current.BIN", "player's game");
        const int result = run_as_ordinary_user(
            tree, [] { return file_change_replace("..\\DATA\\Current.BIN", "saved again", 11) ? 0 : 1; },
            [&] {
                ASSERT_EQ(0, chown(tree.path("data/Current.BIN").c_str(), 65534, 0));
                ASSERT_EQ(0, chmod(tree.path("data/Current.BIN").c_str(), m.before));
            });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(tree.read("data/Current.BIN"), "saved again");
        struct stat st {};
        ASSERT_EQ(0, stat(tree.path("data/Current.BIN").c_str(), &st));
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, m.after);
    }
}

// A damaged file behind the player's link is kept aside beside the file the
// link leads to, under the same naming; the link stays, the name given is
// where the file really went, and the next save writes through the link.
TEST_F(path_fixture, a_file_kept_aside_through_a_link_goes_beside_the_file_it_leads_to)
{
    const std::string root = std::filesystem::canonical(tree.root).string();
    for (const link_case& c : link_kinds(tree)) {
        SCOPED_TRACE(c.what);
        lay_out_links(tree, c);
        tree.write(c.file, "damaged");
        EXPECT_EQ(file_change_keep_aside("..\\DATA\\Current.BIN", ".damaged"), root + "/" + c.file + ".damaged");
        tree.write(c.file, "damaged again");
        EXPECT_EQ(file_change_keep_aside("..\\DATA\\Current.BIN", ".damaged"), root + "/" + c.file + ".damaged.2");
        EXPECT_EQ(tree.read(c.file + ".damaged"), "damaged");
        EXPECT_EQ(tree.read(c.file + ".damaged.2"), "damaged again");
        EXPECT_FALSE(tree.exists(c.file));
        expect_links_kept(c);
        EXPECT_FALSE(tree.exists("data/Current.BIN.damaged"));
        ASSERT_TRUE(file_change_replace("..\\DATA\\Current.BIN", "new game", 8));
        EXPECT_EQ(tree.read(c.file), "new game");
        expect_links_kept(c);
        // A link that leads nowhere has nothing to keep aside.
        std::filesystem::remove(tree.path(c.file));
        EXPECT_EQ(file_change_keep_aside("..\\DATA\\Current.BIN", ".damaged"), "");
        EXPECT_FALSE(tree.exists(c.file + ".damaged.3"));
    }
}

// What the game removes through the player's link is the file the link
// leads to; the link stays. A link with nothing to remove behind it (one
// that leads nowhere, to a FIFO or a folder, or round in a circle) has
// nothing removed and stays, with the reason in errno.
TEST_F(path_fixture, a_removal_through_a_link_removes_the_file_it_leads_to_and_keeps_the_link)
{
    const char* const name = "..\\DATA\\Current.BIN";
    for (const link_case& c : link_kinds(tree)) {
        SCOPED_TRACE(c.what);
        lay_out_links(tree, c);
        tree.write(c.file, "stale");
        EXPECT_EQ(file_change_remove(name), 0);
        EXPECT_FALSE(tree.exists(c.file));
        expect_links_kept(c);
        // Leading nowhere now: nothing to remove.
        errno = 0;
        EXPECT_EQ(file_change_remove(name), -1);
        EXPECT_EQ(errno, ENOENT);
        expect_links_kept(c);
    }
    const std::string link = tree.path("data/Current.BIN");
    const std::string pipe = tree.path("data/pipe");
    struct refused_case {
        const char* what;
        std::string leads_to;
        int error;
    };
    const refused_case refused[] = {
        {"to a FIFO", "pipe", EINVAL}, {"to a folder", "..", EINVAL}, {"round in a circle", "Current.BIN", ELOOP}};
    ASSERT_TRUE(make_fifo_or_folder(pipe, true));
    for (const refused_case& c : refused) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(link);
        ASSERT_EQ(0, symlink(c.leads_to.c_str(), link.c_str()));
        int result = 0, error = 0;
        EXPECT_FALSE(held_by_fifo(pipe, [&] {
            errno = 0;
            result = file_change_remove(name);
            error = errno;
        }));
        EXPECT_EQ(result, -1);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), c.leads_to);
    }
    EXPECT_TRUE(fifo_or_folder_kept(pipe, true));
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("data")));
}

// The system follows 40 links in one path, a link to the folder on the
// way counted too: a chain that it reads is one the game saves through,
// keeps aside through and removes through; one link more and the system
// refuses it (ELOOP), and so does the game, whether the chain ends at a
// file or leads nowhere yet.
TEST_F(path_fixture, a_chain_of_links_is_followed_as_far_as_the_system_follows_it)
{
    namespace fs = std::filesystem;
    const char* const name = "..\\DATA\\Current.BIN";
    const std::string path = tree.path("data/Current.BIN");
    struct chain_case {
        int links;           // Current.BIN and those after it
        bool folder_linked;  // data/ is a link to the real folder
        bool follows;        // what the system does
    };
    const chain_case chains[] = {{40, false, true}, {41, false, false}, {39, true, true}, {40, true, false}};
    for (const chain_case& chain : chains) {
        const int links = chain.links;
        for (bool file_there : {true, false}) {
            SCOPED_TRACE(std::to_string(links) + (chain.folder_linked ? " links in a linked folder" : " links") +
                         (file_there ? " to a file" : " leading nowhere yet"));
            fs::remove_all(tree.path("data"));
            fs::remove_all(tree.path("data.real"));
            if (chain.folder_linked) {
                fs::create_directory(tree.path("data.real"));
                ASSERT_EQ(0, symlink("data.real", tree.path("data").c_str()));
            } else {
                fs::create_directory(tree.path("data"));
            }
            // Current.BIN -> l1 -> ... -> l<links-1> -> game.bin
            for (int n = 0; n < links; ++n) {
                const std::string link = n == 0 ? path : tree.path("data/l" + std::to_string(n));
                const std::string leads_to = n + 1 == links ? "game.bin" : "l" + std::to_string(n + 1);
                ASSERT_EQ(0, symlink(leads_to.c_str(), link.c_str()));
            }
            if (file_there)
                tree.write("data/game.bin", "old");
            // What the system makes of the chain.
            struct stat st;
            errno = 0;
            const bool system_follows = stat(path.c_str(), &st) == 0 || errno == ENOENT;
            ASSERT_EQ(system_follows, chain.follows) << "the system's limit is not the one tested";
            if (file_there) {
                const int fd = open(path.c_str(), O_RDONLY);
                EXPECT_EQ(fd >= 0, system_follows);
                if (fd >= 0)
                    close(fd);
            }
            errno = 0;
            EXPECT_EQ(file_change_replace(name, "new", 3), system_follows);
            if (!system_follows) {
                EXPECT_EQ(errno, ELOOP);
            }
            EXPECT_EQ(tree.exists("data/game.bin") ? tree.read("data/game.bin") : "(none)",
                      system_follows ? "new" : file_there ? "old" : "(none)");
            EXPECT_EQ(read_through(name), system_follows ? "new" : "(not opened)");
            EXPECT_TRUE(fs::is_symlink(path));
            EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
            if (system_follows) {
                EXPECT_NE(file_change_keep_aside(name, ".damaged"), "");
                EXPECT_EQ(tree.read("data/game.bin.damaged"), "new");
                tree.write("data/game.bin", "stale");
                EXPECT_EQ(file_change_remove(name), 0);
                EXPECT_FALSE(tree.exists("data/game.bin"));
            } else {
                EXPECT_EQ(file_change_keep_aside(name, ".damaged"), "");
                errno = 0;
                EXPECT_EQ(file_change_remove(name), -1);
                EXPECT_EQ(errno, ELOOP);
                EXPECT_EQ(tree.exists("data/game.bin"), file_there);
            }
            EXPECT_TRUE(fs::is_symlink(path));
        }
    }
}

// A FIFO (as a device would be) under a name the game opens, directly or
// behind the player's link, is judged by what it is before anything opens
// it. The FIFO is watched for opens; with a reader of the test's own held
// on it, an open for writing would succeed too, so any open shows.
TEST_F(path_fixture, what_is_not_a_regular_file_is_judged_without_being_opened)
{
    const char* const name = "..\\DATA\\Current.BIN";
    const std::string pipe = tree.path("data/pipe");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0644));
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, pipe.c_str(), IN_OPEN), 0);
    // The opens seen since the last look.
    auto opens = [&] {
        int seen = 0;
        alignas(inotify_event) char events[4096];
        ssize_t got;
        while ((got = read(watch, events, sizeof events)) > 0)
            for (char* at = events; at < events + got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
                seen += (event->mask & IN_OPEN) != 0;
                at += sizeof(inotify_event) + event->len;
            }
        return seen;
    };
    // The watch itself sees an open.
    close(open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_EQ(opens(), 1) << "opens of the FIFO are not seen";
    struct step {
        const char* what;
        std::function<void()> run;
    };
    std::vector<step> steps;
    for (const char* mode : {"rb", "r+b", "wb", "ab"})
        steps.push_back({mode, [=] {
                             if (FILE* f = file_change_fopen(name, mode))
                                 std::fclose(f);
                         }});
    steps.push_back({"a raw handle", [=] { EXPECT_EQ(file_read_open_game(name), -1); }});
    steps.push_back({"the read check", [=] { EXPECT_EQ(file_read_refusal(test_host_path(name).c_str()), EINVAL); }});
    steps.push_back({"a save", [=] { EXPECT_FALSE(file_change_replace(name, "x", 1)); }});
    steps.push_back({"a removal", [=] { EXPECT_EQ(file_change_remove(name), -1); }});
    for (bool linked : {false, true}) {
        std::filesystem::remove(tree.path("data/Current.BIN"));
        if (linked) {
            ASSERT_EQ(0, symlink("pipe", tree.path("data/Current.BIN").c_str()));
        } else {
            ASSERT_EQ(0, rename(pipe.c_str(), tree.path("data/Current.BIN").c_str()));
        }
        for (const step& s : steps) {
            SCOPED_TRACE(std::string(s.what) + (linked ? " through a link" : ""));
            s.run();
            EXPECT_EQ(opens(), 0);
        }
        if (!linked) {
            ASSERT_EQ(0, rename(tree.path("data/Current.BIN").c_str(), pipe.c_str()));
        }
    }
    close(watch);
    close(reader);
}

// A process that holds an exclusive lock on a file, as a running save holds
// its temporary, until it is killed as a save may be.
struct lock_holder {
    pid_t pid = -1;

    explicit lock_holder(const std::string& path)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        std::fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            const int fd = open(path.c_str(), O_RDWR);
            const char locked = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            if (write(ready[1], &locked, 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char locked = 'n';
        if (pid < 0 || read(ready[0], &locked, 1) != 1 || locked != 'y')
            kill_it();
        close(ready[0]);
    }
    ~lock_holder() { kill_it(); }
    lock_holder(const lock_holder&) = delete;
    lock_holder& operator=(const lock_holder&) = delete;
    bool holding() const { return pid > 0; }
    void kill_it()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
};

// A start-up clears the temporaries of saves that were killed
// ("<name>.tmp.<number>" beside the game's file, and beside the file its
// link leads to), and nothing else: not a temporary a running program
// holds, not other names, and not what is not a regular file (a FIFO is
// never waited on). Once its program has ended, a held one goes too.
TEST_F(path_fixture, temporaries_of_killed_saves_go_and_nothing_else)
{
    namespace fs = std::filesystem;
    fs::create_directory(tree.path("saves"));
    ASSERT_EQ(0, symlink("../saves/game.bin", tree.path("data/Current.BIN").c_str()));
    tree.write("saves/game.bin", "game");
    tree.write("data/Surface.BIN", "position");
    tree.write("victim.txt", "precious");
    const char* const abandoned[] = {"data/Current.BIN.tmp.123", "data/Current.BIN.tmp.4194304",
                                     "data/current.bin.tmp.9",   "data/Surface.BIN.tmp.5",
                                     "saves/game.bin.tmp.77",    "saves/game.bin.tmp.1"};
    const char* const others[] = {"data/Current.BIN.tmp",    "data/Current.BIN.tmp.",    "data/Current.BIN.tmp.12a",
                                  "data/Current.BIN.tmp.-1", "data/Current.BIN.tmp.5.6", "data/notes.txt.tmp.5",
                                  "data/Current.BINX.tmp.5", "data/Current.BIT.tmp.5",   "data/xCurrent.BIN.tmp.5",
                                  "data/game.bin.tmp.6",     "saves/other.bin.tmp.5",    "saves/Current.BIN.tmp.5",
                                  "Current.BIN.tmp.5"};
    for (const char* file : abandoned)
        tree.write(file, "left by a killed save");
    for (const char* file : others)
        tree.write(file, "not the game's");
    tree.write("data/Current.BIN.tmp.34", "being written");
    tree.write("saves/game.bin.tmp.35", "being written");
    const std::string fifo = tree.path("data/Current.BIN.tmp.31");
    ASSERT_TRUE(make_fifo_or_folder(fifo, true));
    ASSERT_TRUE(make_fifo_or_folder(tree.path("data/Surface.BIN.tmp.32"), false));
    ASSERT_EQ(0, symlink("../victim.txt", tree.path("data/Current.BIN.tmp.33").c_str()));
    lock_holder running(tree.path("data/Current.BIN.tmp.34"));
    lock_holder running_elsewhere(tree.path("saves/game.bin.tmp.35"));
    ASSERT_TRUE(running.holding());
    ASSERT_TRUE(running_elsewhere.holding());

    auto clear = [] {
        for (const char* saved : {"..\\DATA\\Current.BIN", "..\\DATA\\Surface.BIN"})
            file_change_remove_abandoned_temporaries(saved);
    };
    EXPECT_FALSE(held_by_fifo(fifo, clear));
    for (const char* file : abandoned)
        EXPECT_FALSE(tree.exists(file)) << file;
    for (const char* file : others)
        EXPECT_EQ(tree.read(file), "not the game's") << file;
    EXPECT_EQ(tree.read("data/Current.BIN.tmp.34"), "being written");
    EXPECT_EQ(tree.read("saves/game.bin.tmp.35"), "being written");
    EXPECT_TRUE(fifo_or_folder_kept(fifo, true));
    EXPECT_TRUE(fifo_or_folder_kept(tree.path("data/Surface.BIN.tmp.32"), false));
    EXPECT_TRUE(fs::is_symlink(tree.path("data/Current.BIN.tmp.33")));
    EXPECT_EQ(tree.read("victim.txt"), "precious");
    EXPECT_EQ(tree.read("saves/game.bin"), "game");
    EXPECT_EQ(tree.read("data/Surface.BIN"), "position");
    EXPECT_TRUE(fs::is_symlink(tree.path("data/Current.BIN")));

    // Their programs are killed: the system drops their locks.
    running.kill_it();
    running_elsewhere.kill_it();
    EXPECT_FALSE(held_by_fifo(fifo, clear));
    EXPECT_FALSE(tree.exists("data/Current.BIN.tmp.34"));
    EXPECT_FALSE(tree.exists("saves/game.bin.tmp.35"));
    EXPECT_EQ(tree.read("data/notes.txt.tmp.5"), "not the game's");
}

// A save holds its temporary against a start-up's clean-up (of another
// tree whose link leads to the same file) from its creation to its rename.
TEST_F(path_fixture, a_save_in_progress_keeps_its_temporary_from_a_clean_up)
{
    static bool kept_while_saving;
    kept_while_saving = false;
    file_hook_before_rename = [](const std::string& temporary) {
        file_change_remove_abandoned_temporaries("..\\DATA\\Current.BIN");
        struct stat st;
        kept_while_saving = stat(temporary.c_str(), &st) == 0;
    };
    tree.write("data/Current.BIN", "old");
    const bool saved = file_change_replace("..\\DATA\\Current.BIN", "new", 3);
    file_hook_before_rename = nullptr;
    EXPECT_TRUE(kept_while_saving);
    EXPECT_TRUE(saved);
    EXPECT_EQ(tree.read("data/Current.BIN"), "new");
    EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
}

// A temporary under the very name this save would take, that a running
// program holds (one of another process-number space, saving the same file
// through its link), is left to it: the save takes another name and goes
// through.
TEST_F(path_fixture, a_temporary_name_another_program_holds_is_left_to_it)
{
    tree.write("data/Current.BIN", "old");
    tree.write("data/Current.BIN.tmp.5", "theirs");
    lock_holder other(tree.path("data/Current.BIN.tmp.5"));
    ASSERT_TRUE(other.holding());
    for (bool without_unnamed : {false, true}) {
        SCOPED_TRACE(without_unnamed);
        file_hook_without_unnamed_files = without_unnamed;
        use_temporary_numbers({5, 6});
        EXPECT_TRUE(file_change_replace("..\\DATA\\Current.BIN", "mine", 4));
        file_hook_without_unnamed_files = false;
        EXPECT_EQ(tree.read("data/Current.BIN"), "mine");
        EXPECT_EQ(tree.read("data/Current.BIN.tmp.5"), "theirs");
        EXPECT_FALSE(tree.exists("data/Current.BIN.tmp.6"));
    }
}

// A removal says what kept it from happening: nothing there (-1, ENOENT,
// not worth a word), the file itself (-1: not a regular file, not
// readable), or only the removal, the file being readable but the folder
// allowing none (-2 with its reason). Met for real as an ordinary user in a
// folder without write permission.
TEST_F(path_fixture, a_removal_tells_a_missing_file_from_a_refused_one_and_from_a_failed_removal)
{
    const int result = run_in_unwritable_data_folder(tree, [] {
        errno = 0;
        if (file_change_remove("..\\data\\x.txt") != -2 || errno != EACCES)
            return 1;
        errno = 0;
        if (file_change_remove("..\\data\\missing.txt") != -1 || errno != ENOENT)
            return 2;
        errno = 0;
        if (file_change_remove("..\\data\\locked.txt") != -1 || errno != EACCES)
            return 3;
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(tree.read("data/x.txt"), "command");
    EXPECT_TRUE(tree.exists("data/locked.txt"));
}

// Kernels or drives that cannot rename without replacing, and those that
// also have no hard links (FAT, some network shares), still keep every
// file set aside.
struct aside_fixture : path_fixture {
    void TearDown() override { file_hook_aside_injected_fault = file_hook_aside_fault::none; }
};

TEST_F(aside_fixture, a_file_kept_aside_never_replaces_one_kept_before)
{
    for (file_hook_aside_fault fault :
         {file_hook_aside_fault::none, file_hook_aside_fault::no_exclusive_rename, file_hook_aside_fault::no_exclusive_rename_no_links}) {
        SCOPED_TRACE(static_cast<int>(fault));
        file_hook_aside_injected_fault = fault;
        std::filesystem::remove_all(tree.path("data"));
        std::filesystem::create_directory(tree.path("data"));
        tree.write("data/Current.BIN", "first");
        EXPECT_EQ(file_change_keep_aside("..\\DATA\\Current.BIN", ".damaged"), "..\\DATA\\Current.BIN.damaged");
        EXPECT_FALSE(tree.exists("data/Current.BIN"));
        tree.write("data/Current.BIN", "second");
        EXPECT_EQ(file_change_keep_aside("..\\DATA\\Current.BIN", ".damaged"), "..\\DATA\\Current.BIN.damaged.2");
        EXPECT_FALSE(tree.exists("data/Current.BIN"));
        EXPECT_EQ(tree.read("data/Current.BIN.damaged"), "first");
        EXPECT_EQ(tree.read("data/Current.BIN.damaged.2"), "second");
        // Nothing to move: nothing is claimed either.
        EXPECT_EQ(file_change_keep_aside("..\\DATA\\Current.BIN", ".damaged"), "");
        EXPECT_FALSE(tree.exists("data/Current.BIN.damaged.3"));
    }
}

TEST_F(path_fixture, an_exclusive_create_never_takes_an_existing_file)
{
    tree.write("GALLERY/00000001.BMP", "picture");
    EXPECT_EQ(file_change_create_new("..\\GALLERY\\00000001.BMP"), nullptr);
    FILE* f = file_change_create_new("..\\GALLERY\\00000002.BMP");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(tree.read("GALLERY/00000001.BMP"), "picture");
}

struct directory_fixture : ::testing::Test {
    temp_game_tree tree;
    void SetUp() override
    {
        headless_reset();
        ASSERT_EQ(0, chdir("/tmp"));
    }
    std::string current() const
    {
        char buffer[4096];
        return getcwd(buffer, sizeof buffer) ? buffer : "";
    }
};

TEST_F(directory_fixture, the_program_directory_becomes_current)
{
    headless_set_program_path(tree.path("bin/kestro"));
    EXPECT_TRUE(enter_program_directory());
    EXPECT_EQ(current(), tree.path("bin"));
}

TEST_F(directory_fixture, a_program_in_the_root_enters_the_root_itself)
{
    headless_set_program_path("/kestro");
    EXPECT_TRUE(enter_program_directory());
    EXPECT_EQ(current(), "/");
}

TEST_F(directory_fixture, a_path_without_separator_is_used_whole)
{
    // The whole path names the directory to enter.
    ASSERT_EQ(0, chdir(tree.root.c_str()));
    headless_set_program_path("bin");
    EXPECT_TRUE(enter_program_directory());
    EXPECT_EQ(current(), tree.path("bin"));
}

TEST_F(directory_fixture, a_directory_that_cannot_be_entered_is_reported_and_nothing_changes)
{
    headless_set_program_path(tree.path("gone/kestro"));
    EXPECT_FALSE(enter_program_directory());
    EXPECT_EQ(current(), "/tmp");
    EXPECT_NE(headless_text_output().find("Cannot enter"), std::string::npos);
}

TEST_F(directory_fixture, the_path_scratch_holds_767_characters_and_its_terminator)
{
    std::string fits(767, 'a'), too_long(768, 'a');
    EXPECT_EQ(copy_path_to_scratch(fits.c_str()), 767);
    EXPECT_EQ(palette_shadow[767], 0);
    EXPECT_EQ(copy_path_to_scratch(too_long.c_str()), 0);
    headless_set_program_path("/" + too_long + "/kestro");
    EXPECT_FALSE(enter_program_directory());
    EXPECT_EQ(current(), "/tmp");
}

} // namespace
