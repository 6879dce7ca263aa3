// The game tree, held from the start, and one program at a time on it.
//
// The start opens the tree once: the program's folder (found from
// plat_program_path, walked as every game path is), the tree's root (the
// folder above it) and the data folder (..\DATA from the program's folder,
// every link on the way judged), and holds them (platform/held_tree.h) for
// as long as the lock lives. Everything later is reached from these
// handles. A folder or the whole tree renamed or swapped afterwards changes
// nothing of this run.
//
// Two programs on one tree would write over each other's files (the saves'
// temporary names, the label appends, the debug log), so a start also takes
// the tree's lock: the system's own lock on the tree's data folder, the
// folder every save goes to. Two trees that share one data folder through a
// link share its lock, and a root the player may not list (mode 0711) still
// has its data folder locked. Nothing is created in the tree; the system
// drops the lock with the process however it ends, a crash or SIGKILL
// included; and no program the game starts gets it (the descriptors are
// closed on exec).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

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

// The tree as the start opened it, and its lock, held for as long as this
// lives.
struct plat_tree_lock {
    plat_tree_lock() = default;
    ~plat_tree_lock();
    plat_tree_lock(const plat_tree_lock&) = delete;
    plat_tree_lock& operator=(const plat_tree_lock&) = delete;

    // The data folder, opened for reading through the walk (-1 when it could
    // not be: missing, refused, unreadable); locked when the result is held.
    int fd = -1;
    bool locked = false;
    // The owners of the links the walk to the data folder followed,
    // outermost first (none: the data folder stands in the tree itself).
    std::vector<uid_t> data_links;
    // The program's folder, as the modules run from it, and the tree's root
    // (the folder above it), -1 when not opened.
    int program_fd = -1;
    int root_fd = -1;
    // For messages: the tree's root and the data folder as the system names
    // them now.
    std::string root;
    std::string data;
    // Why the lock is unavailable (errno); 0 otherwise.
    int error = 0;
};

// Opens the running program's game tree (its folder from plat_program_path)
// and takes its lock. Where the run goes on (held, or unavailable), what it
// opened becomes the held tree (plat_game_tree) until the lock goes; a tree
// whose lock is taken or whose data folder is refused is not the run's.
plat_tree_lock_result plat_lock_game_tree(plat_tree_lock& lock);

// Where another program runs, for the refused start's message: the tree's
// root, and the data folder too when it lies elsewhere (a link); escaped
// for printing.
std::string plat_tree_lock_place(const plat_tree_lock& lock);

// Tests make the lock itself fail with this error (0: no fault), as a drive
// without locks or another program's lock would.
extern int plat_tree_lock_injected_error;
// How many times the last lock was tried (an interrupted try is tried again,
// a few times).
extern int plat_tree_lock_tries;
