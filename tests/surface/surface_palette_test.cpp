// The area's colours and climate: the ramps by planet type, day and night,
// the light of moons and star classes, the humid pull, the felisian keys
// and night, the temperature by model and deliverable, the terrain ranges,
// the glow of hot ground, and the two mends of the temperature call (the
// companion stars seen from the landing body, no eclipse from orbit).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/build_variant.h"
#include "engine/random.h"
#include "galaxy/orbits.h"
#include "galaxy/star_physics.h"
#include "surface/clouds.h"
#include "surface/surface_file.h"
#include "surface/surface_palette.h"
#include "surface_fixture.h"
#include "surface_mode_fixture.h"

namespace {

constexpr double FLUX_SCALE = 8.30907794242843e-11;
constexpr double UNIT = 3.0518e-05;

struct rgb {
    int r, g, b;
    bool operator==(const rgb&) const = default;
};

std::ostream& operator<<(std::ostream& o, const rgb& c) { return o << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

rgb entry(int e) { return {surface_palette[3 * e], surface_palette[3 * e + 1], surface_palette[3 * e + 2]}; }

struct surface_palette_test : surface_fixture {
    void SetUp() override
    {
        surface_fixture::SetUp();
        build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        temperature_model = TEMPERATURE_MODEL_NEW;
        nearstar_class = 0;
        // g = (0.25, 0.5, 0.6875); c = 10 / 64 = 0.
        landing_ground_rgb = {16, 32, 44};
        landing_light_rgb = {32, 48, 40};
        landing_map_value = 10;
        landing_humidity = 2;
        landing_night = 0;
        // |80 - 60| - 20 = 0: the new model's latitude term vanishes.
        landing_latitude = 80;
        landing_sky_level = {24, 24};
        sun_hour_angle = 0;
        sun_distance = 1000;
        planet_seed = 12345;
        terrain_type = 0;
        star_eclipse_fraction = 0;
        stardrifter_x = stardrifter_y = stardrifter_z = 0;
        set_kelvin_at_sun(300);
        std::memset(aux_map, 24, SKY_MAP_CELLS);
    }
    // The nearstar's luminosity for a flux of k kelvin at sun_distance.
    static void set_kelvin_at_sun(double k)
    {
        nearstar_mass_cache = nearstar_temperature_cache = 1;
        nearstar_luminosity_cache = k * sun_distance * sun_distance / FLUX_SCALE;
    }
    void set_type(int8_t type) { body_type[planet] = type; }
    static std::vector<uint8_t> sky() { return std::vector<uint8_t>(aux_map, aux_map + SKY_MAP_CELLS); }
};

uint8_t air_of(int8_t type) { return type == 1 || type == 4 || type == 7 ? 0 : 1; }

// Key starts (entries 44, 182, 246) are stored exactly; the ends of the
// sky ramp and the first ground ramp sum their steps and may land one
// below a whole value.
struct ramp_row {
    int8_t type;
    int16_t night;
    rgb e44, e63, e127, e182, e246;
};

TEST_F(surface_palette_test, ramps_end_at_the_keys_of_each_type_by_day_and_night)
{
    // g x 64 = (16, 32, 44); the light and sky factors are 1 (class 0, a
    // planet, sky level 24 with air); humidity 2 pulls types 3 and 5 by
    // H = 0.7 toward 0.5.
    const ramp_row rows[] = {
        // Airless: K0 = g, K1 = 1.5, K2 = 2g (32, 64, 88), K3 = 0; the sky
        // ramp runs to (100, 110, 120), saturated. No dimming at night:
        // only air carries the night ramps.
        {1, 0, {16, 32, 44}, {63, 63, 63}, {63, 63, 63}, {32, 63, 63}, {0, 0, 0}},
        {4, 1, {16, 32, 44}, {63, 63, 63}, {63, 63, 63}, {32, 63, 63}, {0, 0, 0}},
        // Icy: K1 = (1.3, 1.4, 1.5) = (83.2, 89.6, 96), K2 = g + 0.5 =
        // (48, 64, 76).
        {7, 0, {16, 32, 44}, {63, 63, 63}, {63, 63, 63}, {48, 63, 63}, {0, 0, 0}},
        // Quartz, with air: the sky ends at K1 by day; at night at
        // (60, 62, 64) x 63 / 64 and K0, K2, K3 dimmed by (0.33, 0.44,
        // 0.55): K0 (5.28, 14.08, 24.2), K2 (15.84, 28.16, 41.8).
        {8, 0, {16, 32, 44}, {63, 63, 63}, {63, 63, 63}, {48, 63, 63}, {0, 0, 0}},
        {8, 1, {5, 14, 24}, {63, 63, 63}, {59, 61, 63}, {15, 28, 41}, {0, 0, 0}},
        // Thin air, c = 0: K0 = g pulled: (0.325, 0.5, 0.63125) x 64 =
        // (20.8, 32, 40.4); K1 = 0.8 (g.b, g.g, g.r) = (0.55, 0.4, 0.2)
        // pulled (0.535, 0.43, 0.29) x 64 = (34.24, 27.52, 18.56), so entry
        // 63 = K0 + 0.95 (K1 - K0) = (33.57, 27.74, 19.65) and the sky end
        // (33.71, 27.09, 18.27); K2 = 0.5 stays 32; K3 = 0 pulled 0.15 = 9.6.
        {5, 0, {20, 32, 40}, {33, 27, 19}, {33, 27, 18}, {32, 32, 32}, {9, 9, 9}},
        // ... at night K0 (6.86, 14.08, 22.22), K2 (10.56, 14.08, 17.6), K3
        // (3.17, 4.22, 5.28); entry 63 = 6.86 + 0.95 (34.24 - 6.86) etc.
        {5, 1, {6, 14, 22}, {32, 26, 18}, {59, 61, 63}, {10, 14, 17}, {3, 4, 5}},
    };
    for (const ramp_row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << int(row.type) << " night " << row.night);
        set_type(row.type);
        landing_night = row.night;
        landing_sky_level = {24, 24};
        setup_surface_palette(air_of(row.type));
        EXPECT_EQ(entry(0), (rgb{0, 0, 0}));
        EXPECT_EQ(entry(44), row.e44);
        EXPECT_EQ(entry(138), row.e44);
        EXPECT_EQ(entry(202), row.e44);
        EXPECT_EQ(entry(64), (rgb{0, 0, 0}));
        EXPECT_EQ(entry(128), (rgb{0, 0, 0}));
        EXPECT_EQ(entry(192), (rgb{0, 0, 0}));
        EXPECT_EQ(entry(182), row.e182);
        EXPECT_EQ(entry(246), row.e246);
        const rgb e63 = entry(63), e127 = entry(127);
        EXPECT_NEAR(e63.r, row.e63.r, 1);
        EXPECT_NEAR(e63.g, row.e63.g, 1);
        EXPECT_NEAR(e63.b, row.e63.b, 1);
        EXPECT_NEAR(e127.r, row.e127.r, 1);
        EXPECT_NEAR(e127.g, row.e127.g, 1);
        EXPECT_NEAR(e127.b, row.e127.b, 1);
    }
    // The thin air lowers the sky level for what follows: trunc(0.65 x 24).
    EXPECT_EQ(landing_sky_level[0], 15);
}

TEST_F(surface_palette_test, moons_of_outer_planets_and_the_star_class_set_the_light)
{
    // Planets 1..5 beside the fixture's planet 0, and a quartz moon of
    // planet 5: L = 1 - 0.05 x 5 = 0.75, S = 1 x 0.75^2.
    for (int k = 1; k <= 5; ++k)
        add_planet(1000 + 100 * k, 0.1 * k, 0.3, 1);
    const int16_t moon = add_moon(5, 20, 0.2, 0.1, 8);
    local_target = static_cast<int8_t>(moon);
    setup_surface_palette(1);
    // K0 x 64 x 0.75 = (12, 24, 33); the sky ends at K1 x 64 x 0.75 x
    // 0.5625 = (35.1, 37.8, 40.5), times 63 / 64.
    EXPECT_EQ(entry(44), (rgb{12, 24, 33}));
    EXPECT_NEAR(entry(127).r, 34, 1);
    EXPECT_NEAR(entry(127).g, 37, 1);
    EXPECT_NEAR(entry(127).b, 39, 1);

    // At night with air L is halved to 0.375: K0 (6, 12, 16.5) dimmed to
    // (1.98, 5.28, 9.08); the sky still ends at (60, 62, 64).
    landing_night = 1;
    setup_surface_palette(1);
    EXPECT_EQ(entry(44), (rgb{1, 5, 9}));
    EXPECT_EQ(entry(127), (rgb{59, 61, 63}));

    // A moon of planet 2 keeps L = 1; a class-4 star brightens by 1.2:
    // (19.2, 38.4, 52.8).
    landing_night = 0;
    body_parent[moon] = 2;
    nearstar_class = 4;
    setup_surface_palette(1);
    EXPECT_EQ(entry(44), (rgb{19, 38, 52}));
    // Class 5 dims to 0.1: (1.6, 3.2, 4.4).
    nearstar_class = 5;
    setup_surface_palette(1);
    EXPECT_EQ(entry(44), (rgb{1, 3, 4}));
}

TEST_F(surface_palette_test, thick_air_draws_its_keys_channel_by_channel_then_pressure_and_clouds)
{
    set_type(2);
    setup_surface_palette(1);
    reference_draws ref(static_cast<uint16_t>(planet_seed));
    auto ru = [&] { return ref.below(32767) * UNIT; };
    const double g[3] = {0.25, 0.5, 0.6875};
    double k1[3], k2[3], k3[3];
    for (int c = 0; c < 3; ++c) {
        double a = ru(), b = ru();
        k1[c] = g[c] + 0.15 * a - 0.15 * b + 0.3;
        a = ru(), b = ru();
        k2[c] = g[c] + 0.3 * a - 0.3 * b + 0.2;
        a = ru(), b = ru();
        k3[c] = g[c] + 0.45 * a - 0.45 * b + 0.1;
    }
    // K0 = 1.2 - g = (0.95, 0.7, 0.5125) x 64.
    EXPECT_EQ(entry(44), (rgb{60, 44, 32}));
    EXPECT_NEAR(entry(182).r, std::min(63.0, k2[0] * 64), 1);
    EXPECT_NEAR(entry(182).g, std::min(63.0, k2[1] * 64), 1);
    EXPECT_NEAR(entry(182).b, std::min(63.0, k2[2] * 64), 1);
    EXPECT_NEAR(entry(246).r, std::min(63.0, k3[0] * 64), 1);
    EXPECT_NEAR(entry(246).b, std::min(63.0, k3[2] * 64), 1);
    EXPECT_NEAR(entry(127).g, std::min(63.0, k1[1] * 63), 1);
    // Then the cloud noise: R(10000), R(2), R(3), and nothing more.
    ref.skip(3);
    EXPECT_EQ(library_random_state, ref.state);

    // The fast sequence: pressure first, then the latitude term, then the
    // thick air's 150 FU. New model: 300 K x 0.6 by day at hour angle 0.
    fast_srand(static_cast<uint32_t>(planet_seed));
    const double p = fast_random_unit();
    fast_random_unit();
    const double extra = fast_random_unit();
    EXPECT_FLOAT_EQ(hud_pressure_target, static_cast<float>(20 * p + 10 + 1));
    EXPECT_NEAR(hud_temperature_target, 300 * 0.6 + 150 * extra - 273.15, 1e-3);
    EXPECT_EQ(area_pressure, hud_pressure_target);
    EXPECT_EQ(area_temperature, hud_temperature_target);
}

// An independent reading of the felisian key table: K1 from the light, then
// K0, the green boost, K2 and K3, one draw per term in the order written.
struct felisian_keys {
    double k[4][3];
    int blobs;
};

felisian_keys read_felisian_keys(int16_t terrain, reference_draws& ref, const double g[3], const double l[3])
{
    auto ru = [&] { return ref.below(32767) * UNIT; };
    felisian_keys f{};
    for (int c = 0; c < 3; ++c)
        f.k[1][c] = 0.5 * l[c] + 0.5 * ru();
    auto& k0 = f.k[0];
    auto& k2 = f.k[2];
    auto& k3 = f.k[3];
    switch (terrain) {
    case TERRAIN_OCEAN:
        k0[0] = 0.5 * ru() + 0.65, k0[1] = 0.4 * ru() + 0.45, k0[2] = 0.3 * ru() + 0.25;
        if (k0[1] < 0.6)
            k0[1] *= 2;
        k2[0] = 0.8 * ru(), k2[1] = 0.8 * ru(), k2[2] = 2 * k0[2] + 0.4;
        k3[0] = ru() + 0.2, k3[1] = ru() + 0.4, k3[2] = 0.6 * ru();
        f.blobs = 50;
        break;
    case TERRAIN_PLAINS:
        k0[0] = 0.5 * ru() + 0.25, k0[1] = 0.4 * ru() + 0.5, k0[2] = 0.3 * ru() + 0.25;
        if (k0[1] < 0.75)
            k0[1] *= 1.5;
        k2[0] = 0.4 * ru() + 0.3 * k0[0], k2[1] = 0.7 * ru() + 0.3 * k0[1], k2[2] = 0.2 * ru() + 0.3 * k0[2];
        k3[0] = ru(), k3[1] = ru(), k3[2] = ru();
        f.blobs = 33;
        break;
    case TERRAIN_DESERT:
        k0[0] = g[0] + 0.33 * ru(), k0[1] = g[1] + 0.25 * ru(), k0[2] = g[2] + 0.12 * ru();
        k2[0] = g[0], k2[1] = g[1], k2[2] = g[2];
        k3[0] = 2 * ru(), k3[1] = 2 * ru(), k3[2] = 2 * ru();
        f.blobs = 10;
        break;
    case TERRAIN_ICE:
        k0[0] = ru() + 0.25, k0[1] = ru() + 0.55, k0[2] = ru() + 1;
        k2[0] = 0.6 * k0[0], k2[1] = 0.8 * k0[1], k2[2] = k0[2];
        k3[0] = 0.95 * ru(), k3[1] = 0.95 * ru(), k3[2] = 0.95 * ru();
        f.blobs = 15;
        break;
    case TERRAIN_SHRUBLAND:
        k0[0] = g[0] + 0.33 * ru() + 0.25, k0[1] = g[1] + 0.25 * ru() + 0.5, k0[2] = g[2] + 0.12 * ru() + 0.25;
        if (k0[1] < 0.75)
            k0[1] *= 1.5;
        k2[0] = 0.2 * ru() + g[0], k2[1] = 0.35 * ru() + g[1], k2[2] = 0.1 * ru() + g[2];
        k3[0] = 0.75 * ru(), k3[1] = 0.95 * ru(), k3[2] = 0.7 * ru();
        f.blobs = 20;
        break;
    case TERRAIN_FOREST:
        k0[0] = 0.5 * ru() + 0.45, k0[1] = 0.4 * ru() + 0.475, k0[2] = 0.3 * ru() + 0.25;
        if (k0[1] < 0.675)
            k0[1] *= 1.75;
        k2[0] = 0.6 * ru() + 0.3 * k0[0], k2[1] = 0.75 * ru() + 0.3 * k0[1], k2[2] = 0.3 * ru() + 0.3 * k0[2];
        k3[0] = ru(), k3[1] = ru(), k3[2] = ru();
        f.blobs = 42;
        break;
    }
    return f;
}

constexpr int16_t FELISIAN_TERRAINS[] = {TERRAIN_OCEAN,     TERRAIN_PLAINS, TERRAIN_DESERT,
                                         TERRAIN_ICE, TERRAIN_SHRUBLAND, TERRAIN_FOREST};

TEST_F(surface_palette_test, felisian_keys_follow_the_terrain_row_and_then_its_blobs)
{
    const double g[3] = {0.25, 0.5, 0.6875}, l[3] = {0.5, 0.75, 0.625};
    const std::array<float, 3> gf = {0.25f, 0.5f, 0.6875f}, lf = {0.5f, 0.75f, 0.625f};
    for (uint16_t seed : {7u, 4242u, 31000u}) {
        for (int16_t terrain : FELISIAN_TERRAINS) {
            SCOPED_TRACE(testing::Message() << "terrain " << terrain << " seed " << seed);
            library_srand(seed);
            std::array<float, 4> red{}, green{}, blue{};
            set_felisian_colours(red, green, blue, gf, lf, terrain);
            reference_draws ref(seed);
            const felisian_keys f = read_felisian_keys(terrain, ref, g, l);
            for (int key = 0; key < 4; ++key) {
                EXPECT_NEAR(red[key], f.k[key][0], 1e-6) << key;
                EXPECT_NEAR(green[key], f.k[key][1], 1e-6) << key;
                EXPECT_NEAR(blue[key], f.k[key][2], 1e-6) << key;
            }
            // The blobs: their number drawn below blobs + map value, then
            // three draws each.
            const int32_t n = ref.below(f.blobs + 10);
            ref.skip(3 * n);
            EXPECT_EQ(library_random_state, ref.state);
        }
    }
}

TEST_F(surface_palette_test, a_felisian_night_looks_the_same_on_every_terrain_and_draws_as_the_day)
{
    set_type(3);
    std::vector<uint8_t> first_night;
    for (int16_t terrain : FELISIAN_TERRAINS) {
        SCOPED_TRACE(terrain);
        terrain_type = terrain;
        landing_night = 0;
        std::memset(aux_map, 24, SKY_MAP_CELLS);
        setup_surface_palette(1);
        const uint32_t day_state = library_random_state;
        const std::vector<uint8_t> day_sky(aux_map, aux_map + SKY_MAP_CELLS);

        landing_night = 1;
        std::memset(aux_map, 24, SKY_MAP_CELLS);
        setup_surface_palette(1);
        // The keys were drawn (and the clouds made) all the same.
        EXPECT_EQ(library_random_state, day_state);
        EXPECT_TRUE(std::equal(day_sky.begin(), day_sky.end(), aux_map));
        // 0-63 black to (64, 62, 60); 64-127 the night sky to (60, 62,
        // 64); 128-191 black to (64, 64, 64); 192-255 (8, 12, 16) to (56,
        // 60, 64); every step a whole number of sixty-fourths.
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(entry(i), (rgb{i, i * 62 / 64, i * 60 / 64})) << i;
            EXPECT_EQ(entry(64 + i), (rgb{i * 60 / 64, i * 62 / 64, i})) << i;
            EXPECT_EQ(entry(128 + i), (rgb{i, i, i})) << i;
            EXPECT_EQ(entry(192 + i), (rgb{8 + i * 48 / 64, 12 + i * 48 / 64, 16 + i * 48 / 64})) << i;
        }
        if (first_night.empty())
            first_night.assign(surface_palette, surface_palette + 768);
        EXPECT_TRUE(std::equal(first_night.begin(), first_night.end(), surface_palette));
    }
}

