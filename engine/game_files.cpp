#include "engine/game_files.h"

#include <strings.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/status_line.h"
#include "platform/file_changes.h"
#include "platform/file_names.h"
#include "platform/file_reads.h"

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

// A link the game does not follow, in words: "a link to ..., a file that
// is not the link owner's"; "" for any other refusal.
std::string refused_link(const file_walk_outcome& o)
{
    const std::string file = file_name_printable_host(o.file);
    switch (o.refusal) {
    case file_judge_refusal::link_to_another: return "a link to " + file + ", a file that is not the link owner's";
    case file_judge_refusal::link_into_folder: return "a link into " + file + ", a folder that is not the link owner's";
    case file_judge_refusal::folder_link_to_another:
        return "behind " + file_name_printable_host(o.link) + ", a link to " + file + ", which is not the link owner's";
    default: return "";
    }
}

bool is_link_refusal(file_judge_refusal why)
{
    return why == file_judge_refusal::link_to_another || why == file_judge_refusal::link_into_folder ||
           why == file_judge_refusal::folder_link_to_another;
}

// Why a change was not made, in a few words: the judge's reason, or the
// system's error.
std::string cause_of(const file_walk_outcome& o, int error)
{
    switch (o.refusal) {
    case file_judge_refusal::not_regular: return "it is not a regular file";
    case file_judge_refusal::another_user: return "it belongs to another user";
    default: return is_link_refusal(o.refusal) ? "it is " + refused_link(o) : std::strerror(error);
    }
}

// A missing file (or folder) is what a new player has: not worth a line.
// Anything else that keeps a file from the game is, with its cause.
void report_refused(const char* given_path, file_use use, int error)
{
    if (error == ENOENT)
        return;
    if (already_reported(std::string(1, static_cast<char>(use)) + " " + given_path))
        return;
    const std::string shown = file_name_printable_game(given_path);
    const char* dos_path = shown.c_str();
    const file_walk_outcome& o = file_walk_last_outcome();
    if (is_link_refusal(o.refusal)) {
        const char* outcome = use == file_use::read ? "treated as missing"
                              : use == file_use::write ? "not written"
                                                       : "not removed";
        debug_log(0, "%s is %s: the link is left as it is, %s.", dos_path, refused_link(o).c_str(), outcome);
        return;
    }
    if (use == file_use::read) {
        if (error == EINVAL)
            debug_log(0, "%s is not a regular file: treated as missing.", dos_path);
        else
            debug_log(0, "%s cannot be opened (%s): treated as missing.", dos_path, std::strerror(error));
        return;
    }
    const char* outcome = use == file_use::write ? "not written" : "not removed";
    const char* reason = std::strerror(error);
    switch (o.refusal) {
    case file_judge_refusal::not_regular: debug_log(0, "%s is not a regular file: %s.", dos_path, outcome); return;
    case file_judge_refusal::another_user: debug_log(0, "%s belongs to another user: %s.", dos_path, outcome); return;
    default: break;
    }
    if (o.refusal == file_judge_refusal::failed && o.step == file_walk_step::remove)
        debug_log(0, "%s cannot be removed (%s): it stays.", dos_path, reason);
    else if (o.refusal == file_judge_refusal::failed && o.step == file_walk_step::write)
        debug_log(0, "%s could not be written (%s): the file there is as it was.", dos_path, reason);
    else if (o.refusal == file_judge_refusal::failed && o.step == file_walk_step::rename)
        debug_log(0, "%s could not be replaced (%s): the file there is as it was.", dos_path, reason);
    else if (o.refusal == file_judge_refusal::none)
        // Made, but the caller's own writing into it failed.
        debug_log(0, "%s could not be written (%s): %s.", dos_path, reason, outcome);
    else
        debug_log(0, "%s cannot be opened (%s): %s.", dos_path, reason, outcome);
}

} // namespace

FILE* game_file_open(const char* dos_path, const char* mode)
{
    FILE* f = file_change_fopen(dos_path, mode);
    if (f == nullptr) {
        const int error = errno;
        const bool changes = mode != nullptr && (mode[0] != 'r' || std::strchr(mode, '+') != nullptr);
        report_refused(dos_path, changes ? file_use::write : file_use::read, error);
        errno = error;
    }
    return f;
}

int game_file_open_handle(const char* dos_path)
{
    int fd = file_read_open_game(dos_path);
    if (fd < 0) {
        const int error = errno;
        report_refused(dos_path, file_use::read, error);
        errno = error;
    }
    return fd;
}

bool game_file_replace(const char* dos_path, const void* data, size_t size)
{
    if (file_change_replace(dos_path, data, size))
        return true;
    const int error = errno;
    report_refused(dos_path, file_use::write, error);
    errno = error;
    return false;
}

int game_file_remove(const char* dos_path)
{
    const int result = file_change_remove(dos_path);
    if (result == 0)
        return 0;
    const int error = errno;
    report_refused(dos_path, file_use::remove, error);
    errno = error;
    return -1;
}

void game_file_report_not_written(const char* dos_path)
{
    const int error = errno;
    report_refused(dos_path, file_use::write, error);
    errno = error;
}

void game_file_forget_reports()
{
    for (std::string& seen : reported)
        seen.clear();
    reports_full = false;
}

std::string game_file_cause()
{
    return cause_of(file_walk_last_outcome(), file_walk_last_outcome().error);
}

std::string game_file_refused_link() { return refused_link(file_walk_last_outcome()); }

bool game_file_first_report(const std::string& key) { return !already_reported(key); }
