// How each lifeless planet type shapes an area: relief, texture and rock
// looks from the area's random sequence and the landing site's terrain level
// (twice the planet-map value under the site, 0..124).
#pragma once

#include <cstdint>

// Runs the recipe of planet type 1, 2, 4, 5, 7 or 8; any other type has none
// and the call does nothing.
void run_lifeless_recipe(int8_t planet_type);

void dusty_recipe();         // 1: dusty, craterized
void thick_air_recipe();     // 2: thick atmosphere
void creased_recipe();       // 4: rocky, creased
void thin_air_recipe();      // 5: thin atmosphere
void icy_recipe();           // 7: icy
void quartz_recipe();        // 8: native quartz
