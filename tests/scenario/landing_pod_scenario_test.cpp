// Whole visits with the pod or the lander, frame by frame through the
// surface frame: the landing, parking, walking away and back, being pulled
// in and leaving for the stardrifter, in the program with both styles (by
// the stored option) and in the programs with one style fixed (whatever is
// stored).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/build_variant.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "platform/headless.h"
#include "surface/landing_pod.h"
#include "surface/surface_file.h"
#include "surface/surface_mode_fixture.h"

namespace {

struct style_case {
    const char* name;
    build_lander build;
    uint8_t stored;
    bool flies;
};

const style_case style_cases[] = {
    {"kestro_original", build_lander::chosen, 0, false},
    {"kestro_flying", build_lander::chosen, 1, true},
    {"kestro_no", build_lander::original, 0, false},
    {"kestro_no_with_flying_stored", build_lander::original, 1, false},
    {"kestro_nf", build_lander::flying, 1, true},
    {"kestro_nf_with_original_stored", build_lander::flying, 0, true},
};

struct pod_visit : surface_fixture {
    void SetUp() override
    {
        surface_fixture::SetUp();
        std::memset(palette_shadow, 63, sizeof palette_shadow);
        pod_parked = 0;
        // The clock as the main loop leaves it; the sun stays put (the
        // headless clock stands still).
        clock_calls_this_second = clock_calls_last_second = 1;
        clock_last_second = 0;
        update_game_time();
        moving_sun = 0;
    }
    void TearDown() override { build_variant = {"kestro", build_temperature::chosen, build_lander::chosen}; }

