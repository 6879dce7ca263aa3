// The level-0 plane and its water: the effects texture (gradient, sparkles,
// glint, foam, wake trail), the plane of each kind of area, the waves, the
// swell that carries a floating player, and wakes that stop at the coast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/texture_mapper.h"
#include "flight/celestial.h"
#include "sky_water_fixture.h"
#include "surface/landing_pod.h"
#include "surface/surface_frame.h"
#include "surface/surface_generator.h"
#include "surface/surface_water.h"
#include "surface/terrain_renderer.h"

namespace {

struct surface_water : sky_water_fixture {};

TEST_F(surface_water, the_gradient_steps_every_eight_rows)
{
    std::memset(support_data, 99, 32768);
    const uint16_t dwords = frame_dwords;
    fill_effects_gradient();
    EXPECT_EQ(frame_dwords, dwords);
    for (int row = 0; row < 128; ++row)
        for (int col : {0, 131, 255})
            ASSERT_EQ(support_data[row * 256 + col], row / 8) << row;
}

TEST_F(surface_water, foam_rows_halve_downward_from_the_first)
{
    // Run top row first, each foam row takes the row above as already
    // halved: row 80 + k holds row 80 >> k. (Run from the bottom up, every
    // row would hold its old upper neighbour halved once.)
    for (int k = 0; k < 32768; ++k)
        support_data[k] = static_cast<uint8_t>(200 + k % 50);
    for (int c = 0; c < 256; ++c)
        support_data[20480 + c] = static_cast<uint8_t>(255 - c);
    spread_foam();
    for (int k = 1; k < 48; ++k)
        for (int c = 0; c < 256; c += 15)
            ASSERT_EQ(support_data[20480 + 256 * k + c], (255 - c) >> std::min(k, 8)) << k << " " << c;
    // Above the foam nothing moved.
    EXPECT_EQ(support_data[20479], 200 + 20479 % 50);
    EXPECT_EQ(support_data[20480], 255);
}

TEST_F(surface_water, the_wake_trail_fades_by_one_a_row_up_the_texture)
{
    fast_srand(777);
    std::vector<uint8_t> fresh(256);
    {
        // The 256 new trail bytes, as the fast sequence gives them.
        const uint32_t seed = fast_random_seed;
        for (int c = 0; c < 256; ++c)
            fresh[c] = static_cast<uint8_t>(fast_random(63));
        fast_random_seed = seed;
    }
    for (int k = 0; k < 32768; ++k)
        support_data[k] = 40;
    stir_wake_trail();
    for (int k = 0; k <= 80; ++k)
        for (int c = 1; c < 256; c += 3) {
            const int expected = std::max(0, fresh[c] - k);
            ASSERT_EQ(support_data[20480 - 256 * k + c], expected) << k << " " << c;
        }
    // Byte 20480 itself takes the row below it (40) less one, and so on up.
    EXPECT_EQ(support_data[20480], 39);
    EXPECT_EQ(support_data[20480 - 256 * 10], 29);
    // Byte 0 is never written.
    EXPECT_EQ(support_data[0], 40);
}

TEST_F(surface_water, the_glint_keeps_every_draw_and_never_writes_past_the_texture)
{
    // The band's last row reaches up to 63 bytes behind the 32 KB texture.
    int drawn_columns = 0;
    for (int g = -700; g <= 1000; g += 7) {
        for (float wind : {0.0f, 13.7f, -40.0f}) {
            std::memset(support_data, 3, 32768);
            std::memset(support_data + 32768, 0xA5, 64);
            wind_speed = wind;
            glow_screen_x = g;
            const int c = static_cast<int>(std::trunc(std::trunc(g - 158.0) * -0.34)) + 90;
            fast_srand(static_cast<uint32_t>(g * 31 + 5));
            const uint32_t seed = fast_random_seed;
            add_sun_glint();
            for (int k = 0; k < 64; ++k)
                ASSERT_EQ(support_data[32768 + k], 0xA5) << g << " " << k;
            // n = trunc(|wind x 25| + 250) times three draws, written or not.
            const uint32_t after = fast_random_seed;
            fast_random_seed = seed;
            const int n = (0 < c && c < 256) ? static_cast<int>(std::fabs(wind * 25.0f) + 250.0f) : 0;
            for (int k = 0; k < 3 * n; ++k)
                fast_random(0);
            ASSERT_EQ(after, fast_random_seed) << g;
            if (n == 0)
                continue;
            ++drawn_columns;
            // Sparkles 16..31 only inside columns c..c+63 (past column 255
            // the band goes on at the start of the next row).
            for (int k = 0; k < 32768; ++k) {
                const int col = ((k % 256) - c + 256) % 256;
                if (support_data[k] == 3)
                    continue;
                ASSERT_GE(support_data[k], 16);
                ASSERT_LE(support_data[k], 31);
                ASSERT_LE(col, 63) << g << " " << k;
            }
        }
    }
    EXPECT_GT(drawn_columns, 100);
}

TEST_F(surface_water, sparkles_follow_the_observer_in_steps_of_1024)
{
    struct {
        float x, z;
        uint32_t seed;
    } cases[] = {
        {1638400, 1638400, 1600 + 1600},
        {1638400 + 1000, 1638400, 1600 + 1600},
        {1638400 + 1100, 1638400, 1601 + 1600},
        {5000, 1023, 4 + 0},
    };
    for (const auto& c : cases) {
        observer_x = c.x;
        observer_z = c.z;
        EXPECT_EQ(sparkle_position_seed(), c.seed) << c.x << " " << c.z;
    }
    // 100 + |wind x 50| sparkles of 16..31.
    std::memset(support_data, 0, 32768);
    wind_speed = -2;
    scatter_sparkles(1234);
    int lit = 0;
    for (int k = 0; k < 32768; ++k)
        if (support_data[k]) {
            ++lit;
            ASSERT_GE(support_data[k], 16);
            ASSERT_LE(support_data[k], 31);
        }
    EXPECT_GT(lit, 180);
    EXPECT_LE(lit, 200);
}

TEST_F(surface_water, each_sparkle_draws_its_place_then_its_brightness)
{
    // n = trunc(|wind x 50| + 100) sparkles; each draws its byte of the
    // texture first, then its value 16 + R(16) of the fast sequence.
    wind_speed = 1.5f;
    std::vector<uint8_t> expected(32768, 0);
    fast_srand(777);
    for (int k = 0; k < 175; ++k) {
        const uint32_t at = fast_random(32767);
        const uint32_t value = fast_random(15);
        expected[at] = static_cast<uint8_t>(value + 16);
    }
    const uint32_t after = fast_random_seed;
    std::memset(support_data, 0, 32768);
    scatter_sparkles(777);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), support_data));
    EXPECT_EQ(fast_random_seed, after);
}

