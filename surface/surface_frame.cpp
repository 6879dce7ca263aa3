/*
 * Runs the surface mode one frame at a time, with all state shared through surface_visit and the
 * observer and camera globals. surface_frame_loop clears pass_over and calls surface_frame until a
 * step sets it again. Each frame goes in a fixed order: check the planet lock and quit requests,
 * advance the clock, update palette, readings and mouse input, then turn, move, test the area
 * edge, follow the ground vertically, draw, present, and finally handle departure, tilt, quakes
 * and keys. The order matters: speed and sidestep are recorded before mouse input so the airborne
 * lock can restore them, and ground_y is taken after movement and before vertical motion.
 */
#include "surface/surface_frame.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/game_files.h"
#include "engine/input.h"
#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "engine/video.h"
#include "flight/cockpit_hud.h"
#include "flight/cockpit_readings.h"
#include "flight/game_state.h"
#include "flight/observer.h"
#include "galaxy/biomes.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/file_reads.h"
#include "platform/platform.h"
#include "surface/area_maps.h"
#include "surface/earthquake.h"
#include "surface/landing_pod.h"
#include "surface/surface_file.h"
#include "surface/surface_generator.h"
#include "surface/surface_keys.h"
#include "surface/surface_mode.h"
#include "surface/surface_palette.h"
#include "surface/surface_panels.h"
#include "surface/surface_pictures.h"
#include "surface/surface_sky.h"
#include "surface/surface_state.h"
#include "surface/surface_water.h"
#include "surface/surface_weather.h"
#include "surface/terrain_renderer.h"

namespace {

// surface_brightness truncated to a byte, the last argument of every tint call here.
uint8_t brightness_byte() { return static_cast<uint8_t>(surface_brightness); }

// Moves the observer by d along a heading, level.
void move_along(float heading, float d)
{
    // Overwrites the camera angles; pitch 0 keeps the move level whatever the view pitch is.
    camera_yaw = heading;
    camera_pitch = 0;
    update_camera_trig();
    move_observer_forward(d);
}

// Coordinates are truncated toward zero before the height lookup.
float height_under(float x, float z) { return surface_height_at(trunc_to<int32_t>(x), trunc_to<int32_t>(z)); }

// Sets the HUD targets with a little jitter each frame. Exertion decays by 0.9977 per frame, and
// the pulse target is (1 + exertion) x 118 before its two jitter terms of 8, so it is 118 at rest.
// Temperature is jittered in kelvin: a 20 degree area at y = 0 starts from 293.15 and comes back
// to 20 before jitter.
void readings()
{
    surface_state& s = surface_visit;
    exertion = static_cast<float>(exertion * 0.9977);
    hud_pulse_target = static_cast<float>((1.0 + exertion) * 118);
    hud_pulse_target = static_cast<float>(hud_pulse_target + fast_random_unit() * 8);
    hud_pulse_target = static_cast<float>(hud_pulse_target - fast_random_unit() * 8);
    if (s.has_atmosphere) {
        double a = fast_random_unit();
        double b = fast_random_unit();
        hud_pressure_target = static_cast<float>(area_pressure * (1 + a * 0.005) / (1 + b * 0.005));
        // On foot, pressure falls with height, because y decreases upward; the factor is exp(y x
        // gravity / 1e8).
        if (pod_parked)
            hud_pressure_target = static_cast<float>(
                hud_pressure_target * std::exp(static_cast<double>(observer_y) * surface_gravity / 1e8));
    }
    double a = fast_random_unit();
    double b = fast_random_unit();
    double t = ((area_temperature + 273.15) + observer_y * 2.5e-5) * (1 + a * 0.005) / (1 + b * 0.005) - 273.15;
    // Anything colder than -269 is replaced by a random value starting at -269.
    if (t < -269)
        t = fast_random_unit() * 4 - 269;
    hud_temperature_target = static_cast<float>(t);
}

} // namespace

// y grows downward, so above means a smaller y than the ground. Aboard, or while the lander isn't
// flying, and without the jetpack, speed and sidestep go back to their values from before this
// frame's mouse input, and travel_yaw is left as it was: the observer keeps drifting the way they
// were going. Otherwise travel_yaw follows the view.
void surface_airborne_lock()
{
    surface_state& s = surface_visit;
    bool above = observer_y < s.ground_y;
    bool unsteered = pod_parked || !lander_flies();
    if (above && unsteered && !jetpack_flight) {
        observer_speed = s.previous_speed;
        observer_sidestep = s.previous_sidestep;
    } else {
        s.travel_yaw = observer_yaw;
    }
}

