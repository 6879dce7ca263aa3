// One program at a time on a game tree. Two programs on one tree would write
// over each other's files (the saves' temporary names, the label appends,
// the debug log), so a start first takes the tree's lock: the system's own
// lock on the tree's root directory, the parent of the program's directory.
// Nothing is created in the tree; the system drops the lock with the process
// however it ends, a crash or SIGKILL included; and no program the game
// starts gets it (the descriptor is closed on exec).
#pragma once

#include <cstdint>
#include <string>

enum class plat_tree_lock_result : uint8_t {
    held,
    // Another process holds the lock: a program runs on this tree.
    taken,
    // The root could not be opened or locked for any other reason (a drive
    // without locks, a root that cannot be read): the program runs
    // unguarded, as it always could.
    unavailable
};

// The lock, held for as long as this lives.
struct plat_tree_lock {
    plat_tree_lock() = default;
    ~plat_tree_lock();
    plat_tree_lock(const plat_tree_lock&) = delete;
    plat_tree_lock& operator=(const plat_tree_lock&) = delete;

    int fd = -1;
    // The tree's root as the player knows it, for a message.
    std::string root;
};

// Takes the lock of the running program's game tree: the parent of the
// directory that holds the program (plat_program_path), the directory the
// game's ..\DATA, ..\GALLERY and ..\ZEBdebug.log resolve through.
plat_tree_lock_result plat_lock_game_tree(plat_tree_lock& lock);
