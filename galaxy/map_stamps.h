// The stamps that paint the 360x180 surface maps and the half-resolution
// cloud layer: smoothers, additive and subtractive shapes, tone operations
// and cloud shapes. Shapes write the map that planet_map points at (the
// planets view points it at aux_map while a moon is made) and the clouds
// into grid_b. Their draws come from the library generator, which the map
// generator has seeded, so one body always gets one map.
//
// Addressing is linear, index = row * 360 + column: a shape point left of
// column 0 or right of column 359 lands in the neighbouring row, nothing
// wraps around the globe. Anything that would touch a cell outside the map
// (or the cloud layer) is dropped, and a read outside gives 0, so the bytes
// around the buffers never change a result.
#pragma once

#include <cstdint>

#include "engine/arena.h"

constexpr int32_t MAP_WIDTH = 360;
constexpr int32_t MAP_HEIGHT = 180;
constexpr int32_t MAP_CELLS = MAP_WIDTH * MAP_HEIGHT;   // 64800
constexpr int32_t CLOUD_CELLS = MAP_CELLS / 2;          // 32400, 180 x 180
constexpr uint8_t MAP_CELL_MAX = 62;
constexpr uint8_t CLOUD_CELL_MAX = 31;

// The cloud layer lives in the grid_b block; cloud cell c covers map cells
// 2c and 2c + 1.
inline uint8_t* cloud_layer() { return grid_b; }

// Whole-map smoothers, over frame_dwords' worth of cells (see the .cpp).
void map_smooth_4x4(uint8_t* map);
void map_smooth_2x2(uint8_t* map);

// Shapes and tone operations on the map planet_map points at.
void map_add_capped(int32_t index, int16_t v);
void map_disc(int32_t cx, int32_t cy, int32_t radius, int16_t v);
void map_halo(int32_t cx, int32_t cy, int32_t radius, int16_t v);
void map_crater(int32_t cx, int32_t cy, int32_t radius, int16_t shift, int16_t halo_chance);
void map_crater_field(int16_t n);
void map_darken_run(int32_t start, int32_t length, int16_t d);
void map_sine_line(int32_t cy, int32_t amplitude, double frequency);
void map_crease_walk(int32_t cx, int32_t cy, int32_t steps, int16_t turn_range, int16_t shift, int32_t height);
void map_contrast(double a, double b, int32_t c);
void map_band_noise(int16_t spread, int16_t threshold);
void map_invert();

// Cloud stamps; index is a map index, taken as an unsigned 16-bit value.
void cloud_add_capped(uint16_t index, int16_t v);
void cloud_swirl(int32_t cx, int32_t cy, int32_t radius, int16_t period, float angle, int16_t v);
void cloud_disc(int32_t cx, int32_t cy, int32_t radius, int16_t v);
