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

#include <sys/xattr.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/file_changes.h"
#include "platform/file_names.h"
#include "platform/file_walk.h"
#include "platform/platform.h"
#include "platform/users.h"

extern char** environ;

std::string plat_command_interpreter = "/bin/sh";

void (*plat_command_hook_before_run)(int folder, const std::string& name) = nullptr;

namespace {

// The shell's status for a command it did not find.
constexpr int STATUS_NOT_FOUND = 127;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// Where a command name ends: a blank or a sign that separates commands or
// redirects them.
bool ends_word(char c) { return is_blank(c) || std::strchr(";&|<>()", c) != nullptr; }

bool is_executable_at(int folder, const char* name)
{
    struct stat st;
    return fstatat(folder, name, &st, 0) == 0 && S_ISREG(st.st_mode) && faccessat(folder, name, X_OK, AT_EACCESS) == 0;
}

// The first word of a line as the shell takes it.
struct shell_word {
    // The word with its quotes and backslashes taken out.
    std::string text;
    // Where it stands in the line.
    size_t start = 0, end = 0;
    // It holds an unquoted $, `, *, ? or [, or a ~ that is not a leading
    // ~/: what it names is known only once the shell has expanded it.
    bool expanded = false;
    // A quote left open, which makes the shell refuse the whole line.
    bool unclosed = false;
};

// Takes a part in double quotes, from just after the opening one: a
// backslash escapes only \ " $ ` and a line break there, and $ and `
// still expand.
size_t take_double_quoted(const std::string& line, size_t i, shell_word& w)
{
    while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size() && std::strchr("\\\"$`\n", line[i + 1]) != nullptr) {
            if (line[i + 1] != '\n')
                w.text += line[i + 1];
            i += 2;
            continue;
        }
        if (line[i] == '$' || line[i] == '`')
            w.expanded = true;
        w.text += line[i++];
    }
    if (i >= line.size()) {
        w.unclosed = true;
        return i;
    }
    return i + 1;
}

// Where a word ends when its quotes are taken for plain characters.
size_t raw_end(const std::string& line, size_t i)
{
    while (i < line.size() && !ends_word(line[i]))
        ++i;
    return i;
}

shell_word first_word(const std::string& line)
{
    shell_word w;
    size_t i = 0;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    w.start = w.end = i;
    // A comment: no command at all.
    if (i < line.size() && line[i] == '#')
        return w;
    if (i < line.size() && line[i] == '~') {
        const char* home = std::getenv("HOME");
        if (i + 1 < line.size() && line[i + 1] == '/' && home != nullptr && home[0] == '/') {
            w.text = home;
            ++i;
        } else {
            w.expanded = true;
        }
    }
    while (i < line.size() && !ends_word(line[i])) {
        const char c = line[i];
        if (c == '\'') {
            const size_t close = line.find('\'', i + 1);
            if (close == std::string::npos) {
                w.unclosed = true;
                i = line.size();
                break;
            }
            w.text.append(line, i + 1, close - i - 1);
            i = close + 1;
        } else if (c == '"') {
            i = take_double_quoted(line, i + 1, w);
        } else if (c == '\\' && i + 1 < line.size()) {
            if (line[i + 1] != '\n')
                w.text += line[i + 1];
            i += 2;
        } else {
            if (std::strchr("$`*?[", c) != nullptr)
                w.expanded = true;
            w.text += c;
            ++i;
        }
    }
    w.end = i;
    if (w.unclosed) {
        // The shell would run nothing: the word is taken as it stands, up to
        // a blank, so that a module whose name holds a quote still runs.
        w.text = line.substr(w.start, raw_end(line, w.start) - w.start);
        w.end = w.start + w.text.size();
        w.expanded = w.text.find_first_of("$`*?[") != std::string::npos;
    }
    return w;
}

// A program's name in the working directory as one shell word: './name'
// with any quote in the name closed, escaped and reopened.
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

// Whose a program may be: the user the game runs as, or root.
bool owned_soundly(uid_t owner) { return owner == geteuid() || owner == 0; }

// "nobody, not root" or "nobody, neither player nor root".
std::string owner_not_allowed(uid_t owner)
{
    const uid_t self = geteuid();
    if (self == 0)
        return plat_user_name(owner) + ", not to root";
    return plat_user_name(owner) + ", neither to " + plat_user_name(self) + " nor to root";
}

// Whether the open file carries an access list beyond its mode: the group's
// bits then stand for every user and group it names. Unknown (no /proc)
// counts as yes.
bool has_access_list(int fd)
{
    const std::string handle = "/proc/self/fd/" + std::to_string(fd);
    if (getxattr(handle.c_str(), "system.posix_acl_access", nullptr, 0) >= 0)
        return true;
    return errno != ENODATA && errno != ENOTSUP;
}

// What takes the write permission away from whoever but its owner may
// change the open file (its mode st): "g-w", "o-w" or both; empty when
// nobody else may. A group that has no one but the owner in it may write:
// that is the owner alone.
std::string others_write(int fd, const struct stat& st)
{
    std::string bits;
    if ((st.st_mode & S_IWGRP) != 0 && (!plat_group_of_one(st.st_gid, st.st_uid) || has_access_list(fd)))
        bits = "g-w";
    if ((st.st_mode & S_IWOTH) != 0)
        bits += bits.empty() ? "o-w" : ",o-w";
    return bits;
}

