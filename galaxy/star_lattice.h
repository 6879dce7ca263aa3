// The galaxy lattice: space is cut into cubic cells and each cell holds at
// most one star, placed by an integer hash of the cell and thinned out by a
// density mask. Nothing of the galaxy is stored.
#pragma once

#include <cstdint>

#include "engine/saved_state.h"

constexpr int32_t STAR_CELL_SIZE = 100000;
constexpr int32_t STAR_JITTER_MASK = 0x1FFFF;
constexpr int32_t STAR_JITTER_BIAS = 50000;
constexpr double STAR_DENSITY_SCALE = 2.5e-9;
constexpr double STAR_DISC_WEIGHT = 30;
// A squared distance: typed coordinates snap to a star within ~588.6 parsis.
constexpr double NEAREST_STAR_LIMIT = 346411.0;

// The star found by the last successful star_in_cell.
extern double found_star_x, found_star_y, found_star_z;
extern int32_t found_cell_x, found_cell_y, found_cell_z;

// High plus low 32 bits of the signed 64-bit product, wrapped to 32 bits.
int32_t mul_hi_lo_sum(int32_t p, int32_t q);

// The candidate star of a cell; false when the hash puts a coordinate at 0.
bool star_hash(int32_t cx, int32_t cy, int32_t cz, int32_t& sx, int32_t& sy, int32_t& sz);
// How thin the galaxy is at a cell: about one candidate in 2^m is a star.
int32_t star_density_exponent(int32_t cx, int32_t cy, int32_t cz);
// Whether the 16-bit coordinate sum of a candidate passes the mask of m.
bool star_density_passes(int32_t m, int32_t sx, int32_t sy, int32_t sz);

int16_t star_in_cell(int32_t cx, int32_t cy, int32_t cz);

// With the three outputs: 0 (cell written) when a star sits exactly at the
// point, -1 when none does, -2 when the point is an imaginary star. Without
// them: the nearest star within reach becomes the remote target and its
// squared distance is returned, or -1.
double find_star_near(double x, double y, double z, int32_t* cx = nullptr, int32_t* cy = nullptr,
                      int32_t* cz = nullptr);
double nearest_star_target(double x, double y, double z);
// 0 with the star's cell written; -1 or -2 with all three set to CELL_UNKNOWN.
int32_t locate_star(double x, double y, double z, int32_t* cx, int32_t* cy, int32_t* cz);

// x/100000 * y/100000 * z/100000, left to right in extended precision: the
// number that seeds a star's own properties and its surface.
long double star_identity(double x, double y, double z);
