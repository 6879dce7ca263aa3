#include "platform/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

// The name as it stands in a directory that may be searched but not listed
// (mode 0711 for whoever is not its owner): the spelling given, then all in
// lower case, then all in upper case, the first that is there; the spelling
// given when none is.
static std::string guess_component(const std::string& directory, const std::string& name)
{
    std::string lower = name, upper = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& spelling : {name, lower, upper}) {
        struct stat st;
        if (lstat((directory + "/" + spelling).c_str(), &st) == 0)
            return spelling;
    }
    return name;
}

// Finds an entry of the directory whose name matches without regard to
// case; an exact match wins over a case-folded one.
static std::string match_component(const std::string& directory, const std::string& name)
{
    if (name == "." || name == "..")
        return name;
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return guess_component(directory, name);
    std::string found = name;
    bool exact = false, folded = false;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, name.c_str()) == 0) {
            exact = true;
            break;
        }
        if (!folded && strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            folded = true;
        }
    }
    closedir(dir);
    return exact ? name : found;
}

std::string dos_host_path(const char* dos_path) { return dos_host_path_from("", dos_path); }

std::string dos_host_path_from(const std::string& directory, const char* dos_path)
{
    std::string path(dos_path ? dos_path : "");
    for (char& c : path)
        if (c == '\\')
            c = '/';

    // The path so far: each component is looked for in it.
    std::string result = directory;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        result = "/";
        pos = 1;
    }
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string component = path.substr(pos, next - pos);
        if (!component.empty()) {
            std::string matched = match_component(result.empty() ? "." : result, component);
            if (!result.empty() && result.back() != '/')
                result += '/';
            result += matched;
        }
        pos = next + 1;
    }
    return result;
}

namespace {

struct injected_failure {
    dev_t device;
    ino_t inode;
    int error;
};
std::vector<injected_failure> injected_failures;

// The injected error for the file at the path, or 0.
int injected_open_error(const char* host_path)
{
    if (injected_failures.empty())
        return 0;
    struct stat st;
    if (stat(host_path, &st) != 0)
        return 0;
    for (const injected_failure& f : injected_failures)
        if (f.device == st.st_dev && f.inode == st.st_ino)
            return f.error;
    return 0;
}

} // namespace

void dos_inject_open_failure(const char* host_path, int error)
{
    struct stat st;
    if (stat(host_path, &st) == 0)
        injected_failures.push_back({st.st_dev, st.st_ino, error});
}

void dos_clear_open_failures() { injected_failures.clear(); }

