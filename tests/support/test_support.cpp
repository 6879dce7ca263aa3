/*
 * Implements the test helpers: a throwaway game tree with byte-level reads, writes, snapshots and
 * their differences, and a path resolver that matches each component as the game matches names.
 * held_by_fifo runs a step while a watcher thread supplies the far end of any FIFO the step blocks
 * on. run_as_ordinary_user forks a child that drops root before running a step, with a one-minute
 * limit, and run_in_unwritable_data_folder wraps it around a read-only data folder. A queue of
 * chosen numbers replaces the file layer's temporary-number hook until it runs dry. A global test
 * environment also moves each test program into its own starting folder before any test runs.
 */
#include "platform/file_names.h"
#include "platform/file_test_hooks.h"
#include "support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/file_changes.h"
#include "platform/headless.h"

namespace fs = std::filesystem;

temp_game_tree::temp_game_tree()
{
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array, not a literal.
    char pattern[] = "/tmp/kestro-test-XXXXXX";
    root = mkdtemp(pattern);
    for (const char* d : {"bin", "data", "GALLERY", "MOVIES"})
        fs::create_directories(root + "/" + d);
    // Saved before any test changes directory, so the destructor can step back out of the tree.
    saved_directory = fs::current_path().string();
    headless_set_program_path(root + "/bin/kestro");
}

temp_game_tree::~temp_game_tree()
{
    std::error_code ec;
    // Leaves the tree before removing it, and takes error codes, so the destructor never throws.
    fs::current_path(saved_directory, ec);
    fs::remove_all(root, ec);
}

void temp_game_tree::write(const std::string& relative, const std::string& bytes) const
{
    // Truncates an existing file; binary mode keeps the bytes exact.
    std::ofstream out(path(relative), std::ios::binary);
    out << bytes;
}

std::string temp_game_tree::read(const std::string& relative) const
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool temp_game_tree::exists(const std::string& relative) const { return fs::exists(path(relative)); }

