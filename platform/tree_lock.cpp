#include "platform/tree_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/file_names.h"
#include "platform/file_walk.h"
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

// The path with every link and every ".." resolved where it can be.
std::string resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? buffer : path;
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

} // namespace

plat_tree_lock::~plat_tree_lock()
{
    if (fd >= 0)
        close(fd);
}

plat_tree_lock_result plat_lock_game_tree(plat_tree_lock& lock)
{
    if (lock.fd >= 0) {
        close(lock.fd);
        lock.fd = -1;
    }
    lock.error = 0;
    const std::string program = plat_program_path();
    if (program.empty()) {
        lock.error = ENOENT;
        return plat_tree_lock_result::unavailable;
    }
    const std::string directory = directory_of(program);
    // "..", not the path cut once more: the very directory that the game's
    // relative paths go through from the program's directory.
    lock.root = resolved(directory + "/..");
    // The spelling the saves use, before any link is followed: whose the
    // tree is is read from the tree itself.
    lock.data_in_tree = file_name_host_path_from(directory, "..\\DATA");
    // The folder the saves go to, walked to as they walk to it (a link on
    // the way judged); it must be read to find the saves' own spellings in
    // it, so it can be opened for reading.
    const int fd = file_walk_open_folder(directory, "..\\DATA");
    if (fd < 0) {
        lock.error = errno;
        lock.data = resolved(lock.data_in_tree);
        const file_judge_refusal why = file_walk_last_outcome().refusal;
        const bool link = why == file_judge_refusal::folder_link_to_another || why == file_judge_refusal::link_to_another;
        return link ? plat_tree_lock_result::refused : plat_tree_lock_result::unavailable;
    }
    lock.data = file_walk_descriptor_path(fd);
    if (lock.data.empty())
        lock.data = resolved(lock.data_in_tree);
    const int error = lock_folder(fd);
    if (error != 0) {
        close(fd);
        // Only another holder is proof that a program runs there.
        if (error == EWOULDBLOCK)
            return plat_tree_lock_result::taken;
        lock.error = error;
        return plat_tree_lock_result::unavailable;
    }
    lock.fd = fd;
    return plat_tree_lock_result::held;
}

std::string plat_tree_lock_place(const plat_tree_lock& lock)
{
    if (directory_of(lock.data) == lock.root)
        return file_name_printable_host(lock.root);
    return file_name_printable_host(lock.root) + ": its data folder " + file_name_printable_host(lock.data) + " is in use";
}
