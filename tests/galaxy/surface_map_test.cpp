#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/arena.h"
#include "support/game_buffers.h"
#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "flight/planets_view.h"
#include "galaxy/game_clock.h"
#include "galaxy/map_stamps.h"
#include "galaxy/orbits.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"
#include "platform/headless.h"

namespace {

constexpr double PINNED_TIME = 1.3e9; // seconds since 1984, a moment in 2025

// One star with twenty planets and a moon of planet 19, all of them on
// fixed orbits; the map of body b is made as the planets view makes it.
struct map_fixture : ::testing::Test {
    void SetUp() override
    {
        allocate_engine_buffers();
        headless_reset();
        no_draw_mode = 1;
        frame_dwords = FRAME_DWORDS_VIEW;
        game_time = PINNED_TIME;
        nearstar_x = 1000, nearstar_y = -2000, nearstar_z = 3000;
        nearstar_class = 0;
        nearstar_radius = 0.5f;
        nearstar_rgb = {40, 30, 20};
        nearstar_orbit_mass = 1.0;
        nearstar_planet_count = 20;
        nearstar_body_count = 21;
        for (int16_t b = 0; b < 21; ++b) {
            body_type[b] = 1;
            body_parent[b] = -1;
            body_moon_number[b] = 0;
            body_radius[b] = 0.001 * (b + 1);
            body_orbit_radius[b] = 100.0 + 37.5 * b;
            body_orbit_angle[b] = 0.3 * b;
            body_orbit_tilt[b] = 2.0 + b;
            body_orbit_squash[b] = 1.0;
            body_seed[b] = 0.25 + 0.01 * b;
            body_rotation_period[b] = 0;
            body_rotation[b] = 0;
        }
        body_parent[20] = 19;
        body_moon_number[20] = 1;
        local_target = -1;
        landing_site_set = 0;
        cloud_filter = 0;
        terrain_filter = 0;
    }
    void TearDown() override
    {
        frame_dwords = FRAME_DWORDS_FULL;
        no_draw_mode = 0;
    }
    static void make(int16_t body, int16_t type, double seed, uint8_t base = 0xC0)
    {
        body_type[body] = static_cast<int8_t>(type);
        body_position(body);
        generate_surface_map(body, type, seed, base);
    }
    struct snapshot {
        std::vector<uint8_t> map, clouds, palette;
        bool operator==(const snapshot&) const = default;
    };
    static snapshot take()
    {
        return {std::vector<uint8_t>(planet_map, planet_map + MAP_CELLS),
                std::vector<uint8_t>(grid_b, grid_b + CLOUD_CELLS),
                std::vector<uint8_t>(palette_shadow, palette_shadow + PALETTE_BYTES)};
    }
    // Junk in every byte around the map and the cloud layer: the header in
    // front of the planet-map block and its tail, the rest of grid_b, and
    // the aux map behind which the planet map lies.
    static void junk_around(uint8_t value)
    {
        std::memset(planet_map - 4, value, 4);
        std::memset(planet_map + MAP_CELLS, value, 65552 - MAP_CELLS);
        std::memset(grid_b + CLOUD_CELLS, value, 40000 - CLOUD_CELLS);
        std::memset(aux_map, value, 64800);
        std::memset(planet_map, value, MAP_CELLS);
        std::memset(grid_b, value, CLOUD_CELLS);
    }
    // The rotation period as the generator draws it.
    static int16_t period_for(double seed)
    {
        fast_srand(trunc_to<uint32_t>(seed + 4112));
        int16_t a = fast_random_below(50);
        int16_t b = fast_random_below(25);
        int16_t c = fast_random_below(250);
        return static_cast<int16_t>((a + 1) * 10 + b * 10 + c + 41);
    }
};

using surface_map_test = map_fixture;

TEST_F(surface_map_test, every_type_comes_out_the_same_after_other_draws_and_around_junk)
{
    for (int16_t type = 0; type <= 9; ++type) {
        double seed = 1000000.0 * (type == 0 ? 0 : type) * 0.37 + 12345.678 * type;
        junk_around(0x00);
        make(2, type, seed);
        snapshot first = take();
        // Unrelated draws and different junk.
        fast_srand(99);
        for (int k = 0; k < 1000; ++k)
            fast_random(0xFFFF);
        library_srand(7);
        library_rand();
        junk_around(0xA7);
        make(2, type, seed);
        snapshot second = take();
        EXPECT_TRUE(first == second) << "type " << type;
        EXPECT_EQ(frame_dwords, FRAME_DWORDS_VIEW) << "type " << type;
        EXPECT_EQ(planet_map[MAP_CELLS], 0xA7) << "type " << type; // nothing written past the map
        EXPECT_EQ(grid_b[CLOUD_CELLS], 0xA7) << "type " << type;
        // Cells stay within what the stamps can leave.
        bool in_range = true;
        for (uint8_t c : second.map)
            in_range = in_range && (c <= 63 || c == 255 || c >= 193);
        EXPECT_TRUE(in_range) << "type " << type;
    }
}

TEST_F(surface_map_test, different_seeds_give_different_maps)
{
    for (int16_t type = 0; type <= 8; ++type) {
        make(2, type, 5000.0 + type);
        snapshot a = take();
        make(2, type, 9000.0 + type);
        snapshot b = take();
        EXPECT_FALSE(a.map == b.map) << "type " << type;
    }
}

TEST_F(surface_map_test, substellar_map_is_clouded_through_and_dark_on_the_night_side)
{
    // Type 9: every cell 31, every cloud cell 31, so 62 everywhere; the
    // night side 62 >> 2 = 15. Rows 0 and 177..179 lie outside the 4x4
    // smoother's range (360..63719) and show that directly.
    double seed = 4242.5;
    make(3, 9, seed);
    int16_t period = period_for(seed);
    EXPECT_EQ(body_rotation_period[3], period);
    int16_t rotation = static_cast<int16_t>(trunc_to<int16_t>(PINNED_TIME / period) % 360);
    EXPECT_EQ(body_rotation[3], rotation);
    body_position(3);
    int g = (89 - light_bearing(3) + rotation) % 360;
    if (g < 0)
        g += 360;
    std::vector<uint8_t> expected(MAP_CELLS, 62);
    for (int r = 0; r < 179; ++r)
        for (int i = g + 35 + r * 360; i < g + 35 + r * 360 + 130; ++i)
            expected[i] = 15;
    for (int i = 0; i < 360; ++i)
        EXPECT_EQ(planet_map[i], expected[i]) << i;
    for (int i = 177 * 360; i < MAP_CELLS; ++i)
        EXPECT_EQ(planet_map[i], expected[i]) << i;
    int start = g + 35 >= 360 ? g + 35 - 360 : g + 35;
    EXPECT_EQ(body_night_start[3], start);
    EXPECT_EQ(body_night_end[3], start + 130 >= 360 ? start + 130 - 360 : start + 130);
    for (int c = 0; c < CLOUD_CELLS; ++c)
        ASSERT_EQ(grid_b[c], 31) << c;
}

TEST_F(surface_map_test, the_last_row_of_a_dusty_map_keeps_the_base_noise)
{
    // Type 1 leaves row 179 from column 40 on as the base noise made it
    // (or inverted, 62 - cell): the 2x2 smoother stops at index 64479, the
    // 4x4 one at 63719, craters and their rays stay above row 179, and the
    // night side covers rows 0..178 only.
    for (double seed : {5150.0, 123456.75, -777.5}) {
        make(2, 1, seed);
        fast_srand(trunc_to<uint32_t>(seed * 10));
        uint32_t h = fast_random(0xFFFF);
        library_srand(static_cast<uint16_t>(h));
        int16_t shift = random_below(8);
        std::vector<uint8_t> raw(MAP_CELLS);
        uint32_t w = h;
        for (int i = 0; i < MAP_CELLS; ++i) {
            w = w + static_cast<uint32_t>(64800 - i);
            w = w * w;
            w = w - h;
            w = (w >> 16) + (w & 0xFFFF);
            raw[i] = static_cast<uint8_t>((w >> shift) & 0x3E);
        }
        int plain = 0, inverted = 0;
        for (int i = 179 * 360 + 40; i < MAP_CELLS; ++i) {
            plain += planet_map[i] == raw[i];
            inverted += planet_map[i] == static_cast<uint8_t>(62 - raw[i]);
        }
        EXPECT_TRUE(plain == 320 || inverted == 320) << seed << ": " << plain << " " << inverted;
    }
}

// The recipe steps of each type written out from their descriptions, draw
// by draw, on top of the base noise; the map must come out byte for byte.
int16_t F(int16_t n) { return fast_random_below(n); }

void thin_atmosphere_by_hand()
{
    int16_t passes = F(3);
    for (int k = 0; k < passes + 4; ++k)
        map_smooth_4x4(planet_map);
    int16_t c = F(3);
    int16_t b = F(350);
    int16_t a = F(200);
    map_contrast(a / 900.0 + 0.6, b / 100.0 + 4, c + 25);
    int16_t band = F(3);
    int16_t spread = F(3);
    map_band_noise(static_cast<int16_t>(spread + 5), static_cast<int16_t>(-20 * (band + 1)));
    int16_t halos = F(5);
    for (int k = 0; k < halos + 5; ++k) {
        int16_t r = F(10);
        int16_t cx = F(360);
        int16_t cy = F(145);
        int16_t v = F(static_cast<int16_t>((r + 5) / 2));
        map_halo(cx, cy + 15, r + 5, static_cast<int16_t>(v + 2));
    }
    int16_t discs = F(5);
    for (int k = 0; k < discs + 5; ++k) {
        int16_t r = F(30);
        int16_t row = F(static_cast<int16_t>(178 - 2 * (r + 1)));
        int16_t d = F(3600);
        int32_t ticks = static_cast<int32_t>(static_cast<uint32_t>(trunc_i64(60 * game_time)));
        int16_t v = F(2);
        map_disc(ticks / (d + 360) % 360, row + r + 1, r + 1, static_cast<int16_t>(v + 1));
    }
    for (int k = 0; k < 10000; ++k) {
        int16_t v = F(10);
        int16_t column = F(360);
        int16_t row = F(10);
        map_add_capped(row * 360 + column, static_cast<int16_t>(v + 10));
        int16_t column2 = F(360);
        int16_t row2 = F(10);
        map_add_capped((125 - row2) * 360 + column2, static_cast<int16_t>(v + 10));
    }
    if (F(2) != 0)
        map_smooth_4x4(planet_map);
    else
        map_smooth_2x2(planet_map);
    for (int i = 0; i < MAP_CELLS; ++i)
        planet_map[i] = static_cast<uint8_t>(planet_map[i] >> 1);
}

void quartz_by_hand()
{
    int16_t passes = F(10);
    for (int k = 0; k < passes + 1; ++k)
        map_smooth_2x2(planet_map);
    int16_t discs = F(50);
    for (int k = 0; k < discs + 100; ++k) {
        int16_t r = F(5);
        int16_t v = F(5);
        int16_t cx = F(360);
        int16_t row = F(static_cast<int16_t>(178 - 2 * (r + 1)));
        map_disc(cx, row + r + 1, r + 1, static_cast<int16_t>(v + 1));
    }
    if (F(2) != 0)
        map_invert();
}

// Thick atmosphere: library and fast draws interleave in the recipe, and
// after the clouds one library draw picks the blur, which decides the
// smoothing after the night.
bool thick_blurred = false;

void thick_atmosphere_by_hand()
{
    int16_t bands = F(25);
    for (int k = 0; k < bands + 5; ++k) {
        int16_t r = F(20);
        int16_t row = F(static_cast<int16_t>(178 - 2 * (r + 1)));
        int16_t kind = random_below(2);
        if (kind == 0) {
            int16_t d = F(3600);
            int32_t ticks = static_cast<int32_t>(static_cast<uint32_t>(trunc_i64(10 * game_time)));
            int16_t v = F(12);
            cloud_disc(ticks / (d + 180) % 360, row + r + 1, r + 1, static_cast<int16_t>(v + 2));
        } else {
            int16_t v = F(15);
            int16_t d = F(static_cast<int16_t>(v + 3));
            map_darken_run((row + r + 1) * 360, (r + 1) * 360, static_cast<int16_t>(d + 1));
        }
    }
    if (F(3) == 0)
        map_invert();
}

void thick_atmosphere_blur()
{
    thick_blurred = random_below(3) == 0;
    if (thick_blurred)
        blur_frame(planet_map);
}

void thick_atmosphere_after_night()
{
    int16_t passes = thick_blurred ? 1 : F(5) + 3;
    for (int k = 0; k < passes; ++k)
        map_smooth_4x4(planet_map);
}

// Felisian: sea below a drawn level, a second noise on the land, drifting
// swirls in the cloud layer; then the halving and one drawn smoother.
uint16_t felisian_h = 0;

void felisian_by_hand()
{
    int16_t passes = F(3);
    int16_t level_up = F(3);
    int16_t level_down = F(5);
    int level = level_up + 26 - level_down;
    for (int k = 0; k < passes + 4; ++k)
        map_smooth_4x4(planet_map);
    uint16_t w = felisian_h;
    for (int i = 0; i < 64000; ++i) {
        if (planet_map[i] < level) {
            planet_map[i] = 16;
            continue;
        }
        w = static_cast<uint16_t>(w + (64000 - i));
        int32_t p = int32_t(int16_t(w)) * int16_t(w);
        uint32_t u = static_cast<uint32_t>(p);
        w = static_cast<uint16_t>((u & 0xFFFF) + (u >> 16));
        int cell = planet_map[i] + (w & 0x3E);
        if (cell >= 62) {
            cell = 62;
            planet_map[i + 1] = 0;
        }
        planet_map[i] = static_cast<uint8_t>(cell);
    }
    int16_t swirls = F(40);
    for (int k = 0; k < swirls + 20; ++k) {
        int16_t v = F(5);
        int16_t r = F(10);
        int cy;
        if (F(3) != 0) {
            int16_t row = F(static_cast<int16_t>(172 - 2 * (r + 10)));
            cy = row + r + 10 + 2;
        } else {
            int16_t up = F(10);
            int16_t down = F(10);
            cy = up + 60 - down;
        }
        int16_t d = F(360);
        int32_t ticks = static_cast<int32_t>(static_cast<uint32_t>(trunc_i64(game_time)));
        int16_t period = F(5);
        int16_t degrees = F(360);
        float angle = static_cast<float>(degrees * std::numbers::pi / 180);
        cloud_swirl(ticks / (d + 180) % 360, cy, r + 10, static_cast<int16_t>(period + 7), angle,
                    static_cast<int16_t>(v + 1));
    }
    for (int i = 0; i < MAP_CELLS; ++i)
        planet_map[i] = static_cast<uint8_t>(planet_map[i] >> 1);
    if (F(2) != 0)
        map_smooth_2x2(planet_map);
    else
        map_smooth_4x4(planet_map);
}

// Dense clouds: dark bands or sine lines, then cloud discs that are either
// halved in radius or tripled in value; three drawn smoothings after night.
void dense_clouds_by_hand()
{
    int16_t passes = F(5);
    for (int k = 0; k < passes + 3; ++k)
        map_smooth_4x4(planet_map);
    int16_t bands = F(100);
    for (int k = 0; k < bands + 50; ++k) {
        int16_t r = F(10);
        int16_t row = F(static_cast<int16_t>(178 - 2 * (r + 1)));
        int cy = row + r + 1;
        if (F(8) != 0) {
            int16_t v = F(5);
            int16_t d = F(static_cast<int16_t>(v + 2));
            map_darken_run(cy * 360, (r + 1) * 360, static_cast<int16_t>(d + 1));
        } else {
            int16_t f = F(10);
            map_sine_line(cy, (r + 1) / 4 + 1, (f + 5) / 30.0);
        }
    }
    int16_t discs = F(100);
    for (int k = 0; k < discs + 50; ++k) {
        int16_t r = F(15);
        int16_t row = F(static_cast<int16_t>(178 - 2 * (r + 1)));
        int16_t d = F(8000);
        int32_t ticks = static_cast<int32_t>(static_cast<uint32_t>(trunc_i64(60 * game_time)));
        int16_t v = F(2);
        int radius = r + 1, value = v + 1;
        if (F(10) != 0)
            radius = radius / 2 + 1;
        else
            value = 3 * value;
        cloud_disc(ticks / (d + 360) % 360, row + r + 1, radius, static_cast<int16_t>(value));
    }
    map_smooth_2x2(planet_map);
    if (F(3) == 0)
        map_invert();
}

void dense_clouds_after_night()
{
    for (int k = 0; k < 3; ++k)
        if (F(2) != 0)
            map_smooth_4x4(planet_map);
}

// Hot: smoothed noise cut to 62 from 28 up, smoothed again, glowing halos,
// then creased by walks that turn anywhere.
void hot_by_hand()
{
    int16_t first = F(3);
    for (int k = 0; k < first + 5; ++k)
        map_smooth_4x4(planet_map);
    for (int i = 0; i < MAP_CELLS; ++i)
        if (planet_map[i] >= 28)
            planet_map[i] = 62;
    int16_t second = F(5);
    for (int k = 0; k < second + 5; ++k)
        map_smooth_4x4(planet_map);
    int16_t halos = F(26);
    for (int k = 0; k < halos + 5; ++k) {
        int16_t r = F(20);
        int radius = r + 5;
        int16_t cx = F(360);
        int16_t row = F(130);
        int16_t v = F(static_cast<int16_t>(radius / 2));
        map_halo(cx, row + 25, radius, static_cast<int16_t>(v + radius / 2 + 2));
    }
    int16_t walks = F(100);
    int16_t shift = F(3);
    for (int k = 0; k < walks + 100; ++k) {
        int16_t cx = F(360);
        int16_t cy = F(180);
        int16_t steps = F(100);
        map_crease_walk(cx, cy, steps, 360, static_cast<int16_t>(shift + 1), 180);
    }
    map_smooth_2x2(planet_map);
}

// Rocky: the cells of exactly 32 marked as creases, walks that turn by
// 200..499 degrees either way (many of them when the count drawn is above
// 20), a crater field, one or two 2x2 smoothings.
int rocky_many_walks = 0, rocky_second_smooth = 0, rocky_unmarked = 0;

void rocky_by_hand()
{
    map_smooth_4x4(planet_map);
    if (F(2) != 0)
        map_smooth_4x4(planet_map);
    int marks = 0;
    for (int i = 0; i < 64000; ++i) {
        if (planet_map[i] != 32)
            continue;
        planet_map[i] = 1;
        planet_map[i + 1] = 62;
        planet_map[i + 360] = 1;
        ++marks;
    }
    rocky_unmarked += marks == 0;
    int walks = F(30);
    if (walks > 20) {
        walks *= 10;
        ++rocky_many_walks;
    }
    int16_t shift = F(3);
    int16_t turn = F(300);
    for (int k = 0; k < walks; ++k) {
        int16_t cx = F(360);
        int16_t cy = F(180);
        int16_t steps = F(100);
        map_crease_walk(cx, cy, steps + 50, static_cast<int16_t>(turn + 200), static_cast<int16_t>(shift + 1), 180);
    }
    int16_t craters = F(25);
    map_crater_field(static_cast<int16_t>(craters + 1));
    map_smooth_2x2(planet_map);
    if (F(2) != 0) {
        map_smooth_2x2(planet_map);
        ++rocky_second_smooth;
    }
}

// Icy: gently turning walks that shift by 1 or 2 bits, then noise on every
// cell above 0 and a drawn inversion.
int icy_smoothed = 0, icy_inverted = 0;

void icy_by_hand()
{
    int16_t passes = F(5);
    for (int k = 0; k < passes + 5; ++k)
        map_smooth_4x4(planet_map);
    int16_t walks = F(50);
    int16_t turn = F(20);
    int16_t shift = F(2);
    for (int k = 0; k < walks + 10; ++k) {
        int16_t cx = F(360);
        int16_t cy = F(180);
        int16_t steps = F(300);
        map_crease_walk(cx, cy, steps, static_cast<int16_t>(turn + 5), static_cast<int16_t>(shift + 1), 180);
    }
    if (F(2) != 0) {
        map_smooth_2x2(planet_map);
        ++icy_smoothed;
    }
    int16_t spread = F(10);
    map_band_noise(static_cast<int16_t>(spread + 1), 1);
    if (F(2) != 0) {
        map_invert();
        ++icy_inverted;
    }
}

// Dusty: maybe one 4x4 smoothing, 10..50 craters, a 2x2 smoothing, and
// one time in five the map inverted.
int dusty_inverted = 0;

void dusty_by_hand()
{
    if (F(2) != 0)
        map_smooth_4x4(planet_map);
    int16_t craters = F(41);
    map_crater_field(static_cast<int16_t>(craters + 10));
    map_smooth_2x2(planet_map);
    if (F(5) == 0) {
        map_invert();
        ++dusty_inverted;
    }
}

TEST_F(surface_map_test, recipes_draw_their_parameters_in_order)
{
    struct recipe_case {
        int16_t type;
        double seed;
        void (*by_hand)();
        void (*after_clouds)();
        void (*after_night)();
    };
    const recipe_case cases[] = {
        {5, 2718.25, thin_atmosphere_by_hand, nullptr, nullptr},
        {5, 99881.5, thin_atmosphere_by_hand, nullptr, nullptr},
        {8, 1414.5, quartz_by_hand, nullptr, nullptr},
        {8, 31415.0, quartz_by_hand, nullptr, nullptr},
        {2, 5.5, thick_atmosphere_by_hand, thick_atmosphere_blur, thick_atmosphere_after_night},
        {2, 60606.0, thick_atmosphere_by_hand, thick_atmosphere_blur, thick_atmosphere_after_night},
        {2, 777.25, thick_atmosphere_by_hand, thick_atmosphere_blur, thick_atmosphere_after_night},
        {2, 4040.5, thick_atmosphere_by_hand, thick_atmosphere_blur, thick_atmosphere_after_night},
        {6, 246.5, dense_clouds_by_hand, nullptr, dense_clouds_after_night},
        {6, 13579.0, dense_clouds_by_hand, nullptr, dense_clouds_after_night},
        {3, 8080.0, felisian_by_hand, nullptr, nullptr},
        {3, 1999.75, felisian_by_hand, nullptr, nullptr},
        {0, 4321.5, hot_by_hand, nullptr, nullptr},
        {0, 87654.25, hot_by_hand, nullptr, nullptr},
        {4, 1111.0, rocky_by_hand, nullptr, nullptr},
        {4, 2468.5, rocky_by_hand, nullptr, nullptr},
        {4, 36912.0, rocky_by_hand, nullptr, nullptr},
        {4, 505.25, rocky_by_hand, nullptr, nullptr},
        {7, 3333.5, icy_by_hand, nullptr, nullptr},
        {7, 64646.0, icy_by_hand, nullptr, nullptr},
        {7, 909.75, icy_by_hand, nullptr, nullptr},
        {7, 250.5, icy_by_hand, nullptr, nullptr},
        {1, 5150.0, dusty_by_hand, nullptr, nullptr},
        {1, 123456.75, dusty_by_hand, nullptr, nullptr},
        {1, -777.5, dusty_by_hand, nullptr, nullptr},
        {1, 200.25, dusty_by_hand, nullptr, nullptr},
        {1, 444.0, dusty_by_hand, nullptr, nullptr},
    };
    // The tallies of the drawn choices count this run of the cases only.
    rocky_many_walks = rocky_second_smooth = rocky_unmarked = 0;
    icy_smoothed = icy_inverted = 0;
    dusty_inverted = 0;
    int blurred = 0;
    for (const recipe_case& c : cases) {
        make(4, c.type, c.seed, MAP_NO_PALETTE);
        std::vector<uint8_t> made(planet_map, planet_map + MAP_CELLS);
        int16_t rotation = body_rotation[4];

        // Seeds and base noise, then the recipe with the map generator's
        // frame_dwords.
        fast_srand(trunc_to<uint32_t>(c.seed * 10));
        uint32_t h = fast_random(0xFFFF);
        library_srand(static_cast<uint16_t>(h));
        int16_t shift = random_below(8);
        uint32_t w = h;
        for (int i = 0; i < MAP_CELLS; ++i) {
            w = w + static_cast<uint32_t>(64800 - i);
            w = w * w;
            w = w - h;
            w = (w >> 16) + (w & 0xFFFF);
            planet_map[i] = static_cast<uint8_t>((w >> shift) & 0x3E);
        }
        std::memset(grid_b, 0, CLOUD_CELLS);
        library_srand(static_cast<uint16_t>(h));
        felisian_h = static_cast<uint16_t>(h);
        frame_dwords = FRAME_DWORDS_MAPS;
        c.by_hand();
        // Each cloud cell onto its two map cells, capped at 62.
        for (int i = 0; i < MAP_CELLS; ++i) {
            uint8_t sum = static_cast<uint8_t>(planet_map[i] + grid_b[i / 2]);
            planet_map[i] = sum >= 62 ? 62 : sum;
        }
        if (c.after_clouds)
            c.after_clouds();
        // The night side, 130 cells a row from column g + 35.
        body_position(4);
        int g = (89 - light_bearing(4) + rotation) % 360;
        if (g < 0)
            g += 360;
        for (int r = 0; r < 179; ++r)
            for (int i = g + 35 + r * 360; i < g + 35 + r * 360 + 130; ++i)
                planet_map[i] = static_cast<uint8_t>(planet_map[i] >> 2);
        if (c.after_night)
            c.after_night();
        frame_dwords = FRAME_DWORDS_VIEW;
        blurred += c.type == 2 && thick_blurred;
        EXPECT_EQ(0, std::memcmp(made.data(), planet_map, MAP_CELLS)) << c.type << " " << c.seed;
    }
    // Both branches of the blur are among the four thick-atmosphere cases.
    EXPECT_GT(blurred, 0);
    EXPECT_LT(blurred, 4);
    // Both branches of each drawn choice of the rocky and icy recipes, and
    // crease marks on every rocky map.
    EXPECT_GT(rocky_many_walks, 0);
    EXPECT_LT(rocky_many_walks, 4);
    EXPECT_GT(rocky_second_smooth, 0);
    EXPECT_LT(rocky_second_smooth, 4);
    EXPECT_EQ(rocky_unmarked, 0);
    EXPECT_GT(icy_smoothed, 0);
    EXPECT_LT(icy_smoothed, 4);
    EXPECT_GT(icy_inverted, 0);
    EXPECT_LT(icy_inverted, 4);
    EXPECT_GT(dusty_inverted, 0);
    EXPECT_LT(dusty_inverted, 5);
}

TEST_F(surface_map_test, palette_ramps_through_three_drawn_colours)
{
    // Type 9 makes no library draws before the palette: the nine colour
    // components are the first eighteen draws after srand(H).
    double seed = 4242.5;
    make(3, 9, seed, 0xC0);
    fast_srand(trunc_to<uint32_t>(seed * 10));
    uint16_t h = static_cast<uint16_t>(fast_random(0xFFFF));
    library_srand(h);
    random_below(8); // the base noise's shift
    library_srand(h);
    const int base_rgb[3] = {50, 25, 10}; // type 9
    const float scale[3] = {0.25f, 0.75f, 1.25f};
    int colour[3][3];
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) {
            int c = (2 * base_rgb[k] + nearstar_rgb[k]) >> 1;
            int up = random_below(20);
            int down = random_below(20);
            float v = static_cast<float>(c + up - down) * scale[j];
            colour[j][k] = v < 0 ? 0 : v >= 64 ? 63 : static_cast<int>(v);
        }
    // Planet 3: factor 64, v * 64 / 63 at most 63.
    auto loaded = [](int v) { return std::min(v * 64 / 63, 63); };
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(palette_shadow[3 * 0xC0 + k], 0);
        EXPECT_EQ(palette_shadow[3 * (0xC0 + 16) + k], loaded(colour[0][k])) << k;
        EXPECT_EQ(palette_shadow[3 * (0xC0 + 32) + k], loaded(colour[1][k])) << k;
        EXPECT_EQ(palette_shadow[3 * (0xC0 + 48) + k], loaded(colour[2][k])) << k;
    }
}

