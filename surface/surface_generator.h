// The surface generator: one area's heightmap, object map and ground texture,
// and the looks that the renderer, the plants and rocks and the animals read,
// all from the seeds the surface mode derives for the area. The same area
// comes out the same at every visit.
#pragma once

#include <cstdint>

// Fill mode of the ground cells: 0, 2, 4, or 8 for grass.
extern uint8_t ground_fill_mode;
constexpr uint8_t GROUND_FILL_GRASS = 8;

// Tree looks of the whole planet.
extern float plant_spread;
extern uint8_t plant_trunk_colour;
extern uint8_t plant_trunk_fill;
extern uint8_t plant_leaf_fill;
extern float plant_height;
extern float plant_taper;
extern float plant_thickness;
extern float plant_root_height;
extern uint16_t plant_dot_spread;

// What the level-0 plane is: swell rings and wave bob, wakes, a glass plane.
extern uint8_t sea_swell, sea_wake, glass_plane;
// 0: cells lying wholly at level 0 are left out and the level-0 plane shows.
extern uint8_t level0_cells_drawn;
// World units one texture repeat covers, in the renderer's texture steps.
extern int16_t texture_scale;
// Rock looks.
extern float rock_size, rock_height;
extern int16_t rock_count_mask;
extern uint8_t rock_fill_mode;
// The highest detail level that still draws ground objects; -1 no limit.
extern int16_t object_detail_limit;
// Heightmap index offset toward the sun; the renderer shades a cell by the
// height difference to that neighbour.
extern int16_t light_offset;
// Lava areas, open seas and oceans with islands: cells at height 0 carry no
// objects.
extern uint8_t sea_cells_bare;

// Builds the area addressed by the surface mode's seeds and landing site.
void generate_surface();

// Texture steps shared with the recipes.
// Texture bytes 65535 down to 1 become random_below(k).
void fill_texture_noise(int16_t k);
// A 2x2 mean run from the end toward the start, reading neighbours already
// smoothed, so it smears toward lower indices.
void smooth_texture_pass();
// Mixes the texture's last rows with its first ones, mirrored.
void blend_texture_seam();
// Smooth noise, optionally streaked by random walks.
void frost_texture(uint8_t streaks);

// Steps of generate_surface that later work and the tests call on their own.
// Object counts from the slope at each cell, counting the trees.
void count_objects_by_slope();
// object_detail_limit from tree_count.
void set_object_detail_limit();
// With sea_cells_bare, cells at height 0 lose their objects.
void clear_bare_sea_cells();
// light_offset from the sun's place.
void set_light_offset();
