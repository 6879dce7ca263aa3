#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/command.h"
#include "platform/file_test_hooks.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

struct command_fixture : ::testing::Test {
    temp_game_tree tree;
    std::string bin, out;
    // The program's folder as the start holds it.
    int folder = -1;

    void SetUp() override
    {
        bin = tree.path("bin");
        out = tree.path("data/GOESfile.TXT");
        ASSERT_EQ(0, chdir(bin.c_str()));
        folder = open(bin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
    }
    void TearDown() override
    {
        close(folder);
        plat_command_interpreter = "/bin/sh";
        // A quit asked for by a test must not end the next one's commands.
        headless_reset();
    }

    void program(const std::string& relative, const std::string& script)
    {
        tree.write(relative, "#!/bin/sh\n" + script);
        ASSERT_EQ(0, chmod(tree.path(relative).c_str(), 0755));
    }
    plat_command_result run(const char* line, plat_command_kind kind = plat_command_kind::typed)
    {
        return plat_run_command(line, folder, out.c_str(), kind);
    }
};

TEST_F(command_fixture, output_goes_to_the_file_whatever_the_line_holds)
{
    struct line_case {
        const char* line;
        int status;
        const char* output;
    };
    const line_case cases[] = {
        {"echo A", 0, "A\n"},
        // A comment sign would swallow a redirection added to the line.
        {"echo A #", 0, "A\n"},
        {"echo A # > elsewhere.txt", 0, "A\n"},
        {"echo A; echo B", 0, "A\nB\n"},
        {"echo A > inner.txt; echo B", 0, "B\n"},
        // An open quote is a syntax error, but the file is still the only
        // place output could have gone.
        {"echo 'A", 2, ""},
        {"echo E >&2; echo O", 0, "O\n"},  // standard error stays the program's
        {"cat", 0, ""},                    // standard input is empty
        {"exit 3", 3, ""},
    };
    for (const line_case& c : cases) {
        tree.write("data/GOESfile.TXT", "(OLD CONTENT)");
        plat_command_result r = run(c.line);
        EXPECT_TRUE(r.started) << c.line;
        EXPECT_EQ(r.status, c.status) << c.line;
        EXPECT_EQ(tree.read("data/GOESfile.TXT"), c.output) << c.line;
    }
    EXPECT_FALSE(tree.exists("bin/elsewhere.txt"));
    EXPECT_EQ(tree.read("bin/inner.txt"), "A\n");
}

TEST_F(command_fixture, runs_in_the_given_directory)
{
    ASSERT_EQ(0, chdir(tree.path("data").c_str()));
    EXPECT_EQ(run("pwd").status, 0);
    char real[4096];
    ASSERT_NE(realpath(bin.c_str(), real), nullptr);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), std::string(real) + "\n");
}

TEST_F(command_fixture, a_missing_command_ends_with_127_and_writes_nothing)
{
    plat_command_result r = run("NOSUCHMODULE ARG");
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.status, 127);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "");
}

TEST_F(command_fixture, a_module_of_the_directory_is_found_without_regard_to_case)
{
    program("bin/hello", "echo \"HI $1 $2\"\n");
    EXPECT_EQ(run("HELLO ONE TWO").status, 0);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "HI ONE TWO\n");
    EXPECT_EQ(run("  Hello X").status, 0);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "HI X \n");
    // It sees its own name, as it stands in the folder.
    program("bin/name", "echo \"$0\"\n");
    EXPECT_EQ(run("NAME").status, 0);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "./name\n");
    EXPECT_EQ(plat_find_program(folder, "HELLO"), "hello");
    EXPECT_EQ(plat_find_program(folder, "HELL"), "");
}

TEST_F(command_fixture, a_file_that_is_not_executable_is_no_module)
{
    tree.write("bin/notes", "#!/bin/sh\necho RAN\n");
    EXPECT_EQ(run("NOTES").status, 127);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "");
    EXPECT_EQ(plat_find_program(folder, "notes"), "");
}

