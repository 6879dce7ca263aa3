// The planets view and the landing-site preparation.
#pragma once

#include <array>
#include <cstdint>

#include "galaxy/star_system.h"

// The landing site on the local target's map: longitude 0..359, latitude
// 1..119 (60 is the equator).
extern int16_t landing_longitude, landing_latitude;
extern uint8_t landing_site_set;

// Stored in map_pair_key it never equals a real pair: the maps are rebuilt.
constexpr int16_t MAP_REBUILD_KEY = static_cast<int16_t>(53191);
extern int16_t map_pair_key;
// Each body's distance from the stardrifter, as the planets view last
// computed it.
extern std::array<double, MAX_BODIES> body_distance;
// The view filters the keyboard toggles: maps without clouds, and felisian
// maps painted by biome.
extern uint8_t cloud_filter, terrain_filter;

void prepare_landing_site(uint8_t no_draw);
void draw_planets();
