// The help overlay: the shortcut keys of space or of the planet surface,
// drawn over the frame every frame while the player has it open.
#pragma once

#include <cstdint>

void draw_help_screen(uint8_t on_surface);
