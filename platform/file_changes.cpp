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
#include <vector>

#include "platform/file_names.h"
#include "platform/file_reads.h"
#include "platform/file_test_hooks.h"

file_hook_replace_fault file_hook_replace_injected_fault = file_hook_replace_fault::none;
bool file_hook_without_unnamed_files = false;
file_hook_aside_fault file_hook_aside_injected_fault = file_hook_aside_fault::none;
bool file_hook_aside_last_step_fails = false;
void (*file_hook_before_rename)(const std::string& temporary) = nullptr;
void (*file_hook_temporary_before_lock)(const std::string& temporary) = nullptr;
void (*file_hook_take_over_copied)(int round) = nullptr;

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

uint64_t (*file_hook_temporary_number)() = random_number;

bool file_change_write_all(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// One piece of a copy: the kernel's own copy where it has one between the
// two files, else through a small buffer. Gives the bytes copied, 0 at the
// end of the source, -1 (errno) on a failure.
ssize_t copy_piece(int from, int to, off_t at, size_t most, bool& by_kernel)
{
    if (by_kernel) {
        loff_t in = at, out = at;
        const ssize_t n = copy_file_range(from, &in, to, &out, most, 0);
        if (n >= 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                       errno != EBADF))
            return n;
        by_kernel = false;
    }
    char buffer[65536];
    const ssize_t n = pread(from, buffer, std::min(most, sizeof buffer), at);
    if (n <= 0)
        return n;
    for (ssize_t done = 0; done < n;) {
        const ssize_t w = pwrite(to, buffer + done, static_cast<size_t>(n - done), at + done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = ENOSPC;
            return -1;
        }
        done += w;
    }
    return n;
}

// Copies the bytes from offset at up to end, piece by piece.
bool copy_span(int from, int to, off_t at, off_t end, bool& by_kernel)
{
    while (at < end) {
        const ssize_t n = copy_piece(from, to, at, static_cast<size_t>(std::min<off_t>(end - at, 1 << 30)), by_kernel);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        at += n;
    }
    return true;
}

// Copies the parts of [at, end) that hold data, each to its own offset:
// a hole stays a hole, and a sparse file takes no more room as a copy than
// as the original.
bool copy_data(int from, int to, off_t at, off_t end, bool& by_kernel)
{
    while (at < end) {
        off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break;
        off_t hole = data < 0 ? end : lseek(from, data, SEEK_HOLE);
        if (data < 0 || hole < 0) {
            // A drive that cannot tell its holes: all of it is data.
            data = at;
            hole = end;
        }
        if (!copy_span(from, to, data, std::min(hole, end), by_kernel))
            return false;
        at = hole;
    }
    return true;
}

// The size of a copy whose original ends in a hole.
bool copy_sized(int to, off_t size)
{
    struct stat made;
    if (fstat(to, &made) != 0)
        return false;
    return made.st_size >= size || ftruncate(to, size) == 0;
}

} // namespace

bool file_change_copy_all(int from, int to)
{
    struct stat st;
    if (fstat(from, &st) != 0)
        return false;
    bool by_kernel = true;
    return copy_data(from, to, 0, st.st_size, by_kernel) && copy_sized(to, st.st_size);
}

