// Perspective-textured polygons.
#pragma once

#include <cstdint>

// The 256x256 texture the textured rasteriser samples.
extern uint8_t* texture_base;
