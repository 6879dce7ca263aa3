// Reading the game's files: each name is walked to once, every link on the
// way judged (platform/file_walk.h), and the very file the walk judged is
// opened. Every change to a file goes through platform/file_changes.h.
#pragma once

// Opens a regular file for reading, the path a game's or a host's, walked
// once with every link on it judged (platform/file_walk.h): -1 with errno
// EINVAL for anything else, which is judged before it is opened (a device is
// never opened to learn what it is, and a FIFO is never waited on), EPERM
// where a link leads to what is not its owner's. The file opened is the
// very one judged: one swapped in meanwhile is judged afresh. flags are
// open(2)'s for reading; an open for writing is a change
// (file_change_open) and is refused here (EINVAL).
int file_read_open(const char* path, int flags);
// The same on a game path.
int file_read_open_game(const char* dos_path);
// What keeps the file at a host path from being read: 0 when it can be, or
// when there is none; EINVAL when it is not a regular file; else the error
// of the open (EACCES for a file without read permission, ...). A file the
// game cannot read holds what it has not seen, possibly a saved game: it is
// neither replaced, emptied nor removed.
int file_read_refusal(const char* path);
// Whether something stands at a game's name that the game does not take
// for missing: a file it can read, or anything it refuses for another
// reason than that nothing is there.
bool file_read_exists(const char* dos_path);
