/*
 * These tests drive the observer through the shared space_fixture state. Each test sets the
 * globals it depends on, calls move_observer, read_observer_mouse or observer_clicks, and checks
 * the globals those calls leave behind.
 */
#include "support/space_fixture.h"

namespace {

using observer = space_fixture;

TEST_F(observer, walking_stops_at_the_cabin_bounds)
{
    struct row {
        float yaw, speed, x, z;
    };
    // Yaw 0 walks toward the display (+z), -90 toward the console wall (+x).
    const row rows[] = {
        {0, 5000, 0, CABIN_FRONT_Z},
        {180, 9000, 0, CABIN_BACK_Z},
        {-90, 9000, CABIN_HALF_WIDTH, -500},
        {90, 9000, -CABIN_HALF_WIDTH, -500},
    };
    for (const row& r : rows) {
        // Each row starts again from (0, -500), so the clamp, not the previous row's end point,
        // decides where the walk stops.
        observer_x = 0;
        observer_z = -500;
        observer_yaw = r.yaw;
        observer_speed = r.speed;
        move_observer();
        EXPECT_NEAR(observer_x, r.x, 0.01) << r.yaw;
        EXPECT_NEAR(observer_z, r.z, 0.01) << r.yaw;
    }
    // One move divides the speed by 1.25, so the last row's 9000 becomes 7200.
    EXPECT_NEAR(observer_speed, 9000 / 1.25, 0.01);
}

TEST_F(observer, rates_damp_and_the_pitch_stops_at_its_limits)
{
    observer_pitch = 89;
    observer_pitch_rate = 3;
    move_observer();
    // 89 + 3 would reach 92, so the pitch is held at 89.9 and its rate is zeroed.
    EXPECT_FLOAT_EQ(observer_pitch, 89.9f);
    EXPECT_EQ(observer_pitch_rate, 0);
    // The floats nearest 89.9 and -89.9 lie just beyond the limits: a step
    // that lands exactly on one is past it, and its rate stops (0.5 / 1.5
    // would otherwise go on).
    for (float limit : {89.9f, -89.9f}) {
        const float step = limit > 0 ? 0.5f : -0.5f;
        observer_pitch = limit - step;
        observer_pitch_rate = step;
        move_observer();
        EXPECT_EQ(observer_pitch, limit);
        EXPECT_EQ(observer_pitch_rate, 0) << limit;
    }
    observer_yaw = 179;
    observer_yaw_rate = 3;
    move_observer();
    // 179 + 3 = 182 wraps by 360 to -178, and the rate, divided by 1.5, falls from 3 to 2.
    EXPECT_FLOAT_EQ(observer_yaw, 182 - 360);
    EXPECT_FLOAT_EQ(observer_yaw_rate, 2);
    observer_yaw_rate = 0.3f;
    move_observer();
    EXPECT_EQ(observer_yaw_rate, 0);  // 0.2 is below 0.25
}

TEST_F(observer, a_brisk_drag_levels_the_view_and_the_right_button_sidesteps)
{
    observer_pitch = 30;
    headless_mouse(0, 6, 10, 0);
    read_observer_mouse();
    EXPECT_FLOAT_EQ(observer_pitch_rate, -5);
    EXPECT_FLOAT_EQ(observer_speed, -30);
    EXPECT_FLOAT_EQ(observer_yaw_rate, -2);

    // With the rates cleared, a right-button drag must feed only the sidestep and the pitch rate,
    // leaving speed and yaw rate at zero.
    observer_pitch_rate = observer_speed = observer_yaw_rate = 0;
    headless_mouse(0, 4, 16, MOUSE_RIGHT);
    read_observer_mouse();
    EXPECT_FLOAT_EQ(observer_sidestep, 12);
    EXPECT_FLOAT_EQ(observer_pitch_rate, -2);
    EXPECT_EQ(observer_speed, 0);
    EXPECT_EQ(observer_yaw_rate, 0);
}

TEST_F(observer, double_click_timing_eight_ticks_yes_nine_no)
{
    for (int32_t gap : {8, 9}) {
        right_press_tick = 0;
        double_click_pending = 0;
        on_roof = 1;  // keeps any walk from starting
        // Advancing 100 ticks keeps the first press well clear of the reset press tick of 0.
        headless_advance_ticks(100);
        previous_mouse_buttons = 0;
        mouse_buttons = MOUSE_RIGHT;
        observer_clicks();
        const int32_t first = plat_tick_count();
        EXPECT_EQ(right_press_tick, first);
        headless_advance_ticks(gap);
        previous_mouse_buttons = 0;
        observer_clicks();
        // A second press 8 ticks later is a double click and keeps the first tick. After 9 ticks
        // it counts as a new single press at the later tick.
        EXPECT_EQ(double_click_pending, gap == 8) << gap;
        EXPECT_EQ(right_press_tick, gap == 8 ? first : first + gap) << gap;
    }
}

TEST_F(observer, a_double_click_on_the_roof_waits_for_the_cabin)
{
    double_click_pending = 1;
    double_click_yaw = -90;
    observer_x = 1000;
    observer_z = -2000;
    on_roof = 1;
    observer_clicks();
    // On the roof, the pending double click neither moves the observer nor is consumed.
    EXPECT_EQ(observer_x, 1000);
    EXPECT_EQ(double_click_pending, 1);
    on_roof = 0;
    capsule_away = 1;
    observer_clicks();
    // It also waits while the capsule is away.
    EXPECT_EQ(observer_x, 1000);
    capsule_away = 0;
    observer_clicks();
    // dx = 1000 - 2900: a quarter of the way.
    EXPECT_FLOAT_EQ(observer_x, 1000 + 0.25f * 1900);
    EXPECT_FLOAT_EQ(observer_z, -2000 + 0.25f * 60);
}

TEST_F(observer, double_clicks_confirm_picks)
{
    double_click_pending = 1;
    local_pick_pending = 1;
    local_target = -1;
    observer_clicks();
    // Confirming a local pick with target -1 reports no target and clears both flags.
    EXPECT_STREQ(status_line_long, "NO TARGET");
    EXPECT_EQ(local_pick_pending, 0);
    EXPECT_EQ(double_click_pending, 0);

    double_click_pending = 1;
    remote_pick_pending = 1;
    remote_target_x = 1000;
    remote_target_y = 2000;
    remote_target_z = 3000;
    observer_clicks();
    EXPECT_STREQ(status_line_long, "TGT FIXED");
    // Confirming a remote pick fixes a target of kind 1 at the picked point.
    EXPECT_EQ(remote_target_kind, 1);
    EXPECT_EQ(remote_pick_pending, 0);
}

} // namespace
