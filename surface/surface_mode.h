// The surface mode: a visit to a planet or moon, area by area, until the
// player leaves, quits on foot or the local target is lost.
#pragma once

#include <cstdint>

#include "surface/surface_state.h"

// Trees of the current area, counted by the surface generator.
extern int32_t tree_count;

void planet_surface_loop();
