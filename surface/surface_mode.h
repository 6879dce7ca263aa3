// The surface mode.
#pragma once

#include <cstdint>

extern uint8_t surface_resume;
extern uint8_t surface_quit;

void planet_surface_loop();