// The colour the level-0 plane leaves in the lower middle of the view.
uint8_t plane_pixel() { return frame_buffer[185 * 320 + 158]; }

TEST_F(surface_water, each_kind_of_area_has_its_own_level0_plane)
{
    observer_x = observer_z = AREA_CENTRE;
    observer_y = 0;
    observer_pitch = 0;
    const int8_t felisian = 3, rocky = 5;
    struct {
        int8_t body;
        int16_t terrain;
        uint8_t glass;
        int16_t night;
        int lowest, highest; // the pixel's range: colour plus texel
    } cases[] = {
        // Glass: the map value / 4 flat at night, / 2 textured by day.
        {rocky, 16 + 5, 1, 1, 25, 25},
        {rocky, 16 + 5, 1, 0, 50, 50 + 31},
        {felisian, TERRAIN_PLAINS, 0, 1, 0, 31},
        {felisian, TERRAIN_PLAINS, 0, 0, 32, 63},
        {felisian, TERRAIN_FOREST, 0, 0, 32, 63},
        {felisian, TERRAIN_DESERT, 0, 1, 128, 159},
        {felisian, TERRAIN_DESERT, 0, 0, 160, 191},
        {felisian, TERRAIN_SHRUBLAND, 0, 1, 16, 47},
        {felisian, TERRAIN_SHRUBLAND, 0, 0, 64, 95},
        // Seas: 128 flat at night or 144 textured by day, then the texels
        // added once more.
        {felisian, TERRAIN_OCEAN, 0, 1, 128, 128 + 31},
        {felisian, TERRAIN_OCEAN, 0, 0, 144, 144 + 62},
        {rocky, 16 + 5, 0, 1, 25, 25 + 31},
        {rocky, 16 + 5, 0, 0, 50, 50 + 31},
    };
    sea_swell = 1; // no mirror pass
    for (const auto& c : cases) {
        body_type[planet] = c.body;
        terrain_type = c.terrain;
        glass_plane = c.glass;
        landing_night = c.night;
        std::memset(frame_buffer, 0xFE, 64000);
        draw_level0_plane();
        const uint8_t p = plane_pixel();
        EXPECT_GE(p, c.lowest) << int(c.body) << " " << c.terrain << " " << c.night;
        EXPECT_LE(p, c.highest) << int(c.body) << " " << c.terrain << " " << c.night;
        // The plane ends with the ground texture and plain drawing again.
        EXPECT_EQ(texture_base, planet_map);
        EXPECT_EQ(texture_half_width, 0);
        EXPECT_EQ(fill_mode, 0);
    }
}

