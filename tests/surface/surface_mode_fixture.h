// A hand-made star system with a landable planet as the local target, the
// buffers and the screen of a running game, and the surface's globals at
// the values a landing leaves, for the tests of the surface mode.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/input.h"
#include "engine/random.h"
#include "engine/video.h"
#include "engine/status_line.h"
#include "flight/celestial.h"
#include "flight/flight_fixture.h"
#include "flight/main_loop.h"
#include "flight/observer.h"
#include "flight/cockpit_hud.h"
#include "flight/cockpit_readings.h"
#include "galaxy/biomes.h"
#include "galaxy/surface_map.h"
#include "surface/surface_file.h"
#include "surface/surface_frame.h"
#include "surface/surface_keys.h"
#include "surface/surface_mode.h"
#include "surface/surface_palette.h"
#include "surface/surface_generator.h"
#include "surface/terrain_renderer.h"
#include "surface/animal_data.h"

struct surface_fixture : flight_fixture {
    int16_t planet = -1;

    void SetUp() override
    {
        flight_fixture::SetUp();
        // The game's paths are relative to the program's directory.
        std::filesystem::current_path(tree.path("bin"));
        install_animal_data(tree);
        set_graphics_mode();
        planet = add_planet(1000, 0.4, 0.5, 2);
        local_target = planet;
        landing_longitude = 100;
        landing_latitude = 60;
        landing_night = 0;
        landing_night_margin = 30;
        landing_night_side = 1;
        landing_sky_level = {40, 40};
        landing_humidity = 2;
        landing_terrain_level = 40;
        surface_resume = 0;
        surface_quit = 0;
        surface_abandoned = 0;
        surface_brightness = 63;
        moving_sun = 1;
        mouselook = 0;
        flying_lander = 1;
        glass_plane = 0;
        terrain_type = 0;
        pod_parked = 1;
        pod_motion = 0;
        pod_position = {100, 100, 0, 0};
        pod_height = 0;
        airborne = jetpack_flight = 0;
        cruise_speed = observer_key_sidestep = 0;
        // The HUD's shown readings and its corner lamps as at start, so that
        // two landings draw the same frames.
        hud_gravity = hud_gravity_target = 1;
        hud_temperature = hud_temperature_target = 22;
        hud_pressure = hud_pressure_target = 1;
        hud_pulse = hud_pulse_target = 118;
        hud_corner_signal = hud_corner_blink = hud_corner_phase = 0;
        hud_corner_counter = 0;
        surface_gravity = 1000;
        exertion = 0;
        ground_tilt_x = ground_tilt_y = ground_tilt_z = 0;
        // The wind's speed carries over from area to area and the sun's glint
        // reads the last glow drawn: a fresh run starts both from nothing.
        wind_speed = 0;
        glow_screen_x = 0;
        // Both generators as at start: the area entry draws its wind from
        // the library sequence before it seeds it.
        library_random_state = 1;
        fast_random_seed = 0;
        observer_x = observer_z = AREA_CENTRE;
        observer_y = 0;
        observer_pitch = observer_yaw = 0;
        observer_pitch_rate = observer_yaw_rate = observer_speed = observer_sidestep = 0;
        mouse_buttons = 0;
        status_line_priority = 0;
        surface_visit = surface_state{};
        surface_visit.hud_bar_position = 180;
        surface_visit.hud_bar_lowered = 1;
        surface_visit.fade_level = 67;
        surface_visit.crossfade_weight = -1;
        std::memset(grid_a, 0, 40000);
    }

    // Heightmap byte of corner (i, j).
    static uint8_t& height_byte(int i, int j) { return grid_a[j * 200 + i]; }

    // A position file for the site being visited, the observer at (x, y, z)
    // looking along yaw, the pod in cell (100, 100), the HUD bar down.
    static surface_bin_record position_record(float x, float y, float z, float yaw)
    {
        surface_bin_record r{};
        r.landing_longitude = landing_longitude;
        r.landing_latitude = landing_latitude;
        r.pod_position = {100, 100, 0, 0};
        r.observer_x = x;
        r.observer_y = y;
        r.observer_z = z;
        r.observer_yaw = yaw;
        r.hud_bar_position = 180;
        r.hud_bar_lowered = 1;
        return r;
    }

    // Surface.BIN as a resume finds it.
    void write_position_file(const surface_bin_record& r)
    {
        uint8_t bytes[SURFACE_FILE_BYTES];
        encode_surface_record(r, bytes);
        tree.write("data/Surface.BIN", std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
    }
};