namespace {

// Notes why a change was not made; false, for the caller to return.
bool refused(file_judge_refusal why, int error, file_walk_step step, const std::string& file)
{
    return file_walk_note_refusal(why, error, step, file);
}

// Walks to the file a change is about, every link judged, and the change
// judged at the end.
bool find(const char* path, file_judge_change change, file_walk_place& place)
{
    return file_walk_find(AT_FDCWD, path ? path : "", change, file_walk_last_name::follow, place);
}

// How another name in the place's folder is shown: beside the file, as the
// walk reached it.
std::string shown_beside(const file_walk_place& place, const std::string& name)
{
    return place.shown.substr(0, place.shown.size() - place.name.size()) + name;
}

// A file the game cannot read may hold what it has not seen: it is
// neither emptied, replaced nor removed.
bool readable(const file_walk_place& place)
{
    if (const int injected = file_hook_injected_error_for(place.st))
        return refused(file_judge_refusal::unreadable, injected, file_walk_step::open, place.shown);
    const int fd = file_walk_open_found(place, O_RDONLY);
    if (fd < 0)
        return refused(file_judge_refusal::unreadable, errno, file_walk_step::open, place.shown);
    close(fd);
    return true;
}

// ---------------------------------------------------------------------------
// New files beside the one they replace

// What this run kept aside, by the folder and the name it stood under, so
// that the file saved in its place takes its group and permissions until a
// file stands there again.
std::map<std::string, struct stat> kept_aside;

std::string kept_key(const file_walk_place& place)
{
    return std::to_string(place.folder_st.st_dev) + ":" + std::to_string(place.folder_st.st_ino) + "/" + place.name;
}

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
        // A group the user is not in cannot be kept: the file's group is
        // then the user's own, whose members were among the others, as the
        // old group's members are now. Both get what both had: nobody
        // gains by the change, and the group reads no less than anybody
        // (0644 stays 0644; 0640, and 0604 that shut the group out, 0600).
        if (like->st_gid != made.st_gid && fchown(fd, static_cast<uid_t>(-1), like->st_gid) != 0) {
            const mode_t both = (mode & (mode >> 3)) & 07;
            mode = (mode & 0700) | both << 3 | both;
        }
    }
    if (file_hook_replace_injected_fault == file_hook_replace_fault::mode)
        return;
    // A drive without permissions refuses the change; the file stays 0600.
    fchmod(fd, mode);
}

std::string temporary_name(const std::string& name)
{
    return name + ".tmp." + std::to_string(static_cast<unsigned long long>(file_hook_temporary_number()));
}

// The temporary a save writes: held locked from before it has a name until
// its rename, so that no clean-up ever takes it, and named with a number no
// other program takes (not even one in another process-number space).
struct temporary {
    file_walk_descriptor fd;
    std::string name;
    bool unnamed = false;
};

constexpr int NAME_TRIES = 100;

// A file without a name where the drive has them: nothing is left of it if
// the program is killed, and it is locked before anyone can see it.
bool create_unnamed(const file_walk_place& place, temporary& t)
{
    if (file_hook_without_unnamed_files) {
        errno = EOPNOTSUPP;
        return false;
    }
    t.fd = file_walk_descriptor(openat(place.folder.fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC | O_NOCTTY, 0600));
    if (t.fd.fd < 0)
        return false;
    flock(t.fd.fd, LOCK_EX | LOCK_NB);
    t.unnamed = true;
    return true;
}