TEST_F(surface_water, seas_and_glass_mirror_the_terrain_unless_the_swell_runs)
{
    observer_x = observer_z = AREA_CENTRE;
    observer_y = -3000;
    observer_pitch = 10;
    observer_yaw = 0;
    // A ridge ahead to mirror.
    for (int i = 0; i < 200; ++i)
        for (int j = 110; j < 130; ++j)
            height_byte(i, j) = 20;
    body_type[planet] = 3;
    terrain_type = TERRAIN_OCEAN;
    landing_night = 1;
    for (uint8_t swell : {0, 1}) {
        sea_swell = swell;
        mirror_pass = 0;
        std::memset(frame_buffer, 0, 64000);
        camera_roll = 0;
        draw_level0_plane();
        EXPECT_EQ(mirror_pass, swell ? 0 : 1);
        EXPECT_EQ(texture_line_double, 0);
        // The plane's own camera is left in place after the mirror.
        EXPECT_EQ(camera_x, 0);
        EXPECT_EQ(camera_y, observer_y - 10000);
        EXPECT_FLOAT_EQ(camera_pitch, observer_pitch + 12);
    }
}

TEST_F(surface_water, waves_bob_and_rock_the_floating_player)
{
    struct {
        uint8_t swell, wake;
        float ground_y, wind;
        float x, z;
    } cases[] = {
        {1, 0, 0, 0, 1300000, 1400000},   {1, 1, 0, 20, 1000000, 1000000}, {0, 1, 0, 0, 1300000, 1400000},
        {1, 1, -2048, 0, 1300000, 1400000}, {0, 0, 0, 0, 1300000, 1400000},
    };
    for (const auto& c : cases) {
        sea_swell = c.swell;
        sea_wake = c.wake;
        surface_visit.ground_y = c.ground_y;
        wind_speed = c.wind;
        observer_x = c.x;
        observer_z = c.z;
        observer_pitch = 10;
        observer_pitch_rate = 0;
        surface_visit.wave_phase = 1.0f;
        surface_visit.wave_bob = 7;
        pod_parked = 1;
        airborne = 0;
        wave_step();
        const double p = 1.0f + 0.1f;
        double bob = 7;
        if (c.swell || c.wake) {
            bob = 0;
            if (c.ground_y == 0) {
                if (c.swell) {
                    const double rx = c.x - 1000000.0, rz = c.z - 1000000.0;
                    const double a = std::sqrt(rx * rx + rz * rz) / (100000 - c.wind * 1000);
                    bob = a * std::sin(p) - a;
                }
                bob += std::sin(p) * 50 - 100;
            }
        }
        EXPECT_NEAR(surface_visit.wave_bob, bob, 1e-3) << int(c.swell) << int(c.wake) << " " << c.ground_y;
        EXPECT_NEAR(observer_pitch_rate, bob != 0 ? std::sin(p) / 3 : 0, 1e-6);
    }
    // No rocking while looking far up or down, in the air, or aboard.
    sea_swell = 1;
    surface_visit.ground_y = 0;
    struct {
        float pitch;
        uint8_t air, parked;
    } still[] = {{40, 0, 1}, {-40, 0, 1}, {0, 1, 1}, {0, 0, 0}};
    for (const auto& c : still) {
        observer_pitch = c.pitch;
        airborne = c.air;
        pod_parked = c.parked;
        observer_pitch_rate = 0;
        wave_step();
        EXPECT_EQ(observer_pitch_rate, 0) << c.pitch;
    }
}

