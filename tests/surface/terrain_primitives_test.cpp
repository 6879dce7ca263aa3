#include "surface/terrain_primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/random.h"
#include "surface/area_maps.h"
#include "surface/surface_fixture.h"

namespace {

using primitives_test = surface_maps_test;

int64_t heightmap_sum()
{
    int64_t sum = 0;
    for (int32_t k = 0; k < 40000; ++k)
        sum += grid_a[k];
    return sum;
}

TEST_F(primitives_test, hill_folds_a_peak_past_127_back_down_and_otherwise_holds_at_the_limit)
{
    // cos(0) * 50 on 100 is 150: folded to 254 - 150.
    cell(50, 50) = 100;
    add_hill(50, 50, 10, 50.0f, 0.0f, 1);
    EXPECT_EQ(cell(50, 50), 104);

    // Without fold the limit caps it.
    cell(120, 120) = 100;
    add_hill(120, 120, 10, 50.0f, 120.0f, 0);
    EXPECT_EQ(cell(120, 120), 120);
}

TEST_F(primitives_test, hill_is_a_cosine_disc_and_leaves_the_rim_and_corners_alone)
{
    // Radius 10: k = 10 / (pi/2); at d = 5 the bump is cos(pi/4) * 40 = 28.28.
    // At d = 10 the cosine is just below 0 and the cell is not touched, even
    // though limit 0 would otherwise flatten it; the corners of the square
    // lie beyond the disc.
    cell(40, 60) = 7;  // d = 10 to the left
    cell(41, 51) = 9;  // d = sqrt(81 + 81), outside the disc
    cell(45, 60) = 3;  // d = 5
    add_hill(50, 60, 10, 40.0f, 200.0f, 0);
    EXPECT_EQ(cell(40, 60), 7);
    EXPECT_EQ(cell(41, 51), 9);
    EXPECT_EQ(cell(45, 60), 31);   // 3 + 28.28
    EXPECT_EQ(cell(50, 60), 40);   // the top
    EXPECT_EQ(cell(50, 55), 28);   // d = 5 upward, on 0
    EXPECT_EQ(cell(53, 64), 28);   // d = 5 on the diagonal 3-4-5
    EXPECT_EQ(cell(60, 60), 0);    // x + radius is outside the square
}

TEST_F(primitives_test, hill_past_an_edge_is_clipped_cell_by_cell)
{
    // The same hill at a corner and in the middle: the cells inside the map
    // match, and nothing else is written (no wrap into the previous row).
    add_hill(100, 100, 6, 60.0f, 127.0f, 0);
    std::vector<uint8_t> middle(grid_a, grid_a + 40000);
    fill_heights(0);
    add_hill(0, 0, 6, 60.0f, 127.0f, 0);
    int64_t expected = 0;
    for (int32_t j = 0; j < 6; ++j) {
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(cell(i, j), middle[(100 + j) * 200 + 100 + i]) << i << "," << j;
            expected += cell(i, j);
        }
    }
    EXPECT_EQ(heightmap_sum(), expected);

    fill_heights(0);
    add_hill(199, 199, 6, 60.0f, 127.0f, 0);
    expected = 0;
    for (int32_t j = 194; j < 200; ++j) {
        for (int32_t i = 194; i < 200; ++i) {
            EXPECT_EQ(cell(i, j), middle[(j - 99) * 200 + (i - 99)]) << i << "," << j;
            expected += cell(i, j);
        }
    }
    EXPECT_EQ(heightmap_sum(), expected);
}