TEST_F(surface_map_test, far_planets_and_their_moons_load_a_dimmer_palette)
{
    struct factor_case {
        int16_t body;
        int max_entry; // 63 * factor / 63
    };
    // Body 19 is planet 19: 64 - 4 * 15 = 4; body 20, its moon, too.
    const factor_case cases[] = {{19, 4}, {20, 4}, {14, 24}};
    for (const factor_case& c : cases) {
        std::memset(palette_shadow, 0, sizeof palette_shadow);
        make(c.body, 8, 777.0 + c.body, 0x80);
        int highest = 0;
        for (int e = 0x80; e < 0xC0; ++e)
            for (int k = 0; k < 3; ++k)
                highest = std::max<int>(highest, palette_shadow[3 * e + k]);
        EXPECT_LE(highest, c.max_entry) << c.body;
        EXPECT_GT(highest, 0) << c.body;
    }
    // Planet index 4 or less: factor 64, the last entry (63, 63, 63) stays.
    make(4, 8, 1234.0, 0x80);
    EXPECT_EQ(palette_shadow[3 * 0xBF], 63);
}

TEST_F(surface_map_test, a_companion_star_writes_nothing)
{
    junk_around(0x33);
    std::memset(palette_shadow, 0x11, sizeof palette_shadow);
    uint32_t fast = fast_random_seed, library = library_random_state;
    make(5, 10, 31337.0);
    EXPECT_EQ(planet_map[0], 0x33);
    EXPECT_EQ(planet_map[MAP_CELLS - 1], 0x33);
    EXPECT_EQ(grid_b[0], 0x33);
    EXPECT_EQ(palette_shadow[3 * 0xC0], 0x11);
    EXPECT_EQ(body_rotation_period[5], 0);
    EXPECT_EQ(fast_random_seed, fast);
    EXPECT_EQ(library_random_state, library);
}

