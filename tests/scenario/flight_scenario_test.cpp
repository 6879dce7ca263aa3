// Flights frame by frame through the whole loop in space, with the status
// line and the globals as the oracles: to a star near the start, into its
// system, up to one of its planets, and to a bare point where the ship is;
// and what the status line shows while a planet is picked and approached by
// the keys, where each message holds it for its weight in frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/status_line.h"
#include "flight/vimana_flight.h"
#include "galaxy/orbits.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "support/space_fixture.h"
#include "support/star_near_start.h"

namespace {

// A key read so many frames after the message before it, and what the
// status line shows then.
struct key_timing {
    int frame;
    const char* shown;
};

struct flight_scenario : space_fixture {
    void TearDown() override
    {
        vimana_active = 0;
        fine_approach = 0;
        local_vimana_state = 0;
        arrival_system_pending = 0;
        remote_target_kind = 0;
        local_target = -1;
        local_target_reached = 0;
        remote_target_reached = 0;
        // The star system generated here is not left to later tests.
        nearstar_planet_count = nearstar_body_count = 0;
        body_type = {};
        body_parent = {};
        body_moon_number = {};
        body_radius = {};
        body_orbit_radius = {};
        body_orbit_angle = {};
        body_orbit_tilt = {};
        body_orbit_squash = {};
        body_ring_radius = {};
        body_ring_tilt = {};
        body_seed = {};
        body_rotation_period = {};
        body_rotation = {};
        body_night_start = {};
        body_night_end = {};
    }
    // Runs frames until done() or the bound; gives the status texts in the
    // order they first showed. Each frame's own text is read: the standing
    // priority is cleared first, so that a refill's "FCS: READY" does not
    // hide the flight's states for a hundred frames.
    template <typename Done>
    std::vector<std::string> fly(int bound, Done done, int& frames)
    {
        std::vector<std::string> seen;
        for (frames = 0; frames < bound && !done(); ++frames) {
            status_line_priority = 0;
            run(1);
            if (seen.empty() || seen.back() != status_line_long)
                seen.push_back(status_line_long);
        }
        return seen;
    }
    static bool in_order(const std::vector<std::string>& seen, const std::vector<std::string>& wanted)
    {
        size_t at = 0;
        for (const std::string& s : seen)
            if (at < wanted.size() && s == wanted[at])
                ++at;
        return at == wanted.size();
    }
    // Flies to the star picked near the start as the drive starts a flight;
    // the states the status line showed on the way.
    std::vector<std::string> fly_to_remote_star(int& frames)
    {
        arrival_system_pending = 1;
        remote_target_reached = 0;
        vimana_active = 1;
        status_line_priority = 0;
        return fly(3000, [] { return vimana_active == 0; }, frames);
    }
    // In the system of the star near the start, arrived and with planets.
    void arrive_at_star_near_start()
    {
        ASSERT_TRUE(pick_star_near_start());
        int frames = 0;
        fly_to_remote_star(frames);
        ASSERT_EQ(remote_target_reached, 1);
        ASSERT_GT(nearstar_planet_count, 0);
    }
    // One frame whose keyboard step reads the key.
    void frame_with_key(uint8_t code)
    {
        headless_key(static_cast<int32_t>(plat_tick_count()) + 1, code);
        run(1);
    }
    // L, the planet's number and Enter, one frame each, from a clear status
    // line; the last frame is the one that fixed the planet.
    void pick_planet_by_keys(uint8_t number)
    {
        status_line_priority = 0;
        frame_with_key('l');
        frame_with_key(number);
        frame_with_key(KEY_ENTER);
    }
    static double distance_to_local_target()
    {
        body_position(local_target);
        return stardrifter_distance_to(body_pos_x, body_pos_y, body_pos_z);
    }
    static bool approach_stage_shown()
    {
        const std::string s = status_line_long;
        return s == "WARMING UP" || s == "IGNITION" || s == "APPROACH";
    }
};

TEST_F(flight_scenario, a_flight_to_a_star_runs_through_its_states_and_approaches_a_planet)
{
    ASSERT_TRUE(pick_star_near_start());
    const double start_distance = stardrifter_distance_to(remote_target_x, remote_target_y, remote_target_z);
    ASSERT_GT(start_distance, 20000);
    int frames = 0;
    const auto seen = fly_to_remote_star(frames);
    EXPECT_LT(frames, 3000);
    EXPECT_TRUE(in_order(seen, {"CHARGING", "IGNITION", "DRIVING", "LINKING", "PARKING", "CALIBRATED"}))
        << ::testing::PrintToString(seen);
    EXPECT_EQ(remote_target_reached, 1);
    // Stopped outside the star, at most 44 radii off, and in its system.
    const double d = stardrifter_distance_to(remote_target_x, remote_target_y, remote_target_z);
    EXPECT_LT(d, 44 * remote_star_radius);
    EXPECT_EQ(arrival_system_pending, 0);
    EXPECT_EQ(nearstar_x, remote_target_x);
    ASSERT_GT(nearstar_planet_count, 0);

    // The fine approach to the outermost planet, as the drive starts one
    // (the system is small: no hop is needed).
    const int8_t planet = static_cast<int8_t>(nearstar_planet_count - 1);
    local_target = planet;
    fix_local_target();
    fine_approach = 1;
    local_target_reached = 0;
    drive_tracking_mode = 1;
    const auto approach = fly(5000, [] { return fine_approach == 0; }, frames);
    EXPECT_LT(frames, 5000);
    EXPECT_TRUE(in_order(approach, {"WARMING UP", "APPROACH", "STANDBY"})) << ::testing::PrintToString(approach);
    EXPECT_EQ(local_target_reached, 1);
    EXPECT_EQ(local_target, planet);
    body_position(planet);
    EXPECT_LT(stardrifter_distance_to(body_pos_x, body_pos_y, body_pos_z), 2 * body_radius[planet]);

    // Then tracking holds the ship 1.8 radii out (fixed-point chase).
    status_line_priority = 0;
    run(200);
    EXPECT_STREQ(status_line_long, "TRACKING");
    body_position(planet);
    const double r = std::sqrt((stardrifter_x - body_pos_x) * (stardrifter_x - body_pos_x) +
                               (stardrifter_y - body_pos_y) * (stardrifter_y - body_pos_y) +
                               (stardrifter_z - body_pos_z) * (stardrifter_z - body_pos_z));
    EXPECT_NEAR(r, 1.8 * body_radius[planet], 0.01 * body_radius[planet]);
}

// "TGT FIXED" weighs 105 and loses one a frame before the keys are read:
// n frames after the Enter it stands at 105 - n, so "CONFIRM" (50) is refused
// up to the 54th frame and shown from the 55th, while the approach starts
// either way. The approach's stages weigh nothing and show from the 106th.
TEST_F(flight_scenario, l_soon_after_the_planet_is_fixed_approaches_under_tgt_fixed)
{
    ASSERT_NO_FATAL_FAILURE(arrive_at_star_near_start());
    const double x = stardrifter_x, y = stardrifter_y, z = stardrifter_z;
    // Frames after the Enter's frame.
    const key_timing cases[] = {{54, "TGT FIXED"}, {55, "CONFIRM"}};
    for (const key_timing& c : cases) {
        SCOPED_TRACE(c.frame);
        stardrifter_x = x, stardrifter_y = y, stardrifter_z = z;
        local_target = -1;
        local_target_reached = 0;
        fine_approach = 0;
        pick_planet_by_keys('1');
        ASSERT_EQ(local_target, 0);
        ASSERT_STREQ(status_line_long, "TGT FIXED");
        run(c.frame - 1);
        frame_with_key('l');
        EXPECT_EQ(fine_approach, 1);
        EXPECT_STREQ(status_line_long, c.shown);
        for (int n = c.frame + 1; n <= 105; ++n) {
            run(1);
            ASSERT_STREQ(status_line_long, c.shown) << n;
        }
        run(1);
        EXPECT_TRUE(approach_stage_shown()) << status_line_long;
    }
}

// A digit typed while L picks weighs 100: an Esc up to 49 frames after it
// cancels the pick, but its "CANCELLED" (50) is refused and the digit stays
// until another message comes; from the 50th frame on "CANCELLED" shows.
TEST_F(flight_scenario, esc_soon_after_a_digit_cancels_the_pick_and_leaves_the_digit_shown)
{
    ASSERT_NO_FATAL_FAILURE(arrive_at_star_near_start());
    // Frames after the digit's frame.
    const key_timing cases[] = {{49, "1"}, {50, "CANCELLED"}};
    for (const key_timing& c : cases) {
        SCOPED_TRACE(c.frame);
        status_line_priority = 0;
        frame_with_key('l');
        ASSERT_EQ(local_pick_pending, 1);
        frame_with_key('1');
        ASSERT_STREQ(status_line_long, "1");
        run(c.frame - 1);
        frame_with_key(KEY_ESC);
        EXPECT_EQ(local_pick_pending, 0);
        EXPECT_EQ(local_target, -1);
        EXPECT_STREQ(status_line_long, c.shown);
        // Nothing else speaks here: the line keeps what it shows.
        run(300);
        EXPECT_STREQ(status_line_long, c.shown);
    }
}

// V is taken as a request; the approach's warm-up (the ship not yet a
// hundred-thousandth of the way closer) drops it without a word. Once the
// warm-up is over V jumps: "VIMANA", and within 2R + 2000 of the planet the
// jump ends by fixing it anew, "TGT FIXED", with the approach still on.
TEST_F(flight_scenario, v_in_the_warm_up_is_dropped_and_after_it_jumps_and_fixes_the_planet_anew)
{
    ASSERT_NO_FATAL_FAILURE(arrive_at_star_near_start());
    // Far enough from the first planet for a jump.
    body_position(0);
    stardrifter_x = body_pos_x;
    stardrifter_y = body_pos_y;
    stardrifter_z = body_pos_z + 60000;
    pick_planet_by_keys('1');
    ASSERT_EQ(local_target, 0);
    const double fixed_at = distance_to_local_target();
    run(60);
    frame_with_key('l');
    ASSERT_EQ(fine_approach, 1);
    frame_with_key('v');
    EXPECT_EQ(local_vimana_state, 2);
    ASSERT_GT(distance_to_local_target(), 0.99999 * fixed_at);
    run(1);
    EXPECT_EQ(local_vimana_state, 0);
    EXPECT_EQ(vimana_active, 0);
    // Until the warm-up is over.
    const auto warmed_up = [] {
        return std::string(status_line_long) == "IGNITION" || std::string(status_line_long) == "APPROACH";
    };
    std::vector<std::string> seen;
    for (int n = 0; n < 3000 && !warmed_up(); ++n) {
        run(1);
        seen.push_back(status_line_long);
    }
    ASSERT_TRUE(warmed_up()) << status_line_long;
    EXPECT_TRUE(in_order(seen, {"WARMING UP"}));
    EXPECT_FALSE(in_order(seen, {"VIMANA"}));
    EXPECT_EQ(vimana_active, 0);

    frame_with_key('v');
    run(1);
    EXPECT_STREQ(status_line_long, "VIMANA");
    EXPECT_EQ(local_vimana_state, 1);
    EXPECT_EQ(vimana_active, 1);
    for (int n = 0; n < 3000 && local_vimana_state != 0; ++n)
        run(1);
    ASSERT_EQ(local_vimana_state, 0);
    EXPECT_STREQ(status_line_long, "TGT FIXED");
    EXPECT_EQ(vimana_active, 0);
    EXPECT_EQ(fine_approach, 1);
    EXPECT_LT(distance_to_local_target(), 2 * body_radius[0] + 2000);
    EXPECT_GT(distance_to_local_target(), 2 * body_radius[0]);
}

TEST_F(flight_scenario, a_direct_target_at_the_ships_own_position_is_reached_and_esc_then_leaves)
{
    remote_target_x = stardrifter_x;
    remote_target_y = stardrifter_y;
    remote_target_z = stardrifter_z;
    remote_cell_x = remote_cell_y = remote_cell_z = 0;
    fix_remote_target();
    remote_target_kind = -1;
    vimana_active = 1;
    status_line_priority = 0;
    int frames = 0;
    const auto seen = fly(2000, [] { return vimana_active == 0; }, frames);
    EXPECT_LT(frames, 2000);
    EXPECT_TRUE(in_order(seen, {"ALIGNING", "CALIBRATED"})) << ::testing::PrintToString(seen);
    headless_key(static_cast<int32_t>(plat_tick_count()) + 1, KEY_ESC);
    EXPECT_EQ(run(1), space_frame_result::leave);
}

} // namespace
