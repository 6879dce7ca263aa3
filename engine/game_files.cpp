#include "engine/game_files.h"

#include <strings.h>

#include <array>
#include <cerrno>
#include <string>

#include "engine/status_line.h"
#include "platform/dos_path.h"

namespace {

// Some of the files are opened at every frame: one report per name, for
// reading and for writing, is enough; a fixed table bounds what is
// remembered.
std::array<std::string, 16> reported;

void report_not_regular(const char* dos_path, bool writing)
{
    const std::string key = std::string(writing ? "w " : "r ") + dos_path;
    for (std::string& seen : reported) {
        if (!seen.empty() && strcasecmp(seen.c_str(), key.c_str()) == 0)
            return;
        if (seen.empty()) {
            seen = key;
            break;
        }
    }
    debug_log(0, "%s is not a regular file: %s.", dos_path, writing ? "not written" : "treated as missing");
}

} // namespace

FILE* game_file_open(const char* dos_path, const char* mode)
{
    FILE* f = dos_fopen_regular(dos_path, mode);
    if (f == nullptr && errno == EINVAL) {
        report_not_regular(dos_path, mode != nullptr && mode[0] != 'r');
        errno = EINVAL;
    }
    return f;
}

int game_file_open_handle(const char* dos_path)
{
    int fd = dos_open_regular(dos_path);
    if (fd < 0 && errno == EINVAL) {
        report_not_regular(dos_path, false);
        errno = EINVAL;
    }
    return fd;
}

void game_file_forget_reports()
{
    for (std::string& seen : reported)
        seen.clear();
}