TEST_F(surface_map_test, palette_base_255_leaves_the_palette_alone)
{
    // 255 means no palette; a base above 192 would run the 64 entries past
    // the end of the palette and loads nothing either.
    for (uint8_t base : {MAP_NO_PALETTE, uint8_t(193), uint8_t(254)}) {
        std::memset(palette_shadow, 0x11, sizeof palette_shadow);
        body_rotation_period[2] = 0;
        make(2, 4, 2222.0, base);
        std::vector<uint8_t> expected(PALETTE_BYTES, 0x11);
        EXPECT_EQ(0, std::memcmp(palette_shadow, expected.data(), PALETTE_BYTES)) << int(base);
        EXPECT_NE(body_rotation_period[2], 0) << int(base);
    }
    // 192 is the last base whose section fits: entry 255 is loaded.
    std::memset(palette_shadow, 0x11, sizeof palette_shadow);
    make(2, 4, 2222.0, 192);
    EXPECT_NE(palette_shadow[3 * 255], 0x11);
}

TEST_F(surface_map_test, rotation_wraps_every_65536_periods)
{
    double seed = 606.0;
    int16_t period = period_for(seed);
    struct rotation_case {
        double periods;
        int16_t rotation;
    };
    const rotation_case cases[] = {
        {359.5, 359}, {360, 0}, {65536, 0}, {65537, 1},
        {40000, -336}, // low 16 bits read as -25536; -25536 % 360 = -336
    };
    for (const rotation_case& c : cases) {
        game_time = c.periods * period;
        make(2, 1, seed);
        EXPECT_EQ(body_rotation[2], c.rotation) << c.periods;
    }
}