struct range_case {
    int16_t terrain;
    double low, high;
};

TEST_F(surface_palette_test, felisian_temperatures_walk_into_the_terrain_range_and_stop_at_the_first_value_inside)
{
    set_type(3);
    landing_humidity = 0;
    const range_case cases[] = {{TERRAIN_OCEAN, 10, 60}, {TERRAIN_ICE, -120, 4}, {TERRAIN_DESERT, 20, 80}};
    for (uint8_t model : {TEMPERATURE_MODEL_OLD, TEMPERATURE_MODEL_NEW}) {
        temperature_model = model;
        for (const range_case& c : cases) {
            terrain_type = c.terrain;
            for (int32_t seed = 1; seed <= 120; ++seed) {
                SCOPED_TRACE(testing::Message() << "model " << int(model) << " terrain " << c.terrain << " seed "
                                                << seed);
                planet_seed = seed * 7919;
                // Far too cold: the walk stops within 5 above the floor.
                // (The old model at distance 1000 is far below it too.)
                sun_distance = 1000;
                sun_hour_angle = 0;
                landing_latitude = 80;
                set_kelvin_at_sun(20);
                setup_surface_palette(1);
                EXPECT_GE(hud_temperature_target, c.low - 1e-3);
                EXPECT_LT(hud_temperature_target, c.low + 5);
                // Far too hot (old model: 90 - 0.33 x 10 = 86.7, x (0.6 +
                // 0.0044 x 100) by day at the equator = 90.2).
                sun_distance = 10;
                sun_hour_angle = 100;
                landing_latitude = 60;
                set_kelvin_at_sun(2000);
                setup_surface_palette(1);
                EXPECT_LE(hud_temperature_target, c.high + 1e-3);
                EXPECT_GT(hud_temperature_target, c.high - 5);
            }
        }
    }
}