namespace {

void palette_request_step()
{
    surface_state& s = surface_visit;
    // Request 2 reapplies the palette at the fade level, capped at 63; requests 1 and 2 are both
    // cleared here.
    if (s.palette_request == 2) {
        uint8_t level = static_cast<uint8_t>(s.fade_level >= 63 ? 63 : s.fade_level);
        set_palette_tinted(surface_palette, 0, 256, level, level, level, brightness_byte());
    }
    if (s.palette_request == 1 || s.palette_request == 2)
        s.palette_request = 0;
}

void status_text()
{
    if (status_line_priority > 0) {
        // Centres the text, taking each character as 4 pixels wide: 10 characters start at x =
        // 140. The priority counts down one per frame.
        int16_t x = static_cast<int16_t>(160 - 2 * static_cast<int16_t>(std::strlen(status_line_long)));
        draw_small_text(x, 100, 0, status_line_long, 191);
        status_line_priority = static_cast<int16_t>(status_line_priority - 1);
    }
}

void view_softening()
{
    surface_state& s = surface_visit;
    // While swell_hit is nonzero, the frame is shifted swell_hit times and swell_hit drops by one
    // per frame. Otherwise two shifts cover only hud_bar_position x 80 + 160 dwords: 160 with the
    // bar at 0, 14560 at 180.
    if (s.swell_hit != 0) {
        for (int k = 0; k < s.swell_hit; ++k)
            smooth_shift_up(frame_buffer, 160);
        s.swell_hit = static_cast<int16_t>(s.swell_hit - 1);
        return;
    }
    uint16_t saved = frame_dwords;
    frame_dwords = static_cast<uint16_t>(s.hud_bar_position * 80 + 160);
    smooth_shift_up(frame_buffer, 160);
    smooth_shift_up(frame_buffer, 160);
    frame_dwords = saved;
}

void present()
{
    uint16_t saved = frame_dwords;
    frame_dwords = FRAME_DWORDS_FULL;
    // During the panorama's turning frames (wide_step 1 or 2) nothing is copied to the screen.
    if (surface_visit.wide_step == 0)
        copy_frame(video_memory, frame_buffer);
    frame_dwords = saved;
}

// A quit request (window closed, a signal) ends the mode now: on foot as
// Esc does, aboard as a departure, without fades either way.
bool quit_requested_step()
{
    if (!plat_quit_requested())
        return false;
    surface_abandoned = 1;
    if (!pod_parked) {
        end_pass_leaving();
    } else if (!quit_on_foot()) {
        // Esc would leave the player standing; a quit cannot wait. The
        // position saved before goes now, so that the next start is aboard;
        // where it cannot go (a folder that allows no removal, another
        // user's file) and can be read, the next start resumes there, and
        // the line says so.
        surface_position_unsaved = 1;
        if (!surface_file_kept()) {
            // Removal counts as done when it succeeded, when no file existed (errno is read right
            // after the remove call), or when the file can't be read back anyway.
            const bool gone = game_file_remove(SURFACE_FILE_PATH) == 0 || errno == ENOENT ||
                              file_read_refusal(SURFACE_FILE_PATH) != 0;
            if (gone)
                debug_log(0, "The position could not be saved, so the visit ends: the next start is aboard the ship.");
            else
                debug_log(0, "The position could not be saved, and the one saved before could not be removed: the "
                             "next start resumes there.");
        }
        end_pass_leaving();
    }
    return true;
}

} // namespace

void surface_palette_step()
{
    surface_state& s = surface_visit;
    // Crossfades run first; the blend returns the new weight, and -1 means it has finished. Then
    // the fade climbs by 4 a frame from its level, so 60 becomes 64. The next frame sets full
    // brightness and stores 67, which stops any further palette sets.
    if (s.crossfade_weight > -1) {
        s.crossfade_weight =
            blend_palette_step(surface_palette_previous, surface_palette, 0, 256, s.crossfade_weight, surface_brightness);
        if (s.crossfade_weight != -1)
            s.palette_request = 1;
    } else if (s.fade_level <= 63) {
        uint8_t level = static_cast<uint8_t>(s.fade_level);
        set_palette_tinted(surface_palette, 0, 256, level, level, level, brightness_byte());
        s.fade_level = static_cast<int16_t>(s.fade_level + 4);
        s.palette_request = 1;
    } else if (s.fade_level != 67) {
        set_palette_tinted(surface_palette, 0, 256, 63, 63, 63, brightness_byte());
        s.fade_level = 67;
        s.palette_request = 1;
    }
}