TEST_F(surface_map_test, the_landing_level_is_read_before_night)
{
    double seed = 5150.0;
    local_target = 2;
    landing_site_set = 1;
    landing_latitude = 60;
    landing_longitude = 100;
    make(2, 1, seed);
    int site = 60 * 360 + 100;
    int16_t rotation = body_rotation[2];
    body_position(2);
    int g = (89 - light_bearing(2) + rotation) % 360;
    if (g < 0)
        g += 360;
    int run = g + 35 + 60 * 360;
    bool night = site >= run && site < run + 130;
    // Type 1 has nothing after the night: the cell is the level's half, or
    // its half darkened by 2 bits.
    int before = landing_terrain_level / 2;
    EXPECT_EQ(landing_terrain_level % 2, 0);
    EXPECT_EQ(planet_map[site], night ? before >> 2 : before);
    // Not the local target: the level is left as it was.
    landing_terrain_level = -7;
    make(3, 1, seed);
    EXPECT_EQ(landing_terrain_level, -7);
}

TEST_F(surface_map_test, the_terrain_filter_shows_biomes_without_clouds_or_night)
{
    terrain_filter = 1;
    make(2, 3, 8080.0);
    for (int i = 0; i <= 120 * 360 + 359; ++i)
        ASSERT_TRUE(planet_map[i] >= 9 && planet_map[i] <= 14) << i;
    // The filter palette: entry 9 ocean (0, 16, 48), 10 forest (0, 52, 0);
    // planet 2 loads at factor 64: v * 64 / 63.
    EXPECT_EQ(palette_shadow[3 * (0xC0 + 9) + 2], 48);
    EXPECT_EQ(palette_shadow[3 * (0xC0 + 10) + 1], 52);
    EXPECT_EQ(palette_shadow[3 * (0xC0 + 13) + 0], 52);
    EXPECT_EQ(palette_shadow[3 * (0xC0 + 8) + 0], 32);
}