// The camera 200000 above (x, z), looking straight down (screen x runs with
// world x), over a cleared frame.
void look_straight_down_at(float x, float z)
{
    camera_x = x;
    camera_y = -200000;
    camera_z = z;
    camera_pitch = 89;
    camera_yaw = 0;
    camera_roll = 0;
    update_camera_trig();
    std::memset(frame_buffer, 0, 64000);
}

// A flat sea with the swell, the player floating at the area centre. All
// swell rings far away but alive, except ring `hitter`, which sits inside
// the hit band this frame.
struct swell_fixture : surface_water {
    void SetUp() override
    {
        surface_water::SetUp();
        moving_sun = 0;
        begin_surface_visit();
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        std::memset(grid_a, 0, 40000);
        sea_swell = 1;
        sea_wake = 0;
        glass_plane = 0;
        pod_parked = 1;
        surface_visit.boarding_step = 0;
        surface_visit.swell_hit = 0;
        observer_x = observer_z = AREA_CENTRE;
        observer_y = 0;
        observer_speed = observer_sidestep = 0;
        observer_pitch = 0;
        wind_speed = 0;
        for (int i = 0; i < 10; ++i) {
            surface_ring& r = surface_visit.rings[i];
            r.radius = 5e8f;
            r.width = 100;
            r.radial_speed = -500;
            r.crest = 500;
        }
    }
};

