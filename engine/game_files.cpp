#include "engine/game_files.h"

#include <strings.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/status_line.h"
#include "platform/dos_path.h"

namespace {

enum class file_use : char { read = 'r', write = 'w', remove = 'd' };

// Some of the files are opened at every frame: one report per name, for
// reading, writing and removing, is enough; a fixed table bounds what is
// remembered.
std::array<std::string, 16> reported;

// A missing file (or folder) is what a new player has: not worth a line.
// Anything else that keeps a file from the game is.
void report_refused(const char* dos_path, file_use use, int error)
{
    if (error == ENOENT)
        return;
    const std::string key = std::string(1, static_cast<char>(use)) + " " + dos_path;
    for (std::string& seen : reported) {
        if (!seen.empty() && strcasecmp(seen.c_str(), key.c_str()) == 0)
            return;
        if (seen.empty()) {
            seen = key;
            break;
        }
    }
    const char* outcome = use == file_use::read    ? "treated as missing"
                          : use == file_use::write ? "not written"
                                                   : "not removed";
    if (error == EINVAL)
        debug_log(0, "%s is not a regular file: %s.", dos_path, outcome);
    else
        debug_log(0, "%s cannot be opened (%s): %s.", dos_path, std::strerror(error), outcome);
}

} // namespace

FILE* game_file_open(const char* dos_path, const char* mode)
{
    FILE* f = dos_fopen_regular(dos_path, mode);
    if (f == nullptr) {
        const int error = errno;
        report_refused(dos_path, mode != nullptr && mode[0] != 'r' ? file_use::write : file_use::read, error);
        errno = error;
    }
    return f;
}

int game_file_open_handle(const char* dos_path)
{
    int fd = dos_open_regular(dos_path);
    if (fd < 0) {
        const int error = errno;
        report_refused(dos_path, file_use::read, error);
        errno = error;
    }
    return fd;
}

int game_file_remove(const char* dos_path)
{
    if (dos_remove_regular(dos_path) == 0)
        return 0;
    const int error = errno;
    report_refused(dos_path, file_use::remove, error);
    errno = error;
    return -1;
}

void game_file_forget_reports()
{
    for (std::string& seen : reported)
        seen.clear();
}