TEST_F(surface_map_test, the_cloud_filter_spares_the_cloud_worlds)
{
    struct filter_case {
        int16_t type;
        bool changes;
    };
    // Type 5 paints no clouds at all (its discs go on the map).
    const filter_case cases[] = {{3, true}, {5, false}, {2, false}, {6, false}, {9, false}};
    for (const filter_case& c : cases) {
        cloud_filter = 0;
        make(2, c.type, 3030.0 + c.type);
        snapshot clear = take();
        cloud_filter = 1;
        make(2, c.type, 3030.0 + c.type);
        snapshot filtered = take();
        EXPECT_EQ(clear.clouds, filtered.clouds) << c.type;
        EXPECT_EQ(clear.map != filtered.map, c.changes) << c.type;
    }
}

TEST_F(surface_map_test, moving_clouds_follow_the_game_time)
{
    make(2, 3, 4444.0);
    snapshot now = take();
    game_time = PINNED_TIME + 3600 * 24;
    make(2, 3, 4444.0);
    snapshot later = take();
    EXPECT_NE(now.clouds, later.clouds);
}

using star_surface_test = map_fixture;

// The star's raw noise for a = trunc(identity * 12345): a 16-bit value w
// from a; per cell w += 64800 - i, w = low + high half of the signed
// square, cell = w & 0x3E.
std::vector<uint8_t> star_noise(uint16_t a)
{
    uint16_t w = a;
    std::vector<uint8_t> noise(65540, 0);
    for (int i = 0; i < MAP_CELLS; ++i) {
        w = static_cast<uint16_t>(w + 64800 - i);
        int32_t sq = int32_t(int16_t(w)) * int16_t(w);
        uint32_t u = static_cast<uint32_t>(sq);
        w = static_cast<uint16_t>((u & 0xFFFF) + (u >> 16));
        noise[i] = w & 0x3E;
    }
    return noise;
}

