// PLACEHOLDER: the surface steps that other work builds, as the surface mode
// and its frame loop call them. Each group names what replaces it; when that
// lands, its entries here go and the callers include the real header.
#pragma once

#include <cstdint>

#include "surface/surface_generator.h"
#include "surface/terrain_renderer.h"