TEST_F(command_fixture, a_module_name_with_a_quote_runs_that_module)
{
    program("bin/it's", "echo QUOTED\n");
    EXPECT_EQ(run("IT'S").status, 0);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "QUOTED\n");
}

TEST_F(command_fixture, an_internal_command_runs_only_the_program_of_the_directory)
{
    // Another x on the search path must never run in its place.
    ASSERT_EQ(0, mkdir(tree.path("elsewhere").c_str(), 0755));
    program("elsewhere/x", "echo WRONG > \"$0.ran\"\n");
    const char* old_path = std::getenv("PATH");
    std::string saved = old_path ? old_path : "";
    setenv("PATH", (tree.path("elsewhere") + ":" + saved).c_str(), 1);
    plat_command_result missing = run("x", plat_command_kind::internal);
    EXPECT_TRUE(missing.started);
    EXPECT_EQ(missing.status, 127);
    EXPECT_FALSE(tree.exists("elsewhere/x.ran"));

    program("bin/x", "echo RIGHT $1\n");
    EXPECT_EQ(run("x A", plat_command_kind::internal).status, 0);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "RIGHT A\n");
    EXPECT_FALSE(tree.exists("elsewhere/x.ran"));
}

TEST_F(command_fixture, without_an_output_file_the_command_still_runs)
{
    plat_command_result r = plat_run_command("echo RAN > ran.txt; echo LOST", folder,
                                              tree.path("nowhere/GOESfile.TXT").c_str(), plat_command_kind::typed);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.read("bin/ran.txt"), "RAN\n");
    r = plat_run_command("echo DISCARDED", folder, nullptr, plat_command_kind::typed);
    EXPECT_EQ(r.status, 0);
}

TEST_F(command_fixture, output_that_cannot_go_to_a_regular_file_runs_nothing)
{
    // A FIFO would hold the game until something read it; a folder would
    // swallow the output.
    program("bin/mark", "echo MARK; touch ran.txt\n");
    for (bool fifo : {true, false}) {
        const char* what = fifo ? "a FIFO" : "a folder";
        ASSERT_TRUE(make_fifo_or_folder(out, fifo)) << what;
        plat_command_result r{true, 0, 0};
        EXPECT_FALSE(held_by_fifo(out, [&] { r = run("mark"); })) << what;
        EXPECT_FALSE(r.started) << what;
        EXPECT_EQ(r.error, EINVAL) << what;
        EXPECT_FALSE(tree.exists("bin/ran.txt")) << what;
        EXPECT_TRUE(fifo_or_folder_kept(out, fifo)) << what;
        ASSERT_TRUE(remove_fifo_or_folder(out, fifo));
    }
    // A regular file takes the output as before.
    plat_command_result r = run("mark");
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(tree.exists("bin/ran.txt"));
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "MARK\n");
}

TEST_F(command_fixture, an_interpreter_that_cannot_start_reports_its_error)
{
    tree.write("bin/garbage", "\x7f" "ELF but not really");
    ASSERT_EQ(0, chmod(tree.path("bin/garbage").c_str(), 0755));
    tree.write("bin/plain", "#!/bin/sh\n");
    ASSERT_EQ(0, chmod(tree.path("bin/plain").c_str(), 0644));
    struct interpreter_case {
        std::string path;
        int error;
    };
    const interpreter_case cases[] = {
        {tree.path("bin/no-such-shell"), ENOENT},
        {tree.path("bin/garbage"), ENOEXEC},
        {tree.path("bin/plain"), EACCES},
    };
    for (const interpreter_case& c : cases) {
        plat_command_interpreter = c.path;
        plat_command_result r = run("echo A");
        EXPECT_FALSE(r.started) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
    }
}

