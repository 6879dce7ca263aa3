#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A program of the program's folder that anyone but the user the game runs
// as (or root) could have changed would run whatever they put there as
// this user: it is not run, and the line says why; a missing module's
// status stands in for it. A sound one runs.
TEST_F(command_fixture, a_program_others_could_change_is_not_run)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root hands files to another user";
    ASSERT_EQ(0, mkdir(tree.path("elsewhere").c_str(), 0755));
    struct program_case {
        const char* what;
        std::function<void()> make;
        // Empty: the program runs.
        const char* why;
    };
    const std::string x = tree.path("bin/x");
    const program_case cases[] = {
        {"root's program in root's folder", [] {}, ""},
        {"root's link to root's program", [&] {
             program("elsewhere/x", "echo RAN > ../bin/ran.txt\n");
             ASSERT_EQ(0, unlink(x.c_str()));
             ASSERT_EQ(0, symlink(tree.path("elsewhere/x").c_str(), x.c_str()));
         }, ""},
        {"the player's program", [&] { ASSERT_EQ(0, chown(x.c_str(), PLAYER, PLAYER)); },
         "it belongs to nobody, not to root"},
        {"a program its group may change", [&] { ASSERT_EQ(0, chmod(x.c_str(), 0775)); },
         "others than its owner may change it"},
        {"a program anyone may change", [&] { ASSERT_EQ(0, chmod(x.c_str(), 0757)); },
         "others than its owner may change it"},
        {"a folder of the player's", [&] { ASSERT_EQ(0, chown(bin.c_str(), PLAYER, PLAYER)); },
         "the program's folder belongs to nobody, not to root"},
        {"a folder its group may change", [&] { ASSERT_EQ(0, chmod(bin.c_str(), 02775)); },
         "others than its owner may change the program's folder"},
        {"the player's link to root's program", [&] {
             program("elsewhere/x", "echo RAN > ../bin/ran.txt\n");
             ASSERT_EQ(0, unlink(x.c_str()));
             ASSERT_EQ(0, symlink(tree.path("elsewhere/x").c_str(), x.c_str()));
             ASSERT_EQ(0, lchown(x.c_str(), PLAYER, PLAYER));
         }, "it is a link that belongs to nobody, not to root"},
        {"root's link to the player's program", [&] {
             program("elsewhere/x", "echo RAN > ../bin/ran.txt\n");
             ASSERT_EQ(0, chown(tree.path("elsewhere/x").c_str(), PLAYER, PLAYER));
             ASSERT_EQ(0, unlink(x.c_str()));
             ASSERT_EQ(0, symlink(tree.path("elsewhere/x").c_str(), x.c_str()));
         }, "it belongs to nobody, not to root"},
    };
    for (const program_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, chown(bin.c_str(), 0, 0));
        ASSERT_EQ(0, chmod(bin.c_str(), 0755));
        unlink(x.c_str());
        unlink(tree.path("bin/ran.txt").c_str());
        program("bin/x", "echo RAN > ran.txt\n");
        c.make();
        for (plat_command_kind kind : {plat_command_kind::internal, plat_command_kind::typed}) {
            tree.write("data/GOESfile.TXT", "(OLD CONTENT)");
            const plat_command_result r = run("X", kind);
            EXPECT_TRUE(r.started);
            EXPECT_EQ(r.refused_why, c.why);
            if (*c.why == 0) {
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
