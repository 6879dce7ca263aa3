/*
 * Checks the game's lifeless-ground recipes against copies of them written out by hand, each
 * drawing from the same library generator through R. Each by-hand function makes one recipe's
 * calls to the shaping primitives in the same order. The first test resets the height grid, the
 * texture and the rock looks, seeds the generator, runs the by-hand copy and captures everything.
 * It then resets, reseeds and runs the game's recipe, and both captures must match, random state
 * included. The other tests check single recipes at chosen levels and seeds, with no by-hand copy.
 */
#include "surface/lifeless_recipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "engine/random.h"
#include "flight/planets_view.h"
#include "galaxy/surface_map.h"
#include "surface/area_maps.h"
#include "surface/surface_fixture.h"
#include "surface/surface_generator.h"
#include "surface/terrain_primitives.h"

namespace {

// The recipes written out again from their descriptions, one draw at a time,
// over the shaping primitives. Each is read apart from the game's code: if
// both make the same maps, looks and random state from the same seed, every
// draw came in the described order.
int16_t R(int32_t n) { return random_below(static_cast<int16_t>(n)); }

// The rock looks and the first sky level, all of which a recipe may change, compared as one value
// through the defaulted equality.
struct looks {
    float size, height;
    int16_t mask;
    uint8_t fill, sky;
    bool operator==(const looks&) const = default;
};

looks current_looks()
{
    return {rock_size, rock_height, rock_count_mask, rock_fill_mode, landing_sky_level[0]};
}

// Each walk's length is drawn from 0 to max_steps - 1 just before that walk is carved, not all
// lengths up front, so the order of draws goes walk by walk.
void walks_on_texture(int32_t n, int32_t max_steps)
{
    for (int32_t k = 0; k < n; ++k) {
        int16_t steps = R(max_steps);
        carve_random_walk(planet_map, steps, -1, -1, 256);
    }
}

// Dusty ground: a base relief picked by one draw, craters on the height grid, rings on the
// texture, streak walks, then the rock looks.
void dusty_by_hand(int32_t ltl)
{
    // Draws 0 to 2 (three chances in five) give the broad relief, 3 the narrow-range one, 4 the
    // one with a negative offset.
    int16_t s = R(5);
    if (s < 3) {
        int16_t p = R(4);
        make_base_heightmap(25, static_cast<int16_t>(p + 4), 0);
    } else if (s == 3) {
        int16_t range = R(5);
        make_base_heightmap(static_cast<int16_t>(range + 5), 1, 1);
    } else {
        int16_t o = R(5);
        make_base_heightmap(10, 2, static_cast<int8_t>(-o));
    }
    // The count falls as the level rises and is held to 0..30; at level 40 it is R(48) - 8, so
    // draws below 8 give no crater.
    int32_t n = R(48) + 32 - ltl;
    n = n < 0 ? 0 : n > 30 ? 30 : n;
    for (int32_t k = 0; k < n; ++k) {
        // Declarators in one declaration are initialized left to right, so depth is drawn first
        // and x last; reordering them would shift every later draw.
        int16_t depth = R(32), power = R(20), radius = R(50), z = R(200), x = R(200);
        add_crater(grid_a, x, z, static_cast<int16_t>(radius + 5), 127, static_cast<float>(depth * 0.01),
                   static_cast<float>((power + 5) * 0.075), 200);
    }
    // Not clamped: at level 112 the largest value is 47 + 64 - 112 = -1, so no ring is made, as
    // the level-112 test expects.
    n = R(48) + 64 - ltl;
    for (int32_t k = 0; k < n; ++k) {
        int16_t x = R(200), z = R(200), r = static_cast<int16_t>(R(32) + 10);
        add_crater(planet_map, x, z, r, 31, 0.35f, 1, 256);
        // An odd radius adds a second crater a third of the radius further along both axes, with
        // the radius negated.
        if (r & 1)
            add_crater(planet_map, static_cast<int16_t>(x + r / 3), static_cast<int16_t>(z + r / 3),
                       static_cast<int16_t>(-r), 31, 0.35f, 1, 256);
    }
    walks_on_texture(R(100), 1000);
    int16_t a = R(2), b = R(2);
    // 0 when b is 0, otherwise 15 or 31.
    rock_count_mask = static_cast<int16_t>((16 * a + 15) * b);
    rock_size = static_cast<float>(R(500) + 150);
    rock_height = static_cast<float>(R(300) + 100);
}

void thick_by_hand(int32_t ltl)
{
    make_base_heightmap(10, 1, 0);
    // Each terrain level adds one hill to the 0..99 drawn.
    int32_t hills = R(100) + ltl;
    for (int32_t k = 0; k < hills; ++k) {
        int16_t height = R(50), radius = R(100), z = R(200), x = R(200);
        add_hill(x, z, static_cast<uint16_t>(radius + 50), static_cast<float>(height + 10), 0, 1);
    }
    // One coin draw picks craters on the texture or streak walks; the test's type-2 rows cover
    // both.
    if (R(2) == 0) {
        int16_t first = R(200);
        int16_t second = R(100);
        int32_t n = first + ltl - second;
        // The depth is drawn once, after the count and before the loop, so every crater of the run
        // shares it; a negative count makes none.
        float depth = static_cast<float>(R(10) * 0.02);
        for (int32_t k = 0; k < n; ++k) {
            int16_t x = R(256), z = R(256), r = static_cast<int16_t>(R(8) + 8);
            int16_t signed_r = R(2) != 0 ? static_cast<int16_t>(-r) : r;
            add_crater(planet_map, x, z, signed_r, 31, depth, 1, 256);
        }
    } else {
        // The walk count is drawn before the step limit, which all the walks then share.
        int32_t n = R(500) + ltl;
        int16_t m = R(2000);
        walks_on_texture(n, m);
    }
    rock_size = static_cast<float>(R(500) + 500);
    rock_count_mask = static_cast<int16_t>(R(2) * 8 + 7);
    rock_height = static_cast<float>(R(150) + 50);
}

void creased_by_hand(int32_t ltl)
{
    int16_t offset = R(5);
    int16_t passes = R(3);
    make_base_heightmap(15, static_cast<int16_t>(passes + 3), static_cast<int8_t>(-offset));
    int16_t mesas = R(15);
    for (int16_t k = 0; k < mesas; ++k) {
        int16_t a = static_cast<int16_t>(R(15) + 7);
        // Two unit draws per mesa come after its width and before its position; a = 10, u = 0.5, v
        // = 0.5 gives b = 10 × 5.25 = 52.5 and c = 52.5 × 0.4 = 21.
        double u = random_unit();
        double v = random_unit();
        double b = a * (u * 3.5 + 3.5);
        double c = b * (v * 0.2 + 0.3);
        if (c > 127)
            c = 127;
        int16_t z = R(200), x = R(200);
        add_hill(x, z, static_cast<uint16_t>(a), static_cast<float>(b), static_cast<float>(c), 0);
    }
    smooth_heightmap(static_cast<int16_t>(R(2) + 1));
    // 64 - ltl rings, none from level 64 on; the type-4 rows reach level 89, so both sides come
    // up.
    for (int32_t k = 0; k < 64 - ltl; ++k) {
        int16_t x = R(150), z = R(150), radius = R(10);
        add_crater(planet_map, static_cast<int16_t>(x + 25), static_cast<int16_t>(z + 25),
                   static_cast<int16_t>(-(radius + 15)), 31, 0.25f, 1, 256);
    }
    rock_size = static_cast<float>(R(200) + 100);
    rock_count_mask = static_cast<int16_t>(R(2) * 4 + 3);
    rock_height = static_cast<float>(R(200) + 100);
}

void thin_by_hand(int32_t ltl, uint16_t map_value)
{
    if (R(2) != 0) {
        int16_t r = static_cast<int16_t>(R(10) + 5);
        // Above level 48 the radius is halved by integer division: 13 becomes 6.
        make_base_heightmap(ltl > 48 ? static_cast<int16_t>(r / 2) : r, 1, 0);
    } else {
        int16_t r = static_cast<int16_t>(R(32) + 15);
        int16_t o = R(24);
        make_base_heightmap(ltl > 48 ? static_cast<int16_t>(r / 2) : r, 1, static_cast<int8_t>(-o));
    }
    // Held to 1..10, so at least one crater is dug even when ltl exceeds 67.
    int32_t n = R(68) - ltl;
    n = n < 1 ? 1 : n > 10 ? 10 : n;
    for (int32_t k = 0; k < n; ++k) {
        int16_t depth = R(5), power = R(10), radius = R(35), z = R(200), x = R(200);
        add_crater(grid_a, x, z, static_cast<int16_t>(radius + 5), 127, static_cast<float>(depth * 0.015),
                   static_cast<float>((power + 10) * 0.27), 200);
    }
    rock_size = static_cast<float>(R(400) + 50);
    rock_height = static_cast<float>(R(250) + 50);
    rock_count_mask = static_cast<int16_t>(R(2) * 30 + 1);
    // Doubled and held to 63: 31 gives 62, 32 gives 64, which becomes 63.
    if (map_value > 50)
        landing_sky_level[0] = static_cast<uint8_t>(std::min(2 * landing_sky_level[0], 63));
    // At 41..50 the size doubles, the mask is redrawn, and one crater of radius 100..109 is
    // centred at 90..109 on each axis.
    if (ltl > 40 && ltl <= 50) {
        rock_size = 2 * rock_size;
        rock_count_mask = static_cast<int16_t>(R(2) * 16 + 15);
        int16_t depth = R(5), power = R(5), radius = R(10), z = R(20), x = R(20);
        add_crater(grid_a, static_cast<int16_t>(x + 90), static_cast<int16_t>(z + 90),
                   static_cast<int16_t>(radius + 100), 127, static_cast<float>(depth * 0.01),
                   static_cast<float>((power + 5) * 0.5), 200);
    }
    // The step limit is drawn even at level 0, where 5 × 0 walks follow.
    int16_t m = static_cast<int16_t>(R(1500) + 500);
    walks_on_texture(5 * ltl, m);
}

void icy_by_hand(int32_t ltl)
{
    int16_t offset = static_cast<int16_t>(R(100) + 20);
    // The range 10 - ltl/8 is 0 at level 80, -2 at 96 and -5 at 124; the offset is 20..119.
    make_base_heightmap(static_cast<int16_t>(10 - ltl / 8), 0, static_cast<int8_t>(offset));
    // For a positive level, ltl - R(ltl) + 10 gives 11..ltl + 10 walks on the height grid.
    int32_t n = ltl - R(ltl) + 10;
    for (int32_t k = 0; k < n; ++k) {
        int16_t steps = R(500);
        carve_random_walk(grid_a, steps, -1, -1, 200);
    }
    int16_t first = R(200);
    int16_t second = R(100);
    n = std::max(first + ltl - second, 0);
    for (int32_t k = 0; k < n; ++k) {
        // Centres 32..223 with radii 16..31 keep every ring inside the 256-wide texture: 223 + 31
        // = 254.
        int16_t x = R(192), z = R(192), radius = R(16);
        add_crater(planet_map, static_cast<int16_t>(x + 32), static_cast<int16_t>(z + 32),
                   static_cast<int16_t>(-(radius + 16)), 31, 0.15f, 1, 256);
    }
    first = R(100);
    second = R(50);
    // Halved after the floor at 0: first 90, level 10 and second 0 give 100 / 2 = 50 walks.
    n = std::max(first + ltl - second, 0) / 2;
    for (int32_t k = 0; k < n; ++k) {
        // dz is drawn before dx, steps last; the directions passed are 0 or -1.
        int16_t dz = R(2), dx = R(2), steps = R(100);
        carve_random_walk(planet_map, steps, static_cast<int16_t>(-dx), static_cast<int16_t>(-dz), 256);
    }
    rock_size = static_cast<float>(R(400) + 50);
    rock_height = static_cast<float>(R(200) + 50);
    rock_count_mask = static_cast<int16_t>(R(2) * 4 + 3);
}

void quartz_by_hand(int32_t ltl)
{
    // Only below level 20: 100 - ltl spires up to 300 high, centred 25..174 on each axis, then
    // 2..4 smoothing passes.
    if (ltl < 20) {
        for (int32_t k = 0; k < 100 - ltl; ++k) {
            int16_t h = R(300), radius = R(5), z = R(150), x = R(150);
            add_hill(static_cast<int16_t>(x + 25), static_cast<int16_t>(z + 25), static_cast<uint16_t>(radius + 2),
                     static_cast<float>(h + 1), 127, 0);
        }
        smooth_heightmap(static_cast<int16_t>(R(3) + 2));
    }
    // 2 × (100 - ltl) low hills, none from level 100 on, which the flat check there depends on.
    int32_t n = ltl >= 100 ? 0 : 2 * (100 - ltl);
    for (int32_t k = 0; k < n; ++k) {
        int16_t height = R(25), radius = R(25), z = R(200), x = R(200);
        add_hill(x, z, static_cast<uint16_t>(radius + 1), static_cast<float>(height + 1), 0, 1);
    }
    rock_fill_mode = 1;
    rock_size = static_cast<float>(R(300) + 50);
    rock_height = static_cast<float>(R(300) + 50);
    rock_count_mask = static_cast<int16_t>(R(2) * 8 + 7);
    // Above 40 the height takes the halved size, so an odd size gives a half unit, and the mask
    // becomes 3 or 7.
    if (ltl > 40) {
        rock_size = rock_size / 2;
        rock_height = rock_size;
        rock_count_mask = static_cast<int16_t>(R(2) * 4 + 3);
        smooth_heightmap(static_cast<int16_t>(R(10) + 1));
    }
    frost_texture(R(2) == 0);
    // A final draw whose value is unused; it still advances the generator state that capture
    // compares.
    R(5);
}

struct lifeless_recipe_test : surface_maps_test {
    void SetUp() override
    {
        surface_maps_test::SetUp();
        // Set once per test; each run resets only the first sky level, the one thin air may
        // double.
        landing_sky_level = {20, 7};
        landing_map_value = 30;
    }
    // The state the generator leaves before its recipe step.
    static void fresh_area()
    {
        // 200 × 200 height grid to 0 and 256 × 256 texture to 16, the top value of the dusty
        // test's halvings.
        std::memset(grid_a, 0, 40000);
        std::memset(planet_map, 16, 65536);
        // All three at -1, so a recipe that leaves one unset shows the same -1 on both sides.
        rock_size = rock_height = rock_count_mask = -1;
        rock_fill_mode = 0;
        texture_scale = 32;
    }
    struct result {
        std::vector<uint8_t> heights, texture;
        looks look;
        // The generator state after the recipe; a draw too many or too few on one side would in
        // general leave it different.
        uint32_t state;
        int16_t scale;
        bool operator==(const result&) const = default;
    };
    static result capture()
    {
        return {std::vector<uint8_t>(grid_a, grid_a + 40000), std::vector<uint8_t>(planet_map, planet_map + 65536),
                current_looks(), library_random_state, texture_scale};
    }
};

TEST_F(lifeless_recipe_test, each_recipe_draws_in_the_order_its_steps_are_written)
{
    struct row {
        int8_t type;
        int16_t ltl;
        uint16_t map_value;
        uint16_t seed;
    };
    // Seeds and levels chosen so that both sides of each branch come up:
    // every base-relief choice of type 1, both texture branches of type 2,
    // the central crater of type 5, the pillars of type 7, the spires and the
    // late smoothing of type 8.
    std::vector<row> rows;
    // Each seed gives a type 1, 2, 4 and 7 row at a level taken from it: seed 3333 gives levels
    // 13, 33, 3 and 93.
    for (uint16_t seed : {11, 222, 3333, 44444, 5, 61, 707, 8080}) {
        rows.push_back({1, static_cast<int16_t>(seed % 40), 0, seed});
        rows.push_back({2, static_cast<int16_t>(seed % 60), 0, seed});
        rows.push_back({4, static_cast<int16_t>(seed % 90), 0, seed});
        rows.push_back({7, static_cast<int16_t>(90 + seed % 30), 0, seed});
    }
    // The map value is ltl + 20, above 50 only from level 45 (65), so 0 and 30 keep the sky while
    // 45 and up double it; 45 and 50 also dig the central crater.
    for (int16_t ltl : {0, 30, 45, 50, 51, 60, 124})
        rows.push_back({5, ltl, static_cast<uint16_t>(ltl + 20), static_cast<uint16_t>(900 + ltl)});
    for (int16_t ltl : {0, 19, 20, 41, 99, 100, 124})
        rows.push_back({8, ltl, 0, static_cast<uint16_t>(1900 + ltl)});
    // Type 7 at level 0, and type 1 at 112, where both dusty counts are zero.
    rows.push_back({7, 0, 0, 77});
    rows.push_back({1, 112, 0, 12});

    for (const row& r : rows) {
        landing_terrain_level = r.ltl;
        landing_map_value = r.map_value;

        fresh_area();
        // Reset on each side, since thin air may have doubled it during the run before.
        landing_sky_level[0] = 20;
        library_srand(r.seed);
        // No default: a type not listed leaves the fresh maps unchanged on the expected side.
        switch (r.type) {
        case 1: dusty_by_hand(r.ltl); break;
        case 2: thick_by_hand(r.ltl); break;
        case 4: creased_by_hand(r.ltl); break;
        case 5: thin_by_hand(r.ltl, r.map_value); break;
        case 7: icy_by_hand(r.ltl); break;
        case 8: quartz_by_hand(r.ltl); break;
        }
        result expected = capture();

        fresh_area();
        landing_sky_level[0] = 20;
        library_srand(r.seed);
        run_lifeless_recipe(r.type);
        result got = capture();
        EXPECT_TRUE(got.heights == expected.heights) << "type " << int(r.type) << " ltl " << r.ltl;
        EXPECT_TRUE(got.texture == expected.texture) << "type " << int(r.type) << " ltl " << r.ltl;
        EXPECT_TRUE(got.look == expected.look) << "type " << int(r.type) << " ltl " << r.ltl;
        EXPECT_EQ(got.scale, expected.scale) << "type " << int(r.type) << " ltl " << r.ltl;
        EXPECT_EQ(got.state, expected.state) << "type " << int(r.type) << " ltl " << r.ltl;
    }
}

TEST_F(lifeless_recipe_test, dusty_ground_at_terrain_level_112_or_more_has_no_craters_and_no_rings)
{
    // Both counts fall to 0: the heightmap is the base relief alone and the
    // texture holds only plain texels halved by the streaks.
    for (int16_t ltl : {112, 124}) {
        for (uint16_t seed : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
            landing_terrain_level = ltl;
            fresh_area();
            library_srand(seed);
            dusty_recipe();
            std::vector<uint8_t> heights(grid_a, grid_a + 40000);

            fresh_area();
            // ref gives the seed's first draw without touching the library; R(5) then takes that
            // draw again so the library state matches before the base relief is rebuilt.
            reference_draws ref(seed);
            int32_t s = ref.below(5);
            library_srand(seed);
            R(5);
            if (s <= 2) {
                int16_t p = R(4);
                make_base_heightmap(25, static_cast<int16_t>(p + 4), 0);
            } else if (s == 3) {
                int16_t range = R(5);
                make_base_heightmap(static_cast<int16_t>(range + 5), 1, 1);
            } else {
                int16_t o = R(5);
                make_base_heightmap(10, 2, static_cast<int8_t>(-o));
            }
            EXPECT_TRUE(std::equal(heights.begin(), heights.end(), grid_a)) << ltl << " " << seed;
        }
        // Checked once per level, on the texture the last seed left.
        static const std::set<uint8_t> halvings = {0, 1, 2, 4, 8, 16};
        for (int32_t k = 0; k < 65535; ++k)
            ASSERT_TRUE(halvings.count(planet_map[k])) << k << ": " << int(planet_map[k]);
    }
}

TEST_F(lifeless_recipe_test, icy_ground_is_flat_below_level_96_and_a_pillar_field_from_96)
{
    // Here the range is 10, 4 and -1, and no cell may rise above 0.
    for (int16_t ltl : {0, 48, 95}) {
        landing_terrain_level = ltl;
        fresh_area();
        library_srand(static_cast<uint16_t>(500 + ltl));
        icy_recipe();
        EXPECT_EQ(*std::max_element(grid_a, grid_a + 40000), 0) << ltl;
    }
    // From 96 the range is -2 .. -5: about half the draws are negative and
    // stand at the offset less one, then the walks halve some of them.
    for (int16_t ltl : {96, 103, 104, 124}) {
        for (uint16_t seed : {31, 32, 33}) {
            landing_terrain_level = ltl;
            fresh_area();
            library_srand(seed);
            icy_recipe();
            reference_draws ref(seed);
            // top is the recipe's first draw plus 20, less one.
            int32_t top = ref.below(100) + 20 - 1;
            int32_t range = 10 - ltl / 8;
            // Low bytes 256 + v for v = range + 1 .. -1 stand at offset + v.
            std::set<int32_t> allowed = {0};
            for (int32_t v = range + 1; v <= -1; ++v) {
                for (int32_t h = top + 1 + v; h > 0; h >>= 1)
                    allowed.insert(h);
            }
            int32_t pillars = 0;
            for (int32_t k = 0; k < 40000; ++k) {
                ASSERT_TRUE(allowed.count(grid_a[k])) << ltl << " " << seed << " cell " << k << ": "
                                                      << int(grid_a[k]);
                pillars += grid_a[k] != 0;
            }
            // rand() * range / 32768 is 0 for 1 / -range of the draws.
            double share = 1.0 - 1.0 / -range;
            // At level 96 the range is -2, so about half the cells stand; at 124 it is -5, so
            // about four in five.
            EXPECT_NEAR(pillars / 40000.0, share, 0.02) << ltl << " " << seed;
            // With range -2 every standing cell starts at top, so top is the largest; wider ranges
            // are checked only against the allowed set.
            if (ltl <= 103) {
                EXPECT_EQ(*std::max_element(grid_a, grid_a + 40000), top) << ltl << " " << seed;
            }
        }
    }
}

TEST_F(lifeless_recipe_test, quartz_spires_stand_below_level_20_and_nothing_rises_from_level_100)
{
    for (uint16_t seed : {41, 42, 43}) {
        landing_terrain_level = 10;
        fresh_area();
        library_srand(seed);
        quartz_recipe();
        // 90 spires up to 300 high held at 127: the widest keep their tops
        // through the smoothing.
        EXPECT_GE(*std::max_element(grid_a, grid_a + 40000), 100) << seed;
        // Quartz sets fill mode 1 at every level.
        EXPECT_EQ(rock_fill_mode, 1);

        // At 100 and 124 neither spires nor hills are made, and the level is above 40.
        for (int16_t ltl : {100, 124}) {
            landing_terrain_level = ltl;
            fresh_area();
            library_srand(seed);
            quartz_recipe();
            EXPECT_EQ(*std::max_element(grid_a, grid_a + 40000), 0) << seed << " " << ltl;
            // Halved rock size, the height equal to it.
            EXPECT_EQ(rock_height, rock_size);
            EXPECT_TRUE(rock_count_mask == 3 || rock_count_mask == 7) << rock_count_mask;
        }
    }
}

TEST_F(lifeless_recipe_test, quartz_halves_an_odd_rock_size_to_a_half_unit)
{
    // From level 100 on the rock size is the first draw after seeding:
    // seed 95 steps the state to 95 x 0x015A4E35 + 1 = 0x808305AC, whose bits
    // 16-30 give 0x0083 = 131; 131 x 300 / 32768 = 1, so the size is 51 and
    // its half 25.5, which the height then takes too.
    landing_terrain_level = 100;
    fresh_area();
    library_srand(95);
    quartz_recipe();
    // 25.5 is exact in float, so plain equality holds.
    EXPECT_EQ(rock_size, 25.5f);
    EXPECT_EQ(rock_height, 25.5f);
}

TEST_F(lifeless_recipe_test, thin_air_doubles_a_bright_sky_and_digs_a_central_crater_at_levels_41_to_50)
{
    struct row {
        uint16_t map_value;
        uint8_t sky_before, sky_after;
    };
    // Map value 50 is not above 50 and keeps 20; 51 doubles 20 to 40 and 31 to 62; 32 gives 64,
    // held to 63; 63 stays 63.
    for (row r : {row{50, 20, 20}, row{51, 20, 40}, row{51, 31, 62}, row{51, 32, 63}, row{200, 63, 63}}) {
        // Level 30 lies outside the 41..50 band, so only the sky step acts.
        landing_terrain_level = 30;
        landing_map_value = r.map_value;
        fresh_area();
        landing_sky_level[0] = r.sky_before;
        library_srand(1);
        thin_air_recipe();
        EXPECT_EQ(landing_sky_level[0], r.sky_after) << r.map_value << " " << int(r.sky_before);
    }
    // At 45 the rock size is doubled and the mask redrawn as 15 or 31; the
    // mask of the step before is 1 or 31, the size 50..449.
    for (uint16_t seed : {1, 2, 3, 4, 5, 6}) {
        landing_terrain_level = 45;
        fresh_area();
        library_srand(seed);
        thin_air_recipe();
        // Doubling a size of 50..449 gives an even size of at least 100.
        EXPECT_EQ(std::fmod(rock_size, 2.0f), 0.0f);
        EXPECT_GE(rock_size, 100);
        EXPECT_TRUE(rock_count_mask == 15 || rock_count_mask == 31) << rock_count_mask;
        // Level 51 is past the band, so the mask stays as first drawn, 1 or 31.
        landing_terrain_level = 51;
        fresh_area();
        library_srand(seed);
        thin_air_recipe();
        EXPECT_TRUE(rock_count_mask == 1 || rock_count_mask == 31) << rock_count_mask;
    }
}

} // namespace