TEST_F(surface_palette_test, a_walk_that_cannot_reach_the_range_stops_at_the_bound_with_a_log_line)
{
    // An ocean world next to a very hot star: 1e8 K would take some forty
    // million steps of 5 FU to come down to 60 degrees.
    set_type(3);
    terrain_type = TERRAIN_OCEAN;
    landing_humidity = 0;
    set_kelvin_at_sun(1e8 / 0.6);
    setup_surface_palette(1);
    EXPECT_NEAR(hud_temperature_target, 60, 1e-6);
    EXPECT_NE(tree.read("ZEBdebug.log").find("Surface climate: 100000 steps"), std::string::npos);
    // The cold side alike: no star at all leaves 0 K at most, and the log
    // stays quiet when the walk arrives.
    std::filesystem::remove(tree.path("ZEBdebug.log"));
    set_kelvin_at_sun(0);
    setup_surface_palette(1);
    EXPECT_GE(hud_temperature_target, 10);
    EXPECT_LT(hud_temperature_target, 15);
    EXPECT_FALSE(tree.exists("ZEBdebug.log"));
}

TEST_F(surface_palette_test, hot_ground_glows_grey_then_red_from_two_thousand_kelvin)
{
    // Quartz by day at hour angle 0: T = flux x 0.6, no latitude term.
    // Below the glow K0 = g = (0.25, 0.5, 0.6875).
    set_type(8);
    struct glow_case {
        double kelvin;
        rgb e44;
    };
    // f = 0.5 above 3000 K, grey = 1.4375 f / 3 = 0.2396; red adds
    // (T - 2000) / 500 while that is 0..4, so 3999.9 K saturates red and
    // 4000.1 K adds nothing: (0.125 + 0.2396) x 64 = 23.3. Green and blue
    // (0.4896, 0.5833) x 64 = (31.3, 37.3).
    // At 2600 K: f = 0.8, grey = 0.3833, red adds 1.2; green (0.1 +
    // 0.3833) x 64 = 30.9, blue (0.1375 + 0.3833) x 64 = 33.3.
    // At 900 K nothing glows.
    const glow_case cases[] = {{3999.9, {63, 31, 37}}, {4000.1, {23, 31, 37}}, {2600, {63, 30, 33}},
                               {900, {16, 32, 44}}};
    for (const glow_case& c : cases) {
        SCOPED_TRACE(c.kelvin);
        set_kelvin_at_sun(c.kelvin / 0.6);
        setup_surface_palette(1);
        EXPECT_EQ(entry(44), c.e44);
        EXPECT_NEAR(hud_temperature_target, c.kelvin - 273.15, 1e-3);
    }
    // The old model never glows.
    temperature_model = TEMPERATURE_MODEL_OLD;
    set_kelvin_at_sun(3999.9 / 0.6);
    setup_surface_palette(1);
    EXPECT_EQ(entry(44), (rgb{16, 32, 44}));
}

