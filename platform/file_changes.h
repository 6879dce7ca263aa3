// Every change the game makes to a file passes through here: a file written
// in place or created (the debug log, markers, labels, a module's output),
// a file replaced whole (the saves, the parts of a wide picture), removed,
// kept aside under another name, new files and folders, and the clean-up
// of what killed saves left. Each first walks the path once
// (platform/file_walk.h), every link on the way judged by the one judge
// (platform/file_judge.h), and then acts on the folder the walk holds open:
// what it changes is exactly what was judged.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/file_judge.h"
#include "platform/file_walk.h"

// Writes all the bytes, through interruptions; false (errno) on a failure.
bool file_change_write_all(int fd, const void* data, size_t size);
// Copies the whole of an open file into another from its start, in pieces
// (never the whole in memory), holes kept as holes where the drive tells
// them; false (errno) on a failure, the target then holding part of it.
bool file_change_copy_all(int from, int to);

// The C library's file calls over game paths, every mode judged: "rb"
// reads, "r+b" updates, "wb" creates or empties, "ab" appends (the same
// without "b"). A file of root's in the user's folder that "wb" would empty
// is made anew, the user's; one that is updated or appended to is taken
// over first, its bytes copied into a file of the user's put in its place,
// with what another program appends to it meanwhile (errno EBUSY where it
// does not hold still: it is then left as it was). Null (errno,
// file_walk_last_outcome) when refused.
FILE* file_change_fopen(const char* dos_path, const char* mode = "rb");
// The raw open beneath it for a change, with open(2)'s flags for writing
// (a file created is 0644 less the umask). The path is a game's or a
// host's. The file opened is the very one judged, and it is emptied
// (O_TRUNC) only once it is known to be that one.
int file_change_open(const char* path, int flags);

// Replaces the file whole or not at all: the bytes go to a new file beside
// it, which is then renamed over it; its temporary name is taken by no
// other program (and a name already there is never used nor removed). A
// link at the name stays: the file it leads to is replaced, or created
// where it leads when it leads nowhere yet. The new file keeps the group
// and permissions of the one it replaces (or of the file this run kept
// aside under that name), set-user and set-group bits aside; a file that
// changes hands (root's, taken over) gives its new owner read and write;
// where the group cannot be kept, the user's own group and the others get
// what both the old group and the others had. A save never leaves a file
// more open than the one it replaces. False (errno, file_walk_last_outcome) when
// refused or failed; the old file is then as it was.
bool file_change_replace(const char* dos_path, const void* data, size_t size);


// Removes a regular file (through a link, the file it leads to; the link
// stays). 0 when removed; -1 when nothing is there (errno ENOENT) or the
// judge refused it (errno, file_walk_last_outcome); -2 when the removal itself
// failed (errno as unlink gives it: a folder that allows no removal).
int file_change_remove(const char* dos_path);

// Moves the file aside to the first free name of path + suffix, then
// path + suffix + ".2" ... ".99", so that nothing kept aside before is
// replaced, and nothing is left behind where the move cannot be made.
// Through the player's link, the file it leads to is moved beside itself
// and the link stays. Gives the name it was kept under, as it is printed:
// dos_path with the suffix used, or the full host path where a link led
// (escaped as a name of the system's); "" when it was not moved
// (file_walk_last_outcome says why).
std::string file_change_keep_aside(const char* dos_path, const char* suffix);


// Removes what saves of the file that were killed before their rename left
// behind: regular files of the user the game runs as, with one name, named
// as a save names its temporary ("<name>.tmp.<digits>": beside the name in
// any case, as names match in the game's folders; beside the file a link at
// the name leads to, in that file's own spelling), that no running save
// holds locked. Nothing else is touched.
void file_change_remove_abandoned_temporaries(const char* dos_path);

// Creates the file only if nothing stands under the name yet (numbered
// pictures, a file of bytes kept aside). walked, when given, gets the path
// the walk took to it (links' targets as written), for messages.
FILE* file_change_create_new(const char* dos_path, std::string* walked = nullptr);
int file_change_create_new_handle(const char* dos_path, std::string* walked = nullptr);
// Makes a folder (0755 less the umask); an existing one is left as it is.
bool file_change_make_folder(const char* dos_path);
// Cuts an open file back to size bytes (undoing a failed append).
bool file_change_truncate_open_file(FILE* file, long size);
