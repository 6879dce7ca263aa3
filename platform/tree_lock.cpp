#include "platform/tree_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_names.h"
#include "platform/file_walk.h"
#include "platform/held_tree.h"
#include "platform/platform.h"

int plat_tree_lock_injected_error = 0;
int plat_tree_lock_tries = 0;

namespace {

// The directory a path stands in (for the program's path, the directory as
// the program enters it): the path without its last component, the root
// itself for a file in the root, and a path without a separator whole.
std::string directory_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A lock interrupted at every try (a signal after another) is given up
// after a few: the start goes on unguarded and can still be ended.
constexpr int LOCK_TRIES = 5;

int lock_folder(int fd)
{
    for (plat_tree_lock_tries = 1;; ++plat_tree_lock_tries) {
        const int locked = plat_tree_lock_injected_error != 0 ? -1 : flock(fd, LOCK_EX | LOCK_NB);
        const int error = plat_tree_lock_injected_error != 0 ? plat_tree_lock_injected_error : errno;
        if (locked == 0)
            return 0;
        if (error != EINTR || plat_tree_lock_tries == LOCK_TRIES)
            return error;
    }
}

void close_held(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void release(plat_tree_lock& lock)
{
    if (lock.program_fd >= 0 && plat_game_tree().program == lock.program_fd)
        plat_game_tree_let_go();
    close_held(lock.fd);
    close_held(lock.program_fd);
    close_held(lock.root_fd);
    lock.locked = false;
    lock.data_links.clear();
    lock.root.clear();
    lock.data.clear();
    lock.error = 0;
}

// What the rest of the run reaches the tree through: the handles stay the
// lock's.
void hold(const plat_tree_lock& lock)
{
    plat_held_tree tree;
    tree.program = lock.program_fd;
    tree.root = lock.root_fd;
    tree.data = lock.fd;
    tree.data_links = lock.data_links;
    tree.root_shown = lock.root;
    tree.data_shown = lock.data;
    plat_game_tree_hold(tree);
}

} // namespace

plat_tree_lock::~plat_tree_lock() { release(*this); }

plat_tree_lock_result plat_lock_game_tree(plat_tree_lock& lock)
{
    release(lock);
    const std::string program = plat_program_path();
    if (program.empty()) {
        lock.error = ENOENT;
        return plat_tree_lock_result::unavailable;
    }
    // The program's folder, walked to once and held: the modules are run
    // from it, never from what stands at its name later.
    lock.program_fd = file_walk_open_folder(AT_FDCWD, directory_of(program));
    if (lock.program_fd < 0) {
        lock.error = errno;
        return plat_tree_lock_result::unavailable;
    }
    // "..", not the path cut once more: the very folder that the game's
    // relative paths go through from the program's folder.
    lock.root_fd = openat(lock.program_fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    lock.root = lock.root_fd >= 0 ? file_walk_descriptor_path(lock.root_fd) : "";
    if (lock.root.empty())
        lock.root = directory_of(program) + "/..";
    // The data folder, walked to from the held program folder as the saves
    // walk to it (a link on the way judged); it must be read to find the
    // saves' own spellings in it, so it is opened for reading.
    lock.fd = file_walk_open_folder(lock.program_fd, "..\\DATA", &lock.data_links);
    const int error = errno;
    lock.data = lock.fd >= 0 ? file_walk_descriptor_path(lock.fd) : "";
    if (lock.data.empty())
        lock.data = lock.root + "/data";
    if (lock.fd < 0) {
        lock.error = error;
        const file_judge_refusal why = file_walk_last_outcome().refusal;
        const bool link = why == file_judge_refusal::folder_link_to_another || why == file_judge_refusal::link_to_another;
        if (link)
            return plat_tree_lock_result::refused;
        hold(lock);
        return plat_tree_lock_result::unavailable;
    }
    const int lock_error = lock_folder(lock.fd);
    if (lock_error != 0) {
        // Only another holder is proof that a program runs there.
        if (lock_error == EWOULDBLOCK)
            return plat_tree_lock_result::taken;
        lock.error = lock_error;
        hold(lock);
        return plat_tree_lock_result::unavailable;
    }
    lock.locked = true;
    hold(lock);
    return plat_tree_lock_result::held;
}

std::string plat_tree_lock_place(const plat_tree_lock& lock)
{
    if (directory_of(lock.data) == lock.root)
        return file_name_printable_host(lock.root);
    return file_name_printable_host(lock.root) + ": its data folder " + file_name_printable_host(lock.data) + " is in use";
}