// The program catches the quit signals, ignores a broken pipe and may have
// been started ignoring others (a hang-up under nohup, an interrupt in the
// background); a module must not inherit any of that, nor a blocked signal.
TEST_F(command_fixture, a_module_starts_with_no_signal_ignored_or_blocked)
{
    const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGUSR1, SIGALRM, SIGWINCH};
    struct sigaction ignore {}, kept[std::size(signals)];
    ignore.sa_handler = SIG_IGN;
    for (size_t i = 0; i < std::size(signals); ++i)
        ASSERT_EQ(0, sigaction(signals[i], &ignore, &kept[i]));
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &blocked, &previous));

    plat_command_result r = run("grep -E '^Sig(Ign|Blk):' /proc/self/status");

    ASSERT_EQ(0, pthread_sigmask(SIG_SETMASK, &previous, nullptr));
    for (size_t i = 0; i < std::size(signals); ++i)
        sigaction(signals[i], &kept[i], nullptr);
    EXPECT_EQ(r.status, 0);
    // The kernel's masks, bit n - 1 for signal n.
    std::istringstream status(tree.read("data/GOESfile.TXT"));
    std::string blocked_label, ignored_label;
    unsigned long long blocked_mask = ~0ull, ignored_mask = ~0ull;
    ASSERT_TRUE(status >> blocked_label >> std::hex >> blocked_mask >> ignored_label >> ignored_mask)
        << tree.read("data/GOESfile.TXT");
    EXPECT_EQ(blocked_mask, 0u);
    // Signals 32 and 33 belong to the C library's threads, and its spawn
    // leaves them ignored whatever it is asked; a program linked with it
    // never sees them.
    const unsigned long long library_signals = 3ull << 31;
    EXPECT_EQ(ignored_mask & ~library_signals, 0u) << std::hex << ignored_mask;
}

TEST_F(command_fixture, a_signal_ending_the_child_reads_as_128_plus_the_signal)
{
    EXPECT_EQ(run("kill -9 $$").status, 128 + 9);
}

// Gone, or only waiting to be reaped by whoever inherited it. A signal
// takes a moment to land: a few seconds are allowed.
bool process_ended(const std::string& pid)
{
    for (int attempt = 0; attempt < 300; ++attempt) {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return true;
        const size_t name_end = line.rfind(')');
        if (name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'Z')
            return true;
        usleep(10000);
    }
    return false;
}

TEST_F(command_fixture, a_quit_while_a_module_runs_ends_it_and_all_it_started)
{
    // Each module starts a long sleep, notes its own process number and the
    // sleep's (renamed into place, so the note is whole once it is seen) and
    // waits for the sleep. The player quits as soon as the note is there.
    struct quit_case {
        const char* what;
        const char* script;
    };
    const quit_case cases[] = {
        {"a module that ends when asked", "sleep 30 &\n"},
        {"a module that ignores the request", "trap '' TERM\nsleep 30 &\n"},
        {"a module that ends but leaves a child that ignores it", "(trap '' TERM; exec sleep 30) &\n"},
    };
    for (const quit_case& c : cases) {
        headless_reset();
        unlink(tree.path("bin/started.txt").c_str());
        program("bin/long", std::string(c.script) + "echo $$ $! > started.tmp\nmv started.tmp started.txt\nwait\n");
        const std::string note = tree.path("bin/started.txt");
        headless_quit_when([note] { return access(note.c_str(), F_OK) == 0; });
        plat_command_result r = run("LONG");
        EXPECT_TRUE(r.started) << c.what;
        // Ended by a signal, not by the sleep running out.
        EXPECT_GT(r.status, 128) << c.what;
        std::istringstream started(tree.read("bin/started.txt"));
        std::string module, child;
        ASSERT_TRUE(started >> module >> child) << c.what;
        EXPECT_TRUE(process_ended(module)) << c.what;
        EXPECT_TRUE(process_ended(child)) << c.what;
    }
}

} // namespace

