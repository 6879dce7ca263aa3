#include "platform/file_changes.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>

#include "platform/dos_path.h"
#include "platform/run_as.h"

dos_replace_fault dos_replace_injected_fault = dos_replace_fault::none;
dos_aside_fault dos_aside_injected_fault = dos_aside_fault::none;
void (*dos_replace_before_rename)(const std::string& temporary) = nullptr;
void (*dos_temporary_before_lock)(const std::string& temporary) = nullptr;

namespace {

uint64_t random_number()
{
    uint64_t n = 0;
    if (getrandom(&n, sizeof n, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof n)) {
        // Without the kernel's randomness: the process, the time and the
        // address of this frame still differ between two programs.
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        n = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(now.tv_nsec) ^
            static_cast<uint64_t>(now.tv_sec) << 30 ^ reinterpret_cast<uintptr_t>(&now);
    }
    return n;
}

} // namespace

uint64_t (*dos_temporary_number)() = random_number;

// ---------------------------------------------------------------------------
// The judge

namespace {

// A file is a user's when it is theirs, or when it is root's and stands in
// a folder of theirs: an older run by root left it there, and the user may
// replace or remove it anyway.
bool belongs_to(uid_t owner, uid_t folder_owner, uid_t user)
{
    return owner == user || (owner == 0 && folder_owner == user);
}

} // namespace

file_refusal file_judge(const file_judge_case& c)
{
    if (c.there && !c.regular)
        return file_refusal::not_regular;
    // Each link leads only to what is its owner's: the next link, or the
    // file at the end. Root's links lead anywhere.
    for (size_t i = 0; i < c.links.size(); ++i) {
        const uid_t link_owner = c.links[i];
        if (link_owner == 0)
            continue;
        if (i + 1 < c.links.size()) {
            if (c.links[i + 1] != link_owner)
                return file_refusal::link_to_another;
        } else if (c.there) {
            if (!belongs_to(c.owner, c.folder_owner, link_owner))
                return file_refusal::link_to_another;
        } else if (!c.folder_writable_by_link_owner) {
            return file_refusal::link_into_folder;
        }
    }
    if (!c.there)
        return c.change == file_change::write || c.change == file_change::replace ? file_refusal::none
                                                                                 : file_refusal::missing;
    if (c.change == file_change::clean_up) {
        // Only what the game itself leaves: a file of this user's alone.
        if (c.owner != c.actor)
            return file_refusal::another_user;
        if (c.names != 1)
            return file_refusal::several_names;
        return file_refusal::none;
    }
    if (!belongs_to(c.owner, c.folder_owner, c.actor))
        return file_refusal::another_user;
    return file_refusal::none;
}

uid_t file_actor() { return geteuid(); }

