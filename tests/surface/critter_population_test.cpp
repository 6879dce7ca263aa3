// The animals an area is given: count, sizes, kinds, places and the models
// with their colour banks, each expected value worked out by a separate
// reading of the library sequence's draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/model_store.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "galaxy/biomes.h"
#include "galaxy/star_system.h"
#include "platform/headless.h"
#include "surface/animal_data.h"
#include "surface/critters.h"
#include "surface/surface_fixture.h"
#include "surface/surface_palette.h"
#include "surface/surface_generator.h"
#include "surface/terrain_renderer.h"
#include "surface/surface_state.h"

namespace {

// random_unit: random_below(32767) * 3.0518e-05.
double unit(reference_draws& r) { return r.below(32767) * 3.0518e-05; }

struct expected_area {
    int32_t count = 0;
    std::vector<float> size;
    std::vector<int> kind;   // 1, 4, 5, 6 or 7, before the set-up folds 6 and 7 into 5
    std::vector<float> x, z, altitude;
};

// The population read straight from the rules: the count from the
// generator's sequence, sizes from the planet seed, limits by terrain,
// cold scaling, the kind draws; places from the game time.
expected_area reference_area(uint16_t generator_seed, int16_t terrain, int32_t seed, int16_t life, double temperature,
                             double time)
{
    expected_area a;
    reference_draws g(generator_seed);
    switch (terrain) {
    case TERRAIN_OCEAN: a.count = g.below(80) + 20; break;
    case TERRAIN_PLAINS: a.count = g.below(50) + 50; break;
    case TERRAIN_DESERT: a.count = g.below(20) + 10; break;
    case TERRAIN_ICE: a.count = g.below(50) + 10; break;
    case TERRAIN_SHRUBLAND: a.count = g.below(71) + 16; break;
    case TERRAIN_FOREST: a.count = g.below(71) + 28; break;
    default: return a;
    }
    reference_draws r(static_cast<uint16_t>(seed));
    for (int k = 0; k < a.count; ++k)
        a.size.push_back(static_cast<float>(unit(r) * 10 + 5));
    int32_t c = 0, b = 0, w = 0, u4 = 0;
    if (terrain == TERRAIN_OCEAN) {
        c = r.below(9) + 1;
        b = r.below(4) + 5;
    } else if (terrain == TERRAIN_PLAINS) {
        c = r.below(9) + 5;
        b = r.below(3) + 3;
        w = r.below(4) + 5;
        u4 = r.below(2) + 1;
    } else if (terrain == TERRAIN_DESERT) {
        c = r.below(2) + 1;
        b = r.below(9) + 9;
        w = r.below(2) + 1;
        u4 = r.below(5) + 5;
    } else if (terrain == TERRAIN_ICE) {
        c = r.below(2) + 2;
        w = r.below(2);
    } else if (terrain == TERRAIN_SHRUBLAND) {
        c = r.below(5) + 3;
        b = r.below(4) + 2;
        w = r.below(5) + 3;
        u4 = r.below(4) + 2;
    } else {
        c = r.below(11) + 7;
        b = r.below(1);
        w = r.below(8) + 7;
        u4 = r.below(1);
    }
    if (temperature < 0) {
        const double f = (temperature + 273.15) / 200;
        c = static_cast<int32_t>(std::trunc(c * f));
        b = static_cast<int32_t>(std::trunc(b * f));
        w = static_cast<int32_t>(std::trunc(w * f));
    }
    for (int k = 0; k < a.count; ++k) {
        for (;;) {
            int32_t t = r.below(life + 4), u;
            if (t >= 4) {
                t = 4;
                u = r.below(20);
            } else {
                u = r.below(18);
            }
            const int kinds[5] = {1, 4, 5, 7, 6};
            const int32_t limits[5] = {c, b, w, u4, life};
            if (u <= limits[t]) {
                a.kind.push_back(kinds[t]);
                break;
            }
        }
    }
    reference_draws p(static_cast<uint16_t>(static_cast<int64_t>(time)));
    for (int k = 0; k < a.count; ++k) {
        a.x.push_back(static_cast<float>(unit(p) * 3276800));
        a.z.push_back(static_cast<float>(unit(p) * 3276800));
        a.altitude.push_back(a.kind[static_cast<size_t>(k)] == 1 ? static_cast<float>(unit(p) * 25000) : 0.0f);
        unit(p);   // heading
        unit(p);   // speed
        if (a.kind[static_cast<size_t>(k)] == 5)
            p.below(3);   // the walker's body
    }
    return a;
}

struct critter_population : surface_maps_test {
    temp_game_tree tree;

