// The surface mode around its frame loop: the edge crossing, the area
// set-up's values, the moving sun, placement and the way back to space.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/model_store.h"
#include "engine/model_file.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/support_pack.h"
#include "galaxy/biomes.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "platform/platform.h"
#include "surface/surface_file.h"
#include "surface_fixture.h"
#include "surface_mode_fixture.h"

namespace {

struct surface_mode : surface_fixture {};

TEST_F(surface_mode, crossing_an_edge_addresses_the_neighbour_and_mirrors_observer_and_pod)
{
    constexpr float C = 1638400.0f;
    struct {
        const char* what;
        int16_t longitude, latitude;
        float x, z, yaw;
        uint8_t parked;
        int16_t new_longitude, new_latitude;
        float new_x, new_z, new_yaw;
        int32_t pod_cell_x, pod_cell_z, pod_offset_x, pod_offset_z;
        uint8_t motion;
    } cases[] = {
        // East from 359: 0.98 x 1300100 = 1274098 and 1.1 x 1300100 =
        // 1430110 behind the centre; the pod at 208290 = 12 x 16384 + 11682,
        // and at the observer's z, 1638400 = 100 x 16384.
        {"east at 359", 359, 60, C + 1300100, C, 30, 1, 0, 60, C - 1274098, C, 30, 12, 100, 11682, 0, 1},
        {"west at 0", 0, 60, C - 1300100, C + 5000, 30, 1, 359, 60, C + 1274098, C + 5000, 30, 187, 100, 4702,
         5000, 1},
        // North over the pole at 119: the latitude stays, the longitude
        // goes half round, the view turns and the observer stays on the
        // same edge; the pod lies beyond it at 3068510 = 187 x 16384 + 4702.
        {"over the pole at 119", 10, 119, C, C + 1300100, 30, 1, 190, 119, C, C + 1274098, -150, 100, 187, 0,
         4702, 1},
        {"over the pole at 1", 300, 1, C - 700, C - 1300100, -170, 1, 120, 1, C - 700, C - 1274098, 10, 99, 12,
         16384 - 700, 11682, 1},
        {"a corner", 50, 60, C + 1300100, C - 1300100, 0, 1, 51, 59, C - 1274098, C + 1274098, 0, 12, 187, 11682,
         4702, 1},
        // Aboard, the pod is not called.
        {"aboard", 359, 60, C + 1300100, C, 30, 0, 0, 60, C - 1274098, C, 30, 12, 100, 11682, 0, 0},
        // 26000 past, the mirror still lands inside: 0.98 x 1326000 =
        // 1299480; the pod at 1.1 x 1326000 = 1458600 behind the centre,
        // 179800 = 10 x 16384 + 15960.
        {"26000 past", 20, 60, C + 1326000, C, 0, 1, 21, 60, C - 1299480, C, 0, 10, 100, 15960, 0, 1},
        // 30000 past, 0.98 of it (1303400) would reach past the far edge:
        // the observer stops at that edge, 1300000 from the centre; the pod
        // at 1463000 behind, 175400 = 10 x 16384 + 11560.
        {"30000 past", 20, 60, C + 1330000, C, 0, 1, 21, 60, C - 1300000, C, 0, 10, 100, 11560, 0, 1},
        // A step that would mirror both off the heightmap: the observer at
        // the edge, the pod on the inner cells, from 16384 on.
        {"overshoot", 20, 60, C + 2000000, C, 0, 1, 21, 60, C - 1300000, C, 0, 1, 100, 0, 0, 1},
        // Far over the pole: back on the same edge, inside it; the pod at
        // 1.1 x 1400000 beyond the centre, 3178400 = 193 x 16384 + 16288.
        {"far over the pole", 10, 119, C, C + 1400000, 30, 1, 190, 119, C, C + 1300000, -150, 100, 193, 0,
         16288, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        landing_longitude = c.longitude;
        landing_latitude = c.latitude;
        observer_x = c.x;
        observer_z = c.z;
        observer_yaw = c.yaw;
        pod_parked = c.parked;
        pod_motion = 0;
        surface_resume = 1;
        surface_visit.pass_over = 0;
        ASSERT_TRUE(test_area_edge());
        EXPECT_EQ(landing_longitude, c.new_longitude);
        EXPECT_EQ(landing_latitude, c.new_latitude);
        EXPECT_NEAR(observer_x, c.new_x, 0.5);
        EXPECT_NEAR(observer_z, c.new_z, 0.5);
        EXPECT_FLOAT_EQ(observer_yaw, c.new_yaw);
        EXPECT_EQ(pod_position[0], c.pod_cell_x);
        EXPECT_EQ(pod_position[1], c.pod_cell_z);
        EXPECT_NEAR(pod_position[2], c.pod_offset_x, 1);
        EXPECT_NEAR(pod_position[3], c.pod_offset_z, 1);
        EXPECT_EQ(pod_motion, c.motion);
        EXPECT_EQ(surface_visit.pass_kind, surface_pass::edge_crossing);
        EXPECT_EQ(surface_visit.pass_over, 1);
        EXPECT_EQ(surface_resume, 0);
    }
}

TEST_F(surface_mode, a_crossing_mirrors_by_0_98_and_1_1_taken_in_double)
{
    // d past the east (or south) edge; the observer lands on
    // 1638400 - 0.98 d, stored as the nearest float, and the pod's place
    // 1638400 - 1.1 d is truncated.
    struct {
        float d, observer;
        int32_t pod_offset; // in cell 12, from 196608
    } cases[] = {
        // 0.98 d = 1274002.695: 364397.305, nearest float 364397.3125 (0.98f
        // in single precision rounds the product to 1274002.75: 364397.25).
        // 1.1 d = 1430003.025: 208396.975, truncated 208396 (1.1f in single
        // precision rounds the product to 1430003: 208397).
        {1300002.75f, 364397.3125f, 11788},
        // 0.98 d = 1274009.8: 364390.2, nearest float 364390.1875. 1.1 d =
        // 1430011 exactly (the double 1.1 is too close to 1.1 to move it):
        // 208389 (1.1f = 1.10000002384 gives 1430011.031: 208388).
        {1300010.0f, 364390.1875f, 11781},
    };
    for (const auto& c : cases) {
        for (bool along_x : {true, false}) {
            SCOPED_TRACE(std::to_string(c.d) + (along_x ? " x" : " z"));
            landing_longitude = 100;
            landing_latitude = 60;
            observer_x = along_x ? AREA_CENTRE + c.d : AREA_CENTRE;
            observer_z = along_x ? AREA_CENTRE : AREA_CENTRE + c.d;
            pod_parked = 1;
            surface_visit.pass_over = 0;
            ASSERT_TRUE(test_area_edge());
            EXPECT_EQ(along_x ? observer_x : observer_z, c.observer);
            EXPECT_EQ(pod_position[along_x ? 0 : 1], 12);
            EXPECT_EQ(pod_position[along_x ? 2 : 3], c.pod_offset);
        }
    }
}

TEST_F(surface_mode, inside_the_edges_nothing_is_crossed)
{
    for (float d : {-1300000.0f, 0.0f, 1300000.0f}) {
        observer_x = 1638400.0f + d;
        observer_z = 1638400.0f - d;
        EXPECT_FALSE(test_area_edge());
        EXPECT_EQ(surface_visit.pass_over, 0);
        EXPECT_EQ(landing_longitude, 100);
    }
}

TEST_F(surface_mode, the_sun_moves_on_no_sooner_than_twenty_seconds_after_the_entry)
{
    game_time = 5000;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    const double entry = game_time;
    const double due = surface_visit.reentry_time;
    // game_time + 20 + fast_random(63).
    EXPECT_GE(due, entry + 20);
    EXPECT_LE(due, entry + 83);

    surface_visit.fade_level = 67;
    surface_visit.crossfade_weight = -1;
    game_time = due;
    test_moving_sun();
    EXPECT_EQ(surface_visit.pass_over, 0);
    // While the fade-in or a cross-fade runs, the sun waits.
    game_time = due + 1;
    surface_visit.fade_level = 65;
    test_moving_sun();
    EXPECT_EQ(surface_visit.pass_over, 0);
    surface_visit.fade_level = 67;
    surface_visit.crossfade_weight = 3;
    test_moving_sun();
    EXPECT_EQ(surface_visit.pass_over, 0);
    surface_visit.crossfade_weight = -1;
    moving_sun = 0;
    test_moving_sun();
    EXPECT_EQ(surface_visit.pass_over, 0);
    moving_sun = 1;
    surface_resume = 1;
    test_moving_sun();
    EXPECT_EQ(surface_visit.pass_over, 1);
    EXPECT_EQ(surface_visit.pass_kind, surface_pass::moving_sun);
    EXPECT_EQ(surface_resume, 0);
}

// The seeds, the life level and the walkers, re-derived by hand from the
// seeding the area set-up describes.
TEST_F(surface_mode, area_seeds_life_and_walkers_follow_the_planet_and_the_site)
{
    body_type[planet] = 3;
    landing_terrain_level = 40;
    struct {
        int16_t longitude, latitude;
    } sites[] = {{100, 60}, {7, 3}, {250, 118}, {0, 110}};
    for (const auto& site : sites) {
        SCOPED_TRACE(site.latitude);
        landing_longitude = site.longitude;
        landing_latitude = site.latitude;
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();

        // (0.5 + 1000 + 0.4) x 4112, truncated.
        const int32_t base = static_cast<int32_t>(std::trunc((0.5 + 1000.0 + 0.4) * 4112));
        EXPECT_EQ(planet_seed_base, base);
        library_srand(static_cast<uint16_t>(base + site.longitude));
        const int16_t jitter = random_below(5);
        const double polar = std::abs(site.latitude - 60) * 1.5;
        const int32_t seed = (base % 15 + jitter + 25 < polar) ? base + 1 : base;
        EXPECT_EQ(planet_seed, seed);
        EXPECT_FLOAT_EQ(latitude_angle, static_cast<float>(polar));

        fast_srand(static_cast<uint32_t>(base));
        int32_t life = -4192, walkers = 0;
        for (int k = 0; k < 8; ++k)
            life += static_cast<int32_t>(fast_random(1023)) + 1;
        for (int k = 0; k < 8; ++k)
            walkers += static_cast<int32_t>(fast_random(1023)) + 1;
        int32_t expected_life = life > 0 ? std::min(life / 364, 20) : 0;
        if (expected_life > 0) {
            const int cut[15] = {0, 3, 1, 4, 4, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0};
            expected_life = std::max(0, expected_life - (terrain_type < 15 ? cut[terrain_type] : 0));
        }
        EXPECT_EQ(life_level, expected_life);
        const int16_t variant = walkers < 2048 ? 1 : walkers < 4096 ? 2 : walkers < 6144 ? 0 : 3;
        EXPECT_EQ(walker_variant, variant);
        if (variant == 0)
            EXPECT_FLOAT_EQ(walker_variant_scale, static_cast<float>((walkers - 4096) / 2048.0));
        else
            EXPECT_EQ(walker_variant_scale, 1.0f);
    }
}

TEST_F(surface_mode, polar_areas_of_a_felisian_planet_take_the_next_seed)
{
    body_type[planet] = 3;
    // At latitude 1 the polar angle is 88.5, beyond any (seed mod 15) + 29;
    // at the equator it is 0, below every threshold.
    const int32_t base = static_cast<int32_t>(std::trunc((0.5 + 1000.0 + 0.4) * 4112));
    landing_latitude = 1;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(planet_seed, base + 1);
    landing_latitude = 60;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(planet_seed, base);
    // Other planets never bump.
    body_type[planet] = 2;
    landing_latitude = 1;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(planet_seed, base);
}

TEST_F(surface_mode, the_sky_darkens_toward_the_zenith_and_by_half_at_night)
{
    // Type 2 takes its sky level from the night flag: 63 by day, 32 at
    // night (its sky is then covered in cloud noise).
    landing_sky_level = {40, 7};
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(landing_sky_level[0], 63);
    landing_night = 1;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(landing_sky_level[0], 32);

    // Type 8 keeps the level the planets view left and has no clouds:
    // every byte is 63, then row r of the upper 120 rows becomes
    // trunc(63 r / 120).
    body_type[planet] = 8;
    landing_night = 0;
    landing_sky_level = {63, 7};
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(aux_map[0 * 360 + 5], 0);
    EXPECT_EQ(aux_map[1 * 360 + 5], 0);   // 0.525
    EXPECT_EQ(aux_map[2 * 360 + 359], 1); // 1.05
    EXPECT_EQ(aux_map[119 * 360], 62);    // 62.475
    EXPECT_EQ(aux_map[120 * 360], 63);
    EXPECT_EQ(aux_map[179 * 360 + 359], 63);

    landing_night = 1;
    landing_sky_level = {50, 7};
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(aux_map[119 * 360], 24);  // 50 x 119 / 120 / 2 = 24.79
    EXPECT_EQ(aux_map[60 * 360 + 1], 12); // 12.5
    EXPECT_EQ(aux_map[150 * 360], 50);

    body_type[planet] = 4; // no air: a black sky
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(landing_sky_level[0], 0);
    EXPECT_EQ(surface_visit.has_atmosphere, 0);
    EXPECT_EQ(aux_map[150 * 360], 0);
}

TEST_F(surface_mode, a_companion_star_is_the_second_sun_and_a_moon_of_one_swaps_the_suns)
{
    const int16_t companion = add_planet(50000, 2.0, 300, 10);
    game_time = 0;
    body_distance[companion] = 49000;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(surface_visit.has_second_sun, 1);
    EXPECT_FLOAT_EQ(second_sun_distance, 49000);
    EXPECT_FLOAT_EQ(second_sun_radius, 300);
    // Both on flat orbits through the nearstar's plane: no elevation.
    EXPECT_FLOAT_EQ(second_sun_elevation, 0);
    // The planet at (sin 0.4, 0, cos 0.4) x 1000 from the nearstar at the
    // origin: 1000 away, plus 1.
    EXPECT_NEAR(sun_distance, 1001, 1e-3);
    EXPECT_FLOAT_EQ(sun_radius, 1);

    // A companion beyond 1e9 does not count.
    body_distance[companion] = 2e9f;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(surface_visit.has_second_sun, 0);

    // A moon of the companion: the companion lights it, the nearstar is the
    // second sun.
    const int16_t moon = add_moon(companion, 800, 0, 0.2, 2);
    local_target = moon;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(surface_visit.has_second_sun, 1);
    EXPECT_FLOAT_EQ(sun_distance, 2e9f);
    EXPECT_FLOAT_EQ(sun_radius, 300);
    EXPECT_FLOAT_EQ(second_sun_radius, 1);
}

TEST_F(surface_mode, the_sun_stands_by_the_night_margin_and_the_latitude)
{
    // h = 30 x 0.7826 = 23.478 degrees; p = 90 - |30 - 60| x 1.5 = 45.
    landing_latitude = 30;
    landing_night_margin = 30;
    landing_night_side = -1;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    const double d = sun_distance;
    const double h = 23.478 * 3.14159265358979323846 / 180;
    const double p = 45 * 3.14159265358979323846 / 180;
    EXPECT_NEAR(sun_x, d * std::cos(h), 1e-3 * d);
    EXPECT_NEAR(sun_y, -d * std::sin(h) * std::sin(p), 1e-3 * d);
    EXPECT_NEAR(sun_z, d * std::sin(h) * std::cos(p), 1e-3 * d);
}

TEST_F(surface_mode, the_first_entry_drops_the_pod_over_the_centre_and_a_crossing_aboard_hovers)
{
    // The heights come from the area the set-up generates; every place
    // used here is a grid corner, where the ground is -2048 x its byte.
    observer_x = observer_z = 3;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    const float centre_ground = -2048.0f * height_byte(100, 100);
    EXPECT_EQ(observer_x, 1638400.0f);
    EXPECT_EQ(observer_z, 1638400.0f);
    EXPECT_EQ(observer_y, centre_ground - 320000.0f);
    EXPECT_EQ(surface_visit.boarding_step, -1);
    // The ground under the observer is the new area's, taken at placement.
    EXPECT_EQ(surface_visit.ground_y, centre_ground);
    EXPECT_EQ(surface_visit.fade_level, 1);
    EXPECT_EQ(surface_visit.crossfade_weight, -1);

    // A crossing aboard starts 30000 above the ground under the observer;
    // the pod's height is that of the ground under it.
    observer_x = 20 * 16384.0f;
    observer_z = 30 * 16384.0f;
    pod_parked = 0;
    pod_position = {50, 60, 0, 0};
    surface_visit.pass_kind = surface_pass::edge_crossing;
    set_up_area();
    EXPECT_EQ(observer_y, -2048.0f * height_byte(20, 30) - 30000.0f);
    EXPECT_EQ(pod_height, -2048 * height_byte(50, 60));
    EXPECT_EQ(surface_visit.ground_y, -2048.0f * height_byte(20, 30));
}

TEST_F(surface_mode, a_resume_takes_the_pose_and_the_pods_place_from_the_file)
{
    // The area the resume makes again, made first to read the ground under
    // the saved place, a grid corner: 7000 above it, in a jump.
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    const float jump = -2048.0f * height_byte(61, 73) - 7000;
    surface_bin_record r = position_record(61 * 16384, jump, 73 * 16384, -90);
    r.pod_position = {17, 180, 0, 0};
    r.observer_pitch = 20;
    r.hud_bar_position = 120;
    r.hud_bar_lowered = 0;
    write_position_file(r);
    surface_resume = 1;
    pod_parked = 0;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(observer_x, 61 * 16384.0f);
    EXPECT_EQ(observer_y, jump);
    EXPECT_EQ(observer_z, 73 * 16384.0f);
    EXPECT_EQ(observer_pitch, 20.0f);
    EXPECT_EQ(observer_yaw, -90.0f);
    EXPECT_EQ(pod_position[0], 17);
    EXPECT_EQ(pod_position[1], 180);
    // The pod's height is recomputed from the ground at its corner.
    EXPECT_EQ(pod_height, -2048 * height_byte(17, 180));
    EXPECT_EQ(pod_parked, 1);
    EXPECT_EQ(departure_counter, 0);
    EXPECT_EQ(surface_visit.hud_bar_position, 120);
    EXPECT_EQ(surface_visit.hud_bar_lowered, 0);
    EXPECT_EQ(surface_visit.travel_yaw, -90.0f);

    // A damaged position: the first-entry placement.
    r.observer_pitch = 80;
    write_position_file(r);
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(observer_x, 1638400.0f);
    EXPECT_EQ(surface_visit.boarding_step, -1);
}

// A saved height is kept from the ground up to the pod's drop, 320000 above
// it. Under the ground, higher, or beyond any fall, the player stands on the
// ground under the saved place; the rest of the position is kept.
TEST_F(surface_mode, a_resumed_height_beyond_the_grounds_reach_stands_the_player_on_the_ground)
{
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    const float ground = -2048.0f * height_byte(150, 40);
    ASSERT_LT(ground, 0);
    const struct {
        const char* what;
        float y, resumed;
    } cases[] = {
        {"on the ground", ground, ground},
        {"in a jump", ground - 7000, ground - 7000},
        {"at the pod's drop height", ground - 320000, ground - 320000},
        {"100 higher", ground - 320100, ground},
        {"100 under the ground", ground + 100, ground},
        {"level 0 under a hill", 0, ground},
        {"too high for a fall to change", -1e30f, ground},
        {"3e38, far under the ground", 3e38f, ground},
        {"the highest a float reaches", -std::numeric_limits<float>::max(), ground},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        surface_bin_record r = position_record(150 * 16384, c.y, 40 * 16384, 45);
        r.pod_position = {150, 41, 0, 0};
        r.observer_pitch = -10;
        write_position_file(r);
        surface_resume = 1;
        observer_y = 12345;
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        EXPECT_EQ(observer_y, c.resumed);
        EXPECT_EQ(surface_visit.ground_y, ground);
        // Resumed, not placed as a first entry.
        EXPECT_EQ(observer_x, 150 * 16384.0f);
        EXPECT_EQ(observer_z, 40 * 16384.0f);
        EXPECT_EQ(observer_pitch, -10.0f);
        EXPECT_EQ(observer_yaw, 45.0f);
        EXPECT_EQ(surface_visit.boarding_step, 0);
        EXPECT_EQ(pod_parked, 1);
        EXPECT_EQ(pod_position[1], 41);
    }
}

TEST_F(surface_mode, leaving_puts_the_player_back_in_the_cabin_and_space_back_in_memory)
{
    // A pack whose blocks are recognisable: a one-triangle hull, the font,
    // sky-cell and globe blocks a pattern.
    std::string pack(SUPPORT_PACK_BYTES, '\0');
    for (size_t k = 0; k < pack.size(); ++k)
        if (k < FONT_MASKS_BYTES || k >= SUPPORT_PACK_BYTES - 29926)
            pack[k] = static_cast<char>((k * 7 + 3) & 0xFF);
    const std::string hull = model_file({{3, {2, 4, 2, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, 9}});
    pack.replace(SUPPORT_PACK_BYTES - 35782, hull.size(), hull);
    tree.write("data/supports.qxt", pack);

    stardrifter_x = 11;
    stardrifter_y = 22;
    stardrifter_z = 33;
    starfield_amplifier = 1;
    begin_surface_visit();
    EXPECT_EQ(stardrifter_x, 0);
    EXPECT_EQ(starfield_amplifier, 0);
    EXPECT_FLOAT_EQ(surface_gravity, 0.5f * 2000);
    EXPECT_FLOAT_EQ(hud_gravity_target, 0.5f * 38.26f);
    EXPECT_FLOAT_EQ(surface_visit.vertical_speed, 0.5f * 10000);
    map_pair_key = 7;
    observer_x = 123;
    observer_speed = 5;
    surface_visit.pass_kind = surface_pass::first_entry;
    surface_visit.fade_level = 20;
    end_area_pass();
    restore_space_after_surface();

    EXPECT_EQ(observer_x, 0.0f);
    EXPECT_EQ(observer_y, 0.0f);
    EXPECT_EQ(observer_z, -3100.0f);
    EXPECT_EQ(observer_pitch, 0.0f);
    EXPECT_EQ(observer_yaw, 0.0f);
    EXPECT_EQ(observer_speed, 100.0f);
    EXPECT_EQ(observer_sidestep, 0.0f);
    // The landing site is prepared again: the stardrifter stands at the
    // body once more.
    body_position(planet);
    EXPECT_DOUBLE_EQ(stardrifter_x, body_pos_x);
    EXPECT_DOUBLE_EQ(stardrifter_z, body_pos_z);
    EXPECT_EQ(starfield_amplifier, 1);
    EXPECT_EQ(map_pair_key, static_cast<int16_t>(53191 - 65536));
    // An unsettled fade-in ends at full level.
    EXPECT_EQ(surface_visit.fade_level, 67);
    // The hull at scale 15 in slot 0, and as a speck (scale 1e-6, pushed
    // 0.00305 along z) in slot 1.
    EXPECT_FLOAT_EQ(pv_vertex(0, 0, 1, 0), 60);
    EXPECT_FLOAT_EQ(pv_vertex(0, 0, 2, 1), 15);
    EXPECT_FLOAT_EQ(pv_vertex(1, 0, 1, 0), 4e-6f);
    EXPECT_FLOAT_EQ(pv_vertex(1, 0, 0, 2), 0.00305f);
    for (size_t k = 0; k < GLOBE_POINT_LIST_BYTES; ++k)
        ASSERT_EQ(support_data[k], static_cast<uint8_t>(pack[SUPPORT_PACK_BYTES - 22586 + k])) << k;
    for (size_t k = 0; k < SKY_CELL_LIST_BYTES; ++k)
        ASSERT_EQ(sky_cell_list[k], static_cast<uint8_t>(pack[SUPPORT_PACK_BYTES - 29926 + k])) << k;
    for (size_t k = 0; k < FONT_MASKS_BYTES; ++k)
        ASSERT_EQ(support_data[FONT_MASKS_BYTE + k], static_cast<uint8_t>(pack[k])) << k;
}

TEST_F(surface_mode, the_second_suns_night_and_side_follow_its_bearing_and_its_height_tilts_it)
{
    // The companion on an orbit tilted 30 degrees, at game time 0: (sin 2,
    // sin 30 / cos 30, cos 2) x 50000 x cos 30, so 25000 below the
    // nearstar's plane (y grows downward) and 50000 from it. Seen from the
    // planet at (389.4, 0, 921.1) it bears 334 degrees (atan2 of (-18941,
    // 38984) is 334.09); a = 89 - 334 = 115 mod 360, the night runs from
    // 150 to 280. Its elevation is atan(-25000 / 50000) = -26.565 degrees.
    const int16_t companion = add_planet(50000, 2.0, 300, 10);
    body_orbit_tilt[companion] = 30;
    body_distance[companion] = 49000;
    game_time = 0;
    landing_latitude = 60;
    struct night_case {
        int16_t rotation, longitude, night, side, margin;
    };
    const night_case cases[] = {
        {0, 149, 0, 1, 1},   {0, 150, 1, 1, 0},  {0, 215, 1, 1, 65}, {0, 216, 1, -1, 64},
        {0, 279, 1, -1, 1},  {0, 280, 0, -1, 0}, {0, 0, 0, -1, 80},
        // Turned 200 degrees: a = 315, the night runs from 350 over 0 to 120.
        {200, 349, 0, 1, 1}, {200, 350, 1, 1, 0}, {200, 355, 1, 1, 5}, {200, 10, 1, 1, 20}, {200, 119, 1, -1, 1},
        {200, 120, 0, -1, 0},
    };
    for (const night_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " longitude " << c.longitude);
        body_rotation[planet] = c.rotation;
        landing_longitude = c.longitude;
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        ASSERT_EQ(surface_visit.has_second_sun, 1);
        EXPECT_NEAR(second_sun_elevation, -26.56505, 1e-4);
        EXPECT_EQ(second_sun_night, c.night);
        EXPECT_EQ(second_sun_side, c.side);
        EXPECT_EQ(second_sun_margin, c.margin);
        // h = margin x 0.7826; p = 90 - 0 + elevation = 63.435 degrees.
        const double deg = std::numbers::pi / 180;
        const double h = c.margin * 0.7826 * deg, p = (90 - 26.56505) * deg, d = 49000;
        EXPECT_NEAR(second_sun_x, -d * std::cos(h) * c.side, 0.05);
        EXPECT_NEAR(second_sun_y, -d * std::sin(h) * std::sin(p), 0.05);
        EXPECT_NEAR(second_sun_z, d * std::sin(h) * std::cos(p), 0.05);
    }

    // A moon of the companion sees the nearstar as its second sun, and the
    // height the other way round: the companion lies below the nearstar, so
    // the nearstar stands 26.565 degrees above.
    const int16_t moon = add_moon(companion, 800, 0, 0.2, 2);
    local_target = moon;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_NEAR(second_sun_elevation, 26.56505, 1e-4);
}

// The life level a planet seed base gives before the terrain's cut: eight
// draws of 1..1024 less 4192, in steps of 364, at most 20.
int32_t raw_life_level(int32_t base)
{
    fast_srand(static_cast<uint32_t>(base));
    int32_t sum = -4192;
    for (int k = 0; k < 8; ++k)
        sum += static_cast<int32_t>(fast_random(1023)) + 1;
    return sum > 0 ? std::min(sum / 364, 20) : 0;
}

TEST_F(surface_mode, each_felisian_terrain_cuts_life_and_moves_the_humidity_its_own_way)
{
    body_type[planet] = 3;
    landing_longitude = 100;
    landing_latitude = 60;
    // A planet lively enough that every cut shows (at least 5 before it),
    // with all four land bands present. The seed base is trunc((radius +
    // orbit radius + orbit angle) x 4112).
    bool found = false;
    for (int k = 0; k < 400 && !found; ++k) {
        body_radius[planet] = 0.5 + 0.01 * k;
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        found = raw_life_level(planet_seed_base) >= 5 && biome_ocean_band > 0 && biome_forest_band > 0 &&
                biome_plains_band > 0 && biome_shrub_band > 0;
    }
    ASSERT_TRUE(found);
    const int32_t life = raw_life_level(planet_seed_base);
    // Terrain levels inside each band (the bands run ocean, forest, plains,
    // shrubland, desert upward).
    const int16_t o = static_cast<int16_t>(biome_ocean_band), f = static_cast<int16_t>(biome_forest_band),
                  pl = static_cast<int16_t>(biome_plains_band), sh = static_cast<int16_t>(biome_shrub_band);
    struct terrain_case {
        int16_t level, latitude, terrain, cut;
        // Humidity h becomes h / (a r + b), or h x (a r + b) on forest,
        // at most 5.
        double a, b;
        bool multiplies;
        float humidity;
    };
    const terrain_case cases[] = {
        {0, 60, TERRAIN_OCEAN, 3, 0, 1, false, 2},
        {o, 60, TERRAIN_FOREST, 0, 2, 1, true, 2},
        // This site draws r = 0.64: 2.4 x 2.29 passes 5 and is held there.
        {o, 60, TERRAIN_FOREST, 0, 2, 1, true, 2.4f},
        {static_cast<int16_t>(o + f), 60, TERRAIN_PLAINS, 1, 0, 1, false, 2},
        {static_cast<int16_t>(o + f + pl), 60, TERRAIN_SHRUBLAND, 2, 2, 1, false, 2},
        {static_cast<int16_t>(o + f + pl + sh), 60, TERRAIN_DESERT, 4, 4, 2, false, 2},
    };
    for (const terrain_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.terrain << " from humidity " << c.humidity);
        landing_terrain_level = c.level;
        landing_latitude = c.latitude;
        landing_humidity = c.humidity;
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        ASSERT_EQ(terrain_type, c.terrain);
        EXPECT_EQ(life_level, std::max(0, life - c.cut));
        fast_srand(static_cast<uint32_t>(area_seed));
        const double r = fast_random_unit();
        const double h = c.multiplies ? c.humidity * (c.a * r + c.b) : c.humidity / (c.a * r + c.b);
        EXPECT_FLOAT_EQ(landing_humidity, static_cast<float>(std::min(h, 5.0)));
    }

    // Ice near the pole. A lively planet's ice level lies high (its bands
    // come from the same eight draws as its life), so at latitude 1 ice is a
    // gamble by the area: a planet of life 4 or more is searched whose pole
    // has ice at some longitude. Life 4 less the cut of 4 leaves none.
    found = false;
    for (int k = 0; k < 400 && !found; ++k) {
        body_radius[planet] = 0.5 + 0.01 * k;
        const int32_t base = static_cast<int32_t>(std::trunc((body_radius[planet] + 1000.0 + 0.4) * 4112));
        if (raw_life_level(base) < 4)
            continue;
        landing_latitude = 1;
        for (int16_t lon = 0; lon < 360 && !found; lon += 7) {
            landing_longitude = lon;
            landing_humidity = 2;
            surface_visit.pass_kind = surface_pass::first_entry;
            set_up_area();
            found = terrain_type == TERRAIN_ICE;
        }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(life_level, std::max(0, raw_life_level(planet_seed_base) - 4));
    fast_srand(static_cast<uint32_t>(area_seed));
    const double r = fast_random_unit();
    EXPECT_FLOAT_EQ(landing_humidity, static_cast<float>(2 / (3 * r + 2)));
}

TEST_F(surface_mode, a_fresh_area_lays_out_the_swell_and_clears_the_wakes_and_a_sun_reentry_keeps_both)
{
    // Nothing draws from the library sequence before the ring pool: from
    // ring 24 down to 0, centre x = 1000000 + R(30000) - R(30000), centre z
    // likewise, radius 2500000 - 1000 R(2500), speed -500 - R(500), width
    // 1000 + R(5000), crest R(1500); then rings 10..24 are dead.
    body_type[planet] = 8;
    for (surface_pass kind : {surface_pass::first_entry, surface_pass::edge_crossing}) {
        SCOPED_TRACE(int(kind));
        for (surface_ring& r : surface_visit.rings)
            r = surface_ring{1, 2, 3, 4, 5, 6, 7};
        ground_tilt_x = 5;
        library_srand(2024);
        surface_visit.pass_kind = kind;
        set_up_area();
        reference_draws ref(2024);
        for (int i = 24; i >= 0; --i) {
            SCOPED_TRACE(i);
            const surface_ring& r = surface_visit.rings[i];
            const int32_t x1 = ref.below(30000), x2 = ref.below(30000);
            const int32_t z1 = ref.below(30000), z2 = ref.below(30000);
            const int32_t radius = ref.below(2500), speed = ref.below(500), width = ref.below(5000);
            const int32_t crest = ref.below(1500);
            EXPECT_EQ(r.base_y, 50);
            EXPECT_EQ(r.centre_x, 1000000 + x1 - x2);
            EXPECT_EQ(r.centre_z, 1000000 + z1 - z2);
            EXPECT_EQ(r.radius, i >= 10 ? 0 : 2500000 - 1000 * radius);
            EXPECT_EQ(r.radial_speed, -500 - speed);
            EXPECT_EQ(r.width, 1000 + width);
            EXPECT_EQ(r.crest, crest);
        }
        EXPECT_EQ(ground_tilt_x, 0);
        EXPECT_EQ(surface_visit.crossfade_weight, -1);
        EXPECT_EQ(surface_visit.fade_level, 1);
    }

    // A moving-sun re-entry: the rings and the tilt stay, the heading of
    // travel too; the old palette is kept and loaded at full light for the
    // cross-fade, which starts at weight 0 with the fade-in settled.
    for (int k = 0; k < 768; ++k)
        surface_palette[k] = static_cast<uint8_t>((k * 7) % 64);
    const std::vector<uint8_t> old_palette(surface_palette, surface_palette + 768);
    surface_visit.rings[3].radius = 777;
    surface_visit.rings[17].radius = 888;
    ground_tilt_x = 5;
    surface_visit.travel_yaw = 12;
    observer_yaw = 33;
    surface_brightness = 50;
    surface_visit.pass_kind = surface_pass::moving_sun;
    set_up_area();
    EXPECT_EQ(surface_visit.rings[3].radius, 777);
    EXPECT_EQ(surface_visit.rings[17].radius, 888);
    EXPECT_EQ(ground_tilt_x, 5);
    EXPECT_EQ(surface_visit.travel_yaw, 12);
    EXPECT_EQ(surface_visit.fade_level, 67);
    EXPECT_EQ(surface_visit.crossfade_weight, 0);
    EXPECT_EQ(surface_visit.palette_request, 1);
    EXPECT_TRUE(std::equal(old_palette.begin(), old_palette.end(), surface_palette_previous));
    const std::vector<uint8_t> loaded(palette_shadow, palette_shadow + 768);
    set_palette_tinted(old_palette.data(), 0, 256, 63, 63, 63, 50);
    EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), palette_shadow));
}

