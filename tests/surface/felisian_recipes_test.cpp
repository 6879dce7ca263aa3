/*
 * Checks the felisian terrain recipes, which fill the 200×200 height grid, the packed object-kind
 * grid and the 256×256 texture map for one area. The helpers ending in _by_hand restate each
 * recipe draw by draw with the library generator and the same shaping calls. The main test runs
 * the real recipe and the restatement from identical fresh_area starts and compares whole
 * snapshots, generator states included; the seen counters show that every drawn branch was
 * reached. The other tests pin single draws with reference_draws, the kind bands per terrain, the
 * wrapping roughness on the fast generator, and whole areas through generate_surface repeating
 * over junk.
 */
#include "surface/felisian_recipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "engine/build_variant.h"
#include "engine/random.h"
#include "flight/planets_view.h"
#include "flight/cockpit_hud.h"
#include "galaxy/biomes.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"
#include "surface/area_maps.h"
#include "surface/surface_fixture.h"
#include "surface/surface_generator.h"
#include "surface/surface_mode.h"
#include "surface/surface_state.h"
#include "surface/terrain_primitives.h"

namespace {

// A felisian planet (type 3) as local target 2 at a temperate reading, with
// the new temperature model.
struct felisian_test : surface_maps_test {
    // Gives local target 2 body type 3, and only that one, so the surface code takes the felisian
    // path for the fixed seeds and landing readings set below.
    void SetUp() override
    {
        surface_maps_test::SetUp();
        build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        temperature_model = TEMPERATURE_MODEL_NEW;
        local_target = 2;
        body_type.fill(0);
        body_type[2] = 3;
        planet_seed = planet_seed_base = 424242;
        area_seed = 31337;
        latitude_angle = 30;
        landing_latitude = 70;
        landing_longitude = 100;
        landing_terrain_level = 40;
        hud_temperature_target = 20;
        sun_distance = 1000;
        sun_x = 500;
        sun_z = -100;
    }

    // What generate_surface's reset leaves before the recipe, the area's two
    // generators seeded alike.
    static void fresh_area(uint16_t seed)
    {
        // grid_a holds the 200×200 heights, grid_b the packed kinds and planet_map the 256×256
        // texture; the texture is filled with 16 so untouched cells can be recognised.
        std::memset(grid_a, 0, 40000);
        std::memset(grid_b, 0, 40000);
        std::memset(planet_map, 16, 65536);
        sea_swell = sea_wake = 0;
        sea_cells_bare = 0;
        texture_scale = 32;
        // The -7 values are markers: any rock setting a recipe leaves alone still reads -7 in the
        // snapshot.
        rock_size = rock_height = rock_count_mask = -7;
        rock_fill_mode = 0;
        level0_cells_drawn = 1;
        // Both generators take the same seed, so the recipe and its restatement start from
        // identical states.
        library_srand(seed);
        fast_srand(seed);
    }