TEST_F(surface_palette_test, each_deliverable_takes_its_temperature_model)
{
    // Dusty, airless, by day at hour angle 0 and latitude 80, 100 from the
    // sun. Old: T = 90 - 33 = 57; (57 - 44) |0.44 (57 - 44)| = 74.36;
    // x 0.3 = 22.308; less 20 (0.5 u + 0.5). New: 500 K x 0.3 = 150 K.
    set_type(1);
    sun_distance = 100;
    set_kelvin_at_sun(500);
    fast_srand(static_cast<uint32_t>(planet_seed));
    const double u = fast_random_unit();
    const double old_t = 22.308 - 20 * (0.5 * u + 0.5);
    const double new_t = 150 - 273.15;
    struct variant_case {
        build_temperature built;
        uint8_t chosen;
        double expected;
    };
    const variant_case cases[] = {
        {build_temperature::chosen, TEMPERATURE_MODEL_OLD, old_t},
        {build_temperature::chosen, TEMPERATURE_MODEL_NEW, new_t},
        {build_temperature::chosen, TEMPERATURE_MODEL_SIMPLE, new_t},
        {build_temperature::new_model, TEMPERATURE_MODEL_OLD, new_t},
        {build_temperature::old_model, TEMPERATURE_MODEL_NEW, old_t},
        {build_temperature::old_model, TEMPERATURE_MODEL_SIMPLE, old_t},
    };
    for (const variant_case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.built) << " " << int(c.chosen));
        build_variant.temperature = c.built;
        temperature_model = c.chosen;
        setup_surface_palette(0);
        EXPECT_NEAR(hud_temperature_target, c.expected, 1e-3);
        EXPECT_EQ(hud_pressure_target, 0);
    }
}

