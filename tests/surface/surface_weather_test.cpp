// The wind, the vision filters and fog, and the weather of felisian worlds:
// lightning rolls, rain and snow, and the wakes behind a floating player.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/camera.h"
#include "engine/random.h"
#include "engine/status_line.h"
#include "flight/cockpit_hud.h"
#include "platform/headless.h"
#include "sky_water_fixture.h"
#include "surface/surface_weather.h"

namespace {

// Tests for the surface weather code: wind, gusts, vision filters and fog, lightning rolls, the
// humidity gate on weather, rain and snow streaks, and wake spawning. The fixture resets the
// vision filters, turns fog on and zeroes the lightning count before each test, so each case sets
// only what it varies. Wherever code draws from the library sequence, the test seeds it with
// library_srand and replays the same seed through reference_draws in the same order to predict
// every value. Draws from the fast sequence are checked by replaying from a saved seed and
// comparing the seed that results.
struct surface_weather : sky_water_fixture {
    void SetUp() override
    {
        sky_water_fixture::SetUp();
        vision_filters = {};
        surface_visit.no_fog = 0;
        surface_visit.lightning_count = 0;
    }
};

TEST_F(surface_weather, the_plants_wind_follows_speed_and_direction)
{
    const double pi = std::numbers::pi;
    // Each case expects the wind to be 10 x speed along the (cos, sin) of the direction. For
    // example, direction pi with speed -1.5 gives 10 x -1.5 x -1 = 15 in x.
    struct {
        float direction, speed;
        float x, z;
    } cases[] = {
        {0, 2, 20, 0},
        {static_cast<float>(pi / 2), 2, 0, 20},
        {static_cast<float>(pi), -1.5f, 15, 0},
        {static_cast<float>(pi / 6), 4, static_cast<float>(40 * std::sqrt(3.0) / 2), 20},
    };
    for (const auto& c : cases) {
        wind_direction = c.direction;
        wind_speed = c.speed;
        plant_wind_step();
        EXPECT_NEAR(wind_x, c.x, 1e-4) << c.direction;
        EXPECT_NEAR(wind_z, c.z, 1e-4) << c.direction;
    }
}

TEST_F(surface_weather, the_wind_gusts_by_the_map_value_and_eases_toward_them)
{
    struct {
        uint16_t map_value;
        float gust, strength, speed, direction;
    } cases[] = {
        {100, 0.2f, 30, 5, 1},
        {200, 0.95f, -40, -3, 0.5f},
        {1, -1, 10, 0, 2},
    };
    for (const auto& c : cases) {
        landing_map_value = c.map_value;
        wind_gust = c.gust;
        wind_strength = c.strength;
        wind_speed = c.speed;
        wind_direction = c.direction;
        // Seeding both sequences alike lets the test follow wind_step's order: two gust draws over
        // the map value, then two direction draws over 32767.
        library_srand(555);
        reference_draws draws(555);
        wind_step();
        // gust += R(v) x 0.02, -= R(v) x 0.02, within -1..1.
        double gust = c.gust;
        // Each step is rounded to float, as the stored gust is, so the 1e-6 tolerance holds.
        gust = static_cast<float>(gust + draws.below(c.map_value) * 0.02);
        gust = static_cast<float>(gust - draws.below(c.map_value) * 0.02);
        gust = std::clamp(gust, -1.0, 1.0);
        // The speed moves 5% of the way toward gust x strength. If the first case's gust stayed at
        // 0.2, the target would be 6 and the speed 5 + 1 x 0.05 = 5.05.
        const double speed = c.speed + (gust * c.strength - c.speed) * 0.05;
        // random_unit is R(32767) x 3.0518e-05.
        double direction = c.direction;
        direction = static_cast<float>(direction + draws.below(32767) * 3.0518e-05 * gust * 0.1);
        direction = static_cast<float>(direction - draws.below(32767) * 3.0518e-05 * gust * 0.1);
        EXPECT_NEAR(wind_gust, gust, 1e-6) << c.map_value;
        EXPECT_NEAR(wind_speed, speed, 1e-4) << c.map_value;
        EXPECT_NEAR(wind_direction, direction, 1e-6) << c.map_value;
    }
    // Without air nothing moves and nothing is drawn.
    surface_visit.has_atmosphere = 0;
    wind_gust = 0.5f;
    library_srand(9);
    wind_step();
    EXPECT_EQ(wind_gust, 0.5f);
    // An unchanged state shows that no library draw was taken.
    EXPECT_EQ(library_random_state, 9u);
}

TEST_F(surface_weather, vision_filters_tint_the_view_in_their_order)
{
    const int8_t thick = 2, other = 5;
    struct {
        int8_t type;
        vision_filter_set filters;
        uint8_t no_fog;
        // Only the top two bits, the bank, change; the low bits 0x05 always survive. 0x85 is bank
        // 2, 0x45 bank 1, 0xC5 bank 3 and 0x05 bank 0.
        uint8_t expected; // the view pixel that was 0x85
    } cases[] = {
        {other, {0, 0, 0, 0}, 0, 0x85},
        {other, {0, 1, 0, 0}, 0, 0x45},
        {other, {0, 0, 0, 1}, 0, 0x05},
        {other, {1, 0, 0, 0}, 0, 0x85},
        {other, {0, 0, 1, 0}, 0, 0xC5},
        // Later filters in the order overwrite earlier ones.
        {other, {0, 1, 0, 1}, 0, 0x05},
        {other, {1, 1, 1, 1}, 0, 0xC5},
        {thick, {0, 1, 0, 0}, 0, 0x45},
        {thick, {1, 1, 0, 0}, 0, 0x85},
        // Ultracolour means nothing under a thick atmosphere: the view falls
        // to bank 0 (the fog is kept off here).
        {thick, {0, 0, 0, 1}, 1, 0x05},
        {thick, {0, 0, 0, 0}, 1, 0x05},
    };
    for (const auto& c : cases) {
        body_type[planet] = c.type;
        vision_filters = c.filters;
        surface_visit.no_fog = c.no_fog;
        // Filling the whole frame with 0x85 lets any one pixel show the bank the filters left
        // there.
        std::memset(frame_buffer, 0x85, 64000);
        vision_filters_and_fog();
        EXPECT_EQ(frame_buffer[100 * 320 + 100], c.expected) << int(c.type);
        // The rows above the view keep their colours.
        EXPECT_EQ(frame_buffer[8 * 320 + 100], 0x85) << int(c.type);
    }
}

TEST_F(surface_weather, a_thick_atmosphere_fogs_the_view_unless_fogging_is_off)
{
    body_type[planet] = 2;
    for (uint8_t no_fog : {0, 1}) {
        surface_visit.no_fog = no_fog;
        std::memset(frame_buffer, 0, 64000);
        // One bright point in the view and one above it.
        frame_buffer[60 * 320 + 100] = 0x7F;
        frame_buffer[4 * 320 + 100] = 0x7F;
        vision_filters_and_fog();
        EXPECT_EQ(frame_buffer[4 * 320 + 100], 0x7F);
        int lit = 0;
        // Counting starts at row 9, so the untouched point at row 4 is not counted.
        for (int k = 9 * 320; k < 64000; ++k)
            lit += frame_buffer[k] != 0;
        if (no_fog) {
            // With fog off, the point keeps only its bank-0 value 0x7F to 0x3F, as the
            // thick-atmosphere filter cases predict.
            EXPECT_EQ(frame_buffer[60 * 320 + 100], 0x3F);
            EXPECT_EQ(lit, 1);
        } else {
            // Spread over its neighbours, dimmer than it was.
            EXPECT_GT(lit, 4);
            EXPECT_LT(frame_buffer[60 * 320 + 100], 0x3F);
        }
    }
}

TEST_F(surface_weather, lightning_rolls_strike_one_time_in_thirty_at_humidity_five)
{
    // Humidity 0: never, and no draw at all.
    landing_humidity = 0;
    surface_visit.lightning_draw = 0;
    library_srand(17);
    lightning_roll();
    // No strike is left as draw value 1, not 0.
    EXPECT_EQ(surface_visit.lightning_draw, 1);
    EXPECT_EQ(library_random_state, 17u);
    // Humidity 5: 1..3 rolls below 30, the last one counts.
    landing_humidity = 5;
    int strikes = 0;
    const int trials = 30000;
    for (int t = 0; t < trials; ++t) {
        library_srand(static_cast<uint16_t>(t));
        reference_draws draws(static_cast<uint16_t>(t));
        // The number of rolls, 1 + R(3), is drawn first; at humidity 5 each roll's range is 150 /
        // 5 = 30.
        const int rolls = draws.below(3) + 1;
        int last = 0;
        for (int k = 0; k < rolls; ++k)
            last = draws.below(30);
        lightning_roll();
        ASSERT_EQ(surface_visit.lightning_draw, last) << t;
        strikes += last == 0;
    }
    // 30000 trials at one in thirty expect 1000 strikes; the accepted band is 800..1200.
    EXPECT_GT(strikes, trials / 30 * 8 / 10);
    EXPECT_LT(strikes, trials / 30 * 12 / 10);
    // A tiny humidity: 150 / h is cut to 16 bits (60000 is -5536), and the
    // byte keeps what a negative range gives.
    landing_humidity = 0.0025f;
    library_srand(3);
    reference_draws draws(3);
    const int rolls = draws.below(3) + 1;
    const int32_t range = static_cast<int16_t>(static_cast<int32_t>(std::trunc(150.0 / 0.0025f)));
    ASSERT_EQ(range, -5536);
    int last = 0;
    for (int k = 0; k < rolls; ++k)
        last = draws.below(range);
    lightning_roll();
    EXPECT_EQ(surface_visit.lightning_draw, static_cast<uint8_t>(last));
}

TEST_F(surface_weather, the_weather_runs_on_humid_felisian_worlds_only)
{
    observer_x = observer_z = AREA_CENTRE;
    previous_observer_x = AREA_CENTRE - 30;
    previous_observer_z = AREA_CENTRE + 60;
    observer_y = -10;
    wind_direction = 0;
    wind_speed = 4;
    terrain_type = TERRAIN_PLAINS;
    // The weather runs on body type 3 at humidity 2 or more. Below that it runs only with more
    // than five strikes counted (6 runs, 5 does not). Type 2 never runs.
    struct {
        int8_t type;
        float humidity;
        int8_t strikes;
        bool runs;
    } cases[] = {
        {3, 2, 0, true}, {3, 1.9f, 0, false}, {3, 1.9f, 6, true}, {3, 1.9f, 5, false}, {2, 5, 0, false},
    };
    for (const auto& c : cases) {
        body_type[planet] = c.type;
        landing_humidity = c.humidity;
        surface_visit.lightning_count = c.strikes;
        // The sentinels 7 and 99 show whether weather_step touched the wind and lightning at all.
        surface_visit.lightning_draw = 7;
        wind_x = wind_z = 99;
        weather_step();
        if (c.runs) {
            // The wind as felt by the moving observer.
            EXPECT_NEAR(wind_x, 4 - 30 * 0.333, 1e-4);
            EXPECT_NEAR(wind_z, 0 + 60 * 0.333, 1e-4);
            EXPECT_NE(surface_visit.lightning_draw, 7);
        } else {
            EXPECT_EQ(wind_x, 99);
            EXPECT_EQ(surface_visit.lightning_draw, 7);
        }
    }
}

TEST_F(surface_weather, rain_falls_in_long_streaks_snow_in_short_ones)
{
    camera_from_observer();
    observer_x = observer_z = AREA_CENTRE;
    observer_y = 0;
    observer_pitch = 0;
    observer_yaw = 0;
    wind_x = wind_z = 0;
    int lit[2] = {0, 0};
    for (int warm : {0, 1}) {
        // A target of 5 counts as warm (rain); 4.9 counts as snow.
        hud_temperature_target = warm ? 5 : 4.9f;
        surface_visit.lightning_count = 4;
        camera_from_observer();
        std::memset(frame_buffer, 0, 64000);
        library_srand(11);
        reference_draws draws(11);
        // The streak count is the first library draw: 50 + R(lightning_count x 25), here R(100).
        const int n = draws.below(4 * 25) + 50;
        fast_srand(3);
        const uint32_t seed = fast_random_seed;
        rain_or_snow();
        // Five fast draws a streak.
        const uint32_t after = fast_random_seed;
        fast_random_seed = seed;
        for (int k = 0; k < 5 * n; ++k)
            fast_random(0);
        EXPECT_EQ(after, fast_random_seed);
        EXPECT_EQ(fill_mode, 0);
        for (int k = 0; k < 64000; ++k)
            lit[warm] += frame_buffer[k] != 0;
    }
    EXPECT_GT(lit[0], 0);
    // Rain's longer streaks light more pixels than snow from the same draws.
    EXPECT_GT(lit[1], lit[0]);
}

TEST_F(surface_weather, wakes_spawn_behind_the_floating_player_at_a_speed_set_pace)
{
    body_type[planet] = 3;
    landing_humidity = 0;
    terrain_type = TERRAIN_OCEAN;
    observer_x = observer_z = AREA_CENTRE;
    observer_y = 0;
    observer_pitch = 0;
    observer_yaw = 30;
    // The pace: trunc(10 - |speed| / 5), at least 4.
    struct {
        float speed;
        int16_t interval;
    } paces[] = {{0, 10}, {-12, 7}, {24.9f, 5}, {25, 5}, {29.9f, 4}, {35, 4}, {500, 4}};
    // For example, -12 gives 10 - 2.4 = 7.6, cut to 7, and 35 gives 3, raised to the floor of 4.
    for (const auto& p : paces) {
        observer_speed = p.speed;
        spawn_wake();
        EXPECT_EQ(surface_visit.wake_interval, p.interval) << p.speed;
    }
    // On a tick the pace divides, the ring at wake_slot takes its values.
    observer_speed = -40;
    const int32_t ticks = clock_ticks();
    ASSERT_EQ(ticks % 4, 0) << "the headless clock starts on a multiple of 4";
    surface_visit.wake_slot = 24;
    spawn_wake();
    // The ring's values come from the library sequence seeded with the tick count, drawn in the
    // order crest, radial speed, width.
    reference_draws draws(static_cast<uint16_t>(ticks));
    const int crest = draws.below(100), radial = draws.below(5), width = draws.below(50);
    const surface_ring& r = surface_visit.rings[24];
    EXPECT_EQ(r.radius, 200);
    EXPECT_EQ(r.crest, crest + 120);
    EXPECT_EQ(r.base_y, 170);
    EXPECT_EQ(r.radial_speed, radial + 12 + 80);
    EXPECT_EQ(r.width, width + 80);
    // Behind the player: speed x the view's forward step, with speed -40.
    const double yaw = 30 * std::numbers::pi / 180;
    // With speed -40 and yaw 30 degrees, the centre lands 20 further along x and about 34.6 back
    // along z.
    EXPECT_NEAR(r.centre_x, AREA_CENTRE - (-40) * std::sin(yaw), 0.2);
    EXPECT_NEAR(r.centre_z, AREA_CENTRE + (-40) * std::cos(yaw), 0.2);
    // Slot 24 is the last wake ring, so the next slot wraps to 10.
    EXPECT_EQ(surface_visit.wake_slot, 10);
    // Not on land kinds, not above level 0.
    for (int16_t t : {TERRAIN_PLAINS, TERRAIN_DESERT, TERRAIN_FOREST, TERRAIN_SHRUBLAND}) {
        terrain_type = t;
        surface_visit.wake_slot = 15;
        spawn_wake();
        EXPECT_EQ(surface_visit.wake_slot, 15) << t;
    }
    // Ice at observer_y -1, one unit above level 0, must also leave the slot alone.
    terrain_type = TERRAIN_ICE;
    observer_y = -1;
    spawn_wake();
    EXPECT_EQ(surface_visit.wake_slot, 15);
}

TEST_F(surface_weather, wakes_take_the_rings_10_to_24_in_turn)
{
    body_type[planet] = 3;
    terrain_type = TERRAIN_OCEAN;
    observer_x = observer_z = AREA_CENTRE;
    observer_y = 0;
    observer_speed = -40;
    // Without a tick on this call, spawn_wake would fill no ring and the slot checks below would
    // fail.
    ASSERT_EQ(clock_ticks() % 4, 0);
    // From each slot: the ring it fills and the slot after it.
    struct slot_case {
        int16_t slot, next;
    };
    for (const slot_case& c : {slot_case{10, 11}, slot_case{11, 12}, slot_case{23, 24}, slot_case{24, 10}}) {
        SCOPED_TRACE(c.slot);
        // Clearing all radii first means only the ring just filled can read 200.
        for (surface_ring& r : surface_visit.rings)
            r.radius = 0;
        surface_visit.wake_slot = c.slot;
        spawn_wake();
        EXPECT_EQ(surface_visit.wake_slot, c.next);
        for (int i = 0; i < SURFACE_RING_COUNT; ++i)
            EXPECT_EQ(surface_visit.rings[i].radius, i == c.slot ? 200 : 0) << i;
    }
}

} // namespace
