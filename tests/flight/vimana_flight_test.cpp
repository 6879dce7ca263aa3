// The flight step: the state tables at their boundaries, the easing and
// the drain, the stop distances and the height alignment, the arrival
// system, tracking, the fine approach and the hop, flight power, the star
// proximity and lithium scooping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/program_directory.h"
#include "engine/random.h"
#include "engine/status_line.h"
#include "flight/flight_fixture.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "flight/vimana_flight.h"
#include "galaxy/orbits.h"
#include "galaxy/star_physics.h"

namespace {

constexpr double DEG = std::numbers::pi / 180;

struct vimana_flight : flight_fixture {
    void SetUp() override
    {
        flight_fixture::SetUp();
        headless_set_program_path(tree.path("bin/kestro"));
        ASSERT_TRUE(enter_program_directory());
        clear_status();
        stardrifter_x = stardrifter_y = stardrifter_z = 0;
        vimana_active = 0;
        local_vimana_state = 0;
        arrival_system_pending = 0;
        fcs_drain_second = 0;
        remote_pick_pending = 0;
        remote_target_kind = 1;
        remote_target_reached = 0;
        // Cells known: the label refresh looks for no star.
        remote_cell_x = remote_cell_y = remote_cell_z = 0;
        remote_target_x = remote_target_y = remote_target_z = 0;
        remote_star_radius = 10;
        force_radiation_limit = 0;
        vimana_fix_distance = 1e6;
        vimana_divisor = vimana_divisor_target = 1000;
        vimana_rate = 0.01;
        fine_approach = 0;
        local_target_reached = 0;
        drive_tracking_mode = 0;
        fcs_power = 20000;
        lithium = 3;
        lithium_scoping = 0;
        planet_finder = starfield_amplifier = 0;
        internal_light_switch = -1;
        onboard_countdown = 0;
        screen_hold = 0;
        // The nearstar far away, so that the proximity step stays out of
        // the way unless a test brings it near.
        nearstar_x = 1e9;
        nearstar_radius = 1;
        nearstar_class = 3;
    }
    void TearDown() override
    {
        vimana_active = 0;
        local_vimana_state = 0;
        fine_approach = 0;
        lithium_scoping = 0;
        remote_target_kind = 0;
        local_target = -1;
        nearstar_x = 0;
        remote_target_y = 100000000;
        nearstar_y = 100000000;
    }
    static void clear_status()
    {
        std::strcpy(status_line_long, "IDLE");
        std::strcpy(status_line_short, "IDLE");
        status_line_priority = 0;
    }
    static double remote_distance()
    {
        return std::sqrt((stardrifter_x - remote_target_x) * (stardrifter_x - remote_target_x) +
                         (stardrifter_y - remote_target_y) * (stardrifter_y - remote_target_y) +
                         (stardrifter_z - remote_target_z) * (stardrifter_z - remote_target_z));
    }
    // One frame with the ship at distance d along x from the remote target.
    static void vimana_frame_at(double d)
    {
        stardrifter_x = remote_target_x + d;
        stardrifter_y = remote_target_y;
        stardrifter_z = remote_target_z;
        vimana_active = 1;
        clear_status();
        flight_step(d);
    }
};

struct state_row {
    double d;
    const char* state;
    double factor;  // the divisor target over d
    double rate;
};

TEST_F(vimana_flight, the_vimana_state_follows_its_table_at_each_boundary)
{
    // Star of radius 10 without the radiation limit: stop at 15; fixed at
    // Dv = 1000000.
    const state_row rows[] = {
        {999900.5, "CHARGING", 0.001, 0.1},    // above 0.9999 Dv
        {999900, "IGNITION", 0.0002, 0.08},    // not above it, not below 0.999 Dv
        {999000, "IGNITION", 0.0002, 0.08},
        {998999.5, "DRIVING", 0.00001, 0.05},  // below 0.999 Dv
        {15015, "DRIVING", 0.00001, 0.05},     // s + 15000 is not below
        {15014.5, "LINKING", 0.005, 0.0025},
        {7515, "LINKING", 0.005, 0.0025},      // s + 7500 is not below
        {7514.5, "PARKING", 0.005, 0.01},
        {15, "PARKING", 0.005, 0.01},          // the stop distance itself
    };
    for (const state_row& r : rows) {
        SCOPED_TRACE(r.d);
        vimana_divisor = 1000;
        fcs_power = 20000;
        vimana_frame_at(r.d);
        EXPECT_STREQ(status_line_long, r.state);
        EXPECT_DOUBLE_EQ(vimana_divisor_target, r.factor * r.d);
        EXPECT_EQ(vimana_rate, r.rate);
        // divisor 1000 eased toward the target at the rate, at least 10.
        const double divisor = std::max(10.0, 1000 + (r.factor * r.d - 1000) * r.rate);
        EXPECT_DOUBLE_EQ(vimana_divisor, divisor);
        // The ship closes by offset / divisor along x only.
        EXPECT_DOUBLE_EQ(stardrifter_x, r.d - r.d / divisor);
        EXPECT_EQ(stardrifter_y, 0);
        // The drain: trunc(20000 - d / 100000).
        EXPECT_EQ(fcs_power, static_cast<int16_t>(std::trunc(20000 - r.d * 0.00001)));
        EXPECT_EQ(vimana_active, 1);
    }
    // Below the stop distance the star is reached; the ship stays put.
    fcs_power = 20000;
    vimana_frame_at(14.5);
    EXPECT_STREQ(status_line_long, "CALIBRATED");
    EXPECT_EQ(status_line_priority, 50);
    EXPECT_EQ(remote_target_reached, 1);
    EXPECT_EQ(vimana_active, 0);
    EXPECT_EQ(stardrifter_x, 14.5);
    EXPECT_EQ(fcs_power, 20000);
}

TEST_F(vimana_flight, any_motion_costs_a_whole_unit_and_the_divisor_stays_at_least_ten)
{
    // 30000 * 0.00001 = 0.3 units: truncating the difference takes one.
    vimana_divisor = 1;
    vimana_frame_at(30000);
    EXPECT_STREQ(status_line_long, "DRIVING");
    EXPECT_EQ(fcs_power, 19999);
    // Target 0.3, from 1: 1 + (0.3 - 1) * 0.05 = 0.965, raised to 10: the
    // step is a tenth of the distance.
    EXPECT_EQ(vimana_divisor, 10);
    EXPECT_DOUBLE_EQ(stardrifter_x, 27000);
}

TEST_F(vimana_flight, a_flight_that_barely_closes_stays_charging)
{
    // d = Dv, divisor from 1000 Dv: each frame the step is tiny and the
    // distance shrinks by less than 0.01% for many frames.
    vimana_fix_distance = 1e6;
    vimana_divisor = vimana_divisor_target = 1e9;
    stardrifter_x = 1e6;
    vimana_active = 1;
    for (int frame = 0; frame < 20; ++frame) {
        clear_status();
        flight_step(remote_distance());
        EXPECT_STREQ(status_line_long, "CHARGING") << frame;
    }
    EXPECT_GT(stardrifter_x, 0.9999e6);
}

struct stop_row {
    int8_t kind;
    uint8_t radiation_limit;
    double at, beyond;  // just inside and at the stop distance
};

TEST_F(vimana_flight, the_stop_distance_depends_on_the_target_and_the_radiation_limit)
{
    const stop_row rows[] = {
        {1, 1, 439.5, 440},      // 44 star radii
        {1, 0, 14.5, 15},        // 1.5 star radii
        {-1, 0, 74999.5, 75000}, // a direct parsis target, whatever the star
        {-1, 1, 74999.5, 75000},
    };
    for (const stop_row& r : rows) {
        SCOPED_TRACE(::testing::Message() << int(r.kind) << " " << int(r.radiation_limit));
        remote_target_kind = r.kind;
        force_radiation_limit = r.radiation_limit;
        remote_target_reached = 0;
        vimana_frame_at(r.at);
        EXPECT_STREQ(status_line_long, "CALIBRATED");
        EXPECT_EQ(remote_target_reached, 1);
        remote_target_reached = 0;
        vimana_frame_at(r.beyond);
        EXPECT_STREQ(status_line_long, "PARKING");
        EXPECT_EQ(remote_target_reached, 0);
    }
}

TEST_F(vimana_flight, a_direct_target_is_reached_in_height_after_the_stop)
{
    remote_target_kind = -1;
    vimana_divisor = 10;
    // 50000 beside the target, 5000 below it: inside the stop distance,
    // outside its half.
    stardrifter_x = 50000;
    stardrifter_y = 5000;
    vimana_active = 1;
    flight_step(remote_distance());
    EXPECT_STREQ(status_line_long, "ALIGNING");
    EXPECT_EQ(status_line_priority, 50);
    // Only y moves: offset 5000, T = 25, divisor 10 + 15 * 0.01 = 10.15.
    EXPECT_DOUBLE_EQ(vimana_divisor, 10.15);
    EXPECT_DOUBLE_EQ(stardrifter_y, 5000 - 5000 / 10.15);
    EXPECT_EQ(stardrifter_x, 50000);
    // trunc(20000 - 0.05)
    EXPECT_EQ(fcs_power, 19999);
    int frames = 0;
    while (vimana_active && frames < 2000) {
        clear_status();
        flight_step(remote_distance());
        ++frames;
    }
    EXPECT_STREQ(status_line_long, "CALIBRATED");
    EXPECT_EQ(remote_target_reached, 1);
    EXPECT_LT(std::fabs(stardrifter_y), 1000);
    EXPECT_GE(std::fabs(stardrifter_y), 900);  // it stops as soon as it is within 1000
    EXPECT_EQ(stardrifter_x, 50000);
}

TEST_F(vimana_flight, a_direct_target_at_the_ships_own_position_still_ends_calibrated)
{
    remote_target_kind = -1;
    for (double start_x : {0.0, -10.0, 10.0}) {
        SCOPED_TRACE(start_x);
        remote_target_reached = 0;
        stardrifter_x = start_x;
        stardrifter_y = stardrifter_z = 0;
        // As fixing a target where the ship is leaves them: distance 0.
        vimana_fix_distance = 0;
        vimana_divisor = vimana_divisor_target = 0;
        vimana_active = 1;
        int frames = 0;
        while (vimana_active && frames < 5000) {
            flight_step(remote_distance());
            ++frames;
        }
        EXPECT_EQ(vimana_active, 0);
        EXPECT_EQ(remote_target_reached, 1);
        // Out of the half-distance sphere, on the side it started on.
        EXPECT_GE(remote_distance(), 37500);
        EXPECT_LT(remote_distance(), 75000);
        EXPECT_EQ(stardrifter_x < 0, start_x < 0);
    }
}

TEST_F(vimana_flight, the_arrival_system_is_generated_once_before_the_arrival_test)
{
    remote_target_x = 123456;
    remote_target_y = -654321;
    remote_target_z = 24680;
    remote_star_class = 4;
    remote_star_radius = 20000;  // stop at 30000: arrival and generation in one frame
    arrival_system_pending = 1;
    nearstar_x = 1e9;

    vimana_frame_at(20000);  // not below 20000: nothing yet
    EXPECT_EQ(arrival_system_pending, 1);
    EXPECT_EQ(nearstar_x, 1e9);
    map_pair_key = 0;
    vimana_frame_at(19999.5);
    // Generated from the remote target, and the frame then arrived.
    EXPECT_EQ(arrival_system_pending, 0);
    EXPECT_EQ(nearstar_x, 123456);
    EXPECT_EQ(nearstar_y, -654321);
    EXPECT_EQ(nearstar_class, 4);
    EXPECT_EQ(map_pair_key, MAP_REBUILD_KEY);
    EXPECT_STREQ(status_line_long, "CALIBRATED");
    // Never again for this flight.
    nearstar_x = 1e9;
    map_pair_key = 0;
    vimana_frame_at(1000);
    EXPECT_EQ(nearstar_x, 1e9);
    EXPECT_EQ(map_pair_key, 0);
}

TEST_F(vimana_flight, nothing_flies_without_a_target_or_during_the_hop)
{
    remote_target_kind = 0;
    vimana_frame_at(5000);
    EXPECT_EQ(stardrifter_x, 5000);
    remote_target_kind = 1;
    local_vimana_state = 2;
    vimana_frame_at(5000);
    EXPECT_EQ(stardrifter_x, 5000);
}

// A body of radius R on an orbit of radius 50000 at game time 0.
struct local_target_flight : vimana_flight {
    void SetUp() override
    {
        vimana_flight::SetUp();
        remote_target_kind = 0;
        nearstar_x = nearstar_y = nearstar_z = 0;
        nearstar_radius = 1;
        game_time = 0;
        local_target = add_planet(50000, 0, 100);
        // The ship starts at the body's centre; each test moves it off.
        body_at(stardrifter_x, stardrifter_y, stardrifter_z);
    }
    // Where the body is in this frame (body_position is not under test).
    static void body_at(double& x, double& y, double& z)
    {
        body_position(local_target);
        x = body_pos_x, y = body_pos_y, z = body_pos_z;
    }
};

struct tracking_row {
    uint8_t mode;
    double angle_degrees;
    double factor;
};

TEST_F(local_target_flight, tracking_holds_the_ship_at_each_modes_point)
{
    local_target_reached = 1;
    stardrifter_pitch = 30;
    body_rotation[local_target] = 200;
    game_time = 10;
    const tracking_row rows[] = {
        {1, 30, 1.8},
        {2, 30, 5.4},
        {3, 200, 0.1 * 100 + 1.8},
        {4, 70, 3.6},  // 7 degrees per game second
        {5, 30, 1.2},
        {6, 70, 1.2},
    };
    screen_hold = 5;  // the point is taken at once
    for (const tracking_row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.mode));
        drive_tracking_mode = r.mode;
        stardrifter_x = stardrifter_y = stardrifter_z = 777;
        clear_status();
        flight_step(0);
        double px, py, pz;
        body_at(px, py, pz);
        const double a = r.angle_degrees * DEG;
        EXPECT_NEAR(stardrifter_x, px - r.factor * 100 * std::sin(a), 1e-6);
        EXPECT_NEAR(stardrifter_y, py, 1e-6);
        EXPECT_NEAR(stardrifter_z, pz + r.factor * 100 * std::cos(a), 1e-6);
        EXPECT_STREQ(status_line_long, "TRACKING");
    }
    // While the screen is not held the ship moves 5% of the way a frame.
    screen_hold = 4;
    drive_tracking_mode = 1;
    double px, py, pz;
    body_at(px, py, pz);
    const double tx = px - 180 * std::sin(30 * DEG), tz = pz + 180 * std::cos(30 * DEG);
    stardrifter_x = tx + 1000;
    stardrifter_y = py - 2000;
    stardrifter_z = tz;
    flight_step(0);
    EXPECT_NEAR(stardrifter_x, tx + 950, 1e-6);
    EXPECT_NEAR(stardrifter_y, py - 1900, 1e-6);
    EXPECT_NEAR(stardrifter_z, tz, 1e-6);
    // Tracking itself takes no power here.
    EXPECT_EQ(fcs_power, 20000);
}