// s is the speed one left-button frame adds and m the multiplier on mouse dy. Both keep the
// defaults 75 and 5 unless observer_y is exactly 0. On body type 3, ice gives 150 and 10, plains
// keep the defaults, and other terrain gives 50 and 2. Elsewhere a glass plane gives 150 and 10,
// and otherwise s is 125.
void surface_walk_rates(int16_t& s, int16_t& m)
{
    s = 75;
    m = 5;
    if (observer_y != 0)
        return;
    if (body_type[local_target] == 3) {
        if (terrain_type == TERRAIN_ICE) {
            s = 150;
            m = 10;
        } else if (terrain_type != TERRAIN_PLAINS) {
            s = 50;
            m = 2;
        }
    } else if (glass_plane) {
        s = 150;
        m = 10;
    } else {
        s = 125;
    }
}

void surface_mouse_input()
{
    mouse_buttons = 0;
    poll_mouse();
    bool right = (mouse_buttons & MOUSE_RIGHT) != 0;
    // Holding the right button flips mouselook: with mouselook on, the right button stops vertical
    // look.
    bool look = right != (mouselook > 0);
    if (right)
        observer_sidestep += mouse_dx;
    else
        observer_yaw_rate = static_cast<float>(observer_yaw_rate - mouse_dx / 6.0);
    if (look) {
        // mouselook 1 takes dy one way, any other nonzero value the other way.
        if (mouselook == 1)
            observer_pitch_rate = static_cast<float>(observer_pitch_rate + mouse_dy / 8.0);
        else
            observer_pitch_rate = static_cast<float>(observer_pitch_rate - mouse_dy / 8.0);
    }
    int16_t s, m;
    surface_walk_rates(s, m);
    if (mouse_buttons & MOUSE_LEFT)
        observer_speed += static_cast<float>(pod_parked * s);
    if (!look)
        observer_speed -= static_cast<float>(pod_parked * mouse_dy * m);
}

void surface_turning()
{
    observer_pitch += observer_pitch_rate;
    // Rates shrink by a factor of 1.5 each frame and drop to 0 below 0.25; a pitch limit also
    // stops the pitch rate.
    observer_pitch_rate /= 1.5f;
    if (std::fabs(observer_pitch_rate) < 0.25f)
        observer_pitch_rate = 0;
    if (observer_pitch < SURFACE_PITCH_LOW) {
        observer_pitch = static_cast<float>(SURFACE_PITCH_LOW);
        observer_pitch_rate = 0;
    } else if (observer_pitch > SURFACE_PITCH_HIGH) {
        observer_pitch = static_cast<float>(SURFACE_PITCH_HIGH);
        observer_pitch_rate = 0;
    }
    observer_yaw += observer_yaw_rate;
    observer_yaw_rate /= 1.5f;
    if (std::fabs(observer_yaw_rate) < 0.25f)
        observer_yaw_rate = 0;
    // The panorama adds 71 on one step and takes 142 on the next. A single wrap is enough: a yaw
    // of 170 plus 71 is 241, which becomes -119.
    if (surface_visit.wide_step == 1)
        observer_yaw += 71;
    else if (surface_visit.wide_step == 2)
        observer_yaw -= 142;
    if (observer_yaw > 180)
        observer_yaw -= 360;
    else if (observer_yaw < -180)
        observer_yaw += 360;
}

void surface_movement()
{
    surface_state& s = surface_visit;
    previous_observer_x = observer_x;
    previous_observer_z = observer_z;
    // Moves follow travel_yaw, which stays fixed while the airborne lock holds.
    if (observer_key_sidestep != 0)
        move_along(s.travel_yaw - 90, observer_key_sidestep);
    move_along(s.travel_yaw - 90, observer_sidestep);
    move_along(s.travel_yaw, observer_speed);
    auto settle = [](float& v) {
        if (std::fabs(v) < 0.5f)
            v = 0;
    };
    // Damping applies only at or below the ground, or while the lander flies; airborne on foot,
    // speed is kept.
    if (observer_y >= s.ground_y) {
        observer_sidestep /= 1.5f;
        observer_speed /= 1.25f;
        settle(observer_sidestep);
        settle(observer_speed);
    } else if (lander_flies()) {
        observer_sidestep /= 1.5f;
        observer_speed = static_cast<float>(observer_speed * 0.99);
        settle(observer_sidestep);
        settle(observer_speed);
    }
    if (pod_parked && !airborne) {
        // Positive when the step goes uphill, since heights grow downward. With hud_gravity_target
        // 1, a climb of 250 gives p = 0.6, squared to 0.36. Speeds are then scaled by 0.64 and the
        // step is redone from the old position; p of 1 or more stops the player.
        double climb = static_cast<double>(height_under(previous_observer_x, previous_observer_z)) -
                       height_under(observer_x, observer_z);
        double p = climb * hud_gravity_target * 0.012 - 2.4;
        if (p > 0) {
            p = p > 1 ? 1 : p * p;
            observer_sidestep = static_cast<float>(observer_sidestep * (1 - p));
            observer_speed = static_cast<float>(observer_speed * (1 - p));
            observer_x = previous_observer_x;
            observer_z = previous_observer_z;
            move_along(s.travel_yaw - 90, observer_sidestep);
            move_along(s.travel_yaw, observer_speed);
        }
    }
    // Within 1200 of the ground, speed eases the pitch toward level: at speed 1000 it is divided
    // by 1.064.
    if (observer_y > static_cast<double>(s.ground_y) - 1200)
        observer_pitch = static_cast<float>(observer_pitch / (1 + std::fabs(observer_speed) * 6.4e-5));
}