TEST_F(star_surface_test, raw_noise_smoothed_by_the_drawn_number_of_passes)
{
    // A 16-bit value w from a = trunc(identity * 12345); per cell w += 64800
    // - i, w = low + high half of the signed square, cell = w & 0x3E. Then
    // fast_srand(a): passes = fast_random(3), plus fast_random(3) + 2 for
    // classes 11, 7 and 2, each a 4x4 smoothing over the frame_dwords of
    // the moment (14560: rows past index 57159 keep the raw noise).
    struct star_case {
        double identity;
        uint16_t star_class;
    };
    const star_case cases[] = {{1.25, 0}, {-3.5e6, 4}, {2015.25, 11}, {77.75, 7}, {4242.0, 2}, {0.5, 2}};
    int most = 0;
    for (const star_case& c : cases) {
        nearstar_identity = c.identity;
        nearstar_class = c.star_class;
        std::memset(aux_map, 0x77, 64800);
        frame_dwords = FRAME_DWORDS_VIEW;
        generate_star_surface_map();
        const uint16_t a = static_cast<uint16_t>(trunc_i64(c.identity * 12345));
        std::vector<uint8_t> expected = star_noise(a);
        fast_srand(a);
        int passes = static_cast<int>(fast_random(3));
        const bool busy = c.star_class == 11 || c.star_class == 7 || c.star_class == 2;
        if (busy)
            passes += static_cast<int>(fast_random(3)) + 2;
        for (int k = 0; k < passes; ++k)
            map_smooth_4x4(expected.data());
        most = std::max(most, passes);
        EXPECT_EQ(0, std::memcmp(aux_map, expected.data(), MAP_CELLS)) << c.identity << ": " << passes << " passes";
        EXPECT_EQ(frame_dwords, FRAME_DWORDS_VIEW);
    }
    EXPECT_GE(most, 3);
}

