// Where the lattice puts stars, and looking them up from a point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "galaxy/star_lattice.h"
#include "galaxy_state.h"

namespace {

// One row per lattice cell: its corner (cx, cy, cz), whether star_in_cell should report a star
// there, and the candidate position star_hash yields. The position is listed even when the mask
// rejects it, so rejected rows can also check that locate_star reports an imaginary star.
struct cell_case {
    const char* what;
    int32_t cx, cy, cz;
    bool star;
    int32_t sx, sy, sz; // the candidate position (star or rejected)
};

// Worked out from the hash and the mask with unbounded integers reduced to
// 32 bits at every step.
const cell_case cell_cases[] = {
    // s = 0: every term is -50000.
    {"origin cell", 0, 0, 0, true, -50000, -50000, -50000},
    {"next cell on x", 100000, 0, 0, true, 150000, 70323, -15},
    {"negative cell", -100000, -200000, -300000, true, -25712, -145550, -279963},
    // 20000000 above the plane the mask wants one low zero bit: m = 1.
    {"thin layer, star", 0, 20000000, 0, true, -50000, 19950000, -50000},
    {"thin layer, odd sum", 100000, 20000000, 0, false, 150000, 20070323, -3540},
    {"thin layer, star 2", 200000, 20000000, 0, true, 218928, 20030906, 44804},
    // X + Z wraps past 2^31; m = 7 there.
    {"wrapping cell, star", 2147400000, 0, 2145400000, true, 2147410928, -11308, 2145414332},
    {"wrapping cell, none", 2147400000, 0, 2147400000, false, 2147444848, 3569, 2147386576},
    {"negative wrapping cell", -2147400000, -100000, -2114700000, true, -2147350704, -45543, -2114653801},
};

class star_lattice : public ::testing::Test {
  protected:
    // star_in_cell, nearest_star_target and locate_star leave results in shared globals. Resetting
    // before each test keeps one test's leftovers from satisfying another's checks.
    void SetUp() override { reset_galaxy_state(); }
};

TEST_F(star_lattice, mul_hi_lo_sum_adds_the_halves_of_the_product)
{
    // Expected value = high 32 bits + low 32 bits of the 64-bit product, wrapped to int32.
    // INT32_MIN squared is 2^62: hi 2^30, lo 0, sum 1 << 30.
    struct {
        int32_t p, q, expected;
    } cases[] = {
        {2, 3, 6},
        {-1, 1, -2},             // 0xFFFFFFFF + 0xFFFFFFFF wraps
        {0x10000, 0x10000, 1},   // 2^32: hi 1, lo 0
        {100000, 100000, 1410065410}, // 1e10 = 2 * 2^32 + 1410065408
        {INT32_MIN, INT32_MIN, 1 << 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mul_hi_lo_sum(c.p, c.q), c.expected) << c.p << " * " << c.q;
}

TEST_F(star_lattice, cells_hold_the_stars_of_the_hash_and_mask)
{
    // ASSERT_TRUE requires star_hash to give a candidate for every row, rejected ones included;
    // only star_in_cell applies the density mask.
    for (const cell_case& c : cell_cases) {
        int32_t sx, sy, sz;
        ASSERT_TRUE(star_hash(c.cx, c.cy, c.cz, sx, sy, sz)) << c.what;
        EXPECT_EQ(sx, c.sx) << c.what;
        EXPECT_EQ(sy, c.sy) << c.what;
        EXPECT_EQ(sz, c.sz) << c.what;
        // found_star_x is cleared so the check below fails if star_in_cell reports a star without
        // writing its position.
        found_star_x = 0;
        EXPECT_EQ(star_in_cell(c.cx, c.cy, c.cz), c.star ? 1 : 0) << c.what;
        if (c.star) {
            EXPECT_EQ(found_star_x, c.sx) << c.what;
            EXPECT_EQ(found_star_y, c.sy) << c.what;
            EXPECT_EQ(found_star_z, c.sz) << c.what;
            EXPECT_EQ(found_cell_x, c.cx) << c.what;
            EXPECT_EQ(found_cell_y, c.cy) << c.what;
            EXPECT_EQ(found_cell_z, c.cz) << c.what;
        }
    }
}

TEST_F(star_lattice, density_exponent_grows_away_from_the_axis_and_the_plane)
{
    EXPECT_EQ(star_density_exponent(0, 0, 0), 0);
    EXPECT_EQ(star_density_exponent(0, 20000000, 0), 1);   // 6e8 * 2.5e-9 = 1.5
    EXPECT_EQ(star_density_exponent(0, -20000000, 0), 1);  // |Y|
    EXPECT_EQ(star_density_exponent(400000000, 0, 0), 1);  // exactly 1.0
    EXPECT_EQ(star_density_exponent(300000000, 0, 400000000), 1); // 5e8
    // sqrt(2) x 2147400000 is about 3.037e9; times 2.5e-9 gives 7.59, which truncates to 7.
    EXPECT_EQ(star_density_exponent(2147400000, 0, 2147400000), 7);
    // The extreme corner: (3.04e9 + 6.44e10) * 2.5e-9 = 168.6.
    EXPECT_EQ(star_density_exponent(INT32_MIN + 48, INT32_MIN + 48, INT32_MIN + 48), 168);
}

TEST_F(star_lattice, mask_shifts_a_sixteen_bit_one)
{
    // m = 0: everything passes.
    EXPECT_TRUE(star_density_passes(0, 1, 2, 4));
    // m = 3: the low three bits of the 16-bit sum must be 0.
    EXPECT_TRUE(star_density_passes(3, 8, 0, 0));
    // 4 is binary 100, so its bit 2 falls inside the low three bits and the sum is rejected.
    EXPECT_FALSE(star_density_passes(3, 4, 0, 0));
    // Only the low 16 bits of the sum count.
    EXPECT_TRUE(star_density_passes(3, 0x10000, 0, 0));
    // m = 15 and beyond: only a 16-bit sum of 0 passes.
    for (int32_t m : {15, 16, 20, 31}) {
        // 0x30000 has zero low 16 bits and passes at every m here. 0x8000 and 1 are nonzero in the
        // low 16 bits and fail from m = 15 up.
        EXPECT_TRUE(star_density_passes(m, 0x30000, 0, 0)) << m;
        EXPECT_FALSE(star_density_passes(m, 0x8000, 0, 0)) << m;
        EXPECT_FALSE(star_density_passes(m, 1, 0, 0)) << m;
    }
    // The shift count is taken modulo 32: m = 32 lets everything through.
    EXPECT_TRUE(star_density_passes(32, 1, 0, 0));
    // 33 acts as 1, so an odd sum fails.
    EXPECT_FALSE(star_density_passes(33, 1, 0, 0));
}

TEST_F(star_lattice, locate_finds_a_star_exactly_at_its_position)
{
    for (const cell_case& c : cell_cases) {
        if (!c.star)
            continue;
        // The outputs start at values no row holds, so a 0 return that skips writing them is
        // caught.
        int32_t cx = 1, cy = 2, cz = 3;
        EXPECT_EQ(locate_star(c.sx, c.sy, c.sz, &cx, &cy, &cz), 0) << c.what;
        EXPECT_EQ(cx, c.cx) << c.what;
        EXPECT_EQ(cy, c.cy) << c.what;
        EXPECT_EQ(cz, c.cz) << c.what;
    }
}

TEST_F(star_lattice, locate_reports_an_imaginary_star_at_a_rejected_candidate)
{
    int32_t cx = 1, cy = 2, cz = 3;
    // The rejected candidate of the "thin layer, odd sum" row: the point sits exactly where a star
    // would be, so the result is -2 rather than -1, and no cell is reported.
    EXPECT_EQ(locate_star(150000, 20070323, -3540, &cx, &cy, &cz), -2);
    EXPECT_EQ(cx, CELL_UNKNOWN);
    EXPECT_EQ(cy, CELL_UNKNOWN);
    EXPECT_EQ(cz, CELL_UNKNOWN);
}

TEST_F(star_lattice, locate_refuses_points_without_a_star)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        const char* what;
        double x, y, z;
    } cases[] = {
        {"next to a star", -50001, -50000, -50000},
        {"a fraction off", -50000.5, -50000, -50000},
        {"not a number", nan, -50000, -50000},
        {"infinite", -50000, inf, -50000},
        {"minus infinity", -50000, -50000, -inf},
        {"far outside 32 bits", 1e300, 0, 0},
        {"just past 32 bits", 4294967296.0 - 50000, -50000, -50000},
    };
    for (const auto& c : cases) {
        int32_t cx = 1, cy = 2, cz = 3;
        EXPECT_EQ(locate_star(c.x, c.y, c.z, &cx, &cy, &cz), -1) << c.what;
        EXPECT_EQ(cx, CELL_UNKNOWN) << c.what;
        EXPECT_EQ(cy, CELL_UNKNOWN) << c.what;
        EXPECT_EQ(cz, CELL_UNKNOWN) << c.what;
    }
}

