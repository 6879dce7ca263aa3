// Paths as the game spells them ("..\DATA\Current.BIN") turned into host
// paths: backslashes become slashes and every component is matched without
// regard to case against what exists, so DATA and data are one directory.
// A component that does not exist yet keeps the spelling given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A directory that cannot be listed (mode 0711) is asked for the spelling
// given, then in lower and in upper case.
std::string dos_host_path(const char* dos_path);
// The same as seen from a host directory other than the current one, and
// prefixed with it: what dos_host_path gives once that directory is entered.
std::string dos_host_path_from(const std::string& directory, const char* dos_path);

// The C library's file calls over game paths. Files are opened only
// through dos_fopen_regular: a plain open of a FIFO would wait for good.
// Opens only a regular file (links followed): a FIFO, a device or a
// directory under the name gives null at once (errno EINVAL), never a wait.
// Modes: "rb" reads, "r+b" updates, "wb" creates or empties, "ab" appends
// (the same without "b").
FILE* dos_fopen_regular(const char* dos_path, const char* mode = "rb");
// The same for a raw handle open for reading only.
int dos_open_regular(const char* dos_path);
// The raw open beneath them, on a host path with open(2)'s flags (created
// 0644): -1 with errno EINVAL for anything but a regular file, which is
// judged before it is opened (a device is never opened to learn what it
// is). An open that would empty a file (O_TRUNC) first makes sure that the
// file there can be read, and fails with the reason when it cannot.
int host_open_regular(const char* host_path, int flags);
// What keeps the file at a host path from being read: 0 when it can be, or
// when there is none; EINVAL when it is not a regular file; else the error
// of the open (EACCES for a file without read permission, ...). A file the
// game cannot read holds what it has not seen, possibly a saved game: it is
// neither replaced, emptied nor removed.
int host_read_refusal(const char* host_path);
int dos_remove(const char* dos_path);
// Removes a regular file, never what else stands under the name (errno
// EINVAL): the player's FIFO or folder is not the game's to delete. Nor a
// file that cannot be read (errno as host_read_refusal gives it). Through
// the player's link (a chain of them) the file it leads to is removed and
// the link stays; a link that leads nowhere has nothing to remove (ENOENT),
// one that leads to anything but a regular file is refused as that is
// (EINVAL), and a chain the system would not follow gives ELOOP.
// 0 when removed; -1 when nothing is there (errno ENOENT) or what is there
// is not the game's to remove; -2 when the file could be read but the
// removal itself failed (errno as unlink gives it: a folder or drive that
// allows no removal).
int dos_remove_regular(const char* dos_path);
bool dos_file_exists(const char* dos_path);

// Replaces the file whole or not at all: the bytes go to a temporary file
// beside it (created fresh, never through a link standing at its name),
// which is then renamed over it. A link at the name stays: the file it
// leads to is replaced (the temporary made beside that one), or created
// where it leads when it leads nowhere yet (through as many links as the
// system follows). The new file keeps the owner, group and permissions of
// the one it replaces, set-user and set-group bits aside. An ordinary user
// cannot give a file away: a file of root's becomes theirs, one of another
// user is not saved over (errno EPERM). Where the group cannot be kept (a
// user who is not in it), the new file has no group permissions and the
// others keep only what the old group also had. Returns false (and leaves
// the old file as it was) when anything fails, when the name holds
// anything but a regular file (errno EINVAL), or a file that cannot be read
// (errno as host_read_refusal gives it).
bool dos_replace_file(const char* dos_path, const void* data, size_t size);
// The temporary name this program uses to replace the file at a host path.
std::string dos_replace_temporary_name(const std::string& host_path);

// Tests make dos_replace_file fail at one step, as a full disk or a failing
// rename would, to show that the old file survives.
enum class dos_replace_fault : uint8_t { none, write, rename };
extern dos_replace_fault dos_replace_injected_fault;
// Tests look at a save between its last write and its rename.
extern void (*dos_replace_before_rename)(const std::string& temporary);

// Removes the temporaries of saves of the file that were killed before
// their rename ("<name>.tmp.<number>", regular files), beside the name and
// beside the file a link at the name leads to. A temporary that a running
// program may still be writing is held locked by it and stays, as does
// anything else under such a name.
void dos_remove_abandoned_temporaries(const char* dos_path);

// Moves the file aside to the first free name of path + suffix, then
// path + suffix + ".2" ... ".99", so that nothing already kept aside is
// replaced. Through the player's link, the file it leads to is moved beside
// itself under the same naming and the link stays. Gives the name it was
// kept under: dos_path with the suffix used, or the full host path where a
// link led; "" when it could not be moved.
std::string dos_keep_aside(const char* dos_path, const char* suffix);

// Tests make dos_keep_aside meet a drive that refuses hard links, and one
// whose kernel or drive also cannot rename without replacing.
enum class dos_aside_fault : uint8_t { none, no_links, no_links_no_exclusive_rename };
extern dos_aside_fault dos_aside_injected_fault;

// Tests make every open of one file fail with an error, as opening a file
// without read permission fails for an ordinary user, also when they run as
// root (who opens any file). The file is known by what it is, not by its
// name: a new file put in its place opens again.
void dos_inject_open_failure(const char* host_path, int error);
void dos_clear_open_failures();

// Creates the file only if it does not exist yet (for numbered pictures).
FILE* dos_create_exclusive(const char* dos_path);
// Cuts an open file back to size bytes (undoing a failed append).
bool dos_truncate_open_file(FILE* file, long size);