TEST_F(local_target_flight, tracking_modes_circle_and_follow_the_surface)
{
    local_target_reached = 1;
    screen_hold = 5;
    // Mode 3 over one surface point: the angle is the body's rotation, so
    // the ship's bearing from the body turns with it, at (0.1 R + 1.8) R.
    drive_tracking_mode = 3;
    for (int16_t rotation : {0, 90, 271}) {
        body_rotation[local_target] = rotation;
        flight_step(0);
        double px, py, pz;
        body_at(px, py, pz);
        const double dx = stardrifter_x - px, dz = stardrifter_z - pz;
        EXPECT_NEAR(std::hypot(dx, dz), 1180, 1e-6);
        EXPECT_NEAR(std::atan2(-dx, dz) / DEG, rotation > 180 ? rotation - 360 : rotation, 1e-6);
    }
    // Modes 4 and 6: one game second turns the ship 7 degrees round.
    for (uint8_t mode : {uint8_t{4}, uint8_t{6}}) {
        drive_tracking_mode = mode;
        double bearings[2];
        for (int s = 0; s < 2; ++s) {
            game_time = 100 + s;
            flight_step(0);
            double px, py, pz;
            body_at(px, py, pz);
            bearings[s] = std::atan2(-(stardrifter_x - px), stardrifter_z - pz) / DEG;
        }
        EXPECT_NEAR(bearings[0], 700 - 720, 1e-6) << int(mode);
        EXPECT_NEAR(bearings[1] - bearings[0], 7, 1e-6) << int(mode);
    }
}

