// Flights frame by frame through the whole loop in space, with the status
// line and the globals as the oracles: to a star near the start, into its
// system, up to one of its planets, and to a bare point where the ship is.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/status_line.h"
#include "flight/vimana_flight.h"
#include "galaxy/orbits.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "support/space_fixture.h"
#include "support/star_near_start.h"

namespace {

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
};

TEST_F(flight_scenario, a_flight_to_a_star_runs_through_its_states_and_approaches_a_planet)
{
    ASSERT_TRUE(pick_star_near_start());
    const double start_distance = stardrifter_distance_to(remote_target_x, remote_target_y, remote_target_z);
    ASSERT_GT(start_distance, 20000);
    // As the drive starts a flight.
    arrival_system_pending = 1;
    remote_target_reached = 0;
    vimana_active = 1;
    status_line_priority = 0;
    int frames = 0;
    const auto seen = fly(3000, [] { return vimana_active == 0; }, frames);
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
