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
// remembered. Once it is full, one line says so and no more are made: a
// further name refused at every frame would otherwise fill the log.
std::array<std::string, 16> reported;
bool reports_full = false;

// Whether this name and use was reported before; remembers it if not.
bool already_reported(const std::string& key)
{
    for (std::string& seen : reported) {
        if (!seen.empty() && strcasecmp(seen.c_str(), key.c_str()) == 0)
            return true;
        if (seen.empty()) {
            seen = key;
            return false;
        }
    }
    if (!reports_full) {
        reports_full = true;
        debug_log(0, "Too many files were refused to report them all: further refusals are not reported.");
    }
    return true;
}

// A missing file (or folder) is what a new player has: not worth a line.
// Anything else that keeps a file from the game is. The line says what
// failed: the file itself (not a regular file, not to be opened), or only
// its removal (the folder or the drive allowed none).
void report_refused(const char* dos_path, file_use use, int error, bool removal_failed = false)
{
    if (error == ENOENT)
        return;
    if (already_reported(std::string(1, static_cast<char>(use)) + " " + dos_path))
        return;
    const char* outcome = use == file_use::read    ? "treated as missing"
                          : use == file_use::write ? "not written"
                                                   : "not removed";
    if (removal_failed)
        debug_log(0, "%s cannot be removed (%s): it stays.", dos_path, std::strerror(error));
    else if (use == file_use::write && error == EPERM)
        debug_log(0, "%s belongs to another user and would no longer be theirs: %s.", dos_path, outcome);
    else if (error == EINVAL)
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

bool game_file_replace(const char* dos_path, const void* data, size_t size)
{
    if (dos_replace_file(dos_path, data, size))
        return true;
    const int error = errno;
    report_refused(dos_path, file_use::write, error);
    errno = error;
    return false;
}

int game_file_remove(const char* dos_path)
{
    const int result = dos_remove_regular(dos_path);
    if (result == 0)
        return 0;
    const int error = errno;
    report_refused(dos_path, file_use::remove, error, result == -2);
    errno = error;
    return -1;
}

void game_file_forget_reports()
{
    for (std::string& seen : reported)
        seen.clear();
    reports_full = false;
}