void surface_vertical_motion_on_foot()
{
    surface_state& s = surface_visit;
    observer_y += s.vertical_speed;
    // Landing clamps y but keeps vertical_speed, which surface_red_flash then reads.
    if (observer_y > s.ground_y) {
        observer_y = s.ground_y;
    } else if (observer_y < static_cast<double>(s.ground_y) - 300) {
        s.vertical_speed += surface_gravity;
    } else {
        // A braking cushion near the ground.
        const double below = static_cast<double>(observer_y) - s.ground_y;
        // below is negative, so the push is upward: about one gravity at 300 above the ground,
        // fading to nothing at the ground.
        s.vertical_speed = static_cast<float>(s.vertical_speed + below * surface_gravity * 0.00333);
    }
}

void surface_airborne_flags()
{
    const double ground = surface_visit.ground_y;
    // At exactly 200 above the ground neither flag changes; landing also ends jetpack flight.
    if (observer_y > ground - 200) {
        airborne = 0;
        jetpack_flight = 0;
    } else if (observer_y < ground - 200) {
        airborne = 1;
    }
}

void surface_red_flash()
{
    surface_state& s = surface_visit;
    // Only fires standing exactly on the ground after a fall of at least 1500. A speed of 2500
    // adds about 63 to red_flash; resetting the speed to 1499 makes it fire once.
    if (s.ground_y - observer_y == 0 && s.vertical_speed >= 1500) {
        if (s.vertical_speed > 2500)
            s.vertical_speed = 2500;
        s.red_flash = trunc_to<int16_t>(s.red_flash + (static_cast<double>(s.vertical_speed) - 1500) / 15.87302);
        s.vertical_speed = 1499;
    }
    if (s.red_flash > 63)
        s.red_flash = 63;
    if (s.red_flash != 0) {
        // Green and blue dim by red_flash, so the tint fades by one step per frame.
        uint8_t rest = static_cast<uint8_t>(63 - s.red_flash);
        set_palette_tinted(surface_palette, 0, 256, static_cast<uint8_t>(s.fade_level), rest, rest, brightness_byte());
        s.red_flash = static_cast<int16_t>(s.red_flash - 1);
    }
}

void follow_ground_tilt(int32_t x, int32_t z, float scale)
{
    // Cells are 16384 units wide. The diagonal fx + fz = AREA_CELL picks which of the cell's two
    // triangles the point lies on.
    int32_t c = x >> 14, r = z >> 14;
    int32_t fx = x & 16383, fz = z & 16383;
    float h00 = static_cast<float>(corner_height(c, r));
    float h10 = static_cast<float>(corner_height(c + 1, r));
    float h11 = static_cast<float>(corner_height(c + 1, r + 1));
    float h01 = static_cast<float>(corner_height(c, r + 1));
    float x0 = static_cast<float>(static_cast<int64_t>(c) * AREA_CELL);
    float z0 = static_cast<float>(static_cast<int64_t>(r) * AREA_CELL);
    constexpr float S = AREA_CELL;
    if (fx + fz < AREA_CELL) {
        const float vx[3] = {x0, x0 + S, x0}, vy[3] = {h00, h10, h01}, vz[3] = {z0, z0, z0 + S};
        triangle_normal(vx, vy, vz);
    } else {
        const float vx[3] = {x0 + S, x0 + S, x0}, vy[3] = {h10, h11, h01}, vz[3] = {z0, z0 + S, z0 + S};
        triangle_normal(vx, vy, vz);
    }
    // Each tilt moves a quarter of the way toward the scaled normal per frame. It is called after
    // present, so the camera uses it on the next frame.
    auto follow = [scale](float& tilt, double n) { tilt = static_cast<float>(tilt + (n * scale - tilt) * 0.25); };
    follow(ground_tilt_x, triangle_normal_x);
    follow(ground_tilt_y, triangle_normal_y);
    follow(ground_tilt_z, triangle_normal_z);
}