TEST_F(star_lattice, negative_points_are_covered_despite_truncating_the_block_start)
{
    // (-25712 - 500000) / 100000 = -5.26 truncates to -5: the block starts
    // at -400000, one cell higher than floor division would put it, and
    // still reaches the point's cells.
    int32_t cx, cy, cz;
    EXPECT_EQ(locate_star(-25712, -145550, -279963, &cx, &cy, &cz), 0);
    EXPECT_EQ(cx, -100000);
    // For z the block base is trunc(-7.8) = -7, so cells run from -600000 to 300000 and include
    // -300000.
    EXPECT_EQ(cz, -300000);
}

TEST_F(star_lattice, nearest_star_snaps_within_the_squared_limit)
{
    // The star of cell (100000, 0, 0) sits at (150000, 70323, -15).
    EXPECT_EQ(nearest_star_target(150500, 70323, -15), 250000.0);
    EXPECT_EQ(remote_target_x, 150000);
    EXPECT_EQ(remote_target_y, 70323);
    EXPECT_EQ(remote_target_z, -15);
    EXPECT_EQ(remote_cell_x, 100000);
    EXPECT_EQ(remote_cell_y, 0);
    EXPECT_EQ(remote_cell_z, 0);
    EXPECT_EQ(remote_target_kind, 1);
    EXPECT_STREQ(status_line_long, "TGT FIXED");

    // Reset so the checks below see only the failing call's effect, not the earlier success.
    reset_galaxy_state();
    // 600 away squares to 360000, past the limit, so -1 and no target.
    EXPECT_EQ(nearest_star_target(150600, 70323, -15), -1);
    EXPECT_EQ(remote_target_y, 100000000) << "nothing changes";
    EXPECT_EQ(remote_cell_x, CELL_UNKNOWN);

    // 588 away: 345744 is within 346411; 589: 346921 is not.
    EXPECT_EQ(nearest_star_target(150000, 70323 + 588, -15), 345744.0);
    reset_galaxy_state();
    EXPECT_EQ(nearest_star_target(150000, 70323 + 589, -15), -1);
}

