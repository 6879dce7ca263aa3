// The eight long-lived buffers, placed as the DOS allocator placed them:
// each starts 4 bytes past a multiple of 16 with 4 readable header bytes in
// front, everything zero-filled, and a zeroed guard of more than 64 KB
// behind the last one. Code that addresses a buffer through a 16-bit offset
// from its paragraph goes through arena_window, which cannot leave the arena.
#pragma once

#include <cstddef>
#include <cstdint>

enum class arena_buffer : uint8_t {
    sky_cell_list,
    support_data,
    aux_map,
    planet_map,
    grid_a,
    grid_b,
    pv_store_memory,
    frame_buffer,
    count
};

constexpr size_t ARENA_BUFFER_COUNT = static_cast<size_t>(arena_buffer::count);
extern const size_t arena_buffer_size[ARENA_BUFFER_COUNT];

// Allocates the next buffer in order (the order of the table above).
// Returns null when the allocation fails or was made to fail.
uint8_t* arena_allocate(arena_buffer which);
// Gives the frame block back and takes it anew (around module runs); the
// new block lies where the old one was. Returns null on failure.
void arena_free_frame();
uint8_t* arena_allocate_frame();
// Forgets every allocation and zeroes the arena (tests).
void arena_reset();
// Makes the allocation of one buffer fail (tests); count == none clears it.
void arena_fail_allocation(arena_buffer which);

// The 16-byte boundary at or below a pointer into the arena (its paragraph).
const uint8_t* arena_paragraph(const void* p);
// origin + offset, where offset is 16 bits and origin a paragraph in the
// arena; the result never leaves the arena (the guard behind the buffers
// covers a whole 64 KB window from any buffer's paragraph).
const uint8_t* arena_window(const uint8_t* origin, uint16_t offset);
bool arena_contains(const void* p);

// The eight buffers main allocates at start-up, in this order.
extern uint8_t* sky_cell_list;
extern uint8_t* support_data;
extern uint8_t* aux_map;
extern uint8_t* planet_map;
extern uint8_t* grid_a;
extern uint8_t* grid_b;
extern uint8_t* pv_store_memory;
// (frame_buffer, the eighth, is declared with the frame.)

// Allocates all eight in their order and points frame_buffer and frame at
// the last; false when any of them is missing.
bool allocate_start_up_buffers();
