// The game tree as the start holds it: the program's folder, the tree's root
// and the data folder, opened once (platform/tree_lock.h opens them and
// takes the tree's lock) and held for the run. Whatever the game reads,
// changes or runs later is reached from these handles, never from the
// names they stood at: a folder renamed, swapped or moved in at a name
// meanwhile is not the game's.
//
// One tree is held at a time. plat_lock_game_tree fills it and the lock
// empties it when it lets the tree go; nothing else writes it. Who reads it:
// the walk (platform/file_walk.h), which starts every game path at these
// folders; the start's entry into the program's folder
// (engine/program_directory.h); the module runner, which runs the console's
// programs from the program's folder; and whose the tree is
// (platform/run_as.h).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct plat_held_tree {
    // -1 where nothing is held: no tree at all, or a folder the start could
    // not open (a missing data folder).
    int program = -1;
    int root = -1;
    int data = -1;
    // The owners of the links the walk to the data folder followed,
    // outermost first (none: the data folder stands in the tree itself).
    std::vector<uid_t> data_links;
    // For messages only: the tree's root and the data folder as the system
    // named them when they were opened.
    std::string root_shown;
    std::string data_shown;
};

// The tree held now; every handle -1 when none is.
const plat_held_tree& plat_game_tree();
// Whether a tree is held (its program folder at least).
bool plat_game_tree_held();

// The tree's lock alone calls these (platform/tree_lock.cpp): the handles
// stay the lock's to close.
void plat_game_tree_hold(const plat_held_tree& tree);
void plat_game_tree_let_go();
