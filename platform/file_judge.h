// The one judge of every change the game makes to a file, and of every
// read of a game file, as pure decisions over the facts a walk of the path
// met (platform/file_walk.h gathers them, one folder at a time):
//
// - The game changes only files of the user it runs as, and a file of
//   root's that stands in a folder of that user (an older run by root left
//   it there): it becomes theirs. A run by root on a tree of another user
//   runs as that user from its start (platform/run_as.h), so that the same
//   rule holds for it.
// - A link, wherever it stands on the path (at the file's name, at the data
//   folder, at a folder inside another link's target), is followed only to
//   what is its own owner's: a folder of theirs, a file of theirs, and
//   inside its target only to further links of theirs. Root's links lead
//   anywhere. A link that leads nowhere yet is followed only into a folder
//   of its owner's. A link to anybody else's file or folder is left as it
//   is, and so is what it leads to.
// - Only a regular file is read or changed: a FIFO, a device or a folder is
//   never the game's.
// What the judge refuses for one change it refuses for every other: a save
// refused over a file is never followed by its removal or keep-aside.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

enum class file_judge_change : uint8_t {
    // Opened to be read: the links are judged, not the file's owner.
    read,
    // Opened to be written in place, emptied or appended to; or created.
    write,
    // Replaced whole by a new file renamed over it.
    replace,
    remove,
    keep_aside,
    // A temporary of a save that was killed, removed at start.
    clean_up
};

// Why a change was not made.
enum class file_judge_refusal : uint8_t {
    none,
    // Nothing there to change (errno ENOENT).
    missing,
    // A FIFO, a device, a folder, a link left standing (errno EINVAL).
    not_regular,
    // A file the game cannot read (errno as the open gave it).
    unreadable,
    // The file is another user's (errno EPERM).
    another_user,
    // A link at the name leads to a file that is not its owner's (EPERM).
    link_to_another,
    // A link that leads nowhere yet leads into a folder that is not its
    // owner's (EPERM).
    link_into_folder,
    // A link on the way leads to a folder that is not its owner's, or to
    // another user's link (EPERM).
    folder_link_to_another,
    // The clean-up's own: a file with more names than one (EPERM).
    several_names,
    // The system refused or failed a step (errno says why).
    failed
};

// Whose links are followed: the owners of the links whose targets the walk
// is inside, outermost first. A link met there is followed only when it is
// the innermost one's owner's, or the innermost is root's (root's links lead
// anywhere). none, or folder_link_to_another.
file_judge_refusal file_judge_link(const std::vector<uid_t>& inside, uid_t link_owner);

// The folder a chain of links (owners, outermost first) ends at: the last
// link's owner's, unless that link is root's.
file_judge_refusal file_judge_folder(const std::vector<uid_t>& links, uid_t folder_owner);

// The facts a change of the file at the end of the walk is judged on.
struct file_judge_facts {
    // The user the game runs as.
    uid_t actor;
    file_judge_change change;
    // The owners of the links that lead to the file, outermost first: each
    // leads to the next, the last to the file.
    std::vector<uid_t> links;
    // The file the name (or its links) leads to, if anything is there.
    bool there;
    bool regular;
    uid_t owner;
    nlink_t names;
    // The owner of the folder that holds the file, or would hold it.
    uid_t folder_owner;
};
file_judge_refusal file_judge_decide(const file_judge_facts& c);

// The errno a refusal gives.
int file_judge_error(file_judge_refusal why);
