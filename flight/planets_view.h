// The planets view and the landing-site preparation.
#pragma once

#include <cstdint>

// The landing site on the local target's map: longitude 0..359, latitude
// 1..119 (60 is the equator).
extern int16_t landing_longitude, landing_latitude;
// A landing site is being chosen on the local target.
extern uint8_t landing_site_set;
// The view filters the keyboard toggles: maps without clouds, and felisian
// maps painted by biome.
extern uint8_t cloud_filter, terrain_filter;

void prepare_landing_site(uint8_t no_draw);