TEST_F(star_lattice, nearest_star_refuses_non_finite_points)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(nearest_star_target(nan, nan, nan), -1);
    EXPECT_EQ(nearest_star_target(std::numeric_limits<double>::infinity(), 0, 0), -1);
    // A refused point must not set a cell.
    EXPECT_EQ(remote_cell_x, CELL_UNKNOWN);
}

// A second reading of the hash and the mask, to compare whole blocks.
bool reference_star(int64_t X, int64_t Y, int64_t Z, int64_t& sx, int64_t& sy, int64_t& sz)
{
    // Reduces a 64-bit value to signed 32 bits, so every step wraps as 32-bit arithmetic would.
    auto w = [](int64_t v) { return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))); };
    auto mix = [&](int64_t p, int64_t q) {
        // Inputs are already in int32 range, so the product fits 64 bits. The hi + lo sum then
        // matches mul_hi_lo_sum.
        uint64_t product = static_cast<uint64_t>(p * q);
        return w(static_cast<int64_t>((product >> 32) + (product & 0xFFFFFFFF)));
    };
    // Each coordinate adds the low 17 bits of a hash to the cell corner minus 50000. At the origin
    // s = 0 gives -50000 on every axis. A zero coordinate means no candidate.
    int64_t s = w(X + Z);
    sx = w((s & 0x1FFFF) + X - 50000);
    if (!sx)
        return false;
    // h1 feeds both sy and, through s + h1, sz, so each coordinate depends on the ones before it.
    int64_t h1 = mix(sx, s);
    sy = w((h1 & 0x1FFFF) + Y - 50000);
    if (!sy)
        return false;
    sz = w((mix(sy, w(s + h1)) & 0x1FFFF) + Z - 50000);
    if (!sz)
        return false;
    double x = static_cast<double>(X), z = static_cast<double>(Z);
    // Same exponent as star_density_exponent: (distance from the Y axis + 30 |Y|) x 2.5e-9,
    // truncated.
    int m = static_cast<int>((std::sqrt(x * x + z * z) + 30 * std::fabs(static_cast<double>(Y))) * 2.5e-9);
    int64_t sum16 = (sx + sy + sz) & 0xFFFF;
    // The mask keeps the low m bits (m < 16 in this block).
    return (sum16 & ((int64_t(1) << m) - 1)) == 0;
}