    static double distance_to_pod()
    {
        const double dx = observer_x - pod_world_x(), dy = observer_y - pod_height, dz = observer_z - pod_world_z();
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Frames until the condition holds or the pass ends; false when it did
    // not hold within limit frames.
    template <typename F>
    static bool frames_until(F done, int limit)
    {
        for (int f = 0; f < limit; ++f) {
            if (done())
                return true;
            if (surface_visit.pass_over)
                return false;
            surface_frame();
        }
        return done();
    }
    static void run_frames(int n)
    {
        for (int f = 0; f < n && !surface_visit.pass_over; ++f)
            surface_frame();
    }
    static void turn_around()
    {
        observer_yaw += 180;
        if (observer_yaw > 180)
            observer_yaw -= 360;
    }
    // Walks 1600 away from the pod (arming it) and back until pulled in.
    static void walk_away_and_back()
    {
        cruise_speed = 50;
        ASSERT_TRUE(frames_until([] { return distance_to_pod() > 2500; }, 400));
        EXPECT_EQ(surface_visit.boarding_armed, 1);
        EXPECT_EQ(surface_visit.boarding_step, 0);
        cruise_speed = 0;
        ASSERT_TRUE(frames_until([] { return observer_speed == 0; }, 100));
        turn_around();
        cruise_speed = 50;
        ASSERT_TRUE(frames_until([] { return surface_visit.boarding_step == 1; }, 400));
        cruise_speed = 0;
        EXPECT_LT(distance_to_pod(), 1600 * 0.875 + 1);
        // Pulled by an eighth of the way a frame, and no walking of one's own.
        const double before = distance_to_pod();
        surface_frame();
        EXPECT_NEAR(distance_to_pod(), before * 0.875, before * 0.02 + 2);
    }
};

struct pod_visit_by_style : pod_visit, ::testing::WithParamInterface<style_case> {};

TEST_P(pod_visit_by_style, land_park_walk_away_and_back_be_pulled_in_and_leave)
{
    const style_case& c = GetParam();
    build_variant.lander = c.build;
    flying_lander = c.stored;
    stardrifter_x = 11;
    stardrifter_y = 22;
    stardrifter_z = 33;
    starfield_amplifier = 1;
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    // No slope push-back: the walk keeps its pace over the hills.
    hud_gravity_target = 0;

    // The landing.
    ASSERT_TRUE(frames_until([] { return pod_parked == 1; }, 1500));
    if (c.flies) {
        // Settled without a bounce; the post-landing countdown from 180.
        EXPECT_EQ(surface_visit.bounce_count, 0);
        EXPECT_EQ(departure_counter, 180);
        EXPECT_EQ(surface_visit.boarding_step, -2);
    } else {
        // The arrival at 5000 a frame bounced at least once.
        EXPECT_GE(surface_visit.bounce_count, 1);
        EXPECT_EQ(departure_counter, 0);
        EXPECT_EQ(surface_visit.boarding_step, 0);
    }
    EXPECT_EQ(observer_y, surface_visit.ground_y);
    EXPECT_EQ(pod_height, static_cast<int32_t>(std::trunc(observer_y)));
    EXPECT_LT(distance_to_pod(), 1);
    // Standing by the pod does not pull the player in: it is not armed.
    run_frames(5);
    EXPECT_EQ(surface_visit.boarding_armed, 0);
    EXPECT_EQ(surface_visit.boarding_step, c.flies ? -2 : 0);
    // The countdown ends before the walk (90 frames from 180).
    ASSERT_TRUE(frames_until([] { return surface_visit.boarding_step == 0; }, 100));

    walk_away_and_back();
    ASSERT_EQ(surface_visit.pass_over, 0);

    // Aboard once the counter passes 32.
    ASSERT_TRUE(frames_until([] { return pod_parked == 0; }, 40));
    EXPECT_EQ(lander_state, 1);
    EXPECT_EQ(surface_visit.boarding_armed, 2);
    if (c.flies) {
        // 'A' hovers on the way up, then 'Q' goes on.
        call_pod_or_hover();
        run_frames(60);
        EXPECT_EQ(lander_state, 0);
        EXPECT_EQ(surface_visit.pass_over, 0);
    }
    leave_for_stardrifter();
    EXPECT_EQ(departure_counter, 33);
    // Gone within 250 frames (falling pod: the counter passes 250; lander:
    // 473040 above the ground).
    run_frames(300);
    ASSERT_EQ(surface_visit.pass_over, 1);
    EXPECT_EQ(surface_visit.pass_kind, surface_pass::first_entry);
    if (c.flies) {
        EXPECT_LT(observer_y, surface_visit.ground_y - 473040);
    } else {
        EXPECT_EQ(departure_counter, 251);
    }

    // Back in space.
    end_area_pass();
    restore_space_after_surface();
    EXPECT_EQ(observer_x, 0.0f);
    EXPECT_EQ(observer_y, 0.0f);
    EXPECT_EQ(observer_z, -3100.0f);
    EXPECT_EQ(observer_speed, 100.0f);
    EXPECT_EQ(observer_sidestep, 0.0f);
    EXPECT_EQ(starfield_amplifier, 1);
    EXPECT_EQ(map_pair_key, static_cast<int16_t>(53191 - 65536));
    body_position(planet);
    EXPECT_DOUBLE_EQ(stardrifter_x, body_pos_x);
    EXPECT_DOUBLE_EQ(stardrifter_z, body_pos_z);
    // The stored option is left as it was.
    EXPECT_EQ(flying_lander, c.stored);
}

INSTANTIATE_TEST_SUITE_P(styles, pod_visit_by_style, ::testing::ValuesIn(style_cases),
                         [](const ::testing::TestParamInfo<style_case>& i) { return std::string(i.param.name); });

TEST_F(pod_visit, a_resumed_visit_needs_the_walk_away_before_the_pod_pulls)
{
    // Standing 500 from the pod, as the position file left it.
    // Looking toward +x, away from the pod.
    write_position_file(position_record(100 * 16384 + 500, 0, 100 * 16384, -90));
    surface_resume = 1;
    flying_lander = 0;
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    hud_gravity_target = 0;
    ASSERT_EQ(pod_parked, 1);
    run_frames(30);
    EXPECT_EQ(surface_visit.boarding_armed, 0);
    EXPECT_EQ(surface_visit.boarding_step, 0);
    EXPECT_EQ(pod_parked, 1);
    walk_away_and_back();
}

// The observer and the pod stay on the area's heightmap whatever the
// player does with the craft.
void expect_inside_the_area(int frame)
{
    EXPECT_GE(observer_x, 0.0f) << frame;
    EXPECT_LT(observer_x, 3276800.0f) << frame;
    EXPECT_GE(observer_z, 0.0f) << frame;
    EXPECT_LT(observer_z, 3276800.0f) << frame;
    EXPECT_TRUE(std::isfinite(observer_y)) << frame;
    for (int k = 0; k < 2; ++k) {
        EXPECT_GE(pod_position[k], 0) << frame;
        EXPECT_LT(pod_position[k], 200) << frame;
        EXPECT_GE(pod_position[k + 2], 0) << frame;
        EXPECT_LT(pod_position[k + 2], 16384) << frame;
    }
}

// Frames through edge crossings (each a new area) until the visit ends or
// the frames run out; true when the visit ended by leaving.
bool frames_across_areas(int limit, int& crossings, void (*each)(int))
{
    for (int f = 0; f < limit; ++f) {
        if (each)
            each(f);
        surface_frame();
        expect_inside_the_area(f);
        if (!surface_visit.pass_over)
            continue;
        if (surface_visit.pass_kind != surface_pass::edge_crossing)
            return true;
        ++crossings;
        end_area_pass();
        set_up_area();
        hud_gravity_target = 0;
        expect_inside_the_area(f);
    }
    return false;
}

TEST_F(pod_visit, cruising_at_500_on_the_falling_pod_and_leaving_while_it_falls_stay_inside_the_area)
{
    flying_lander = 0;
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    hud_gravity_target = 0;
    // The falling pod is not damped: 500 more a frame, every frame.
    cruise_speed = 500;
    int crossings = 0;
    EXPECT_FALSE(frames_across_areas(100, crossings, nullptr));
    EXPECT_GE(crossings, 1);
    // 'Q' while still in the air (the crossing leaves it 30000 up).
    crossings = 0;
    ASSERT_EQ(pod_parked, 0);
    leave_for_stardrifter();
    EXPECT_TRUE(frames_across_areas(400, crossings, nullptr));
    cruise_speed = 0;
}

TEST_F(pod_visit, a_pod_called_to_a_corner_and_a_pull_over_the_edge_stay_inside_the_area)
{
    flying_lander = 0;
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    hud_gravity_target = 0;
    // Parked at the centre, the player in a corner just inside both edges.
    ASSERT_TRUE(frames_until([] { return pod_parked == 1; }, 400));
    observer_x = observer_z = 1638400 + 1299000;
    call_pod_or_hover();
    int crossings = 0;
    for (int f = 0; f < 600 && pod_motion != 0; ++f) {
        // Kept unarmed, so that the pod only lands beside the player.
        surface_visit.boarding_armed = 0;
        surface_frame();
        expect_inside_the_area(f);
        ASSERT_EQ(surface_visit.pass_over, 0);
    }
    EXPECT_EQ(pod_motion, 0);
    const double dx = observer_x - pod_world_x(), dz = observer_z - pod_world_z();
    EXPECT_LT(std::sqrt(dx * dx + dz * dz), 2048);

    // The pod put beyond the east edge, the player armed beside it: the pull
    // carries the player over the edge into the next area, where the
    // departure goes on.
    observer_x = 1638400 + 1299900;
    observer_z = 1638400;
    surface_visit.ground_y = surface_height_at(static_cast<int32_t>(observer_x), static_cast<int32_t>(observer_z));
    observer_y = surface_visit.ground_y;
    set_pod_place(1638400 + 1301000, 1638400);
    pod_height = static_cast<int32_t>(observer_y);
    pod_motion = 0;
    surface_visit.boarding_armed = 1;
    surface_visit.boarding_step = 0;
    departure_counter = 0;
    ASSERT_EQ(pod_parked, 1);
    const int16_t longitude = landing_longitude;
    EXPECT_TRUE(frames_across_areas(400, crossings, nullptr));
    EXPECT_EQ(crossings, 1);
    EXPECT_EQ(landing_longitude, (longitude + 1) % 360);
}

} // namespace
