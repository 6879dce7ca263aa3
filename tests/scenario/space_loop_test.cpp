#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/numbers.h"
#include "flight/planets_view.h"
#include "support/space_fixture.h"
#include "surface/surface_state.h"

namespace {

using result = space_frame_result;

TEST_F(space_fixture, boot_countdown_at_start_ends_with_standby)
{
    onboard_countdown = BOOT_AT_START;
    // 55 down to 11: the console lines only, the status stays.
    run(45);
    EXPECT_STREQ(status_line_long, "IDLE");
    EXPECT_EQ(onboard_countdown, 10);
    run(1);
    EXPECT_STREQ(status_line_long, "STANDBY");
    EXPECT_EQ(status_line_priority, 99);  // set at 100, aged once
    EXPECT_EQ(systems_off, 0);
    run(20);
    EXPECT_EQ(onboard_countdown, 0);
}

TEST_F(space_fixture, power_return_runs_the_whole_boot_and_resets_targets)
{
    fcs_power = FCS_POWER_EMPTY;
    lithium = 0;
    local_target = 2;
    remote_target_kind = 1;
    // Cells already resolved: the label refresh of the flight step then
    // looks for no star at the target point (there is none) and leaves the
    // status line to the boot.
    remote_cell_x = remote_cell_y = remote_cell_z = 0;
    starfield_amplifier = 1;
    run(3);
    EXPECT_EQ(systems_off, 1);
    EXPECT_EQ(local_target, -1);
    EXPECT_EQ(starfield_amplifier, 0);
    EXPECT_EQ(onboard_countdown, 0);

    // Power back: the frame after, the countdown starts at 200.
    fcs_power = 20000;
    local_target = 2;
    run(1);
    EXPECT_EQ(onboard_countdown, BOOT_AFTER_POWER_RETURN);
    run(0);
    EXPECT_EQ(systems_off, 0);
    struct step {
        int frames;  // total frames since the power came back
        const char* status;
        uint8_t off;
        int8_t target;
        int8_t kind;
    };
    // Frame k runs the action of 201 - k.
    const step steps[] = {
        {50, "IDLE", 0, 2, 1},          // value 151
        {51, "----------", 1, 2, 1},    // 150
        {61, "----------", 1, -1, 1},   // 140
        {71, "----------", 1, -1, 0},   // 130
        {100, "_^*^-!_$[]", 1, -1, 0},  // 101
        {126, "_^*^-!_$[]", 0, -1, 0},  // 75
        {191, "STANDBY", 0, -1, 0},     // 10
    };
    int done = 0;
    for (const step& s : steps) {
        run(s.frames - done);
        done = s.frames;
        EXPECT_STREQ(status_line_long, s.status) << s.frames;
        EXPECT_EQ(systems_off, s.off) << s.frames;
        EXPECT_EQ(local_target, s.target) << s.frames;
        EXPECT_EQ(remote_target_kind, s.kind) << s.frames;
    }
    EXPECT_EQ(active_menu, 4);
}

TEST_F(space_fixture, up_rides_to_the_roof_and_walking_near_the_lift_brings_it_down)
{
    headless_extended_key(1, SCAN_UP);
    run(1);
    EXPECT_EQ(lift_counter, LIFT_UP);
    int frames = 0;
    while (lift_counter != 0 && frames < 30) {
        run(1);
        ++frames;
    }
    EXPECT_LE(frames, 10);
    EXPECT_EQ(observer_y, ROOF_Y);
    EXPECT_EQ(on_roof, 1);
    // Drawn toward the lift during the ride, pushed forward at its top: far
    // enough from the lift to stay up.
    EXPECT_LT(observer_z, -500);
    run(2);
    EXPECT_EQ(lift_counter, 0);
    EXPECT_GT(std::hypot(observer_x, observer_z - LIFT_Z) + observer_speed, 1100);

    // Walking back along the roof (the mouse pulled toward the player).
    for (int f = 0; f < 40 && lift_counter == 0; ++f) {
        headless_mouse(static_cast<int32_t>(plat_tick_count()), 0, 60, 0);
        run(1);
    }
    EXPECT_GT(lift_counter, 0);
    EXPECT_LT(std::hypot(observer_x, observer_z - LIFT_Z) + observer_speed, 1100 + 1);
    run(15);
    EXPECT_EQ(lift_counter, 0);
    EXPECT_EQ(observer_y, 0);
    EXPECT_EQ(on_roof, 0);
}

TEST_F(space_fixture, on_the_roof_the_lift_starts_down_only_below_1100_from_it_speed_counted)
{
    // Offsets from the lift (x 0, z -3100) whose distances come out exact:
    // 600, 800 is 1000 away, 660, 880 is 1100; the speed at the start of
    // the frame adds on.
    struct {
        float x, dz, speed;
        bool starts;
    } cases[] = {
        {0, 1099.96875f, 0, true},
        {0, 1100, 0, false},
        {0, 1100.03125f, 0, false},
        {660, 880, 0, false},
        {600, 800, 99.96875f, true},
        {600, 800, 100, false},
        {600, 800, 100.03125f, false},
        {-600, -800, 99.96875f, true}, // either side of the lift
        {0, 1100.5f, -0.53125f, true}, // walking back toward it
    };
    for (const auto& c : cases) {
        observer_y = ROOF_Y;
        lift_counter = 0;
        on_roof = 1;
        observer_x = c.x;
        observer_z = LIFT_Z + c.dz;
        observer_speed = c.speed;
        observer_yaw = observer_pitch = 0;
        run(1);
        EXPECT_EQ(lift_counter, c.starts ? LIFT_DOWN : 0) << c.x << ", " << c.dz << " at speed " << c.speed;
    }
}

TEST_F(space_fixture, escape_is_ignored_during_a_lift_ride_and_ends_the_loop_after)
{
    headless_extended_key(1, SCAN_UP);
    EXPECT_EQ(run(1), result::next_frame);
    headless_key(3, KEY_ESC);
    EXPECT_EQ(run(3), result::next_frame);
    EXPECT_NE(lift_counter, 0);
    // The ride ends; the next Esc ends the loop.
    run(10);
    ASSERT_EQ(lift_counter, 0);
    headless_key(static_cast<int32_t>(plat_tick_count()) + 1, KEY_ESC);
    EXPECT_EQ(run(1), result::leave);

    // Esc during a vimana flight or a fine approach does nothing either.
    for (uint8_t* flag : {&vimana_active, &fine_approach}) {
        *flag = 1;
        headless_key(static_cast<int32_t>(plat_tick_count()) + 1, KEY_ESC);
        EXPECT_EQ(run(1), result::next_frame);
        *flag = 0;
    }
    // A restart request waits the same way and then ends the loop.
    restart_requested = 1;
    vimana_active = 1;
    EXPECT_EQ(run(1), result::next_frame);
    vimana_active = 0;
    EXPECT_EQ(run(1), result::leave);
}

void right_double_click(int32_t first_tick, int32_t gap)
{
    headless_mouse(first_tick, 0, 0, MOUSE_RIGHT);
    headless_mouse(first_tick + 1, 0, 0, 0);
    headless_mouse(first_tick + gap, 0, 0, MOUSE_RIGHT);
    headless_mouse(first_tick + gap + 1, 0, 0, 0);
}

TEST_F(space_fixture, right_double_click_facing_the_wall_walks_to_the_console)
{
    observer_yaw = -80;
    observer_z = -1000;
    right_double_click(2, 4);
    run(8);
    EXPECT_EQ(double_click_pending, 1);
    run(40);
    EXPECT_EQ(double_click_pending, 0);
    EXPECT_EQ(right_press_tick, 0);
    EXPECT_NEAR(observer_x, CONSOLE_X, 25 * 4 / 3.0 + 1);
    EXPECT_NEAR(observer_z, CONSOLE_Z, 25 * 4 / 3.0 + 1);
    EXPECT_NEAR(observer_yaw, -90, 1.5);
    // Standing there, the command-line panel is looked at.
    EXPECT_EQ(goes_panel, 0);

    // Facing elsewhere, a double click walks back to the seat.
    observer_yaw = -170;
    observer_yaw_rate = 0;
    const int32_t now = static_cast<int32_t>(plat_tick_count());
    right_double_click(now + 2, 3);
    run(60);
    EXPECT_EQ(double_click_pending, 0);
    EXPECT_NEAR(observer_z, SEAT_Z, 34);
    // The display is off (menu 4): the seat is at x -1700.
    EXPECT_NEAR(observer_x, SEAT_X_DISPLAY_OFF, 34);
    EXPECT_NEAR(observer_yaw, 0, 1);
}

TEST_F(space_fixture, presses_nine_ticks_apart_are_no_double_click)
{
    observer_yaw = -80;
    right_double_click(2, 9);
    run(20);
    EXPECT_EQ(double_click_pending, 0);
    EXPECT_EQ(right_press_tick, 11);
    EXPECT_NEAR(observer_x, 0, 1e-3);
}

TEST_F(space_fixture, capsule_descent_without_a_local_target_loses_the_lock_and_climbs_back)
{
    landing_confirmed = 1;
    run(1);
    EXPECT_EQ(capsule_away, 1);
    EXPECT_EQ(capsule_motion, 2);
    EXPECT_EQ(capsule_counter, 2);
    EXPECT_STREQ(status_line_long, "UNLOCKING");
    run(41);
    EXPECT_EQ(capsule_counter, 84);
    EXPECT_EQ(capsule_motion, 2);
    run(1);
    EXPECT_STREQ(status_line_long, "LOST PLANET LOCK!");
    EXPECT_EQ(status_line_priority, 500);
    EXPECT_EQ(capsule_motion, -2);
    EXPECT_EQ(capsule_counter, 86);
    run(43);
    EXPECT_EQ(capsule_counter, 0);
    EXPECT_EQ(capsule_motion, 0);
    EXPECT_EQ(capsule_away, 0);
    // The climb's "LQ" message could not replace the lock message.
    EXPECT_STREQ(status_line_long, "LOST PLANET LOCK!");
}

TEST_F(space_fixture, landing_on_a_target_outside_the_system_stays_in_space)
{
    // The target names a body the system does not have: the preparation
    // refuses, the surface is not entered, and the capsule climbs back.
    nearstar_planet_count = nearstar_body_count = 1;
    local_target = 3;
    surface_resume = 7;
    landing_confirmed = 1;
    run(43);
    EXPECT_EQ(surface_resume, 7);
    EXPECT_STREQ(status_line_long, "LOST PLANET LOCK!");
    EXPECT_EQ(capsule_motion, -2);
    EXPECT_EQ(capsule_counter, 86);
    EXPECT_EQ(local_target, 3);
}

TEST_F(space_fixture, landing_with_a_local_target_returns_into_the_same_frame)
{
    nearstar_planet_count = nearstar_body_count = 1;
    // A planet with air, far out from the star, so that the visit does not
    // depend on what earlier tests left in the body tables.
    body_type[0] = 2;
    body_parent[0] = -1;
    body_radius[0] = 0.5;
    body_orbit_radius[0] = 1e6;
    body_orbit_angle[0] = 0.4;
    body_orbit_tilt[0] = 0;
    body_orbit_squash[0] = 1;
    body_ring_radius[0] = 0;
    body_seed[0] = 1000;
    local_target = 0;
    landing_confirmed = 1;
    landing_longitude = 12;
    landing_latitude = 60;
    // The capsule reaches the ground in frame 43; the window is closed
    // once the surface has faded in (17 ticks of fading out space, 17
    // frames of fading in) while the pod still falls, which ends the
    // visit aboard at once.
    headless_quit_at(85);
    run(43);
    // Back aboard in the frame of arrival: the end-of-frame step ran again,
    // so the capsule has already climbed once; presented at once.
    EXPECT_EQ(capsule_counter, 84);
    EXPECT_EQ(capsule_motion, -2);
    EXPECT_EQ(capsule_away, 1);
    EXPECT_EQ(screen_hold, 0);
    EXPECT_EQ(space_fade_level, 1);
    // The next frame fades the saved palette in, 16 steps; before them the
    // planet's map, rebuilt after the visit, loaded its palette section
    // (entries 192-255, sent with everything below them).
    const size_t uploads = headless_dac_uploads().size();
    run(1);
    EXPECT_EQ(space_fade_level, 65);
    size_t whole = 0;
    for (size_t i = uploads; i < headless_dac_uploads().size(); ++i)
        whole += headless_dac_uploads()[i].size() == 768;
    EXPECT_EQ(whole, 1u + 16u);
    run(42);
    EXPECT_EQ(capsule_counter, 0);
    EXPECT_STREQ(status_line_long, "LQ 012:060");
}

TEST_F(space_fixture, a_distance_that_is_not_a_number_puts_the_ship_near_the_target)
{
    stardrifter_x = std::numeric_limits<double>::quiet_NaN();
    run(1);
    EXPECT_EQ(stardrifter_x, remote_target_x);
    EXPECT_EQ(stardrifter_y, remote_target_y);
    EXPECT_EQ(stardrifter_z, remote_target_z + 50000);
}

TEST_F(space_fixture, an_observer_position_that_is_not_a_number_does_not_hang_the_pointer)
{
    observer_x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(run(2), result::next_frame);
    observer_x = 0;
    observer_z = std::numeric_limits<float>::infinity();
    EXPECT_EQ(run(2), result::next_frame);
}

TEST_F(space_fixture, pointing_at_the_display_selects_menus_and_items)
{
    // From (x, y) = (-1680, y) in front of the display at z -500, looking
    // straight ahead (yaw 0, pitch 0), the march ends on (x, y).
    struct row {
        float x, y;
        int16_t menu, item, description;
    };
    const row rows[] = {
        {-1680, -100, 1, 0, 0},  // (y + 25) / 50 + 3 = 1.5
        {-1680, -60, 2, 0, 0},   // 2.3
        {-1680, 0, 3, 0, 0},     // 3.5
        {-1680, -300, 1, 0, 0},  // -2.5 -> -2, at least 1
        {-1000, -200, 0, 1, 0},  // (x + 1320) / 810 + 1 = 1.39
        {1900, -200, 0, 4, 0},
        {0, 0, 0, 0, 1},
    };
    for (const row& r : rows) {
        observer_x = r.x;
        observer_y = r.y;
        observer_z = -500;
        observer_yaw = observer_pitch = 0;
        lift_counter = 0;
        run(1);
        EXPECT_EQ(pointed_menu, r.menu) << r.x << "," << r.y;
        EXPECT_EQ(pointed_item, r.item) << r.x << "," << r.y;
        EXPECT_EQ(pointed_description, r.description) << r.x << "," << r.y;
    }
    // A click on a menu chooses it.
    observer_x = -1680;
    observer_y = 0;
    headless_mouse(static_cast<int32_t>(plat_tick_count()), 0, 0, MOUSE_LEFT);
    run(1);
    EXPECT_EQ(active_menu, 3);
    EXPECT_EQ(screen_sleep_counter, 100);
}

TEST_F(space_fixture, clicking_beyond_the_display_edge_turns_the_ship)
{
    observer_x = 2800;
    observer_z = -500;
    headless_mouse(0, 0, 0, MOUSE_LEFT);
    headless_mouse(1, 0, 0, 0);
    run(1);
    EXPECT_EQ(edge_right_pointed, 1);
    EXPECT_STREQ(status_line_long, "PITCH - L");
    // The turn rate of -1.5 was applied in the same frame and damped.
    EXPECT_NEAR(stardrifter_pitch, 360 - 1.5, 1e-3);
    EXPECT_NEAR(stardrifter_turn_rate, -1.5 / 1.1, 1e-5);
}

TEST_F(space_fixture, the_edge_turn_follows_the_side_and_the_pitch_reversal)
{
    struct row {
        float x;
        uint8_t reverse;
        float rate;
        const char* status;
    };
    // From z -500 looking ahead the march ends at the observer's x.
    const row rows[] = {
        {2800, 0, -1.5f, "PITCH - L"},
        {-2800, 0, 1.5f, "PITCH - R"},
        {2800, 1, 1.5f, "PITCH - R"},
        {-2800, 1, -1.5f, "PITCH - L"},
    };
    for (const row& r : rows) {
        reverse_pitch_controls = r.reverse;
        stardrifter_pitch = 180;
        stardrifter_turn_rate = 0;
        status_line_priority = 0;
        std::strcpy(status_line_long, "IDLE");
        observer_x = r.x;
        observer_z = -500;
        observer_yaw = observer_pitch = 0;
        const int32_t now = static_cast<int32_t>(plat_tick_count());
        headless_mouse(now, 0, 0, MOUSE_LEFT);
        headless_mouse(now + 1, 0, 0, 0);
        run(1);
        EXPECT_STREQ(status_line_long, r.status) << r.x << " " << int(r.reverse);
        EXPECT_NEAR(stardrifter_pitch, 180 + r.rate, 1e-4) << r.x << " " << int(r.reverse);
        EXPECT_EQ(edge_right_pointed, r.x > 0);
        EXPECT_EQ(edge_left_pointed, r.x < 0);
        run(1);  // the button goes up
    }
    reverse_pitch_controls = 0;

    // Without flight power a click at the edge does nothing.
    fcs_power = FCS_POWER_EMPTY;
    lithium = 5;
    stardrifter_pitch = 10;
    stardrifter_turn_rate = 0;
    std::strcpy(status_line_long, "IDLE");
    status_line_priority = 0;
    observer_x = 2800;
    const int32_t now = static_cast<int32_t>(plat_tick_count());
    headless_mouse(now, 0, 0, MOUSE_LEFT);
    run(1);
    EXPECT_EQ(stardrifter_turn_rate, 0);
    EXPECT_EQ(stardrifter_pitch, 10);
    // No turn message; the flight step later in the frame refilled the
    // power from a gram of lithium.
    EXPECT_STREQ(status_line_long, "FCS: READY");
    EXPECT_EQ(lithium, 4);
}

TEST_F(space_fixture, the_ship_turn_damps_and_wraps_into_a_whole_turn)
{
    // rate 10: pitch 355 + 10 -> 365 -> 5; the rate becomes 10 / 1.1.
    stardrifter_pitch = 355;
    stardrifter_turn_rate = 10;
    run(1);
    EXPECT_NEAR(stardrifter_pitch, 5, 1e-4);
    EXPECT_NEAR(stardrifter_turn_rate, 10 / 1.1, 1e-5);
    // A rate of 0.54 moves once more and then stops (0.54 / 1.1 < 0.5).
    stardrifter_pitch = 0.2f;
    stardrifter_turn_rate = -0.54f;
    run(1);
    EXPECT_NEAR(stardrifter_pitch, 360 - 0.34, 1e-4);
    EXPECT_EQ(stardrifter_turn_rate, 0);
}

TEST_F(space_fixture, the_planets_are_seen_along_the_heading_the_turn_gave_in_the_same_frame)
{
    // Two far planets (points on screen) 50000 ahead of the ship, 2 and 5
    // degrees to its right. The ship points 5 degrees right (pitch 175, the
    // view's yaw 355 looks along (sin 5, 0, cos 5)) and turns by 3 this
    // frame: with the turn done before the planets' camera is set, the view
    // looks 2 degrees right and planet 0 lies on the centre (planet 1 11
    // pixels off it); with the old heading planet 1 would. A local pick
    // takes the planet drawn nearest the centre.
    nearstar_x = 200000, nearstar_y = 0, nearstar_z = 0;
    nearstar_orbit_mass = 0; // the planets stand still on their orbits
    nearstar_planet_count = nearstar_body_count = 2;
    stardrifter_x = nearstar_x, stardrifter_y = 0, stardrifter_z = -100000;
    const double bearing[2] = {2, 5};
    for (int k = 0; k < 2; ++k) {
        // Orbit angle u and radius R put a planet at the star + R (sin u,
        // 0, cos u).
        const double a = bearing[k] * std::numbers::pi / 180;
        const double x = 50000 * std::sin(a), z = 50000 * std::cos(a) + stardrifter_z - nearstar_z;
        body_type[k] = 3;
        body_parent[k] = -1;
        body_radius[k] = 10;
        body_orbit_radius[k] = std::hypot(x, z);
        body_orbit_angle[k] = std::atan2(x, z);
        body_orbit_tilt[k] = 0;
        body_orbit_squash[k] = 1;
        body_ring_radius[k] = 0;
    }
    observer_yaw = observer_pitch = 0;
    stardrifter_pitch = 175;
    stardrifter_turn_rate = 3;
    local_pick_pending = 1;
    run(1);
    ASSERT_NEAR(stardrifter_pitch, 178, 1e-4);
    EXPECT_EQ(local_target, 0);

    // Without a turn the old heading holds and the other planet is picked.
    stardrifter_pitch = 175;
    stardrifter_turn_rate = 0;
    local_pick_pending = 1;
    run(1);
    EXPECT_EQ(local_target, 1);
    local_pick_pending = 0;
}

// The headless clock stands still; within its second the game time then
// moves on by the calls counted so far over the last second's count: one
// second a frame once that count is 1.
void one_game_second_a_frame()
{
    clock_last_second = 0;
    clock_calls_last_second = 1;
    clock_calls_this_second = 1;
}

// The game time that the next frame's clock update gives.
double next_frame_game_time() { return clock_seconds_since_1984(2026, 3, 14, 12, 0, 0) + clock_calls_this_second; }

TEST_F(space_fixture, the_rescue_ship_refills_lithium_while_it_circles_and_then_leaves)
{
    struct row {
        double since_arrival;  // game seconds after the arrival time at the frame
        int8_t lithium_before, lithium_after;
        bool cleared;
    };
    const row rows[] = {
        {10, 0, 0, false},   // still closing in: o = 2000 * 10^2
        {50, 0, 3, false},   // circling: the reserve is topped up to 3
        {50, 2, 3, false},
        {50, 7, 7, false},   // more than 3 is kept
        {50, -1, -1, false}, // an unlimited reserve is more than it brings
        {110, 1, 1, false},  // leaving
        {125, 0, 0, true},   // gone: the arrival is forgotten
    };
    one_game_second_a_frame();
    for (const row& r : rows) {
        help_signal = 40;
        std::strcpy(status_line_long, "IDLE");
        status_line_priority = 0;
        lithium = r.lithium_before;
        const double next_time = next_frame_game_time();
        help_arrival_time = next_time - r.since_arrival;
        run(1);
        ASSERT_NEAR(game_time, next_time, 1e-9);
        EXPECT_EQ(lithium, r.lithium_after) << r.since_arrival << " " << int(r.lithium_before);
        EXPECT_EQ(help_arrival_time == 0, r.cleared) << r.since_arrival;
        EXPECT_EQ(help_signal, 0);
        EXPECT_STREQ(status_line_long, "HELP CAME!");
    }
    // Before the arrival time nothing happens.
    help_signal = 40;
    lithium = 0;
    help_arrival_time = next_frame_game_time() + 100;
    run(1);
    EXPECT_EQ(help_signal, 39);
    EXPECT_EQ(lithium, 0);
}

TEST_F(space_fixture, the_help_beacon_signals_every_63_frames)
{
    help_signal = 2;
    run(1);
    EXPECT_EQ(help_signal, 1);
    EXPECT_STREQ(status_line_long, "IDLE");
    run(1);
    EXPECT_EQ(help_signal, 63);
    EXPECT_STREQ(status_line_long, "SIGNAL");
    EXPECT_EQ(status_line_priority, 49);  // set at 50, aged in the same frame
    run(62);
    EXPECT_EQ(help_signal, 1);
    // A refused request (-1) stays as it is.
    help_signal = -1;
    run(3);
    EXPECT_EQ(help_signal, -1);
}

TEST_F(space_fixture, screen_sleep_switches_the_display_off_after_100_idle_frames)
{
    auto_screen_sleep = 1;
    active_menu = 1;
    screen_sleep_counter = 100;
    run(99);
    EXPECT_EQ(active_menu, 1);
    EXPECT_EQ(screen_sleep_counter, 1);
    run(1);
    EXPECT_EQ(active_menu, 4);
    EXPECT_EQ(screen_sleep_counter, 100);
    // A click on the display's menu column wakes it and restarts the count.
    observer_x = -1680;
    observer_y = 0;
    run(50);
    headless_mouse(static_cast<int32_t>(plat_tick_count()), 0, 0, MOUSE_LEFT);
    run(1);
    EXPECT_EQ(active_menu, 3);
    EXPECT_EQ(screen_sleep_counter, 99);
    // Without the option the counter stands still.
    auto_screen_sleep = 0;
    run(5);
    EXPECT_EQ(screen_sleep_counter, 99);
}

TEST_F(space_fixture, the_speedup_skips_the_frame_wait_on_the_roof_or_everywhere)
{
    struct row {
        float y;
        uint8_t speedup;
        bool waits;
    };
    const row rows[] = {
        {0, 0, true}, {0, 1, true}, {0, 2, false}, {ROOF_Y, 0, true}, {ROOF_Y, 1, false}, {ROOF_Y, 2, false},
    };
    for (const row& r : rows) {
        observer_y = r.y;
        speedup = r.speedup;
        run(1);  // settles on_roof and the tick
        const int32_t before = plat_tick_count();
        run(1);
        EXPECT_EQ(plat_tick_count() != before, r.waits) << r.y << " " << int(r.speedup);
    }
}

TEST_F(space_fixture, maps_are_rebuilt_in_frames_of_a_whole_five_minutes_while_a_body_is_held)
{
    nearstar_planet_count = nearstar_body_count = 1;
    body_type[0] = 3;
    body_parent[0] = -1;
    body_radius[0] = 1;
    body_orbit_radius[0] = 1000;
    body_orbit_squash[0] = 1;
    local_target = 0;
    local_target_reached = 1;
    int rebuilds = 0;
    // One game second a frame: one of 301 frames falls on a multiple of 300.
    one_game_second_a_frame();
    for (int f = 0; f < 301; ++f) {
        map_pair_key = 1;
        run(1);
        const bool due = trunc_i64(game_time) % 300 == 0;
        EXPECT_EQ(map_pair_key == MAP_REBUILD_KEY, due) << trunc_i64(game_time);
        rebuilds += due;
    }
    EXPECT_EQ(rebuilds, 1);
    // Not while the body is still being approached, nor without a target.
    for (auto [target, reached] : {std::pair<int8_t, uint8_t>{0, 0}, {-1, 1}}) {
        while (trunc_i64(next_frame_game_time()) % 300 != 0)
            run(1);
        local_target = target;
        local_target_reached = reached;
        map_pair_key = 1;
        run(1);
        ASSERT_EQ(trunc_i64(game_time) % 300, 0);
        EXPECT_NE(map_pair_key, MAP_REBUILD_KEY);
    }
}

// Writes of a frame stay in the frame and the star map: the other buffers
// of the arena are left as they were, for camera angles and ship positions
// at the ends of what the controls and a saved state can reach.
TEST_F(space_fixture, frames_at_the_extremes_stay_inside_their_buffers)
{
    for (uint8_t* buffer : {sky_cell_list, support_data, planet_map, grid_a, grid_b, pv_store_memory})
        for (int i = 0; i < 4000; ++i)
            buffer[i * 7 % 20000] = static_cast<uint8_t>(i * 13);
    // grid_a from byte 10 to 9226 is the 3D letters' glyph texture, which
    // every letter of the display and the edge arrows rewrites.
    auto snapshot = [] {
        std::vector<uint8_t> bytes;
        for (auto [buffer, size] : {std::pair{sky_cell_list, 7340}, {support_data, 32768}, {planet_map, 65552},
                                    {grid_a, 10}, {grid_a + 9227, 40000 - 9227}, {grid_b, 40000},
                                    {pv_store_memory, 20480}})
            bytes.insert(bytes.end(), buffer, buffer + size);
        return bytes;
    };
    // A point list that reaches the globe's corners.
    for (int i = 0; i < 11293; ++i) {
        support_data[2 * i] = static_cast<uint8_t>((i * 37) % 255 - 127 == 100 ? 99 : (i * 37) % 255 - 127);
        support_data[2 * i + 1] = static_cast<uint8_t>((i * 91) % 255 - 127);
    }
    const std::vector<uint8_t> before = snapshot();

    struct state {
        double ship_z_from_star;  // in star radii, along z
        float pitch, yaw;
        float x, z;
        int16_t planets;
        uint16_t star_class;
        uint8_t variation;
        int16_t rotation;
    };
    const state states[] = {
        {1.5, 0, 180, 0, -500, 0, 0, 0, 0},        // inside the globe's range
        {0.01, 89.9f, 0, 3100, -300, 0, 2, 30, 359},
        {3, -89.9f, -179.9f, -3100, -5800, 90, 11, 7, -200},  // saved garbage
        {7.9, 45, 90, 0, -3100, 20, 9, 0, 0},
        {50, -20, -45, 0, -500, 3, 8, 0, 0},
        {200, 10, 30, 0, -500, 0, 500, 0, 0},
        {1e9, 0, 0, 0, -500, 0, 1, 0, 0},
    };
    for (const state& s : states) {
        nearstar_x = nearstar_y = 0;
        nearstar_z = 5e6;
        nearstar_radius = 3;
        stardrifter_x = 0.5;
        stardrifter_y = -0.25;
        stardrifter_z = nearstar_z - s.ship_z_from_star * nearstar_radius;
        observer_pitch = s.pitch;
        observer_yaw = s.yaw;
        observer_x = s.x;
        observer_z = s.z;
        nearstar_planet_count = s.planets;
        for (int i = 0; i < MAX_BODIES; ++i) {
            body_type[i] = static_cast<int8_t>(i % 2 ? PLANET_TYPE_COMPANION_STAR : 3);
            body_radius[i] = 0.5 + i;
            body_distance[i] = 30 + i;
            body_orbit_radius[i] = 20 + i;
            body_orbit_squash[i] = 1;
        }
        nearstar_class = s.star_class;
        nearstar_variation = s.variation;
        nearstar_rotation = s.rotation;
        local_target = static_cast<int8_t>(s.planets ? 100 : 0);
        remote_pick_pending = s.planets != 0;
        EXPECT_EQ(run(3), result::next_frame);
        EXPECT_EQ(frame_dwords, FRAME_DWORDS_VIEW);
    }
    EXPECT_TRUE(snapshot() == before);
}

} // namespace
