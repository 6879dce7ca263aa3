// Felisian biomes: which biome lies at a place of a life-bearing planet,
// from its map value and latitude through band widths drawn once per
// planet; the seed of a surface area; the terrain-filter view of a
// felisian map; and the names of terrain and planet types.
#pragma once

#include <cstdint>

// terrain_type codes; 16 + planet_type names a whole body of another type.
constexpr int16_t TERRAIN_OCEAN = 1;
constexpr int16_t TERRAIN_PLAINS = 2;
constexpr int16_t TERRAIN_DESERT = 3;
constexpr int16_t TERRAIN_ICE = 4;
constexpr int16_t TERRAIN_GLASSIFIED = 5;
constexpr int16_t TERRAIN_LAVA = 6;
constexpr int16_t TERRAIN_ALLLAVA = 7;
constexpr int16_t TERRAIN_MOUNTAIN = 8;
constexpr int16_t TERRAIN_MOUNTAINTOP = 9;
constexpr int16_t TERRAIN_SHRUBLAND = 10;
constexpr int16_t TERRAIN_RAINFOREST = 11;
constexpr int16_t TERRAIN_JUNGLE = 12;
constexpr int16_t TERRAIN_FOREST = 13;
constexpr int16_t TERRAIN_FORESTBORDER = 14;
constexpr int16_t TERRAIN_PLANET_TYPE = 16;

// Trees of the current area, counted by the surface generator; the
// terrain names read it.
extern int32_t tree_count;

// Band widths of the last felisian planet classified, and its seed.
extern double biome_ice_level;
extern int32_t biome_ocean_band;
extern int32_t biome_forest_band;
extern int32_t biome_plains_band;
extern int32_t biome_shrub_band;
extern int32_t biome_cache_seed;

// Receives terrain_type_name's text.
constexpr int TERRAIN_NAME_LENGTH = 18;
extern char terrain_name_text[TERRAIN_NAME_LENGTH];

// trunc((radius + orbit radius + orbit angle) * 4112), low 32 bits.
int32_t planet_seed_of(int16_t body);
// Polar areas of a felisian planet take the next seed; this draws from the
// library generator after seeding it from the seed and the longitude.
int32_t polar_adjusted_seed(int32_t seed, int16_t row, int16_t longitude);

// value -1 (or below) reads the map at index. Re-seeds both generators.
int16_t classify_terrain(int16_t value, int16_t body, const uint8_t* map, int16_t row, int16_t longitude,
                         uint16_t index);
int32_t surface_location_seed(int32_t seed, uint16_t a, int8_t b);
void paint_terrain_filter_map(int16_t enable, int16_t body, uint8_t* map);
void terrain_type_name(int8_t type, int16_t from_space);