TEST_F(primitives_test, every_hill_cell_takes_the_cosine_of_its_own_distance)
{
    // The hill read cell by cell: k = radius / (pi / 2), b = cos(d / k) x
    // height in double, skipped below 0, then fold or limit, truncated.
    // Centres in the middle, at the edges and off the grid, small and huge
    // radii, over uneven ground, with and without fold.
    struct hill {
        int16_t x, z;
        uint16_t radius;
        float height, limit;
        uint8_t fold;
    };
    const hill hills[] = {
        {100, 100, 200, 90.5f, 0, 1}, {37, 150, 41, 60.25f, 0, 1},    {0, 199, 70, 33.0f, 80.0f, 0},
        {-1, 5, 30, 50.0f, 127.0f, 0}, {250, 100, 120, 70.0f, 0, 1},   {120, -60, 100, 25.0f, 0, 1},
        {199, 0, 1, 9.0f, 0, 1},       {-300, 100, 400, 40.0f, 0, 1},  {100, 100, 3000, 20.0f, 0, 1},
        {5, 5, 0, 50.0f, 0, 1},        {150, 30, 17, 127.0f, 60.0f, 0}, {60, 60, 65535, 10.0f, 0, 1},
    };
    std::vector<uint8_t> ground(40000);
    for (int32_t k = 0; k < 40000; ++k)
        ground[k] = static_cast<uint8_t>((k * 37 + k / 200 * 11) % 128);
    for (const hill& c : hills) {
        std::copy(ground.begin(), ground.end(), grid_a);
        add_hill(c.x, c.z, c.radius, c.height, c.limit, c.fold);
        double k = c.radius / 1.5707963267949;
        for (int32_t j = 0; j < 200; ++j) {
            for (int32_t i = 0; i < 200; ++i) {
                uint8_t was = ground[j * 200 + i];
                uint8_t expected = was;
                bool in_square = i >= c.x - c.radius && i < c.x + c.radius && j >= c.z - c.radius &&
                                 j < c.z + c.radius;
                if (in_square) {
                    double d = std::sqrt(double(i - c.x) * (i - c.x) + double(j - c.z) * (j - c.z));
                    double b = std::cos(d / k) * c.height;
                    if (b >= 0) {
                        double v = was + b;
                        if (c.fold && v > 127)
                            v = 254 - v;
                        if (!c.fold && v > c.limit)
                            v = c.limit;
                        expected = static_cast<uint8_t>(static_cast<int64_t>(std::trunc(v)));
                    }
                }
                ASSERT_EQ(cell(i, j), expected) << c.x << "," << c.z << " r " << c.radius << " at " << i << ","
                                                << j;
            }
        }
    }
}

TEST_F(primitives_test, smoothing_means_each_2x2_block_with_neighbours_not_yet_smoothed)
{
    cell(0, 0) = 4;
    cell(1, 0) = 8;
    cell(0, 1) = 12; // index 200: also the right neighbour of (199, 0)
    cell(1, 1) = 16;
    grid_a[39798] = 200; // first cell left alone
    grid_a[39999] = 77;
    smooth_heightmap(0);
    EXPECT_EQ(cell(0, 0), 4);

    smooth_heightmap(1);
    EXPECT_EQ(cell(0, 0), 10);         // (4 + 8 + 12 + 16) / 4
    EXPECT_EQ(cell(1, 0), 6);          // (8 + 0 + 16 + 0) / 4, with the old 8
    EXPECT_EQ(cell(199, 0), 3);        // (0 + 12 + 0 + 0) / 4
    EXPECT_EQ(cell(0, 1), 7);          // (12 + 16 + 0 + 0) / 4, row 1 still old
    EXPECT_EQ(grid_a[39797], 50);      // reads 39798 before it would change
    EXPECT_EQ(grid_a[39798], 200);
    EXPECT_EQ(grid_a[39999], 77);
}

TEST_F(primitives_test, base_relief_flattens_below_the_threshold_and_shifts_the_rest)
{
    struct row {
        int16_t range;
        int8_t offset;
    };
    for (row r : {row{25, -20}, row{25, 20}, row{25, 0}, row{200, 100}, row{-4, 20}}) {
        library_srand(4321);
        make_base_heightmap(r.range, 0, r.offset);
        reference_draws ref(4321);
        for (int32_t k = 0; k < 40000; ++k) {
            int32_t v = static_cast<uint8_t>(ref.below(r.range));
            int32_t expected;
            if (v < std::abs(r.offset))
                expected = 0;
            else
                expected = std::min((v + r.offset) % 256, 127);
            ASSERT_EQ(grid_a[k], expected) << "range " << r.range << " offset " << int(r.offset) << " cell " << k;
        }
        EXPECT_EQ(library_random_state, ref.state);
    }
}

