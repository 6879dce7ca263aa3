// Who the program runs as. A run by root on a game tree of another user
// (sudo ./run on a player's tree) would otherwise make root's files in the
// player's tree, which the player's own runs can then neither write nor
// replace, and would follow the player's links with root's rights. It
// runs as the tree's owner instead, from before it changes anything:
// every file it makes is theirs, every change is judged as theirs, and the
// console's modules run as them. The window is opened before, as the one
// who started the program.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/tree_lock.h"
#include "platform/users.h"

enum class plat_run_as_result : unsigned char {
    // Not root, or root on a tree of root's: the program runs as it was
    // started.
    unchanged,
    // Root on another user's tree: the program now runs as that user.
    tree_owner,
    // Root could not become the tree's owner; nothing may be changed.
    failed
};

// Whose the tree is, from what the start holds of it (platform/tree_lock.h):
// the tree's owner is the owner of the tree's root, read from its handle.
// The data folder and the links the walk to it followed are read from what
// the walk held too, never by a second look at a path.
//
// For a run by root, a data folder, or a link to it, of a user who is
// neither the tree's owner nor root makes the tree no one's to run as root:
// a player could put another user's folder (or that user's link to their
// own) in their tree as its data folder and have root's run become that
// user. Gives that user (foreign), and the tree's owner (owner); false when
// there is none or the run is not root's.
bool plat_foreign_data_owner(const plat_tree_lock& tree, uid_t& foreign, uid_t& owner);

// Becomes the tree's owner when the program runs as root and the tree is
// another user's, for good: root cannot be taken back. who gets the user's
// name (or number); error, why it failed. A tree with a foreign data folder
// (plat_foreign_data_owner) is never switched to: failed, EPERM.
//
// An owner with an account gets their own group and groups. A number
// without one gets nothing of root's: its one group is the group of the
// tree's root, or nogroup (the group of that name, else 65534) when that is
// root's; its name (USER, LOGNAME) is the number, its HOME the tree's root
// (the one folder known to be theirs), its SHELL /bin/sh.
//
// The process, and so every module it starts, is left the environment of
// the user's own session: of what it had, only the settings that hold for
// any user (TERM, LANG, LANGUAGE, LC_*, TZ); then HOME, USER, LOGNAME and
// SHELL from the account, and PATH /usr/local/bin:/usr/bin:/bin.
// Everything else was root's or its starter's and goes: SUDO_*, MAIL,
// XDG_RUNTIME_DIR, the display with its XAUTHORITY, which the window,
// open already, no longer needs and which belong to whoever started the
// program, and whatever changes what a shell or a program does (IFS,
// BASH_ENV, ENV, LD_PRELOAD, LD_LIBRARY_PATH).
plat_run_as_result plat_run_as_tree_owner(const plat_tree_lock& tree, std::string& who, int& error);

// Gives the standard descriptors 0, 1 and 2 that the program was started
// without (2>&-) a handle on /dev/null, so that no file the game opens
// later takes one of their numbers and receives what is printed there.
void plat_open_standard_descriptors();
