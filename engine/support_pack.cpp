#include "engine/support_pack.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "engine/arena.h"
#include "engine/game_files.h"
#include "engine/status_line.h"

uint8_t* font_masks;

namespace {

const char* const SUPPORT_PACK_PATH = "..\\data\\supports.qxt";

// One block into its destination, whole or not at all: a read that comes
// up short leaves the destination as it was and says so in the log.
void load_block(int32_t offset, uint8_t* destination, uint32_t size)
{
    int16_t handle = open_support_pack(offset);
    if (handle == -1 || !destination) {
        if (handle != -1)
            ::close(handle);
        return;
    }
    static std::array<uint8_t, GLOBE_POINT_LIST_BYTES> staging;
    uint32_t got = 0;
    while (got < size) {
        ssize_t r = ::read(handle, staging.data() + got, size - got);
        if (r <= 0)
            break;
        got += static_cast<uint32_t>(r);
    }
    ::close(handle);
    if (got != size) {
        debug_log(0, "Support pack block at %ld refused: %u of %u bytes read.", static_cast<long>(offset),
                  static_cast<unsigned>(got), static_cast<unsigned>(size));
        return;
    }
    std::memcpy(destination, staging.data(), size);
}

} // namespace

int16_t open_support_pack(int32_t offset)
{
    int handle = game_file_open_handle(SUPPORT_PACK_PATH);
    if (handle < 0)
        return -1;
    if (handle > INT16_MAX) {
        ::close(handle);
        return -1;
    }
    // A block that would start before the file's first byte is missing.
    if (::lseek(handle, offset, SEEK_END) < 0) {
        ::close(handle);
        return -1;
    }
    return static_cast<int16_t>(handle);
}

void load_support_blocks()
{
    load_block(SKY_CELL_LIST_OFFSET, sky_cell_list, SKY_CELL_LIST_BYTES);
    load_block(GLOBE_POINT_LIST_OFFSET, support_data, GLOBE_POINT_LIST_BYTES);
}

void load_font_masks() { load_block(FONT_MASKS_OFFSET, font_masks, FONT_MASKS_BYTES); }
