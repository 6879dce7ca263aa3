// Paths as the game spells them ("..\DATA\Current.BIN") turned into host
// paths: backslashes become slashes and every component is matched without
// regard to case against what exists, so DATA and data are one directory.
// A component that does not exist yet keeps the spelling given. Reading
// the game's files is here too; every change to a file goes through
// platform/file_changes.h.
#pragma once

#include <sys/stat.h>

#include <string>

// A game's own name as the game prints it (log, standard error, the text
// screen): a line feed, a carriage return, a tab, an escape or any other
// control byte, and a byte that is not part of a character, is shown
// escaped (\n, \r, \t, \xHH), so that a name can never start a line of its
// own or move the terminal's cursor. A backslash stays: it is the game's
// separator, and its names are full of them.
std::string dos_printable(const std::string& name);
// A name from the system (a host path, a link's target, a user's name, a
// file's name read from a folder) as printed: escaped as above, and a
// backslash shown as \\, so that a name holding a backslash and an n never
// prints as one holding a line break.
std::string host_printable(const std::string& name);

// A directory that cannot be listed (mode 0711 for whoever is not its
// owner) cannot be searched for a name in another case: there the name is
// asked for as spelt, then in lower and in upper case, and "Data" is not
// found as "data" then.
std::string dos_host_path(const char* dos_path);
// The same as seen from a host directory other than the current one, and
// prefixed with it: what dos_host_path gives once that directory is entered.
std::string dos_host_path_from(const std::string& directory, const char* dos_path);
// The entry of the open folder that a game's name stands for: an exact
// match, else one that differs only in case, else (in a folder that
// cannot be listed) the name as spelt, in lower or in upper case, the first
// there; the name as given when none is.
std::string dos_match_name(int folder, const std::string& name);

// Opens a regular file for reading, the path a game's or a host's, walked
// once with every link on it judged (platform/file_places.h): -1 with errno
// EINVAL for anything else, which is judged before it is opened (a device is
// never opened to learn what it is, and a FIFO is never waited on), EPERM
// where a link leads to what is not its owner's. The file opened is the
// very one judged: one swapped in meanwhile is judged afresh. flags are
// open(2)'s for reading; an open for writing is a change
// (host_open_for_change) and is refused here (EINVAL).
int host_open_regular(const char* path, int flags);
// The same on a game path.
int dos_open_regular(const char* dos_path);
// What keeps the file at a host path from being read: 0 when it can be, or
// when there is none; EINVAL when it is not a regular file; else the error
// of the open (EACCES for a file without read permission, ...). A file the
// game cannot read holds what it has not seen, possibly a saved game: it is
// neither replaced, emptied nor removed.
int host_read_refusal(const char* path);
bool dos_file_exists(const char* dos_path);

// Tests make every open of one file fail with an error, as opening a file
// without read permission fails for an ordinary user, also when they run as
// root (who opens any file). The file is known by what it is, not by its
// name: a new file put in its place opens again.
void dos_inject_open_failure(const char* host_path, int error);
void dos_clear_open_failures();
// The injected error for the file, or 0.
int dos_injected_error_for(const struct stat& st);

// Tests swap what stands at the path between its judging and its open.
extern void (*dos_before_open)(const std::string& host_path);

// Whether two stat results are of one file.
bool dos_same_file(const struct stat& a, const struct stat& b);
