// One program at a time on a game tree. Two programs on one tree would write
// over each other's files (the saves' temporary names, the label appends,
// the debug log), so a start first takes the tree's lock: the system's own
// lock on the tree's data folder, the folder every save goes to (..\DATA as
// the game finds it from the program's directory). Two trees that share one
// data folder through a link share its lock, and a root the player may not
// list (mode 0711) still has its data folder locked. Nothing is created in
// the tree; the system drops the lock with the process however it ends, a
// crash or SIGKILL included; and no program the game starts gets it (the
// descriptor is closed on exec).
#pragma once

#include <cstdint>
#include <string>

enum class plat_tree_lock_result : uint8_t {
    held,
    // Another process holds the lock: a program runs on this tree.
    taken,
    // The data folder could not be opened or locked for any other reason (a
    // drive without locks, a folder that cannot be read, no data folder):
    // the program runs unguarded, as it always could. error says why.
    unavailable,
    // The data folder lies behind a link that leads to what is not the
    // link's owner's: the game uses nothing there, and the run ends before
    // it changes anything (file_walk_last_outcome says which link).
    refused
};

// The lock, held for as long as this lives.
struct plat_tree_lock {
    plat_tree_lock() = default;
    ~plat_tree_lock();
    plat_tree_lock(const plat_tree_lock&) = delete;
    plat_tree_lock& operator=(const plat_tree_lock&) = delete;

    int fd = -1;
    // The tree's root as the player knows it (the directory above the
    // program's), and the data folder with every link resolved, for a
    // message.
    std::string root;
    std::string data;
    // The data folder as it stands in the tree: a link there is not
    // followed at its last step (who the tree's owner is).
    std::string data_in_tree;
    // Why the lock is unavailable (errno); 0 otherwise.
    int error = 0;
};

// Takes the lock of the running program's game tree: its data folder, found
// from the directory that holds the program (plat_program_path) as the
// game's ..\DATA is once that directory is entered.
plat_tree_lock_result plat_lock_game_tree(plat_tree_lock& lock);

// Where another program runs, for the refused start's message: the tree's
// root, and the data folder too when it lies elsewhere (a link).
std::string plat_tree_lock_place(const plat_tree_lock& lock);

// Tests make the lock itself fail with this error (0: no fault), as a drive
// without locks or another program's lock would.
extern int plat_tree_lock_injected_error;
// How many times the last lock was tried (an interrupted try is tried again,
// a few times).
extern int plat_tree_lock_tries;
