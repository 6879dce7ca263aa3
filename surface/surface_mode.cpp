// PLACEHOLDER until the surface mode is built: the palette is saved as on
// entry and the player comes straight back aboard.
#include "surface/surface_mode.h"

#include <cstring>

#include "engine/palette.h"

void planet_surface_loop()
{
    std::memcpy(space_palette_copy, palette_shadow, sizeof space_palette_copy);
    surface_quit = 0;
}