void surface_earthquake()
{
    surface_state& s = surface_visit;
    // A running quake only advances while the observer is within 10 of the ground.
    if (s.quake_frames > 1 && observer_y > static_cast<double>(s.ground_y) - 10)
        quake_step(&s.quake_frames);
    int8_t type = body_type[local_target];
    if (type == 2 || type == 3 || type == 5 || type == 7 || type == 8) {
        // On these body types, a new quake can start on foot near the ground with chance 1 in
        // 10000 per frame. It lasts random_below(250) + 50 frames.
        if (random_below(10000) == 0 && pod_parked && observer_y > static_cast<double>(s.ground_y) - 10) {
            int16_t frames = random_below(250);
            s.quake_frames = static_cast<int16_t>(frames + 50);
        }
    }
}

void surface_frame()
{
    surface_state& s = surface_visit;
    // 1.
    if (local_target == -1) {
        set_status_line("LOST PLANET LOCK!", 500);
        end_pass_leaving();
        return;
    }
    if (quit_requested_step())
        return;
    // 2.
    mark_clock_tick();
    update_game_time();
    // fast_random is reseeded from game time each frame, so its draws follow the clock.
    fast_srand(trunc_to<uint32_t>(game_time / 2));
    // 3.
    surface_palette_step();
    // 4.
    plant_wind_step();
    // 5.
    readings();
    // 6.
    observer_speed += cruise_speed;
    // Recorded after cruise speed and before mouse input; surface_airborne_lock restores these
    // values.
    s.previous_speed = observer_speed;
    s.previous_sidestep = observer_sidestep;
    // 7.
    surface_mouse_input();
    // 8.
    exertion = static_cast<float>(exertion + std::fabs(observer_speed) * 1e-6);
    // 9.
    surface_airborne_lock();
    // 10.
    if (s.boarding_step > 0 && (s.boarding_armed == 1 || !lander_flies()))
        observer_speed = observer_sidestep = 0;
    // 11.
    surface_turning();
    // 12.
    surface_movement();
    // 13.
    if (test_area_edge())
        return;
    // 14.
    sky_and_water_step();
    // 15.
    s.ground_y = height_under(observer_x, observer_z);
    // 16.
    if (pod_parked)
        surface_vertical_motion_on_foot();
    else
        pod_vertical_motion();
    surface_airborne_flags();
    // 17.
    pod_boarding_and_call();
    // 18.
    camera_from_observer();
    // Ground tilt from the previous frame's follow_ground_tilt shifts the camera, along with the
    // wave bob in y.
    camera_x += ground_tilt_x;
    camera_y = static_cast<float>(camera_y + (static_cast<double>(ground_tilt_y) + s.wave_bob));
    camera_z += ground_tilt_z;
    // 19.
    swell_rings_step();
    // 20.
    mirror_pass = 0;
    camera_cell_x = static_cast<int16_t>(trunc_to<int32_t>(camera_x) >> 14);
    camera_cell_z = static_cast<int16_t>(trunc_to<int32_t>(camera_z) >> 14);
    // 1 is passed on foot and 4 aboard.
    draw_terrain(pod_parked ? 1 : 4);
    // 21.
    if (!pod_parked)
        draw_pod_interior();
    // 22.
    wake_flares_wind_step();
    // 23.
    palette_request_step();
    surface_red_flash();
    // 24.
    weather_step();
    // 25.
    status_text();
    // 26.
    view_softening();
    // 27.
    draw_surface_panels();
    draw_hud(1, s.hud_bar_position);
    // 28.
    present();
    // 29.
    pod_departure();
    // 30.
    slide_hud_bar();
    // 31.
    follow_ground_tilt(trunc_to<int32_t>(observer_x), trunc_to<int32_t>(observer_z), 300);
    // 32.
    wait_clock_tick();
    // 33.
    surface_pictures_step();
    // 34.
    surface_earthquake();
    // 35.
    movie_capture_step();
    // 36.
    if (!s.pass_over)
        surface_keys();
    // 37.
    test_moving_sun();
}

void surface_frame_loop()
{
    // Frames repeat until some step sets pass_over; it is cleared first so that a previous pass's
    // value doesn't end this one at once.
    surface_visit.pass_over = 0;
    while (!surface_visit.pass_over)
        surface_frame();
}
