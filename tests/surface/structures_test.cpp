/*
 * Checks build_area_structures and place_structures against a separate replay of the library
 * random sequence (reference_draws) on a 200 x 200 area, where grid_a holds heights and grid_b
 * object marks, with 64 on every structure cell. The fixture starts each case on a flat, lifeless
 * planet at structure level 0; each test then changes the seed, system identity, target, terrain
 * or codes, runs the code, and replays the same draws in the same order to predict counts, grids
 * and the final random state. The replay only holds if library_srand and reference_draws get the
 * same seed and skip exactly the draws the code makes first, so draw order matters throughout.
 */
#include "surface/structures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "galaxy/biomes.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "surface/area_maps.h"
#include "surface/surface_fixture.h"
#include "surface/surface_palette.h"
#include "surface/surface_generator.h"
#include "surface/terrain_renderer.h"
#include "surface/surface_state.h"
#include "surface/terrain_primitives.h"

namespace {

// Planet seeds whose structure level is 0, 1, 3, 5 and 6, worked out with
// a separate reading of the level: 42 discarded fast draws, then eight
// (fast_random(1023) + 1) less 4192, over 364, less 3.
constexpr int32_t LEVEL_0_SEED = 1;
constexpr int32_t LEVEL_1_SEED = 232;
constexpr int32_t LEVEL_3_SEED = 1588;
constexpr int32_t LEVEL_5_SEED = 84628;
constexpr int32_t LEVEL_6_SEED = 1656654729;

// flat_average and every expected height in the kind-by-kind test are worked out from this ground
// height.
constexpr uint8_t FLAT = 40;
// Differs from both 64 and 0, the two mark values structures write, so any cell the code marks or
// clears shows up in grid_b.
constexpr uint8_t SOME_OBJECTS = 0x07;

// A flat area of height 40 with objects on every cell, a lifeless planet
// (type 5) as local target 3 of an ordinary system.
struct structures_test : surface_maps_test {
    // Tests call SetUp again between cases to put every global back, since the code under test
    // works on shared state.
    void SetUp() override
    {
        surface_maps_test::SetUp();
        fill_heights(FLAT);
        // 40000 is the 200 x 200 area, one byte per cell.
        std::memset(grid_b, SOME_OBJECTS, 40000);
        nearstar_identity = 1234.5;
        local_target = 3;
        // Every local target is type 5, so changing local_target alone keeps the body lifeless;
        // tests set one entry to 3 when they want structures placed.
        body_type.fill(5);
        // Lifeless ground in the tests' terms: it gets no structure count, so no count draws come
        // before a level's own draws.
        terrain_type = 16 + 5;
        planet_seed_base = LEVEL_0_SEED;
        area_seed = 4711;
        life_level = 5;
        settled_area = 0;
        area_pressure = 0.25f;
        landing_longitude = 100;
        landing_latitude = 30;
        // place_structures adds to these counts rather than setting them, which the 60-seed tower
        // test relies on to total its seeds.
        std::memset(structures_built, 0, sizeof structures_built);
    }
    static std::vector<uint8_t> heights() { return {grid_a, grid_a + 40000}; }
    static std::vector<uint8_t> objects() { return {grid_b, grid_b + 40000}; }
    // Sums the counts of all six kinds, so a test can compare against count x factor without
    // knowing which kinds were picked.
    static int32_t built_total()
    {
        int32_t n = 0;
        for (int32_t c : structures_built)
            n += c;
        return n;
    }
};

// average_height over a flat square of side 2r: 4r^2 v / (4r^2 + 1).
int32_t flat_average(int32_t r) { return 4 * r * r * FLAT / (4 * r * r + 1); }

// The count a felisian plains area draws first: R(8), times R(2) + 3 when
// R(5) is 0.
int32_t plains_count(reference_draws& ref)
{
    // Example: R(8) = 5, then R(5) = 0 and R(2) = 1 gives 5 x 4 = 20; with R(5) not 0 the count
    // stays 5 and R(2) is never drawn.
    int32_t count = ref.below(8);
    if (ref.below(5) == 0)
        count *= ref.below(2) + 3;
    return count;
}

// Each row gives an identity and target, whether the system's own structures are placed, whether
// pressure is forced to 1, the kinds that may be built and the factor multiplying the plains
// count; the rows just off each key check that one unit of truncation already misses.
TEST_F(structures_test, special_systems_are_recognised_by_the_low_32_bits_of_their_scaled_identity)
{
    struct row {
        double identity;
        int8_t target;
        int8_t target_type;
        bool placed;
        bool pressure_set;
        std::vector<uint8_t> kinds; // the codes the system builds with
        uint16_t factor;
    };
    const std::vector<row> rows = {
        // identity x 10^6 truncates to -37828.
        {-0.0378285, 3, 5, true, true, {0, 1, 1, 2, 2, 3}, 3},
        // 4294929468.5: the truncation's low 32 bits read as -37828.
        {4294.9294685, 3, 5, true, true, {0, 1, 1, 2, 2, 3}, 3},
        {-0.0378295, 3, 5, false, false, {}, 0}, // -37829
        {-0.0378285, 2, 3, true, false, {3, 1, 4}, 1},
        {-0.0378285, 2, 5, false, false, {}, 0},
        // identity x 10^5 truncates to 1599551984.
        {15995.519845, 2, 5, true, false, {0, 1}, 2},
        {15995.519845, 3, 5, true, false, {2, 3, 4}, 2},
        {15995.519845, 6, 5, true, false, {3, 4}, 1},
        {15995.519845, 4, 5, false, false, {}, 0},
        {15995.519855, 2, 5, false, false, {}, 0}, // 1599551985
        // identity x 10^8 truncates to -11543634.
        {-0.115436345, 3, 5, true, false, {2, 4, 5}, 2},
        {-0.115436345, 2, 5, false, false, {}, 0},
        {-0.115436355, 3, 5, false, false, {}, 0}, // -11543635
    };
    // Guards against every expected total being 0, which would let the count checks pass without
    // anything being built.
    int32_t built_somewhere = 0;
    for (const row& r : rows) {
        SetUp();
        nearstar_identity = r.identity;
        local_target = r.target;
        // Sets only the chosen target's type; the fixture's fill leaves every other target at 5.
        body_type[static_cast<size_t>(r.target)] = r.target_type;
        // Plains, so that the structures of the system get a count.
        terrain_type = TERRAIN_PLAINS;
        // Listed kinds may still end up at 0, since the picks are random; only kinds outside a
        // row's list are required to stay at 0.
        build_area_structures();
        const char* what = r.placed ? "placed" : "missed";
        // A system with structures of its own has no life here; elsewhere
        // the level-0 planet leaves life as it was.
        EXPECT_EQ(life_level, r.placed ? 0 : 5) << r.identity << " target " << int(r.target) << " " << what;
        EXPECT_FLOAT_EQ(area_pressure, r.pressure_set ? 1.0f : 0.25f) << r.identity;
        // area_seed is cast to 16 bits as the code seeds with it; the count is multiplied by the
        // row's factor, e.g. 3 for the first system.
        reference_draws ref(static_cast<uint16_t>(area_seed));
        int32_t expected = r.placed ? plains_count(ref) * r.factor : 0;
        EXPECT_EQ(built_total(), expected) << r.identity << " target " << int(r.target);
        built_somewhere += expected;
        for (uint8_t kind = 0; kind < 6; ++kind) {
            bool listed = std::find(r.kinds.begin(), r.kinds.end(), kind) != r.kinds.end();
            if (!listed) {
                EXPECT_EQ(structures_built[kind], 0) << r.identity << " kind " << int(kind);
            }
        }
    }
    EXPECT_GT(built_somewhere, 0);
}

// This system's planet is lifeless here, so nothing is counted, yet the fixed block at these
// coordinates is still laid down and life is set to 0.
TEST_F(structures_test, the_third_system_walls_a_block_at_longitude_18_latitude_60)
{
    nearstar_identity = -0.115436345;
    landing_longitude = 18;
    landing_latitude = 60;
    // Lifeless ground: the system's placed structures get no count here.
    build_area_structures();
    EXPECT_EQ(built_total(), 0);
    EXPECT_EQ(life_level, 0);
    int32_t marked = 0;
    for (int32_t j = 0; j < 200; ++j) {
        for (int32_t i = 0; i < 200; ++i) {
            // The block spans columns 112..136 and rows 103..127, 25 cells each way, raised to
            // 127.
            bool inside = i >= 112 && i <= 136 && j >= 103 && j <= 127;
            // Marked lines are rows 104 and 105 and columns 114, 115, 131 and 132: 50 row cells
            // plus 100 column cells, less the 2 x 4 = 8 crossings, gives 142.
            bool line = inside && (j == 104 || j == 105 || i == 114 || i == 115 || i == 131 || i == 132);
            ASSERT_EQ(grid_a[j * 200 + i], inside ? 127 : FLAT) << i << "," << j;
            ASSERT_EQ(grid_b[j * 200 + i], line ? 64 : SOME_OBJECTS) << i << "," << j;
            marked += line;
        }
    }
    // Two rows of 25 and four columns of 25, crossing in eight cells.
    EXPECT_EQ(marked, 2 * 25 + 4 * 25 - 8);

    // One degree off: no block.
    SetUp();
    nearstar_identity = -0.115436345;
    landing_longitude = 18;
    // One degree of latitude off the block's spot must leave both grids exactly as the fixture
    // made them.
    landing_latitude = 59;
    build_area_structures();
    EXPECT_TRUE(heights() == std::vector<uint8_t>(40000, FLAT));
    EXPECT_TRUE(objects() == std::vector<uint8_t>(40000, SOME_OBJECTS));
}

// The first two rows take the level from the planet seed; the third row relies on the fixed system
// and target instead, with band 50..100, modulus 100 and threshold 20.
TEST_F(structures_test, level_3_scatters_structure_cells_through_one_band_of_heights)
{
    // Heights 0..127 across the area, so that the band is never empty.
    for (int32_t k = 0; k < 40000; ++k)
        grid_a[k] = static_cast<uint8_t>((k * 7 + k / 200) % 128);
    struct row {
        int32_t seed;
        double identity;
        int8_t target;
        bool banded;
    };
    for (row r : {row{LEVEL_3_SEED, 1234.5, 3, false}, row{LEVEL_3_SEED + 1, 1234.5, 2, false},
                  // The fourth system's planet 2 is at level 3 whatever its seed, with a fixed band.
                  row{LEVEL_0_SEED, -23616.967106998494, 2, true}}) {
        // Rows share state without a SetUp call, so marks are reset here and heights are copied
        // before each run.
        std::memset(grid_b, SOME_OBJECTS, 40000);
        std::vector<uint8_t> before = heights();
        planet_seed_base = r.seed;
        nearstar_identity = r.identity;
        local_target = r.target;
        build_area_structures();

        // Defaults are the fixed band of the third row; the other rows replace them from the
        // planet sequence.
        int32_t lo = 50, hi = 100, mod = 100, thr = 20;
        if (!r.banded) {
            // Planet draws in order: band start R(100), band width R(100), two R(500) summed plus
            // 100 for the modulus, two R(100) summed for the threshold.
            reference_draws planet(static_cast<uint16_t>(r.seed));
            lo = planet.below(100);
            hi = planet.below(100) + lo;
            int32_t m1 = planet.below(500);
            int32_t m2 = planet.below(500);
            mod = m1 + m2 + 100;
            int32_t t1 = planet.below(100);
            int32_t t2 = planet.below(100);
            thr = t1 + t2;
        }
        reference_draws area(static_cast<uint16_t>(area_seed));
        int32_t marks = 0;
        for (int32_t k = 0; k < 40000; ++k) {
            uint8_t expected = SOME_OBJECTS;
            // The area draw is made only for cells whose height lies in [lo, hi), thanks to the
            // short-circuit, so cells outside the band consume no draw; a cell is marked when the
            // draw is at most thr.
            if (before[k] >= lo && before[k] < hi && area.below(mod) <= thr)
                expected = 64;
            ASSERT_EQ(grid_b[k], expected) << "seed " << r.seed << " cell " << k;
            marks += expected == 64;
        }
        EXPECT_GT(marks, 0) << r.seed;
        // Level 3 only marks cells: heights and life are left as they were.
        EXPECT_TRUE(heights() == before);
        EXPECT_EQ(life_level, 5);
    }
}

TEST_F(structures_test, level_5_turns_the_area_into_a_plateau_at_50_with_50_craters)
{
    planet_seed_base = LEVEL_5_SEED;
    build_area_structures();

    // Lifeless ground: nothing is placed and no draw is made for it, so the
    // plateau's band comes first in the area sequence.
    reference_draws area(static_cast<uint16_t>(area_seed));
    // Band of crater radii: lo is 10..39 and hi lies 0..49 above it.
    int32_t lo = area.below(30) + 10;
    int32_t hi = area.below(50) + lo;
    std::vector<uint8_t> expected(40000, 50);
    // A second replay from the start of the area seed: the crater draws begin the sequence again
    // instead of following the two band draws.
    reference_draws craters(static_cast<uint16_t>(area_seed));
    for (int n = 0; n < 50; ++n) {
        int32_t depth = craters.below(5);
        int32_t power = craters.below(10);
        int32_t radius = craters.below(hi - lo) + lo;
        int32_t z = craters.below(200);
        int32_t x = craters.below(200);
        // Each crater draws depth, power, radius, z, then x, in that order; e.g. depth 4 and power
        // 0 give 0.06 and 2.7.
        add_crater(expected.data(), static_cast<int16_t>(x), static_cast<int16_t>(z), static_cast<int16_t>(radius),
                   127, static_cast<float>(depth * 0.015), static_cast<float>((power + 10) * 0.27), 200);
    }
    EXPECT_TRUE(heights() == expected);
    EXPECT_TRUE(objects() == std::vector<uint8_t>(40000, SOME_OBJECTS));
    EXPECT_EQ(built_total(), 0);
    EXPECT_EQ(settled_area, 0);
}

TEST_F(structures_test, level_5_keeps_the_marks_of_the_structures_it_placed_before_the_plateau)
{
    // An area seed whose plains count is not 0 and a factor that builds.
    int32_t marked = 0;
    // SetUp at the top of each pass resets the counts, so the loop stops at the first area seed
    // that builds something and keeps that seed's grids.
    for (int32_t seed = 1; seed < 40 && built_total() == 0; ++seed) {
        SetUp();
        planet_seed_base = LEVEL_5_SEED;
        // Type 3 on target 3 makes the planet one that gets structures placed before the level-5
        // plateau replaces the heights.
        body_type[3] = 3;
        terrain_type = TERRAIN_PLAINS;
        area_seed = seed;
        build_area_structures();
    }
    ASSERT_GT(built_total(), 0);
    for (int32_t k = 0; k < 40000; ++k) {
        marked += grid_b[k] == 64;
        // Whatever was built, the ground is now the plateau: 50, or a crater
        // wall above it (the craters only add).
        ASSERT_GE(grid_a[k], 50) << k;
    }
    EXPECT_GT(marked, 0);
}

TEST_F(structures_test, level_6_and_high_life_settle_the_area_for_the_rest_of_the_run)
{
    struct row {
        int32_t seed;
        int16_t life_before;
        bool settles;
    };
    // Level 6 settles whatever the life; level 0 settles with life 7 or 8 but not 6; level 1 with
    // life 5 does not settle.
    for (row r : {row{LEVEL_6_SEED, 2, true}, row{LEVEL_6_SEED, 0, true}, row{LEVEL_0_SEED, 8, true},
                  row{LEVEL_0_SEED, 7, true}, row{LEVEL_0_SEED, 6, false}, row{LEVEL_1_SEED, 5, false}}) {
        SetUp();
        planet_seed_base = r.seed;
        life_level = r.life_before;
        build_area_structures();
        EXPECT_EQ(settled_area, r.settles ? 1 : 0) << r.seed << " " << r.life_before;
        if (r.settles) {
            // Lifeless ground places nothing, so R(5) + 1 is the area's first draw.
            reference_draws area(static_cast<uint16_t>(area_seed));
            // v is 1..5; life is raised to v but never lowered, so life 8 stays 8.
            int32_t v = area.below(5) + 1;
            EXPECT_EQ(life_level, std::max<int32_t>(r.life_before, v)) << r.seed << " " << r.life_before;
        }
        // Settling changes no height on this flat lifeless ground.
        EXPECT_TRUE(heights() == std::vector<uint8_t>(40000, FLAT));
    }
    // Never cleared: a later area of a level-0 planet keeps the flag.
    settled_area = 0;
    planet_seed_base = LEVEL_6_SEED;
    build_area_structures();
    ASSERT_EQ(settled_area, 1);
    planet_seed_base = LEVEL_0_SEED;
    life_level = 0;
    build_area_structures();
    EXPECT_EQ(settled_area, 1);
}

TEST_F(structures_test, level_1_picks_each_code_new_or_as_a_repeat_of_an_earlier_one)
{
    body_type[3] = 3;
    terrain_type = TERRAIN_PLAINS;
    planet_seed_base = LEVEL_1_SEED;
    for (int32_t seed : {10, 20, 30, 40, 50, 60}) {
        // SetUp resets everything each pass, so the planet and terrain are set again inside the
        // loop.
        SetUp();
        body_type[3] = 3;
        terrain_type = TERRAIN_PLAINS;
        planet_seed_base = LEVEL_1_SEED;
        area_seed = seed;
        build_area_structures();
        // Five code picks, each R(6): when the draw v is below the index it repeats codes[v],
        // otherwise v itself is the code; e.g. i = 3 with v = 1 takes codes[1], while i = 1 with v
        // = 4 gives 4.
        reference_draws planet(static_cast<uint16_t>(LEVEL_1_SEED));
        int32_t codes[5];
        for (int i = 0; i < 5; ++i) {
            int32_t v = planet.below(6);
            codes[i] = i > v ? codes[v] : v;
        }
        // The factor is the sixth planet draw, right after the five picks.
        int32_t factor = planet.below(5); // 5 x 1^2
        reference_draws area(static_cast<uint16_t>(seed));
        EXPECT_EQ(built_total(), plains_count(area) * factor) << seed;
        for (uint8_t kind = 0; kind < 6; ++kind) {
            if (std::find(codes, codes + 5, kind) == codes + 5) {
                EXPECT_EQ(structures_built[kind], 0) << seed << " kind " << int(kind);
            }
        }
    }
}

// The area seeds whose ice count R(2) is 1: one structure each.
std::vector<int32_t> single_structure_seeds(int count)
{
    // On ice the count is a single R(2), so a seed whose first draw is 1 builds exactly one
    // structure; seeds are tried from 1 upward until count are found.
    std::vector<int32_t> seeds;
    for (int32_t seed = 1; static_cast<int>(seeds.size()) < count; ++seed) {
        reference_draws ref(static_cast<uint16_t>(seed));
        if (ref.below(2) == 1)
            seeds.push_back(seed);
    }
    return seeds;
}

// The predicted grids start as the fixture's flat ground and marks; add wraps through the 8-bit
// cast, as the code's heights do.
struct expected_area {
    std::vector<uint8_t> h = std::vector<uint8_t>(40000, FLAT);
    std::vector<uint8_t> o = std::vector<uint8_t>(40000, SOME_OBJECTS);
    uint8_t& height(int32_t i, int32_t j) { return h[j * 200 + i]; }
    uint8_t& object(int32_t i, int32_t j) { return o[j * 200 + i]; }
    void add(int32_t i, int32_t j, int32_t v) { height(i, j) = static_cast<uint8_t>(height(i, j) + v); }
};

TEST_F(structures_test, each_kind_is_built_as_its_parameters_say_on_flat_ground)
{
    int domes_marked = 0, domes_plain = 0, platforms_with_posts = 0;
    for (uint8_t kind = 0; kind < 6; ++kind) {
        for (int32_t seed : single_structure_seeds(12)) {
            SetUp();
            terrain_type = TERRAIN_ICE;
            area_seed = seed;
            // All five codes are kind and the factor is 1, so the single structure is that kind
            // whatever the pick draws.
            library_srand(static_cast<uint16_t>(seed));
            place_structures(kind, kind, kind, kind, kind, 1);
            ASSERT_EQ(structures_built[kind], 1);

            reference_draws ref(static_cast<uint16_t>(seed));
            // After the count and the pick, the kind's own draws follow, replayed below in the
            // code's order.
            ref.skip(2); // the count, and the pick of one of the five codes
            expected_area e;
            if (kind == 0 || kind == 3) {
                int32_t elev = kind == 0 ? ref.below(25) + 10 : ref.below(10) + 10;
                int32_t x = ref.below(160) + 20;
                int32_t z = ref.below(160) + 20;
                int32_t r = kind == 0 ? ref.below(3) + 1 : ref.below(2) + 1;
                // Block or tower: the square's cells are set to base + elev, with one R(5) per
                // cell in row order, taking 1 off when it is 0; base for r = 2 is 16 x 40 / 17 =
                // 37.
                int32_t base = flat_average(r);
                for (int32_t j = z - r; j < z + r; ++j) {
                    for (int32_t i = x - r; i < x + r; ++i) {
                        e.height(i, j) = static_cast<uint8_t>(base + elev - (ref.below(5) == 0 ? 1 : 0));
                        e.object(i, j) = 64;
                    }
                }
            } else if (kind == 1) {
                // Walls add to the ground instead of replacing it, and a cell is marked only when
                // its addition is not 0.
                int32_t elev = ref.below(8);
                int32_t x = ref.below(160) + 20;
                int32_t z = ref.below(160) + 20;
                int32_t r = ref.below(5) + 3;
                auto wall = [&](int32_t i, int32_t j, int32_t add) {
                    e.add(i, j, add);
                    if (add != 0)
                        e.object(i, j) = 64;
                };
                // Top and bottom rows are drawn before the side columns; the loops stop short of x
                // + r and z + r, so corner (x - r, z - r) gets two additions and corner (x + r, z
                // + r) none.
                for (int32_t i = x - r; i < x + r; ++i) {
                    wall(i, z - r, elev + ref.below(2));
                    wall(i, z + r, elev + ref.below(3));
                }
                for (int32_t j = z - r; j < z + r; ++j) {
                    wall(x - r, j, elev + ref.below(2));
                    wall(x + r, j, elev + ref.below(3));
                }
            } else if (kind == 2) {
                // Platform: the square is levelled to base, then each pair of post rows and post
                // columns at half-side h appears with chance 1 in 3, spaced 2..4 cells apart.
                int32_t elev = ref.below(10) + 5;
                int32_t x = ref.below(140) + 30;
                int32_t z = ref.below(140) + 30;
                int32_t r = ref.below(15) + 15;
                int32_t base = flat_average(r);
                for (int32_t j = z - r; j < z + r; ++j)
                    for (int32_t i = x - r; i < x + r; ++i)
                        e.height(i, j) = static_cast<uint8_t>(base);
                int32_t h = r / 2;
                int posts = 0;
                if (ref.below(3) == 0) {
                    int32_t step = ref.below(3) + 2;
                    for (int32_t i = x - h; i < x + h; i += step) {
                        e.height(i, z - h) = static_cast<uint8_t>(base + elev + ref.below(2));
                        e.object(i, z - h) = 64;
                        e.height(i, z + h) = static_cast<uint8_t>(base + elev + ref.below(3));
                        e.object(i, z + h) = 64;
                    }
                    ++posts;
                }
                if (ref.below(3) == 0) {
                    int32_t step = ref.below(3) + 2;
                    for (int32_t j = z - h; j < z + h; j += step) {
                        e.height(x - h, j) = static_cast<uint8_t>(base + elev + ref.below(2));
                        e.object(x - h, j) = 64;
                        e.height(x + h, j) = static_cast<uint8_t>(base + elev + ref.below(3));
                        e.object(x + h, j) = 64;
                    }
                    ++posts;
                }
                // Counts platforms with at least one set of posts, so the seeds are shown to reach
                // that branch.
                platforms_with_posts += posts > 0;
            } else if (kind == 4) {
                // Cross: slope s 1..3, arm r 5..9, doubled with chance 1 in 5; each arm cell gains
                // s times (r minus distance plus 1).
                int32_t s = ref.below(3) + 1;
                int32_t x = ref.below(150) + 25;
                int32_t z = ref.below(150) + 25;
                int32_t r = ref.below(5) + 5;
                if (ref.below(5) == 0)
                    r *= 2;
                for (int32_t i = x - r; i < x + r; ++i) {
                    // The centre lies on both arms and gains the amount twice, 2 s (r + 1), which
                    // the wrap test uses.
                    e.add(i, z, s * (r - std::abs(i - x) + 1));
                    e.object(i, z) = 64;
                }
                for (int32_t j = z - r; j < z + r; ++j) {
                    e.add(x, j, s * (r - std::abs(j - z) + 1));
                    e.object(x, j) = 64;
                }
            } else {
                // Dome: a raised square at base + elev, then inside half-side h = 2r/3 a cosine
                // over whole rings; e.g. elev 10, h 8, ring 4 gives trunc(cos(pi/4) x 30) = 21, so
                // the cell becomes base + 22.
                int32_t elev = ref.below(10) + 10;
                int32_t x = ref.below(160) + 20;
                int32_t z = ref.below(160) + 20;
                int32_t r = ref.below(8) + 12;
                int32_t base = flat_average(r);
                for (int32_t j = z - r; j < z + r; ++j) {
                    for (int32_t i = x - r; i < x + r; ++i) {
                        e.height(i, j) = static_cast<uint8_t>(base + elev);
                        e.object(i, j) = 64;
                    }
                }
                int32_t h = 2 * r / 3;
                // d picks whether the dome's inner cells are marked 64 or cleared to 0, and is
                // drawn after the square.
                int32_t d = ref.below(2);
                for (int32_t j = z - h; j < z + h; ++j) {
                    for (int32_t i = x - h; i < x + h; ++i) {
                        double dist = std::sqrt(static_cast<double>((j - z) * (j - z) + (i - x) * (i - x)));
                        int32_t ring = static_cast<int32_t>(std::trunc(dist));
                        double v = std::trunc(std::cos(ring * 1.5707963267949 / h) * 3 * elev);
                        if (v > 0)
                            e.height(i, j) = static_cast<uint8_t>(base + static_cast<int32_t>(v) + 1);
                        e.object(i, j) = d == 1 ? 64 : 0;
                    }
                }
                // With d = 0 the dome's own square is cleared of the marks
                // the raised square set, leaving its edge marked.
                if (d == 0) {
                    EXPECT_EQ(grid_b[z * 200 + x], 0) << seed;
                    EXPECT_EQ(grid_b[(z - r) * 200 + x - r], 64) << seed;
                    ++domes_plain;
                } else {
                    EXPECT_EQ(grid_b[z * 200 + x], 64) << seed;
                    ++domes_marked;
                }
            }
            EXPECT_TRUE(heights() == e.h) << "kind " << int(kind) << " seed " << seed;
            EXPECT_TRUE(objects() == e.o) << "kind " << int(kind) << " seed " << seed;
            // Equal random states show the code made no draw beyond those replayed.
            EXPECT_EQ(library_random_state, ref.state) << "kind " << int(kind) << " seed " << seed;
        }
    }
    // The seeds reach both dome marks and the platform's posts.
    EXPECT_GT(domes_marked, 0);
    EXPECT_GT(domes_plain, 0);
    EXPECT_GT(platforms_with_posts, 0);
}

TEST_F(structures_test, heights_of_structures_wrap_at_8_bits)
{
    // A cross on ground at 250: the centre gains 2 s (r + 1) >= 12 and
    // wraps past 255 instead of being held.
    int32_t seed = single_structure_seeds(1)[0];
    fill_heights(250);
    terrain_type = TERRAIN_ICE;
    library_srand(static_cast<uint16_t>(seed));
    place_structures(4, 4, 4, 4, 4, 1);
    reference_draws ref(static_cast<uint16_t>(seed));
    ref.skip(2);
    int32_t s = ref.below(3) + 1;
    int32_t x = ref.below(150) + 25;
    int32_t z = ref.below(150) + 25;
    int32_t r = ref.below(5) + 5;
    if (ref.below(5) == 0)
        r *= 2;
    // Example s = 1, r = 5: 250 + 12 = 262, stored as 6.
    EXPECT_EQ(grid_a[z * 200 + x], (250 + 2 * s * (r + 1)) % 256);
    // The cell left of the centre lies on the row arm only, one step from the centre, so it gains
    // s x r.
    EXPECT_EQ(grid_a[z * 200 + x - 1], (250 + s * r) % 256);
}

TEST_F(structures_test, codes_3_3_3_1_4_build_towers_three_times_in_five)
{
    terrain_type = TERRAIN_PLAINS;
    int32_t expected_total = 0;
    for (int32_t seed = 1; seed <= 60; ++seed) {
        // Only the heights are reset between seeds; counts add up over all 60, matching
        // expected_total.
        fill_heights(FLAT);
        library_srand(static_cast<uint16_t>(seed));
        place_structures(3, 3, 3, 1, 4, 20);
        reference_draws ref(static_cast<uint16_t>(seed));
        expected_total += plains_count(ref) * 20;
    }
    ASSERT_EQ(built_total(), expected_total);
    // Over 2000 structures keep the shares near 3/5, 1/5 and 1/5, the weight of codes 3, 1 and 4
    // among the five picks, within 0.03.
    ASSERT_GT(expected_total, 2000);
    double total = expected_total;
    EXPECT_NEAR(structures_built[STRUCTURE_TOWER] / total, 0.6, 0.03);
    EXPECT_NEAR(structures_built[STRUCTURE_WALLS] / total, 0.2, 0.03);
    EXPECT_NEAR(structures_built[STRUCTURE_CROSS] / total, 0.2, 0.03);
    EXPECT_EQ(structures_built[STRUCTURE_BLOCK] + structures_built[STRUCTURE_PLATFORM] +
                  structures_built[STRUCTURE_DOME],
              0);
}

TEST_F(structures_test, a_code_above_5_builds_nothing_and_draws_only_its_pick)
{
    int32_t seed = single_structure_seeds(1)[0];
    terrain_type = TERRAIN_ICE;
    library_srand(static_cast<uint16_t>(seed));
    place_structures(6, 6, 6, 6, 6, 1);
    reference_draws ref(static_cast<uint16_t>(seed));
    // Only the count and the pick are drawn: an unknown code makes no draws of its own and changes
    // no grid.
    ref.skip(2);
    EXPECT_EQ(library_random_state, ref.state);
    EXPECT_EQ(built_total(), 0);
    EXPECT_TRUE(heights() == std::vector<uint8_t>(40000, FLAT));
}

TEST_F(structures_test, only_felisian_terrain_types_get_a_count)
{
    // With factor 0 nothing is built, and the draws made are the count's
    // alone: ocean R(4) then R(10) (and R(2) after a 0), plains R(8) then
    // R(5) (and R(2) after a 0), one draw for the other four felisian types,
    // none for any other type.
    struct row {
        int16_t terrain;
        int32_t first, chance;
    };
    // first and chance give the count's draws per terrain; 0 means no such draw.
    for (row r : {row{TERRAIN_OCEAN, 4, 10}, row{TERRAIN_PLAINS, 8, 5}, row{TERRAIN_DESERT, 3, 0},
                  row{TERRAIN_ICE, 2, 0}, row{TERRAIN_SHRUBLAND, 4, 0}, row{TERRAIN_FOREST, 2, 0},
                  row{TERRAIN_JUNGLE, 0, 0}, row{TERRAIN_MOUNTAIN, 0, 0}, row{TERRAIN_GLASSIFIED, 0, 0},
                  row{16 + 1, 0, 0}, row{16 + 8, 0, 0}}) {
        for (uint16_t seed = 90; seed < 130; ++seed) {
            terrain_type = r.terrain;
            library_srand(seed);
            place_structures(0, 0, 0, 0, 0, 0);
            reference_draws ref(seed);
            // The replay makes only the count draws, since factor 0 builds nothing and so draws
            // nothing more.
            if (r.first > 0)
                ref.below(r.first);
            if (r.chance > 0 && ref.below(r.chance) == 0)
                ref.below(2);
            ASSERT_EQ(library_random_state, ref.state) << r.terrain << " seed " << seed;
        }
    }
    EXPECT_EQ(built_total(), 0);
}

} // namespace
