// Surface maps of planets, moons and the nearstar: 360 columns (degrees of
// longitude) by 180 latitude rows, painted from a body's seed by the stamps
// of its planet type, with a cloud layer laid over, the night side
// darkened where the light comes from, and a 64-entry palette section.
#pragma once

#include <array>
#include <cstdint>

// The landing site on the local target's map: longitude 0..359, latitude
// 1..119 (60 is the equator).
extern int16_t landing_longitude, landing_latitude;
// 1 while a landing site is being chosen or prepared.
extern uint8_t landing_site_set;
// The view filters the keyboard toggles: maps without clouds, and felisian
// maps painted by biome.
extern uint8_t cloud_filter, terrain_filter;

// Twice the map cell under the landing site, before clouds, filters and
// night; read by the surface generator.
extern int16_t landing_terrain_level;

// Per planet type: base red, green, blue (6-bit) and their variation.
extern const std::array<std::array<uint8_t, 4>, 11> planet_rgb_by_type;

// No palette section for this map.
constexpr uint8_t MAP_NO_PALETTE = 255;

// Paints the map planet_map points at, sets the body's rotation and night
// range and loads the palette section at base. body_position(body) must
// have been computed just before (the night side needs light_bearing).
void generate_surface_map(int16_t body, int16_t type, double seed, uint8_t palette_base);
// Paints the nearstar's surface into aux_map.
void generate_star_surface_map();
