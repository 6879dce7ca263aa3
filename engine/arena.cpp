/*
 * Places the eight long-lived buffers in one zeroed block that is aligned to 16 and made on first
 * use. Each buffer has a fixed slot four bytes past a 16-byte boundary, and a guard lies behind
 * the last one. Since slots never move, retaking a buffer returns the same address, zeroed again.
 * arena_paragraph and arena_window do 16-bit paragraph arithmetic bounded by the block.
 */
#include "engine/arena.h"

#include "engine/frame.h"

#include <cstring>
#include <memory>

uint8_t* sky_cell_list;
uint8_t* support_data;
uint8_t* aux_map;
uint8_t* planet_map;
uint8_t* grid_a;
uint8_t* grid_b;
uint8_t* pv_store_memory;

// Indexed by arena_buffer; every later slot's offset is derived from these sizes.
const size_t arena_buffer_size[ARENA_BUFFER_COUNT] = {7340, 32768, 64800, 65552, 40000, 40000, 20480, 65540};

namespace {

constexpr size_t HEADER_BYTES = 4;
constexpr size_t GUARD_BYTES = 65536 + 4096;

constexpr size_t round_up16(size_t n) { return (n + 15) & ~static_cast<size_t>(15); }

// Sums 16 leading bytes, each buffer plus its header rounded up to 16, and then the guard.
size_t arena_bytes()
{
    size_t total = 16;
    for (size_t size : arena_buffer_size)
        total += round_up16(size + HEADER_BYTES);
    return total + GUARD_BYTES;
}

struct arena_state {
    // One block for all buffers, aligned to 16 so that paragraph arithmetic
    // on addresses matches offsets in the block.
    uint8_t* base = nullptr;
    std::unique_ptr<uint8_t[]> storage;
    size_t offset[ARENA_BUFFER_COUNT] = {};
    bool allocated[ARENA_BUFFER_COUNT] = {};
    int failing = -1;
};

arena_state arena;

uint8_t* arena_base()
{
    if (!arena.base) {
        // The sixteen spare bytes let the start round up to a boundary; the () zero-fills the
        // block.
        arena.storage.reset(new uint8_t[arena_bytes() + 16]());
        uintptr_t p = reinterpret_cast<uintptr_t>(arena.storage.get());
        arena.base = reinterpret_cast<uint8_t*>((p + 15) & ~static_cast<uintptr_t>(15));
        size_t at = 16;
        for (size_t i = 0; i < ARENA_BUFFER_COUNT; ++i) {
            // The first buffer lands at 20 and the second at 16 + 7344 + 4 = 7364.
            arena.offset[i] = at + HEADER_BYTES;
            at += round_up16(arena_buffer_size[i] + HEADER_BYTES);
        }
    }
    return arena.base;
}

} // namespace

uint8_t* arena_allocate(arena_buffer which)
{
    size_t i = static_cast<size_t>(which);
    uint8_t* base = arena_base();
    if (static_cast<int>(i) == arena.failing)
        return nullptr;
    arena.allocated[i] = true;
    // The 4 header bytes in front are zeroed as well.
    std::memset(base + arena.offset[i] - HEADER_BYTES, 0, arena_buffer_size[i] + HEADER_BYTES);
    return base + arena.offset[i];
}

// Only the flag is cleared; the slot stays where it is, so the frame comes back at the same
// address.
void arena_free_frame() { arena.allocated[static_cast<size_t>(arena_buffer::frame_buffer)] = false; }

uint8_t* arena_allocate_frame() { return arena_allocate(arena_buffer::frame_buffer); }

void arena_reset()
{
    uint8_t* base = arena_base();
    std::memset(base, 0, arena_bytes());
    for (bool& a : arena.allocated)
        a = false;
    arena.failing = -1;
}

void arena_fail_allocation(arena_buffer which)
{
    // count maps to -1, which no slot index matches.
    arena.failing = which == arena_buffer::count ? -1 : static_cast<int>(which);
}

bool arena_contains(const void* p)
{
    const uint8_t* b = arena_base();
    const uint8_t* q = static_cast<const uint8_t*>(p);
    return q >= b && q < b + arena_bytes();
}

const uint8_t* arena_paragraph(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // Because base is 16-aligned, a buffer at base+20 gives base+16, which is its header.
    return reinterpret_cast<const uint8_t*>(a & ~static_cast<uintptr_t>(15));
}

const uint8_t* arena_window(const uint8_t* origin, uint16_t offset)
{
    const uint8_t* b = arena_base();
    size_t size = arena_bytes();
    // Out-of-arena origins are folded back in: the answer stays deterministic
    // and inside memory we own.
    size_t o = arena_contains(origin) ? static_cast<size_t>(origin - b) : 0;
    size_t at = o + offset;
    // The guard exceeds 64 KB, so from any buffer's paragraph this clamp never acts; only origins
    // deep in the guard reach it.
    if (at >= size)
        at = size - 1;
    return b + at;
}

bool allocate_start_up_buffers()
{
    // All eight allocations are tried even after one of them fails.
    sky_cell_list = arena_allocate(arena_buffer::sky_cell_list);
    support_data = arena_allocate(arena_buffer::support_data);
    aux_map = arena_allocate(arena_buffer::aux_map);
    planet_map = arena_allocate(arena_buffer::planet_map);
    grid_a = arena_allocate(arena_buffer::grid_a);
    grid_b = arena_allocate(arena_buffer::grid_b);
    pv_store_memory = arena_allocate(arena_buffer::pv_store_memory);
    set_frame_buffer(arena_allocate(arena_buffer::frame_buffer));
    return pv_store_memory && frame_buffer && sky_cell_list && support_data && planet_map && aux_map && grid_a &&
           grid_b;
}