namespace {

// The user nobody of Debian's base system, a player.
constexpr uid_t PLAYER = 65534;

// The user nobody of Debian's base system, and nogroup, the own group of
// nobody and of sync alike: a group with more than one account in it.
constexpr gid_t SHARED_GROUP = 65534;

std::string real_path(const std::string& path)
{
    char real[PATH_MAX];
    return realpath(path.c_str(), real) != nullptr ? real : path;
}

// Lets a user write to the file through its access list (the system's own
// layout of one: a version, then tag, permission and id of each entry, in
// the order of the tags), as a tool that sets access lists would: the
// group's bits of the mode then stand for that user too.
bool let_write_through_access_list(const std::string& path, uid_t user)
{
    constexpr uint16_t USER_OBJ = 0x01, USER = 0x02, GROUP_OBJ = 0x04, MASK = 0x10, OTHER = 0x20;
    constexpr uint32_t NO_ID = 0xffffffff;
    const struct {
        uint16_t tag, perm;
        uint32_t id;
    } entries[] = {{USER_OBJ, 7, NO_ID}, {USER, 7, user}, {GROUP_OBJ, 7, NO_ID}, {MASK, 7, NO_ID}, {OTHER, 5, NO_ID}};
    std::string bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>(value >> (8 * i) & 0xff);
    };
    put(2, 4);
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return setxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}

// Whether the machine's accounts are as the tests take them: root's group
// root's alone, nogroup the own group of two accounts.
bool accounts_as_expected()
{
    const group* roots = getgrgid(0);
    const passwd* sync = getpwnam("sync");
    return roots != nullptr && roots->gr_mem[0] == nullptr && sync != nullptr && sync->pw_gid == SHARED_GROUP &&
           getpwuid(PLAYER) != nullptr && getpwuid(PLAYER)->pw_gid == SHARED_GROUP;
}

