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

// A user's account as their login gives it: name, home, own group and
// every group they are in. False for a number without an account.
struct plat_account {
    std::string name, home;
    gid_t group = 0;
    std::vector<gid_t> groups;
};
bool plat_account_of(uid_t user, plat_account& account);

// The tree's owner is the owner of the data folder at data_path (the folder
// every save goes to), or of the tree's root when there is no data folder.
// Becomes the tree's owner (with their group and groups, and their HOME,
// USER and LOGNAME) when the program runs as root and the tree is another
// user's, for good: root cannot be taken back. who gets the user's name
// (or number); error, why it failed.
plat_run_as_result plat_run_as_tree_owner(const std::string& data_path, const std::string& root_path,
                                          std::string& who, int& error);

// Gives the standard descriptors 0, 1 and 2 that the program was started
// without (2>&-) a handle on /dev/null, so that no file the game opens
// later takes one of their numbers and receives what is printed there.
void plat_open_standard_descriptors();
