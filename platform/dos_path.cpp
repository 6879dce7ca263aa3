#include "platform/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/file_places.h"

// The name as it stands in a folder that may be searched but not listed
// (mode 0711 for whoever is not its owner): the spelling given, then all in
// lower case, then all in upper case, the first that is there; the spelling
// given when none is.
static std::string guess_name(int folder, const std::string& name)
{
    std::string lower = name, upper = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& spelling : {name, lower, upper}) {
        struct stat st;
        if (fstatat(folder, spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return spelling;
    }
    return name;
}

std::string dos_match_name(int folder, const std::string& name)
{
    if (name == "." || name == "..")
        return name;
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            close(listed);
        return guess_name(folder, name);
    }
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

// The same in a folder known by its path.
static std::string match_component(const std::string& directory, const std::string& name)
{
    if (name == "." || name == "..")
        return name;
    const int folder = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return name;
    std::string matched = dos_match_name(folder, name);
    close(folder);
    return matched;
}

namespace {

// The length of the character of UTF-8 that starts at text[i] and is not a
// control character (of the second range, U+0080 to U+009F, which some
// terminals act on too); 0 where none does.
size_t printable_character(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i + k) & 0x3Fu);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code <= 0x9F)
        return 0;
    return length;
}

// Escapes what may not reach a line of text as it is; a backslash too where
// it is not the game's own separator.
std::string printable(const std::string& name, bool escape_backslash)
{
    std::string shown;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '\\' && escape_backslash) {
            shown += "\\\\";
            ++i;
            continue;
        }
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
            ++i;
            continue;
        }
        if (const size_t length = c >= 0x80 ? printable_character(name, i) : 0) {
            shown.append(name, i, length);
            i += length;
            continue;
        }
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else {
            static const char digits[] = "0123456789abcdef";
            shown += "\\x";
            shown += digits[c >> 4];
            shown += digits[c & 15];
        }
        ++i;
    }
    return shown;
}

} // namespace

std::string dos_printable(const std::string& name) { return printable(name, false); }

std::string host_printable(const std::string& name) { return printable(name, true); }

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

int dos_injected_error_for(const struct stat& st)
{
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

int host_read_refusal(const char* path)
{
    const int fd = host_open_regular(path, O_RDONLY);
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    return errno == ENOENT ? 0 : errno;
}

// The walk judges what stands under the name before anything opens it: a
// device behind the player's link might act on the open itself. The open is
// then made on the folder the walk holds, without following a link and
// without waiting (a FIFO slipped in meanwhile would wait for a writer), and
// must give the very file judged; a file swapped in between (another tree's
// save renaming its new file over this one) is judged afresh.
int host_open_regular(const char* path, int flags)
{
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0) {
        errno = EINVAL;
        return -1;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        file_place place;
        if (!file_place_find("", path ? path : "", file_change::read, file_walk::follow, place))
            return -1;
        if (const int error = dos_injected_error_for(place.st)) {
            file_note_refusal(file_refusal::unreadable, error, file_step::open, place.shown);
            return -1;
        }
        if (dos_before_open != nullptr)
            dos_before_open(place.shown);
        const int fd = file_open_found(place, flags);
        if (fd < 0) {
            if (errno == ELOOP || errno == ENOENT || errno == EAGAIN)
                continue;
            const int error = errno == EISDIR ? EINVAL : errno;
            file_note_refusal(error == EINVAL ? file_refusal::not_regular : file_refusal::unreadable, error,
                              file_step::open, place.shown);
            return -1;
        }
        return fd;
    }
    // Replaced at every look: not a file to open now.
    file_note_refusal(file_refusal::failed, EAGAIN, file_step::open, path ? path : "");
    return -1;
}

int dos_open_regular(const char* dos_path) { return host_open_regular(dos_path, O_RDONLY); }

bool dos_file_exists(const char* dos_path)
{
    file_place place;
    if (file_place_find("", dos_path ? dos_path : "", file_change::read, file_walk::follow, place))
        return true;
    // Something stands there that the game will not use.
    const file_outcome& o = file_last_outcome();
    return o.refusal != file_refusal::missing && o.error != ENOENT;
}
