#include "platform/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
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

// Judges what stands under the name before it is opened: a device behind
// the player's link might act on the open itself. The open is then made
// without waiting (without O_NONBLOCK a FIFO slipped in meanwhile would
// wait for its other end: a reader for a writer and the reverse) and must
// give the very file judged; a file swapped in between (another tree's
// save renaming its new file over this one) is judged afresh.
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
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat named;
        const bool there = stat(host_path, &named) == 0;
        if (!there && (errno != ENOENT || (flags & O_CREAT) == 0))
            return -1;
        if (there && !S_ISREG(named.st_mode)) {
            errno = EINVAL;
            return -1;
        }
        int fd = open(host_path, flags | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) {
            // A directory opened for writing, a FIFO without a reader.
            if (errno == EISDIR || errno == ENXIO)
                errno = EINVAL;
            return -1;
        }
        struct stat opened;
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(fd);
            errno = EINVAL;
            return -1;
        }
        if (there && (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)) {
            close(fd);
            continue;
        }
        // Reads and writes of the file itself may wait as usual.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    // Replaced at every look: not a file to open now.
    errno = EAGAIN;
    return -1;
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

namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder part of a host path ("" for a bare name) and the name.
std::pair<std::string, std::string> split_path(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The file the game acts on: where a link standing at the name leads
// (through a chain of links), so that the player's link stays a link and
// the file it leads to is the one saved, kept aside or removed. A link
// that leads nowhere yet gives the name it leads to. False (errno ELOOP)
// for a chain the system itself would not follow: round in a circle, or
// longer than the 40 links it follows in one path.
bool follow_links(std::string& path)
{
    // The system counts every link on the way, those of the folders too.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && errno == ELOOP)
        return false;
    constexpr int MOST_LINKS = 40;
    for (int hops = 0;; ++hops) {
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (hops == MOST_LINKS) {
            errno = ELOOP;
            return false;
        }
        char buffer[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
            return true; // gone meanwhile, or unreadable: the name as it stands
        const std::string leads_to(buffer, static_cast<size_t>(n));
        path = leads_to[0] == '/' ? leads_to : split_path(path).first + leads_to;
    }
}

} // namespace

int dos_remove_regular(const char* dos_path)
{
    // What the player's link leads to goes; the link stays, for the next
    // file the game writes there.
    std::string path = dos_host_path(dos_path);
    if (!follow_links(path))
        return -1;
    // Nothing there is nothing to remove (ENOENT), even where the folder
    // could not have a file removed (a drive mounted read-only); nor is a
    // link that leads nowhere.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    if (const int refusal = host_read_refusal(path.c_str())) {
        errno = refusal;
        return -1;
    }
    if (unlink(path.c_str()) == 0)
        return 0;
    return errno == ENOENT ? -1 : -2;
}

bool dos_file_exists(const char* dos_path)
{
    struct stat st;
    return stat(dos_host_path(dos_path).c_str(), &st) == 0;
}

dos_replace_fault dos_replace_injected_fault = dos_replace_fault::none;
dos_aside_fault dos_aside_injected_fault = dos_aside_fault::none;
void (*dos_replace_before_rename)(const std::string& temporary) = nullptr;

