// The things that stand on the ground: rocks, small plants, trees and desert
// stem plants. Nothing of their shape is stored; each frame they are drawn
// afresh from their position and object_seed, so that every drawer reseeds
// the fast generator before it draws and a cell looks the same in every
// frame. Detail falls with the cell's distance level; far plants become
// clusters of dots written straight into the frame.
//
// Every drawer leaves fill_mode, texture_base, rock_size and the texture
// repeats as it found them (the repeats through update_texture_scale). On
// FOREST the highland tree rewrites three tree looks at every call.
#pragma once

#include <cstdint>

// Draws object `kind` (0 rocks, or a desert plant on DESERT; 1 small plant;
// 2 tree; 3 nothing) standing at (x, y, z) at detail level `level`.
// Beyond object_detail_limit nothing is drawn, except at levels 0 and 1.
void draw_cell_object(float x, float y, float z, int32_t level, uint8_t kind);

void draw_rocks(float x, float y, float z, int32_t level);
void draw_small_plant(float x, float y, float z, int32_t level);
void draw_lowland_plant(float x, float y, float z, int32_t level);
void draw_highland_plant(float x, float y, float z, int32_t level);
void draw_desert_plant(float x, float y, float z, int32_t level);

// A plant of branch segments (rings of bark quads) ending in fans of leaf
// triangles. depth counts the segment levels still to come (0: leaves);
// the root is one stem leaning away by 0.2 x length x spread, other calls
// spread 1 + (random & branch_mask) stems by 0.5 x length x spread.
void draw_branching_plant(float x, float y, float z, float length, float taper, float thickness, int32_t depth,
                          int32_t branch_mask, float spread, uint8_t trunk_colour, uint8_t leaf_colour,
                          float ring_step, uint8_t is_root, uint8_t level_shade);
// A stem plant: a column of segments, at most three stems per call, every
// stem but the last a side shoot in a random direction that ends there.
void draw_desert_plant_segment(float x, float y, float z, float length, float taper, float thickness, int32_t depth,
                               int32_t branch_mask, float spread, uint8_t trunk_colour, uint8_t leaf_colour,
                               float ring_step, uint8_t is_root, uint8_t level_shade);
// Clusters of six-pixel dots around (x, y, z), plotted straight into the
// frame; a cluster whose centre is not strictly inside the clip window is
// left out, which keeps every pixel inside the frame.
void draw_foliage_dots(float x, float y, float z, uint8_t cluster_mask, uint8_t dot_mask, int32_t spread_mask,
                       uint8_t base_colour, uint8_t colour_mask);

// Segment levels a plant may have below its first call: eight calls deep
// at most.
constexpr int32_t PLANT_DEPTH_LIMIT = 7;

// Test hooks: what was actually drawn. The shapes each drawer reports when
// it goes on to draw, after its own limits.
enum class object_shape : uint8_t {
    rocks_far,
    rocks_near,
    small_plant_fans,
    small_plant_dots,
    lowland_tree,
    lowland_dots,
    highland_tree,
    highland_dots,
    desert_plant,
};
extern void (*object_shape_hook)(object_shape shape);
// Called at every draw_cell_object, before anything is decided.
extern void (*cell_object_hook)(float x, float y, float z, int32_t level, uint8_t kind);
