/*
 * Checks the planet-area generator against a reference random sequence. Each expectation
 * re-derives a value by drawing from reference_draws in the order the generator must draw, so a
 * reordered or extra draw shows up as a mismatch. The fixture pins one planet, landing spot,
 * temperature model and sun position, and each test changes only what it examines. Whole-area
 * tests call generate_surface and read the globals it leaves. Step tests seed the library
 * generator with library_srand, call one helper directly, then compare library_random_state with
 * the reference state to count its draws.
 */
#include "surface/surface_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/build_variant.h"
#include "engine/random.h"
#include "flight/planets_view.h"
#include "flight/cockpit_hud.h"
#include "galaxy/biomes.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "surface/area_maps.h"
#include "surface/surface_fixture.h"
#include "surface/surface_mode.h"
#include "surface/surface_state.h"

namespace {

// A lifeless planet (type 4) as local target 2, a temperate HUD reading, the
// new temperature model and the sun low in the east.
struct generator_test : surface_maps_test {
    void SetUp() override
    {
        // The base fixture's SetUp runs first, so every assignment below overrides what it set.
        surface_maps_test::SetUp();
        build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        temperature_model = TEMPERATURE_MODEL_NEW;
        local_target = 2;
        // Only slot 2, the local target, gets a body type; every other slot reads 0.
        body_type.fill(0);
        body_type[2] = 4;
        // Both seeds get the same value; the tests seed reference_draws with only the low 16 bits
        // of planet_seed, and 912345 does not fit in 16 bits.
        planet_seed = planet_seed_base = 912345;
        // Cast to uint16_t this negative seed becomes 131072 - 77001 = 54071, the seed the
        // glassified test gives its reference sequence.
        area_seed = -77001;
        terrain_type = 0;
        latitude_angle = 30;
        landing_latitude = 40;
        landing_longitude = 100;
        hud_temperature_target = 22;
        sun_distance = 1000;
        sun_x = -900;
        sun_z = 100;
        // Both are written by the code under test: sea_cells_bare goes to 1 on all-lava areas and
        // tree_count is set by count_objects_by_slope.
        sea_cells_bare = 0;
        tree_count = 0;
    }
    // Turns a kelvin value into the Celsius HUD reading the generator uses, so 1001 K becomes
    // 727.85; the subtraction runs in double before narrowing to float.
    static void set_hot(float kelvin) { hud_temperature_target = static_cast<float>(kelvin - 273.15); }

