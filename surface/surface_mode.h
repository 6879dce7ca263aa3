// The surface mode: a visit to a planet or moon, area by area, until the
// player leaves, quits on foot or the local target is lost.
#pragma once

#include <cstdint>

#include "galaxy/biomes.h"
#include "surface/surface_state.h"

void planet_surface_loop();
