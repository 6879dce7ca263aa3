#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/palette.h"
#include "engine/program_directory.h"
#include "platform/dos_path.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

// Everything the game's open of the name reads; "(not opened)" when it
// opens nothing.
std::string read_through(const char* dos_name)
{
    FILE* f = dos_fopen_regular(dos_name);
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
    void TearDown() override { dos_clear_open_failures(); }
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
        EXPECT_EQ(dos_host_path(c.dos), c.host) << c.dos;
    EXPECT_EQ(read_through("..\\DATA\\CURRENT.BIN"), "state");
}

// Before the program's directory is entered: the path the game's name will
// have once it is, seen from here.
TEST_F(path_fixture, a_path_is_found_from_a_directory_not_yet_entered)
{
    tree.write("data/Current.BIN", "state");
    ASSERT_EQ(0, chdir("/"));
    const std::string bin = tree.path("bin");
    EXPECT_EQ(dos_host_path_from(bin, "..\\DATA\\current.bin"), bin + "/../data/Current.BIN");
    EXPECT_EQ(dos_host_path_from(bin, "..\\Data"), bin + "/../data");
    EXPECT_EQ(dos_host_path_from(bin, "..\\nowhere\\x.txt"), bin + "/../nowhere/x.txt");
    EXPECT_EQ(dos_host_path_from("/", "..\\tmp"), "/../tmp");
    EXPECT_EQ(dos_host_path_from(bin, "\\tmp"), "/tmp");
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
            if (dos_host_path(cases[i].dos) != cases[i].host)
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
    EXPECT_EQ(dos_host_path("..\\data\\A.txt"), "../data/A.txt");
    EXPECT_EQ(dos_host_path("..\\data\\a.txt"), "../data/a.txt");
}