// A program that anyone but the user the game runs as (or root) could have
// changed, or that stands where they could, would run whatever they put
// there as this user: it is not run, and the line says why and what to do;
// a missing module's status stands in for it. A group that has no one but
// the owner in it is the owner alone. A sound program runs.
TEST_F(command_fixture, a_program_others_could_change_is_not_run)
{
    if (geteuid() != 0 || !accounts_as_expected())
        GTEST_SKIP() << "only root hands files to another user, on Debian's accounts";
    const std::string elsewhere = tree.path("elsewhere");
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
    const std::string x = tree.path("bin/x");
    const std::string real_bin = real_path(bin), real_elsewhere = real_path(elsewhere);
    // bin/x a link of root's to root's elsewhere/x.
    auto link_elsewhere = [&] {
        program("elsewhere/x", "echo RAN > ../bin/ran.txt\n");
        ASSERT_EQ(0, unlink(x.c_str()));
        ASSERT_EQ(0, symlink(tree.path("elsewhere/x").c_str(), x.c_str()));
    };
    struct program_case {
        const char* what;
        std::function<void()> make;
        // Empty: the program runs.
        std::string why;
    };
    const program_case cases[] = {
        {"root's program in root's folder", [] {}, ""},
        {"root's link to root's program", link_elsewhere, ""},
        {"a program its owner's group alone may change", [&] { ASSERT_EQ(0, chmod(x.c_str(), 0775)); }, ""},
        {"a folder its owner's group alone may change", [&] { ASSERT_EQ(0, chmod(bin.c_str(), 02775)); }, ""},
        {"the player's program", [&] { ASSERT_EQ(0, chown(x.c_str(), PLAYER, PLAYER)); },
         "it belongs to nobody, not to root"},
        // The group's bits stand for the users an access list names too.
        {"a program its owner's group alone and a user its access list names may change",
         [&] { ASSERT_TRUE(let_write_through_access_list(x, PLAYER)) << std::strerror(errno); },
         "others than its owner may change it (chmod g-w " + real_bin + "/x lets it run)"},
        {"a program a group of two may change", [&] {
             ASSERT_EQ(0, chown(x.c_str(), 0, SHARED_GROUP));
             ASSERT_EQ(0, chmod(x.c_str(), 0775));
         }, "others than its owner may change it (chmod g-w " + real_bin + "/x lets it run)"},
        {"a program anyone may change", [&] { ASSERT_EQ(0, chmod(x.c_str(), 0757)); },
         "others than its owner may change it (chmod o-w " + real_bin + "/x lets it run)"},
        {"a program a group of two and anyone may change", [&] {
             ASSERT_EQ(0, chown(x.c_str(), 0, SHARED_GROUP));
             ASSERT_EQ(0, chmod(x.c_str(), 0777));
         }, "others than its owner may change it (chmod g-w,o-w " + real_bin + "/x lets it run)"},
        {"a folder of the player's", [&] { ASSERT_EQ(0, chown(bin.c_str(), PLAYER, PLAYER)); },
         "the program's folder belongs to nobody, not to root"},
        {"a folder a group of two may change", [&] {
             ASSERT_EQ(0, chown(bin.c_str(), 0, SHARED_GROUP));
             ASSERT_EQ(0, chmod(bin.c_str(), 02775));
         }, "others than its owner may change the program's folder (chmod g-w " + real_bin + " lets it run)"},
        {"the player's link to root's program", [&] {
             link_elsewhere();
             ASSERT_EQ(0, lchown(x.c_str(), PLAYER, PLAYER));
         }, "the link x on its way leads to a file that is not the link owner's"},
        {"the player's link to the player's program", [&] {
             link_elsewhere();
             ASSERT_EQ(0, chown(tree.path("elsewhere/x").c_str(), PLAYER, PLAYER));
             ASSERT_EQ(0, lchown(x.c_str(), PLAYER, PLAYER));
         }, "a link on its way belongs to nobody, not to root"},
        {"root's link to the player's program", [&] {
             link_elsewhere();
             ASSERT_EQ(0, chown(tree.path("elsewhere/x").c_str(), PLAYER, PLAYER));
         }, "it belongs to nobody, not to root"},
        // Whoever may change that folder chooses what stands at the name.
        {"root's link into a folder a group of two may change", [&] {
             link_elsewhere();
             ASSERT_EQ(0, chown(elsewhere.c_str(), 0, SHARED_GROUP));
             ASSERT_EQ(0, chmod(elsewhere.c_str(), 02775));
         }, "others than its owner may change the folder that holds it (chmod g-w " + real_elsewhere +
                " lets it run)"},
        {"root's link into the player's folder", [&] {
             link_elsewhere();
             ASSERT_EQ(0, chown(elsewhere.c_str(), PLAYER, PLAYER));
         }, "the folder that holds it belongs to nobody, not to root"},
    };
    for (const program_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& folder_path : {bin, elsewhere}) {
            ASSERT_EQ(0, chown(folder_path.c_str(), 0, 0));
            ASSERT_EQ(0, chmod(folder_path.c_str(), 0755));
        }
        unlink(x.c_str());
        unlink(tree.path("elsewhere/x").c_str());
        unlink(tree.path("bin/ran.txt").c_str());
        program("bin/x", "echo RAN > ran.txt\n");
        c.make();
        for (plat_command_kind kind : {plat_command_kind::internal, plat_command_kind::typed}) {
            tree.write("data/GOESfile.TXT", "(OLD CONTENT)");
            const plat_command_result r = run("X", kind);
            EXPECT_TRUE(r.started);
            EXPECT_EQ(r.refused_why, c.why);
            if (c.why.empty()) {
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(tree.read("bin/ran.txt"), "RAN\n");
                EXPECT_EQ(tree.read("data/GOESfile.TXT"), "");
            } else {
                EXPECT_EQ(r.status, 127);
                EXPECT_EQ(r.refused_program, "x");
                EXPECT_FALSE(tree.exists("bin/ran.txt"));
                // Nothing ran: the output is as it was.
                EXPECT_EQ(tree.read("data/GOESfile.TXT"), "(OLD CONTENT)");
            }
            unlink(tree.path("bin/ran.txt").c_str());
        }
    }
    ASSERT_EQ(0, chown(bin.c_str(), 0, 0));
    ASSERT_EQ(0, chmod(bin.c_str(), 0755));
    // A line whose first word is no program of the folder still goes to the
    // shell as typed, from the held folder.
    EXPECT_EQ(run("echo SHELL").status, 0);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "SHELL\n");
}

