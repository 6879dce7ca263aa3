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

enum class plat_run_as_result : unsigned char {
    // Not root, or root on a tree of root's: the program runs as it was
    // started.
    unchanged,
    // Root on another user's tree: the program now runs as that user.
    tree_owner,
    // Root could not become the tree's owner; nothing may be changed.
    failed
};

// A user's account as their login gives it: name, home, shell, own group
// and every group they are in. False for a number without an account.
struct plat_account {
    std::string name, home, shell;
    gid_t group = 0;
    std::vector<gid_t> groups;
};
bool plat_account_of(uid_t user, plat_account& account);

// The tree's owner is the owner of the data folder as it stands in the tree
// (data_path, not resolved: a link there is its own owner's), or of the
// tree's root folder (root_path) when the data folder is missing or root's.
// Becomes the tree's owner when the program runs as root and the tree is
// another user's, for good: root cannot be taken back. who gets the user's
// name (or number); error, why it failed.
//
// An owner with an account gets their own group and groups. A number
// without one gets nothing of root's: its one group is the group of the
// folder that named the owner, or nogroup (the group of that name, else
// 65534) when that is root's; its name (USER, LOGNAME) is the number, its
// HOME the tree's root (the one folder known to be theirs), its SHELL
// /bin/sh.
//
// The process, and so every module it starts, is left the environment of
// the user's own session: of what it had, only the settings that hold for
// any user (TERM, LANG, LANGUAGE, LC_*, TZ); then HOME, USER, LOGNAME and
// SHELL from the account, and PATH /usr/local/bin:/usr/bin:/bin.
// Everything else was root's or its starter's and goes: SUDO_*, MAIL,
// XDG_RUNTIME_DIR, and the display with its XAUTHORITY, which the window,
// open already, no longer needs and which belong to whoever started the
// program.
plat_run_as_result plat_run_as_tree_owner(const std::string& data_path, const std::string& root_path,
                                          std::string& who, int& error);

// Gives the standard descriptors 0, 1 and 2 that the program was started
// without (2>&-) a handle on /dev/null, so that no file the game opens
// later takes one of their numbers and receives what is printed there.
void plat_open_standard_descriptors();
