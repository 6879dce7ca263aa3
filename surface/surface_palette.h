// The area's 256 colours and climate: four colour keys from the landing
// site's colours and the planet type, the temperature and pressure that
// the HUD shows, and the clouds of the sky for the types that have them.
#pragma once

#include <array>
#include <cstdint>

// The area's base readings, around which the frame loop jitters the HUD.
extern float area_temperature, area_pressure;

// Sunlight by the class of the nearstar.
extern const std::array<double, 12> surface_light_by_class;

// A felisian terrain range search gives up after this many steps of either
// direction and takes the bound.
constexpr int32_t TERRAIN_RANGE_STEP_LIMIT = 100000;

// Colour keys K0..K3 by channel: red[k] is key k's red, 1.0 full intensity
// before the scaling to DAC units.
struct colour_keys {
    std::array<float, 4> red, green, blue;
};

// Above 1000 K (t in kelvin) the ground key K0 glows: greyer, then red,
// green and blue join as it heats.
void surface_glow(colour_keys& k, double t);
// Builds surface_palette, the readings (hud_*_target and area_*) and the
// clouds; atmosphere is 0 for the airless types 1, 4 and 7.
void setup_surface_palette(uint8_t atmosphere);
// The keys of a felisian terrain from the site's ground colour g and light
// l (each channel / 64), then its clouds.
void set_felisian_colours(std::array<float, 4>& red, std::array<float, 4>& green, std::array<float, 4>& blue,
                          const std::array<float, 3>& g, const std::array<float, 3>& l, int16_t terrain);
