// The command interpreter: the console's lines and the internal "x" run
// through /bin/sh, in the program's folder as the start opened it. Where
// the output goes is set on the child's descriptors, never by adding
// redirections to the line, so nothing the player types ("#", ";", an open
// quote) can move it.
#pragma once

#include <string>

enum class plat_command_kind {
    // A line as the player typed it. Its first word, taken as the shell
    // takes it (quotes and backslashes removed), names the program the game
    // itself finds, judges and runs: a name without a slash is looked for
    // in the held folder (exactly, then without regard to case); a path is
    // walked from the held folder, or from the root when it begins with a
    // slash. A name the folder does not hold goes to the shell as typed,
    // and so does the rest of every line: later commands are the shell's.
    typed,
    // The first word always names a program of the directory, run by what
    // the game found there, never one found on the search path; nothing
    // found, nothing runs.
    internal
};

struct plat_command_result {
    // false: the interpreter could not be started; error holds the errno.
    bool started;
    int error;
    // The interpreter's exit status; 128 + the signal when one ended it.
    // 127: the shell found no such command, 126: it could not run it.
    int status;
    // Why the program the line's first word names was not run (its name, as
    // found or as typed, and the reason with what to do, escaped for
    // printing); nothing ran then, and status is 127 as for a missing one.
    // Empty when it ran, and when nothing was there (status 127 too).
    std::string refused_program = {};
    std::string refused_why = {};
};

// The interpreter run for every line (tests point it elsewhere).
extern std::string plat_command_interpreter;

// Runs line through the interpreter (-c) with the held folder as its
// working directory, standard input from /dev/null and standard output to
// output_path (a game's name or a host path, judged as every change to a
// file is), created or truncated (null, or a file that cannot be opened:
// /dev/null; anything but a regular file under the name: not run, error
// EINVAL). Standard error stays the program's own; no other descriptor of
// the program is passed on, and every signal has its default handling in
// the child. The search path the shell gets holds only absolute folders, so
// that a name it looks up is never found in the working directory. While
// the child runs the window keeps repainting; a quit (the window closed,
// SIGINT, SIGTERM, SIGHUP) ends the child and everything it started
// (SIGTERM, then SIGKILL after a second), and the call returns with the
// status it ended with.
//
// The program the first word names runs only when it, the folder that
// holds it, the held folder (for a program reached from it) and every link
// on the way are the user's the game runs as, or root's, and no one else
// may change them: no write permission for others, nor for a group with
// anyone in it but the owner (plat_group_of_one). Otherwise whoever could
// change them would run what they like as this user; nothing runs then
// (refused_why). What runs is the very file judged: it is opened once,
// judged open, and the shell is handed that open file
// (/proc/self/fd/PLAT_PROGRAM_DESCRIPTOR), never its name again.
plat_command_result plat_run_command(const char* line, int folder, const char* output_path,
                                     plat_command_kind kind);

// Where the program judged is handed on: above 9, so that no redirection
// of the line's own can take its place.
constexpr int PLAT_PROGRAM_DESCRIPTOR = 10;

// The name under which the folder holds an executable regular file called
// name without regard to case (an exact match first); empty when none.
std::string plat_find_program(int folder, const std::string& name);

// Tests change what stands at the program's name (name in the open folder
// that holds it) after it was judged and opened, just before it is run, as
// another user would.
extern void (*plat_command_hook_before_run)(int folder, const std::string& name);