struct approach_row {
    double d, fixed;
    const char* state;
    double factor, rate;
};

TEST_F(local_target_flight, the_fine_approach_follows_its_table_and_closes_height_twice_as_fast)
{
    body_radius[local_target] = 1;  // ends below 2
    fine_approach = 1;
    const approach_row rows[] = {
        {24.5, 600, "REFINING", 50, 0.0002},
        {25, 600, "BRAKING", 15, 0.0003},
        {24.5, 500, "APPROACH", 0.05, 0.025},  // Da must be above 500 to refine
        {99.5, 600, "BRAKING", 15, 0.0003},
        {100, 600, "APPROACH", 0.05, 0.025},
        {994.5, 1000, "APPROACH", 0.05, 0.025},
        {995, 1000, "IGNITION", 1.5, 0.05},
        {999.98, 1000, "IGNITION", 1.5, 0.05},
        {1000, 1000, "WARMING UP", 25, 0.001},
    };
    for (const approach_row& r : rows) {
        SCOPED_TRACE(r.d);
        double px, py, pz;
        body_at(px, py, pz);
        // The offset (3, 4, 0) d / 5, exactly d long at the boundaries.
        const double ox = 3 * (r.d / 5), oy = 4 * (r.d / 5);
        stardrifter_x = px + ox;
        stardrifter_y = py + oy;
        stardrifter_z = pz;
        approach_fix_distance = r.fixed;
        approach_divisor = 100;
        local_vimana_state = 0;
        fcs_power = 20000;
        clear_status();
        flight_step(0);
        EXPECT_STREQ(status_line_long, r.state);
        EXPECT_DOUBLE_EQ(approach_divisor_target, r.factor * r.d);
        EXPECT_EQ(approach_rate, r.rate);
        const double divisor = std::max(10.0, 100 + (r.factor * r.d - 100) * r.rate);
        EXPECT_DOUBLE_EQ(approach_divisor, divisor);
        EXPECT_NEAR(stardrifter_x - px, ox - ox / divisor, 1e-7);
        EXPECT_NEAR(stardrifter_y - py, oy - oy / (0.5 * divisor), 1e-7);
        // k = 0.000005: below one unit, so one unit.
        EXPECT_EQ(fcs_power, 19999);
        EXPECT_EQ(fine_approach, 1);
    }
}