TEST_F(path_fixture, replacing_a_file_is_whole_or_nothing)
{
    tree.write("data/Current.BIN", "old");
    ASSERT_TRUE(dos_replace_file("..\\DATA\\Current.BIN", "new bytes", 9));
    EXPECT_EQ(tree.read("data/Current.BIN"), "new bytes");
    EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
    // A directory that does not exist: nothing is written, failure reported.
    EXPECT_FALSE(dos_replace_file("..\\missing\\Current.BIN", "x", 1));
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
                f = dos_fopen_regular(name, mode);
                err = errno;
            })) << what << " " << mode;
            EXPECT_EQ(f, nullptr) << what << " " << mode;
            if (f)
                std::fclose(f);
            EXPECT_EQ(err, EINVAL) << what << " " << mode;
        }
        int fd = 0;
        EXPECT_FALSE(held_by_fifo(path, [&] { fd = dos_open_regular(name); })) << what;
        EXPECT_EQ(fd, -1) << what;
        // A save that would have to replace it fails and says so.
        EXPECT_FALSE(dos_replace_file(name, "state", 5)) << what;
        EXPECT_EQ(errno, EINVAL) << what;
        EXPECT_TRUE(save_leftovers(tree.path("data")).empty()) << what;
        EXPECT_EQ(dos_remove_regular(name), -1) << what;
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
            dos_inject_open_failure(tree.path(real).c_str(), error);
            for (const char* mode : {"rb", "r", "r+b", "wb", "w", "ab", "a"}) {
                errno = 0;
                FILE* f = dos_fopen_regular(name, mode);
                EXPECT_EQ(f, nullptr) << what << " " << mode;
                if (f)
                    std::fclose(f);
                EXPECT_EQ(errno, error) << what << " " << mode;
            }
            EXPECT_EQ(dos_open_regular(name), -1) << what;
            EXPECT_EQ(host_read_refusal(dos_host_path(name).c_str()), error) << what;
            EXPECT_FALSE(dos_replace_file(name, "new player", 10)) << what;
            EXPECT_EQ(errno, error) << what;
            EXPECT_TRUE(save_leftovers(tree.path("data")).empty()) << what;
            EXPECT_EQ(dos_remove_regular(name), -1) << what;
            EXPECT_EQ(errno, error) << what;
            dos_clear_open_failures();
            EXPECT_EQ(tree.read("data/Current.BIN"), "saved game") << what;
            EXPECT_EQ(tree.read(real), "saved game") << what;
            // Readable again, it is the game's once more.
            EXPECT_EQ(host_read_refusal(dos_host_path(name).c_str()), 0) << what;
            ASSERT_TRUE(dos_replace_file(name, "new player", 10)) << what;
            EXPECT_EQ(tree.read("data/Current.BIN"), "new player") << what;
        }
    }
    // Nothing there, a FIFO there: the refusals readers already know.
    std::filesystem::remove(tree.path("data/Current.BIN"));
    EXPECT_EQ(host_read_refusal(dos_host_path(name).c_str()), 0);
    ASSERT_TRUE(make_fifo_or_folder(tree.path("data/Current.BIN"), true));
    EXPECT_EQ(host_read_refusal(dos_host_path(name).c_str()), EINVAL);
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
            if (dos_fopen_regular(name, "rb") != nullptr || errno != EACCES)
                return 1;
            if (dos_fopen_regular(name, "wb") != nullptr || errno != EACCES)
                return 2;
            if (dos_open_regular(name) != -1 || errno != EACCES)
                return 3;
            if (dos_replace_file(name, "new player", 10) || errno != EACCES)
                return 4;
            if (dos_remove_regular(name) != -1 || errno != EACCES)
                return 5;
            if (FILE* f = dos_fopen_regular(name, "ab")) {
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
        FILE* f = dos_fopen_regular(name, "r+b");
        ASSERT_NE(f, nullptr) << linked;
        EXPECT_EQ(std::fputc('X', f), 'X');
        std::fclose(f);
        EXPECT_EQ(tree.read(real), "Xbc") << linked;
        f = dos_fopen_regular(name, "ab");
        ASSERT_NE(f, nullptr) << linked;
        std::fputs("de", f);
        std::fclose(f);
        EXPECT_EQ(tree.read(real), "Xbcde") << linked;
        f = dos_fopen_regular(name, "wb");
        ASSERT_NE(f, nullptr) << linked;
        std::fputs("n", f);
        std::fclose(f);
        EXPECT_EQ(tree.read(real), "n") << linked;
        // A link is removed, never what it points at.
        EXPECT_EQ(dos_remove_regular(name), 0) << linked;
        EXPECT_FALSE(tree.exists("data/Current.BIN")) << linked;
        EXPECT_EQ(tree.exists("data/state.real"), linked);
    }
    // Writing creates a missing file, reading does not.
    EXPECT_EQ(dos_fopen_regular("..\\DATA\\NEW.BIN"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    FILE* f = dos_fopen_regular("..\\DATA\\NEW.BIN", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(tree.read("data/NEW.BIN"), "");
}

TEST_F(path_fixture, a_link_at_the_temporary_name_is_replaced_not_written_through)
{
    tree.write("victim.txt", "precious");
    tree.write("data/Current.BIN", "old");
    const std::string temporary = dos_replace_temporary_name(tree.path("data/Current.BIN"));
    struct planted {
        const char* name;
        std::string points_to;
    };
    // A link to a file that exists, and one to a name that does not yet:
    // neither the file nor the name may be written.
    const planted cases[] = {{"to a file", tree.path("victim.txt")}, {"dangling", tree.path("created.txt")}};
    for (const planted& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, symlink(c.points_to.c_str(), temporary.c_str()));
        ASSERT_TRUE(dos_replace_file("..\\DATA\\Current.BIN", "new bytes", 9));
        EXPECT_EQ(tree.read("data/Current.BIN"), "new bytes");
        EXPECT_FALSE(std::filesystem::is_symlink(tree.path("data/Current.BIN")));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
        EXPECT_EQ(tree.read("victim.txt"), "precious");
        EXPECT_FALSE(tree.exists("created.txt"));
    }
    // A stale temporary file of a save that was killed is simply replaced.
    {
        std::ofstream stale(temporary, std::ios::binary);
        stale << "stale";
    }
    ASSERT_TRUE(dos_replace_file("..\\DATA\\Current.BIN", "newer", 5));
    EXPECT_EQ(tree.read("data/Current.BIN"), "newer");
    EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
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
    ASSERT_NE(dos_replace_temporary_name(tree.path("data/Current.BIN")), others);
    ASSERT_NE(dos_replace_temporary_name(tree.path("data/Current.BIN")), also_others);
    ASSERT_TRUE(dos_replace_file("..\\DATA\\Current.BIN", "mine", 4));
    EXPECT_EQ(tree.read("data/Current.BIN"), "mine");
    EXPECT_EQ(tree.read("data/Current.BIN.tmp"), "being written");
    EXPECT_EQ(tree.read("data/Current.BIN.tmp.1"), "being written too");
}

// The player's link at the name of a saved file stays a link: the save
// replaces the file it leads to, with the temporary beside that file, and
// a link that leads nowhere yet has the file created where it leads.
TEST_F(path_fixture, a_save_through_a_link_replaces_the_file_it_leads_to_and_keeps_the_link)
{
    namespace fs = std::filesystem;
    const std::string name = tree.path("data/Current.BIN");
    struct link_case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // (link, leads to), made in order
        const char* file;    // where the bytes must land, relative to the tree
        bool file_there;     // the file exists before the save
    };
    const std::string saves = tree.path("saves");
    const link_case cases[] = {
        {"absolute, to another folder", {{name, saves + "/game.bin"}}, "saves/game.bin", true},
        {"relative, to another folder", {{name, "../saves/game.bin"}}, "saves/game.bin", true},
        {"relative, in the same folder", {{name, "game.bin"}}, "data/game.bin", true},
        {"a chain of two", {{name, "../saves/step"}, {saves + "/step", "game.bin"}}, "saves/game.bin", true},
        {"leading nowhere yet", {{name, saves + "/new.bin"}}, "saves/new.bin", false},
    };
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(saves);
        fs::create_directory(saves);
        fs::remove(name);
        fs::remove(tree.path("data/game.bin"));
        for (const auto& [link, leads_to] : c.links)
            ASSERT_EQ(0, symlink(leads_to.c_str(), link.c_str()));
        if (c.file_there)
            tree.write(c.file, "old game");
        ASSERT_TRUE(dos_replace_file("..\\DATA\\Current.BIN", "new game", 8));
        EXPECT_EQ(tree.read(c.file), "new game");
        for (const auto& [link, leads_to] : c.links) {
            ASSERT_TRUE(fs::is_symlink(link)) << link;
            EXPECT_EQ(fs::read_symlink(link).string(), leads_to);
        }
        EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
        EXPECT_TRUE(save_leftovers(saves).empty());
        // And the next read goes through the link to the new bytes.
        EXPECT_EQ(read_through("..\\DATA\\Current.BIN"), "new game");
    }
    // A link into a folder that is not there, and links that lead round in a
    // circle: the save fails, the links stay, nothing is made.
    fs::remove_all(saves);
    fs::remove(name);
    ASSERT_EQ(0, symlink((saves + "/game.bin").c_str(), name.c_str()));
    errno = 0;
    EXPECT_FALSE(dos_replace_file("..\\DATA\\Current.BIN", "new game", 8));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(fs::is_symlink(name));
    EXPECT_FALSE(fs::exists(saves));
    fs::remove(name);
    ASSERT_EQ(0, symlink("loop.bin", name.c_str()));
    ASSERT_EQ(0, symlink("Current.BIN", tree.path("data/loop.bin").c_str()));
    errno = 0;
    EXPECT_FALSE(dos_replace_file("..\\DATA\\Current.BIN", "new game", 8));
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
            ASSERT_TRUE(dos_replace_file("..\\DATA\\Current.BIN", "new", 3));
            EXPECT_EQ(mode_of(file), mode);
            EXPECT_EQ(tree.read(linked ? "data/real.bin" : "data/Current.BIN"), "new");
            EXPECT_EQ(fs::is_symlink(name), linked);
        }
    }
    fs::remove(name);
    const mode_t mask = umask(022);
    ASSERT_TRUE(dos_replace_file("..\\DATA\\Current.BIN", "new", 3));
    umask(mask);
    EXPECT_EQ(mode_of(name), 0644);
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
        if (dos_remove_regular("..\\data\\x.txt") != -2 || errno != EACCES)
            return 1;
        errno = 0;
        if (dos_remove_regular("..\\data\\missing.txt") != -1 || errno != ENOENT)
            return 2;
        errno = 0;
        if (dos_remove_regular("..\\data\\locked.txt") != -1 || errno != EACCES)
            return 3;
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(tree.read("data/x.txt"), "command");
    EXPECT_TRUE(tree.exists("data/locked.txt"));
}

