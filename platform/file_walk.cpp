#include "platform/file_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <vector>

#include <strings.h>

#include "platform/file_judge.h"
#include "platform/file_names.h"
#include "platform/file_test_hooks.h"
#include "platform/held_tree.h"

// The test hooks (platform/file_test_hooks.h) of the walk, and of the
// reads and changes that act on what it found.
void (*file_hook_after_walk)(const file_walk_place& place) = nullptr;
void (*file_hook_before_act)(const file_walk_place& place) = nullptr;
void (*file_hook_before_open)(const std::string& host_path) = nullptr;

namespace {

struct injected_failure {
    dev_t device;
    ino_t inode;
    int error;
};
std::vector<injected_failure> injected_failures;

// What became of the last walk, read or change that was not made: kept here
// alone, noted by the walk and by what acts on what it found.
file_walk_outcome last_outcome;

} // namespace

int file_hook_injected_error_for(const struct stat& st)
{
    for (const injected_failure& f : injected_failures)
        if (f.device == st.st_dev && f.inode == st.st_ino)
            return f.error;
    return 0;
}

void file_hook_inject_open_failure(const char* host_path, int error)
{
    struct stat st;
    if (stat(host_path, &st) == 0)
        injected_failures.push_back({st.st_dev, st.st_ino, error});
}

void file_hook_clear_open_failures() { injected_failures.clear(); }

bool file_walk_same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

const file_walk_outcome& file_walk_last_outcome() { return last_outcome; }

bool file_walk_note_refusal(file_judge_refusal why, int error, file_walk_step step, const std::string& file,
                            const std::string& link)
{
    last_outcome.refusal = why;
    last_outcome.step = step;
    last_outcome.error = error;
    last_outcome.file = file;
    last_outcome.link = link;
    errno = error;
    return false;
}

void file_walk_clear_outcome() { last_outcome = {}; }

