// The arena blocks the galaxy's maps, label reader and cloud layer use,
// freshly zeroed.
#pragma once

#include "engine/arena.h"

inline void allocate_galaxy_buffers()
{
    arena_reset();
    sky_cell_list = arena_allocate(arena_buffer::sky_cell_list);
    support_data = arena_allocate(arena_buffer::support_data);
    aux_map = arena_allocate(arena_buffer::aux_map);
    planet_map = arena_allocate(arena_buffer::planet_map);
    grid_a = arena_allocate(arena_buffer::grid_a);
    grid_b = arena_allocate(arena_buffer::grid_b);
}
