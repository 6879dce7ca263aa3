// The landing pod and the flying lander on small heightmaps: the falling
// pod's touchdowns, bounces and drift, parking, the lander's landing,
// hovering and departure, boarding, the called pod over a ridge, the keys'
// effects, the style of each program, and the pod's interior.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/build_variant.h"
#include "engine/camera.h"
#include "engine/polygon.h"
#include "engine/status_line.h"
#include "engine/texture_mapper.h"
#include "surface/landing_pod.h"
#include "surface_mode_fixture.h"

namespace {

constexpr float CELL = 16384;

struct landing_pod : surface_fixture {
    void SetUp() override
    {
        surface_fixture::SetUp();
        build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        wind_speed = 0;
        wind_direction = 0;
        surface_gravity = 625; // 100 a frame while the pod falls
        pod_parked = 0;
        lander_state = -1;
        departure_counter = 0;
        surface_visit.pass_over = 0;
    }
    void TearDown() override { build_variant = {"kestro", build_temperature::chosen, build_lander::chosen}; }

    // Every heightmap column i gets byte b(i): the ground then slopes in x
    // only, and between columns it runs straight.
    template <typename F>
    static void columns(F b)
    {
        for (int j = 0; j < 200; ++j)
            for (int i = 0; i < 200; ++i)
                height_byte(i, j) = static_cast<uint8_t>(b(i));
    }
    // What the frame does before the pod's step: the ground under the
    // observer.
    static void ground_under_observer()
    {
        surface_visit.ground_y = surface_height_at(static_cast<int32_t>(observer_x), static_cast<int32_t>(observer_z));
    }
    static void falling_frame()
    {
        ground_under_observer();
        pod_vertical_motion();
    }
};

TEST_F(landing_pod, on_flat_ground_the_pod_bounces_by_minus_0_32_and_parks_below_250)
{
    flying_lander = 0;
    observer_x = 1638400 + 1234.75f;
    observer_z = 1600000.5f;
    observer_y = -1000;
    surface_visit.vertical_speed = 300;
    // Gravity adds 0.16 x 625 = 100 a frame in the air. 300 -> y -700 (400),
    // -300 (500), then 200 is below the ground: touchdown at 500, which
    // bounces: -0.32 x 500 = -160. Then -160 (-60), -220 (40), -180 (140),
    // -40 (240), and the touchdown at 240 parks.
    const float ys[] = {-700, -300, 0, -160, -220, -180, -40, 0};
    const float speeds[] = {400, 500, -160, -60, 40, 140, 240, 0};
    for (int f = 0; f < 8; ++f) {
        ASSERT_EQ(pod_parked, 0) << f;
        falling_frame();
        EXPECT_NEAR(observer_y, ys[f], 0.01) << f;
        EXPECT_NEAR(surface_visit.vertical_speed, speeds[f], 0.01) << f;
    }
    EXPECT_EQ(surface_visit.bounce_count, 1);
    EXPECT_EQ(pod_parked, 1);
    EXPECT_EQ(pod_motion, 0);
    EXPECT_EQ(lander_state, -1);
    // Cell 1639634 >> 14 = 100, offset 1234; z: 1600000 >> 14 = 97,
    // 1600000.5 - 97 x 16384 = 10752.5, truncated.
    EXPECT_EQ(pod_position[0], 100);
    EXPECT_EQ(pod_position[2], 1234);
    EXPECT_EQ(pod_position[1], 97);
    EXPECT_EQ(pod_position[3], 10752);
    EXPECT_EQ(pod_height, 0);
    // The original pod has no countdown after parking.
    EXPECT_EQ(surface_visit.boarding_step, 0);
    EXPECT_EQ(departure_counter, 0);
    // With no wind it fell straight.
    EXPECT_EQ(observer_x, 1638400 + 1234.75f);
    EXPECT_EQ(observer_z, 1600000.5f);
}

TEST_F(landing_pod, the_wind_drifts_the_falling_pod_ten_times_the_wind_speed_a_frame)
{
    flying_lander = 0;
    observer_x = observer_z = 1638400;
    observer_y = -100000;
    surface_visit.vertical_speed = 0;
    // sin 0.6435011 = 0.6, cos = 0.8: 30 a frame splits into -18 in x and
    // +24 in z.
    wind_speed = 3;
    wind_direction = 0.6435011f;
    for (int f = 0; f < 5; ++f)
        falling_frame();
    EXPECT_NEAR(observer_x, 1638400 - 90, 0.2);
    EXPECT_NEAR(observer_z, 1638400 + 120, 0.2);
    // Gravity 100, 200, ... 500 added up.
    EXPECT_NEAR(observer_y, -100000 + 100 + 200 + 300 + 400, 0.01);
}

// One touchdown from just above the ground, by the speed, the bounces so
// far, the countdown and the ground around.
TEST_F(landing_pod, a_touchdown_bounces_by_speed_countdown_and_the_drop_around_it)
{
    flying_lander = 0;
    // Ramps over cell 100 (between columns 100 and 101): byte b at column
    // 100 and below, 0 from column 101. Over 1023 units (the truncated
    // reach of the search toward +x) the ground falls b x 2048 x 1023 /
    // 16384: 639.375 for b = 5, 511.5 for b = 4.
    struct row {
        const char* what;
        int ramp; // 0 flat
        float speed;
        int16_t bounces;
        int16_t boarding_step;
        bool bounce;
    } rows[] = {
        {"250 always bounces", 0, 250, 20, 0, true},
        {"249 on flat ground parks", 0, 249, 0, 0, false},
        {"the arrival countdown bounces", 0, 10, 0, -1, true},
        {"a departure bounces", 0, 10, 0, 1, true},
        {"a drop of 639 bounces", 5, 10, 0, 0, true},
        {"the eleventh bounce on a drop", 5, 10, 10, 0, true},
        {"no twelfth bounce on a drop", 5, 10, 11, 0, false},
        {"a drop of 511.5 parks", 4, 10, 0, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        columns([&](int i) { return i <= 100 ? r.ramp : 0; });
        observer_x = observer_z = 100 * CELL + 8192;
        ground_under_observer();
        observer_y = surface_visit.ground_y - 1;
        surface_visit.vertical_speed = r.speed;
        surface_visit.bounce_count = r.bounces;
        surface_visit.boarding_step = r.boarding_step;
        pod_parked = 0;
        wind_direction = 99;
        falling_frame();
        EXPECT_EQ(pod_parked, r.bounce ? 0 : 1);
        EXPECT_EQ(surface_visit.bounce_count, r.bounces + (r.bounce ? 1 : 0));
        EXPECT_NEAR(surface_visit.vertical_speed, r.bounce ? -0.32f * r.speed : 0, 0.001);
        if (r.ramp == 0) {
            // Nothing drops anywhere: the first angle, 0, is taken.
            EXPECT_EQ(wind_direction, 0.0f);
        } else {
            // Toward +x (angle 3 pi / 2 = 4.712389) the reach is x + 1024 |sin a|,
            // truncated. Angles k x 0.025 reach x + 1023 for k = 187 ... 190
            // (|sin| >= 1023 / 1024 within 0.0442 of 3 pi / 2: 4.6682 ...
            // 4.7566); k = 186 (4.65) reaches only 1022. The first of the
            // equal drops wins: 187 x 0.025.
            EXPECT_NEAR(wind_direction, 4.675f, 1e-5);
        }
    }
}

TEST_F(landing_pod, on_a_steep_drop_the_pod_bounces_eleven_times_then_parks)
{
    flying_lander = 0;
    columns([](int i) { return i <= 100 ? 5 : 0; });
    observer_x = observer_z = 100 * CELL + 8192;
    ground_under_observer();
    observer_y = surface_visit.ground_y - 500;
    surface_visit.vertical_speed = 100;
    int frames = 0;
    while (!pod_parked && frames < 500) {
        falling_frame();
        ++frames;
    }
    EXPECT_EQ(pod_parked, 1);
    EXPECT_EQ(surface_visit.bounce_count, 11);
}

TEST_F(landing_pod, the_flying_lander_settles_parks_and_counts_down_by_two_from_180)
{
    flying_lander = 1;
    observer_x = observer_z = 1638400;
    observer_y = -1000;
    surface_visit.vertical_speed = 0;
    // g = 1000: 0.9 x 0 + 0.0025 x 1000 = 2.5 -> -997.5; g = 997.5:
    // 0.9 x 2.5 + 2.49375 = 4.74375 -> -992.75625.
    pod_departure();
    EXPECT_NEAR(observer_y, -997.5, 1e-3);
    pod_departure();
    EXPECT_NEAR(surface_visit.vertical_speed, 4.74375, 1e-4);
    EXPECT_NEAR(observer_y, -992.75625, 1e-3);
    // Within 2 of the ground the last step lands exactly; the next frame
    // parks.
    observer_y = -1.5f;
    pod_departure();
    EXPECT_EQ(observer_y, 0.0f);
    EXPECT_EQ(pod_parked, 0);
    pod_departure();
    EXPECT_EQ(pod_parked, 1);
    EXPECT_EQ(departure_counter, 180);
    EXPECT_EQ(surface_visit.boarding_step, -2);
    EXPECT_EQ(surface_visit.boarding_armed, 0);
    EXPECT_EQ(surface_visit.vertical_speed, 0.0f);
    // 180 / 2 = 90 frames down to 0.
    for (int f = 0; f < 89; ++f)
        pod_departure();
    EXPECT_EQ(departure_counter, 2);
    EXPECT_EQ(surface_visit.boarding_step, -2);
    pod_departure();
    EXPECT_EQ(departure_counter, 0);
    EXPECT_EQ(surface_visit.boarding_step, 0);
}

TEST_F(landing_pod, hovering_reaches_30000_above_the_ground_from_every_height)
{
    flying_lander = 1;
    struct row {
        float height;     // above the flat ground at y 0
        float first_y;    // after one frame
        float first_speed;
    } rows[] = {
        // Below 5000: 0.05 x -30000 = -1500, taken twice.
        {0, -3000, -1500},
        // 10000: f = (10000 + 13750) / 37500 = 0.633333; (1 - f) x 0.1 x
        // -20000 = -733.333.
        {10000, -10733.333f, -733.333f},
        // 50000: 0.9 x 0 + 0.01 x 20000 = 200.
        {50000, -49800, 200},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.height);
        observer_x = observer_z = 1638400;
        observer_y = -r.height;
        surface_visit.vertical_speed = 0;
        pod_parked = 0;
        call_pod_or_hover();
        EXPECT_EQ(lander_state, 0);
        pod_departure();
        EXPECT_NEAR(observer_y, r.first_y, 0.01);
        EXPECT_NEAR(surface_visit.vertical_speed, r.first_speed, 0.01);
        for (int f = 0; f < 600; ++f)
            pod_departure();
        EXPECT_NEAR(observer_y, -30000, 1);
        EXPECT_EQ(pod_parked, 0);
    }
    // Below the ground it is first put back on it, the speed taking the
    // difference: 40 under, so -40 and then -1500 twice.
    observer_y = 40;
    pod_departure();
    EXPECT_NEAR(observer_y, -3000, 0.01);
}

TEST_F(landing_pod, z_lands_the_hovering_lander_and_q_leaves_473040_above_the_ground)
{
    flying_lander = 1;
    observer_x = observer_z = 1638400;
    observer_y = -30000;
    surface_visit.vertical_speed = 0;
    lander_state = 0;
    stop_pod_or_land();
    EXPECT_EQ(lander_state, -1);
    EXPECT_STREQ(status_line_long, "LANDING..");
    int frames = 0;
    while (!pod_parked && frames < 2000) {
        pod_departure();
        ++frames;
    }
    ASSERT_EQ(pod_parked, 1);
    EXPECT_EQ(departure_counter, 180);
    EXPECT_EQ(surface_visit.boarding_step, -2);
    EXPECT_EQ(surface_visit.boarding_armed, 0);

    // Hovering at 30000 at rest, 'Q': the counter is 33 and the next frame
    // starts the climb. The speed is added before it grows by -20, so after
    // n frames the lander is 30000 + 10 n (n - 1) up: beyond 473040 at
    // n (n - 1) > 44304, first at n = 211 (211 x 210 = 44310; 210 x 209 =
    // 43890).
    pod_parked = 0;
    lander_state = 0;
    observer_y = -30000;
    surface_visit.vertical_speed = 0;
    surface_visit.boarding_step = 0;
    leave_for_stardrifter();
    EXPECT_EQ(lander_state, 1);
    EXPECT_EQ(surface_visit.boarding_step, 1);
    EXPECT_EQ(departure_counter, 33);
    EXPECT_STREQ(status_line_long, "GOING BACK TO STARDRIFTER..");
    for (int n = 1; n <= 210; ++n)
        pod_departure();
    EXPECT_NEAR(observer_y, -30000 - 10.0 * 210 * 209, 0.5);
    EXPECT_EQ(surface_visit.pass_over, 0);
    EXPECT_EQ(surface_visit.boarding_armed, 2);
    pod_departure();
    EXPECT_EQ(surface_visit.pass_over, 1);
    EXPECT_EQ(surface_visit.pass_kind, surface_pass::first_entry);
}

TEST_F(landing_pod, boarding_the_falling_pod_climbs_after_32_and_leaves_past_250)
{
    flying_lander = 0;
    pod_parked = 1;
    observer_x = observer_z = 1638400;
    observer_y = 0;
    surface_visit.boarding_step = 1;
    departure_counter = 0;
    for (int f = 0; f < 32; ++f)
        pod_departure();
    EXPECT_EQ(pod_parked, 1);
    EXPECT_EQ(observer_y, 0.0f);
    // 33: up by 20 x (33 - 31).
    pod_departure();
    EXPECT_EQ(pod_parked, 0);
    EXPECT_EQ(lander_state, 1);
    EXPECT_EQ(surface_visit.boarding_armed, 2);
    EXPECT_EQ(observer_y, -40.0f);
    // Up to 250 it climbs: 20 x (2 + 3 + ... + 219) in all.
    for (int c = 34; c <= 250; ++c)
        pod_departure();
    EXPECT_EQ(surface_visit.pass_over, 0);
    EXPECT_EQ(observer_y, -20.0f * (219 * 220 / 2 - 1));
    pod_departure();
    EXPECT_EQ(surface_visit.pass_over, 1);
    EXPECT_EQ(departure_counter, 251);
}

TEST_F(landing_pod, q_while_the_pod_still_falls_goes_straight_back_up)
{
    flying_lander = 0;
    pod_parked = 0;
    observer_y = -50000;
    leave_for_stardrifter();
    pod_departure();
    EXPECT_EQ(departure_counter, 34);
    EXPECT_EQ(observer_y, -50000.0f - 60);
    // 251 - 34 further frames.
    for (int f = 0; f < 216; ++f)
        pod_departure();
    EXPECT_EQ(surface_visit.pass_over, 0);
    pod_departure();
    EXPECT_EQ(surface_visit.pass_over, 1);
}

TEST_F(landing_pod, walking_back_within_1600_pulls_the_player_in_once_armed)
{
    pod_parked = 1;
    pod_position = {100, 100, 0, 0};
    pod_height = -800;
    struct row {
        float dx, dy, dz;
        uint8_t armed;
        bool pulled;
        uint8_t armed_after;
    } rows[] = {
        // Not yet 1600 away since the arrival: no pull.
        {1000, 0, 0, 0, false, 0},
        // 1600 away (by x, y and z: 1200, 0, 1280... here 960, 1280 in y
        // and z) arms it.
        {0, 960, 1280, 0, false, 1},
        {1600, 0, 0, 0, false, 1},
        {1599, 0, 0, 1, true, 1},
        {600, -800, 0, 1, true, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.dx + r.dy * 10 + r.dz * 100);
        observer_x = 1638400 + r.dx;
        observer_y = -800 + r.dy;
        observer_z = 1638400 + r.dz;
        surface_visit.boarding_armed = r.armed;
        surface_visit.boarding_step = 0;
        boarding_pull();
        EXPECT_EQ(surface_visit.boarding_armed, r.armed_after);
        const float k = r.pulled ? 0.875f : 1.0f;
        EXPECT_NEAR(observer_x, 1638400 + r.dx * k, 0.01);
        EXPECT_NEAR(observer_y, -800 + r.dy * k, 0.01);
        EXPECT_NEAR(observer_z, 1638400 + r.dz * k, 0.01);
        EXPECT_EQ(surface_visit.boarding_step, r.pulled ? 1 : 0);
    }
}

// Flat ground with a ridge across the way: columns 110-112 stand 10 x 2048
// high, climbing over cell 109 and falling over cell 112.
float ridge_height(double x)
{
    const double c109 = 109 * 16384.0, c110 = 110 * 16384.0, c112 = 112 * 16384.0, c113 = 113 * 16384.0;
    if (x <= c109 || x >= c113)
        return 0;
    if (x < c110)
        return static_cast<float>(-20480 * (x - c109) / 16384);
    if (x <= c112)
        return -20480;
    return static_cast<float>(-20480 * (c113 - x) / 16384);
}

TEST_F(landing_pod, a_called_pod_climbs_before_a_ridge_crosses_it_stops_near_the_player_and_lands)
{
    columns([](int i) { return i >= 110 && i <= 112 ? 10 : 0; });
    pod_parked = 1;
    pod_motion = 0;
    pod_position = {100, 100, 0, 0};
    pod_height = 0;
    observer_x = 130 * CELL;
    observer_z = 100 * CELL;
    observer_y = 0;
    call_pod_or_hover();
    EXPECT_EQ(pod_motion, 1);
    EXPECT_STREQ(status_line_long, "CALLING THE LANDING POD..");
    EXPECT_EQ(status_line_priority, 25);

    // Frame 1: up by a tenth of the 9000 (-900); the next point, 2.5% of
    // the 491520 on (x + 12288), is flat, so 2000 above it is -2000: -1100
    // short, beyond 90, so it climbs by a tenth of that on the spot (-1010).
    called_pod_step();
    EXPECT_EQ(pod_height, -1010);
    EXPECT_EQ(pod_position[0], 100);
    EXPECT_EQ(pod_position[2], 0);
    // Frame 2: -1010 - 799 = -1809; short by 191: -1809 - 19.1 -> -1828.
    called_pod_step();
    EXPECT_EQ(pod_height, -1828);
    EXPECT_EQ(pod_position[2], 0);
    // Frame 3: -1828 - 717.2 -> -2545, above -2000: it moves on by 12288.
    called_pod_step();
    EXPECT_EQ(pod_height, -2545);
    EXPECT_EQ(pod_position[0], 100);
    EXPECT_EQ(pod_position[2], 12288);

    int held = 0, frames = 0;
    bool resumed_after_hold = false;
    while (pod_motion == 1 && frames < 1000) {
        const int32_t x0 = pod_world_x();
        const int32_t h0 = pod_height;
        const uint8_t hold0 = surface_visit.pod_climb_hold;
        const double d0 = std::fabs(observer_x - x0);
        called_pod_step();
        ++frames;
        const int32_t x1 = pod_world_x();
        if (pod_motion == 2) {
            // It stops within 2048 of the player, and only there.
            EXPECT_LT(d0, 2048);
            EXPECT_EQ(x1, x0);
            // Past the ridge the hold ran out and it sank back to 9000
            // above the flat ground.
            EXPECT_NEAR(pod_height, -9000, 10);
            break;
        }
        EXPECT_GE(d0, 2048);
        // While held it never sinks.
        if (hold0 > 0) {
            EXPECT_LE(pod_height, h0) << frames;
        }
        if (x1 == x0) {
            // Held up by the ground ahead: more than 90 short of 2000 above
            // it, and climbing.
            const int32_t nx = x0 + static_cast<int32_t>(0.025 * (observer_x - x0));
            EXPECT_LT(pod_height, h0);
            EXPECT_GT(pod_height, ridge_height(nx) - 2000) << frames;
            ++held;
        } else {
            // Wherever it moves to, it is at least 2000 above the ground.
            EXPECT_LE(pod_height, ridge_height(x1) - 2000 + 1) << frames;
            if (held > 0 && x0 < 110 * CELL)
                resumed_after_hold = true;
        }
    }
    EXPECT_GT(held, 0);
    EXPECT_TRUE(resumed_after_hold);
    ASSERT_EQ(pod_motion, 2);
    // Landing: 5% of the way down a frame, idle within 1 of the ground.
    frames = 0;
    while (pod_motion == 2 && frames < 1000) {
        called_pod_step();
        ++frames;
    }
    EXPECT_EQ(pod_motion, 0);
    EXPECT_LT(std::fabs(pod_height - ridge_height(pod_world_x())), 1.0f);
    EXPECT_GT(pod_world_x(), 130 * CELL - 2048);
}

// Landing where it is: each frame the pod comes down by a twentieth of its
// height above the ground, the sum truncated toward zero, until it is less
// than 1 from the ground; only then is it idle. Every height worked by hand.
TEST_F(landing_pod, a_landing_pod_comes_down_a_twentieth_of_the_way_a_frame_until_within_1)
{
    struct row {
        const char* what;
        uint8_t ground; // height byte of every column; 2048 up per unit
        int32_t start;
        std::vector<int32_t> heights; // after each frame, the pod still landing
        std::optional<int32_t> idle_at; // the height at which it then goes idle
    };
    const std::vector<row> rows = {
        // 9000 -> 450 down; 8550 -> 427.5; 8122 -> 406.1; 7715 -> 385.75.
        {"9000 above level 0", 0, -9000, {-8550, -8122, -7715, -7329}, {}},
        // Within 20 of the ground a twentieth is less than 1, and the
        // truncation toward zero (the ground side here) makes it 1 a frame:
        // 20 -> 19 -> ... -> 1 -> 0.
        {"20 above ground at -20480", 10, -20500,
         {-20499, -20498, -20497, -20496, -20495, -20494, -20493, -20492, -20491, -20490, -20489, -20488, -20487,
          -20486, -20485, -20484, -20483, -20482, -20481, -20480},
         -20480},
        // Exactly 1 above: still a frame of landing (to -20481 + 0.05, cut
        // to -20480), then idle.
        {"1 above", 10, -20481, {-20480}, -20480},
        // Below level-0 ground it comes up: 100 -> 95, 95 -> 90.25, 90 -> 85.5.
        {"100 below", 0, 100, {95, 90, 85}, {}},
        {"on the ground", 10, -20480, {}, -20480},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        columns([&](int) { return r.ground; });
        pod_parked = 1;
        pod_motion = 2;
        pod_position = {100, 100, 5000, 7000};
        pod_height = r.start;
        observer_x = 140 * CELL;
        observer_z = 100 * CELL;
        for (size_t f = 0; f < r.heights.size(); ++f) {
            SCOPED_TRACE(f);
            called_pod_step();
            EXPECT_EQ(pod_height, r.heights[f]);
            ASSERT_EQ(pod_motion, 2);
        }
        if (r.idle_at) {
            called_pod_step();
            EXPECT_EQ(pod_motion, 0);
            EXPECT_EQ(pod_height, *r.idle_at);
        }
        // It comes straight down where it is.
        EXPECT_EQ(pod_position, (decltype(pod_position){100, 100, 5000, 7000}));
    }

    // Less than 1 from ground between heightmap points: idle at once,
    // without a step. Columns 100 and 101 at 0 and 1: the ground under
    // offset 4 of cell 100 is at -0.5, 0.5 from a pod at 0 or at -1.
    columns([](int i) { return i >= 101 ? 1 : 0; });
    for (int32_t start : {0, -1}) {
        SCOPED_TRACE(start);
        pod_motion = 2;
        pod_position = {100, 100, 4, 0};
        pod_height = start;
        ASSERT_EQ(surface_height_at(100 * 16384 + 4, 100 * 16384), -0.5f);
        called_pod_step();
        EXPECT_EQ(pod_motion, 0);
        EXPECT_EQ(pod_height, start);
    }
}

TEST_F(landing_pod, the_keys_act_by_where_the_player_is)
{
    struct row {
        const char* what;
        uint8_t parked;
        int8_t state_before;
        void (*key)();
        uint8_t motion;
        int8_t state;
        int16_t step, counter;
        const char* message;
    } rows[] = {
        {"A on foot", 1, -1, call_pod_or_hover, 1, -1, 0, 5, "CALLING THE LANDING POD.."},
        {"A aboard", 0, -1, call_pod_or_hover, 0, 0, 0, 5, "HOVERING.."},
        {"Z on foot", 1, -1, stop_pod_or_land, 2, -1, 0, 5, "LANDING POD STOPPING AND LANDING.."},
        {"Z aboard", 0, 0, stop_pod_or_land, 0, -1, 0, 5, "LANDING.."},
        {"Q aboard", 0, 0, leave_for_stardrifter, 0, 1, 1, 33, "GOING BACK TO STARDRIFTER.."},
        {"Q on foot", 1, -1, leave_for_stardrifter, 0, -1, 0, 5, ""},
    };
    // The original pod's 'A' and 'Z' aboard change the state and the
    // message alone, as the flying lander's do.
    for (const uint8_t flies : {1, 0}) {
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (flies ? " (flying)" : " (original)"));
            flying_lander = flies;
            pod_parked = r.parked;
            pod_motion = 0;
            lander_state = r.state_before;
            surface_visit.boarding_step = 0;
            departure_counter = 5;
            status_line_priority = 0;
            status_line_long[0] = 0;
            r.key();
            EXPECT_EQ(pod_motion, r.motion);
            EXPECT_EQ(lander_state, r.state);
            EXPECT_EQ(surface_visit.boarding_step, r.step);
            EXPECT_EQ(departure_counter, r.counter);
            EXPECT_STREQ(status_line_long, r.message);
            EXPECT_EQ(status_line_priority, r.message[0] ? 25 : 0);
            EXPECT_EQ(pod_parked, r.parked);
        }
    }
}