// "others than its owner may change WHAT (chmod g-w PATH lets it run)".
std::string others_may_change(const std::string& what, const std::string& bits, int fd)
{
    const std::string path = file_walk_descriptor_path(fd);
    return "others than its owner may change " + what + " (chmod " + bits + " " +
           (path.empty() ? std::string("on it") : file_name_printable_host(path)) + " lets it run)";
}

// Why a program this user runs may not stand in the open folder (of whom
// what speaks); empty when it may: whoever may change the folder may put
// any program under the name.
std::string folder_refusal(int fd, const std::string& what)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return what + " could not be looked at (" + std::strerror(errno) + ")";
    if (!owned_soundly(st.st_uid))
        return what + " belongs to " + owner_not_allowed(st.st_uid);
    const std::string bits = others_write(fd, st);
    if (!bits.empty())
        return others_may_change(what, bits, fd);
    return "";
}

// Whether the user may run the file: root any file with an execute bit.
bool executable(const struct stat& st)
{
    const uid_t self = geteuid();
    if (self == 0)
        return (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    if (st.st_uid == self)
        return (st.st_mode & S_IXUSR) != 0;
    bool in_group = st.st_gid == getegid();
    gid_t groups[NGROUPS_MAX];
    const int n = getgroups(NGROUPS_MAX, groups);
    for (int i = 0; i < n && !in_group; ++i)
        in_group = groups[i] == st.st_gid;
    return (st.st_mode & (in_group ? S_IXGRP : S_IXOTH)) != 0;
}

enum class program_choice : uint8_t {
    // The line goes to the shell as typed.
    shell,
    // The program judged, held open, runs.
    program,
    // Nothing runs: no program there, or one not run (refused_why).
    missing,
    refused
};

// The program a line's first word names, as judged.
struct chosen_program {
    // Where it stands, and the very file, held open.
    file_walk_place place;
    file_walk_descriptor file;
    // Where the line's first word stands.
    size_t start = 0, rest = 0;
    // The program stands in the held folder itself, not behind a link: only
    // those it may belong to can change what stands at its name there.
    bool in_held_folder = false;
};

program_choice refuse(plat_command_result& result, const std::string& program, const std::string& why)
{
    result.refused_program = file_name_printable_host(program);
    result.refused_why = why;
    return program_choice::refused;
}

// Why a link the walk would not follow was not: the program is not run.
std::string walk_refusal()
{
    const file_walk_outcome& outcome = file_walk_last_outcome();
    const std::string link = file_name_printable_host(outcome.link.empty() ? outcome.file : outcome.link);
    switch (outcome.refusal) {
    case file_judge_refusal::link_to_another:
        return "the link " + link + " on its way leads to a file that is not the link owner's";
    case file_judge_refusal::link_into_folder:
    case file_judge_refusal::folder_link_to_another:
        return "the link " + link + " on its way leads to a folder that is not the link owner's";
    default: return "";
    }
}

// Finds the program at path (walked from the held folder, or from the root)
// and judges the links and the folder on its way, then the very file, held
// open.
program_choice judge_program(int folder, const std::string& path, const std::string& shown, chosen_program& chosen,
                             plat_command_result& result)
{
    if (!file_walk_find(folder, path, file_judge_change::read, file_walk_last_name::follow, chosen.place)) {
        const std::string why = walk_refusal();
        return why.empty() ? program_choice::missing : refuse(result, shown, why);
    }
    const file_walk_place& place = chosen.place;
    for (uid_t owner : place.followed)
        if (!owned_soundly(owner))
            return refuse(result, shown, "a link on its way belongs to " + owner_not_allowed(owner));
    struct stat held;
    const bool in_held = fstat(folder, &held) == 0 && file_walk_same_file(held, place.folder_st);
    const std::string why =
        folder_refusal(place.folder.fd, in_held ? "the program's folder" : "the folder that holds it");
    if (!why.empty())
        return refuse(result, shown, why);
    chosen.file = file_walk_descriptor(openat(place.folder.fd, place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (chosen.file.fd < 0 || fstat(chosen.file.fd, &st) != 0 || !S_ISREG(st.st_mode) || !executable(st))
        return program_choice::missing;
    if (!owned_soundly(st.st_uid))
        return refuse(result, shown, "it belongs to " + owner_not_allowed(st.st_uid));
    const std::string bits = others_write(chosen.file.fd, st);
    if (!bits.empty())
        return refuse(result, shown, others_may_change("it", bits, chosen.file.fd));
    chosen.in_held_folder = in_held && place.followed.empty();
    return program_choice::program;
}

// What the line's first word names: a program of the held folder (or one
// its path leads to), judged and held open; or the shell's.
program_choice choose_program(const std::string& line, int folder, plat_command_kind kind, chosen_program& chosen,
                              plat_command_result& result)
{
    const bool internal = kind == plat_command_kind::internal;
    const program_choice none = internal ? program_choice::missing : program_choice::shell;
    const shell_word word = first_word(line);
    chosen.start = word.start;
    chosen.rest = word.end;
    const std::string typed = line.substr(word.start, word.end - word.start);
    const bool path = word.text.find('/') != std::string::npos;
    const std::string held_folder = "the program's folder";
    // Nothing runs from a folder that fails the rule.
    if (internal) {
        const std::string why = folder_refusal(folder, held_folder);
        const std::string found = why.empty() ? "" : plat_find_program(folder, word.text);
        if (!why.empty())
            return refuse(result, found.empty() ? word.text : found, why);
    }
    if (word.text.empty())
        return none;
    if (word.expanded) {
        // Which program that is, only the shell's expansion tells: a path
        // handed to it would be found by name again.
        if (path)
            return refuse(result, typed, "the shell would expand its name first: name the program plainly");
        return none;
    }
    std::string found = word.text;
    if (!path) {
        found = plat_find_program(folder, word.text);
        if (found.empty())
            return none;
    }
    if (!internal && found[0] != '/') {
        const std::string why = folder_refusal(folder, held_folder);
        if (!why.empty())
            return refuse(result, path ? word.text : found, why);
    }
    return judge_program(folder, found, path ? word.text : found, chosen, result);
}

// The environment the shell gets: the game's, with a search path of
// absolute folders only. An empty entry, "." or any other relative one
// would find a name in the working directory, the program's folder, behind
// the game's back; a shell left without any may take a default that holds
// ".", so then the system's standard path stands in.
std::vector<std::string> shell_environment()
{
    std::vector<std::string> kept;
    const char* path = nullptr;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "PATH=", 5) == 0) {
            if (path == nullptr)
                path = *entry + 5;
            continue;
        }
        kept.push_back(*entry);
    }
    std::string search;
    for (const char* part = path; part != nullptr && *part != 0;) {
        const char* colon = std::strchr(part, ':');
        const std::string folder = colon ? std::string(part, colon) : std::string(part);
        if (!folder.empty() && folder[0] == '/')
            search += (search.empty() ? "" : ":") + folder;
        part = colon ? colon + 1 : nullptr;
    }
    if (search.empty()) {
        char standard[1024];
        const size_t n = confstr(_CS_PATH, standard, sizeof standard);
        search = n > 0 && n <= sizeof standard ? standard : "/usr/bin:/bin";
    }
    kept.push_back("PATH=" + search);
    return kept;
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

plat_command_result plat_run_command(const char* line, int folder, const char* output_path,
                                     plat_command_kind kind)
{
    plat_command_result result{false, 0, -1};
    if (folder < 0) {
        result.error = EBADF;
        return result;
    }
    const std::string typed = line ? line : "";
    chosen_program chosen;
    const program_choice choice = choose_program(typed, folder, kind, chosen, result);
    if (choice == program_choice::missing || choice == program_choice::refused) {
        // As for a missing module: nothing ran, and no shell looks the name
        // up again; the output is left alone.
        result.started = true;
        result.status = STATUS_NOT_FOUND;
        return result;
    }
    std::string command = typed;
    file_walk_descriptor handed;
    if (choice == program_choice::program && chosen.in_held_folder) {
        // Nobody else may change the held folder: the program's own name in
        // it leads to what was judged, and the program sees that name.
        command = typed.substr(0, chosen.start) + quoted_program_path(chosen.place.name) + typed.substr(chosen.rest);
    } else if (choice == program_choice::program) {
        // Elsewhere others may have changed the way since: the shell gets
        // the very file judged, open. It goes to the child from above the
        // descriptor it takes there, so that nothing set up before it
        // (standard input) can take its place.
        command = typed.substr(0, chosen.start) + "/proc/self/fd/" + std::to_string(PLAT_PROGRAM_DESCRIPTOR) +
                  typed.substr(chosen.rest);
        handed = file_walk_descriptor(fcntl(chosen.file.fd, F_DUPFD_CLOEXEC, PLAT_PROGRAM_DESCRIPTOR + 1));
        if (handed.fd < 0) {
            result.error = errno;
            return result;
        }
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
    // Nothing else the program holds open is the module's business: only
    // the program itself, open, where its path tells the shell to find it.
    if (handed.fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, handed.fd, PLAT_PROGRAM_DESCRIPTOR);
        for (int fd = 3; fd < PLAT_PROGRAM_DESCRIPTOR; ++fd)
            posix_spawn_file_actions_addclose(&actions, fd);
        posix_spawn_file_actions_addclosefrom_np(&actions, PLAT_PROGRAM_DESCRIPTOR + 1);
    } else {
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }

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
    std::vector<std::string> environment = shell_environment();
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (choice == program_choice::program && plat_command_hook_before_run != nullptr)
        plat_command_hook_before_run(chosen.place.folder.fd, chosen.place.name);
    pid_t pid = 0;
    int error = posix_spawn(&pid, interpreter.c_str(), &actions, &attributes, argv, envp.data());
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
