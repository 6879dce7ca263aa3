// The command interpreter: the console's lines and the internal "x" run
// through /bin/sh. Where the output goes is set on the child's descriptors,
// never by adding redirections to the line, so nothing the player types
// ("#", ";", an open quote) can move it.
#pragma once

#include <string>

enum class plat_command_kind {
    // A line as the player typed it: a first word naming a program of the
    // directory (without regard to case) runs that program, anything else
    // goes to the shell as typed. The first word ends at a blank or at one
    // of ; & | < > ( ).
    typed,
    // The first word always names a program of the directory, run by its
    // path, never one found on the search path.
    internal
};

struct plat_command_result {
    // false: the interpreter could not be started; error holds the errno.
    bool started;
    int error;
    // The interpreter's exit status; 128 + the signal when one ended it.
    // 127: the shell found no such command, 126: it could not run it.
    int status;
};

// The interpreter run for every line (tests point it elsewhere).
extern std::string plat_command_interpreter;

// Runs line through the interpreter (-c) with directory as its working
// directory, standard input from /dev/null and standard output to
// output_path (a game's name or a host path, judged as every change to a
// file is), created or truncated (null, or a file that cannot be opened:
// /dev/null; anything but a regular file under the name: not run, error
// EINVAL). Standard error stays the program's own; no other descriptor of
// the program is passed on, and every signal has its default handling in
// the child. While the child runs the window keeps repainting; a quit (the
// window closed, SIGINT, SIGTERM, SIGHUP) ends the child and everything it started (SIGTERM, then SIGKILL after a
// second), and the call returns with the status it ended with.
plat_command_result plat_run_command(const char* line, const char* directory, const char* output_path,
                                     plat_command_kind kind);

// The name under which directory holds an executable regular file called
// name without regard to case (an exact match first); empty when none.
std::string plat_find_program(const char* directory, const std::string& name);