TEST_F(star_lattice, a_starfield_sized_block_agrees_with_a_second_reading)
{
    int stars = 0;
    // Y from 19e6 to 21e6 gives 30|Y| x 2.5e-9 between 1.425 and 1.575. X and Z add under 0.006,
    // so m = 1 in all 18081 cells.
    for (int32_t X = -2000000; X <= 2000000; X += 100000)
        for (int32_t Y = 19000000; Y <= 21000000; Y += 100000)
            for (int32_t Z = -1000000; Z <= 1000000; Z += 100000) {
                int64_t sx, sy, sz;
                bool expected = reference_star(X, Y, Z, sx, sy, sz);
                // ASSERT stops at the first differing cell instead of flooding the log.
                ASSERT_EQ(star_in_cell(X, Y, Z), expected ? 1 : 0) << X << ' ' << Y << ' ' << Z;
                stars += expected;
            }
    // About half of the 41 * 21 * 21 candidates survive a one-bit mask.
    EXPECT_GT(stars, 8000);
    EXPECT_LT(stars, 10100);
}

// The lookup read literally: every one of the 1000 cells in X, Y, Z order.
int32_t literal_locate(double x, double y, double z, int32_t& cx, int32_t& cy, int32_t& cz)
{
    // The block start truncates toward zero, like the lookup (see the negative-point test above).
    auto base = [](double v) { return static_cast<int64_t>(std::trunc((v - 500000) / 100000)) * 100000; };
    bool found = false;
    double best = 0;
    int64_t bx = 0, by = 0, bz = 0, fx = 0, fy = 0, fz = 0;
    // 10 x 10 x 10 cells above the base. A strict < keeps the first of equally near stars in this
    // order.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 10; ++b)
            for (int c = 1; c <= 10; ++c) {
                int64_t X = base(x) + a * 100000, Y = base(y) + b * 100000, Z = base(z) + c * 100000;
                int64_t sx, sy, sz;
                int32_t hx, hy, hz;
                if (!star_hash(int32_t(X), int32_t(Y), int32_t(Z), hx, hy, hz))
                    continue;
                bool star = reference_star(X, Y, Z, sx, sy, sz);
                // A rejected candidate exactly at the point returns -2 at once, even if a real
                // star was already found earlier in the scan.
                if (!star) {
                    if (sx == x && sy == y && sz == z)
                        return -2;
                    continue;
                }
                double d = (sx - x) * (sx - x) + (sy - y) * (sy - y) + (sz - z) * (sz - z);
                if (!found || d < best)
                    found = true, best = d, bx = sx, by = sy, bz = sz, fx = X, fy = Y, fz = Z;
            }
    // Success only when the nearest real star sits exactly on the point; a nearby star is not
    // enough.
    if (found && bx == x && by == y && bz == z) {
        cx = int32_t(fx), cy = int32_t(fy), cz = int32_t(fz);
        return 0;
    }
    return -1;
}

TEST_F(star_lattice, locate_agrees_with_a_literal_scan_at_every_candidate_of_a_block)
{
    int results[3] = {};
    for (int32_t X = -500000; X <= 500000; X += 100000)
        for (int32_t Y = 19500000; Y <= 20500000; Y += 100000)
            for (int32_t Z = -500000; Z <= 500000; Z += 100000) {
                int32_t sx, sy, sz;
                if (!star_hash(X, Y, Z, sx, sy, sz))
                    continue;
                // off 0 probes the candidate itself (0 or -2). off 1 probes the point beside it,
                // normally -1 unless another star happens to sit there.
                for (int32_t off : {0, 1}) {
                    int32_t ex = 0, ey = 0, ez = 0, cx = 0, cy = 0, cz = 0;
                    int32_t expected = literal_locate(sx + off, sy, sz, ex, ey, ez);
                    ASSERT_EQ(locate_star(sx + off, sy, sz, &cx, &cy, &cz), expected) << X << ' ' << Y << ' ' << Z;
                    if (expected == 0) {
                        EXPECT_EQ(cx, ex);
                        EXPECT_EQ(cy, ey);
                        EXPECT_EQ(cz, ez);
                    }
                    // Counts by outcome: index 0 found, 1 no star, 2 imaginary star.
                    ++results[-expected];
                }
            }
    EXPECT_GT(results[0], 100) << "stars found";
    EXPECT_GT(results[1], 100) << "no star";
    EXPECT_GT(results[2], 100) << "imaginary stars";
}

TEST(star_identity, multiplies_left_to_right_in_extended_precision)
{
    // Both cases fit the product over 1e15: 6e15 gives 6.0, and (-5e4)^3 = -1.25e14 gives -0.125.
    EXPECT_EQ(star_identity(100000, 200000, 300000), 6.0L);
    EXPECT_EQ(star_identity(-50000, -50000, -50000), -0.125L);
    // 1/3 is not exact; the extended product keeps more of it than doubles.
    long double v = star_identity(100000.0 / 3, 300000, 100000);
    EXPECT_NEAR(static_cast<double>(v), 1.0, 1e-15);
}

} // namespace
