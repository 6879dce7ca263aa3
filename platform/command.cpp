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
#include "platform/platform.h"

extern char** environ;

std::string plat_command_interpreter = "/bin/sh";

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Where a command name ends: a blank or a sign that separates commands or
// redirects them.
bool ends_word(char c) { return is_blank(c) || std::strchr(";&|<>()", c) != nullptr; }

bool is_executable_file(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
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
std::string shell_line(const char* line, const char* directory, plat_command_kind kind)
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
    std::string found = plat_find_program(directory, word);
    if (found.empty()) {
        if (kind == plat_command_kind::typed)
            return line;
        found = word;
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

std::string plat_find_program(const char* directory, const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return {};
    std::string dir = directory && *directory ? directory : ".";
    if (is_executable_file(dir + "/" + name))
        return name;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent* entry = readdir(d)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0 && is_executable_file(dir + "/" + entry->d_name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

plat_command_result plat_run_command(const char* line, const char* directory, const char* output_path,
                                     plat_command_kind kind)
{
    plat_command_result result{false, 0, -1};
    const std::string command = shell_line(line ? line : "", directory, kind);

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
    if (directory && *directory)
        posix_spawn_file_actions_addchdir_np(&actions, directory);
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
