// The terrain of the current area: the ground height under any point, and
// the terrain pass that draws every cell back to front (there is no depth
// buffer) with whatever stands on it right after the cell: the parked pod,
// the animals in the cell, the cell's ground objects.
#pragma once

#include <cstdint>

// The camera's heightmap column and row; set by the caller before every
// draw_terrain to trunc(camera_x) >> 14 and trunc(camera_z) >> 14.
extern int16_t camera_cell_x, camera_cell_z;
// The seed word of the ground object being drawn (its cell's heightmap
// index), read by the object drawers.
extern int16_t object_seed;
// 1 while the terrain mirrored in the level-0 plane is drawn.
extern uint8_t mirror_pass;
// The pod's vertical locator line is hidden (a surface key toggles it).
extern uint8_t hide_pod_locator;

// The ground height (world y, negative upward) under world point (x, z):
// the plane of the triangle drawn over it. Places off the grid take the
// border row and column.
float surface_height_at(int32_t x, int32_t z);
// The height at (fx, fz), each 0..16383, within cell (i, j), on the plane of
// the cell's triangle there.
float cell_plane_height(int32_t i, int32_t j, int32_t fx, int32_t fz);

// The whole terrain pass. rows_behind: how many rows (or columns) behind the
// camera's own are still drawn (0 mirrored, 1 on foot, 4 aboard). Leaves
// fill_mode 0 and the texture repeats at 16.
void draw_terrain(int16_t rows_behind);
// One cell (0..199 each) and its contents.
void draw_terrain_cell(int32_t i, int32_t j);
// Calls visit for the cells of a pass in back-to-front order for the
// camera's yaw and cell; draw_terrain draws through it.
void visit_terrain_cells(int16_t rows_behind, void (*visit)(int32_t i, int32_t j));