TEST_F(swell_fixture, a_swell_carries_the_floating_player_one_to_three_frames)
{
    int seen[4] = {0, 0, 0, 0};
    for (int n = 1; n <= 24; ++n) {
        const uint16_t seed = static_cast<uint16_t>(n * 2731);
        SetUp();
        surface_ring& hitter = surface_visit.rings[4];
        // Inside the band |D - r| - 3 w <= 2 |speed|.
        hitter.radius = static_cast<float>(std::sqrt(2.0) * (AREA_CENTRE - 1000000.0) + 1000);
        // Nothing draws from the library sequence before the swell in a
        // frame: its first draw is the hit, 1 + R(3).
        library_srand(seed);
        const int hit = reference_draws(seed).below(3) + 1;
        ++seen[hit];
        surface_frame();
        surface_visit.pass_over = 0;
        // Rings 3..0 carried the player toward the swell centre in the hit
        // frame already, each from where it floated at the frame's start;
        // the view was blurred once, which used up one of the hit's frames.
        EXPECT_EQ(surface_visit.swell_hit, hit - 1) << seed;
        const double step = 1 / (1 + 500 / 2000000.0);
        EXPECT_NEAR(observer_x, (AREA_CENTRE - 1000000.0) * step + 1000000.0, 0.5) << seed;
        // The ring moves out of reach: the player drifts on for the frames
        // the hit still holds, then floats still.
        hitter.radius = 5e8f;
        int carried = 1;
        for (int f = 0; f < 5; ++f) {
            const float x = observer_x;
            surface_frame();
            surface_visit.pass_over = 0;
            if (observer_x != x)
                ++carried;
        }
        EXPECT_EQ(carried, hit) << seed;
        EXPECT_EQ(surface_visit.swell_hit, 0);
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

TEST_F(swell_fixture, dead_swell_rings_are_reborn_far_out_with_the_wind)
{
    wind_speed = 3;
    surface_ring& r = surface_visit.rings[7];
    r.radius = -10;
    library_srand(99);
    reference_draws draws(99);
    swell_rings_step();
    const int crest = draws.below(1500);
    EXPECT_FLOAT_EQ(r.crest, static_cast<float>(crest + 3 * 100.0 + 500));
    EXPECT_FLOAT_EQ(r.radial_speed, (3 + 50) * -10.0f);
    // Reborn at 1500000, then moved by its new speed in the same frame.
    EXPECT_FLOAT_EQ(r.radius, 1500000 - 530);
    // The others only moved.
    EXPECT_FLOAT_EQ(surface_visit.rings[6].radius, 5e8f - 500);
    EXPECT_EQ(fill_mode, 0);
    EXPECT_EQ(texture_repeat_v, 16);
    EXPECT_EQ(texture_base, planet_map);
}

TEST_F(swell_fixture, a_ring_hits_within_three_widths_and_two_steps_of_the_floater)
{
    // The floater lies 5000 from the swell centre (3000, 4000). A ring hits
    // when |D - radius| - 3 width <= |2 radial_speed|: width 100 and speed
    // -500 give a band of 1300 either side, width 200 and speed -100 one of
    // 800. Ring 0 goes last, so nothing is carried in the same step.
    struct band_case {
        float radius, width, speed;
        bool hit;
    };
    const band_case cases[] = {
        {6300, 100, -500, true},  {6301, 100, -500, false}, {3700, 100, -500, true},
        {3699, 100, -500, false}, {5000, 100, -500, true},  {5800, 200, -100, true},
        {5801, 200, -100, false}, {4200, 200, -100, true},  {4199, 200, -100, false},
    };
    for (const band_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.width << " " << c.speed);
        surface_visit.swell_hit = 0;
        swell_rx = 3000;
        swell_rz = 4000;
        surface_ring& r = surface_visit.rings[0];
        r.radius = c.radius;
        r.width = c.width;
        r.radial_speed = c.speed;
        library_srand(4321);
        const int hit = reference_draws(4321).below(3) + 1;
        swell_rings_step();
        EXPECT_EQ(surface_visit.swell_hit, c.hit ? hit : 0);
        EXPECT_FLOAT_EQ(r.radius, c.radius + c.speed);
    }
}

// The swell distance is a float: the hit and drawing tests read it rounded,
// not as the square root came out. A floater at (2501000, 1000387) lies at
// rx = 1501000, rz = 387 from the swell centre: D = sqrt(1501000^2 + 387^2)
// = sqrt(2253001149769) = 1501000.0499 (387^2 / (2 x 1501000) = 0.0499 over),
// and floats there step by 1/8, so the stored D is 1501000 exactly.
//  - Hit: radius 1499700, width 100, speed -500: |1501000 - 1499700| - 300 =
//    1000 <= |2 x -500| = 1000 hits; the unrounded 1000.0499 would not.
//  - Drawing at y -0.1, radius 1000666.75 (inside D): 0.1 + 500333.25 =
//    500333.35 <= 1000666.75 x 0.5 = 500333.375, drawn; the unrounded
//    0.1 + 500333.2999 = 500333.3999 is not.
//  - Drawing at y -0.15, radius 3001999.75 (beyond D): 0.15 + 1500999.75 =
//    1500999.90 > 1500999.875, not drawn; the unrounded 0.15 + 1500999.70 =
//    1500999.85 would be.
// Neither wide ring's band (500333 or more, less 3 x 20000, against 1000)
// hits.
TEST_F(swell_fixture, the_hit_and_the_drawing_read_the_swell_distance_as_stored)
{
    observer_x = 2501000;
    observer_z = 1000387;
    observer_y = 0;
    wave_step();
    ASSERT_EQ(swell_rx, 1501000.0);
    ASSERT_EQ(swell_rz, 387.0);

    struct distance_case {
        float radius, width, y;
        bool hit, drawn;
    };
    const distance_case cases[] = {
        {1499700, 100, 0, true, true},
        {1000666.75f, 20000, -0.1f, false, true},
        {3001999.75f, 20000, -0.15f, false, false},
    };
    for (const distance_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " at y " << c.y);
        observer_y = c.y;
        surface_visit.swell_hit = 0;
        // Ring 0 round (0, 0), the camera straight above a point inside its
        // band at angle 9 (a quad of both rounds covers it), over a cleared
        // frame. Rings 1..9 lie far beyond reach and sight.
        surface_ring& r = surface_visit.rings[0];
        r = {50, 0, 0, c.radius, 500, c.width, -500};
        const double mid = c.radius - c.width / 2.0;
        look_straight_down_at(static_cast<float>(mid * std::cos(9 * DEG_TO_RAD)),
                              static_cast<float>(mid * std::sin(9 * DEG_TO_RAD)));
        library_srand(4321);
        const int hit = reference_draws(4321).below(3) + 1;
        swell_rings_step();
        EXPECT_EQ(surface_visit.swell_hit, c.hit ? hit : 0);
        int32_t lit = 0;
        for (int32_t i = 0; i < 64000; ++i)
            lit += frame_buffer[i] != 0;
        if (c.drawn)
            EXPECT_GT(lit, 100);
        else
            EXPECT_EQ(lit, 0);
    }
}