TEST_F(local_target_flight, the_approach_ends_in_standby_within_two_radii)
{
    fine_approach = 1;
    approach_fix_distance = 100000;
    approach_divisor = 10;
    double px, py, pz;
    body_at(px, py, pz);
    stardrifter_x = px + 199.5;  // R = 100
    stardrifter_y = py;
    stardrifter_z = pz;
    flight_step(0);
    EXPECT_STREQ(status_line_long, "STANDBY");
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_target_reached, 1);

    // From far, frame by frame, it gets there.
    fine_approach = 1;
    local_target_reached = 0;
    stardrifter_x = px + 30000;
    approach_fix_distance = 30000;
    approach_divisor = 1000 * 30000;
    int frames = 0;
    while (fine_approach && frames < 20000) {
        flight_step(0);
        ++frames;
    }
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_target_reached, 1);
    EXPECT_STREQ(status_line_short, "STANDBY");
}

TEST_F(local_target_flight, the_hop_starts_flies_its_table_and_hands_back_to_the_approach)
{
    fine_approach = 1;
    double px, py, pz;
    body_at(px, py, pz);
    const double R = 100;
    stardrifter_y = py;
    stardrifter_z = pz;
    // Too close: refused, the approach goes on in the same frame (its own
    // message does not outrank the refusal).
    local_vimana_state = 2;
    approach_fix_distance = 1e6;
    stardrifter_x = px + 2 * R + 2000;
    flight_step(0);
    EXPECT_STREQ(status_line_long, "TOO CLOSE FOR VIMANA");
    EXPECT_EQ(status_line_priority, 20);
    EXPECT_EQ(approach_divisor_target, 0.05 * 2200);
    EXPECT_EQ(local_vimana_state, 0);
    EXPECT_EQ(vimana_active, 0);

    // Far enough: the hop starts with its own easing, no table this frame.
    clear_status();
    local_vimana_state = 2;
    vimana_divisor = 500;
    fcs_power = 20000;
    stardrifter_x = px + 100000;
    flight_step(0);
    EXPECT_STREQ(status_line_long, "VIMANA");
    EXPECT_EQ(status_line_priority, 20);
    EXPECT_EQ(local_vimana_state, 1);
    EXPECT_EQ(vimana_active, 1);
    EXPECT_EQ(vimana_divisor_target, 100);
    EXPECT_EQ(vimana_rate, 0.1);
    // 500 + (100 - 500) * 0.1 = 460
    EXPECT_DOUBLE_EQ(vimana_divisor, 460);
    EXPECT_NEAR(stardrifter_x - px, 100000 - 100000 / 460.0, 1e-6);
    EXPECT_EQ(fcs_power, 19999);

    const state_row rows[] = {
        {999000.5, "IGNITION", 0.0002, 0.08},  // not below 0.999 Da
        {998999.5, "DRIVING", 0.00001, 0.05},
        {30200, "DRIVING", 0.00001, 0.05},     // 2R + 30000 is not below
        {30199.5, "LINKING", 0.005, 0.0025},
        {10200, "LINKING", 0.005, 0.0025},
        {10199.5, "PARKING", 0.005, 0.01},
        {2200, "PARKING", 0.005, 0.01},
    };
    for (const state_row& r : rows) {
        SCOPED_TRACE(r.d);
        status_line_priority = 0;
        local_vimana_state = 1;
        vimana_divisor = 1000;
        stardrifter_x = px + r.d;
        flight_step(0);
        EXPECT_STREQ(status_line_long, r.state);
        EXPECT_DOUBLE_EQ(vimana_divisor_target, r.factor * r.d);
        EXPECT_EQ(vimana_rate, r.rate);
        const double divisor = std::max(10.0, 1000 + (r.factor * r.d - 1000) * r.rate);
        EXPECT_DOUBLE_EQ(vimana_divisor, divisor);
        EXPECT_NEAR(stardrifter_x - px, r.d - r.d / divisor, 1e-6);
    }
    // Within 2R + 2000 the hop ends where it is; the approach is fixed anew.
    status_line_priority = 0;
    local_vimana_state = 1;
    vimana_active = 1;
    stardrifter_x = px + 2199.5;
    flight_step(0);
    EXPECT_EQ(local_vimana_state, 0);
    EXPECT_EQ(vimana_active, 0);
    EXPECT_EQ(stardrifter_x, px + 2199.5);
    EXPECT_NEAR(approach_fix_distance, 2199.5, 1e-6);
    EXPECT_STREQ(status_line_long, "TGT FIXED");
}