    void SetUp() override
    {
        surface_maps_test::SetUp();
        headless_reset();
        debug_log_reset();
        std::filesystem::current_path(tree.path("bin"));
        install_animal_data(tree);
        pv_forget_missing_reports();
        local_target = 0;
        body_type[0] = 3;
        terrain_type = TERRAIN_PLAINS;
        planet_seed = 77123;
        life_level = 5;
        area_temperature = 15;
        game_time = 2.0e9;
        critter_count = 0;
    }

    void set_up(uint16_t generator_seed)
    {
        library_srand(generator_seed);
        setup_critters();
    }

    std::string debug_log_text() const { return tree.read("ZEBdebug.log"); }
};

int folded_kind(int kind) { return kind == 6 || kind == 7 ? 5 : kind; }

TEST_F(critter_population, a_body_that_is_not_felisian_gets_no_animals_and_keeps_the_store)
{
    critter_count = 40;
    pv_load_support(0, WALKER_MODEL_OFFSET, 1, 1, 1, 0, 0, 0, 0, 0);
    const uint32_t used = pv_used;
    ASSERT_GT(used, 0u);
    for (int8_t type : {0, 2, 5}) {
        body_type[0] = type;
        set_up(99);
        EXPECT_EQ(critter_count, 0);
        EXPECT_EQ(pv_used, used);
        EXPECT_EQ(pv_slots[1].size, 0);
    }
}

TEST_F(critter_population, glass_and_lava_hold_no_animals)
{
    for (int16_t terrain : {TERRAIN_GLASSIFIED, TERRAIN_LAVA, TERRAIN_ALLLAVA}) {
        critter_count = 40;
        terrain_type = terrain;
        set_up(5);
        EXPECT_EQ(critter_count, 0) << terrain;
    }
}

TEST_F(critter_population, count_sizes_kinds_and_places_follow_the_seeds_per_terrain)
{
    struct {
        int16_t terrain;
        uint16_t generator_seed;
        int32_t planet;
    } cases[] = {{TERRAIN_OCEAN, 11, 5001},  {TERRAIN_PLAINS, 222, 77123}, {TERRAIN_DESERT, 3333, 9},
                 {TERRAIN_ICE, 4444, 65536 + 17}, {TERRAIN_SHRUBLAND, 55, 123456}, {TERRAIN_FOREST, 6, 424242}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terrain);
        terrain_type = c.terrain;
        planet_seed = c.planet;
        set_up(c.generator_seed);
        const expected_area a = reference_area(c.generator_seed, c.terrain, c.planet, life_level, 15, game_time);
        ASSERT_EQ(critter_count, a.count);
        for (int k = 0; k < a.count; ++k) {
            const size_t i = static_cast<size_t>(k);
            EXPECT_FLOAT_EQ(critter_size[k], a.size[i]) << k;
            EXPECT_EQ(critter_kind[k], folded_kind(a.kind[i])) << k;
            if (a.kind[i] == 6) {
                EXPECT_EQ(critter_subtype[k], 3) << k;
            } else if (a.kind[i] == 7) {
                EXPECT_EQ(critter_subtype[k], 4) << k;
            } else if (a.kind[i] == 5) {
                EXPECT_LE(critter_subtype[k], 2) << k;
            }
            EXPECT_FLOAT_EQ(critter_x[k], a.x[i]) << k;
            EXPECT_FLOAT_EQ(critter_z[k], a.z[i]) << k;
            EXPECT_FLOAT_EQ(critter_altitude[k], a.altitude[i]) << k;
            EXPECT_EQ(critter_target_altitude[k], critter_altitude[k]);
            EXPECT_EQ(critter_target_speed[k], critter_speed[k]);
            EXPECT_EQ(critter_target_heading[k], critter_heading[k]);
            EXPECT_EQ(critter_capture[k], 0);
            const int cell = static_cast<int>(a.z[i] / 16384) * 200 + static_cast<int>(a.x[i] / 16384);
            EXPECT_EQ(critter_cell[k], cell) << k;
        }
    }
}

