#include "platform/file_reads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_test_hooks.h"
#include "platform/file_walk.h"

int file_read_refusal(const char* path)
{
    const int fd = file_read_open(path, O_RDONLY);
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    return errno == ENOENT ? 0 : errno;
}

// The walk judges what stands under the name before anything opens it: a
// device behind the player's link might act on the open itself. The open is
// then made on the folder the walk holds, without following a link and
// without waiting (a FIFO slipped in meanwhile would wait for a writer), and
// must give the very file judged; a file swapped in between (another tree's
// save renaming its new file over this one) is judged afresh.
int file_read_open(const char* path, int flags)
{
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0) {
        errno = EINVAL;
        return -1;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        file_walk_place place;
        if (!file_walk_find(AT_FDCWD, path ? path : "", file_judge_change::read, file_walk_last_name::follow, place))
            return -1;
        if (const int error = file_hook_injected_error_for(place.st)) {
            file_walk_note_refusal(file_judge_refusal::unreadable, error, file_walk_step::open, place.shown);
            return -1;
        }
        if (file_hook_before_open != nullptr)
            file_hook_before_open(place.shown);
        const int fd = file_walk_open_found(place, flags);
        if (fd < 0) {
            if (errno == ELOOP || errno == ENOENT || errno == EAGAIN)
                continue;
            const int error = errno == EISDIR ? EINVAL : errno;
            const file_judge_refusal why =
                error == EINVAL ? file_judge_refusal::not_regular : file_judge_refusal::unreadable;
            file_walk_note_refusal(why, error, file_walk_step::open, place.shown);
            return -1;
        }
        return fd;
    }
    // Replaced at every look: not a file to open now.
    file_walk_note_refusal(file_judge_refusal::failed, EAGAIN, file_walk_step::open, path ? path : "");
    return -1;
}

int file_read_open_game(const char* dos_path) { return file_read_open(dos_path, O_RDONLY); }

bool file_read_exists(const char* dos_path)
{
    file_walk_place place;
    if (file_walk_find(AT_FDCWD, dos_path ? dos_path : "", file_judge_change::read, file_walk_last_name::follow, place))
        return true;
    // Something stands there that the game will not use.
    const file_walk_outcome& o = file_walk_last_outcome();
    return o.refusal != file_judge_refusal::missing && o.error != ENOENT;
}
