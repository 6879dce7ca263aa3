#include "galaxy/star_lattice.h"

#include <cmath>

#include "engine/numbers.h"
#include "galaxy/targets.h"

double found_star_x, found_star_y, found_star_z;
int32_t found_cell_x, found_cell_y, found_cell_z;

// The hash is defined on 32-bit registers that wrap; unsigned arithmetic
// gives the same bits without signed overflow.
static int32_t wrap_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t mul_hi_lo_sum(int32_t p, int32_t q)
{
    int64_t product = static_cast<int64_t>(p) * q;
    uint32_t lo = static_cast<uint32_t>(static_cast<uint64_t>(product));
    uint32_t hi = static_cast<uint32_t>(static_cast<uint64_t>(product) >> 32);
    return static_cast<int32_t>(hi + lo);
}

static int32_t jitter(int32_t hash, int32_t cell)
{
    return wrap_add(wrap_add(hash & STAR_JITTER_MASK, cell), -STAR_JITTER_BIAS);
}

bool star_hash(int32_t cx, int32_t cy, int32_t cz, int32_t& sx, int32_t& sy, int32_t& sz)
{
    int32_t s = wrap_add(cx, cz);
    sx = jitter(s, cx);
    if (sx == 0)
        return false;
    int32_t h1 = mul_hi_lo_sum(sx, s);
    int32_t t = wrap_add(s, h1);
    sy = jitter(h1, cy);
    if (sy == 0)
        return false;
    int32_t h2 = mul_hi_lo_sum(sy, t);
    sz = jitter(h2, cz);
    return sz != 0;
}

static double disc_distance(int32_t cx, int32_t cz)
{
    double x = cx, z = cz;
    return std::sqrt(x * x + z * z);
}

static double disc_height(int32_t cy) { return STAR_DISC_WEIGHT * std::fabs(static_cast<double>(cy)); }

static int32_t density_exponent(double disc, double height)
{
    // The value is never negative and, from 32-bit cells, never above 169:
    // counting the whole numbers it reaches is its truncation, and far
    // cheaper than a general conversion in a loop over a thousand cells.
    double v = (disc + height) * STAR_DENSITY_SCALE;
    int32_t m = 0;
    while (m < 256 && v >= m + 1)
        ++m;
    return m;
}

int32_t star_density_exponent(int32_t cx, int32_t cy, int32_t cz)
{
    return density_exponent(disc_distance(cx, cz), disc_height(cy));
}

bool star_density_passes(int32_t m, int32_t sx, int32_t sy, int32_t sz)
{
    // A 16-bit 1 shifted by m: past bit 15 it is lost, at bit 15 the sign
    // extension turns the mask into "the whole 16-bit sum must be 0".
    uint16_t bit = static_cast<uint16_t>(1u << (static_cast<uint32_t>(m) & 31u));
    uint32_t mask = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(bit))) - 1u;
    uint32_t sum = static_cast<uint32_t>(sx) + static_cast<uint32_t>(sy) + static_cast<uint32_t>(sz);
    uint32_t sum16 = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(sum))));
    return (sum16 & mask) == 0;
}

int16_t star_in_cell(int32_t cx, int32_t cy, int32_t cz)
{
    int32_t sx, sy, sz;
    if (!star_hash(cx, cy, cz, sx, sy, sz))
        return 0;
    if (!star_density_passes(star_density_exponent(cx, cy, cz), sx, sy, sz))
        return 0;
    found_star_x = sx;
    found_star_y = sy;
    found_star_z = sz;
    found_cell_x = cx;
    found_cell_y = cy;
    found_cell_z = cz;
    return 1;
}

constexpr int SEARCH_SPAN = 10;

// The first of the ten cells searched on one axis lies one cell above this.
static int32_t search_base(double v)
{
    int32_t cells = trunc_to<int32_t>((v - 500000) / STAR_CELL_SIZE);
    return static_cast<int32_t>(static_cast<uint32_t>(cells) * static_cast<uint32_t>(STAR_CELL_SIZE));
}

static int32_t search_cell(int32_t base, int k)
{
    return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(k) * STAR_CELL_SIZE);
}

// A point that lies on a whole 32-bit coordinate on every axis is the only
// kind that a candidate can match exactly.
static bool whole_coordinate(double v, int32_t& out)
{
    if (!(v >= INT32_MIN && v <= INT32_MAX) || v != std::trunc(v))
        return false;
    out = trunc_to<int32_t>(v);
    return true;
}

