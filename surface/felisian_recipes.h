// The recipes that shape an area of a felisian planet by its terrain type:
// open sea, shallow floors and islands; rolling land with plants and trees by
// height band; dunes; four kinds of ice with trees thinning toward the poles.
// Each draws from the area's library sequence in a fixed order and writes the
// heightmap, the object kinds of every cell, the ground texture and the looks.
#pragma once

#include <cstdint>

// Step 5 of generate_surface on a felisian body: the recipe of terrain_type,
// or just the closing step for a terrain without one.
void felisian_recipe();

// Pieces of the recipe the tests call on their own.
// OCEAN: shallows become an island area of the land recipe; otherwise maybe a
// shallow floor, then one time in three an island, else open sea.
void ocean_recipe();
// Scattered hills, then the vegetation steps.
void felisian_land_recipe(uint8_t ocean_island);
// Object kinds by band, tufts, roughness, rock looks, the level-0 choice.
void felisian_vegetation(uint8_t ocean_island);
void desert_recipe();
void ice_recipe();
// One area in five fills its rocks.
void felisian_closing_step();