TEST_F(landing_pod, a_program_with_a_fixed_style_keeps_it_whatever_is_stored)
{
    struct row {
        build_lander build;
        uint8_t stored;
        bool flies;
    } rows[] = {
        {build_lander::chosen, 1, true},     {build_lander::chosen, 0, false},
        {build_lander::flying, 1, true},     {build_lander::flying, 0, true},
        {build_lander::original, 1, false},  {build_lander::original, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.build) * 10 + r.stored);
        build_variant.lander = r.build;
        flying_lander = r.stored;
        EXPECT_EQ(lander_flies(), r.flies);

        // Above the ground aboard: only the flying lander damps the speed
        // (by 0.99) and is free of the steering lock.
        pod_parked = 0;
        observer_x = observer_z = 1638400;
        observer_y = -5000;
        surface_visit.ground_y = 0;
        surface_visit.previous_speed = 7;
        surface_visit.previous_sidestep = 0;
        observer_speed = 100;
        observer_sidestep = 0;
        surface_airborne_lock();
        EXPECT_EQ(observer_speed, r.flies ? 100.0f : 7.0f);
        observer_speed = 100;
        surface_movement();
        EXPECT_FLOAT_EQ(observer_speed, r.flies ? 99.0f : 100.0f);

        // A touchdown from slow falling: the original pod parks with no
        // countdown; the flying lander does not fall at all.
        observer_y = -1;
        surface_visit.vertical_speed = 10;
        surface_visit.bounce_count = 0;
        surface_visit.boarding_step = 0;
        departure_counter = 0;
        ground_under_observer();
        pod_vertical_motion();
        EXPECT_EQ(pod_parked, r.flies ? 0 : 1);
        EXPECT_EQ(observer_y, r.flies ? -1.0f : 0.0f);
    }
}