TEST_F(primitives_test, base_relief_smooths_before_the_threshold)
{
    // The whole map is replaced: range 1 draws only zeros.
    fill_heights(90);
    library_srand(1);
    make_base_heightmap(1, 3, 0);
    EXPECT_EQ(heightmap_sum(), 0);
    // One pass: a cell is the mean of its block's draws.
    library_srand(99);
    make_base_heightmap(64, 1, 0);
    reference_draws ref(99);
    std::vector<int32_t> raw(40000);
    for (auto& v : raw)
        v = ref.below(64);
    EXPECT_EQ(cell(0, 0), (raw[0] + raw[1] + raw[200] + raw[201]) / 4);
    EXPECT_EQ(cell(5, 7), (raw[1405] + raw[1406] + raw[1605] + raw[1606]) / 4);
}

TEST_F(primitives_test, crater_is_a_ring_wall_held_within_floor_and_ceiling)
{
    // Radius 4, depth 2: amp 8; d = 2 gives sin(pi/2) * 8 = 8, d = 1 gives
    // 5.66, d = sqrt 2 gives 7.17, the centre 0.
    std::vector<uint8_t> map(256 * 256 + 16, 10);
    add_crater(map.data(), 100, 100, 4, 255, 2.0f, 1.0f, 256);
    auto at = [&](int32_t i, int32_t j) { return map[j * 256 + i]; };
    EXPECT_EQ(at(100, 100), 10);
    EXPECT_EQ(at(101, 100), 15);
    EXPECT_EQ(at(102, 100), 18);
    EXPECT_EQ(at(101, 101), 17);
    EXPECT_EQ(at(96, 100), 10);  // the rim: sin(pi) is ~1e-16
    EXPECT_EQ(at(96, 96), 10);   // corner beyond the radius
    EXPECT_EQ(at(98, 97), 12);   // d = sqrt 13: sin(0.90 pi) * 8 = 2.44

    // Power 2 squares the profile; the ceiling holds it.
    std::fill(map.begin(), map.end(), 10);
    add_crater(map.data(), 100, 100, 4, 70, 2.0f, 2.0f, 256);
    EXPECT_EQ(at(102, 100), 70); // 10 + 64 held at 70
    EXPECT_EQ(at(101, 101), 61); // 10 + 7.17^2 = 10 + 51.4
    EXPECT_EQ(at(100, 100), 10);

    // A negative radius digs a trench, held at 0.
    std::fill(map.begin(), map.end(), 5);
    add_crater(map.data(), 100, 100, -4, 255, 2.0f, 1.0f, 256);
    EXPECT_EQ(at(102, 100), 0);  // 5 - 8
    EXPECT_EQ(at(100, 100), 5);
}

TEST_F(primitives_test, crater_amplitude_keeps_the_radius_times_depth_product_unrounded)
{
    // At d = r / 2 the angle is 3.14159265358979 / 2, within 2e-15 of a
    // right angle, so the sine is exactly 1 and the texel gains the whole
    // amplitude. The depths are single-precision constants:
    //   0.35f = 0.349999994039535522..., 0.15f = 0.150000005960464478...
    // so 20 x 0.35f = 6.99999988079..., 40 x 0.35f = 13.99999976158...,
    // -20 x 0.15f = -3.00000011920...; each lies just short of (or past) a
    // whole number that it would round onto in single precision.
    struct crater_case {
        int16_t radius;
        float depth;
        uint8_t crest;
    } cases[] = {
        {20, 0.35f, 16 + 6},   // not 16 + 7
        {40, 0.35f, 16 + 13},  // not 16 + 14
        {-20, 0.15f, 12},      // 16 - 3.0000001 = 12.9999999 truncates to 12, not 13
    };
    for (const crater_case& c : cases) {
        std::vector<uint8_t> map(256 * 256, 16);
        add_crater(map.data(), 128, 128, c.radius, 31, c.depth, 1.0f, 256);
        auto at = [&](int32_t i, int32_t j) { return map[j * 256 + i]; };
        const int32_t h = std::abs(c.radius) / 2;
        // Every texel at distance r / 2: on the axes, and on 3-4-5 (6-8-10,
        // 12-16-20) diagonals.
        const int32_t a = h * 3 / 5, b = h * 4 / 5;
        const int32_t offsets[][2] = {{h, 0}, {-h, 0}, {0, h}, {0, -h}, {a, b}, {-a, b}, {a, -b}, {-a, -b},
                                      {b, a}, {-b, a}, {b, -a}, {-b, -a}};
        for (const auto& o : offsets)
            EXPECT_EQ(at(128 + o[0], 128 + o[1]), c.crest) << c.radius << " at " << o[0] << "," << o[1];
    }
}