// Counts the changed pixels of a frame left and right of the screen centre.
void count_sides(int& left, int& right)
{
    left = right = 0;
    for (int y = 10; y < 190; ++y)
        for (int x = 5; x < 312; ++x) {
            if (frame_buffer[y * 320 + x] == 0)
                continue;
            if (x < 150)
                ++left;
            else if (x > 180)
                ++right;
        }
}

// The only live wake ring, 40000 wide round the area's centre, and the
// camera looking straight down on it.
surface_ring& one_wake_ring_seen_from_above()
{
    for (int i = 10; i < 25; ++i)
        surface_visit.rings[i].radius = 0;
    surface_ring& r = surface_visit.rings[12];
    r = {50, AREA_CENTRE, AREA_CENTRE, 40000, 1000, 5000, 12};
    look_straight_down_at(AREA_CENTRE, AREA_CENTRE);
    return r;
}

TEST_F(surface_water, wakes_stop_at_the_coast)
{
    sea_wake = 1;
    observer_speed = 0;
    observer_y = -100;
    for (int k = 0; k < 32768; ++k)
        support_data[k] = 5;
    for (uint8_t coast : {0, 1}) {
        std::memset(grid_a, 0, 40000);
        // Land east of the area's middle column.
        if (coast)
            for (int j = 0; j < 200; ++j)
                for (int i = 101; i < 200; ++i)
                    height_byte(i, j) = 5;
        surface_ring& r = one_wake_ring_seen_from_above();
        wake_rings_step();
        int left, right;
        count_sides(left, right);
        EXPECT_GT(left, 0) << int(coast);
        if (coast)
            EXPECT_EQ(right, 0);
        else
            EXPECT_GT(right, 0);
        EXPECT_FLOAT_EQ(r.radius, 40012);
        EXPECT_FLOAT_EQ(r.crest, 1000 / 1.025f);
    }
}

TEST_F(surface_water, wake_rings_drawn_after_the_pod_interior_keep_its_column_repeat_of_0)
{
    // Aboard, the interior is drawn just before the wake rings, which set
    // only the row repeat. At column repeat 0 every pixel of a ring reads
    // texel column 0; that column is 0 here and every other column 9, so
    // additive rings leave a black frame black. Reset to 16 first, the
    // same ring shows.
    sea_wake = 1;
    observer_speed = 0;
    observer_y = -100;
    std::memset(grid_a, 0, 40000);
    // Texel (column c, row r) is the byte at r x 256 + c - 4: the texture's
    // origin lies 4 bytes before the block.
    for (int k = 0; k < 20736; ++k)
        support_data[k] = (k + 4) % 256 == 0 ? 0 : 9;
    for (bool after_interior : {true, false}) {
        if (after_interior) {
            draw_pod_interior();
            EXPECT_EQ(texture_repeat_u, 0);
            EXPECT_EQ(texture_step_u, 0);
        } else {
            texture_repeat_u = texture_repeat_v = 16;
            update_texture_scale();
        }
        one_wake_ring_seen_from_above();
        wake_rings_step();
        int left, right;
        count_sides(left, right);
        if (after_interior) {
            EXPECT_EQ(left + right, 0);
            EXPECT_EQ(texture_repeat_u, 0);
        } else {
            EXPECT_GT(left + right, 100);
            EXPECT_EQ(texture_repeat_u, 16);
        }
    }
}

TEST_F(surface_water, wake_rings_fade_and_die_when_wide_against_their_crest)
{
    sea_wake = 1;
    for (int i = 10; i < 25; ++i)
        surface_visit.rings[i].radius = 0;
    struct {
        float radius, crest;
        float new_radius, new_crest;
    } cases[] = {
        {1000, 10, 1020, 10 / 1.025f},   // 10 x 100 = 1000: still alive
        {1001, 10, 0, 10},               // wider than 100 crests: dies
        {0, 50, 0, 50},                  // dead: left alone
        {-5, 50, -5, 50},
    };
    for (const auto& c : cases) {
        surface_ring& r = surface_visit.rings[20];
        r = {50, AREA_CENTRE, AREA_CENTRE, c.radius, c.crest, 10, 20};
        wake_rings_step();
        EXPECT_FLOAT_EQ(r.radius, c.new_radius) << c.radius << " " << c.crest;
        EXPECT_FLOAT_EQ(r.crest, c.new_crest) << c.radius << " " << c.crest;
    }
}

} // namespace
