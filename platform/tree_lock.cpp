#include "platform/tree_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/platform.h"

namespace {

// The program's directory as the program enters it: the path without its
// last component, the root itself for a program in the root, and a path
// without a separator whole.
std::string directory_of(const std::string& program)
{
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return program;
    return slash == 0 ? "/" : program.substr(0, slash);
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
    const std::string program = plat_program_path();
    if (program.empty())
        return plat_tree_lock_result::unavailable;
    // "..", not the path cut once more: the very directory that the game's
    // relative paths go through from the program's directory.
    const std::string root = directory_of(program) + "/..";
    char resolved[PATH_MAX];
    lock.root = realpath(root.c_str(), resolved) ? resolved : root;

    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return plat_tree_lock_result::unavailable;
    int locked;
    do
        locked = flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool taken = errno == EWOULDBLOCK;
        close(fd);
        return taken ? plat_tree_lock_result::taken : plat_tree_lock_result::unavailable;
    }
    lock.fd = fd;
    return plat_tree_lock_result::held;
}