TEST_F(landing_pod, the_fall_and_the_bounce_take_their_decimal_factors_in_double)
{
    flying_lander = 0;
    observer_x = 1638400;
    observer_z = 1638400;

    // In the air under gravity 1.25: 1.25 x 0.16 = 0.2, stored as the float
    // nearest 0.2, 0.20000000298. With 0.16f (0.15999999642) the product
    // would be 0.19999999553, stored one step lower, as 0.19999998808.
    surface_gravity = 1.25f;
    observer_y = -100000;
    surface_visit.vertical_speed = 0;
    falling_frame();
    EXPECT_EQ(surface_visit.vertical_speed, 0.2f);

    // A touchdown at 290 bounces: 290 x -0.32 = -92.8, stored as the float
    // nearest it, -92.800003. With -0.32f (-0.31999999285) the product
    // would be -92.7999979, stored as -92.799995.
    observer_y = -100;
    surface_visit.vertical_speed = 290;
    surface_visit.bounce_count = 0;
    surface_visit.boarding_step = 0;
    falling_frame();
    EXPECT_EQ(surface_visit.bounce_count, 1);
    EXPECT_EQ(surface_visit.vertical_speed, -92.8f);
}

TEST_F(landing_pod, the_interior_is_a_blended_shell_with_lines_and_leaves_the_drawing_state)
{
    // Bank 1 at intensity 40 everywhere; the shell's texel is 0 and its
    // colour 0, so the blend halves the intensity: 64 + 20.
    std::memset(frame, 104, FRAME_BYTES);
    // The texel is the zeroed header byte in front of the block, not the
    // block's own first bytes.
    std::memset(support_data, 9, 64);
    camera_yaw = 0;
    camera_pitch = 0;
    camera_roll = 0;
    camera_x = 12345;
    camera_y = -999;
    camera_z = 777;
    update_camera_trig();
    fill_mode = 3;
    texture_half_width = 1;
    texture_base = grid_b;
    draw_pod_interior();

    auto pixel = [](int x, int y) { return frame[y * FRAME_WIDTH + x]; };
    // Looking along +z the meridian at longitude 90 runs down column 158
    // in both shells (pen 0 writes 0 and 62 beside it).
    int meridian = 0;
    for (int y = 20; y <= 180; ++y)
        meridian += pixel(158, y) == 0 && pixel(159, y) == 62;
    EXPECT_GE(meridian, 140);
    // The lower shell hangs from 1030 above the eye: its parallel at 54
    // degrees lies 1667 cos 54 - 1030 = -50.2 (above the eye), radius 1800
    // sin 54 = 1456.2. Its chord from longitude 90 to 72 passes column 188
    // (x / z = 30 / 210) at depth 1424.0, row 100 - 210 x 50.2 / 1424 =
    // 92.6.
    EXPECT_TRUE(pixel(188, 92) == 0 || pixel(188, 93) == 0);
    // Between that parallel and the one at 45 degrees (148.7 below the eye
    // at radius 1272.8: row about 124) the shell shows alone.
    for (int y = 96; y <= 118; ++y)
        EXPECT_EQ(pixel(188, y), 64 + 20) << y;
    // Nowhere in the view is the ground left unshaded.
    int untouched = 0;
    for (int y = 12; y <= 188; ++y)
        for (int x = 8; x <= 308; ++x)
            untouched += pixel(x, y) == 104;
    EXPECT_LT(untouched, 50);

    EXPECT_EQ(camera_x, 0.0f);
    EXPECT_EQ(camera_y, 0.0f);
    EXPECT_EQ(camera_z, 0.0f);
    EXPECT_EQ(fill_mode, 0);
    EXPECT_EQ(texture_half_width, 0);
    // Only the row repeat is set back: the column repeat stays 0 for what
    // follows in the frame.
    EXPECT_EQ(texture_repeat_u, 0);
    EXPECT_EQ(texture_repeat_v, 16);
    EXPECT_EQ(texture_step_u, 0);
    EXPECT_EQ(texture_step_v, 16 * 256);
    EXPECT_EQ(texture_base, planet_map);
}

} // namespace