int host_read_refusal(const char* host_path)
{
    // What is not a regular file is not opened to learn it: a device
    // might act on an open.
    struct stat st;
    if (stat(host_path, &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    int fd = host_open_regular(host_path, O_RDONLY);
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    return errno == ENOENT ? 0 : errno;
}

// Opens without waiting and judges the type on what was opened, so that a
// swap after a check cannot slip anything else in. Without O_NONBLOCK, a
// FIFO would wait for its other end: a reader for a writer and the reverse.
int host_open_regular(const char* host_path, int flags)
{
    if (int error = injected_open_error(host_path)) {
        errno = error;
        return -1;
    }
    if ((flags & O_TRUNC) != 0) {
        if (int refusal = host_read_refusal(host_path)) {
            errno = refusal;
            return -1;
        }
    }
    int fd = open(host_path, flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A directory opened for writing, a FIFO without a reader.
        if (errno == EISDIR || errno == ENXIO)
            errno = EINVAL;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    // Reads and writes of the file itself may wait as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

int open_regular(const char* dos_path, int flags) { return host_open_regular(dos_host_path(dos_path).c_str(), flags); }

} // namespace

FILE* dos_fopen_regular(const char* dos_path, const char* mode)
{
    const std::string m = mode ? mode : "";
    const bool update = m.find('+') != std::string::npos;
    int flags = 0;
    const char* stdio_mode = nullptr;
    switch (m.empty() ? 0 : m[0]) {
    case 'r':
        flags = update ? O_RDWR : O_RDONLY;
        stdio_mode = update ? "r+b" : "rb";
        break;
    case 'w':
        // O_TRUNC leaves anything but a regular file alone.
        flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        stdio_mode = update ? "r+b" : "wb";
        break;
    case 'a':
        flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        stdio_mode = update ? "a+b" : "ab";
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    int fd = open_regular(dos_path, flags);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, stdio_mode);
    if (!f)
        close(fd);
    return f;
}

int dos_open_regular(const char* dos_path) { return open_regular(dos_path, O_RDONLY); }

int dos_remove(const char* dos_path) { return std::remove(dos_host_path(dos_path).c_str()); }

int dos_remove_regular(const char* dos_path)
{
    const std::string path = dos_host_path(dos_path);
    // Nothing there is nothing to remove (ENOENT), even where the folder
    // could not have a file removed (a drive mounted read-only).
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    // A link to what is not a regular file may go (what it points to
    // stays); a file, or a link's file, that cannot be read stays.
    const int refusal = host_read_refusal(path.c_str());
    if (refusal != 0 && refusal != EINVAL) {
        errno = refusal;
        return -1;
    }
    return unlink(path.c_str()) == 0 ? 0 : -2;
}

bool dos_file_exists(const char* dos_path)
{
    struct stat st;
    return stat(dos_host_path(dos_path).c_str(), &st) == 0;
}

dos_replace_fault dos_replace_injected_fault = dos_replace_fault::none;
dos_aside_fault dos_aside_injected_fault = dos_aside_fault::none;

namespace {

// The file a save goes to: where a link standing at the name leads (through
// a chain of links), so that the player's link stays a link and the file it
// leads to gets the new bytes. A link that leads nowhere yet gives the name
// it leads to, where the save then creates the file. False (errno ELOOP)
// for links that lead round in a circle.
bool follow_links(std::string& path)
{
    // As many links as the kernel follows in one path.
    constexpr int MOST_LINKS = 40;
    for (int hops = 0; hops < MOST_LINKS; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        char buffer[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
            return true; // gone meanwhile, or unreadable: the name as it stands
        const std::string leads_to(buffer, static_cast<size_t>(n));
        if (leads_to[0] == '/') {
            path = leads_to;
        } else {
            const size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + leads_to;
        }
    }
    errno = ELOOP;
    return false;
}

// The temporary file is made fresh, never opened through whatever already
// holds its name: a link planted there would have the data written to its
// target. Its name carries the process number, so that two programs saving
// one file (two game trees whose links lead to one saved game) never write
// into each other's temporary. One of this number left over is a save that
// was killed (no running program has the number): it is removed and the
// name claimed once more; what cannot be removed makes the save fail.
int create_temporary(const std::string& temporary, int mode)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(temporary.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && unlink(temporary.c_str()) == 0)
        fd = open(temporary.c_str(), flags, 0644);
    // The file replaced keeps its permissions (a player's 0600 stays 0600).
    // A drive without permissions refuses this; nothing is lost by it.
    if (fd >= 0 && mode >= 0)
        fchmod(fd, static_cast<mode_t>(mode));
    return fd;
}

} // namespace

std::string dos_replace_temporary_name(const std::string& host_path)
{
    return host_path + ".tmp." + std::to_string(static_cast<long>(getpid()));
}

bool dos_replace_file(const char* dos_path, const void* data, size_t size)
{
    std::string target = dos_host_path(dos_path);
    if (!follow_links(target))
        return false;
    // The rename would put the file in place of a FIFO and fail only at the
    // end on a folder: neither is the game's to replace, nor a file it
    // cannot read.
    if (int refusal = host_read_refusal(target.c_str())) {
        errno = refusal;
        return false;
    }
    struct stat st;
    // A new file takes the usual permissions (-1).
    const int mode = stat(target.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    const std::string temporary = dos_replace_temporary_name(target);
    int fd = create_temporary(temporary, mode);
    if (fd < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = dos_replace_injected_fault == dos_replace_fault::write ? -1
                                                                           : write(fd, bytes + done, size - done);
        if (n <= 0) {
            close(fd);
            unlink(temporary.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    bool flushed = fsync(fd) == 0;
    if (close(fd) != 0 || !flushed) {
        unlink(temporary.c_str());
        return false;
    }
    if (dos_replace_injected_fault == dos_replace_fault::rename || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

namespace {

enum class aside_result : uint8_t { moved, name_taken, not_linked, failed };

aside_result aside_by_link(const std::string& source, const std::string& aside)
{
    if (dos_aside_injected_fault != dos_aside_fault::none)
        return aside_result::not_linked;
    if (link(source.c_str(), aside.c_str()) != 0)
        return errno == EEXIST ? aside_result::name_taken : aside_result::not_linked;
    // The original name goes only once the data has its new one.
    if (unlink(source.c_str()) == 0)
        return aside_result::moved;
    unlink(aside.c_str());
    return aside_result::failed;
}

aside_result aside_by_rename(const std::string& source, const std::string& aside)
{
    int moved = -1;
    if (dos_aside_injected_fault == dos_aside_fault::no_links_no_exclusive_rename)
        errno = EINVAL;
    else
        moved = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    if (moved == 0)
        return aside_result::moved;
    if (errno == EEXIST)
        return aside_result::name_taken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return aside_result::failed;
    // Neither the kernel nor the drive can rename without replacing: the
    // new name is claimed with an exclusive create first, so that the
    // rename replaces only the empty file made for it.
    int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? aside_result::name_taken : aside_result::failed;
    close(fd);
    if (rename(source.c_str(), aside.c_str()) == 0)
        return aside_result::moved;
    unlink(aside.c_str());
    return aside_result::failed;
}

} // namespace

std::string dos_keep_aside(const char* dos_path, const char* suffix)
{
    const std::string source = dos_host_path(dos_path);
    for (int n = 1; n < 100; ++n) {
        std::string used = suffix;
        if (n > 1)
            used += "." + std::to_string(n);
        const std::string aside = source + used;
        // A hard link never replaces an existing name. Drives without links
        // (FAT, some network shares) take a rename that does not replace
        // either; else the damaged file would stay and the next save would
        // write over it.
        aside_result result = aside_by_link(source, aside);
        if (result == aside_result::not_linked)
            result = aside_by_rename(source, aside);
        if (result == aside_result::moved)
            return used;
        if (result != aside_result::name_taken)
            break;
    }
    return "";
}

FILE* dos_create_exclusive(const char* dos_path)
{
    int fd = open(dos_host_path(dos_path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (!f)
        close(fd);
    return f;
}

bool dos_truncate_open_file(FILE* file, long size)
{
    if (file == nullptr || size < 0)
        return false;
    std::fflush(file);
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}