namespace {

// Removes a save's temporary file that no program is writing any more: a
// save holds an exclusive lock on its temporary from its creation to its
// rename, and the system drops the lock of a program that was killed. Only
// a regular file is looked at (opened without waiting and without
// following a link), and only the very file locked is removed. True when
// removed.
bool remove_abandoned_temporary(const std::string& path)
{
    struct stat named;
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return false;
    // Opened for writing where it can be: a network drive locks a file
    // exclusively only then.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(path.c_str(), O_RDWR | flags);
    if (fd < 0)
        fd = open(path.c_str(), O_RDONLY | flags);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened, again;
    if (fstat(fd, &opened) == 0 && same_file(opened, named) && flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = lstat(path.c_str(), &again) == 0 && same_file(again, opened) && unlink(path.c_str()) == 0;
    close(fd);
    return removed;
}

// The temporary file is made fresh, never opened through whatever already
// holds its name: a link planted there would have the data written to its
// target. Its name carries the process number, so that two programs saving
// one file (two game trees whose links lead to one saved game) never write
// into each other's temporary. One of this number left over is a save that
// was killed: it is removed and the name claimed once more, unless a
// running program still holds it (one of another process-number space).
// The temporary is held locked until its rename (above); where the drive
// has no locks the save goes on without, and no clean-up removes it.
int create_temporary(const std::string& temporary)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = open(temporary.c_str(), flags, 0644);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            // Anything but a regular file there was planted: it goes.
            struct stat st;
            if (lstat(temporary.c_str(), &st) != 0) {
                if (errno == ENOENT)
                    continue;
                return -1;
            }
            const bool cleared =
                S_ISREG(st.st_mode) ? remove_abandoned_temporary(temporary) : unlink(temporary.c_str()) == 0;
            if (!cleared) {
                errno = EEXIST;
                return -1;
            }
            continue;
        }
        // A start-up's clean-up that opened it before the lock was taken
        // removes it: the name must still be this file.
        struct stat made, named;
        const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if ((locked || errno != EWOULDBLOCK) && fstat(fd, &made) == 0 && made.st_nlink > 0 &&
            lstat(temporary.c_str(), &named) == 0 && same_file(made, named))
            return fd;
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// The new file goes to the owner and group of the file it replaces: a save
// by root on a player's tree leaves the player's file the player's. Gives
// the permissions the new file may have (set-user and set-group bits never
// kept). False (errno EPERM) when the file belongs to another user and the
// system does not let it be given back: that user could lose their own
// file (a 0600 one they could read no more). A file of root's (one a run
// with sudo made) becomes the saver's: root loses nothing by it, and the
// saver, who could already replace it, can go on saving. A group that
// cannot be kept keeps no group permissions, and the others keep only what
// the old group also had: nobody gains access by the change.
bool keep_owner(int fd, const struct stat& replaced, mode_t& mode)
{
    mode = replaced.st_mode & 0777;
    struct stat made;
    if (fstat(fd, &made) != 0)
        return false;
    if (made.st_uid == replaced.st_uid && made.st_gid == replaced.st_gid)
        return true;
    if (fchown(fd, replaced.st_uid, replaced.st_gid) == 0)
        return true;
    if (made.st_uid != replaced.st_uid && replaced.st_uid != 0) {
        errno = EPERM;
        return false;
    }
    if (made.st_gid == replaced.st_gid)
        return true;
    const mode_t group = (mode >> 3) & 7, others = mode & 7;
    mode = (mode & 0700) | (others & group);
    return true;
}

bool write_all(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = dos_replace_injected_fault == dos_replace_fault::write ? -1 : write(fd, bytes + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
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
    // A new file takes the usual owner and permissions.
    struct stat replaced;
    const bool replacing = stat(target.c_str(), &replaced) == 0;
    const std::string temporary = dos_replace_temporary_name(target);
    const int fd = create_temporary(temporary);
    if (fd < 0)
        return false;
    mode_t mode = 0;
    bool done = !replacing || keep_owner(fd, replaced, mode);
    // A drive without permissions refuses the change; nothing is lost by it.
    if (done && replacing)
        fchmod(fd, mode);
    done = done && write_all(fd, data, size) && fsync(fd) == 0;
    // The lock stays with a second handle while the first one's close
    // reports what a network drive failed to write.
    const int holder = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    done = close(fd) == 0 && holder >= 0 && done;
    if (done && dos_replace_before_rename != nullptr)
        dos_replace_before_rename(temporary);
    done = done && dos_replace_injected_fault != dos_replace_fault::rename &&
           rename(temporary.c_str(), target.c_str()) == 0;
    const int error = errno;
    if (!done)
        unlink(temporary.c_str());
    if (holder >= 0)
        close(holder);
    errno = error;
    return done;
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

// How a file kept aside is named to the player: in the game's own form
// beside the name, or by its full path where a link led elsewhere.
std::string kept_name(const char* dos_path, const std::string& named, const std::string& file, const std::string& used)
{
    if (file == named)
        return dos_path + used;
    const auto [folder, name] = split_path(file);
    char full[PATH_MAX];
    if (realpath(folder.empty() ? "." : folder.c_str(), full) == nullptr)
        return file + used;
    const std::string prefix = full;
    return prefix + (prefix.back() == '/' ? "" : "/") + name + used;
}

} // namespace

std::string dos_keep_aside(const char* dos_path, const char* suffix)
{
    const std::string named = dos_host_path(dos_path);
    // The file the player's link leads to is kept aside beside itself; the
    // link stays, and the next save writes through it.
    std::string source = named;
    if (!follow_links(source))
        return "";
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
            return kept_name(dos_path, named, source, used);
        if (result != aside_result::name_taken)
            break;
    }
    return "";
}

namespace {

// Whether the name is one of the file's temporaries: the file's name (in
// any case, as the game matches names) and ".tmp." with a process number.
bool is_temporary_of(const char* entry, const std::string& name)
{
    const std::string tail = ".tmp.";
    if (strncasecmp(entry, name.c_str(), name.size()) != 0 ||
        std::strncmp(entry + name.size(), tail.c_str(), tail.size()) != 0)
        return false;
    const char* digits = entry + name.size() + tail.size();
    if (*digits == 0)
        return false;
    for (const char* c = digits; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

void remove_abandoned_beside(const std::string& file)
{
    const auto [folder, name] = split_path(file);
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (is_temporary_of(entry->d_name, name))
                found.emplace_back(entry->d_name);
        closedir(dir);
    }
    for (const std::string& entry : found)
        remove_abandoned_temporary(folder + entry);
}

} // namespace

void dos_remove_abandoned_temporaries(const char* dos_path)
{
    const std::string named = dos_host_path(dos_path);
    remove_abandoned_beside(named);
    std::string file = named;
    if (follow_links(file) && file != named)
        remove_abandoned_beside(file);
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