// A file made under a fresh name of its own, locked at once; a name already
// taken, by whatever, is left to what stands there. A clean-up of another
// program may take the file in the moment before the lock: it is then made
// again under another name.
bool create_named(const file_walk_place& place, temporary& t)
{
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        t.name = temporary_name(place.name);
        file_walk_descriptor fd(openat(place.folder.fd, t.name.c_str(),
                                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (fd.fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (file_hook_temporary_before_lock != nullptr)
            file_hook_temporary_before_lock(shown_beside(place, t.name));
        // A drive without locks has no clean-up either.
        const bool locked = flock(fd.fd, LOCK_EX | LOCK_NB) == 0;
        struct stat made, named;
        if ((locked || errno != EWOULDBLOCK) && fstat(fd.fd, &made) == 0 && made.st_nlink > 0 &&
            fstatat(place.folder.fd, t.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            file_walk_same_file(made, named)) {
            t.fd = std::move(fd);
            t.unnamed = false;
            return true;
        }
    }
    errno = EEXIST;
    return false;
}

// Gives the unnamed file a name of its own, beside the file it replaces.
bool name_unnamed(const file_walk_place& place, temporary& t)
{
    const std::string handle = "/proc/self/fd/" + std::to_string(t.fd.fd);
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        t.name = temporary_name(place.name);
        if (linkat(AT_FDCWD, handle.c_str(), place.folder.fd, t.name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// The file a take-over copies, and how it stood when its copy was last
// brought up to date: another program may still be writing it.
struct take_over_copy {
    int original = -1;
    struct stat copied {};
    int rounds = 0;
    bool by_kernel = true;
};

// A take-over copies the original again from where the copy ends for as
// long as it keeps growing, up to this many rounds in all.
constexpr int TAKE_OVER_ROUNDS = 8;

// One round of a take-over's copy: the original as it stands now, from
// offset at (what earlier rounds copied) to its end. It is looked at before
// the bytes are copied, so that whatever is written meanwhile shows at the
// next look.
bool copy_round(take_over_copy& c, int to, off_t at, const struct stat& now)
{
    if (!copy_data(c.original, to, at, now.st_size, c.by_kernel) || !copy_sized(to, now.st_size))
        return false;
    c.copied = now;
    if (file_hook_take_over_copied != nullptr)
        file_hook_take_over_copied(c.rounds);
    ++c.rounds;
    return true;
}

// What a new file is filled with: the bytes given, or those of an open
// file, copied in pieces (a file taken over may be larger than memory).
struct new_content {
    const void* data = nullptr;
    size_t size = 0;
    take_over_copy* copied = nullptr;
};

bool fill(int fd, const new_content& content)
{
    if (content.copied != nullptr) {
        struct stat now;
        return fstat(content.copied->original, &now) == 0 && copy_round(*content.copied, fd, 0, now);
    }
    return file_change_write_all(fd, content.data, content.size);
}

// Whether the original of a take-over, looked at just before its copy
// replaces it, is still as copied and still at its name. What another
// program appended meanwhile is copied too, and it is looked at again; one
// that keeps growing past the last round, that shrank or was changed within
// its length, or that another file has replaced, is left as it is (errno
// EBUSY). A write in the moment between the last look and the rename is
// the one thing no look can catch: it goes to the original, which the
// rename then takes away; nothing but the look at the name stands between.
bool original_as_copied(const file_walk_place& place, take_over_copy& c, int to)
{
    for (;;) {
        struct stat now;
        if (fstat(c.original, &now) != 0)
            return false;
        const bool grew = now.st_size > c.copied.st_size;
        if (!grew) {
            struct stat named;
            if (now.st_size == c.copied.st_size && now.st_ctim.tv_sec == c.copied.st_ctim.tv_sec &&
                now.st_ctim.tv_nsec == c.copied.st_ctim.tv_nsec &&
                fstatat(place.folder.fd, place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                file_walk_same_file(named, now))
                return true;
            break;
        }
        if (c.rounds >= TAKE_OVER_ROUNDS)
            break;
        if (!copy_round(c, to, c.copied.st_size, now) || fsync(to) != 0)
            return false;
    }
    errno = EBUSY;
    return false;
}

// Writes the content into a temporary beside the file and gives it its
// name; the lock stays with holder until the rename (and after it, for a
// file kept open).
bool write_temporary(const file_walk_place& place, const struct stat* like, const new_content& content, temporary& t,
                     file_walk_descriptor& holder)
{
    for (bool unnamed : {true, false}) {
        t = {};
        if (unnamed ? !create_unnamed(place, t) : !create_named(place, t)) {
            // Only a drive or kernel without such files tries the other way.
            if (unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
                continue;
            return refused(file_judge_refusal::failed, errno, file_walk_step::open, place.shown);
        }
        give_attributes(t.fd.fd, like);
        const bool full = file_hook_replace_injected_fault == file_hook_replace_fault::write;
        if (full || !fill(t.fd.fd, content) || fsync(t.fd.fd) != 0) {
            const int error = full ? ENOSPC : errno;
            if (!t.unnamed)
                unlinkat(place.folder.fd, t.name.c_str(), 0);
            return refused(file_judge_refusal::failed, error, file_walk_step::write, place.shown);
        }
        if (t.unnamed && !name_unnamed(place, t)) {
            // No way to name it here (no /proc): written again with a name.
            continue;
        }
        // The lock stays with a second handle while the first one's close
        // reports what a network drive failed to write.
        holder = file_walk_descriptor(fcntl(t.fd.fd, F_DUPFD_CLOEXEC, 0));
        if (close(t.fd.release()) != 0 || holder.fd < 0) {
            const int error = errno;
            holder = {};
            unlinkat(place.folder.fd, t.name.c_str(), 0);
            return refused(file_judge_refusal::failed, error, file_walk_step::write, place.shown);
        }
        return true;
    }
    return refused(file_judge_refusal::failed, EOPNOTSUPP, file_walk_step::open, place.shown);
}

// Puts a new file with the bytes in the place of the file found (or where
// nothing stands yet), whole or not at all. holder keeps the new file open
// for reading and writing.
bool replace_at(const file_walk_place& place, const new_content& content, file_walk_descriptor& holder)
{
    struct stat like = place.st;
    const auto kept = place.there ? kept_aside.end() : kept_aside.find(kept_key(place));
    if (kept != kept_aside.end())
        like = kept->second;
    const bool alike = place.there || kept != kept_aside.end();
    temporary made;
    if (!write_temporary(place, alike ? &like : nullptr, content, made, holder))
        return false;
    if (file_hook_before_rename != nullptr)
        file_hook_before_rename(shown_beside(place, made.name));
    if (content.copied != nullptr && !original_as_copied(place, *content.copied, holder.fd)) {
        const int error = errno;
        unlinkat(place.folder.fd, made.name.c_str(), 0);
        holder = {};
        return refused(file_judge_refusal::failed, error, file_walk_step::write, place.shown);
    }
    const bool failing = file_hook_replace_injected_fault == file_hook_replace_fault::rename;
    if (failing || renameat(place.folder.fd, made.name.c_str(), place.folder.fd, place.name.c_str()) != 0) {
        const int error = failing ? EIO : errno;
        unlinkat(place.folder.fd, made.name.c_str(), 0);
        holder = {};
        return refused(file_judge_refusal::failed, error, file_walk_step::rename, place.shown);
    }
    if (kept != kept_aside.end())
        kept_aside.erase(kept);
    return true;
}

// A file of root's in the user's folder that is written in place (appended
// to, updated) is taken over first: its bytes are copied into a file of the
// user's put in its place, which is then opened. Where the copy cannot be
// made (a full drive), or the original does not hold still long enough to
// be copied whole, the file stays as it was and nothing is opened.
int take_over(const file_walk_place& place, int flags)
{
    file_walk_descriptor original(file_walk_open_found(place, O_RDONLY));
    if (original.fd < 0) {
        refused(file_judge_refusal::unreadable, errno, file_walk_step::open, place.shown);
        return -1;
    }
    take_over_copy copy;
    copy.original = original.fd;
    new_content content;
    content.copied = &copy;
    file_walk_descriptor holder;
    if (!replace_at(place, content, holder))
        return -1;
    if ((flags & O_APPEND) != 0)
        fcntl(holder.fd, F_SETFL, fcntl(holder.fd, F_GETFL) | O_APPEND);
    lseek(holder.fd, 0, SEEK_SET);
    return holder.release();
}

} // namespace

// ---------------------------------------------------------------------------
// Writing in place

int file_change_open(const char* path, int flags)
{
    const bool emptied = (flags & O_TRUNC) != 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        file_walk_place place;
        if (!find(path, file_judge_change::write, place))
            return -1;
        if (!place.there && (flags & O_CREAT) == 0) {
            refused(file_judge_refusal::missing, ENOENT, file_walk_step::open, place.shown);
            return -1;
        }
        if (const int injected = place.there ? file_hook_injected_error_for(place.st) : 0) {
            refused(file_judge_refusal::unreadable, injected, file_walk_step::open, place.shown);
            return -1;
        }
        if (place.there && emptied && !readable(place))
            return -1;
        if (place.there && place.st.st_uid != file_walk_actor()) {
            // A file of root's in the user's folder, which the user could
            // not write: one that would be emptied is made anew, the user's;
            // one written in place is taken over with what it holds.
            if (!emptied)
                return take_over(place, flags);
            if (!file_walk_place_unchanged(place) ||
                (unlinkat(place.folder.fd, place.name.c_str(), 0) != 0 && errno != ENOENT))
                continue;
            place.there = false;
        }
        if (file_hook_before_open != nullptr)
            file_hook_before_open(place.shown);
        // Never through a link put at the name since it was judged, never
        // into a file made there meanwhile, never waiting on a FIFO; and
        // emptied only once it is known to be the file judged.
        int open_flags = (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        if (!place.there)
            open_flags |= O_CREAT | O_EXCL;
        else
            open_flags &= ~O_CREAT;
        const int fd = file_walk_open_found(place, open_flags);
        if (fd < 0) {
            if ((errno == EEXIST && !place.there) || errno == ELOOP || (errno == ENOENT && place.there) ||
                errno == EAGAIN)
                continue;
            if (errno == EISDIR || errno == ENXIO || errno == EINVAL)
                refused(file_judge_refusal::not_regular, EINVAL, file_walk_step::open, place.shown);
            else
                refused(file_judge_refusal::failed, errno, file_walk_step::open, place.shown);
            return -1;
        }
        if (emptied && place.there && ftruncate(fd, 0) != 0) {
            const int error = errno;
            close(fd);
            refused(file_judge_refusal::failed, error, file_walk_step::write, place.shown);
            return -1;
        }
        return fd;
    }
    // Replaced at every look: not a file to change now.
    refused(file_judge_refusal::failed, EAGAIN, file_walk_step::open, path);
    return -1;
}

FILE* file_change_fopen(const char* dos_path, const char* mode)
{
    const std::string m = mode ? mode : "";
    const bool update = m.find('+') != std::string::npos;
    int fd = -1;
    const char* stdio_mode = nullptr;
    switch (m.empty() ? 0 : m[0]) {
    case 'r':
        if (update) {
            fd = file_change_open(dos_path, O_RDWR);
            stdio_mode = "r+b";
        } else {
            fd = file_read_open_game(dos_path);
            stdio_mode = "rb";
        }
        break;
    case 'w':
        fd = file_change_open(dos_path, (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC);
        stdio_mode = update ? "r+b" : "wb";
        break;
    case 'a':
        fd = file_change_open(dos_path, (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND);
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

bool file_change_replace(const char* dos_path, const void* data, size_t size)
{
    file_walk_place place;
    if (!find(dos_path, file_judge_change::replace, place))
        return false;
    // The rename would put the file in place of a FIFO and fail only at the
    // end on a folder: neither is the game's to replace, nor a file it
    // cannot read.
    if (place.there && !readable(place))
        return false;
    new_content content;
    content.data = data;
    content.size = size;
    file_walk_descriptor holder;
    return replace_at(place, content, holder);
}

// ---------------------------------------------------------------------------
// Removing and keeping aside

int file_change_remove(const char* dos_path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        file_walk_place place;
        if (!find(dos_path, file_judge_change::remove, place) || !readable(place))
            return -1;
        // What the player's link leads to goes; the link stays, for the
        // next file the game writes there.
        if (file_hook_before_act != nullptr)
            file_hook_before_act(place);
        if (!file_walk_place_unchanged(place))
            continue;
        if (unlinkat(place.folder.fd, place.name.c_str(), 0) == 0)
            return 0;
        if (errno == ENOENT)
            continue;
        refused(file_judge_refusal::failed, errno, file_walk_step::remove, place.shown);
        return -2;
    }
    refused(file_judge_refusal::missing, ENOENT, file_walk_step::judge, dos_path);
    return -1;
}

namespace {

enum class aside_result : uint8_t { moved, name_taken, unsupported, failed };

aside_result aside_by_exclusive_rename(int folder, const std::string& source, const std::string& aside)
{
    if (file_hook_aside_injected_fault != file_hook_aside_fault::none)
        return aside_result::unsupported;
    if (renameat2(folder, source.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) == 0)
        return aside_result::moved;
    if (errno == EEXIST)
        return aside_result::name_taken;
    return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? aside_result::unsupported : aside_result::failed;
}

// A move that did not finish takes back the name it made, keeping the
// reason it failed.
aside_result undo_aside(int folder, const std::string& aside)
{
    const int error = errno;
    unlinkat(folder, aside.c_str(), 0);
    errno = error;
    return aside_result::failed;
}

// Tests make the last step of a fallback move fail.
int failed_last_step()
{
    errno = EIO;
    return -1;
}

// A hard link never replaces an existing name either; the original name
// goes only once the data has its new one, and where it cannot go, the new
// one goes again.
aside_result aside_by_link(int folder, const std::string& source, const std::string& aside)
{
    if (file_hook_aside_injected_fault == file_hook_aside_fault::no_exclusive_rename_no_links)
        return aside_result::unsupported;
    if (linkat(folder, source.c_str(), folder, aside.c_str(), 0) != 0) {
        if (errno == EEXIST)
            return aside_result::name_taken;
        return errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP ? aside_result::unsupported
                                                                          : aside_result::failed;
    }
    if ((file_hook_aside_last_step_fails ? failed_last_step() : unlinkat(folder, source.c_str(), 0)) == 0)
        return aside_result::moved;
    return undo_aside(folder, aside);
}

// Neither: the new name is claimed with an exclusive create first, so that
// the rename replaces only the empty file made for it.
aside_result aside_by_claimed_rename(int folder, const std::string& source, const std::string& aside)
{
    const int fd =
        openat(folder, aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? aside_result::name_taken : aside_result::failed;
    close(fd);
    const int last_step =
        file_hook_aside_last_step_fails ? failed_last_step() : renameat(folder, source.c_str(), folder, aside.c_str());
    if (last_step == 0)
        return aside_result::moved;
    return undo_aside(folder, aside);
}

aside_result move_aside(int folder, const std::string& source, const std::string& aside)
{
    aside_result result = aside_by_exclusive_rename(folder, source, aside);
    if (result == aside_result::unsupported)
        result = aside_by_link(folder, source, aside);
    if (result == aside_result::unsupported)
        result = aside_by_claimed_rename(folder, source, aside);
    return result;
}

} // namespace

std::string file_change_keep_aside(const char* dos_path, const char* suffix)
{
    file_walk_place place;
    if (!find(dos_path, file_judge_change::keep_aside, place))
        return "";
    for (int n = 1; n < 100; ++n) {
        std::string used = suffix;
        if (n > 1)
            used += "." + std::to_string(n);
        if (file_hook_before_act != nullptr)
            file_hook_before_act(place);
        if (!file_walk_place_unchanged(place)) {
            refused(file_judge_refusal::missing, ENOENT, file_walk_step::rename, place.shown);
            return "";
        }
        const aside_result result = move_aside(place.folder.fd, place.name, place.name + used);
        if (result == aside_result::moved) {
            kept_aside[kept_key(place)] = place.st;
            // Named in the game's own form beside the name, or by its full
            // path (the system's, escaped as such) where a link at the name
            // led elsewhere.
            if (place.links.empty())
                return file_name_printable_game(dos_path + used);
            return file_name_printable_host(file_walk_folder_path(place) + "/" + place.name + used);
        }
        if (result != aside_result::name_taken) {
            refused(file_judge_refusal::failed, errno, file_walk_step::rename, place.shown);
            return "";
        }
    }
    refused(file_judge_refusal::failed, EEXIST, file_walk_step::rename, place.shown);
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
bool remove_abandoned_temporary(int folder, const struct stat& folder_st, const std::string& name)
{
    struct stat named;
    if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const file_judge_facts facts = file_walk_facts(file_judge_change::clean_up, {}, &named, folder_st);
    if (file_judge_decide(facts) != file_judge_refusal::none)
        return false;
    // Opened for writing where it can be: a network drive locks a file
    // exclusively only then.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    file_walk_descriptor fd(openat(folder, name.c_str(), O_RDWR | flags));
    if (fd.fd < 0)
        fd = file_walk_descriptor(openat(folder, name.c_str(), O_RDONLY | flags));
    if (fd.fd < 0)
        return false;
    struct stat opened, again;
    if (fstat(fd.fd, &opened) != 0 || !file_walk_same_file(opened, named) || flock(fd.fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    return fstatat(folder, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 && file_walk_same_file(again, opened) &&
           again.st_nlink == 1 && unlinkat(folder, name.c_str(), 0) == 0;
}

void remove_abandoned_beside(const file_walk_place& place, bool any_case)
{
    std::vector<std::string> found;
    const int listed = openat(place.folder.fd, ".", O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    if (DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr) {
        while (dirent* entry = readdir(dir))
            if (is_temporary_of(entry->d_name, place.name, any_case))
                found.emplace_back(entry->d_name);
        closedir(dir);
    } else if (listed >= 0) {
        close(listed);
    }
    for (const std::string& entry : found)
        remove_abandoned_temporary(place.folder.fd, place.folder_st, entry);
}

} // namespace

void file_change_remove_abandoned_temporaries(const char* dos_path)
{
    // Nothing the clean-up meets is the caller's outcome.
    const file_walk_outcome before = file_walk_last_outcome();
    const int error = errno;
    file_walk_place named;
    if (file_walk_find(AT_FDCWD, dos_path, file_judge_change::replace, file_walk_last_name::new_name, named))
        remove_abandoned_beside(named, true);
    // Beside the file a link leads to only where a save would follow it.
    file_walk_place followed;
    if (find(dos_path, file_judge_change::replace, followed) && !followed.links.empty())
        remove_abandoned_beside(followed, false);
    file_walk_note_refusal(before.refusal, before.error, before.step, before.file, before.link);
    errno = error;
}

// ---------------------------------------------------------------------------
// New files and folders

int file_change_create_new_handle(const char* dos_path, std::string* walked)
{
    file_walk_place place;
    if (!file_walk_find(AT_FDCWD, dos_path, file_judge_change::write, file_walk_last_name::new_name, place))
        return -1;
    if (walked != nullptr)
        *walked = place.shown;
    const int fd = openat(place.folder.fd, place.name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        refused(file_judge_refusal::failed, errno, file_walk_step::open, place.shown);
    return fd;
}

FILE* file_change_create_new(const char* dos_path, std::string* walked)
{
    const int fd = file_change_create_new_handle(dos_path, walked);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (!f)
        close(fd);
    return f;
}

bool file_change_make_folder(const char* dos_path)
{
    file_walk_place place;
    if (!file_walk_find(AT_FDCWD, dos_path, file_judge_change::write, file_walk_last_name::new_name, place))
        return false;
    return mkdirat(place.folder.fd, place.name.c_str(), 0755) == 0 || errno == EEXIST;
}

bool file_change_truncate_open_file(FILE* file, long size)
{
    if (file == nullptr || size < 0)
        return false;
    std::fflush(file);
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}
