#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/command.h"
#include "support/test_support.h"

namespace {

struct command_fixture : ::testing::Test {
    temp_game_tree tree;
    std::string bin, out;

    void SetUp() override
    {
        bin = tree.path("bin");
        out = tree.path("data/GOESfile.TXT");
        ASSERT_EQ(0, chdir(bin.c_str()));
    }
    void TearDown() override { plat_command_interpreter = "/bin/sh"; }

    void program(const std::string& relative, const std::string& script)
    {
        tree.write(relative, "#!/bin/sh\n" + script);
        ASSERT_EQ(0, chmod(tree.path(relative).c_str(), 0755));
    }
    plat_command_result run(const char* line, plat_command_kind kind = plat_command_kind::typed)
    {
        return plat_run_command(line, bin.c_str(), out.c_str(), kind);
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
    EXPECT_EQ(plat_find_program(bin.c_str(), "HELLO"), "hello");
    EXPECT_EQ(plat_find_program(bin.c_str(), "HELL"), "");
}

TEST_F(command_fixture, a_file_that_is_not_executable_is_no_module)
{
    tree.write("bin/notes", "#!/bin/sh\necho RAN\n");
    EXPECT_EQ(run("NOTES").status, 127);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "");
    EXPECT_EQ(plat_find_program(bin.c_str(), "notes"), "");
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
    plat_command_result r = plat_run_command("echo RAN > ran.txt; echo LOST", bin.c_str(),
                                              tree.path("nowhere/GOESfile.TXT").c_str(), plat_command_kind::typed);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.read("bin/ran.txt"), "RAN\n");
    r = plat_run_command("echo DISCARDED", bin.c_str(), nullptr, plat_command_kind::typed);
    EXPECT_EQ(r.status, 0);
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

TEST_F(command_fixture, a_signal_ending_the_child_reads_as_128_plus_the_signal)
{
    EXPECT_EQ(run("kill -9 $$").status, 128 + 9);
}

} // namespace
