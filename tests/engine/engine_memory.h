// The eight buffers of start-up, allocated afresh for a test.
#pragma once

#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/model_store.h"
#include "engine/support_pack.h"

inline void allocate_engine_buffers()
{
    arena_reset();
    sky_cell_list = arena_allocate(arena_buffer::sky_cell_list);
    support_data = arena_allocate(arena_buffer::support_data);
    aux_map = arena_allocate(arena_buffer::aux_map);
    planet_map = arena_allocate(arena_buffer::planet_map);
    grid_a = arena_allocate(arena_buffer::grid_a);
    grid_b = arena_allocate(arena_buffer::grid_b);
    pv_store_memory = arena_allocate(arena_buffer::pv_store_memory);
    set_frame_buffer(arena_allocate(arena_buffer::frame_buffer));
    font_masks = support_data + FONT_MASKS_BYTE;
    pv_reset();
}