TEST_F(local_target_flight, the_warm_up_drops_a_requested_hop)
{
    fine_approach = 1;
    double px, py, pz;
    body_at(px, py, pz);
    stardrifter_x = px + 100000;
    approach_fix_distance = 100000;
    local_vimana_state = 2;
    flight_step(0);
    EXPECT_STREQ(status_line_long, "WARMING UP");
    EXPECT_EQ(local_vimana_state, 0);
    EXPECT_EQ(vimana_active, 0);
}

TEST_F(local_target_flight, the_warm_up_during_a_flying_hop_ends_it_and_no_flight_follows)
{
    fine_approach = 1;
    double px, py, pz;
    body_at(px, py, pz);
    stardrifter_x = px + 100000;
    approach_fix_distance = 100000;
    approach_divisor = 1000;
    // The hop in flight; a star far off in y is the remote target.
    local_vimana_state = 1;
    vimana_active = 1;
    remote_target_kind = 1;
    remote_target_x = px;
    remote_target_y = py + 1e7;
    remote_target_z = pz;
    flight_step(1e7);
    EXPECT_STREQ(status_line_long, "WARMING UP");
    EXPECT_EQ(local_vimana_state, 0);
    EXPECT_EQ(vimana_active, 0);
    // The next frames go on with the approach alone, which moves the ship
    // in x only: nothing takes it toward the star in y.
    for (int frame = 0; frame < 3; ++frame) {
        flight_step(1e7);
        EXPECT_EQ(vimana_active, 0);
        EXPECT_EQ(stardrifter_y, py);
        EXPECT_EQ(stardrifter_z, pz);
    }
    EXPECT_LT(stardrifter_x, px + 100000);
    EXPECT_EQ(fine_approach, 1);
}