namespace {

file_outcome last_outcome;

// Notes why a change was not made; false, for the caller to return.
bool refused(file_refusal why, int error, file_step step = file_step::judge, const std::string& file = "")
{
    last_outcome.refusal = why;
    last_outcome.step = step;
    last_outcome.error = error;
    last_outcome.file = file;
    errno = error;
    return false;
}

int error_of(file_refusal why)
{
    switch (why) {
    case file_refusal::missing: return ENOENT;
    case file_refusal::not_regular: return EINVAL;
    case file_refusal::another_user:
    case file_refusal::link_to_another:
    case file_refusal::link_into_folder:
    case file_refusal::several_names: return EPERM;
    default: return EIO;
    }
}

// The folder part of a host path ("" for a bare name) and the name.
std::pair<std::string, std::string> split_path(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string folder_of(const std::string& path)
{
    const std::string folder = split_path(path).first;
    return folder.empty() ? "." : folder;
}

// Whether the user is in the group: the running user as the system holds
// them now, another by their account.
bool user_in_group(uid_t user, gid_t group)
{
    std::vector<gid_t> groups;
    if (user == geteuid()) {
        groups.assign(NGROUPS_MAX, 0);
        const int n = getgroups(NGROUPS_MAX, groups.data());
        groups.resize(n > 0 ? static_cast<size_t>(n) : 0);
        groups.push_back(getegid());
    } else {
        plat_account account;
        if (!plat_account_of(user, account))
            return false;
        groups = account.groups;
        groups.push_back(account.group);
    }
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Whether the user may make a file in the folder, as the system judges it.
bool folder_writable_by(const struct stat& folder, uid_t user)
{
    if (user == 0)
        return true;
    mode_t bits = folder.st_mode & 07;
    if (folder.st_uid == user)
        bits = (folder.st_mode >> 6) & 07;
    else if (user_in_group(user, folder.st_gid))
        bits = (folder.st_mode >> 3) & 07;
    return (bits & 03) == 03;
}

// The file the game acts on: where a link standing at the name leads
// (through a chain of links), so that the player's link stays a link and
// the file it leads to is the one changed. links gets each link's owner.
// False (errno ELOOP) for a chain the system itself would not follow:
// round in a circle, or longer than the 40 links it follows in one path.
bool follow_links(std::string& path, std::vector<uid_t>& links)
{
    // The system counts every link on the way, those of the folders too.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && errno == ELOOP)
        return false;
    constexpr int MOST_LINKS = 40;
    for (int hops = 0;; ++hops) {
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (hops == MOST_LINKS) {
            errno = ELOOP;
            return false;
        }
        char buffer[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
            return true; // gone meanwhile, or unreadable: the name as it stands
        links.push_back(st.st_uid);
        const std::string leads_to(buffer, static_cast<size_t>(n));
        path = leads_to[0] == '/' ? leads_to : split_path(path).first + leads_to;
    }
}

// A name judged for a change: the file its links lead to and what stands
// there.
struct judged {
    std::string named, file;
    bool there = false;
    struct stat st {};
};

// Judges the change of what stands at the host path; true when it may be
// made (the outcome says why not otherwise).
bool judge(const std::string& named, file_change change, judged& t)
{
    t.named = t.file = named;
    t.there = false;
    file_judge_case c{};
    c.actor = file_actor();
    c.change = change;
    if (!follow_links(t.file, c.links))
        return refused(file_refusal::failed, ELOOP);
    if (lstat(t.file.c_str(), &t.st) == 0) {
        t.there = true;
        c.there = true;
        c.regular = S_ISREG(t.st.st_mode);
        c.owner = t.st.st_uid;
        c.names = t.st.st_nlink;
    } else if (errno != ENOENT) {
        // A folder on the way that cannot be searched, a file for a folder.
        return refused(file_refusal::failed, errno, file_step::open, t.file);
    }
    struct stat folder {};
    const bool folder_there = stat(folder_of(t.file).c_str(), &folder) == 0;
    c.folder_owner = folder_there ? folder.st_uid : static_cast<uid_t>(-1);
    if (!t.there && !c.links.empty())
        c.folder_writable_by_link_owner = folder_there && folder_writable_by(folder, c.links.back());
    const file_refusal why = file_judge(c);
    if (why != file_refusal::none)
        return refused(why, error_of(why), file_step::judge, t.file);
    return true;
}

// A file the game cannot read may hold what it has not seen: it is
// neither emptied, replaced nor removed.
bool readable(const judged& t)
{
    if (const int refusal = host_read_refusal(t.file.c_str()))
        return refused(refusal == EINVAL ? file_refusal::not_regular : file_refusal::unreadable, refusal,
                       file_step::open, t.file);
    return true;
}

// Whether the file at the path is still the one judged.
bool still_there(const judged& t)
{
    struct stat again;
    return lstat(t.file.c_str(), &again) == 0 && dos_same_file(again, t.st);
}

} // namespace

const file_outcome& file_last_outcome() { return last_outcome; }

// ---------------------------------------------------------------------------
// Writing in place

int host_open_for_change(const char* host_path, int flags)
{
    last_outcome = {};
    if (int error = dos_injected_open_error(host_path)) {
        refused(file_refusal::unreadable, error, file_step::open, host_path);
        return -1;
    }
    const bool emptied = (flags & O_TRUNC) != 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        judged t;
        if (!judge(host_path, file_change::write, t))
            return -1;
        if (!t.there && (flags & O_CREAT) == 0) {
            refused(file_refusal::missing, ENOENT, file_step::open, t.file);
            return -1;
        }
        if (t.there && emptied && !readable(t))
            return -1;
        // A file of root's in the user's folder that would be emptied is
        // made anew, the user's: they could not write root's file.
        if (t.there && emptied && t.st.st_uid != file_actor()) {
            if (!still_there(t) || (unlink(t.file.c_str()) != 0 && errno != ENOENT))
                continue;
            t.there = false;
        }
        if (dos_before_open != nullptr)
            dos_before_open(t.file);
        // Never through a link put at the name since it was judged, never
        // into a file made there meanwhile, never waiting on a FIFO; and
        // emptied only once it is known to be the file judged.
        int open_flags = (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        if (!t.there)
            open_flags |= O_CREAT | O_EXCL;
        else
            open_flags &= ~O_CREAT;
        const int fd = open(t.file.c_str(), open_flags, 0644);
        if (fd < 0) {
            if ((errno == EEXIST && !t.there) || errno == ELOOP || (errno == ENOENT && t.there))
                continue;
            if (errno == EISDIR || errno == ENXIO)
                refused(file_refusal::not_regular, EINVAL, file_step::open, t.file);
            else
                refused(file_refusal::failed, errno, file_step::open, t.file);
            return -1;
        }
        struct stat opened;
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(fd);
            refused(file_refusal::not_regular, EINVAL, file_step::open, t.file);
            return -1;
        }
        if (t.there && !dos_same_file(opened, t.st)) {
            close(fd);
            continue;
        }
        if (emptied && t.there && ftruncate(fd, 0) != 0) {
            const int error = errno;
            close(fd);
            refused(file_refusal::failed, error, file_step::write, t.file);
            return -1;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    // Replaced at every look: not a file to change now.
    refused(file_refusal::failed, EAGAIN, file_step::open, host_path);
    return -1;
}

FILE* dos_fopen_regular(const char* dos_path, const char* mode)
{
    const std::string m = mode ? mode : "";
    const bool update = m.find('+') != std::string::npos;
    const std::string host = dos_host_path(dos_path);
    int fd = -1;
    const char* stdio_mode = nullptr;
    switch (m.empty() ? 0 : m[0]) {
    case 'r':
        if (update) {
            fd = host_open_for_change(host.c_str(), O_RDWR);
            stdio_mode = "r+b";
        } else {
            fd = host_open_regular(host.c_str(), O_RDONLY);
            stdio_mode = "rb";
        }
        break;
    case 'w':
        fd = host_open_for_change(host.c_str(), (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC);
        stdio_mode = update ? "r+b" : "wb";
        break;
    case 'a':
        fd = host_open_for_change(host.c_str(), (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND);
        stdio_mode = update ? "a+b" : "ab";
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, stdio_mode);
    if (!f)
        close(fd);
    return f;
}

// ---------------------------------------------------------------------------
// Replacing whole

namespace {

// A file's place by its folder's full path: a relative one names another
// folder once another is entered.
std::string place_of(const std::string& file)
{
    char full[PATH_MAX];
    const auto [folder, name] = split_path(file);
    if (realpath(folder.empty() ? "." : folder.c_str(), full) == nullptr)
        return file;
    const std::string prefix = full;
    return prefix + (prefix.back() == '/' ? "" : "/") + name;
}

// What this run kept aside, by place, so that the file saved in a kept
// file's place takes its group and permissions until a file stands there
// again.
std::map<std::string, struct stat> kept_aside;

mode_t current_umask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The new file (made 0600, so that it is never more open than meant, also
// where its permissions cannot be set) gets the group and permissions of
// the file it takes the place of, set-user and set-group bits aside; with
// none, the usual ones.
void give_attributes(int fd, const struct stat* like)
{
    mode_t mode = 0644 & ~current_umask();
    struct stat made;
    if (like != nullptr && fstat(fd, &made) == 0) {
        mode = like->st_mode & 0777;
        // A file that changes hands is its new owner's to read and write.
        if (like->st_uid != made.st_uid)
            mode |= 0600;
        // A group the user is not in cannot be kept: nobody gains by the
        // change.
        if (like->st_gid != made.st_gid && fchown(fd, static_cast<uid_t>(-1), like->st_gid) != 0) {
            const mode_t group = (mode >> 3) & 7, others = mode & 7;
            mode = (mode & 0700) | (others & group);
        }
    }
    if (dos_replace_injected_fault == dos_replace_fault::mode)
        return;
    // A drive without permissions refuses the change; the file stays 0600.
    fchmod(fd, mode);
}

std::string temporary_name(const std::string& file)
{
    return file + ".tmp." + std::to_string(static_cast<unsigned long long>(dos_temporary_number()));
}

// The temporary a save writes: held locked from before it has a name until
// its rename, so that no clean-up ever takes it, and named with a number no
// other program takes (not even one in another process-number space).
struct temporary {
    int fd = -1;
    std::string name;
    bool unnamed = false;
};

constexpr int NAME_TRIES = 100;

// A file without a name where the drive has them: nothing is left of it if
// the program is killed, and it is locked before anyone can see it.
bool create_unnamed(const std::string& file, temporary& t)
{
    if (dos_replace_injected_fault == dos_replace_fault::no_unnamed_files) {
        errno = EOPNOTSUPP;
        return false;
    }
    t.fd = open(folder_of(file).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0600);
    if (t.fd < 0)
        return false;
    flock(t.fd, LOCK_EX | LOCK_NB);
    t.unnamed = true;
    return true;
}

// A file made under a fresh name of its own, locked at once; a name already
// taken, by whatever, is left to what stands there. A clean-up of another
// program may take the file in the moment before the lock: it is then made
// again under another name.
bool create_named(const std::string& file, temporary& t)
{
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        t.name = temporary_name(file);
        const int fd = open(t.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (dos_temporary_before_lock != nullptr)
            dos_temporary_before_lock(t.name);
        // A drive without locks has no clean-up either.
        const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        struct stat made, named;
        if ((locked || errno != EWOULDBLOCK) && fstat(fd, &made) == 0 && made.st_nlink > 0 &&
            lstat(t.name.c_str(), &named) == 0 && dos_same_file(made, named)) {
            t.fd = fd;
            t.unnamed = false;
            return true;
        }
        close(fd);
    }
    errno = EEXIST;
    return false;
}

// Gives the unnamed file a name of its own, beside the file it replaces.
bool name_unnamed(const std::string& file, temporary& t)
{
    const std::string handle = "/proc/self/fd/" + std::to_string(t.fd);
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        t.name = temporary_name(file);
        if (linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, t.name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool write_all(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        if (dos_replace_injected_fault == dos_replace_fault::write) {
            errno = ENOSPC;
            return false;
        }
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the bytes into a temporary beside the file and gives it its name;
// the lock stays with holder until the rename.
bool write_temporary(const std::string& file, const struct stat* like, const void* data, size_t size,
                     temporary& t, int& holder)
{
    for (bool unnamed : {true, false}) {
        t = {};
        if (unnamed ? !create_unnamed(file, t) : !create_named(file, t)) {
            // Only a drive or kernel without such files tries the other way.
            if (unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
                continue;
            return refused(file_refusal::failed, errno, file_step::open, file);
        }
        give_attributes(t.fd, like);
        if (!write_all(t.fd, data, size) || fsync(t.fd) != 0) {
            const int error = errno;
            close(t.fd);
            return refused(file_refusal::failed, error, file_step::write, file);
        }
        if (t.unnamed && !name_unnamed(file, t)) {
            // No way to name it here (no /proc): written again with a name.
            close(t.fd);
            continue;
        }
        // The lock stays with a second handle while the first one's close
        // reports what a network drive failed to write.
        holder = fcntl(t.fd, F_DUPFD_CLOEXEC, 0);
        if (close(t.fd) != 0 || holder < 0) {
            const int error = errno;
            if (holder >= 0)
                close(holder);
            unlink(t.name.c_str());
            return refused(file_refusal::failed, error, file_step::write, file);
        }
        return true;
    }
    return refused(file_refusal::failed, EOPNOTSUPP, file_step::open, file);
}

} // namespace

bool dos_replace_file(const char* dos_path, const void* data, size_t size)
{
    last_outcome = {};
    judged t;
    if (!judge(dos_host_path(dos_path), file_change::replace, t))
        return false;
    // The rename would put the file in place of a FIFO and fail only at the
    // end on a folder: neither is the game's to replace, nor a file it
    // cannot read.
    if (t.there && !readable(t))
        return false;
    struct stat like = t.st;
    const auto kept = t.there ? kept_aside.end() : kept_aside.find(place_of(t.file));
    if (kept != kept_aside.end())
        like = kept->second;
    const bool alike = t.there || kept != kept_aside.end();
    temporary made;
    int holder = -1;
    if (!write_temporary(t.file, alike ? &like : nullptr, data, size, made, holder))
        return false;
    if (dos_replace_before_rename != nullptr)
        dos_replace_before_rename(made.name);
    const bool renamed =
        dos_replace_injected_fault != dos_replace_fault::rename && rename(made.name.c_str(), t.file.c_str()) == 0;
    const int error = dos_replace_injected_fault == dos_replace_fault::rename ? EIO : errno;
    if (!renamed)
        unlink(made.name.c_str());
    close(holder);
    if (!renamed)
        return refused(file_refusal::failed, error, file_step::rename, t.file);
    if (kept != kept_aside.end())
        kept_aside.erase(kept);
    return true;
}

// ---------------------------------------------------------------------------
// Removing and keeping aside

int dos_remove_regular(const char* dos_path)
{
    last_outcome = {};
    for (int attempt = 0; attempt < 3; ++attempt) {
        judged t;
        if (!judge(dos_host_path(dos_path), file_change::remove, t) || !readable(t))
            return -1;
        // What the player's link leads to goes; the link stays, for the
        // next file the game writes there.
        if (!still_there(t))
            continue;
        if (unlink(t.file.c_str()) == 0)
            return 0;
        if (errno == ENOENT)
            continue;
        refused(file_refusal::failed, errno, file_step::remove, t.file);
        return -2;
    }
    refused(file_refusal::missing, ENOENT);
    return -1;
}

namespace {

enum class aside_result : uint8_t { moved, name_taken, unsupported, failed };

aside_result aside_by_exclusive_rename(const std::string& source, const std::string& aside)
{
    if (dos_aside_injected_fault != dos_aside_fault::none)
        return aside_result::unsupported;
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
        return aside_result::moved;
    if (errno == EEXIST)
        return aside_result::name_taken;
    return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? aside_result::unsupported : aside_result::failed;
}

// A move that did not finish takes back the name it made, keeping the
// reason it failed.
aside_result undo_aside(const std::string& aside)
{
    const int error = errno;
    unlink(aside.c_str());
    errno = error;
    return aside_result::failed;
}

// A hard link never replaces an existing name either; the original name
// goes only once the data has its new one, and where it cannot go, the new
// one goes again.
aside_result aside_by_link(const std::string& source, const std::string& aside)
{
    if (dos_aside_injected_fault == dos_aside_fault::no_exclusive_rename_no_links)
        return aside_result::unsupported;
    if (link(source.c_str(), aside.c_str()) != 0) {
        if (errno == EEXIST)
            return aside_result::name_taken;
        return errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP ? aside_result::unsupported
                                                                          : aside_result::failed;
    }
    if (unlink(source.c_str()) == 0)
        return aside_result::moved;
    return undo_aside(aside);
}

// Neither: the new name is claimed with an exclusive create first, so that
// the rename replaces only the empty file made for it.
aside_result aside_by_claimed_rename(const std::string& source, const std::string& aside)
{
    int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? aside_result::name_taken : aside_result::failed;
    close(fd);
    if (rename(source.c_str(), aside.c_str()) == 0)
        return aside_result::moved;
    return undo_aside(aside);
}

aside_result move_aside(const std::string& source, const std::string& aside)
{
    aside_result result = aside_by_exclusive_rename(source, aside);
    if (result == aside_result::unsupported)
        result = aside_by_link(source, aside);
    if (result == aside_result::unsupported)
        result = aside_by_claimed_rename(source, aside);
    return result;
}

// How a file kept aside is named to the player: in the game's own form
// beside the name, or by its full path where a link led elsewhere.
std::string kept_name(const char* dos_path, const judged& t, const std::string& used)
{
    return t.file == t.named ? dos_path + used : place_of(t.file) + used;
}

} // namespace

std::string dos_keep_aside(const char* dos_path, const char* suffix)
{
    last_outcome = {};
    judged t;
    if (!judge(dos_host_path(dos_path), file_change::keep_aside, t))
        return "";
    for (int n = 1; n < 100; ++n) {
        std::string used = suffix;
        if (n > 1)
            used += "." + std::to_string(n);
        if (!still_there(t)) {
            refused(file_refusal::missing, ENOENT, file_step::rename, t.file);
            return "";
        }
        const aside_result result = move_aside(t.file, t.file + used);
        if (result == aside_result::moved) {
            kept_aside[place_of(t.file)] = t.st;
            return kept_name(dos_path, t, used);
        }
        if (result != aside_result::name_taken) {
            refused(file_refusal::failed, errno, file_step::rename, t.file);
            return "";
        }
    }
    refused(file_refusal::failed, EEXIST, file_step::rename, t.file);
    return "";
}

// ---------------------------------------------------------------------------
// The clean-up

namespace {

// Whether the name is one of the file's temporaries: the file's name (in
// any case where the game matches names so) and ".tmp." with a number.
bool is_temporary_of(const char* entry, const std::string& name, bool any_case)
{
    const std::string tail = ".tmp.";
    const bool same_name = any_case ? strncasecmp(entry, name.c_str(), name.size()) == 0
                                    : std::strncmp(entry, name.c_str(), name.size()) == 0;
    if (!same_name || std::strncmp(entry + name.size(), tail.c_str(), tail.size()) != 0)
        return false;
    const char* digits = entry + name.size() + tail.size();
    if (*digits == 0)
        return false;
    for (const char* c = digits; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

// Removes a save's temporary that no program is writing any more: a save
// holds an exclusive lock on its temporary until its rename, and the system
// drops the lock of a program that was killed. Only a regular file of this
// user's with one name is looked at (opened without waiting and without
// following a link), and only the very file locked is removed.
bool remove_abandoned_temporary(const std::string& path)
{
    struct stat named;
    if (lstat(path.c_str(), &named) != 0)
        return false;
    file_judge_case c{};
    c.actor = file_actor();
    c.change = file_change::clean_up;
    c.there = true;
    c.regular = S_ISREG(named.st_mode);
    c.owner = named.st_uid;
    c.names = named.st_nlink;
    if (file_judge(c) != file_refusal::none)
        return false;
    // Opened for writing where it can be: a network drive locks a file
    // exclusively only then.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(path.c_str(), O_RDWR | flags);
    if (fd < 0)
        fd = open(path.c_str(), O_RDONLY | flags);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened, again;
    if (fstat(fd, &opened) == 0 && dos_same_file(opened, named) && flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = lstat(path.c_str(), &again) == 0 && dos_same_file(again, opened) && again.st_nlink == 1 &&
                  unlink(path.c_str()) == 0;
    close(fd);
    return removed;
}

void remove_abandoned_beside(const std::string& file, bool any_case)
{
    const auto [folder, name] = split_path(file);
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (is_temporary_of(entry->d_name, name, any_case))
                found.emplace_back(entry->d_name);
        closedir(dir);
    }
    for (const std::string& entry : found)
        remove_abandoned_temporary(folder + entry);
}

} // namespace

void dos_remove_abandoned_temporaries(const char* dos_path)
{
    const std::string named = dos_host_path(dos_path);
    remove_abandoned_beside(named, true);
    // Beside the file a link leads to only where a save would follow it.
    judged t;
    const file_outcome before = last_outcome;
    if (judge(named, file_change::replace, t) && t.file != named)
        remove_abandoned_beside(t.file, false);
    last_outcome = before;
}

// ---------------------------------------------------------------------------
// New files and folders

int dos_create_exclusive_handle(const char* dos_path)
{
    return open(dos_host_path(dos_path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                0644);
}

FILE* dos_create_exclusive(const char* dos_path)
{
    const int fd = dos_create_exclusive_handle(dos_path);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (!f)
        close(fd);
    return f;
}

bool dos_make_folder(const char* dos_path)
{
    return mkdir(dos_host_path(dos_path).c_str(), 0755) == 0 || errno == EEXIST;
}

bool dos_truncate_open_file(FILE* file, long size)
{
    if (file == nullptr || size < 0)
        return false;
    std::fflush(file);
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}
