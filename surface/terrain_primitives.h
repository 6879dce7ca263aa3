// The shaping operations the surface generator builds an area with: cosine
// hills, the 2x2 smoother, random base relief, ring craters, random walks,
// radial rays and the mean height of a square. They draw from the library
// random sequence in a fixed order, which is part of what they do: an area
// must come out the same at every visit.
//
// A byte map of side S is S x S bytes, cell (column i, row j) at j * S + i.
// Values are stored truncated toward zero, keeping the low 8 bits.
#pragma once

#include <cstdint>

// A cosine bump of the given radius (in cells) on the heightmap. With fold a
// top that would pass 127 is folded back down (254 - v); without it the
// cell is held at limit.
void add_hill(int16_t x, int16_t z, uint16_t radius, float height, float limit, uint8_t fold);
// passes times the in-place 2x2 mean of the heightmap.
void smooth_heightmap(int16_t passes);
// Replaces the heightmap by smoothed noise 0..range-1, then drops everything
// below |offset| to 0 and shifts the rest by offset (at most 127).
void make_base_heightmap(int16_t range, int16_t passes, int8_t offset);
// A ring wall (a ring trench for a negative radius) on a map of side `side`,
// held within 0..ceiling.
void add_crater(uint8_t* map, int16_t x, int16_t z, int16_t radius, uint16_t ceiling, float depth, float power,
                int32_t side);
// Halves the cells along a random walk drifting by (dx + 1, dz + 1) a step.
void carve_random_walk(uint8_t* map, int16_t steps, int16_t dx, int16_t dz, int32_t side);
// A walk that sets a cell and its four neighbours to the cell plus a slowly
// drifting offset: furrows about three cells wide.
void cut_random_furrow(uint8_t* map, int16_t steps, int16_t dx, int16_t dz, int32_t side);
// Rays of random length from (cx, cz), each drawn from its tip (value start)
// inward (toward start + delta).
void draw_radial_rays(uint8_t* map, int16_t cx, int16_t cz, int16_t start, int16_t delta, int16_t rays,
                      int16_t max_len, int32_t side);
// The sum over the square x - r <= i < x + r, z - r <= j < z + r divided by
// the number of its cells plus one.
int16_t average_height(int16_t x, int16_t z, int16_t r);