file_walk_descriptor& file_walk_descriptor::operator=(file_walk_descriptor&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            close(fd);
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

file_walk_descriptor::~file_walk_descriptor()
{
    if (fd >= 0)
        close(fd);
}

int file_walk_descriptor::release()
{
    const int given = fd;
    fd = -1;
    return given;
}

namespace {

// One step of the walk: a name to take in the folder reached, or the end of
// a link's target, where what the link leads to is judged.
struct path_part {
    std::string name;
    // The game's own name, matched without regard to case.
    bool game_name = false;
    bool end_of_link = false;
};

// A link whose target the walk is inside, and how the walk reached it.
struct followed_link {
    uid_t owner;
    std::string shown;
};

// The system follows 40 links in one path; so does the walk.
constexpr int MOST_LINKS = 40;

std::string joined(const std::string& shown, const std::string& name)
{
    if (shown.empty())
        return name;
    return shown.back() == '/' ? shown + name : shown + "/" + name;
}

// Puts the components of a path in front of the steps still to come.
void put_first(std::deque<path_part>& steps, const std::string& path, bool game_name)
{
    std::vector<path_part> components;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        if (next > pos)
            components.push_back({path.substr(pos, next - pos), game_name, false});
        pos = next + 1;
    }
    steps.insert(steps.begin(), components.begin(), components.end());
}

bool last_name(const std::deque<path_part>& steps)
{
    for (const path_part& s : steps)
        if (!s.end_of_link)
            return false;
    return true;
}

int open_folder_at(int start) { return openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

// Whether the current folder is the program's folder the start holds, so
// that the game's relative paths set out from the held tree.
bool in_held_program_folder()
{
    const plat_held_tree& tree = plat_game_tree();
    struct stat here, program;
    return tree.program >= 0 && stat(".", &here) == 0 && fstat(tree.program, &program) == 0 &&
           file_walk_same_file(here, program);
}

enum class walked : uint8_t { done, refused, raced };

walked refuse(file_judge_refusal why, int error, const std::string& link, const std::string& file)
{
    const file_walk_step step = why == file_judge_refusal::failed ? file_walk_step::open : file_walk_step::judge;
    file_walk_note_refusal(why, error, step, file, link);
    return walked::refused;
}

struct walk_state {
    std::deque<path_part> steps;
    file_walk_descriptor folder;
    std::string shown;
    std::vector<followed_link> inside;
    std::vector<uid_t> followed;
    int links_followed = 0;
};

std::vector<uid_t> owners_of(const std::vector<followed_link>& links)
{
    std::vector<uid_t> owners;
    for (const followed_link& l : links)
        owners.push_back(l.owner);
    return owners;
}

// Takes the link standing at name in the folder reached: judged, then its
// target walked in place of the name.
walked follow_link(walk_state& w, const std::string& name, const struct stat& st, bool at_last_name)
{
    const std::string link = joined(w.shown, name);
    char buffer[PATH_MAX];
    const ssize_t n = readlinkat(w.folder.fd, name.c_str(), buffer, sizeof buffer);
    if (n < 0)
        return errno == EINVAL || errno == ENOENT ? walked::raced
                                                  : refuse(file_judge_refusal::failed, errno, link, link);
    if (static_cast<size_t>(n) >= sizeof buffer)
        return refuse(file_judge_refusal::failed, ENAMETOOLONG, link, link);
    const std::string target(buffer, static_cast<size_t>(n));
    if (++w.links_followed > MOST_LINKS)
        return refuse(file_judge_refusal::failed, ELOOP, link, link);
    if (file_judge_link(owners_of(w.inside), st.st_uid) != file_judge_refusal::none)
        return refuse(at_last_name ? file_judge_refusal::link_to_another : file_judge_refusal::folder_link_to_another,
                      EPERM, w.inside.back().shown, link);
    w.inside.push_back({st.st_uid, link});
    w.followed.push_back(st.st_uid);
    w.steps.push_front({"", false, true});
    put_first(w.steps, target, false);
    if (target[0] == '/') {
        w.folder = file_walk_descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        w.shown = "/";
    }
    return walked::done;
}

// Enters the folder standing at name, which the walk has seen as st.
walked enter_folder(walk_state& w, const std::string& name, const struct stat& st)
{
    file_walk_descriptor next(openat(w.folder.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened;
    if (next.fd < 0) {
        if (errno == ENOTDIR || errno == ELOOP || errno == ENOENT)
            return walked::raced;
        return refuse(file_judge_refusal::failed, errno, "", joined(w.shown, name));
    }
    if (fstat(next.fd, &opened) != 0 || !file_walk_same_file(opened, st))
        return walked::raced;
    w.folder = std::move(next);
    w.shown = joined(w.shown, name);
    return walked::done;
}

// Where the walk of a game's relative path sets out. From the program's
// folder the start holds, the tree's root is the held root and the data
// folder (..\DATA, in whatever case) the held data folder: a folder put at
// their names since is not walked into. A tree held without a data folder
// has none for this run. Elsewhere the walk sets out from start.
walked set_out(walk_state& w, int start, std::string& game_path)
{
    if (!game_path.empty() && game_path[0] == '/') {
        w.folder = file_walk_descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        w.shown = "/";
    } else if (start == AT_FDCWD && in_held_program_folder()) {
        const plat_held_tree& tree = plat_game_tree();
        std::deque<path_part> parts;
        put_first(parts, game_path, true);
        while (!parts.empty() && parts.front().name == ".")
            parts.pop_front();
        int from = tree.program;
        if (!parts.empty() && parts.front().name == ".." && tree.root >= 0) {
            parts.pop_front();
            from = tree.root;
            w.shown = "..";
            if (!parts.empty() && strcasecmp(parts.front().name.c_str(), "data") == 0) {
                w.shown = joined(w.shown, parts.front().name);
                parts.pop_front();
                if (tree.data < 0)
                    return refuse(file_judge_refusal::missing, ENOENT, "", w.shown);
                from = tree.data;
            }
        }
        game_path.clear();
        for (const path_part& part : parts)
            game_path = joined(game_path, part.name);
        w.folder = file_walk_descriptor(open_folder_at(from));
    } else {
        w.folder = file_walk_descriptor(open_folder_at(start));
    }
    if (w.folder.fd < 0)
        return refuse(file_judge_refusal::failed, errno, "", w.shown.empty() ? "." : w.shown);
    return walked::done;
}

walked walk_once(int start, const std::string& path, file_judge_change change, file_walk_last_name how,
                 file_walk_place& place)
{
    walk_state w;
    // The game writes its names with backslashes.
    std::string game_path = path;
    for (char& c : game_path)
        if (c == '\\')
            c = '/';
    const walked out = set_out(w, start, game_path);
    if (out != walked::done)
        return out;
    put_first(w.steps, game_path, true);
    while (!w.steps.empty()) {
        const path_part step = w.steps.front();
        w.steps.pop_front();
        if (step.end_of_link) {
            // The link's target ended at the folder reached.
            struct stat folder;
            if (fstat(w.folder.fd, &folder) != 0)
                return refuse(file_judge_refusal::failed, errno, "", w.shown);
            if (file_judge_folder(owners_of(w.inside), folder.st_uid) != file_judge_refusal::none)
                return refuse(file_judge_refusal::folder_link_to_another, EPERM, w.inside.back().shown, w.shown);
            w.inside.pop_back();
            continue;
        }
        if (step.name == ".")
            continue;
        if (step.name == "..") {
            w.folder = file_walk_descriptor(openat(w.folder.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (w.folder.fd < 0)
                return refuse(file_judge_refusal::failed, errno, "", joined(w.shown, ".."));
            w.shown = joined(w.shown, "..");
            continue;
        }
        const std::string name = step.game_name ? file_name_match(w.folder.fd, step.name) : step.name;
        const bool at_last_name = last_name(w.steps);
        struct stat st;
        const bool there = fstatat(w.folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!there && errno != ENOENT)
            return refuse(file_judge_refusal::failed, errno, "", joined(w.shown, name));
        if (there && S_ISLNK(st.st_mode) && !(at_last_name && how == file_walk_last_name::new_name)) {
            const walked followed = follow_link(w, name, st, at_last_name);
            if (followed != walked::done)
                return followed;
            continue;
        }
        if (!at_last_name) {
            if (!there)
                return refuse(file_judge_refusal::failed, ENOENT, "", joined(w.shown, name));
            if (!S_ISDIR(st.st_mode))
                return refuse(file_judge_refusal::failed, ENOTDIR, "", joined(w.shown, name));
            const walked entered = enter_folder(w, name, st);
            if (entered != walked::done)
                return entered;
            continue;
        }
        // The file at the end; the links still open lead to it.
        place.name = name;
        place.shown = joined(w.shown, name);
        place.there = there;
        if (there)
            place.st = st;
        break;
    }
    if (fstat(w.folder.fd, &place.folder_st) != 0)
        return refuse(file_judge_refusal::failed, errno, "", w.shown);
    if (place.name.empty()) {
        // A walk to a folder: the folder reached is the place.
        place.name = ".";
        place.shown = w.shown.empty() ? "." : w.shown;
        place.there = true;
        place.st = place.folder_st;
    }
    place.links = owners_of(w.inside);
    place.followed = w.followed;
    place.folder = std::move(w.folder);
    if (how == file_walk_last_name::new_name)
        return walked::done;
    const file_judge_facts c = file_walk_facts(change, place.links, place.there ? &place.st : nullptr, place.folder_st);
    const file_judge_refusal why = file_judge_decide(c);
    if (why != file_judge_refusal::none)
        return refuse(why, file_judge_error(why), w.inside.empty() ? "" : w.inside.back().shown,
                      place.shown);
    return walked::done;
}

} // namespace

bool file_walk_find(int start, const std::string& path, file_judge_change change, file_walk_last_name walk,
                    file_walk_place& place)
{
    file_walk_clear_outcome();
    for (int attempt = 0; attempt < 3; ++attempt) {
        place = {};
        const walked w = walk_once(start, path, change, walk, place);
        if (w == walked::done) {
            if (file_hook_after_walk != nullptr)
                file_hook_after_walk(place);
            return true;
        }
        if (w == walked::refused)
            return false;
    }
    // Changed under the walk at every try: nothing to act on now.
    refuse(file_judge_refusal::failed, EAGAIN, "", path);
    return false;
}

int file_walk_open_folder(int start, const std::string& path, std::vector<uid_t>* followed)
{
    file_walk_place place;
    // The folder is judged by the links that lead to it, on the way.
    if (!file_walk_find(start, path + "/.", file_judge_change::read, file_walk_last_name::new_name, place))
        return -1;
    const int fd = openat(place.folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        refuse(file_judge_refusal::failed, errno, "", place.shown);
    else if (followed != nullptr)
        *followed = place.followed;
    return fd;
}

std::string file_walk_descriptor_path(int fd)
{
    char buffer[PATH_MAX];
    const std::string handle = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(handle.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
        return "";
    return std::string(buffer, static_cast<size_t>(n));
}

std::string file_walk_folder_path(const file_walk_place& place)
{
    const std::string path = file_walk_descriptor_path(place.folder.fd);
    return path.empty() ? place.shown : path;
}

uid_t file_walk_actor() { return geteuid(); }

file_judge_facts file_walk_facts(file_judge_change change, const std::vector<uid_t>& links, const struct stat* st,
                                 const struct stat& folder)
{
    file_judge_facts c{};
    c.actor = file_walk_actor();
    c.change = change;
    c.links = links;
    c.there = st != nullptr;
    c.regular = st != nullptr && S_ISREG(st->st_mode);
    c.owner = st != nullptr ? st->st_uid : 0;
    c.names = st != nullptr ? st->st_nlink : 0;
    c.folder_owner = folder.st_uid;
    return c;
}

bool file_walk_place_unchanged(const file_walk_place& place)
{
    struct stat now;
    return place.there && fstatat(place.folder.fd, place.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           file_walk_same_file(now, place.st);
}

int file_walk_open_found(const file_walk_place& place, int flags)
{
    const int fd = openat(place.folder.fd, place.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0644);
    if (fd < 0)
        return -1;
    struct stat opened;
    const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    if (!regular || (place.there && !file_walk_same_file(opened, place.st))) {
        close(fd);
        errno = regular ? EAGAIN : EINVAL;
        return -1;
    }
    // Reads and writes of the file itself may wait as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
