// The command interpreter: the console's lines and the internal "x" run
// through /bin/sh, in the program's folder as the start opened it. Where
// the output goes is set on the child's descriptors, never by adding
// redirections to the line, so nothing the player types ("#", ";", an open
// quote) can move it.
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
    // Why a program the line names in the folder was not run (its name and
    // the reason, escaped for printing); nothing ran then, and status is
    // 127 as for a missing one. Empty when it ran.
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
// the child. While the child runs the window keeps repainting; a quit (the
// window closed, SIGINT, SIGTERM, SIGHUP) ends the child and everything it started (SIGTERM, then SIGKILL after a
// second), and the call returns with the status it ended with.
//
// A program the line names in the folder runs only when it and the folder
// are the user's the game runs as, or root's, and no one else may change
// them (no write permission for the group or for others; a link there is
// its owner's too): otherwise whoever could change them would run what they
// like as this user. Such a program is not run at all (refused_why).
plat_command_result plat_run_command(const char* line, int folder, const char* output_path,
                                     plat_command_kind kind);

// The name under which the folder holds an executable regular file called
// name without regard to case (an exact match first); empty when none.
std::string plat_find_program(int folder, const std::string& name);

// Why the program of that name in the folder may not be run (escaped for
// printing); empty when it may.
std::string plat_program_refusal(int folder, const std::string& name);