TEST_F(surface_palette_test, the_old_model_with_air_and_at_night_and_its_floor)
{
    // With air: 90 - 0.33 x 100 = 57, x 0.6 at night = 34.2; the rocky
    // type has no air but a pressure of 0.1 FU.
    set_type(8);
    sun_distance = 100;
    temperature_model = TEMPERATURE_MODEL_OLD;
    landing_night = 1;
    landing_latitude = 60;
    setup_surface_palette(1);
    EXPECT_NEAR(hud_temperature_target, 34.2, 1e-3);
    fast_srand(static_cast<uint32_t>(planet_seed));
    EXPECT_FLOAT_EQ(hud_pressure_target, static_cast<float>(fast_random_unit() + 0.2));

    // Airless by day at hour angle 90, far out: 90 - 330 = -240; (-284) x
    // |0.44 x (-284)| = -35488.64; x (0.3 + 0.693) = -35240.22, below
    // -269: 4 FU - 269 after the pressure's and the latitude's draws.
    set_type(4);
    landing_night = 0;
    sun_hour_angle = 90;
    sun_distance = 1000;
    setup_surface_palette(0);
    fast_srand(static_cast<uint32_t>(planet_seed));
    const double p = fast_random_unit();
    fast_random_unit();
    const double floor_u = fast_random_unit();
    EXPECT_FLOAT_EQ(hud_pressure_target, static_cast<float>(0.1 * p));
    EXPECT_NEAR(hud_temperature_target, 4 * floor_u - 269, 1e-3);
}