TEST_F(primitives_test, crater_past_an_edge_is_clipped_and_does_not_spill_into_the_next_row)
{
    std::vector<uint8_t> middle(256 * 256, 20);
    add_crater(middle.data(), 128, 128, 9, 255, 1.5f, 1.0f, 256);
    std::vector<uint8_t> edge(256 * 256 + 16, 20);
    add_crater(edge.data(), 255, 0, 9, 255, 1.5f, 1.0f, 256);
    for (int32_t j = 0; j < 256; ++j) {
        for (int32_t i = 0; i < 256; ++i) {
            uint8_t expected = 20;
            if (i >= 246 && j < 9)
                expected = middle[(128 + j) * 256 + (128 + i - 255)];
            ASSERT_EQ(edge[j * 256 + i], expected) << i << "," << j;
        }
    }
    for (int32_t k = 65536; k < 65552; ++k)
        EXPECT_EQ(edge[k], 20);
}

// Expected walk positions come from the reference draws: x then z each step.
struct walk_replay {
    reference_draws ref;
    int32_t px, pz;
    walk_replay(uint16_t seed, int32_t side) : ref(seed)
    {
        px = ref.below(side);
        pz = ref.below(side);
    }
    uint16_t step(int32_t dx, int32_t dz, int32_t side)
    {
        px += dx + ref.below(3);
        pz += dz + ref.below(3);
        return static_cast<uint16_t>(pz * side + px);
    }
};