// The search for a star exactly at a whole-numbered point, in the same
// scan order as the nearest-star search. Only candidates at the point can
// change the answer: the first rejected one makes it imaginary (-2), else
// the first star there is the nearest one. A column whose x differs from
// the point's holds no such candidate at any height.
static double find_star_at(int32_t px, int32_t py, int32_t pz, const int32_t* cells_x, const int32_t* cells_y,
                           const int32_t* cells_z, int32_t* cx, int32_t* cy, int32_t* cz)
{
    bool found = false;
    for (int a = 0; a < SEARCH_SPAN; ++a) {
        int32_t X = cells_x[a];
        bool any_column = false;
        bool column_at_x[SEARCH_SPAN];
        for (int c = 0; c < SEARCH_SPAN; ++c) {
            int32_t sx = jitter(wrap_add(X, cells_z[c]), X);
            column_at_x[c] = sx != 0 && sx == px;
            any_column = any_column || column_at_x[c];
        }
        if (!any_column)
            continue;
        for (int b = 0; b < SEARCH_SPAN; ++b) {
            int32_t Y = cells_y[b];
            for (int c = 0; c < SEARCH_SPAN; ++c) {
                if (!column_at_x[c])
                    continue;
                int32_t Z = cells_z[c];
                int32_t s = wrap_add(X, Z);
                int32_t sx = px;
                int32_t h1 = mul_hi_lo_sum(sx, s);
                int32_t sy = jitter(h1, Y);
                if (sy == 0 || sy != py)
                    continue;
                int32_t sz = jitter(mul_hi_lo_sum(sy, wrap_add(s, h1)), Z);
                if (sz == 0 || sz != pz)
                    continue;
                if (!star_density_passes(star_density_exponent(X, Y, Z), sx, sy, sz))
                    return -2;
                if (!found) {
                    found = true;
                    *cx = X, *cy = Y, *cz = Z;
                }
            }
        }
    }
    return found ? 0 : -1;
}

double find_star_near(double x, double y, double z, int32_t* cx, int32_t* cy, int32_t* cz)
{
    bool with_outputs = cx && cy && cz;
    // A point that is not a number lies near no star; the search below would
    // only come to the same answer through meaningless cells.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return -1;
    int32_t px = 0, py = 0, pz = 0;
    bool exact_possible = whole_coordinate(x, px) && whole_coordinate(y, py) && whole_coordinate(z, pz);
    // Looking for a star exactly at the point, when no candidate can be
    // exactly there, finds nothing (and no imaginary star either).
    if (with_outputs && !exact_possible)
        return -1;

    int32_t base_x = search_base(x), base_y = search_base(y), base_z = search_base(z);
    int32_t cells_x[SEARCH_SPAN], cells_y[SEARCH_SPAN], cells_z[SEARCH_SPAN];
    double heights[SEARCH_SPAN];
    for (int k = 0; k < SEARCH_SPAN; ++k) {
        cells_x[k] = search_cell(base_x, k + 1);
        cells_y[k] = search_cell(base_y, k + 1);
        cells_z[k] = search_cell(base_z, k + 1);
        heights[k] = disc_height(cells_y[k]);
    }
    if (with_outputs)
        return find_star_at(px, py, pz, cells_x, cells_y, cells_z, cx, cy, cz);

    bool found = false;
    double best = 0;
    int32_t best_sx = 0, best_sy = 0, best_sz = 0, best_cx = 0, best_cy = 0, best_cz = 0;
    for (int a = 0; a < SEARCH_SPAN; ++a) {
        int32_t X = cells_x[a];
        // Everything of the hash and the mask that does not depend on Y is
        // worked out once per (X, Z) column.
        int32_t sxs[SEARCH_SPAN], h1s[SEARCH_SPAN], ts[SEARCH_SPAN];
        double discs[SEARCH_SPAN];
        for (int c = 0; c < SEARCH_SPAN; ++c) {
            int32_t Z = cells_z[c];
            int32_t s = wrap_add(X, Z);
            sxs[c] = jitter(s, X);
            h1s[c] = sxs[c] ? mul_hi_lo_sum(sxs[c], s) : 0;
            ts[c] = wrap_add(s, h1s[c]);
            discs[c] = disc_distance(X, Z);
        }
        for (int b = 0; b < SEARCH_SPAN; ++b) {
            int32_t Y = cells_y[b];
            for (int c = 0; c < SEARCH_SPAN; ++c) {
                int32_t sx = sxs[c];
                if (sx == 0)
                    continue;
                int32_t sy = jitter(h1s[c], Y);
                if (sy == 0)
                    continue;
                int32_t Z = cells_z[c];
                int32_t sz = jitter(mul_hi_lo_sum(sy, ts[c]), Z);
                if (sz == 0)
                    continue;
                bool at_point = exact_possible && sx == px && sy == py && sz == pz;
                if (!star_density_passes(density_exponent(discs[c], heights[b]), sx, sy, sz)) {
                    if (at_point)
                        return -2;
                    continue;
                }
                double dx = sx - x, dy = sy - y, dz = sz - z;
                double d = dx * dx + dy * dy + dz * dz;
                if (!found || d < best) {
                    found = true;
                    best = d;
                    best_sx = sx, best_sy = sy, best_sz = sz;
                    best_cx = X, best_cy = Y, best_cz = Z;
                }
            }
        }
    }

    if (found && best <= NEAREST_STAR_LIMIT) {
        remote_target_x = best_sx;
        remote_target_y = best_sy;
        remote_target_z = best_sz;
        remote_cell_x = best_cx;
        remote_cell_y = best_cy;
        remote_cell_z = best_cz;
        derive_remote_star();
        fix_remote_target();
        return best;
    }
    return -1;
}

double nearest_star_target(double x, double y, double z) { return find_star_near(x, y, z); }

int32_t locate_star(double x, double y, double z, int32_t* cx, int32_t* cy, int32_t* cz)
{
    double r = find_star_near(x, y, z, cx, cy, cz);
    if (r == -1 || r == -2) {
        *cx = *cy = *cz = CELL_UNKNOWN;
        return static_cast<int32_t>(r);
    }
    return 0;
}

long double star_identity(double x, double y, double z)
{
    long double v = static_cast<long double>(x) / 100000;
    v = v * y / 100000;
    v = v * z / 100000;
    return v;
}
