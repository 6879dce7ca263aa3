// Choosing a body by pointing at it, and preparing a landing site on it:
// the maps come fresh from the generator, nothing reaches the screen or the
// DAC, and the site's values are read off the unmarked map.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "flight/flight_fixture.h"
#include "galaxy/map_stamps.h"
#include "galaxy/orbits.h"
#include "galaxy/surface_map.h"

namespace {

struct landing_site : flight_fixture {
    void SetUp() override
    {
        flight_fixture::SetUp();
        // The preparation reads the clock itself; the other cases keep game
        // time 0, where every body sits where its orbit starts.
        headless_set_clock({2001, 3, 14, 15, 9, 26});
    }
    // The map the generator makes for a body now, without a palette.
    static std::vector<uint8_t> fresh_map(int16_t body)
    {
        std::vector<uint8_t> saved(planet_map, planet_map + MAP_CELLS);
        body_position(body);
        generate_surface_map(body, body_type[body], body_map_seed(body), MAP_NO_PALETTE);
        std::vector<uint8_t> made(planet_map, planet_map + MAP_CELLS);
        std::memcpy(planet_map, saved.data(), saved.size());
        return made;
    }
};

TEST_F(landing_site, pointing_at_a_planet_makes_it_the_local_target)
{
    // Planets 60 degrees either side of the view from the nearstar. The
    // view direction for camera yaw Y is (-sin Y, 0, cos Y), and the camera
    // yaw is the observer's plus 180.
    add_planet(1000, 60 * 0.017453292519943295, 0.01);
    add_planet(1000, -60 * 0.017453292519943295, 0.01);
    struct {
        float observer_yaw;
        int8_t picked;
    } cases[] = {{120, 0}, {240, 1}};
    for (const auto& c : cases) {
        observer_yaw = c.observer_yaw;
        put_ship(0, 0, 0);
        local_pick_pending = 1;
        draw_planets();
        EXPECT_EQ(local_target, c.picked);
    }
}

TEST_F(landing_site, preparation_draws_nothing_and_derives_the_site_from_the_fresh_map)
{
    const int16_t target = add_planet(1000, 0.4, 0.5, 1);
    add_planet(5000, 1.0, 0.5, 4);
    local_target = target;
    landing_longitude = 100;
    landing_latitude = 60;
    cloud_filter = 1;
    terrain_filter = 1;
    put_ship(0, 0, -20000);
    fill_frame(64);
    const size_t uploads = headless_dac_uploads().size();

    prepare_landing_site(1);

    EXPECT_NE(game_time, 0);
    EXPECT_EQ(pixels_other_than(64), 0);
    EXPECT_EQ(headless_dac_uploads().size(), uploads);
    EXPECT_EQ(no_draw_mode, 0);
    EXPECT_EQ(landing_site_set, 0);
    EXPECT_EQ(cloud_filter, 0);
    EXPECT_EQ(terrain_filter, 0);

    // The ship sits at the body's centre, the nearest body; the second
    // planet's map waits until it comes within 25 radii.
    body_position(target);
    EXPECT_EQ(stardrifter_x, body_pos_x);
    EXPECT_EQ(stardrifter_z, body_pos_z);
    EXPECT_EQ(map_pair_key, target * 80 - 1);
    EXPECT_EQ(map_rebuild_a, -1);
    EXPECT_EQ(map_rebuild_b, 1);
    EXPECT_GT(body_rotation_period[target], 0);

    // The cross is gone again and the values come from the map as made.
    const std::vector<uint8_t> made = fresh_map(target);
    EXPECT_EQ(std::memcmp(planet_map, made.data(), made.size()), 0);
    const int32_t site = 60 * 360 + 100;
    EXPECT_EQ(landing_map_value, made[site]);
    EXPECT_FLOAT_EQ(landing_humidity, std::min(cloud_layer()[site / 2] * 0.25f, 5.0f));
    const int16_t ns = body_night_start[target], ne = body_night_end[target];
    const bool night = ns <= ne ? (ns <= 100 && 100 < ne) : (100 >= ns || 100 < ne);
    EXPECT_EQ(landing_night, night ? 1 : 0);
}

TEST_F(landing_site, without_a_local_target_nothing_is_prepared_and_the_caller_is_told)
{
    ASSERT_EQ(0, chdir(tree.path("bin").c_str()));  // the debug log lands in the tree
    add_planet(1000, 0, 0.5);
    local_target = -1;
    put_ship(1, 2, 3);
    EXPECT_FALSE(prepare_landing_site(1));
    EXPECT_EQ(stardrifter_x, 1);
    EXPECT_EQ(no_draw_mode, 0);
    local_target = 5;   // beyond the system's bodies
    EXPECT_FALSE(prepare_landing_site(1));
    EXPECT_EQ(stardrifter_z, 3);
    EXPECT_EQ(tree.read("ZEBdebug.log"), "landing site not prepared: no body -1 in the system\r\n"
                                         "landing site not prepared: no body 5 in the system\r\n");
    local_target = 0;
    EXPECT_TRUE(prepare_landing_site(1));
}

TEST_F(landing_site, a_pending_pick_does_not_move_the_landing_to_another_body)
{
    // At game time 0 the far planet lies straight ahead of the view from
    // the target's centre (both on the +z axis), where a pick would take it.
    headless_set_clock({1984, 1, 1, 0, 0, 0});
    add_planet(3000, 0, 0.5);
    const int16_t target = add_planet(1000, 0, 0.5);
    local_target = target;
    local_pick_pending = 1;
    fill_frame(64);
    ASSERT_TRUE(prepare_landing_site(1));
    EXPECT_EQ(local_target, target);
    EXPECT_NEAR(stardrifter_z, 1000, 0.01);
    EXPECT_EQ(pixels_other_than(64), 0);
    // The pick is still pending for the view in space.
    EXPECT_EQ(local_pick_pending, 1);
}

TEST_F(landing_site, two_planets_within_25_radii_both_get_their_maps_in_draw_order)
{
    add_planet(1000, 0, 10, 1);
    add_planet(1100, 0, 10, 7);
    // 40 from planet 0, 60 from planet 1: planet 1 is drawn first.
    put_ship(0, 0, 1040);
    draw_planets();
    EXPECT_EQ(map_rebuild_a, -1);
    EXPECT_EQ(map_rebuild_b, -1);
    EXPECT_GT(body_rotation_period[0], 0);
    EXPECT_GT(body_rotation_period[1], 0);
    // The nearer planet's map was made last and stays in the block.
    const std::vector<uint8_t> made = fresh_map(0);
    EXPECT_EQ(std::memcmp(planet_map, made.data(), made.size()), 0);
    EXPECT_NE(fresh_map(1), made);
}

} // namespace