// Nothing runs from a folder that fails the rule: the internal x is refused
// even when it is not there (the folder is judged first); a typed line that
// names no program of it still goes to the shell.
TEST_F(command_fixture, a_folder_that_fails_the_rule_runs_no_internal_command)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root hands a folder to another user";
    ASSERT_EQ(0, chown(bin.c_str(), PLAYER, PLAYER));
    const plat_command_result internal = run("x", plat_command_kind::internal);
    EXPECT_EQ(internal.status, 127);
    EXPECT_EQ(internal.refused_why, "the program's folder belongs to nobody, not to root");
    const plat_command_result typed = run("X");
    EXPECT_EQ(typed.status, 127);
    EXPECT_EQ(typed.refused_why, "");
    EXPECT_EQ(run("echo SHELL").status, 0);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "SHELL\n");
}

// The game, not the shell, finds what a typed line's first word names,
// taken as the shell takes the word: a name, a path from the program's
// folder or from the root, quoted or not, reaches the same program and the
// same judgement. A word only the shell's expansion could tell goes to the
// shell without a slash (whose search path never holds the program's
// folder, whatever the game's own holds) and is refused with one; a path
// to nothing runs nothing, and no shell looks it up again.
TEST_F(command_fixture, every_form_of_a_typed_first_word_meets_the_same_judgement)
{
    if (geteuid() != 0 || !accounts_as_expected())
        GTEST_SKIP() << "only root hands files to another user, on Debian's accounts";
    const std::string marks = tree.path("marks");
    ASSERT_EQ(0, mkdir(marks.c_str(), 0777));
    const std::string after = marks + "/after";
    const std::string x = bin + "/X";
    enum class expect : uint8_t { runs, refused, shell_not_found, missing };
    struct word_case {
        std::string line;
        // For a sound program; one that is refused is refused wherever the
        // sound one runs.
        expect sound;
        // Whether the rest of the line reached the shell (only where the
        // program ran or the shell had the whole line).
        bool rest_runs;
    };
    const word_case words[] = {
        {"X", expect::runs, false},
        {"./X", expect::runs, false},
        {"../bin/X", expect::runs, false},
        {x, expect::runs, false},
        {"~/X", expect::runs, false},
        {"./X;", expect::runs, false},
        {"./X;touch " + after, expect::runs, true},
        {"'X'", expect::runs, false},
        {"\"X\"", expect::runs, false},
        {"./'X'", expect::runs, false},
        {"\\X", expect::runs, false},
        {"X*", expect::shell_not_found, false},
        {"./X*", expect::refused, false},
        {"./Y;touch " + after, expect::missing, false},
        {"../bin/Y", expect::missing, false},
    };
    struct owner_case {
        const char* what;
        std::function<void()> make;
        bool sound;
    };
    const owner_case owners[] = {
        {"root's program", [] {}, true},
        {"the player's program", [&] { ASSERT_EQ(0, chown(x.c_str(), PLAYER, PLAYER)); }, false},
        {"a program a group of two may change", [&] {
             ASSERT_EQ(0, chown(x.c_str(), 0, SHARED_GROUP));
             ASSERT_EQ(0, chmod(x.c_str(), 0775));
         }, false},
    };
    // A search path that holds the working directory would let the shell
    // find what the game refused.
    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("PATH", (".:" + saved_path).c_str(), 1);
    setenv("HOME", bin.c_str(), 1);
    for (const owner_case& o : owners) {
        unlink(x.c_str());
        program("bin/X", "echo RAN >> " + marks + "/ran\n");
        o.make();
        for (const word_case& w : words) {
            SCOPED_TRACE(std::string(o.what) + ": " + w.line);
            unlink((marks + "/ran").c_str());
            unlink(after.c_str());
            const plat_command_result r = run(w.line.c_str());
            expect e = w.sound;
            if (!o.sound && e == expect::runs)
                e = expect::refused;
            EXPECT_TRUE(r.started);
            EXPECT_EQ(r.status, e == expect::runs ? 0 : 127);
            EXPECT_EQ(tree.exists("marks/ran"), e == expect::runs);
            EXPECT_EQ(!r.refused_why.empty(), e == expect::refused) << r.refused_why;
            EXPECT_EQ(tree.exists("marks/after"), w.rest_runs && e == expect::runs);
        }
    }
    setenv("PATH", saved_path.c_str(), 1);
    setenv("HOME", saved_home.c_str(), 1);
    // The refusals name what was typed, and say what to do.
    const plat_command_result typed = run("./'X'");
    EXPECT_EQ(typed.refused_program, "./X");
    EXPECT_EQ(typed.refused_why, "others than its owner may change it (chmod g-w " + real_path(x) + " lets it run)");
    EXPECT_EQ(run("./X*").refused_why, "the shell would expand its name first: name the program plainly");
}