TEST_F(local_target_flight, no_local_step_without_power_or_with_a_body_that_is_not_there)
{
    fine_approach = 1;
    approach_fix_distance = 1e6;
    double px, py, pz;
    body_at(px, py, pz);
    stardrifter_x = px + 5000;
    fcs_power = 15000;
    lithium = 0;
    flight_step(0);
    EXPECT_EQ(stardrifter_x, px + 5000);
    fcs_power = 20000;
    fine_approach = 1;
    local_target = 5;  // one body only
    flight_step(0);
    EXPECT_EQ(stardrifter_x, px + 5000);
}

TEST_F(vimana_flight, the_power_drains_by_the_second_and_refills_from_the_reserve)
{
    // Light on, 15001, 3 grams, at a second divisible by 84: the drain
    // gives 15000, and the reserve then refills it.
    internal_light_switch = 1;
    fcs_power = 15001;
    lithium = 3;
    game_time = 84000.25;
    update_fcs_power();
    EXPECT_EQ(fcs_power, 20000);
    EXPECT_EQ(lithium, 2);
    EXPECT_STREQ(status_line_long, "FCS: READY");
    EXPECT_EQ(status_line_priority, 100);
    EXPECT_EQ(fcs_drain_second, 84001);

    // 200 simulated seconds at three frames each: the light drains at
    // 84084 and 84168 only, the amplifier at every multiple of 41.
    // Multiples of 41 in 84001..84200: 84009 (41 * 2049), 84050, 84091,
    // 84132, 84173; none is one of 84 or follows one.
    fcs_power = 19000;
    starfield_amplifier = 1;
    for (int s = 84001; s < 84201; ++s) {
        for (int f = 0; f < 3; ++f) {
            game_time = s + f / 3.0;
            update_fcs_power();
        }
    }
    EXPECT_EQ(fcs_power, 19000 - 2 - 5);
}