TEST_F(surface_palette_test, companions_warm_the_landing_body_as_seen_from_it_not_from_the_star)
{
    // A companion star close by the landing planet (planet 0 lies 1000
    // from the nearstar at the origin).
    set_type(8);
    const int16_t companion = add_planet(1400, 0.4, 10, 10);
    (void)companion;
    game_time = 0;
    landing_latitude = 80;
    // What the new model gives at the landing body, and what it gives from
    // where the surface keeps the stardrifter.
    body_position(planet);
    stardrifter_x = body_pos_x, stardrifter_y = body_pos_y, stardrifter_z = body_pos_z;
    const double at_body = planet_temperature_new_model(sun_distance);
    stardrifter_x = stardrifter_y = stardrifter_z = 0;
    const double at_origin = planet_temperature_new_model(sun_distance);
    ASSERT_TRUE(std::isfinite(at_body));
    ASSERT_GT(std::fabs(at_body - at_origin), 1.0);

    setup_surface_palette(1);
    const double expected = (at_body + 273.15) * 0.6 - 273.15;
    EXPECT_NEAR(hud_temperature_target, expected, 1e-2 + 1e-6 * std::fabs(expected));
    EXPECT_EQ(stardrifter_x, 0);
    EXPECT_EQ(stardrifter_y, 0);
    EXPECT_EQ(stardrifter_z, 0);
}

TEST_F(surface_palette_test, the_nearstar_eclipse_seen_from_orbit_does_not_reach_the_surface)
{
    set_type(8);
    setup_surface_palette(1);
    const float clear = hud_temperature_target;
    const std::vector<uint8_t> clear_palette(surface_palette, surface_palette + 768);
    star_eclipse_fraction = 0.7;
    setup_surface_palette(1);
    EXPECT_EQ(hud_temperature_target, clear);
    EXPECT_TRUE(std::equal(clear_palette.begin(), clear_palette.end(), surface_palette));
    // Space gets its own reading back.
    EXPECT_EQ(star_eclipse_fraction, 0.7);
    // 300 K x 0.6 by day: what an uneclipsed star gives.
    EXPECT_NEAR(clear, 180 - 273.15, 1e-3);
}

// Every landable kind of world, and hot ground, gives the same palette,
// readings and sky whenever it is built, whatever the buffers held: junk
// in the palette, behind the sky map and in the area maps changes nothing.
TEST_F(surface_palette_test, each_world_builds_the_same_palette_and_readings_every_time)
{
    struct world {
        int8_t type;
        int16_t terrain;
        double kelvin;             // flux at the sun
        double low_p, high_p;      // pressure range by the key table
        double low_t, high_t;      // the temperature's range, Celsius
    };
    const double any = 1e9;
    const world worlds[] = {
        {1, 0, 300, 0, 0, -any, any},
        {2, 0, 300, 11, 31, -any, any},
        {4, 0, 300, 0, 0.1, -any, any},
        {5, 0, 300, 0.01, 0.06, -any, any},
        {7, 0, 300, 0, 0.02, -any, any},
        {8, 0, 300, 0.2, 1.2, -any, any},
        {3, TERRAIN_OCEAN, 300, 0.6, 1.4, 10, 60},
        {3, TERRAIN_PLAINS, 300, 0.6, 1.4, -10, 45},
        {3, TERRAIN_DESERT, 300, 0.6, 1.4, 20, 80},
        {3, TERRAIN_ICE, 300, 0.6, 1.4, -120, 4},
        {3, TERRAIN_SHRUBLAND, 300, 0.6, 1.4, 0, 60},
        {3, TERRAIN_FOREST, 300, 0.6, 1.4, -10, 52},
        // Glassy, lava and all-lava heat on a quartz world: above 1000 K
        // the ground key glows away from g x 64 = (16, 32, 44).
        {8, 0, 2000 / 0.6, 0.2, 1.2, 2000 - 273.16, 2000 - 273.14},
        {8, 0, 4000 / 0.6, 0.2, 1.2, 4000 - 273.16, 4000 - 273.14},
        {8, 0, 6000 / 0.6, 0.2, 1.2, 6000 - 273.16, 6000 - 273.14},
    };
    for (const world& w : worlds) {
        SCOPED_TRACE(testing::Message() << "type " << int(w.type) << " terrain " << w.terrain << " flux "
                                        << w.kelvin);
        struct outcome {
            float temperature, pressure;
            uint8_t sky_level;
            std::vector<uint8_t> palette, sky;
        };
        auto build = [&](int junk) {
            if (junk) {
                std::memset(surface_palette, 0x5A, 768);
                for (int k = 0; k < 96; ++k)
                    aux_map[SKY_MAP_CELLS + k] = static_cast<uint8_t>(k * 41 + 3);
                for (int k = 0; k < 40000; ++k)
                    grid_a[k] = grid_b[k] = static_cast<uint8_t>(k * 13 + 1);
            }
            set_type(w.type);
            terrain_type = w.terrain;
            landing_sky_level = {24, 24};
            set_kelvin_at_sun(w.kelvin);
            std::memset(aux_map, 24, SKY_MAP_CELLS);
            library_srand(static_cast<uint16_t>(junk * 977 + 5));
            fast_srand(static_cast<uint32_t>(junk * 31 + 1));
            setup_surface_palette(air_of(w.type));
            return outcome{hud_temperature_target, hud_pressure_target, landing_sky_level[0],
                           std::vector<uint8_t>(surface_palette, surface_palette + 768), sky()};
        };
        const outcome a = build(0), b = build(0), c = build(1);
        EXPECT_EQ(a.temperature, b.temperature);
        EXPECT_EQ(a.temperature, c.temperature);
        EXPECT_EQ(a.pressure, c.pressure);
        EXPECT_EQ(a.sky_level, c.sky_level);
        EXPECT_TRUE(a.palette == b.palette && a.palette == c.palette);
        EXPECT_TRUE(a.sky == b.sky && a.sky == c.sky);
        EXPECT_GE(a.pressure, w.low_p);
        EXPECT_LE(a.pressure, w.high_p);
        EXPECT_GE(a.temperature, w.low_t - 1e-3);
        EXPECT_LE(a.temperature, w.high_t + 1e-3);
        // The thick air is overcast; the thin air and the felisian worlds
        // have blobs on the even sky or none; the rest keep it even.
        const bool even = std::all_of(a.sky.begin(), a.sky.end(), [](uint8_t v) { return v == 24; });
        if (w.type == 1 || w.type == 4 || w.type == 7 || w.type == 8) {
            EXPECT_TRUE(even);
        }
        if (w.type == 2) {
            EXPECT_FALSE(even);
        }
        if (w.kelvin > 1000) {
            EXPECT_NE(entry(44), (rgb{16, 32, 44}));
        }
    }
}