struct star_passes_case {
    double identity;
    uint16_t star_class;
    int passes;
};

TEST_F(star_surface_test, one_pass_for_every_star_and_three_to_six_for_the_busy_classes)
{
    // fast_srand(a) makes the state s = a | 3: odd and below 65536, so its
    // square fits in 32 bits (no high half is folded into the low byte)
    // and is 1 modulo 8: the first draw, masked by 3, is 1 for every star.
    // The second draw squares s + s * s, whose high half is folded in; its
    // two low bits, plus 2, are the busy classes' extra passes.
    const star_passes_case cases[] = {
        // a = 6172, 40117, 3086, 15431: every residue modulo 4, one pass.
        {0.5, 0, 1},
        {2015.25, 4, 1},
        {0.25, 9, 1},
        {1.25, 5, 1},
        // Second draws: a = 6172: 0x801504C8 & 3 = 0; 40117: 0x151AB8E1, 1;
        // 15431: 0xA726807A, 2; 24690 (identity 2): 0x128E632B, 3.
        {0.5, 2, 3},
        {2015.25, 11, 4},
        {1.25, 7, 5},
        {2.0, 2, 6},
    };
    for (const star_passes_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.identity << " class " << c.star_class);
        nearstar_identity = c.identity;
        nearstar_class = c.star_class;
        frame_dwords = FRAME_DWORDS_VIEW;
        generate_star_surface_map();
        std::vector<uint8_t> expected = star_noise(static_cast<uint16_t>(trunc_i64(c.identity * 12345)));
        for (int k = 0; k < c.passes; ++k)
            map_smooth_4x4(expected.data());
        EXPECT_EQ(0, std::memcmp(aux_map, expected.data(), MAP_CELLS));
        // One pass more is another map: the count is what the map shows.
        map_smooth_4x4(expected.data());
        EXPECT_NE(0, std::memcmp(aux_map, expected.data(), MAP_CELLS));
    }
}

} // namespace
