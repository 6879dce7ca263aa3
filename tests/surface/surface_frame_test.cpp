// The surface frame's movement model: turning and its limits, the mouse,
// walking rates, damping, the slope push-back, falling and the red flash,
// and the camera's sway with the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/random.h"
#include "galaxy/game_clock.h"
#include "platform/headless.h"
#include "surface_fixture.h"
#include "surface_mode_fixture.h"

namespace {

struct surface_frame_steps : surface_fixture {};

TEST_F(surface_frame_steps, turning_stops_at_the_pitch_limits_and_wraps_the_yaw)
{
    struct {
        float pitch, pitch_rate, yaw, yaw_rate;
        int8_t wide;
        float new_pitch, new_pitch_rate, new_yaw, new_yaw_rate;
    } cases[] = {
        {50, 6, 0, 0, 0, 52.9f, 0, 0, 0},
        {-50, -6, 0, 0, 0, -54.3f, 0, 0, 0},
        {52.9f, 0, 0, 0, 0, 52.9f, 0, 0, 0},
        // The float nearest 52.9 is 52.9000015, above the limit itself: a
        // step that lands exactly on it is held there and its rate stops
        // (0.5 / 1.5 would otherwise go on).
        {52.9f - 0.5f, 0.5f, 0, 0, 0, 52.9f, 0, 0, 0},
        {0, 3, 0, 0, 0, 3, 2, 0, 0},
        // A rate that falls below 0.25 stops: 0.3 / 1.5 = 0.2.
        {0, 0.3f, 0, -0.3f, 0, 0.3f, 0, -0.3f, 0},
        {0, 0, 179, 3, 0, 0, 0, -178, 2},
        {0, 0, -179, -3, 0, 0, 0, 178, -2},
        {0, 0, 180, 0, 0, 0, 0, 180, 0},
        {0, 0, -180, 0, 0, 0, 0, -180, 0},
        // The wide panorama's second and third shots.
        {0, 0, 150, 0, 1, 0, 0, -139, 0},
        {0, 0, -100, 0, 2, 0, 0, 118, 0},
    };
    for (const auto& c : cases) {
        observer_pitch = c.pitch;
        observer_pitch_rate = c.pitch_rate;
        observer_yaw = c.yaw;
        observer_yaw_rate = c.yaw_rate;
        surface_visit.wide_step = c.wide;
        surface_turning();
        EXPECT_FLOAT_EQ(observer_pitch, c.new_pitch) << c.pitch << " " << c.pitch_rate;
        EXPECT_FLOAT_EQ(observer_pitch_rate, c.new_pitch_rate) << c.pitch << " " << c.pitch_rate;
        EXPECT_FLOAT_EQ(observer_yaw, c.new_yaw) << c.yaw << " " << c.yaw_rate;
        EXPECT_FLOAT_EQ(observer_yaw_rate, c.new_yaw_rate) << c.yaw << " " << c.yaw_rate;
    }
}

TEST_F(surface_frame_steps, the_flying_lander_keeps_0_99_of_its_speed_taken_in_double)
{
    // Aboard, above the ground: 7 x 0.99 = 6.93, stored as the float nearest
    // it, 6.9299998. With 0.99f (0.99000001) the product would be 6.9300001,
    // stored one step higher, as 6.9300003.
    flying_lander = 1;
    pod_parked = 0;
    surface_visit.ground_y = 0;
    observer_y = -10000;
    observer_sidestep = 0;
    observer_key_sidestep = 0;
    observer_speed = 7;
    surface_movement();
    EXPECT_EQ(observer_speed, 6.93f);
}

TEST_F(surface_frame_steps, walking_rates_follow_the_ground_underfoot)
{
    const int16_t felisian = 3, rocky = 4;
    struct {
        float y;
        int8_t type;
        int16_t terrain;
        uint8_t glass;
        int16_t s, m;
    } cases[] = {
        {-5, felisian, TERRAIN_ICE, 0, 75, 5},   {0, felisian, TERRAIN_ICE, 0, 150, 10},
        {0, felisian, TERRAIN_PLAINS, 0, 75, 5}, {0, felisian, TERRAIN_FOREST, 0, 50, 2},
        {0, felisian, TERRAIN_OCEAN, 0, 50, 2},  {0, rocky, 0, 1, 150, 10},
        {0, rocky, 0, 0, 125, 5},                {-1, rocky, 0, 1, 75, 5},
    };
    for (const auto& c : cases) {
        observer_y = c.y;
        body_type[planet] = c.type;
        terrain_type = c.terrain;
        glass_plane = c.glass;
        int16_t s = 0, m = 0;
        surface_walk_rates(s, m);
        EXPECT_EQ(s, c.s) << c.y << " " << int(c.type) << " " << c.terrain;
        EXPECT_EQ(m, c.m) << c.y << " " << int(c.type) << " " << c.terrain;
    }
}

TEST_F(surface_frame_steps, the_mouse_turns_looks_and_walks_by_mode)
{
    // Rocky ground at level 0: S 125, M 5.
    body_type[planet] = 4;
    struct {
        uint8_t mouselook;
        uint16_t buttons;
        uint8_t parked;
        float yaw_rate, pitch_rate, sidestep, speed;
    } cases[] = {
        // dx 12, dy 8 each time.
        {0, 0, 1, -2, 0, 0, -40},                  // turn; the vertical mouse walks
        {0, MOUSE_LEFT, 1, -2, 0, 0, 125 - 40},    // the left button walks on
        {0, MOUSE_RIGHT, 1, 0, -1, 12, 0},         // sidestep and look
        {1, 0, 1, -2, 1, 0, 0},                    // mouselook: looks without a button
        {1, MOUSE_RIGHT, 1, 0, 0, 12, -40},        // the right button stops looking
        {2, 0, 1, -2, -1, 0, 0},                   // inverted
        {0, MOUSE_LEFT, 0, -2, 0, 0, 0},           // aboard: no walking
    };
    int frame = 1;
    for (const auto& c : cases) {
        mouselook = c.mouselook;
        pod_parked = c.parked;
        observer_yaw_rate = observer_pitch_rate = observer_sidestep = observer_speed = 0;
        headless_mouse(frame, 12, 8, c.buttons);
        headless_advance_ticks(1);
        surface_mouse_input();
        headless_mouse(frame, 0, 0, 0);
        ++frame;
        SCOPED_TRACE(frame);
        EXPECT_FLOAT_EQ(observer_yaw_rate, c.yaw_rate);
        EXPECT_FLOAT_EQ(observer_pitch_rate, c.pitch_rate);
        EXPECT_FLOAT_EQ(observer_sidestep, c.sidestep);
        EXPECT_FLOAT_EQ(observer_speed, c.speed);
    }
}

TEST_F(surface_frame_steps, walking_is_damped_on_the_ground_and_by_the_lander_in_the_air)
{
    struct {
        float y;
        uint8_t lander;
        float speed, sidestep, new_speed, new_sidestep;
    } cases[] = {
        {0, 1, 100, 30, 80, 20},
        {0, 1, 0.6f, -0.7f, 0, 0},       // 0.48 and -0.467 stop
        {-5000, 1, 100, 30, 99, 20},
        {-5000, 1, 0.5f, 0.6f, 0, 0},    // 0.495 and 0.4 stop
        {-5000, 0, 100, 30, 100, 30},    // the falling pod is not damped
    };
    for (const auto& c : cases) {
        pod_parked = 0; // no push-back
        observer_x = observer_z = 1638400;
        observer_y = c.y;
        surface_visit.ground_y = 0;
        flying_lander = c.lander;
        observer_speed = c.speed;
        observer_sidestep = c.sidestep;
        surface_visit.travel_yaw = 0;
        surface_movement();
        EXPECT_FLOAT_EQ(observer_speed, c.new_speed) << c.y << " " << c.speed;
        EXPECT_FLOAT_EQ(observer_sidestep, c.new_sidestep) << c.y << " " << c.speed;
        // Heading 0 walks toward +z; the sidestep heading -90 toward +x.
        EXPECT_NEAR(observer_z, 1638400 + c.speed, 0.01);
        EXPECT_NEAR(observer_x, 1638400 + c.sidestep, 0.01);
    }
}

TEST_F(surface_frame_steps, climbing_a_steep_step_is_slowed_by_the_square_of_the_push)
{
    // From corner (10, 10) at level 0 one cell east onto corner (11, 10) at
    // byte 1: the climb is 2048 units, p = 2048 x g x 0.012 - 2.4.
    height_byte(11, 10) = 1;
    const float start = 10 * 16384.0f;
    struct {
        float gravity;
        uint8_t parked, airborne;
        float expected_x, expected_speed;
    } cases[] = {
        // g 0.09: p = -0.188, no push-back; 16384 / 1.25 = 13107.2 stays.
        {0.09f, 1, 0, start + 16384, 13107.2f},
        // g 0.11: p = 0.30336, the speed falls to 13107.2 x (1 - p^2) and
        // the step is taken again by that.
        {0.11f, 1, 0, start + 11901.0f, 11901.0f},
        // g 1: p = 22.176 > 1: no step at all.
        {1.0f, 1, 0, start, 0},
        {1.0f, 1, 1, start + 16384, 13107.2f}, // airborne: no push-back
        {1.0f, 0, 0, start + 16384, 13107.2f}, // aboard: none either
    };
    for (const auto& c : cases) {
        hud_gravity_target = c.gravity;
        pod_parked = c.parked;
        airborne = c.airborne;
        observer_x = observer_z = start;
        observer_y = surface_visit.ground_y = 0;
        observer_speed = 16384;
        observer_sidestep = 0;
        surface_visit.travel_yaw = -90;
        surface_movement();
        EXPECT_NEAR(observer_x, c.expected_x, 1.0) << c.gravity;
        EXPECT_NEAR(observer_speed, c.expected_speed, 1.0) << c.gravity;
        EXPECT_NEAR(observer_z, start, 0.01);
    }
    // Going down the same step never pushes back.
    hud_gravity_target = 1;
    pod_parked = 1;
    airborne = 0;
    observer_x = start + 16384;
    observer_z = start;
    observer_speed = 16384;
    surface_visit.travel_yaw = 90;
    surface_movement();
    EXPECT_NEAR(observer_x, start, 0.01);
}

TEST_F(surface_frame_steps, the_view_levels_out_near_the_ground)
{
    observer_pitch = 36;
    observer_speed = 15625; // 12500 after damping: 36 / (1 + 0.8) = 20
    observer_y = 0;
    surface_visit.ground_y = 0;
    pod_parked = 0;
    surface_movement();
    EXPECT_NEAR(observer_pitch, 20, 1e-4);
    // 1200 above the ground it stays.
    observer_pitch = 36;
    observer_y = -1200;
    flying_lander = 0;
    surface_movement();
    EXPECT_FLOAT_EQ(observer_pitch, 36);
}

TEST_F(surface_frame_steps, in_the_air_on_foot_the_take_off_heading_and_speeds_hold)
{
    observer_yaw = 40;
    surface_visit.travel_yaw = 10;
    surface_visit.previous_speed = 300;
    surface_visit.previous_sidestep = 7;
    struct {
        float y;
        uint8_t parked, lander, jetpack;
        float speed, sidestep, travel_yaw;
    } cases[] = {
        {-10, 1, 1, 0, 300, 7, 10}, // jumping on foot: held
        {-10, 1, 1, 1, 999, 99, 40}, // the jetpack steers
        {0, 1, 1, 0, 999, 99, 40},  // on the ground
        {-10, 0, 0, 0, 300, 7, 10}, // the falling pod
        {-10, 0, 1, 0, 999, 99, 40}, // the flying lander steers
    };
    for (const auto& c : cases) {
        observer_y = c.y;
        surface_visit.ground_y = 0;
        pod_parked = c.parked;
        flying_lander = c.lander;
        jetpack_flight = c.jetpack;
        observer_speed = 999;
        observer_sidestep = 99;
        surface_visit.travel_yaw = 10;
        surface_airborne_lock();
        EXPECT_EQ(observer_speed, c.speed);
        EXPECT_EQ(observer_sidestep, c.sidestep);
        EXPECT_EQ(surface_visit.travel_yaw, c.travel_yaw);
    }
}

TEST_F(surface_frame_steps, falling_on_foot_accelerates_then_brakes_on_the_cushion)
{
    surface_gravity = 1000;
    surface_visit.ground_y = 0;
    struct {
        float y, speed, new_y, new_speed;
    } cases[] = {
        {-5000, 100, -4900, 1100},
        // Within 300 of the ground: speed + (y - ground) x g x 0.00333.
        {-400, 200, -200, 200 - 200 * 1000 * 0.00333f},
        {-100, 500, 0, 500}, // lands; the speed is kept
    };
    for (const auto& c : cases) {
        observer_y = c.y;
        surface_visit.vertical_speed = c.speed;
        surface_vertical_motion_on_foot();
        EXPECT_FLOAT_EQ(observer_y, c.new_y);
        EXPECT_NEAR(surface_visit.vertical_speed, c.new_speed, 1e-3);
    }
    struct {
        float y;
        uint8_t was_airborne, was_jetpack, airborne, jetpack;
    } flags[] = {
        {-199, 1, 1, 0, 0},
        {-200, 1, 1, 1, 1},
        {-201, 0, 0, 1, 0},
    };
    for (const auto& f : flags) {
        observer_y = f.y;
        airborne = f.was_airborne;
        jetpack_flight = f.was_jetpack;
        surface_airborne_flags();
        EXPECT_EQ(airborne, f.airborne) << f.y;
        EXPECT_EQ(jetpack_flight, f.jetpack) << f.y;
    }
}

TEST_F(surface_frame_steps, a_hard_landing_flashes_red_by_its_speed)
{
    struct {
        float speed;
        int16_t flash_before;
        float y;
        int16_t added;
        float speed_after;
    } cases[] = {
        // (2500 - 1500) / 15.87302 = 62.99999 -> 62.
        {2500, 0, 0, 62, 1499},
        {4000, 0, 0, 62, 1499},
        {1500, 0, 0, 0, 1499},
        {1499, 0, 0, 0, 1499},
        {2000, 10, 0, 10 + 31, 1499}, // 500 / 15.87302 = 31.5
        {2500, 40, 0, 63, 1499},      // at most 63
        {2500, 0, -1, 0, 2500},       // not on the ground
    };
    for (const auto& c : cases) {
        surface_visit.red_flash = c.flash_before;
        surface_visit.vertical_speed = c.speed;
        surface_visit.ground_y = 0;
        observer_y = c.y;
        surface_visit.fade_level = 67;
        const size_t uploads = headless_dac_uploads().size();
        surface_red_flash();
        EXPECT_EQ(surface_visit.vertical_speed, c.speed_after) << c.speed;
        if (c.added == 0) {
            EXPECT_EQ(surface_visit.red_flash, 0) << c.speed;
            EXPECT_EQ(headless_dac_uploads().size(), uploads);
            continue;
        }
        // The palette is loaded red-tinted, and the flash then fades by one.
        EXPECT_EQ(surface_visit.red_flash, c.added - 1) << c.speed;
        EXPECT_EQ(headless_dac_uploads().size(), uploads + 1);
    }
}

TEST_F(surface_frame_steps, the_camera_sways_toward_the_ground_normal)
{
    // Flat ground: the normal is straight up (-y); a quarter of the way
    // toward 300 units each call.
    follow_ground_tilt(1638400, 1638400, 300);
    EXPECT_NEAR(ground_tilt_y, -75, 1e-3);
    follow_ground_tilt(1638400, 1638400, 300);
    EXPECT_NEAR(ground_tilt_y, -75 - 56.25, 1e-3);
    EXPECT_NEAR(ground_tilt_x, 0, 1e-6);
    EXPECT_NEAR(ground_tilt_z, 0, 1e-6);

    // Corner (21, 10) eight units up: the first triangle of cell (20, 10)
    // leans with normal (-1, -1, 0) / sqrt 2.
    height_byte(21, 10) = 8;
    ground_tilt_x = ground_tilt_y = ground_tilt_z = 0;
    follow_ground_tilt(20 * 16384 + 100, 10 * 16384 + 100, 300);
    EXPECT_NEAR(ground_tilt_x, -75 / std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(ground_tilt_y, -75 / std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(ground_tilt_z, 0, 1e-3);
    // The second triangle of the cell west of it, (19, 10), has corners
    // (20, 10), (20, 11), (19, 11): all level.
    ground_tilt_x = ground_tilt_y = ground_tilt_z = 0;
    follow_ground_tilt(19 * 16384 + 16000, 10 * 16384 + 16000, 300);
    EXPECT_NEAR(ground_tilt_y, -75, 1e-3);

    // Off the heightmap the border is repeated: still a finite sway.
    for (int32_t p : {-5, 3276800, 2147483647}) {
        follow_ground_tilt(p, p, 300);
        EXPECT_TRUE(std::isfinite(ground_tilt_x) && std::isfinite(ground_tilt_y) && std::isfinite(ground_tilt_z));
    }
}

} // namespace

namespace {

// Whole frames at the places, pitches and yaws the mouse, a crossing or a
// file can reach: nothing is read or written outside the buffers (the
// sanitizer build watches), and every frame ends.
TEST_F(surface_frame_steps, frames_at_the_borders_and_the_limits_stay_inside_the_buffers)
{
    moving_sun = 0;
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    const float low = 16384, high = 3276800 - 16385;
    const float edge_low = 1638400 - 1300000, edge_high = 1638400 + 1300000;
    const float places[][2] = {{low, low},          {high, high},        {low, high},
                               {edge_low, edge_high}, {edge_high, 1638400}, {1638400, 1638400}};
    const float pitches[] = {-54.3f, 52.9f, 0};
    const float yaws[] = {-180, 180, 45, -135};
    int frames = 0;
    for (uint8_t parked : {0, 1})
        for (const auto& p : places)
            for (float pitch : pitches)
                for (float yaw : yaws) {
                    pod_parked = parked;
                    pod_position = {199, 0, 16383, 0};
                    observer_x = p[0];
                    observer_z = p[1];
                    observer_y = surface_height_at(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]));
                    observer_pitch = pitch;
                    observer_yaw = yaw;
                    observer_speed = observer_sidestep = 0;
                    observer_pitch_rate = observer_yaw_rate = 0;
                    surface_visit.pass_over = 0;
                    surface_frame();
                    ++frames;
                    EXPECT_GE(observer_pitch, -54.3f);
                    EXPECT_LE(observer_pitch, 52.9f);
                    EXPECT_GE(observer_yaw, -180.0f);
                    EXPECT_LE(observer_yaw, 180.0f);
                }
    EXPECT_EQ(frames, 2 * 6 * 3 * 4);
}

} // namespace