TEST_F(surface_mode, the_end_of_a_pass_fades_out_only_a_settled_palette_and_never_after_a_sun_reentry)
{
    // What the palette shows after the end of a pass, by the pass kind and
    // the fade-in's state: faded out to black (settled fade-in, leaving or
    // crossing), loaded at full light (leaving before the fade-in settled),
    // or left as it was (a crossing before it settled, a sun re-entry, a
    // quit with Esc).
    enum class shown { black, full, unchanged };
    struct pass_case {
        surface_pass kind;
        int16_t fade_level;
        uint8_t quit;
        shown palette;
        bool frame_cleared;
    };
    const pass_case cases[] = {
        {surface_pass::first_entry, 67, 0, shown::black, true},
        {surface_pass::first_entry, 30, 0, shown::full, true},
        {surface_pass::edge_crossing, 67, 0, shown::black, true},
        {surface_pass::edge_crossing, 30, 0, shown::unchanged, true},
        {surface_pass::moving_sun, 67, 0, shown::unchanged, false},
        {surface_pass::first_entry, 67, 1, shown::unchanged, true},
    };
    for (int k = 0; k < 768; ++k)
        surface_palette[k] = static_cast<uint8_t>((k * 5) % 64);
    surface_brightness = 60;
    std::vector<uint8_t> marker(768);
    for (int k = 0; k < 768; ++k)
        marker[k] = static_cast<uint8_t>((k * 11 + 1) % 64);
    // The DAC shows it: the landing site's preparation at the end of the
    // pass loads its own colours into the shadow only.
    set_palette_tinted(surface_palette, 0, 256, 63, 63, 63, 60);
    const std::vector<uint8_t> full(plat_dac(), plat_dac() + 768);
    for (const pass_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " fade " << c.fade_level << " quit "
                                        << int(c.quit));
        begin_surface_visit();
        set_palette_range(marker.data(), 0, 256, 63, 63, 63);
        const std::vector<uint8_t> before(plat_dac(), plat_dac() + 768);
        std::memset(frame_buffer, 9, 64000);
        surface_visit.pass_kind = c.kind;
        surface_visit.fade_level = c.fade_level;
        surface_quit = c.quit;
        end_area_pass();
        const std::vector<uint8_t> after(plat_dac(), plat_dac() + 768);
        switch (c.palette) {
        case shown::black: EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](uint8_t v) { return v == 0; })); break;
        case shown::full: EXPECT_TRUE(after == full); break;
        case shown::unchanged: EXPECT_TRUE(after == before); break;
        }
        if (c.palette == shown::full) {
            EXPECT_EQ(surface_visit.fade_level, 67);
        }
        EXPECT_EQ(frame_buffer[32000], c.frame_cleared ? 0 : 9);
    }
    surface_quit = 0;
}

} // namespace
