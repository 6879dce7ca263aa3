// The game's own files are opened only when they are regular files, and
// never with a wait: a FIFO, a device or a folder under a name the game
// reads would otherwise hold it for good (a FIFO until something wrote to
// it). Anything else is treated as missing, is reported once per name (and
// direction) in the debug log, and is left where it is.
#pragma once

#include <cstdio>

// dos_fopen_regular with the report (modes as there).
FILE* game_file_open(const char* dos_path, const char* mode = "rb");
// A raw handle for reading only; -1 when missing or not a regular file.
int game_file_open_handle(const char* dos_path);
// The reports start afresh with a new debug log.
void game_file_forget_reports();
