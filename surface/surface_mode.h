// The surface mode.
#pragma once

#include <cstdint>

extern uint8_t surface_resume;
extern uint8_t surface_quit;
// The space palette as it was when the surface was entered; the frame
// after the return fades it in.
extern uint8_t space_palette_copy[768];
// Trees of the current area, counted by the surface generator.
extern int32_t tree_count;

void planet_surface_loop();
