#include "platform/command.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/file_changes.h"
#include "platform/file_names.h"
#include "platform/platform.h"
#include "platform/users.h"

extern char** environ;

std::string plat_command_interpreter = "/bin/sh";

namespace {

// The shell's status for a command it did not find.
constexpr int STATUS_NOT_FOUND = 127;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Where a command name ends: a blank or a sign that separates commands or
// redirects them.
bool ends_word(char c) { return is_blank(c) || std::strchr(";&|<>()", c) != nullptr; }

bool is_executable_at(int folder, const char* name)
{
    struct stat st;
    return fstatat(folder, name, &st, 0) == 0 && S_ISREG(st.st_mode) && faccessat(folder, name, X_OK, AT_EACCESS) == 0;
}

// Whose a program may be: the user the game runs as, or root.
bool owned_soundly(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }
bool others_may_change(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// "nobody, not root" or "nobody, neither player nor root".
std::string owner_not_allowed(uid_t owner)
{
    const uid_t self = geteuid();
    if (self == 0)
        return plat_user_name(owner) + ", not to root";
    return plat_user_name(owner) + ", neither to " + plat_user_name(self) + " nor to root";
}

// A program path as one shell word: './name' with any quote in the name
// closed, escaped and reopened.
std::string quoted_program_path(const std::string& name)
{
    std::string word = "'./";
    for (char c : name) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    word += '\'';
    return word;
}

// The line handed to the shell: the first word replaced by the path of the
// program it names in the directory, when it names one (always, for an
// internal command); the rest exactly as given.
std::string shell_line(const char* line, int folder, plat_command_kind kind, plat_command_result& result)
{
    const char* start = line;
    while (is_blank(*start))
        ++start;
    const char* end = start;
    while (*end && !ends_word(*end))
        ++end;
    std::string word(start, end);
    if (word.empty() || word.find('/') != std::string::npos)
        return line;
    std::string found = plat_find_program(folder, word);
    if (found.empty()) {
        if (kind == plat_command_kind::typed)
            return line;
        found = word;
    } else {
        result.refused_why = plat_program_refusal(folder, found);
        if (!result.refused_why.empty()) {
            result.refused_program = file_name_printable_host(found);
            return "";
        }
    }
    return std::string(line, start) + quoted_program_path(found) + end;
}

// The output goes only into a regular file. A FIFO there would hold the
// game until something read it (and the module's output would go to
// whoever did), a folder would swallow it: neither runs (errno EINVAL).
// Another failure to open sends the output nowhere, as before.
int open_output(const char* output_path)
{
    int fd = -1;
    if (output_path) {
        fd = file_change_open(output_path, O_WRONLY | O_CREAT | O_TRUNC);
        if (fd < 0 && errno == EINVAL)
            return -1;
    }
    if (fd < 0)
        fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

// A module still running when the player quits is ended with everything it
// started: asked to end, then, after this grace, forced.
constexpr auto END_GRACE = std::chrono::seconds(1);

bool group_alive(pid_t group) { return kill(-group, 0) == 0 || errno == EPERM; }

// The child leads its own process group. Once the child itself is gone,
// what it started gets the rest of the grace to end, then is forced.
void end_group_rest(pid_t group, std::chrono::steady_clock::time_point deadline)
{
    while (group_alive(group) && std::chrono::steady_clock::now() < deadline) {
        plat_pump_events();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (group_alive(group))
        kill(-group, SIGKILL);
}

// Waits for the child without blocking the window: the events are handled
// every 10 ms, and the wait ends as soon as the child does (a process
// descriptor wakes the poll; without one, a plain sleep). A quit asked for
// meanwhile (the window closed, a signal) ends the child's process group.
int await_child(pid_t pid)
{
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool ending = false, forced = false;
    std::chrono::steady_clock::time_point deadline;
    int result = -1;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status))
                result = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                result = 128 + WTERMSIG(status);
            break;
        }
        if (r < 0 && errno != EINTR)
            break;
        plat_pump_events();
        if (!ending && plat_quit_requested()) {
            ending = true;
            deadline = std::chrono::steady_clock::now() + END_GRACE;
            kill(-pid, SIGTERM);
        }
        if (ending && !forced && std::chrono::steady_clock::now() >= deadline) {
            forced = true;
            kill(-pid, SIGKILL);
        }
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, 10);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (pidfd >= 0)
        close(pidfd);
    if (ending)
        end_group_rest(pid, deadline);
    return result;
}

} // namespace

std::string plat_find_program(int folder, const std::string& name)
{
    if (folder < 0 || name.empty() || name == "." || name == "..")
        return {};
    if (is_executable_at(folder, name.c_str()))
        return name;
    // A folder that cannot be listed is searched for the exact name alone.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!d) {
        if (listing >= 0)
            close(listing);
        return {};
    }
    std::string found;
    while (dirent* entry = readdir(d)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0 && is_executable_at(folder, entry->d_name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

std::string plat_program_refusal(int folder, const std::string& name)
{
    struct stat held, entry, program;
    if (fstat(folder, &held) != 0 || fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        fstatat(folder, name.c_str(), &program, 0) != 0)
        return std::string("it could not be looked at (") + std::strerror(errno) + ")";
    // Whoever may change the folder may put any program under the name.
    if (!owned_soundly(held))
        return "the program's folder belongs to " + owner_not_allowed(held.st_uid);
    if (others_may_change(held))
        return "others than its owner may change the program's folder";
    if (S_ISLNK(entry.st_mode) && !owned_soundly(entry))
        return "it is a link that belongs to " + owner_not_allowed(entry.st_uid);
    if (!owned_soundly(program))
        return "it belongs to " + owner_not_allowed(program.st_uid);
    if (others_may_change(program))
        return "others than its owner may change it";
    return "";
}

plat_command_result plat_run_command(const char* line, int folder, const char* output_path,
                                     plat_command_kind kind)
{
    plat_command_result result{false, 0, -1};
    if (folder < 0) {
        result.error = EBADF;
        return result;
    }
    const std::string command = shell_line(line ? line : "", folder, kind, result);
    if (!result.refused_why.empty()) {
        // As for a missing module: nothing ran, the output is left alone.
        result.started = true;
        result.status = STATUS_NOT_FOUND;
        return result;
    }

    int out = open_output(output_path);
    if (out < 0) {
        result.error = errno;
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    // The folder held, not a path: a folder put at its name since runs
    // nothing.
    posix_spawn_file_actions_addfchdir_np(&actions, folder);
    // Nothing else the program holds open is the module's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The child starts with no signal blocked and the default handling of
    // every signal: not the ones the program catches for itself, nor those
    // it ignores (a broken pipe) or was started ignoring (a hang-up under
    // nohup).
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Its own process group, so that a quit can end all that it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::string interpreter = plat_command_interpreter;
    char dash_c[] = "-c";
    char* argv[] = {interpreter.data(), dash_c, const_cast<char*>(command.c_str()), nullptr};
    pid_t pid = 0;
    int error = posix_spawn(&pid, interpreter.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(out);

    if (error != 0) {
        result.error = error;
        return result;
    }
    result.started = true;
    result.status = await_child(pid);
    return result;
}