    // Holds everything the repeatability test compares; the defaulted == compares each member, and
    // the vectors byte by byte.
    struct area {
        std::vector<uint8_t> heights, objects, texture;
        int16_t terrain, scale, detail, light;
        uint8_t fill, level0, swell, glass;
        float plant_h;
        bool operator==(const area&) const = default;
    };
    static area snapshot()
    {
        // Copies both 40000-byte grids and the whole 65536-byte texture map, so later writes to
        // the globals cannot alter a snapshot.
        return {std::vector<uint8_t>(grid_a, grid_a + 40000),
                std::vector<uint8_t>(grid_b, grid_b + 40000),
                std::vector<uint8_t>(planet_map, planet_map + 65536),
                terrain_type,
                texture_scale,
                object_detail_limit,
                light_offset,
                ground_fill_mode,
                level0_cells_drawn,
                sea_swell,
                glass_plane,
                plant_height};
    }
};

TEST_F(generator_test, an_area_is_the_same_whatever_the_buffers_held_before)
{
    // The last texel included: space leaves the planet map full of map bytes.
    generate_surface();
    area clean = snapshot();
    // Each buffer is flooded with its own pattern, so any byte the second run fails to write
    // differs from the clean run.
    std::memset(grid_a, 0xA5, 40000);
    std::memset(grid_b, 0x5A, 40000);
    std::memset(planet_map, 0xC3, 65536);
    // sea_cells_bare lies outside the snapshot, which is why it gets its own check below.
    sea_cells_bare = 1;
    texture_scale = 77;
    generate_surface();
    EXPECT_TRUE(snapshot() == clean);
    EXPECT_EQ(planet_map[65535], GROUND_TEXEL_PLAIN);
    EXPECT_EQ(sea_cells_bare, 0);
}

TEST_F(generator_test, planet_wide_looks_follow_the_planet_seed_in_draw_order)
{
    // Step 2 worked out from the reference sequence seeded with the low 16
    // bits of the planet seed; latitude angle 30, so the broad plant spread.
    generate_surface();
    // Seeded with the low 16 bits of planet_seed, the reference sequence yields one draw per call,
    // taken here in the generator's order.
    reference_draws ref(static_cast<uint16_t>(planet_seed));
    int32_t a = ref.below(2);
    int32_t d = ref.below(100);
    // Ground fill stays 0 unless d is 98 or 99; then a picks 2 or 4.
    uint8_t fill = d >= 98 ? static_cast<uint8_t>(2 * a + 2) : 0;
    // Scales a draw below 32767 to just under 1: 32766 * 3.0518e-05 is about 0.99995.
    auto unit = [&] { return ref.below(32767) * 3.0518e-05; };
    // With latitude angle 30 the spread runs from 0.75 up to just under 1.75.
    float spread = static_cast<float>(unit() + 0.75);
    static const uint8_t colours[3] = {0, 128, 192};
    uint8_t trunk = colours[ref.below(3)];
    // Only picks 7, 8 and 9 give a fill (1, 2 or 4), so 3 of the 30 trunk picks and 3 of the 15
    // leaf picks do.
    int32_t trunk_pick = ref.below(30);
    int32_t leaf_pick = ref.below(15);
    double u1 = unit(), u2 = unit();
    // Height runs from 1500 (u1 at 0, u2 near 1) to under 6000; above 4096 it selects the wider
    // dot spread checked below.
    float height = static_cast<float>((u1 * 3000 + 3000) - u2 * 1500);
    u1 = unit();
    u2 = unit();
    float taper = static_cast<float>((u1 * 0.5 + 0.75) - u2 * 0.5);
    float thickness = static_cast<float>(unit() * 0.15 + 0.05);
    float root = static_cast<float>(unit() + 0.05);

    EXPECT_EQ(ground_fill_mode, fill);
    EXPECT_FLOAT_EQ(plant_spread, spread);
    EXPECT_EQ(plant_trunk_colour, trunk);
    EXPECT_EQ(plant_trunk_fill, trunk_pick == 7 ? 1 : trunk_pick == 8 ? 2 : trunk_pick == 9 ? 4 : 0);
    EXPECT_EQ(plant_leaf_fill, leaf_pick == 7 ? 1 : leaf_pick == 8 ? 2 : leaf_pick == 9 ? 4 : 0);
    EXPECT_FLOAT_EQ(plant_height, height);
    EXPECT_FLOAT_EQ(plant_taper, taper);
    EXPECT_FLOAT_EQ(plant_thickness, thickness);
    EXPECT_FLOAT_EQ(plant_root_height, root);
    EXPECT_EQ(plant_dot_spread, height > 4096 ? 8191 : 4095);
    // The unheated lifeless area ends with terrain 20, the same value the hot-surface table
    // expects at and below 1000 K.
    EXPECT_EQ(terrain_type, 16 + 4);
}

TEST_F(generator_test, grass_is_drawn_on_felisian_areas_other_than_desert_and_ice)
{
    // After the step's other draws, R(4) != 0 gives grass; the reference
    // sequence says which seeds do.
    body_type[2] = 3;
    for (int16_t terrain : {TERRAIN_PLAINS, TERRAIN_DESERT, TERRAIN_ICE, TERRAIN_FOREST}) {
        for (int32_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
            // Seeds 1 to 8 fit in 16 bits, so the reference seed equals the planet seed.
            planet_seed = seed;
            terrain_type = terrain;
            generate_surface();
            reference_draws ref(static_cast<uint16_t>(seed));
            int32_t a = ref.below(2);
            int32_t d = ref.below(100);
            ref.skip(10); // spread, colour, two fills, two each for height and taper, thickness, root
            uint8_t expected = d >= 98 ? static_cast<uint8_t>(2 * a + 2) : 0;
            // Desert and ice never get grass whatever the draw; on other terrain, 3 of the 4
            // values of R(4) give it.
            if (terrain != TERRAIN_DESERT && terrain != TERRAIN_ICE && ref.below(4) != 0)
                expected = GROUND_FILL_GRASS;
            EXPECT_EQ(ground_fill_mode, expected) << "terrain " << terrain << " seed " << seed;
        }
    }
}

TEST_F(generator_test, hot_surfaces_glassify_above_1000_kelvin_and_melt_above_3000)
{
    // One row per temperature: the expected terrain, level-0 cells, swell (sea_swell and sea_wake
    // alike), glass plane and the allowed texture scale range.
    struct row {
        float kelvin;
        int16_t terrain;
        uint8_t level0, swell, glass;
        int16_t scale_low, scale_high;
    };
    // 999.9 K and exactly 1000 K both stay unglassified, so the limit is strictly above 1000; 3001
    // and 5001 sit just past the next two limits. The rows run one after another on one fixture,
    // with no SetUp between them.
    for (row r : {
             row{999.9f, 20, 1, 0, 0, 32, 32},
             row{1000.0f, 20, 1, 0, 0, 32, 32},
             row{1001.0f, TERRAIN_GLASSIFIED, 0, 0, 1, 16, 63},
             row{2999.0f, TERRAIN_GLASSIFIED, 0, 0, 1, 16, 63},
             row{3001.0f, TERRAIN_LAVA, 0, 1, 0, 128, 128},
             row{5001.0f, TERRAIN_ALLLAVA, 0, 1, 0, 128, 128},
         }) {
        set_hot(r.kelvin);
        generate_surface();
        EXPECT_EQ(terrain_type, r.terrain) << r.kelvin;
        EXPECT_EQ(level0_cells_drawn, r.level0) << r.kelvin;
        EXPECT_EQ(sea_swell, r.swell) << r.kelvin;
        EXPECT_EQ(sea_wake, r.swell) << r.kelvin;
        EXPECT_EQ(glass_plane, r.glass) << r.kelvin;
        // Glassified areas pick a scale somewhere in 16..63; the other rows pin it with equal
        // bounds.
        EXPECT_GE(texture_scale, r.scale_low) << r.kelvin;
        EXPECT_LE(texture_scale, r.scale_high) << r.kelvin;
    }
}

TEST_F(generator_test, glassified_area_draws_rock_looks_before_its_relief)
{
    // From the area seed: rock size R(75) + 50, height R(25) + 30, the mask
    // 31 unless R(3) is 0; only then the relief.
    set_hot(2000.0f);
    generate_surface();
    reference_draws ref(static_cast<uint16_t>(area_seed));
    // Rock size lies in 50..124 and height in 30..54; the mask is 31 for two of the three draw
    // values and 0 for the third.
    EXPECT_EQ(rock_size, ref.below(75) + 50);
    EXPECT_EQ(rock_height, ref.below(25) + 30);
    EXPECT_EQ(rock_count_mask, ref.below(3) != 0 ? 31 : 0);
}

TEST_F(generator_test, programs_with_a_built_in_model_glassify_always_or_never)
{
    set_hot(2000.0f);
    struct row {
        build_temperature variant;
        uint8_t chosen_model;
        int16_t terrain;
    };
    // Under build_temperature::chosen the temperature_model global decides, and 2000 K glassifies
    // with NEW or SIMPLE but not with OLD. The new_model and old_model builds ignore the global:
    // new_model glassifies even with OLD chosen, and old_model never does even with NEW chosen.
    for (row r : {
             row{build_temperature::chosen, TEMPERATURE_MODEL_OLD, 20},
             row{build_temperature::chosen, TEMPERATURE_MODEL_NEW, TERRAIN_GLASSIFIED},
             row{build_temperature::chosen, TEMPERATURE_MODEL_SIMPLE, TERRAIN_GLASSIFIED},
             row{build_temperature::new_model, TEMPERATURE_MODEL_OLD, TERRAIN_GLASSIFIED},
             row{build_temperature::old_model, TEMPERATURE_MODEL_NEW, 20},
         }) {
        build_variant.temperature = r.variant;
        temperature_model = r.chosen_model;
        generate_surface();
        EXPECT_EQ(terrain_type, r.terrain) << int(r.variant) << " " << int(r.chosen_model);
    }
}

TEST_F(generator_test, lava_areas_leave_no_objects_on_the_lava)
{
    // 6000 K is past the 5000 K limit of the all-lava row above.
    set_hot(6000.0f);
    generate_surface();
    // An all-lava area marks its sea cells to be cleared of objects.
    EXPECT_EQ(sea_cells_bare, 1);
    int32_t lava = 0, land_with_objects = 0;
    // Height 0 marks a lava cell; the low two bits of grid_b hold a cell's object count.
    for (int32_t k = 0; k < 40000; ++k) {
        if (grid_a[k] == 0) {
            ++lava;
            ASSERT_EQ(grid_b[k] & 3, 0) << k;
        } else if (grid_b[k] & 3) {
            ++land_with_objects;
        }
    }
    // Both counts must be nonzero, or the per-cell check could pass on an area with no lava or no
    // objects at all.
    EXPECT_GT(lava, 0);
    EXPECT_GT(land_with_objects, 0);
}

TEST_F(generator_test, bare_sea_cells_keep_the_objects_of_islands)
{
    // Every height is 0 except the single raised cell set below, and every object byte is full.
    fill_heights(0);
    std::memset(grid_b, 0xFF, 40000);
    cell(50, 50) = 3;
    sea_cells_bare = 1;
    clear_bare_sea_cells();
    // The raised cell (50, 50) keeps its full byte, count included.
    EXPECT_EQ(grid_b[50 * 200 + 50], 0xFF);
    EXPECT_EQ(grid_b[50 * 200 + 51], 0xFC); // kinds stay, the count goes
    // With sea_cells_bare at 0 the call leaves even a sea cell's count alone.
    sea_cells_bare = 0;
    grid_b[0] = 0xFF;
    clear_bare_sea_cells();
    EXPECT_EQ(grid_b[0], 0xFF);
}

TEST_F(generator_test, object_counts_follow_the_slope_one_draw_per_cell)
{
    // Flat ground of 50 with one raised cell (10, 10) at 62: its slope is
    // 12 + 12 = 24, its left and upper neighbours see 12; everything else 0.
    // Cell k takes draw k of the area sequence.
    struct row {
        int16_t terrain;
        int32_t latitude;
    };
    // Plain ground, forest, shrubland, and ice at two latitudes: 118 earns an ice slope bonus and
    // 100 none.
    for (row r : {row{0, 60}, row{TERRAIN_FOREST, 60}, row{TERRAIN_SHRUBLAND, 60}, row{TERRAIN_ICE, 118},
                  row{TERRAIN_ICE, 100}}) {
        fill_heights(50);
        cell(10, 10) = 62;
        std::memset(grid_b, 0, 40000);
        // Tree kinds in the first two slots everywhere: trees = counted objects
        // up to 2.
        for (int32_t k = 0; k < 40000; ++k)
            grid_b[k] = (2 << 2) | (2 << 4) | (1 << 6);
        terrain_type = r.terrain;
        landing_latitude = static_cast<int16_t>(r.latitude);
        // The library generator and the reference start from the same seed, so the final state
        // comparison proves exactly one draw per cell.
        library_srand(4242);
        count_objects_by_slope();

        reference_draws ref(4242);
        int32_t ice = 0;
        if (r.terrain == TERRAIN_ICE) {
            // At latitude 118: (58 - 45) * 2 = 26, a bonus of 676; at 100: (40 - 45) * 2 = -10, so
            // no bonus.
            int32_t t = (std::abs(r.latitude - 60) - 45) * 2;
            if (t > 1)
                ice = t * t;
        }
        int32_t trees = 0;
        for (int32_t k = 0; k < 40000; ++k) {
            int32_t s = 0;
            if (k == 10 * 200 + 10)
                s = 24;
            else if (k == 10 * 200 + 9 || k == 9 * 200 + 10)
                s = 12;
            // Forest halves the slope and shrubland raises it by half, so the raised cell's 24
            // becomes 12 or 36.
            if (r.terrain == TERRAIN_FOREST)
                s = s / 2;
            if (r.terrain == TERRAIN_SHRUBLAND)
                s = s * 3 / 2;
            s += ice;
            // Gentler slopes allow more objects: under 10 a draw below 4, then below 3, then below
            // 2. From 20 up a cell gets one object with chance 10 in s, e.g. 10 in 36 on the
            // shrubland peak.
            int32_t count = s < 10 ? ref.below(4) : s < 15 ? ref.below(3) : s < 20 ? ref.below(2)
                                                                            : (ref.below(s) < 10 ? 1 : 0);
            // Forest adds one object to any count below 3.
            if (r.terrain == TERRAIN_FOREST && count < 3)
                ++count;
            ASSERT_EQ(grid_b[k] & 3, count) << "terrain " << r.terrain << " cell " << k;
            ASSERT_EQ(grid_b[k] >> 2, (2 | (2 << 2) | (1 << 4))) << k;
            // Only the first two slots hold tree kinds, so a cell adds at most 2 trees.
            trees += std::min(count, 2);
        }
        // tree_count is not reset between rows, so each row also relies on the call overwriting
        // it.
        EXPECT_EQ(tree_count, trees) << "terrain " << r.terrain;
        EXPECT_EQ(library_random_state, ref.state);
    }
}

TEST_F(generator_test, detail_limit_falls_from_9_to_2_with_the_tree_count)
{
    struct row {
        int32_t trees;
        int16_t limit;
    };
    // 10 - sqrt(trees / 1650): 1650 -> 9, 3000 -> 8.65, 6600 -> 8, 105600 -> 2.
    for (row r : {row{0, -1}, row{1649, -1}, row{1650, 9}, row{3000, 8}, row{6599, 8}, row{6600, 8},
                  row{6601, 7}, row{105600, 2}, row{105601, 2}, row{2000000, 2}}) {
        // Below 1650 trees the limit is -1. From there the result is cut toward zero: 8.65 gives
        // 8, and 6601 (just under 8) gives 7. It never drops below 2, not even for 2000000 trees.
        tree_count = r.trees;
        set_object_detail_limit();
        EXPECT_EQ(object_detail_limit, r.limit) << r.trees;
    }
}

TEST_F(generator_test, light_offset_points_one_cell_toward_a_low_sun)
{
    struct row {
        float x, z;
        int16_t offset;
    };
    // A sun x beyond ±330 steps one cell along a row (±1), and a sun z beyond it steps one row
    // (±200, rows being 200 cells); 330 itself gives no step. Corners add both: (500, 500) gives
    // 200 + 1 = 201, and (-500, 500) gives 200 - 1 = 199.
    for (row r : {row{0, 0, 0}, row{330, -330, 0}, row{331, 0, 1}, row{-331, 0, -1}, row{0, 400, 200},
                  row{0, -400, -200}, row{500, 500, 201}, row{-500, 500, 199}, row{500, -500, -199},
                  row{-500, -500, -201}}) {
        sun_x = r.x;
        sun_z = r.z;
        set_light_offset();
        EXPECT_EQ(light_offset, r.offset) << r.x << "," << r.z;
    }
}

TEST_F(generator_test, texture_noise_fills_from_the_last_byte_down_leaving_byte_0)
{
    // A marker in byte 0 shows that the fill never writes it.
    planet_map[0] = 99;
    library_srand(808);
    // One draw per byte, each below 40, starting at byte 65535 and moving down.
    fill_texture_noise(40);
    reference_draws ref(808);
    EXPECT_EQ(planet_map[65535], ref.below(40));
    EXPECT_EQ(planet_map[65534], ref.below(40));
    ref.skip(65532); // bytes 65533 down to 2
    EXPECT_EQ(planet_map[1], ref.below(40));
    EXPECT_EQ(planet_map[0], 99);
}

TEST_F(generator_test, texture_smoothing_runs_downward_reading_smoothed_neighbours)
{
    // Zeroing the map leaves only the two seeded bytes to feed the averages. Each target k becomes
    // (t[k] + t[k + 1] + t[k + 256] + t[k + 257]) / 4, so 65278 is the highest target.
    std::memset(planet_map, 0, 65536);
    planet_map[65535] = 200;
    planet_map[1000 + 257] = 64;
    smooth_texture_pass();
    // 65535 is never a target; 65278 reads 65535: 200 / 4 = 50.
    EXPECT_EQ(planet_map[65535], 200);
    EXPECT_EQ(planet_map[65278], 50);
    // 65277 reads the new 65278: (0 + 50 + 0 + 0) / 4 = 12.
    EXPECT_EQ(planet_map[65277], 12);
    // 1257 comes first, with neighbours that stay 0: 64 / 4 = 16.
    EXPECT_EQ(planet_map[1257], 16);
    // 1256: (0 + 16 + 0 + 0) / 4 = 4; 1001: (0 + 0 + 16 + 0) / 4 = 4;
    // 1000: (0 + 4 + 4 + 16) / 4 = 6.
    EXPECT_EQ(planet_map[1256], 4);
    EXPECT_EQ(planet_map[1001], 4);
    EXPECT_EQ(planet_map[1000], 6);
    EXPECT_EQ(planet_map[0], 0);
}

TEST_F(generator_test, seam_blend_mixes_the_last_rows_with_the_first)
{
    // Zeroing the map leaves only the three seeded bytes in the averages. The target for step i is
    // 65535 - i, mixed with its lower neighbour and with bytes i and i + 1.
    std::memset(planet_map, 0, 65536);
    planet_map[1] = 40;
    planet_map[2] = 80;
    planet_map[65533] = 100;
    blend_texture_seam();
    // i = 2: t[65533] = (100 + t[65532] + t[2] + t[3]) / 4 = 45.
    EXPECT_EQ(planet_map[65533], 45);
    // i = 1: t[65534] = (0 + the new t[65533] + t[1] + t[2]) / 4 = 41.
    EXPECT_EQ(planet_map[65534], 41);
    // The first rows are read, not written; the last byte is not a target.
    EXPECT_EQ(planet_map[1], 40);
    EXPECT_EQ(planet_map[2], 80);
    EXPECT_EQ(planet_map[65535], 0);
}

TEST_F(generator_test, frost_is_smoothed_noise_with_optional_streaks_in_draw_order)
{
    // Without streaks: R(16) + 16 as the noise range, 65535 noise draws,
    // R(3) + 1 smoothing passes, then the two seam blends; scale 32.
    library_srand(606);
    // Set to 99 so the check below shows that unstreaked frost resets the scale to 32.
    texture_scale = 99;
    frost_texture(0);
    reference_draws ref(606);
    // range is kept for the maximum check below; byte 0 is left out of that check because the
    // noise fill never writes it.
    int32_t range = ref.below(16) + 16;
    ref.skip(65535);
    // The smoothing passes and seam blends draw nothing, so the states must already agree after
    // the pass-count draw.
    ref.below(3);
    EXPECT_EQ(library_random_state, ref.state);
    EXPECT_EQ(texture_scale, 32);
    // The noise lies below the range and the smoothing keeps it there.
    EXPECT_LT(*std::max_element(planet_map + 1, planet_map + 65536), range);

    // With streaks: the scale from R(48) + 16, then R(250) walks, each
    // drawing dx, then steps R(200) + 100, then its own 2 + 2 x steps draws.
    library_srand(607);
    // A fresh seed; frost_texture(1) draws the same range, noise and pass count first, then the
    // streaks.
    frost_texture(1);
    reference_draws streaked(607);
    // This range draw is taken only to keep the reference in step with the library sequence.
    streaked.below(16);
    streaked.skip(65535);
    streaked.below(3);
    int32_t scale = streaked.below(48) + 16;
    int32_t walks = streaked.below(250);
    for (int32_t w = 0; w < walks; ++w) {
        streaked.below(2);
        int32_t steps = streaked.below(200) + 100;
        streaked.skip(2 + 2 * steps);
    }
    // Only the scale and the draw count are checked here, not the streaked bytes.
    EXPECT_EQ(texture_scale, scale);
    EXPECT_EQ(library_random_state, streaked.state);
}

} // namespace
