// PLACEHOLDER: the surface steps that other work builds, as the surface mode
// and its frame loop call them. Each group names what replaces it; when that
// lands, its entries here go and the callers include the real header.
#pragma once

#include <cstdint>

#include "surface/surface_generator.h"
#include "surface/terrain_renderer.h"

// Surface sky, water and weather.
// PLACEHOLDER: the vision filters and fog: the keys toggle them, nothing
// draws them yet.
struct vision_filter_set {
    uint8_t oceanvision, infrared, plantvision, ultracolour;
};
extern vision_filter_set vision_filters;
// PLACEHOLDER: the plants' wind vector stays still.
void plant_wind_step();
// PLACEHOLDER: the wind's drift per frame that leaf tips take (still, 0).
extern float wind_x, wind_z;
// PLACEHOLDER: the view is cleared to one sky colour; no stars, suns, water
// plane or waves.
void sky_and_water_step();
void swell_rings_step();
void wake_flares_wind_step();
void weather_step();