// Drives without hard links (FAT, some network shares), and those whose
// kernel or drive also cannot rename without replacing, still keep every
// file set aside.
struct aside_fixture : path_fixture {
    void TearDown() override { dos_aside_injected_fault = dos_aside_fault::none; }
};

TEST_F(aside_fixture, a_file_kept_aside_never_replaces_one_kept_before)
{
    for (dos_aside_fault fault :
         {dos_aside_fault::none, dos_aside_fault::no_links, dos_aside_fault::no_links_no_exclusive_rename}) {
        SCOPED_TRACE(static_cast<int>(fault));
        dos_aside_injected_fault = fault;
        std::filesystem::remove_all(tree.path("data"));
        std::filesystem::create_directory(tree.path("data"));
        tree.write("data/Current.BIN", "first");
        EXPECT_EQ(dos_keep_aside("..\\DATA\\Current.BIN", ".damaged"), ".damaged");
        EXPECT_FALSE(tree.exists("data/Current.BIN"));
        tree.write("data/Current.BIN", "second");
        EXPECT_EQ(dos_keep_aside("..\\DATA\\Current.BIN", ".damaged"), ".damaged.2");
        EXPECT_FALSE(tree.exists("data/Current.BIN"));
        EXPECT_EQ(tree.read("data/Current.BIN.damaged"), "first");
        EXPECT_EQ(tree.read("data/Current.BIN.damaged.2"), "second");
        // Nothing to move: nothing is claimed either.
        EXPECT_EQ(dos_keep_aside("..\\DATA\\Current.BIN", ".damaged"), "");
        EXPECT_FALSE(tree.exists("data/Current.BIN.damaged.3"));
    }
}

TEST_F(path_fixture, an_exclusive_create_never_takes_an_existing_file)
{
    tree.write("GALLERY/00000001.BMP", "picture");
    EXPECT_EQ(dos_create_exclusive("..\\GALLERY\\00000001.BMP"), nullptr);
    FILE* f = dos_create_exclusive("..\\GALLERY\\00000002.BMP");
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
