// Modules: ordinary programs run from the console. They read the game state
// saved just before each run and answer through ..\DATA\COMM.BIN, whose
// length alone selects the request. The module "x" keeps buffer files of its
// own (..\data\x.txt, ..\data\xbuff.txt) that the main loop watches.
#pragma once

#include <cstdint>

// The watchdog's files, written by x.
inline const char* const X_FILE = "..\\data\\x.txt";
inline const char* const X_BUFFER_FILE = "..\\data\\xbuff.txt";

// The line in which internal commands are formatted.
constexpr int GOES_INTERNAL_COMMAND_BYTES = 128;
extern char goes_internal_command[GOES_INTERNAL_COMMAND_BYTES];

// When x.txt was last seen after an "x" command: clock_calls_this_second
// and game_time then (-1 and -1.0: not seen).
extern int16_t x_seen_calls;
extern double x_seen_time;

// With no format: the console's command line. With a format (the main
// loop's "x"): the formatted internal command, its output discarded.
void goes_run_module(const char* format = nullptr, ...);
// Runs the request in ..\DATA\COMM.BIN if there is one; deletes the file
// afterwards when delete_after is not 0.
void read_comm_file(uint16_t delete_after);
void x_command_check();
// The watchdog of the module x, once per frame after read_comm_file(1).
void module_watchdog();
