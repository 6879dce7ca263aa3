#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/palette.h"
#include "engine/program_directory.h"
#include "platform/dos_path.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

struct path_fixture : ::testing::Test {
    temp_game_tree tree;
    void SetUp() override { ASSERT_EQ(0, chdir(tree.path("bin").c_str())); }
    void TearDown() override { dos_clear_open_failures(); }
};

TEST_F(path_fixture, components_match_without_regard_to_case)
{
    tree.write("data/Current.BIN", "state");
    struct path_case {
        const char* dos, *host;
    };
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
    FILE* f = dos_fopen_regular("..\\DATA\\CURRENT.BIN");
    ASSERT_NE(f, nullptr);
    char text[6] = {};
    EXPECT_EQ(std::fread(text, 1, 5, f), 5u);
    std::fclose(f);
    EXPECT_STREQ(text, "state");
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
    EXPECT_FALSE(tree.exists("data/Current.BIN.tmp"));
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
        EXPECT_FALSE(tree.exists("data/Current.BIN.tmp")) << what;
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
            EXPECT_FALSE(tree.exists("data/Current.BIN.tmp")) << what;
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
        EXPECT_FALSE(tree.exists("data/Current.BIN.tmp"));
    }
}

TEST_F(path_fixture, a_regular_file_opens_in_every_mode_directly_or_through_a_link)
{
    const char* const name = "..\\DATA\\Current.BIN";
    auto read_all = [](FILE* f) {
        std::string bytes;
        char chunk[64];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, got);
        return bytes;
    };
    for (bool linked : {false, true}) {
        if (linked) {
            ASSERT_EQ(0, symlink("state.real", tree.path("data/Current.BIN").c_str()));
        }
        const std::string real = linked ? "data/state.real" : "data/Current.BIN";
        tree.write(real, "abc");
        FILE* f = dos_fopen_regular(name);
        ASSERT_NE(f, nullptr) << linked;
        EXPECT_EQ(read_all(f), "abc") << linked;
        std::fclose(f);
        // Updating writes in place from the start.
        f = dos_fopen_regular(name, "r+b");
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
    const std::string victim = tree.path("victim.txt");
    const std::string temporary = tree.path("data/Current.BIN.tmp");
    struct planted {
        const char* name;
        std::string points_to;
    };
    // A link to a file that exists, and one to a name that does not yet:
    // neither the file nor the name may be written.
    const planted cases[] = {{"to a file", victim}, {"dangling", tree.path("created.txt")}};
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
    tree.write("data/Current.BIN.tmp", "stale");
    ASSERT_TRUE(dos_replace_file("..\\DATA\\Current.BIN", "newer", 5));
    EXPECT_EQ(tree.read("data/Current.BIN"), "newer");
    EXPECT_FALSE(tree.exists("data/Current.BIN.tmp"));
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
        EXPECT_EQ(dos_keep_aside("..\\DATA\\Current.BIN", ".damaged"), "../data/Current.BIN.damaged");
        EXPECT_FALSE(tree.exists("data/Current.BIN"));
        tree.write("data/Current.BIN", "second");
        EXPECT_EQ(dos_keep_aside("..\\DATA\\Current.BIN", ".damaged"), "../data/Current.BIN.damaged.2");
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
