#include "platform/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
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

} // namespace

void (*dos_before_open)(const std::string& host_path) = nullptr;

bool dos_same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int dos_injected_open_error(const char* host_path)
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
// wait for a writer) and must give the very file judged; a file swapped in
// between (another tree's save renaming its new file over this one) is
// judged afresh.
int host_open_regular(const char* host_path, int flags)
{
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0) {
        errno = EINVAL;
        return -1;
    }
    if (int error = dos_injected_open_error(host_path)) {
        errno = error;
        return -1;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat named;
        if (stat(host_path, &named) != 0)
            return -1;
        if (!S_ISREG(named.st_mode)) {
            errno = EINVAL;
            return -1;
        }
        if (dos_before_open != nullptr)
            dos_before_open(host_path);
        int fd = open(host_path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EISDIR)
                errno = EINVAL;
            return -1;
        }
        struct stat opened;
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(fd);
            errno = EINVAL;
            return -1;
        }
        if (!dos_same_file(opened, named)) {
            close(fd);
            continue;
        }
        // Reads of the file itself may wait as usual.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    // Replaced at every look: not a file to open now.
    errno = EAGAIN;
    return -1;
}

int dos_open_regular(const char* dos_path) { return host_open_regular(dos_host_path(dos_path).c_str(), O_RDONLY); }

bool dos_file_exists(const char* dos_path)
{
    struct stat st;
    return stat(dos_host_path(dos_path).c_str(), &st) == 0;
}