namespace {

// The readings the HUD eases toward, jittered by the fast sequence seeded
// from the game clock, re-derived draw by draw.
TEST_F(surface_frame_steps, the_readings_jitter_around_the_areas_values)
{
    moving_sun = 0;
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    for (uint8_t parked : {0, 1}) {
        pod_parked = parked;
        observer_y = -4000;
        exertion = 0.5f;
        surface_frame();
        // The frame read the clock; the same seconds seed the same draws.
        fast_srand(static_cast<uint32_t>(std::trunc(game_time / 2)));
        const float e = 0.5f * 0.9977f;
        float pulse = (1 + e) * 118;
        pulse = static_cast<float>(pulse + fast_random_unit() * 8);
        pulse = static_cast<float>(pulse - fast_random_unit() * 8);
        const double pa = fast_random_unit(), pb = fast_random_unit();
        // Around the area's own readings, which the palette step left.
        float pressure = static_cast<float>(area_pressure * (1 + pa * 0.005) / (1 + pb * 0.005));
        if (parked)
            pressure = static_cast<float>(pressure * std::exp(-4000.0 * surface_gravity / 1e8));
        const double ta = fast_random_unit(), tb = fast_random_unit();
        const double t = ((area_temperature + 273.15) + -4000.0f * 2.5e-5) * (1 + ta * 0.005) / (1 + tb * 0.005) - 273.15;
        EXPECT_FLOAT_EQ(hud_pulse_target, pulse);
        EXPECT_FLOAT_EQ(hud_pressure_target, pressure);
        EXPECT_FLOAT_EQ(hud_temperature_target, static_cast<float>(t));
    }
}

} // namespace