TEST_F(critter_population, another_entry_time_keeps_the_animals_and_moves_them)
{
    terrain_type = TERRAIN_FOREST;
    set_up(31);
    const int16_t count = critter_count;
    std::vector<float> size(critter_size, critter_size + count), x(critter_x, critter_x + count);
    std::vector<int8_t> kind(critter_kind, critter_kind + count);
    std::vector<uint8_t> subtype(critter_subtype, critter_subtype + count);
    const float walker_height = pv_max_y(WALKER_SLOT) - pv_min_y(WALKER_SLOT);
    const uint8_t banks[3] = {static_cast<uint8_t>(pv_colour(0, 0) & 0xC0),
                              static_cast<uint8_t>(pv_colour(1, 0) & 0xC0),
                              static_cast<uint8_t>(pv_colour(2, 0) & 0xC0)};

    game_time += 1234;
    set_up(31);
    ASSERT_EQ(critter_count, count);
    int moved = 0, reshaped = 0;
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(critter_size[k], size[static_cast<size_t>(k)]);
        EXPECT_EQ(critter_kind[k], kind[static_cast<size_t>(k)]);
        moved += critter_x[k] != x[static_cast<size_t>(k)];
        if (critter_kind[k] == CRITTER_WALKER && critter_subtype[k] <= 2)
            reshaped += critter_subtype[k] != subtype[static_cast<size_t>(k)];
        if (critter_subtype[k] >= 3) {
            EXPECT_EQ(critter_subtype[k], subtype[static_cast<size_t>(k)]);
        }
    }
    EXPECT_EQ(moved, count);
    EXPECT_GT(reshaped, 0);
    EXPECT_NE(pv_max_y(WALKER_SLOT) - pv_min_y(WALKER_SLOT), walker_height);
    for (int16_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(pv_colour(slot, 0) & 0xC0, banks[slot]) << slot;
}

TEST_F(critter_population, the_models_take_their_banks_from_the_planet_and_fill_the_store_exactly)
{
    pack_problems problems;
    const pack_sources s = project_sources(problems);
    terrain_type = TERRAIN_SHRUBLAND;
    for (int32_t planet : {1, 4242, 999999}) {
        planet_seed = planet;
        set_up(8);
        // fast_srand(planet) and one bank per model: walker, flier, critter1.
        fast_srand(static_cast<uint32_t>(planet));
        const uint8_t walker_bank = static_cast<uint8_t>(fast_random(192));
        const uint8_t flier_bank = static_cast<uint8_t>(fast_random(192));
        const uint8_t critter1_bank = static_cast<uint8_t>(fast_random(192));
        EXPECT_EQ(pv_colour(WALKER_SLOT, 5), s.walker.polygons[5].colour + walker_bank);
        EXPECT_EQ(pv_colour(FLIER_SLOT, 5), s.flier.polygons[5].colour + flier_bank);
        EXPECT_EQ(pv_colour(WALKER4_SLOT, 5), s.critter1.polygons[5].colour + critter1_bank);
    }
    const uint32_t walker = 68 * static_cast<uint32_t>(s.walker.polygons.size());
    const uint32_t flier = 68 * static_cast<uint32_t>(s.flier.polygons.size());
    const uint32_t critter1 = 68 * static_cast<uint32_t>(s.critter1.polygons.size());
    EXPECT_EQ(pv_slots[WALKER_SLOT].size, walker);
    EXPECT_EQ(pv_slots[CRITTER_WORK_SLOT].size, walker);
    EXPECT_EQ(pv_slots[FLIER_SLOT].size, flier);
    EXPECT_EQ(pv_slots[WALKER4_SLOT].size, critter1);
    EXPECT_EQ(pv_used, 2 * walker + flier + critter1);
}