// What runs is the very file judged, held open from its judgement on: a file
// put at its name after that (here just before the run) never runs, whether
// the name is a link's target or a path out of the program's folder, a
// script or a binary. (A program standing in the program's folder itself
// runs by its name, which nobody but those it may belong to can change.)
TEST_F(command_fixture, a_file_put_at_the_name_after_the_judgement_does_not_run)
{
    const std::string marks = tree.path("marks");
    ASSERT_EQ(0, mkdir(marks.c_str(), 0755));
    ASSERT_EQ(0, mkdir(tree.path("elsewhere").c_str(), 0755));
    static std::string replacement;
    replacement = tree.path("replacement");
    plat_command_hook_before_run = [](int folder, const std::string& name) {
        ASSERT_EQ(0, renameat(AT_FDCWD, replacement.c_str(), folder, name.c_str()));
    };
    struct exchange_case {
        const char* what;
        std::string line;
        plat_command_kind kind;
        // Where the program stands; bin/x is a link to it.
        const char* judged;
        bool binary;
    };
    const exchange_case cases[] = {
        {"the internal x, a link", "x", plat_command_kind::internal, "elsewhere/x", false},
        {"a typed name, a link", "X", plat_command_kind::typed, "elsewhere/x", false},
        {"a typed name, a link to a binary", "X", plat_command_kind::typed, "elsewhere/x", true},
        {"a typed path out of the folder", "../elsewhere/X", plat_command_kind::typed, "elsewhere/x", false},
        {"a typed path from the root, a binary", tree.path("elsewhere/x"), plat_command_kind::typed, "elsewhere/x",
         true},
    };
    for (const exchange_case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(tree.path("bin/x").c_str());
        unlink(tree.path("elsewhere/x").c_str());
        std::filesystem::remove(marks + "/judged");
        std::filesystem::remove(marks + "/replacement");
        if (c.binary) {
            std::filesystem::copy_file("/bin/touch", tree.path(c.judged));
            ASSERT_EQ(0, chmod(tree.path(c.judged).c_str(), 0755));
        } else {
            program(c.judged, "touch " + marks + "/judged\n");
        }
        ASSERT_EQ(0, symlink(tree.path(c.judged).c_str(), tree.path("bin/x").c_str()));
        program("replacement", "touch " + marks + "/replacement\n");
        const std::string line = c.line + (c.binary ? " " + marks + "/judged" : "");
        const plat_command_result r = run(line.c_str(), c.kind);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(tree.exists("marks/judged"));
        EXPECT_FALSE(tree.exists("marks/replacement"));
        // The exchange was made.
        EXPECT_FALSE(tree.exists("replacement"));
        EXPECT_EQ(tree.read(c.judged), "#!/bin/sh\ntouch " + marks + "/replacement\n");
    }
    plat_command_hook_before_run = nullptr;
}