TEST_F(primitives_test, random_walk_halves_cells_and_walks_off_the_right_edge_onto_the_next_row)
{
    // dx 5 drifts 6 columns a step, so the walk soon leaves column 255 and
    // comes back in on the following row.
    std::vector<uint8_t> map(65536 + 16, 128);
    std::vector<uint8_t> expected = map;
    library_srand(777);
    carve_random_walk(map.data(), 120, 5, -1, 256);
    walk_replay walk(777, 256);
    bool wrapped = false;
    for (int s = 0; s < 120; ++s) {
        uint16_t idx = walk.step(5, -1, 256);
        wrapped |= walk.px > 255;
        if (idx != 0)
            expected[idx] = static_cast<uint8_t>(expected[idx] >> 1);
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(map, expected);
    EXPECT_EQ(library_random_state, walk.ref.state); // 2 + 2 draws a step
}

TEST_F(primitives_test, random_walk_on_the_heightmap_skips_indices_past_the_grid)
{
    // dz 9 runs the walk off the bottom within a few dozen steps; those
    // indices (40000..65535 after the 16-bit wrap) are not written.
    fill_heights(100);
    library_srand(31);
    carve_random_walk(grid_a, 200, 0, 9, 200);
    walk_replay walk(31, 200);
    std::vector<uint8_t> expected(40000, 100);
    int skipped = 0;
    for (int s = 0; s < 200; ++s) {
        uint16_t idx = walk.step(0, 9, 200);
        if (idx == 0 || idx >= 40000)
            ++skipped;
        else
            expected[idx] = static_cast<uint8_t>(expected[idx] >> 1);
    }
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(std::vector<uint8_t>(grid_a, grid_a + 40000), expected);
    EXPECT_EQ(grid_b[0], 0); // the next buffer is untouched
}

TEST_F(primitives_test, furrow_sets_a_cross_of_cells_to_the_drifting_level_and_keeps_inside_the_map)
{
    // A 12 x 12 map with canaries behind it; the walk drifts -1 per step on
    // average from wherever it starts, so it meets the guards.
    constexpr int32_t side = 12;
    for (uint16_t seed : {5, 6, 7, 8, 9}) {
        std::vector<uint8_t> map(side * side + 32, 90);
        for (int32_t k = 0; k < side * side; ++k)
            map[k] = static_cast<uint8_t>(40 + k % 50);
        std::vector<uint8_t> expected = map;
        library_srand(seed);
        cut_random_furrow(map.data(), 60, -1, -1, side);

        reference_draws ref(seed);
        int32_t px = ref.below(side);
        int32_t pz = ref.below(side);
        int32_t offset = ref.below(25) - 50;
        int32_t spread = ref.below(10) + 2;
        for (int s = 0; s < 60; ++s) {
            px += -1 + ref.below(3);
            pz += -1 + ref.below(3);
            offset += ref.below(spread) - spread / 2;
            int32_t idx = static_cast<uint16_t>(pz * side + px);
            if (idx < 1 || idx > side * side - 2)
                continue;
            int32_t v = std::clamp(expected[idx] + offset, 0, 127);
            expected[idx] = static_cast<uint8_t>(v);
            if (idx > side)
                expected[idx - side] = static_cast<uint8_t>(v);
            expected[idx - 1] = static_cast<uint8_t>(v);
            if (idx < side * side - side)
                expected[idx + side] = static_cast<uint8_t>(v);
            expected[idx + 1] = static_cast<uint8_t>(v);
        }
        EXPECT_EQ(map, expected) << "seed " << seed;
        for (int32_t k = side * side; k < side * side + 32; ++k)
            EXPECT_EQ(map[k], 90);
        EXPECT_EQ(library_random_state, ref.state);
    }
}

TEST_F(primitives_test, rays_draw_once_per_single_precision_angle_below_two_pi)
{
    // step = (float)(2 pi / rays), summed in float: 6 steps of 1.0471976f
    // come to 6.2831855f, above 2 pi, but the sum after five lands below it,
    // and so on. Worked out in single precision: 3 -> 3, 6 -> 7, 7 -> 8,
    // 12 -> 13 angles, each one random draw.
    struct row {
        int16_t rays;
        int draws;
    };
    std::vector<uint8_t> map(256 * 256, 0);
    for (row r : {row{3, 3}, row{6, 7}, row{7, 8}, row{12, 13}, row{1, 1}, row{0, 0}, row{-3, 0}}) {
        library_srand(55);
        draw_radial_rays(map.data(), 128, 128, 10, 50, r.rays, 0, 256);
        reference_draws ref(55);
        ref.skip(r.draws);
        EXPECT_EQ(library_random_state, ref.state) << r.rays << " rays";
    }
    // max_len 0: every ray is shorter than 1 and nothing is drawn.
    EXPECT_EQ(std::count(map.begin(), map.end(), 0), 65536);
}

TEST_F(primitives_test, a_ray_runs_from_its_tip_at_start_toward_start_plus_delta_at_the_centre)
{
    // One ray (angle 0, along +x) from (100, 50). Seed 2024 draws 12794
    // first: R(1000) = 390, so len = 200 * 0.39 = 78 and inc = 90 / 78. The
    // tip t = 78 lands on column 178 with 10; t = 1, the 78th cell, on
    // column 101 with 10 + 77 * 90 / 78 = 98.8; t = 0 is not drawn.
    std::vector<uint8_t> map(256 * 256, 0);
    library_srand(2024);
    draw_radial_rays(map.data(), 100, 50, 10, 90, 1, 200, 256);
    const uint8_t* row = &map[50 * 256];
    EXPECT_EQ(row[179], 0);
    EXPECT_EQ(row[178], 10);
    EXPECT_EQ(row[177], 11); // 10 + 1.15
    EXPECT_EQ(row[101], 98);
    EXPECT_EQ(row[100], 0);
    int32_t written = 0;
    for (int32_t k = 0; k < 65536; ++k)
        written += map[k] != 0;
    EXPECT_EQ(written, 78);
}

TEST_F(primitives_test, rays_never_write_row_or_column_0)
{
    std::vector<uint8_t> map(256 * 256, 0);
    library_srand(3);
    draw_radial_rays(map.data(), 0, 0, 200, 10, 12, 40, 256);
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(map[i], 0);
        EXPECT_EQ(map[i * 256], 0);
    }
}

TEST_F(primitives_test, average_of_a_uniform_square_is_slightly_below_its_value)
{
    // 4 r^2 v / (4 r^2 + 1): r 2, v 100 gives 1600 / 17 = 94.
    for (int32_t j = 48; j < 52; ++j)
        for (int32_t i = 18; i < 22; ++i)
            cell(i, j) = 100;
    EXPECT_EQ(average_height(20, 50, 2), 94);
    // A cell just outside the square does not count.
    cell(22, 50) = 250;
    cell(20, 52) = 250;
    EXPECT_EQ(average_height(20, 50, 2), 94);
    cell(18, 48) = 117; // +17 in the sum
    EXPECT_EQ(average_height(20, 50, 2), 95);
}

} // namespace