TEST_F(critter_population, the_walker_is_stretched_by_the_time_seeded_draws)
{
    pack_problems problems;
    const pack_sources s = project_sources(problems);
    terrain_type = TERRAIN_DESERT;
    game_time = 12345.75;
    set_up(4);
    // The draws after the placement: z and y scale of the walker, then the
    // variation's angle and its z, y and x scales.
    const expected_area a = reference_area(4, TERRAIN_DESERT, planet_seed, life_level, 15, game_time);
    reference_draws p(static_cast<uint16_t>(12345));
    for (int k = 0; k < a.count; ++k) {
        p.skip(a.kind[static_cast<size_t>(k)] == 1 ? 5 : 4);
        if (a.kind[static_cast<size_t>(k)] == 5)
            p.below(3);
    }
    const double sz = 0.75 + 0.5 * unit(p);
    const double sy = 0.5 + 0.5 * unit(p);
    const double angle = (45 - 90 * unit(p)) * 0.0174532925199433;
    const double vz = 2 * unit(p), vy = 2 * unit(p), vx = 2 * unit(p);
    // An unvaried vertex: scaled only.
    const pack_polygon& leg = s.walker.polygons[0];
    EXPECT_NEAR(pv_vertex(WALKER_SLOT, 0, 2, 1), leg.y[2] * sy, 1e-4);
    EXPECT_NEAR(pv_vertex(WALKER_SLOT, 0, 2, 2), leg.z[2] * sz, 1e-4);
    // Polygon 42 vertex 1: turned about x at the origin, then scaled.
    const pack_polygon& ridge = s.walker.polygons[42];
    const double y0 = ridge.y[1] * sy, z0 = ridge.z[1] * sz;
    EXPECT_NEAR(pv_vertex(WALKER_SLOT, 42, 1, 0), ridge.x[1] * vx, 1e-3);
    EXPECT_NEAR(pv_vertex(WALKER_SLOT, 42, 1, 1), (y0 * std::cos(angle) - z0 * std::sin(angle)) * vy, 1e-3);
    EXPECT_NEAR(pv_vertex(WALKER_SLOT, 42, 1, 2), (y0 * std::sin(angle) + z0 * std::cos(angle)) * vz, 1e-3);
    // Its vertex 0 is not on the list.
    EXPECT_NEAR(pv_vertex(WALKER_SLOT, 42, 0, 1), ridge.y[0] * sy, 1e-4);
}

TEST_F(critter_population, cold_scales_the_flier_inert_and_walker_limits)
{
    // The factor by hand: (-10 + 273.15) / 200 = 1.31575, 9 -> 11.84 -> 11;
    // (-100 + 273.15) / 200 = 0.86575, 9 -> 7.79 -> 7.
    EXPECT_EQ(static_cast<int>(std::trunc(9 * ((-10 + 273.15) / 200))), 11);
    EXPECT_EQ(static_cast<int>(std::trunc(9 * ((-100 + 273.15) / 200))), 7);
    terrain_type = TERRAIN_PLAINS;
    for (double t : {-10.0, -100.0, -200.0}) {
        SCOPED_TRACE(t);
        area_temperature = static_cast<float>(t);
        set_up(123);
        const expected_area cold = reference_area(123, TERRAIN_PLAINS, planet_seed, life_level, t, game_time);
        const expected_area mild = reference_area(123, TERRAIN_PLAINS, planet_seed, life_level, 15, game_time);
        ASSERT_EQ(critter_count, cold.count);
        // The scaled limits change the draws for this seed.
        EXPECT_NE(cold.kind, mild.kind);
        for (int k = 0; k < cold.count; ++k)
            EXPECT_EQ(critter_kind[k], folded_kind(cold.kind[static_cast<size_t>(k)])) << k;
    }
}

TEST_F(critter_population, without_life_level_there_are_no_upright_walkers)
{
    terrain_type = TERRAIN_SHRUBLAND;
    int upright = 0, others = 0;
    for (uint16_t seed = 1; seed < 6; ++seed) {
        life_level = 0;
        set_up(seed);
        for (int k = 0; k < critter_count; ++k) {
            EXPECT_TRUE(critter_kind[k] == 1 || critter_kind[k] == 4 || critter_kind[k] == 5) << k;
            EXPECT_FALSE(critter_kind[k] == 5 && critter_subtype[k] == 3) << k;
        }
        life_level = 20;
        set_up(seed);
        for (int k = 0; k < critter_count; ++k) {
            upright += critter_kind[k] == 5 && critter_subtype[k] == 3;
            others += critter_kind[k] != 5 || critter_subtype[k] != 3;
        }
    }
    // The life kind does come with a high life level.
    EXPECT_GT(upright, 0);
    EXPECT_GT(others, 0);
}

TEST_F(critter_population, a_critter1_larger_than_the_walker_is_refused_at_load)
{
    pack_problems problems;
    pack_sources s = project_sources(problems);
    s.critter1.polygons.resize(s.walker.polygons.size() + 1, s.critter1.polygons[0]);
    const std::vector<uint8_t> big = model_file_bytes(s.critter1);
    tree.write("data/critter1.qxc", std::string(big.begin(), big.end()));
    terrain_type = TERRAIN_PLAINS;
    set_up(3);
    EXPECT_EQ(pv_slots[WALKER4_SLOT].size, 0);
    const uint32_t walker = 68 * static_cast<uint32_t>(s.walker.polygons.size());
    EXPECT_EQ(pv_used, 2 * walker + 68 * static_cast<uint32_t>(s.flier.polygons.size()));
    const std::string log = debug_log_text();
    EXPECT_NE(log.find("critter1.qxc"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

} // namespace
