// PLACEHOLDER until the surface mode is built: the player comes straight
// back aboard.
#include "surface/surface_mode.h"

uint8_t surface_resume;
uint8_t surface_quit;
int32_t tree_count;

void planet_surface_loop() { surface_quit = 0; }