// A landing just after the ship saw the star half hidden, and a resume of
// the same site at the same game time, build the same area.
TEST_F(surface_palette_test, a_landing_and_a_resume_of_one_site_build_the_same_area)
{
    set_type(3);
    landing_terrain_level = 40;
    struct area {
        float temperature;
        std::vector<uint8_t> palette, heights, sky;
    };
    auto enter = [&](uint8_t resume, double eclipse) {
        star_eclipse_fraction = eclipse;
        surface_resume = resume;
        landing_humidity = 2;
        landing_sky_level = {40, 40};
        game_time = 1000;
        begin_surface_visit();
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        return area{hud_temperature_target, std::vector<uint8_t>(surface_palette, surface_palette + 768),
                    std::vector<uint8_t>(grid_a, grid_a + 40000), std::vector<uint8_t>(aux_map, aux_map + SKY_MAP_CELLS)};
    };
    const area landed = enter(0, 0.6);
    surface_bin_record r{};
    r.landing_longitude = landing_longitude;
    r.landing_latitude = landing_latitude;
    r.pod_position = {100, 100, 0, 0};
    r.observer_x = r.observer_z = AREA_CENTRE;
    r.hud_bar_position = 180;
    r.hud_bar_lowered = 1;
    uint8_t bytes[SURFACE_FILE_BYTES];
    encode_surface_record(r, bytes);
    tree.write("data/Surface.BIN", std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
    const area resumed = enter(1, 0);
    EXPECT_EQ(landed.temperature, resumed.temperature);
    EXPECT_TRUE(landed.palette == resumed.palette);
    EXPECT_TRUE(landed.heights == resumed.heights);
    EXPECT_TRUE(landed.sky == resumed.sky);
}

} // namespace

TEST_F(surface_palette_test, the_glow_adds_each_colour_up_to_four_and_drops_it_past_the_band)
{
    // K0 = (0.25, 0.5, 0.6875); f = (T - 1000) / 2000 up to 3000 K, then
    // 0.5; grey = 1.4375 f / 3; each colour adds (T - edge) / 500 while
    // that lies in 0..4 (edges 2000, 4000, 6000 K), nothing outside.
    struct glow_case {
        double kelvin, red, green, blue;
    };
    const double g5 = 1.4375 * 0.5 / 3;
    const glow_case cases[] = {
        {1999, 0.25 * 0.5005 + 1.4375 * 0.4995 / 3, 0.5 * 0.5005 + 1.4375 * 0.4995 / 3,
         0.6875 * 0.5005 + 1.4375 * 0.4995 / 3},
        {3000, 1.4375 / 3 + 2, 1.4375 / 3, 1.4375 / 3},
        {4000, 0.125 + g5 + 4, 0.25 + g5, 0.34375 + g5},
        {4000.5, 0.125 + g5, 0.25 + g5 + 0.001, 0.34375 + g5},
        {6000, 0.125 + g5, 0.25 + g5 + 4, 0.34375 + g5},
        {8000, 0.125 + g5, 0.25 + g5, 0.34375 + g5 + 4},
        {8000.5, 0.125 + g5, 0.25 + g5, 0.34375 + g5},
    };
    for (const glow_case& c : cases) {
        SCOPED_TRACE(c.kelvin);
        colour_keys k{};
        k.red[0] = 0.25f, k.green[0] = 0.5f, k.blue[0] = 0.6875f;
        k.red[2] = 0.125f;
        surface_glow(k, c.kelvin);
        EXPECT_NEAR(k.red[0], c.red, 1e-6);
        EXPECT_NEAR(k.green[0], c.green, 1e-6);
        EXPECT_NEAR(k.blue[0], c.blue, 1e-6);
        // Only the ground key glows.
        EXPECT_EQ(k.red[2], 0.125f);
    }
}

namespace {

// The fast draws of one palette set-up: the pressure's (types that have
// one), the latitude term's, then thick air's extra warmth.
struct climate_draws {
    double pressure = 0, latitude = 0, extra = 0;
};

climate_draws climate_draws_of(int8_t type)
{
    fast_srand(static_cast<uint32_t>(planet_seed));
    climate_draws d;
    if (type != 1)
        d.pressure = fast_random_unit();
    d.latitude = fast_random_unit();
    d.extra = fast_random_unit();
    return d;
}

} // namespace

