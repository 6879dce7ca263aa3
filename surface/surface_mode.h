// The surface mode.
#pragma once

#include <cstdint>

extern uint8_t surface_resume;
extern uint8_t surface_quit;
// Trees of the current area, counted by the surface generator.
extern int32_t tree_count;

void planet_surface_loop();
