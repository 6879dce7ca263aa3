// Every hook by which tests reach into the file layer, declared in one
// place: faults injected into the system's answers, and calls made in the
// gaps between a walk, its judgement and the act, where another program
// could change what stands at a name. The program never changes them. Each
// group below is defined in the file its heading names; the walk's hooks are
// called by the walk (platform/file_walk.cpp) and by the reads and changes
// that act on what it found (platform/file_reads.cpp,
// platform/file_changes.cpp), the changes' hooks by the changes alone.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

struct file_walk_place;

// Defined in platform/file_walk.cpp.

// Tests make every open of one file fail with an error, as opening a file
// without read permission fails for an ordinary user, also when they run as
// root (who opens any file). The file is known by what it is, not by its
// name: a new file put in its place opens again.
void file_hook_inject_open_failure(const char* host_path, int error);
void file_hook_clear_open_failures();
// The injected error for the file, or 0.
int file_hook_injected_error_for(const struct stat& st);

// Tests swap what stands at the path between its judging and its open.
extern void (*file_hook_before_open)(const std::string& host_path);

// Tests change what stands on the path just after the walk reached it, as
// another user would change it.
extern void (*file_hook_after_walk)(const file_walk_place& place);
// Tests change what stands at the name just before a removal or a
// keep-aside acts on it, after everything else was looked at.
extern void (*file_hook_before_act)(const file_walk_place& place);

// Defined in platform/file_changes.cpp.

// Tests make file_change_replace fail at one step (a full disk, a failing
// rename) or make its change of permissions fail; and, apart from that,
// take away the files without a name that it writes first where the drive
// has them.
enum class file_hook_replace_fault : uint8_t { none, write, rename, mode };
extern file_hook_replace_fault file_hook_replace_injected_fault;
extern bool file_hook_without_unnamed_files;
// Tests look at a save between its last write and its rename, and at a
// temporary created with a name, between its creation and its lock.
extern void (*file_hook_before_rename)(const std::string& temporary);
extern void (*file_hook_temporary_before_lock)(const std::string& temporary);
// The numbers temporary names are made of: random unless a test sets them.
extern uint64_t (*file_hook_temporary_number)();
// Tests change the file a take-over copies after each round of its copy
// (round counts from 0), as a program still writing it would.
extern void (*file_hook_take_over_copied)(int round);

// Tests make file_change_keep_aside meet a kernel or drive that cannot rename
// without replacing, and one that also refuses hard links; and make the
// last step of such a move fail (the old name cannot go), so that the move
// is undone.
enum class file_hook_aside_fault : uint8_t { none, no_exclusive_rename, no_exclusive_rename_no_links };
extern file_hook_aside_fault file_hook_aside_injected_fault;
extern bool file_hook_aside_last_step_fails;
