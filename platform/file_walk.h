// Where a game's name leads, found once: the path is walked one folder at a
// time from a folder handle, never through a link the walk has not judged,
// and every link met is judged as it is met (at the file's own name, at the
// data folder, at a folder inside another link's target). The walk ends
// with the folder that holds the file held open; the change is then made
// with the *at calls on that handle. A link swapped, a folder exchanged or
// renamed after the walk changes nothing but what was judged: the game no
// longer walks the path a second time.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_judge.h"

// An open file descriptor, closed with its holder.
struct file_walk_descriptor {
    int fd = -1;
    file_walk_descriptor() = default;
    explicit file_walk_descriptor(int opened) : fd(opened) {}
    file_walk_descriptor(const file_walk_descriptor&) = delete;
    file_walk_descriptor& operator=(const file_walk_descriptor&) = delete;
    file_walk_descriptor(file_walk_descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    file_walk_descriptor& operator=(file_walk_descriptor&& other) noexcept;
    ~file_walk_descriptor();
    // Gives the descriptor up to the caller.
    int release();
};

// What a walk found: the folder that holds the file, held open, and the
// name in it.
struct file_walk_place {
    file_walk_descriptor folder;
    struct stat folder_st {};
    // The entry's name in that folder: the game's own spelling matched
    // against what is there, or a link target's as written. "." when the
    // walk was for a folder.
    std::string name;
    // The path as walked, for messages and for tests: from where the walk
    // started, links' targets as they are written.
    std::string shown;
    // What stands at the name, not followed: the walk followed what it
    // judged.
    bool there = false;
    struct stat st {};
    // The owners of the links that lead to the file, outermost first.
    std::vector<uid_t> links;
    // The owners of every link the walk followed, in the order met: those
    // whose targets ended on the way too (for a walk to a folder, all that
    // led to it).
    std::vector<uid_t> followed;
};

// What the walk does with the last name of the path.
enum class file_walk_last_name : uint8_t {
    // A link at the last name is followed and the file judged for the
    // change.
    follow,
    // A new name is made here: the last name is taken as it stands, link
    // or not, and only the walk to its folder is judged. For creates that
    // make new names only (whatever stands there already makes the create
    // fail), for the names of a clean-up beside it, and for a walk to a
    // folder itself (a path that ends in ".").
    new_name
};

// Walks the path from the open folder start (AT_FDCWD for the current one;
// a path from the root starts at the root). From the current folder, when
// it is the program's folder of the tree the start holds
// (platform/held_tree.h), the game's ".." is the held root and its
// "..\DATA" (in any case) the held data folder, never what stands at their
// names now; with no data folder held, nothing is there. The components of
// the path itself are the game's, matched without regard to case as
// everywhere in its folders; a link's target is taken as it is written. The
// user the change is judged for is the one the game runs as. False when the
// walk or the judge refused (file_walk_last_outcome and errno say why).
bool file_walk_find(int start, const std::string& path, file_judge_change change, file_walk_last_name walk,
                    file_walk_place& place);

// Walks to a folder (the whole path, every component a folder) and opens
// it for reading; -1 (file_walk_last_outcome and errno) when refused or failed.
// followed, when given, gets the owners of every link the walk followed.
int file_walk_open_folder(int start, const std::string& path, std::vector<uid_t>* followed = nullptr);

// The full path of what an open descriptor stands for, as the system names
// it now ("" where it cannot be told, as without /proc); for messages only.
std::string file_walk_descriptor_path(int fd);
// The same of the folder a place holds.
std::string file_walk_folder_path(const file_walk_place& place);

// The user the game changes files for: the user it runs as.
uid_t file_walk_actor();
// The facts the judge takes of a change of what stands at a name (st, or
// nothing when null) in a folder, reached through links of these owners.
file_judge_facts file_walk_facts(file_judge_change change, const std::vector<uid_t>& links, const struct stat* st,
                                 const struct stat& folder);

// The step a change failed at.
enum class file_walk_step : uint8_t { judge, open, write, rename, remove };
// What became of the last change that was not made: why, at which step,
// with which error; the link refused (as the walk reached it) and what it
// leads to, or the file a step failed on.
struct file_walk_outcome {
    file_judge_refusal refusal = file_judge_refusal::none;
    file_walk_step step = file_walk_step::judge;
    int error = 0;
    std::string link;
    std::string file;
};
// What became of the last walk or change that was not made, reads too.
const file_walk_outcome& file_walk_last_outcome();
// Notes why it was not made and sets errno; false, for the caller to
// return.
bool file_walk_note_refusal(file_judge_refusal why, int error, file_walk_step step, const std::string& file,
                            const std::string& link = "");
void file_walk_clear_outcome();

// Whether the file at the place is still the one the walk found.
bool file_walk_place_unchanged(const file_walk_place& place);

// Opens what stands at the place (flags as open(2)'s; a file created is
// 0644 less the umask) without following a link, without waiting on a FIFO
// and without becoming a terminal's, and gives it only when it is the very
// file the walk found (or, where nothing stood, a regular file made now).
// -1 otherwise: errno as the open gave it, EINVAL for anything but a
// regular file, EAGAIN for another file put there since the walk.
int file_walk_open_found(const file_walk_place& place, int flags);

// Whether two stat results are of one file.
bool file_walk_same_file(const struct stat& a, const struct stat& b);
