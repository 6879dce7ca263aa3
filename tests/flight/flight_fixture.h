// A fresh arena, camera and star system for the cockpit-view tests: all
// eight buffers allocated and zeroed, the projection distance of the game,
// the stardrifter and the nearstar at known places, and a system made by
// hand so that every body's place follows from its table entries alone.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "engine/arena.h"
#include "support/game_buffers.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/polygon.h"
#include "engine/texture_mapper.h"
#include "engine/trig.h"
#include "flight/celestial.h"
#include "flight/game_state.h"
#include "flight/planets_view.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/headless.h"
#include "support/run_state.h"
#include "support/test_support.h"

struct flight_fixture : ::testing::Test {
    // The debug log and any file the code touches go to a throwaway tree.
    temp_game_tree tree;

    void SetUp() override
    {
        ASSERT_EQ(0, chdir(tree.path("bin").c_str()));
        headless_reset();
        prepare_drawing();
        set_fill_mode(0);
        reset_run_state();

        no_draw_mode = 0;
        local_pick_pending = 0;
        local_target = -1;
        local_target_reached = 0;
        landing_site_set = 0;
        landing_longitude = 0;
        landing_latitude = 60;
        map_pair_key = MAP_REBUILD_KEY;
        map_rebuild_a = map_rebuild_b = -1;
        star_point_mode = 0;
        star_point_cross = 1;

        game_time = 0;
        nearstar_x = nearstar_y = nearstar_z = 0;
        nearstar_radius = 1;
        nearstar_orbit_mass = 1;
        nearstar_planet_count = nearstar_body_count = 0;
        // Looking along +z: observer yaw 180 and ship turn 0 give camera yaw 0.
        observer_pitch = 0;
        observer_yaw = 180;
        stardrifter_pitch = 0;
    }

    // A planet on a flat circular orbit of radius r, turned by u radians:
    // at game time 0 it lies at (sin u, 0, cos u) x r from the nearstar.
    int16_t add_planet(double r, double u, double radius, int8_t type = 1)
    {
        const int16_t i = nearstar_body_count++;
        ++nearstar_planet_count;
        set_body(i, -1, r, u, radius, type);
        return i;
    }
    // A moon likewise, from its planet's place.
    int16_t add_moon(int16_t planet, double r, double u, double radius, int8_t type = 1)
    {
        const int16_t i = nearstar_body_count++;
        set_body(i, planet, r, u, radius, type);
        return i;
    }
    static void set_body(int16_t i, int16_t parent, double r, double u, double radius, int8_t type)
    {
        body_type[i] = type;
        body_parent[i] = parent;
        body_radius[i] = radius;
        body_orbit_radius[i] = r;
        body_orbit_angle[i] = u;
        body_orbit_tilt[i] = 0;
        body_orbit_squash[i] = 1;
        body_ring_radius[i] = 0;
        body_ring_tilt[i] = 0;
        body_seed[i] = 1000 + i;
        body_rotation[i] = 0;
        body_night_start[i] = 0;
        body_night_end[i] = 130;
    }

    static void put_ship(double x, double y, double z)
    {
        stardrifter_x = x;
        stardrifter_y = y;
        stardrifter_z = z;
        camera_from_stardrifter();
    }

    static uint8_t& pixel(int x, int y) { return frame[y * FRAME_WIDTH + x]; }
    static void fill_frame(uint8_t v) { std::memset(frame, v, FRAME_BYTES); }
    // Pixels of the whole frame that are not v.
    static int pixels_other_than(uint8_t v)
    {
        int n = 0;
        for (int k = 0; k < FRAME_BYTES; ++k)
            n += frame[k] != v;
        return n;
    }
};