TEST_F(local_target_flight, the_tracking_drain_comes_first_in_its_second)
{
    // 84084 is a multiple of both 7 (mode 4) and 84 (the light): the
    // tracking drain moves the second on, so the light takes nothing.
    local_target_reached = 1;
    drive_tracking_mode = 4;
    internal_light_switch = 1;
    game_time = 84084;
    update_fcs_power();
    EXPECT_EQ(fcs_power, 19999);
    EXPECT_EQ(fcs_drain_second, 84085);
    // Later frames of the same second drain nothing more.
    game_time = 84084.5;
    update_fcs_power();
    EXPECT_EQ(fcs_power, 19999);
    // Tracking mode 1 drains every 29th second: 84100 = 29 * 2900.
    drive_tracking_mode = 1;
    game_time = 84100;
    update_fcs_power();
    EXPECT_EQ(fcs_power, 19998);
}

struct second_drain_row {
    const char* name;
    uint8_t finder;
    uint8_t mode;
    uint8_t reached;
    // The seconds in 1000..1999 that take a unit: the first and last
    // multiple of the period, and how many there are.
    int first, last, count;
};

TEST_F(local_target_flight, the_finder_and_each_tracking_mode_drain_on_their_own_seconds)
{
    const second_drain_row rows[] = {
        {"planet finder, 155 s", 1, 0, 1, 1085, 1860, 6},  // 7 x 155 .. 12 x 155
        {"mode 2, 18 s", 0, 2, 1, 1008, 1998, 56},         // 56 x 18 .. 111 x 18
        {"mode 3, 58 s", 0, 3, 1, 1044, 1972, 17},         // 18 x 58 .. 34 x 58
        {"mode 5, 33 s", 0, 5, 1, 1023, 1980, 30},         // 31 x 33 .. 60 x 33
        {"mode 6, 7 s", 0, 6, 1, 1001, 1995, 143},         // 143 x 7 .. 285 x 7
        {"mode 2 before the target is reached", 0, 2, 0, 0, 0, 0},
    };
    for (const second_drain_row& r : rows) {
        SCOPED_TRACE(r.name);
        planet_finder = r.finder;
        drive_tracking_mode = r.mode;
        local_target_reached = r.reached;
        fcs_power = 20000;
        fcs_drain_second = 0;
        int first = 0, last = 0, count = 0;
        // Two frames in every second: the second frame never drains again.
        for (int s = 1000; s < 2000; ++s) {
            for (double part : {0.0, 0.5}) {
                const int16_t before = fcs_power;
                game_time = s + part;
                update_fcs_power();
                if (fcs_power != before) {
                    EXPECT_EQ(fcs_power, before - 1) << s;
                    EXPECT_EQ(part, 0.0) << s;
                    first = first == 0 ? s : first;
                    last = s;
                    ++count;
                }
            }
        }
        EXPECT_EQ(first, r.first);
        EXPECT_EQ(last, r.last);
        EXPECT_EQ(count, r.count);
    }
}

TEST_F(vimana_flight, an_empty_charge_without_lithium_stops_everything_once)
{
    lithium = 0;
    vimana_active = 1;
    fine_approach = 1;
    local_vimana_state = 1;
    local_target = 3;
    fcs_power = 14990;
    game_time = 5;
    update_fcs_power();
    EXPECT_STREQ(status_line_long, "POWER LOSS");
    EXPECT_EQ(fcs_power, 15000);
    EXPECT_EQ(vimana_active, 0);
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_vimana_state, 0);
    EXPECT_EQ(local_target_reached, 1);
    EXPECT_EQ(local_target, -1);
    // Exactly 15000: no second message.
    clear_status();
    update_fcs_power();
    EXPECT_STREQ(status_line_long, "IDLE");
    EXPECT_EQ(fcs_power, 15000);

    // An unlimited reserve refills and stays unlimited.
    lithium = -1;
    fcs_power = 14000;
    update_fcs_power();
    EXPECT_STREQ(status_line_long, "OMEGA");
    EXPECT_EQ(fcs_power, 20000);
    EXPECT_EQ(lithium, -1);
}

TEST_F(vimana_flight, a_huge_drain_saturates_instead_of_wrapping_into_charge)
{
    // 6e9 * 0.00001 = 60000: 20000 - 60000 = -40000 would wrap to 25536.
    lithium = 0;
    vimana_fix_distance = 7e9;
    vimana_frame_at(6e9);
    EXPECT_EQ(fcs_power, 15000);
    EXPECT_STREQ(status_line_long, "POWER LOSS");
    EXPECT_EQ(vimana_active, 0);
}

struct proximity_row {
    uint8_t radiation_limit;
    double distance;  // from the star's centre, along x
    bool corrected;
};

