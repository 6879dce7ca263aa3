// The arena blocks the galaxy's maps, label reader and cloud layer use,
// freshly zeroed.
#pragma once

#include "engine/arena.h"

inline void allocate_galaxy_buffers()
{
    arena_reset();
    allocate_start_up_buffers();
}