TEST_F(surface_palette_test, day_and_night_factors_by_air_and_model)
{
    // New model, 500 K where the body lies, latitude 80 (no latitude term).
    // Without air x 0.3 at night, x (0.3 + 0.0077 h) by day; with air x 0.6
    // and x (0.6 + 0.0044 h). Old model, 100 from the sun, latitude 60:
    // 90 - 33 = 57, airless (57 - 44) x |0.44 x 13| = 74.36.
    struct factor_case {
        uint8_t model;
        int8_t type;
        int16_t night;
        double hour;
        double kelvin_or_old;
    };
    const factor_case cases[] = {
        {TEMPERATURE_MODEL_NEW, 1, 1, 0, 500 * 0.3},
        {TEMPERATURE_MODEL_NEW, 1, 0, 40, 500 * (0.3 + 0.308)},
        {TEMPERATURE_MODEL_NEW, 8, 1, 0, 500 * 0.6},
        {TEMPERATURE_MODEL_NEW, 8, 0, 50, 500 * (0.6 + 0.22)},
        {TEMPERATURE_MODEL_OLD, 1, 1, 0, 74.36 * 0.3},
        {TEMPERATURE_MODEL_OLD, 1, 0, 40, 74.36 * 0.608},
        {TEMPERATURE_MODEL_OLD, 8, 1, 0, 57 * 0.6},
        {TEMPERATURE_MODEL_OLD, 8, 0, 50, 57 * 0.82},
    };
    for (const factor_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << int(c.model) << " type " << int(c.type) << " night "
                                        << c.night << " hour " << c.hour);
        temperature_model = c.model;
        set_type(c.type);
        landing_night = c.night;
        sun_hour_angle = c.hour;
        sun_distance = c.model == TEMPERATURE_MODEL_OLD ? 100 : 1000;
        landing_latitude = c.model == TEMPERATURE_MODEL_OLD ? 60 : 80;
        set_kelvin_at_sun(500);
        setup_surface_palette(air_of(c.type));
        const double expected = c.model == TEMPERATURE_MODEL_OLD ? c.kelvin_or_old : c.kelvin_or_old - 273.15;
        EXPECT_NEAR(hud_temperature_target, expected, 1e-3);
    }
}

TEST_F(surface_palette_test, the_latitude_term_warms_the_equator_band_and_cools_toward_the_poles)
{
    // Quartz with air at night: 300 K by the new model, 34.2 degrees by the
    // old (100 from the sun). Rows are latitudes, 60 the equator.
    set_type(8);
    landing_night = 1;
    struct latitude_case {
        int16_t latitude;
        double new_rows; // |lat - 60| - 20
        double old_rows; // |lat - 60|
    };
    const latitude_case cases[] = {{60, -20, 0}, {70, -10, 10}, {50, -10, 10}, {80, 0, 20},
                                   {100, 20, 40}, {20, 20, 40}, {119, 39, 59}};
    for (const latitude_case& c : cases) {
        SCOPED_TRACE(c.latitude);
        landing_latitude = c.latitude;
        const double u = climate_draws_of(8).latitude;

        temperature_model = TEMPERATURE_MODEL_NEW;
        sun_distance = 1000;
        set_kelvin_at_sun(500);
        setup_surface_palette(1);
        EXPECT_NEAR(hud_temperature_target, 300 - c.new_rows * (0.75 * u + 0.75) - 273.15, 1e-3);

        temperature_model = TEMPERATURE_MODEL_OLD;
        sun_distance = 100;
        setup_surface_palette(1);
        EXPECT_NEAR(hud_temperature_target, 34.2 - c.old_rows * (0.5 * u + 0.5), 1e-3);
    }
}

TEST_F(surface_palette_test, thick_air_warms_the_old_model_too)
{
    // Old model, with air at night, latitude 60: 34.2 plus 150 FU, the
    // third fast draw after the pressure's and the latitude's.
    set_type(2);
    temperature_model = TEMPERATURE_MODEL_OLD;
    landing_night = 1;
    landing_latitude = 60;
    sun_distance = 100;
    setup_surface_palette(1);
    const climate_draws d = climate_draws_of(2);
    EXPECT_NEAR(hud_temperature_target, 34.2 + 150 * d.extra, 1e-3);
    EXPECT_FLOAT_EQ(hud_pressure_target, static_cast<float>(20 * d.pressure + 10 + 1));
}

TEST_F(surface_palette_test, a_moon_of_the_fourth_planet_is_the_first_in_shadow_and_class_8_and_9_stars_light_it)
{
    // Planet 3 is the first whose moons are dimmed: L = 1 - 0.05 x 3 =
    // 0.85, S = 0.7225. K0 = g x 64 x 0.85 = (13.6, 27.2, 37.4); the sky
    // ends at K1 (1.3, 1.4, 1.5) x 64 x 0.85 x 0.7225 x 63 / 64 = (50.3,
    // 54.2, 58.0).
    for (int k = 1; k <= 3; ++k)
        add_planet(1000 + 100 * k, 0.1 * k, 0.3, 1);
    const int16_t moon = add_moon(3, 20, 0.2, 0.1, 8);
    local_target = static_cast<int8_t>(moon);
    setup_surface_palette(1);
    EXPECT_EQ(entry(44), (rgb{13, 27, 37}));
    EXPECT_NEAR(entry(127).r, 50, 1);
    EXPECT_NEAR(entry(127).g, 54, 1);
    EXPECT_NEAR(entry(127).b, 58, 1);

    // The same moon under a class-8 star (0.9): (12.24, 24.48, 33.66); under
    // a class-9 star (1.3): (17.68, 35.36, 48.62).
    struct class_case {
        int8_t star_class;
        rgb e44;
    };
    for (const class_case& c : {class_case{8, {12, 24, 33}}, class_case{9, {17, 35, 48}}}) {
        SCOPED_TRACE(int(c.star_class));
        nearstar_class = c.star_class;
        setup_surface_palette(1);
        EXPECT_EQ(entry(44), c.e44);
    }
}