    // Holds both generator states as well as the maps, so one extra or missing draw fails the
    // comparison even when the maps happen to match.
    struct outcome {
        std::vector<uint8_t> heights, objects, texture;
        int16_t scale;
        float size, height;
        int16_t mask;
        uint8_t fill, level0, swell, wake, bare;
        uint32_t library_state, fast_state;
        bool operator==(const outcome&) const = default;
    };
    static outcome snapshot()
    {
        return {std::vector<uint8_t>(grid_a, grid_a + 40000),
                std::vector<uint8_t>(grid_b, grid_b + 40000),
                std::vector<uint8_t>(planet_map, planet_map + 65536),
                texture_scale,
                rock_size,
                rock_height,
                rock_count_mask,
                rock_fill_mode,
                level0_cells_drawn,
                sea_swell,
                sea_wake,
                sea_cells_bare,
                library_random_state,
                fast_random_seed};
    }
    // grid_b packs four 2-bit fields; slot 0 (bits 0–1) holds the counts and slots 1–3 the kinds,
    // e.g. 2<<2 | 1<<4 | 2<<6 = 152 reads back as kinds 2, 1, 2.
    static int kind(int32_t k, int slot) { return (grid_b[k] >> (2 * slot)) & 3; }
};

// The recipes written out again from their description, draw by draw, with
// the library generator and the shaping operations. Counters record which
// drawn branches the seeds reached.
int16_t R(int16_t n) { return random_below(n); }

// Each field counts how often the seeds took one side of a drawn choice; ice counts the four drawn
// variants.
struct branches {
    int island = 0, open_sea = 0, floor = 0, no_floor = 0, gentle = 0, steep = 0;
    int island_rough = 0, island_smooth = 0, ice[4] = {0, 0, 0, 0};
};
// Shared by all the _by_hand helpers and cleared at the start of the recipe test.
branches seen;

// The last draw of every recipe: R(5) == 0 sets fill mode 1, otherwise the mode stays as
// fresh_area left it.
void closing_by_hand()
{
    if (R(5) == 0)
        rock_fill_mode = 1;
}

// The pair (a, b) picks the kind values: terrain 13 gives (2, 2), terrain 10 gives (1, 1) and
// every other caller (2, 1).
void vegetation_by_hand(bool island)
{
    uint8_t a = 2, b = 1;
    if (terrain_type == 13) {
        a = 2;
        b = 2;
    }
    if (terrain_type == 10) {
        a = 1;
        b = 1;
    }
    for (int32_t k = 0; k < 40000; ++k) {
        // Heights 0–24 are band 0, 25–49 band 1 and so on; every band from 3 up is treated alike.
        int band = grid_a[k] / 25;
        int k1, k2, k3;
        // Below band 3 the first slot is empty except on terrain 13. For example, (2, 1) in band 1
        // gives kinds 0, 1, 2, which packs to 16 + 128 = 144.
        if (band >= 3) {
            k1 = k2 = k3 = a;
        } else {
            k1 = terrain_type == 13 ? a : 0;
            k2 = band == 0 ? 1 : band == 1 ? b : a;
            k3 = a;
        }
        // Bits 0–1 stay zero here.
        grid_b[k] = static_cast<uint8_t>(k1 << 2 | k2 << 4 | k3 << 6);
    }
    texture_scale = 128;
    // Noise range 2..16.
    fill_texture_noise(static_cast<int16_t>(R(15) + 2));
    // 100..599 ray bursts. Each burst draws max_len, rays, delta, start, cz and cx in that order,
    // and any other order would shift every later draw.
    int n = R(500) + 100;
    for (int i = 0; i < n; ++i) {
        int16_t max_len = static_cast<int16_t>(R(15) + 6);
        int16_t rays = static_cast<int16_t>(R(25) + 6);
        int16_t delta = R(16);
        int16_t start = R(16);
        int16_t cz = R(256);
        int16_t cx = R(256);
        draw_radial_rays(planet_map, cx, cz, start, delta, rays, max_len, 256);
    }
    // Plain land is rough every time; an island is rough only on R(5) == 0, drawn after all the
    // rays.
    bool rough = true;
    if (island) {
        rough = R(5) == 0;
        ++(rough ? seen.island_rough : seen.island_smooth);
    }
    if (rough) {
        for (int32_t k = 0; k < 40000; ++k)
            grid_a[k] = static_cast<uint8_t>((grid_a[k] + fast_random(3)) % 256);
    }
    // Rock size and height are 100..299, the mask 3 or 7.
    rock_size = static_cast<float>(R(200) + 100);
    rock_height = static_cast<float>(R(200) + 100);
    rock_count_mask = static_cast<int16_t>(R(2) * 4 + 3);
    // An island leaves its sea cells bare, while land draws its level-0 cells.
    if (island)
        sea_cells_bare = 1;
    else
        level0_cells_drawn = 1;
    closing_by_hand();
}

// Height is 1..heights and radius 1..200. z is drawn before x, but add_hill takes x first.
void hill_by_hand(int16_t heights)
{
    int16_t height = static_cast<int16_t>(R(heights) + 1);
    int16_t radius = static_cast<int16_t>(R(200) + 1);
    int16_t z = R(200);
    int16_t x = R(200);
    add_hill(x, z, static_cast<uint16_t>(radius), height, 0, 1);
}

// R(2) == 1 gives 5..54 low hills of height up to 30; otherwise 10..34 hills of height up to 100.
void land_by_hand(bool island)
{
    if (R(2) == 1) {
        ++seen.gentle;
        int n = R(50) + 5;
        for (int i = 0; i < n; ++i)
            hill_by_hand(30);
    } else {
        ++seen.steep;
        int n = R(25) + 10;
        for (int i = 0; i < n; ++i)
            hill_by_hand(100);
    }
    vegetation_by_hand(island);
}

// Swell and wakes are on by default. Level above 20 gives shallows, which have no swell and use
// the land recipe as an island. Level 17..20 draws whether a floor is made; at 16 or below no such
// draw is taken.
void ocean_by_hand()
{
    sea_swell = 1;
    sea_wake = 1;
    if (landing_terrain_level > 20) {
        sea_swell = 0;
        land_by_hand(true);
        return;
    }
    if (landing_terrain_level > 16) {
        if (R(2) != 0) {
            ++seen.floor;
            int16_t passes = R(2);
            // A floor of range 10 with 0 or 1 passes at offset -5, and it also stills the swell.
            make_base_heightmap(10, passes, -5);
            sea_swell = 0;
        } else {
            ++seen.no_floor;
        }
    }
    // One in three: two hills make the island. The first is low (1..10) and moved 0..14 cells from
    // the centre, the second sits on the centre with height 1..100.
    if (R(3) == 0) {
        ++seen.island;
        int16_t cx = static_cast<int16_t>(R(100) + 50);
        int16_t cz = static_cast<int16_t>(R(100) + 50);
        int16_t height = static_cast<int16_t>(R(10) + 1);
        int16_t radius = static_cast<int16_t>(R(100) + 25);
        int16_t dz = R(15);
        int16_t dx = R(15);
        add_hill(static_cast<int16_t>(cx + dx), static_cast<int16_t>(cz + dz), static_cast<uint16_t>(radius), height,
                 0, 1);
        height = static_cast<int16_t>(R(100) + 1);
        radius = static_cast<int16_t>(R(100) + 25);
        add_hill(cx, cz, static_cast<uint16_t>(radius), height, 0, 1);
        vegetation_by_hand(true);
        return;
    }
    ++seen.open_sea;
    texture_scale = 128;
    // Open sea: noise range 2..31, rock size 50..124, rock height 30..54, and the mask is 31 two
    // times in three, otherwise 0.
    fill_texture_noise(static_cast<int16_t>(R(30) + 2));
    rock_size = static_cast<float>(R(75) + 50);
    rock_height = static_cast<float>(R(25) + 30);
    rock_count_mask = R(3) != 0 ? 31 : 0;
    sea_cells_bare = 1;
    closing_by_hand();
}

void desert_by_hand()
{
    int16_t s = R(100);
    // Range and passes both come from s; e.g. s = 40 gives range 90 and 40/16 + 5 = 7 passes.
    make_base_heightmap(static_cast<int16_t>(s + 50), static_cast<int16_t>(s / 16 + 5), 0);
    for (int32_t k = 0; k < 40000; ++k) {
        // Kind value 3 fills the empty places of each band's row; bands 3 and above get 0 in all
        // four fields.
        int band = grid_a[k] / 25;
        if (band == 0)
            grid_b[k] = 3 << 2 | 3 << 4 | 0 << 6;
        else if (band == 1)
            grid_b[k] = 3 << 2 | 0 << 4 | 3 << 6;
        else if (band == 2)
            grid_b[k] = 0 << 2 | 3 << 4 | 0 << 6;
        else
            grid_b[k] = 0;
    }
    texture_scale = 128;
    fill_texture_noise(32);
    for (int i = 0; i < 2; ++i)
        smooth_texture_pass();
    for (int i = 0; i < 3; ++i)
        blend_texture_seam();
    rock_count_mask = 0;
    level0_cells_drawn = 1;
    closing_by_hand();
}

void ice_by_hand()
{
    // Four variants; variants 1 and 3 also add streaks to the frost texture.
    int16_t variant = R(4);
    ++seen.ice[variant];
    uint8_t streaks = variant == 1 || variant == 3;
    if (variant == 0) {
        make_base_heightmap(15, 5, 0);
    } else if (variant == 1) {
        int16_t passes = static_cast<int16_t>(R(2) + 1);
        int16_t range = static_cast<int16_t>(R(10) + 10);
        make_base_heightmap(range, passes, 0);
    } else if (variant == 2) {
        int n = R(50) + 50;
        for (int i = 0; i < n; ++i)
            hill_by_hand(75);
    } else {
        // Variant 3 lowers its base by 20..59.
        int16_t offset = static_cast<int16_t>(R(40) + 20);
        int16_t passes = static_cast<int16_t>(R(3) + 3);
        int16_t range = static_cast<int16_t>(R(50) + 50);
        make_base_heightmap(range, passes, static_cast<int8_t>(-offset));
    }
    // Rock size 200..699, height 150..399, mask 0 or 2.
    rock_size = static_cast<float>(R(500) + 200);
    rock_height = static_cast<float>(R(250) + 150);
    rock_count_mask = static_cast<int16_t>(R(2) * 2);
    for (int32_t k = 0; k < 40000; ++k) {
        // Cells at height 0 keep grid_b as it was. Raised cells get a first tree, and a second one
        // only while |latitude - 60| < 52, i.e. latitudes 9..111: 9 gives 51 and passes, 8 gives
        // 52 and fails.
        if (grid_a[k] > 0) {
            grid_b[k] = 2 << 2;
            if (std::abs(landing_latitude - 60) < 52)
                grid_b[k] = 2 << 2 | 2 << 4;
        }
    }
    frost_texture(streaks);
    closing_by_hand();
}

// Terrain codes 1, 2/10/13, 3 and 4 pick a recipe; any other code draws only the closing step.
// level0_cells_drawn is cleared first so that only the recipe can set it.
void felisian_by_hand()
{
    level0_cells_drawn = 0;
    if (terrain_type == 1)
        ocean_by_hand();
    else if (terrain_type == 2 || terrain_type == 10 || terrain_type == 13)
        land_by_hand(false);
    else if (terrain_type == 3)
        desert_by_hand();
    else if (terrain_type == 4)
        ice_by_hand();
    else
        closing_by_hand();
}

TEST_F(felisian_test, each_recipe_draws_in_the_order_written_out_by_hand)
{
    struct recipe_case {
        int16_t terrain, level, latitude;
    };
    // Ocean levels 10, 18 and 21 reach the open or island, the floor-drawing and the shallows
    // paths. Ice latitudes 100 and 5 fall on either side of the latitude window.
    const recipe_case cases[] = {
        {TERRAIN_OCEAN, 10, 70},      {TERRAIN_OCEAN, 18, 70},      {TERRAIN_OCEAN, 21, 70},
        {TERRAIN_PLAINS, 40, 70},     {TERRAIN_SHRUBLAND, 40, 70},  {TERRAIN_FOREST, 40, 70},
        {TERRAIN_DESERT, 40, 70},     {TERRAIN_ICE, 40, 100},       {TERRAIN_ICE, 40, 5},
        {TERRAIN_MOUNTAIN, 40, 70},   {TERRAIN_JUNGLE, 40, 70},
    };
    seen = {};
    for (const recipe_case& c : cases) {
        for (uint16_t seed : {11, 2024, 5150, 40001, 777, 65535, 23456, 31337}) {
            terrain_type = c.terrain;
            landing_terrain_level = c.level;
            landing_latitude = c.latitude;
            // Each seed runs twice from the same fresh_area state, once through the real recipe
            // and once through the restatement.
            fresh_area(seed);
            felisian_recipe();
            outcome made = snapshot();
            fresh_area(seed);
            felisian_by_hand();
            // Stops at the first mismatch, and the message gives the terrain, level and seed that
            // failed.
            ASSERT_TRUE(made == snapshot()) << "terrain " << c.terrain << " level " << c.level << " seed " << seed;
        }
    }
    // Both sides of every drawn choice came up among the seeds.
    EXPECT_GT(seen.island, 0);
    EXPECT_GT(seen.open_sea, 0);
    EXPECT_GT(seen.floor, 0);
    EXPECT_GT(seen.no_floor, 0);
    EXPECT_GT(seen.gentle, 0);
    EXPECT_GT(seen.steep, 0);
    EXPECT_GT(seen.island_rough, 0);
    EXPECT_GT(seen.island_smooth, 0);
    for (int v = 0; v < 4; ++v)
        EXPECT_GT(seen.ice[v], 0) << "ice variant " << v;
}

TEST_F(felisian_test, open_sea_and_dunes_take_their_first_draws_in_order)
{
    // Open sea at LTL 10: no floor draw; R(3) != 0, then the noise range
    // R(30) + 2, 65535 noise draws, the three rock looks, the closing R(5).
    int open_seas = 0;
    for (uint16_t seed : {2024, 5150, 40001, 65535, 12345, 23456, 11}) {
        // reference_draws follows the library generator, so below(3) == 0 marks a seed whose area
        // becomes an island; those seeds are skipped here.
        reference_draws ref(seed);
        if (ref.below(3) == 0)
            continue;
        ++open_seas;
        int32_t range = ref.below(30) + 2;
        ref.skip(65535);
        int32_t size = ref.below(75) + 50;
        int32_t height = ref.below(25) + 30;
        int32_t mask = ref.below(3) != 0 ? 31 : 0;
        int32_t fill = ref.below(5) == 0 ? 1 : 0;

        terrain_type = TERRAIN_OCEAN;
        landing_terrain_level = 10;
        fresh_area(seed);
        felisian_recipe();
        EXPECT_EQ(rock_size, size) << seed;
        EXPECT_EQ(rock_height, height) << seed;
        EXPECT_EQ(rock_count_mask, mask) << seed;
        EXPECT_EQ(rock_fill_mode, fill) << seed;
        EXPECT_EQ(texture_scale, 128);
        // Equal states show the recipe took exactly the draws listed, no more and no fewer.
        EXPECT_EQ(library_random_state, ref.state) << seed;
        // Every noise cell from index 1 on must stay below the drawn range.
        EXPECT_LT(*std::max_element(planet_map + 1, planet_map + 65536), range) << seed;
        // No relief, a moving sea with wakes, its cells bare, the plane shown.
        EXPECT_EQ(*std::max_element(grid_a, grid_a + 40000), 0);
        EXPECT_EQ(sea_swell, 1);
        EXPECT_EQ(sea_wake, 1);
        EXPECT_EQ(sea_cells_bare, 1);
        EXPECT_EQ(level0_cells_drawn, 0);
    }
    EXPECT_GT(open_seas, 0);

    // Dunes: s = R(100), 40000 relief draws, 65535 noise draws of range 32,
    // then only the closing R(5); the relief is smoothed noise below s + 50.
    for (uint16_t seed : {3, 4000}) {
        reference_draws ref(seed);
        int32_t s = ref.below(100);
        ref.skip(40000 + 65535);
        // The closing draw comes right after the relief and noise draws, so no other draw lies
        // between them.
        int32_t fill = ref.below(5) == 0 ? 1 : 0;
        terrain_type = TERRAIN_DESERT;
        fresh_area(seed);
        felisian_recipe();
        EXPECT_EQ(rock_fill_mode, fill) << seed;
        EXPECT_EQ(rock_count_mask, 0);
        EXPECT_EQ(level0_cells_drawn, 1);
        EXPECT_EQ(texture_scale, 128);
        EXPECT_EQ(library_random_state, ref.state) << seed;
        // Smoothed relief never reaches the base range s + 50 and is not flat.
        EXPECT_LT(*std::max_element(grid_a, grid_a + 40000), s + 50) << seed;
        EXPECT_GT(*std::max_element(grid_a, grid_a + 40000), 0) << seed;
    }
}

// Mountaintop has no case in the dispatcher, so it gets only the closing R(5).
TEST_F(felisian_test, terrains_without_a_recipe_only_draw_the_closing_step)
{
    // One draw: R(5) = 0 fills the rocks. The maps stay as they were.
    int filled = 0;
    const uint16_t seeds[] = {11, 2024, 5150, 40001, 777, 65535, 9, 23456, 4321, 12345};
    for (uint16_t seed : seeds) {
        reference_draws ref(seed);
        int32_t fill = ref.below(5) == 0 ? 1 : 0;
        filled += fill;
        terrain_type = TERRAIN_MOUNTAINTOP;
        fresh_area(seed);
        // A marker height that a recipe touching the relief would overwrite.
        grid_a[500] = 33;
        felisian_recipe();
        EXPECT_EQ(rock_fill_mode, fill) << seed;
        EXPECT_EQ(level0_cells_drawn, 0);
        EXPECT_EQ(library_random_state, ref.state);
        EXPECT_EQ(grid_a[500], 33);
        EXPECT_EQ(planet_map[1000], 16);
    }
    EXPECT_GT(filled, 0);
    // Among ten seeds both outcomes of R(5) occur.
    EXPECT_LT(filled, 10);
}

// Column i gets height i * 127 / 199, e.g. column 39 gets 24 (band 0) and column 40 gets 25 (band
// 1).
TEST_F(felisian_test, kinds_follow_the_height_band_of_each_terrain)
{
    // Heights 0..127 across the columns; band = height / 25. The kinds are
    // set before the roughness, so they follow these heights.
    struct row {
        int16_t terrain;
        int band;
        int first, second, third;
    };
    const row rows[] = {
        // Plains: (a, b) = (2, 1).
        {TERRAIN_PLAINS, 0, 0, 1, 2},
        {TERRAIN_PLAINS, 1, 0, 1, 2},
        {TERRAIN_PLAINS, 2, 0, 2, 2},
        {TERRAIN_PLAINS, 3, 2, 2, 2},
        {TERRAIN_PLAINS, 5, 2, 2, 2},
        // Shrubland: (1, 1), never a tree.
        {TERRAIN_SHRUBLAND, 0, 0, 1, 1},
        {TERRAIN_SHRUBLAND, 1, 0, 1, 1},
        {TERRAIN_SHRUBLAND, 2, 0, 1, 1},
        {TERRAIN_SHRUBLAND, 4, 1, 1, 1},
        // Forest: (2, 2), trees first and third everywhere.
        {TERRAIN_FOREST, 0, 2, 1, 2},
        {TERRAIN_FOREST, 1, 2, 2, 2},
        {TERRAIN_FOREST, 2, 2, 2, 2},
        {TERRAIN_FOREST, 3, 2, 2, 2},
        // An ocean's island: as plains.
        {TERRAIN_OCEAN, 0, 0, 1, 2},
        {TERRAIN_OCEAN, 1, 0, 1, 2},
        {TERRAIN_OCEAN, 2, 0, 2, 2},
        {TERRAIN_OCEAN, 3, 2, 2, 2},
    };
    for (const row& r : rows) {
        terrain_type = r.terrain;
        fresh_area(99);
        // fresh_area sets this flag to 1, so it is cleared here to see whether the vegetation step
        // sets it again.
        level0_cells_drawn = 0; // as every felisian recipe starts
        for (int32_t j = 0; j < 200; ++j)
            for (int32_t i = 0; i < 200; ++i)
                cell(i, j) = static_cast<uint8_t>(i * 127 / 199);
        felisian_vegetation(r.terrain == TERRAIN_OCEAN);
        int checked = 0;
        // Every seventh row is checked; all rows carry the same heights, so the sample is enough.
        for (int32_t j = 0; j < 200; j += 7) {
            for (int32_t i = 0; i < 200; ++i) {
                if (i * 127 / 199 / 25 != r.band)
                    continue;
                int32_t k = j * 200 + i;
                ASSERT_EQ(kind(k, 1), r.first) << r.terrain << " band " << r.band << " column " << i;
                ASSERT_EQ(kind(k, 2), r.second) << r.terrain << " band " << r.band << " column " << i;
                ASSERT_EQ(kind(k, 3), r.third) << r.terrain << " band " << r.band << " column " << i;
                ASSERT_EQ(grid_b[k] & 3, 0); // the counts come later
                ++checked;
            }
        }
        EXPECT_GT(checked, 0) << r.terrain << " band " << r.band;
        // Land draws its level-0 cells; an island bares them.
        EXPECT_EQ(level0_cells_drawn, r.terrain == TERRAIN_OCEAN ? 0 : 1);
        EXPECT_EQ(sea_cells_bare, r.terrain == TERRAIN_OCEAN ? 1 : 0);
        EXPECT_EQ(texture_scale, 128);
        EXPECT_GE(rock_size, 100);
        EXPECT_LT(rock_size, 300);
        EXPECT_TRUE(rock_count_mask == 3 || rock_count_mask == 7) << rock_count_mask;
    }
}

TEST_F(felisian_test, dune_kinds_follow_their_band)
{
    // Band 0: nothing, nothing, a desert plant; 1: nothing, plant, nothing;
    // 2: plant, nothing, plant; above: three plants (kind 0 on dunes).
    const int table[4][3] = {{3, 3, 0}, {3, 0, 3}, {0, 3, 0}, {0, 0, 0}};
    int bands_seen[4] = {0, 0, 0, 0};
    for (uint16_t seed : {1, 2, 3, 60000}) {
        terrain_type = TERRAIN_DESERT;
        fresh_area(seed);
        felisian_recipe();
        for (int32_t k = 0; k < 40000; ++k) {
            // Bands above 3 share row 3 of the table, so the band is capped at 3.
            int band = std::min(grid_a[k] / 25, 3);
            ++bands_seen[band];
            ASSERT_EQ(kind(k, 1), table[band][0]) << k;
            ASSERT_EQ(kind(k, 2), table[band][1]) << k;
            ASSERT_EQ(kind(k, 3), table[band][2]) << k;
        }
    }
    EXPECT_GT(bands_seen[0], 0);
    EXPECT_GT(bands_seen[1], 0);
    EXPECT_GT(bands_seen[2], 0);
}

TEST_F(felisian_test, ice_trees_thin_out_toward_the_poles)
{
    // Every cell above 0 has a tree first; a second one when the latitude
    // lies within 51 of 60; never a third. Level 0 keeps rocks.
    struct row {
        int16_t latitude;
        bool second;
    };
    // 9/8 and 111/112 sit on the edges of |latitude - 60| < 52, and 0 lies well outside it.
    for (row r : {row{60, true}, row{9, true}, row{8, false}, row{111, true}, row{112, false}, row{0, false}}) {
        for (uint16_t seed : {21, 22, 23, 24}) {
            terrain_type = TERRAIN_ICE;
            landing_latitude = r.latitude;
            fresh_area(seed);
            felisian_recipe();
            int raised = 0;
            for (int32_t k = 0; k < 40000; ++k) {
                if (grid_a[k] == 0) {
                    // A cell at height 0 stays at the zeroed kind byte from fresh_area.
                    ASSERT_EQ(grid_b[k], 0) << k;
                    continue;
                }
                ++raised;
                ASSERT_EQ(kind(k, 1), 2) << k;
                ASSERT_EQ(kind(k, 2), r.second ? 2 : 0) << r.latitude << " " << k;
                ASSERT_EQ(kind(k, 3), 0) << k;
            }
            EXPECT_GT(raised, 0) << seed;
            EXPECT_EQ(level0_cells_drawn, 0);
            EXPECT_GE(rock_size, 200);
            EXPECT_LT(rock_size, 700);
            EXPECT_GE(rock_height, 150);
            EXPECT_LT(rock_height, 400);
            EXPECT_TRUE(rock_count_mask == 0 || rock_count_mask == 2);
        }
    }
}

TEST_F(felisian_test, roughness_wraps_the_height_byte_instead_of_clamping)
{
    // Land at 254 everywhere: each cell gains fast_random(3), read again
    // from the generator's state before the step; 254 + 2 is 0, 254 + 3 is 1.
    terrain_type = TERRAIN_PLAINS;
    fresh_area(5);
    fill_heights(254);
    // The rays come first; only the roughness draws from the fast generator.
    uint32_t fast_before = fast_random_seed;
    felisian_vegetation(0);
    uint32_t replay = fast_before;
    int wrapped = 0;
    for (int32_t k = 0; k < 40000; ++k) {
        // Replays one fast_random step: the square of the state, the low byte of the low word
        // replaced by the low byte of low + high, and the low word added back into the state.
        uint64_t p = static_cast<uint64_t>(replay) * replay;
        uint32_t lo = static_cast<uint32_t>(p);
        uint32_t hi = static_cast<uint32_t>(p >> 32);
        lo = (lo & 0xFFFFFF00u) | ((lo + hi) & 0xFFu);
        replay += lo;
        // The bump is 0..3, so at 254 a bump of 2 or 3 wraps to 0 or 1, about half the cells.
        uint32_t bump = lo & 3;
        ASSERT_EQ(grid_a[k], (254 + bump) % 256) << k;
        wrapped += grid_a[k] < 2;
    }
    EXPECT_GT(wrapped, 10000);
    // Exactly 40000 fast draws, one per cell.
    EXPECT_EQ(fast_random_seed, replay);
}

TEST_F(felisian_test, island_roughness_needs_a_drawn_zero)
{
    // An ocean island area roughens only when R(5) = 0, drawn after the
    // tufts; the other land always does. The fast generator tells.
    int rough = 0, smooth = 0;
    for (uint16_t seed = 1; seed <= 10; ++seed) {
        terrain_type = TERRAIN_OCEAN;
        fresh_area(seed);
        fill_heights(40);
        felisian_vegetation(1);
        // A fast state still equal to seed | 3 after fresh_area's seeding counts as no draw taken,
        // so the island was not roughened.
        bool roughened = fast_random_seed != (seed | 3u);
        int changed = 0;
        for (int32_t k = 0; k < 40000; ++k)
            changed += grid_a[k] != 40;
        if (roughened) {
            ++rough;
            // A bump of 0 leaves a cell unchanged, so about three cells in four change.
            EXPECT_GT(changed, 20000) << seed;
        } else {
            ++smooth;
            EXPECT_EQ(changed, 0) << seed;
        }
    }
    EXPECT_GT(rough, 0);
    EXPECT_GT(smooth, 0);
    fresh_area(1);
    terrain_type = TERRAIN_PLAINS;
    felisian_vegetation(0);
    // Plain land roughens without a drawn choice, so the fast state moves.
    EXPECT_NE(fast_random_seed, 1u | 3u);
}

// Whole areas through generate_surface: each felisian terrain lands the same
// twice and once over junk, and shows its own marks.
TEST_F(felisian_test, felisian_areas_are_the_same_at_every_landing_and_show_their_terrain)
{
    struct row {
        int16_t terrain, level, latitude;
    };
    struct area {
        std::vector<uint8_t> heights, objects, texture;
        int16_t terrain, scale;
        float size, height;
        int16_t mask, detail;
        uint8_t fill, level0, swell, wake, bare, rocks_filled;
        bool operator==(const area&) const = default;
    };
    // Also captures the terrain code, the object detail limit and the ground fill mode, so
    // generate_surface must reset these as well.
    auto take = [] {
        return area{std::vector<uint8_t>(grid_a, grid_a + 40000),
                    std::vector<uint8_t>(grid_b, grid_b + 40000),
                    std::vector<uint8_t>(planet_map, planet_map + 65536),
                    terrain_type,
                    texture_scale,
                    rock_size,
                    rock_height,
                    rock_count_mask,
                    object_detail_limit,
                    ground_fill_mode,
                    level0_cells_drawn,
                    sea_swell,
                    sea_wake,
                    sea_cells_bare,
                    rock_fill_mode};
    };
    for (row r : {row{TERRAIN_OCEAN, 21, 70}, row{TERRAIN_PLAINS, 40, 70}, row{TERRAIN_DESERT, 40, 70},
                  row{TERRAIN_ICE, 40, 100}, row{TERRAIN_ICE, 40, 5}, row{TERRAIN_SHRUBLAND, 40, 70},
                  row{TERRAIN_FOREST, 40, 70}}) {
        terrain_type = r.terrain;
        landing_terrain_level = r.level;
        landing_latitude = r.latitude;
        generate_surface();
        area first = take();
        terrain_type = r.terrain;
        generate_surface();
        EXPECT_TRUE(take() == first) << r.terrain;
        // Junk in every captured map and flag; a match with the first run shows generate_surface
        // resets all of them.
        std::memset(grid_a, 0x6B, 40000);
        std::memset(grid_b, 0xB6, 40000);
        std::memset(planet_map, 0x3C, 65536);
        sea_cells_bare = 1;
        sea_swell = 1;
        rock_fill_mode = 1;
        level0_cells_drawn = 0;
        terrain_type = r.terrain;
        generate_surface();
        EXPECT_TRUE(take() == first) << r.terrain;
        EXPECT_EQ(terrain_type, r.terrain);

        int land = 0, bare_sea = 0, structure = 0, trees13 = 0, trees = 0, second_trees = 0, third_trees = 0;
        std::set<std::tuple<int, int, int>> kinds;
        for (int32_t k = 0; k < 40000; ++k) {
            land += grid_a[k] > 0;
            // 64 is 1 << 6: kind 1 in slot 3 and zero elsewhere.
            structure += grid_b[k] == 64;
            bare_sea += grid_a[k] == 0 && (grid_b[k] & 3) == 0;
            // Trees in both the first and the third slot.
            trees13 += kind(k, 1) == 2 && kind(k, 3) == 2;
            trees += kind(k, 1) == 2 || kind(k, 2) == 2 || kind(k, 3) == 2;
            second_trees += kind(k, 2) == 2;
            third_trees += kind(k, 3) == 2;
            kinds.insert({kind(k, 1), kind(k, 2), kind(k, 3)});
        }
        int sea = 40000 - land;
        switch (r.terrain) {
        case TERRAIN_OCEAN:
            // Shallows: land with hills and plants, no swell, wakes kept,
            // every level-0 cell bare.
            EXPECT_GT(land, 0);
            EXPECT_EQ(bare_sea, sea);
            EXPECT_EQ(sea_swell, 0);
            EXPECT_EQ(sea_wake, 1);
            EXPECT_EQ(sea_cells_bare, 1);
            EXPECT_EQ(level0_cells_drawn, 0);
            break;
        case TERRAIN_FOREST:
            // Structure cells (64) carry no objects.
            EXPECT_EQ(trees13 + structure, 40000);
            EXPECT_EQ(level0_cells_drawn, 1);
            break;
        case TERRAIN_SHRUBLAND: EXPECT_EQ(trees, 0); break;
        case TERRAIN_PLAINS:
            EXPECT_GT(trees, 0);
            EXPECT_EQ(sea_cells_bare, 0);
            break;
        case TERRAIN_DESERT: {
            // Only the table's four rows; band 0's single desert plant among them.
            std::set<std::tuple<int, int, int>> table = {{3, 3, 0}, {3, 0, 3}, {0, 3, 0}, {0, 0, 0}};
            for (const auto& t : kinds)
                EXPECT_TRUE(table.count(t)) << std::get<0>(t) << std::get<1>(t) << std::get<2>(t);
            EXPECT_TRUE(kinds.count({3, 3, 0}));
            EXPECT_EQ(level0_cells_drawn, 1);
            EXPECT_EQ(rock_count_mask, 0);
            break;
        }
        case TERRAIN_ICE:
            EXPECT_GT(trees, 0);
            EXPECT_EQ(third_trees, 0);
            // Latitude 100 lies inside the 9..111 window, and 5 lies outside it.
            if (r.latitude == 100)
                EXPECT_GT(second_trees, 0);
            else
                EXPECT_EQ(second_trees, 0);
            break;
        default: break;
        }
    }
}

TEST_F(felisian_test, an_open_sea_bares_its_floor_while_an_island_keeps_its_objects)
{
    // LTL 10: one area in three an island. Over the seeds both kinds come up;
    // level-0 cells never keep objects, the island's own cells do.
    int islands = 0, seas = 0;
    for (int32_t seed = 1; seed <= 9; ++seed) {
        // At level 10 no floor draw is taken, so the island choice is the first draw from a
        // generator seeded with area_seed; seed * 1001 reaches at most 9009, which fits in 16
        // bits.
        area_seed = seed * 1001;
        terrain_type = TERRAIN_OCEAN;
        landing_terrain_level = 10;
        generate_surface();
        int on_land = 0, on_sea = 0, land = 0;
        for (int32_t k = 0; k < 40000; ++k) {
            if (grid_a[k] > 0) {
                ++land;
                on_land += (grid_b[k] & 3) != 0;
            } else {
                on_sea += (grid_b[k] & 3) != 0;
            }
        }
        EXPECT_EQ(on_sea, 0) << seed;
        EXPECT_EQ(sea_cells_bare, 1);
        reference_draws ref(static_cast<uint16_t>(area_seed));
        if (ref.below(3) == 0) {
            ++islands;
            // Island land mostly carries objects: more than half of its raised cells have a
            // non-zero count.
            EXPECT_GT(on_land, land / 2) << seed;
        } else {
            ++seas;
            EXPECT_EQ(sea_swell, 1);
        }
    }
    EXPECT_GT(islands, 0);
    EXPECT_GT(seas, 0);
}

} // namespace
