// The game's names in the system's folders: which entry of a folder a
// game's name stands for (matched without regard to case, as the game's
// folders match names), and how a name is printed. The bottom of the file
// layer: the walk (platform/file_walk.h) matches each component of a path
// here, and nothing here opens a path.
#pragma once

#include <string>

// The entry of the open folder that a game's name stands for: an exact
// match, else one that differs only in case, else (in a folder that
// cannot be listed) the name as spelt, in lower or in upper case, the first
// there; the name as given when none is.
std::string file_name_match(int folder, const std::string& name);

// A game's own name as the game prints it (log, standard error, the text
// screen): a line feed, a carriage return, a tab, an escape or any other
// control byte, and a byte that is not part of a character, is shown
// escaped (\n, \r, \t, \xHH), so that a name can never start a line of its
// own or move the terminal's cursor. A backslash stays: it is the game's
// separator, and its names are full of them.
std::string file_name_printable_game(const std::string& name);
// A name from the system (a host path, a link's target, a user's name, a
// file's name read from a folder) as printed: escaped as above, and a
// backslash shown as \\, so that a name holding a backslash and an n never
// prints as one holding a line break.
std::string file_name_printable_host(const std::string& name);