// The shell gets a search path of absolute folders only, so that no name it
// looks up is found in the program's folder: an empty entry, "." and any
// other relative one are left out, and where nothing is left, or there was
// no path, the system's standard path stands in (a shell without one may
// search the working directory).
TEST_F(command_fixture, the_shell_searches_only_absolute_folders)
{
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    struct path_case {
        const char* given;  // null: no PATH at all
        const char* seen;
    };
    const path_case cases[] = {
        {"/usr/bin:/bin", "/usr/bin:/bin"},
        {".:/usr/bin::bin:/bin:", "/usr/bin:/bin"},
        {"/usr/local/bin:./x:../bin:/bin", "/usr/local/bin:/bin"},
        {"", "/bin:/usr/bin"},
        {".", "/bin:/usr/bin"},
        {nullptr, "/bin:/usr/bin"},
    };
    for (const path_case& c : cases) {
        const std::string shown = c.given ? c.given : "(none)";
        if (c.given)
            setenv("PATH", c.given, 1);
        else
            unsetenv("PATH");
        const plat_command_result r = run("echo \"$PATH\"");
        setenv("PATH", saved.c_str(), 1);
        EXPECT_EQ(r.status, 0) << shown;
        EXPECT_EQ(tree.read("data/GOESfile.TXT"), std::string(c.seen) + "\n") << shown;
    }
}

// The modules run from the folder held since the start: one renamed away
// and another folder, or a link to one, put at its name runs nothing of the
// newcomer's. The held folder's own program still runs where it went.
TEST_F(command_fixture, a_folder_put_at_the_programs_folder_name_runs_nothing_of_its_own)
{
    program("bin/x", "echo RIGHT\n");
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link at the name" : "a folder at the name");
        ASSERT_EQ(0, rename(bin.c_str(), tree.path("bin.away").c_str()));
        const std::string other = link ? tree.path("other") : bin;
        ASSERT_EQ(0, mkdir(other.c_str(), 0755));
        program(link ? "other/x" : "bin/x", "echo WRONG; touch \"$0.ran\"\n");
        if (link) {
            ASSERT_EQ(0, symlink(other.c_str(), bin.c_str()));
        }
        for (plat_command_kind kind : {plat_command_kind::internal, plat_command_kind::typed}) {
            tree.write("data/GOESfile.TXT", "");
            const plat_command_result r = run("x", kind);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(tree.read("data/GOESfile.TXT"), "RIGHT\n");
            EXPECT_FALSE(tree.exists(link ? "other/x.ran" : "bin/x.ran"));
        }
        // The place as it was, for the next.
        std::filesystem::remove_all(bin);
        std::filesystem::remove_all(tree.path("other"));
        ASSERT_EQ(0, rename(tree.path("bin.away").c_str(), bin.c_str()));
    }
}

// The console's output goes where the walk from the game's name led, not
// to whatever the path names when the file is opened: a data folder behind
// a link the judge refuses gets nothing, and one swapped after the walk
// gets nothing either.
TEST_F(command_fixture, the_output_goes_only_where_the_walk_led)
{
    const char* const game_output = "..\\DATA\\GOESfile.TXT";
    // Swapped between the walk and the open.
    static std::string data, away;
    data = tree.path("data");
    away = tree.path("data.away");
    file_hook_after_walk = [](const file_walk_place&) {
        file_hook_after_walk = nullptr;
        rename(data.c_str(), away.c_str());
        mkdir(data.c_str(), 0755);
    };
    plat_command_result r = plat_run_command("echo WALKED", folder, game_output, plat_command_kind::typed);
    file_hook_after_walk = nullptr;
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(tree.exists("data/GOESfile.TXT"));
    EXPECT_EQ(tree.read("data.away/GOESfile.TXT"), "WALKED\n");
    std::filesystem::remove_all(data);
    ASSERT_EQ(0, rename(away.c_str(), data.c_str()));

    if (geteuid() != 0)
        return;
    // The player's link to a folder of root's as the data folder: refused,
    // so the command's output goes nowhere, and the folder gets nothing.
    ASSERT_EQ(0, rename(data.c_str(), tree.path("roots").c_str()));
    unlink(tree.path("roots/GOESfile.TXT").c_str());
    ASSERT_EQ(0, symlink(tree.path("roots").c_str(), data.c_str()));
    ASSERT_EQ(0, lchown(data.c_str(), PLAYER, PLAYER));
    r = plat_run_command("echo REFUSED; touch ran.txt", folder, game_output, plat_command_kind::typed);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(tree.exists("bin/ran.txt"));
    EXPECT_FALSE(tree.exists("roots/GOESfile.TXT"));
}

} // namespace