TEST_F(vimana_flight, too_close_to_the_nearstar_the_ship_is_pushed_out)
{
    remote_target_kind = 0;
    nearstar_x = nearstar_y = nearstar_z = 0;
    nearstar_radius = 1000;
    const proximity_row rows[] = {
        {0, 438.5, true},    // 439.5 < 440
        {0, 439.5, false},   // 440.5
        {1, 2438.5, true},   // 2.44 radii
        {1, 2439.5, false},
    };
    for (const proximity_row& r : rows) {
        SCOPED_TRACE(r.distance);
        force_radiation_limit = r.radiation_limit;
        stardrifter_x = r.distance;
        stardrifter_y = stardrifter_z = 0;
        clear_status();
        flight_step(0);
        EXPECT_EQ(nearstar_distance, r.distance + 1);
        if (r.corrected) {
            EXPECT_STREQ(status_line_long, "CORRECTION");
            EXPECT_DOUBLE_EQ(stardrifter_x, r.distance + 0.1 * r.distance / (r.distance + 1));
        } else {
            EXPECT_STREQ(status_line_long, "IDLE");
            EXPECT_EQ(stardrifter_x, r.distance);
        }
    }
    // At the very centre: out along +z.
    force_radiation_limit = 0;
    stardrifter_x = 0;
    flight_step(0);
    EXPECT_EQ(stardrifter_z, 0.1);
    EXPECT_EQ(stardrifter_x, 0);
}

struct scoop_row {
    const char* name;
    uint16_t star_class;
    double distance;
    int8_t lithium;
    int16_t power;
    uint16_t countdown;
    const char* status;
    int8_t lithium_after;
    int16_t power_after;
    uint8_t still_scooping;
};

TEST_F(vimana_flight, lithium_scooping_follows_the_yield)
{
    // srand(12345): state 12345 * 0x015A4E35 + 1 = 0x3BC559CE, bits 16-30
    // give 15301, and 15301 * 50 / 32768 = 23: the star's base yield.
    nearstar_identity = 12345;
    nearstar_radius = 0.001f;
    remote_target_kind = 0;
    const scoop_row rows[] = {
        // Class 3: 23 - (d + 1) / 25. d + 1 = 500: 3 units.
        {"near", 3, 499, 50, 17000, 0, "SCOPING...", 50, 17003, 1},
        // d + 1 = 575: 23 - 23 = 0: nothing.
        {"too far", 3, 574, 50, 17000, 0, "GET CLOSER", 50, 17000, 0},
        {"too far while booting", 3, 574, 50, 17000, 40, "GET CLOSER", 50, 17000, 1},
        // Class 5: 23 - (d + 1) / 125. d + 1 = 1000: 15 units; 2500: 3;
        // 2874 (22.992): 0.008, held at 1; never below one unit.
        {"class 5 near", 5, 999, 50, 17000, 0, "SCOPING...", 50, 17015, 1},
        {"class 5 at 2500", 5, 2499, 50, 17000, 0, "SCOPING...", 50, 17003, 1},
        {"class 5 where the yield runs out", 5, 2873, 50, 17000, 0, "SCOPING...", 50, 17001, 1},
        {"class 5 far away", 5, 1e7, 50, 17000, 0, "SCOPING...", 50, 17001, 1},
        // A full charge turns into a gram and starts again at 15001.
        {"a gram", 3, 499, 50, 19998, 0, "SCOPING...", 51, 15001, 1},
        {"full", 3, 499, 120, 20000, 0, "! FULL !", 120, 20000, 0},
        {"reserve full, charge fills", 3, 499, 120, 19999, 0, "SCOPING...", 120, 20000, 1},
        {"unlimited, charge fills", 3, 499, -1, 19999, 0, "SCOPING...", -1, 20000, 1},
        {"unlimited and full", 3, 499, -1, 20000, 0, "! FULL !", -1, 20000, 0},
    };
    for (const scoop_row& r : rows) {
        SCOPED_TRACE(r.name);
        nearstar_class = r.star_class;
        nearstar_x = nearstar_y = nearstar_z = 0;
        stardrifter_x = r.distance;
        stardrifter_y = stardrifter_z = 0;
        lithium = r.lithium;
        fcs_power = r.power;
        onboard_countdown = r.countdown;
        lithium_scoping = 1;
        clear_status();
        flight_step(0);
        EXPECT_STREQ(status_line_long, r.status);
        EXPECT_EQ(lithium, r.lithium_after);
        EXPECT_EQ(fcs_power, r.power_after);
        EXPECT_EQ(lithium_scoping, r.still_scooping);
    }
    onboard_countdown = 0;
}

} // namespace
