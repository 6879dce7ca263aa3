// The game's own files are opened only when they are regular files, and
// never with a wait: a FIFO, a device or a folder under a name the game
// reads would otherwise hold it for good (a FIFO until something wrote to
// it). Nor is a file that cannot be read (no permission, ...) ever emptied,
// replaced or removed: it may hold a saved game the program never saw.
// Either is treated as missing, is reported once per name (and direction)
// in the debug log with the reason (up to a bound), and is left where it
// is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// file_change_fopen with the report (modes as there).
FILE* game_file_open(const char* dos_path, const char* mode = "rb");
// A raw handle for reading only; -1 when missing or not a regular file.
int game_file_open_handle(const char* dos_path);
// file_change_replace with the report (a file of another user among them).
bool game_file_replace(const char* dos_path, const void* data, size_t size);
// file_change_remove with the report: 0 when removed, -1 when it was not
// (errno ENOENT when there was nothing to remove). Through a link, the file
// it leads to is removed and the link stays.
int game_file_remove(const char* dos_path);
// Reports why the last change of the file was not made (errno, and what
// file_walk_last_outcome tells), in the words and by the rule of the reports
// above (once per name): for a file the caller changes through a call of
// its own (an exclusive create, the parts of a picture).
void game_file_report_not_written(const char* dos_path);
// The reports start afresh with a new debug log.
void game_file_forget_reports();
// Why the last change refused or failed was not made, in words ("it
// belongs to another user", "it could not be written (No space left on
// device)"), for a line of the caller's own.
std::string game_file_cause();
// The link the last refusal left as it is, in words ("a link to ..., a file
// that is not the link owner's", "behind ..., a link to ..., which is not
// the link owner's"); "" when the last refusal was not a link's.
std::string game_file_refused_link();
// Whether a report of the caller's own (by its key) is the first this run:
// a failure met again and again is told once.
bool game_file_first_report(const std::string& key);