size_t count_of(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one character past each hit, so overlaps count: "aa" in "aaa" gives 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::vector<std::string> save_leftovers(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    // With an error code, a missing folder gives an empty list instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The name matches wherever ".tmp" occurs in it, not only at its end.
        if (name.find(".tmp") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

std::map<std::string, std::string> temp_game_tree::snapshot() const
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        // symlink_status looks at the link itself, so a link is recorded by its target and never
        // followed.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            entries[relative] = "(link to " + fs::read_symlink(entry.path()).string() + ")";
        else if (fs::is_regular_file(status))
            entries[relative] = read(relative);
        else
            entries[relative] = fs::is_directory(status) ? "(folder)" : "(special file)";
    }
    return entries;
}

std::string temp_game_tree::changes(const std::map<std::string, std::string>& before,
                                    const std::map<std::string, std::string>& after)
{
    std::string said;
    // Removed and changed paths come first, in sorted order, then the added ones.
    for (const auto& [name, content] : before) {
        const auto now = after.find(name);
        if (now == after.end())
            said += name + " removed\n";
        else if (now->second != content)
            said += name + " changed\n";
    }
    for (const auto& entry : after)
        if (!before.count(entry.first))
            said += entry.first + " added\n";
    return said;
}

int run_in_unwritable_data_folder(const temp_game_tree& tree, const std::function<int()>& step)
{
    tree.write("data/x.txt", "command");
    tree.write("data/locked.txt", "no reading");
    // 125 is the same code the runner gives when the child cannot become an ordinary user.
    if (chmod(tree.path("data/locked.txt").c_str(), 0) != 0 || chmod(tree.path("data").c_str(), 0555) != 0)
        return 125;
    const int result = run_as_ordinary_user(tree, step);
    // Gives the folder its write permission back, so the tree's destructor can remove it; if that
    // fails, the step's result is replaced by 125.
    return chmod(tree.path("data").c_str(), 0755) == 0 ? result : 125;
}

namespace {

// The same in a folder known by its path.
std::string match_component(const std::string& directory, const std::string& name)
{
    // "." and ".." are kept as they are and never matched against folder entries.
    if (name == "." || name == "..")
        return name;
    // O_PATH opens the folder without needing read permission; if it cannot be opened, the name is
    // kept as given.
    const int folder = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return name;
    std::string matched = file_name_match(folder, name);
    close(folder);
    return matched;
}

} // namespace

std::string test_host_path_from(const std::string& directory, const char* dos_path)
{
    std::string path(dos_path ? dos_path : "");
    for (char& c : path)
        if (c == '\\')
            c = '/';

    // The path so far: each component is looked for in it.
    std::string result = directory;
    size_t pos = 0;
    // A leading slash resolves from the filesystem root instead of the directory.
    if (!path.empty() && path[0] == '/') {
        result = "/";
        pos = 1;
    }
    // Uses <= so the last component, which has no slash after it, is handled too; empty components
    // from doubled or trailing slashes add nothing. From directory "" with "A\\B", "A" is matched
    // in "." and "B" in what "A" matched.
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

std::string test_host_path(const char* dos_path) { return test_host_path_from("", dos_path); }

std::string test_output_path(const std::string& name) { return std::string(KESTRO_TEST_OUTPUT_DIR) + "/" + name; }

namespace {

// The game writes its debug log one folder above the current one. A test that
// logs before it enters a tree of its own would write beside wherever the
// program was started, a checkout's root among them; each test program starts
// in a folder of its own under the build's test output instead.
struct own_starting_directory : ::testing::Environment {
    void SetUp() override
    {
        // The folder is named bin, so the debug log, written one folder up, lands in this
        // program's own folder.
        const fs::path start = fs::path(KESTRO_TEST_OUTPUT_DIR) / "run" / program_invocation_short_name / "bin";
        std::error_code ec;
        fs::create_directories(start, ec);
        fs::current_path(start, ec);
        ASSERT_FALSE(ec) << "cannot start in " << start << ": " << ec.message();
    }
};

// Registered during static initialisation, so it runs before every test; gtest takes ownership of
// the object.
[[maybe_unused]] ::testing::Environment* const starting_directory =
    ::testing::AddGlobalTestEnvironment(new own_starting_directory);

} // namespace

bool held_by_fifo(const std::string& path, const std::function<void()>& step)
{
    using clock = std::chrono::steady_clock;
    // returned is shared across threads; held is read only after the join.
    std::atomic<bool> returned{false};
    bool held = false;
    std::thread rescue([&] {
        const clock::time_point start = clock::now();
        int reader = -1;
        while (!returned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto waited = clock::now() - start;
            // For the first second the step is left alone.
            if (waited < std::chrono::seconds(1))
                continue;
            if (waited > std::chrono::seconds(11)) {
                std::fprintf(stderr, "The step is held by %s for good.\n", path.c_str());
                // _Exit ends the process at once, without running destructors or waiting for the
                // blocked step.
                std::_Exit(1);
            }
            // A step that is only slow (a loaded machine) with a regular file
            // at the path holds nothing: only a FIFO can hold it.
            struct stat st;
            if (lstat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
                continue;
            if (reader < 0) {
                // Opens only while a reader waits (there is no other).
                int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    held = true;
                    if (write(writer, "\001", 1) != 1)
                        std::fprintf(stderr, "The waiting reader of %s got nothing.\n", path.c_str());
                    close(writer);
                    continue;
                }
                // Else perhaps a writer waits: a reader is kept open for it,
                // and what comes shows that it did.
                reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
                continue;
            }
            char drained[4096];
            while (read(reader, drained, sizeof drained) > 0)
                held = true;
            // A reader that came after the writer waits for one more; an
            // empty writer frees it without adding anything to drain.
            int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
        if (reader >= 0)
            close(reader);
    });
    // Both paths stop and join the thread before leaving, since it uses these locals by reference
    // and a joinable std::thread would terminate the program when destroyed.
    try {
        step();
    } catch (...) {
        returned = true;
        rescue.join();
        throw;
    }
    returned = true;
    rescue.join();
    return held;
}

bool make_fifo_or_folder(const std::string& path, bool fifo)
{
    return (fifo ? mkfifo(path.c_str(), 0644) : mkdir(path.c_str(), 0755)) == 0;
}

bool fifo_or_folder_kept(const std::string& path, bool fifo)
{
    struct stat st;
    // lstat, so a link pointing at a FIFO or folder does not count.
    return lstat(path.c_str(), &st) == 0 && (fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
}

bool remove_fifo_or_folder(const std::string& path, bool fifo)
{
    return (fifo ? unlink(path.c_str()) : rmdir(path.c_str())) == 0;
}

int run_as_ordinary_user(const temp_game_tree& tree, const std::function<int()>& step,
                         const std::function<void()>& handed_over, const std::vector<gid_t>& groups)
{
    // The user nobody of Debian's base system.
    constexpr uid_t ORDINARY_USER = 65534;
    constexpr gid_t ORDINARY_GROUP = 65534;
    const bool root = geteuid() == 0;
    if (root) {
        std::error_code ec;
        // lchown changes links themselves, so the tree is handed over without following any link
        // out of it.
        if (lchown(tree.root.c_str(), ORDINARY_USER, ORDINARY_GROUP) != 0)
            return 125;
        for (const auto& entry : fs::recursive_directory_iterator(tree.root, ec))
            if (lchown(entry.path().c_str(), ORDINARY_USER, ORDINARY_GROUP) != 0)
                return 125;
    }
    if (handed_over)
        handed_over();
    // Flushes stdio first, so output buffered before the fork is not written again by the child.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return 125;
    if (child == 0) {
        // Groups, then the group, then the user: once the user id is dropped, the groups can no
        // longer be changed.
        if (root && (setgroups(groups.size(), groups.data()) != 0 || setgid(ORDINARY_GROUP) != 0 ||
                     setuid(ORDINARY_USER) != 0))
            _exit(125);
        // Checks that the drop took before running the step.
        if (geteuid() == 0 || getuid() == 0)
            _exit(125);
        int result = 124;
        try {
            result = step();
        } catch (...) {
            result = 124;
        }
        // Results are clamped into 0..123 so that 124 and 125 keep their meanings; _exit skips the
        // exit handlers of the copied parent state.
        _exit(result < 0 || result > 123 ? 124 : result);
    }
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + std::chrono::minutes(1);
    int status = 0;
    // Polls every 10 ms until the child ends, waitpid fails or the deadline passes.
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            break;
        if (ended < 0)
            return -1;
        if (clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Numbers still to hand out, in order.
std::vector<uint64_t> temporary_numbers;
// The file layer's own generator, saved by the first use_temporary_numbers.
uint64_t (*random_temporary_number)() = nullptr;

uint64_t next_temporary_number()
{
    if (temporary_numbers.empty())
        return random_temporary_number();
    const uint64_t n = temporary_numbers.front();
    // Taken from the front, so numbers come out in the order given.
    temporary_numbers.erase(temporary_numbers.begin());
    return n;
}

} // namespace

void use_temporary_numbers(std::vector<uint64_t> numbers)
{
    // Only the first call saves the hook; a later call would otherwise save next_temporary_number
    // as the random source, and it would call itself once the queue ran dry.
    if (random_temporary_number == nullptr)
        random_temporary_number = file_hook_temporary_number;
    temporary_numbers = std::move(numbers);
    file_hook_temporary_number = next_temporary_number;
}