namespace {

TEST_F(surface_frame_steps, the_surface_fades_in_over_seventeen_frames_and_then_holds)
{
    for (int k = 0; k < 768; ++k)
        surface_palette[k] = 63;
    surface_visit.fade_level = 1;
    surface_visit.crossfade_weight = -1;
    std::vector<int> levels;
    for (int frame = 0; frame < 20; ++frame) {
        surface_visit.palette_request = 0;
        const size_t before = headless_dac_uploads().size();
        surface_palette_step();
        if (headless_dac_uploads().size() > before) {
            levels.push_back(headless_dac_uploads().back()[0]);
            EXPECT_EQ(surface_visit.palette_request, 1);
        } else {
            EXPECT_EQ(surface_visit.palette_request, 0);
        }
    }
    const std::vector<int> expected = {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57, 61, 63};
    EXPECT_EQ(levels, expected);
    EXPECT_EQ(surface_visit.fade_level, 67);
}

TEST_F(surface_frame_steps, the_moving_sun_cross_fades_until_the_palettes_agree)
{
    // From all 10 to all 20: the blend moves a 1024th of the way a frame,
    // so the weights run on while the two differ.
    for (int k = 0; k < 768; ++k) {
        surface_palette_previous[k] = 10;
        surface_palette[k] = 20;
    }
    surface_visit.fade_level = 67;
    surface_visit.crossfade_weight = 0;
    surface_palette_step();
    EXPECT_EQ(surface_visit.crossfade_weight, 1);
    EXPECT_EQ(surface_visit.palette_request, 1);
    EXPECT_EQ(headless_dac_uploads().back()[0], 10);
    surface_visit.crossfade_weight = 512;
    surface_palette_step();
    EXPECT_EQ(headless_dac_uploads().back()[0], 15); // (20 x 512 + 10 x 512) >> 10
    surface_visit.crossfade_weight = 1024;
    surface_palette_step();
    EXPECT_EQ(surface_visit.crossfade_weight, -1);
    // The fade-in does not run behind a cross-fade, and nothing is loaded
    // once it has ended.
    surface_visit.palette_request = 0;
    const size_t before = headless_dac_uploads().size();
    surface_palette_step();
    EXPECT_EQ(headless_dac_uploads().size(), before);
    EXPECT_EQ(surface_visit.palette_request, 0);
}

TEST_F(surface_frame_steps, quakes_start_on_restless_worlds_under_a_player_on_foot)
{
    // A seed whose first draw below 10000 is 0: the one-in-ten-thousand
    // frame; the next draw sets the length, 50 + R(250).
    uint16_t seed = 0;
    bool found = false;
    for (uint32_t k = 1; k < 65536 && !found; ++k) {
        found = reference_draws(static_cast<uint16_t>(k)).below(10000) == 0;
        seed = static_cast<uint16_t>(k);
    }
    ASSERT_TRUE(found);
    reference_draws ref(seed);
    ref.skip(1);
    const int16_t length = static_cast<int16_t>(ref.below(250) + 50);

    surface_visit.ground_y = 1000;
    struct quake_case {
        int8_t type;
        uint8_t on_foot;
        float above_ground;
        int16_t frames;
    };
    const quake_case cases[] = {
        {1, 1, 9, 0},       {2, 1, 9, length},  {3, 1, 9, length}, {4, 1, 9, 0},
        {5, 1, 9, length},  {7, 1, 9, length},  {8, 1, 9, length},
        // Aboard, or 10 or more above the ground, nothing starts.
        {2, 0, 9, 0},       {8, 1, 10, 0},      {8, 1, 9.5f, length},
    };
    for (const quake_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " on foot " << int(c.on_foot) << " "
                                        << c.above_ground);
        body_type[planet] = c.type;
        pod_parked = c.on_foot;
        observer_y = surface_visit.ground_y - c.above_ground;
        surface_visit.quake_frames = 0;
        library_srand(seed);
        surface_earthquake();
        EXPECT_EQ(surface_visit.quake_frames, c.frames);
    }
}

} // namespace
