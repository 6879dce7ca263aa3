#include "flight/main_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/input.h"
#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "flight/cockpit_hud.h"
#include "flight/cockpit_readings.h"
#include "flight/game_state.h"
#include "flight/help_screen.h"
#include "flight/module_runner.h"
#include "flight/observer.h"
#include "flight/planets_view.h"
#include "flight/keyboard.h"
#include "flight/onboard_display.h"
#include "flight/onboard_menus.h"
#include "flight/dome.h"
#include "flight/console.h"
#include "flight/space_view.h"
#include "flight/vimana_flight.h"
#include "flight/window_hud.h"
#include "galaxy/game_clock.h"
#include "galaxy/targets.h"
#include "platform/platform.h"
// The one call from space into the surface, a layer above: the landing step
// runs the surface loop until the player is back aboard or quits on foot.
#include "surface/surface_mode.h"

int16_t capsule_counter;
int16_t capsule_motion;
uint8_t capsule_away;
uint8_t goes_redraw;
uint8_t restart_requested;

uint8_t on_roof;
int16_t onboard_countdown = BOOT_AT_START;
uint8_t systems_off;
int16_t screen_sleep_counter = 100;
int16_t goes_panel = -1;
int16_t pointed_menu, pointed_item, pointed_description;
uint8_t edge_left_pointed, edge_right_pointed;
float stardrifter_turn_rate;
uint8_t help_overlay_shown;

namespace {

constexpr uint16_t DISPLAY_OFF_MENU = 4;
// The display pointer's march: the display plane is reached within 25
// units; beyond x 3000 the view has left the cabin's front wall.
constexpr float DISPLAY_REACHED = 25;
constexpr float DISPLAY_WALL_EDGE = 3000;
// A march looking nearly straight up or down converges slowly (a few
// thousand steps); one that cannot converge (a position that is not a
// number) stops here.
constexpr int32_t POINTER_MARCH_LIMIT = 65536;
constexpr float EDGE_TURN = 1.5f;
// The escape key as a frame key.
constexpr int32_t FRAME_KEY_ESC = KEY_ESC;

// 2. The lift between the cabin and the roof.
void run_lift()
{
    observer_y += lift_counter;
    if (lift_counter > 0) {
        --lift_counter;
        if (lift_counter > 65)
            observer_pitch = static_cast<float>(observer_pitch + (40.0 - observer_pitch) * 0.11);
        else
            observer_pitch = static_cast<float>(observer_pitch - observer_pitch * 0.25);
        observer_speed = static_cast<float>(lift_counter * 0.5);
    }
    if (lift_counter < 0) {
        ++lift_counter;
        // The view tilts up, then the observer is pushed onto the roof.
        if (observer_y > -325)
            observer_pitch = static_cast<float>(observer_pitch + (observer_pitch - 40.0) * 0.12);
        if (observer_y > -715 && observer_y < -325)
            observer_speed = -observer_y;
    }
    if (observer_y > 0) {
        observer_y = 0;
        lift_counter = 0;
    }
    if (observer_y < ROOF_Y) {
        observer_y = ROOF_Y;
        lift_counter = 0;
    }
    on_roof = observer_y < ROOF_LEVEL_Y;
    if (lift_counter == 0 && on_roof) {
        const double x = observer_x, z = static_cast<double>(observer_z) - LIFT_Z;
        const double to_lift = std::sqrt(x * x + z * z);
        if (to_lift + observer_speed < 1100)
            lift_counter = LIFT_DOWN;
    }
}

void print_session_id()
{
    goes_set_cursor(0, 0, 2);
    goes_print(0, "SESSION ID ");
    fast_srand(trunc_to<uint32_t>(game_time * 18));
    const uint32_t a = fast_random(0x7FFF);
    const uint32_t b = fast_random(0x7FFF);
    char id[24];
    std::snprintf(id, sizeof id, "%05lu%05lu", static_cast<unsigned long>(b), static_cast<unsigned long>(a));
    goes_print(0, id);
}

// 3. The onboard boot countdown.
void run_boot_countdown()
{
    if (onboard_countdown == 0)
        return;
    switch (onboard_countdown) {
    case 150:
        systems_off = 1;
        internal_light_level = 0;
        internal_light_switch = 0;
        set_status_line("----------", 100);
        break;
    case 140:
        local_target = -1;
        fine_approach = 0;
        break;
    case 130:
        remote_target_kind = 0;
        vimana_active = 0;
        break;
    case 120:
        help_signal = 0;
        drive_tracking_mode = 1;
        force_radiation_limit = 1;
        planet_finder = 0;
        starfield_amplifier = 0;
        break;
    case 115:
        active_menu = DISPLAY_OFF_MENU;
        previous_menu = DISPLAY_OFF_MENU;
        break;
    case 110:
        lithium_scoping = 0;
        auto_screen_sleep = 0;
        break;
    case 101:
        set_status_line("_^*^-!_$[]", 100);
        remote_target_reached = 0;
        local_target_reached = 0;
        landing_site_set = 0;
        break;
    case 75:
        systems_off = 0;
        internal_light_switch = 1;
        break;
    case 55:
        goes_set_cursor(0, 0, 0);
        goes_print(0, "G.O.E.S. COMMAND NET:");
        break;
    case 35:
        goes_set_cursor(0, 0, 1);
        goes_print(0, "REVISION ID 6011/0200");
        break;
    case 25:
        print_session_id();
        break;
    case 10:
        set_status_line("STANDBY", 100);
        break;
    default:
        break;
    }
    --onboard_countdown;
}

// 4. The game clock; its whole seconds feed the speed statistics.
void run_game_clock()
{
    const int64_t before = trunc_i64(game_time);
    update_game_time();
    const int64_t seconds = trunc_i64(game_time) - before;
    if (seconds != 0)
        add_seconds_to_speed_statistics(seconds);
}

// 5. No power and no lithium switch everything off; power back reboots.
void run_power_check()
{
    if (fcs_power <= FCS_POWER_EMPTY && lithium == 0) {
        systems_off = 1;
        drive_tracking_mode = 0;
        force_radiation_limit = 0;
        planet_finder = 0;
        starfield_amplifier = 0;
        local_target = -1;
        remote_target_reached = 0;
        fine_approach = 0;
        data_window_step = -100;
        polarize = 1;
        invisible_stardrifter = 0;
    } else if (systems_off && onboard_countdown == 0) {
        systems_off = 0;
        internal_light_level = 0;
        internal_light_switch = 1;
        onboard_countdown = BOOT_AFTER_POWER_RETURN;
    }
}

bool pick_pending() { return remote_pick_pending || local_pick_pending; }

void turn_at_display_edge(float x)
{
    if (!left_click || fcs_power <= FCS_POWER_EMPTY)
        return;
    const float sign = reverse_pitch_controls ? -1.0f : 1.0f;
    if (x > 2500) {
        stardrifter_turn_rate -= sign * EDGE_TURN;
        set_status_line(reverse_pitch_controls ? "PITCH - R" : "PITCH - L", 25);
    } else if (x < -2500) {
        stardrifter_turn_rate += sign * EDGE_TURN;
        set_status_line(reverse_pitch_controls ? "PITCH - L" : "PITCH - R", 25);
    }
}

// 12. The display pointer: a march along the view onto the display plane.
void run_display_pointer()
{
    goes_panel = -1;
    camera_from_observer();
    pointed_description = pointed_menu = pointed_item = 0;
    edge_left_pointed = edge_right_pointed = 0;
    if (on_roof)
        return;

    float a = 0, b = 0;
    for (int32_t steps = 0; steps < POINTER_MARCH_LIMIT; ++steps) {
        a = std::fabs(camera_z);
        b = std::fabs(camera_x);
        move_camera_forward(a / 2);
        if (a <= DISPLAY_REACHED || b >= DISPLAY_WALL_EDGE)
            break;
    }
    const float x = camera_x, y = camera_y;
    if (a < DISPLAY_REACHED) {
        if (x > -2040 && x < -1320) {
            pointed_menu = narrow<int16_t>(std::clamp<int32_t>(trunc_to<int32_t>((y + 25.0) / 50 + 3), 1, 5));
            if (left_click && !pick_pending()) {
                screen_sleep_counter = 100;
                active_menu = narrow<uint16_t>(pointed_menu);
                menu_page = 0;
            }
        }
        if (x >= -1320 && y >= -50)
            pointed_description = 1;
        if (x >= -1320 && y < -50 && x < 2040) {
            pointed_item = narrow<int16_t>(std::clamp<int32_t>(trunc_to<int32_t>((x + 1320.0) / 810 + 1), 1, 4));
            if (left_click && !pick_pending()) {
                screen_sleep_counter = 100;
                menu_action();
                return;
            }
        }
    }
    turn_at_display_edge(x);
    edge_right_pointed = x > 2500;
    edge_left_pointed = x < -2500;
}

// 13. Looking at one of the console's three panels from close by.
void find_console_panel()
{
    if (systems_off || on_roof)
        return;
    if (observer_yaw > -135 && observer_yaw < -45 && observer_z > -3930 && observer_z < -1560 && observer_x > 2580)
        goes_panel = trunc_to<int16_t>((observer_z + 1560.0) / -810);
}

// 14. The ship's turn, damped.
void turn_stardrifter()
{
    stardrifter_pitch += stardrifter_turn_rate;
    stardrifter_turn_rate = static_cast<float>(stardrifter_turn_rate / 1.1);
    if (std::fabs(stardrifter_turn_rate) < 0.5f)
        stardrifter_turn_rate = 0;
    if (stardrifter_pitch >= 360)
        stardrifter_pitch -= 360;
    if (stardrifter_pitch < 0)
        stardrifter_pitch += 360;
}

// 16. The rescue ship closes in for 20 seconds, circles, and leaves after
// 100.
void run_help_arrival()
{
    if (help_arrival_time == 0 || !(game_time > help_arrival_time))
        return;
    const double t = help_arrival_time;
    if (help_signal != 0) {
        set_status_line("HELP CAME!", 50);
        help_signal = 0;
    }
    if (game_time < t + 120) {
        double o = 0;
        if (game_time < t + 20)
            o = 2000 * (t + 20 - game_time) * (t + 20 - game_time);
        if (game_time > t + 100)
            o = 2000 * (t + 100 - game_time) * (t + 100 - game_time);
        // The rescue ship tops up a nearly empty reserve; an unlimited
        // (negative) one is more than it could bring and stays.
        if (o == 0 && lithium >= 0 && lithium < 3)
            lithium = 3;
        draw_rescue_ship(std::cos(game_time / 10) * (o + 16000), std::sin(game_time / 100) * 4000,
                         std::sin(game_time / 10) * (o + 16000));
    } else {
        help_arrival_time = 0;
    }
}

// 21. The display text and the arrows at the display's edges.
void draw_display_and_arrows()
{
    if (!pick_pending()) {
        push_fill_mode(4);
        gradient_step = narrow<int8_t>(trunc_to<int32_t>(std::max(observer_z / 88.0, -16.0)));
        draw_display_text();
        // kept: a second push, not a pop, so the saved mode is 4 afterwards.
        push_fill_mode(0);
    }
    const uint8_t colour = narrow<uint8_t>(127 - 16 * (frame_tick_mark % 4));
    const uint8_t left_arrow = reverse_pitch_controls ? '>' : '<';
    const uint8_t right_arrow = reverse_pitch_controls ? '<' : '>';
    if (edge_left_pointed) {
        draw_3d_char('-', -2900, -50, 12, colour, 0);
        draw_3d_char(left_arrow, -3000, -50, 12, colour, 0);
    }
    if (edge_right_pointed) {
        draw_3d_char('-', 2900, -50, 12, colour, 0);
        draw_3d_char(right_arrow, 3000, -50, 12, colour, 0);
    }
}

// 27. A distance that overflowed puts the ship back near the target.
double guarded_remote_distance()
{
    const double dx = stardrifter_x - remote_target_x, dy = stardrifter_y - remote_target_y,
                 dz = stardrifter_z - remote_target_z;
    double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (is_not_finite(d)) {
        stardrifter_x = remote_target_x;
        stardrifter_y = remote_target_y;
        stardrifter_z = remote_target_z + 50000;
        d = 50000;
    }
    return d;
}

// 30. The end-of-frame counters and the landing step.
space_frame_result end_of_frame(double remote_distance)
{
    if (landing_confirmed) {
        landing_confirmed = 0;
        landing_site_set = 0;
        capsule_away = 1;
        capsule_motion = 2;
        double_click_pending = 0;
        set_status_line("UNLOCKING", 50);
    }
    if (help_signal > 0) {
        --help_signal;
        if (help_signal == 0) {
            help_signal = 63;
            set_status_line("SIGNAL", 50);
        }
    }
    age_status_line();
    if (auto_screen_sleep) {
        --screen_sleep_counter;
        if (screen_sleep_counter <= 0) {
            screen_sleep_counter = 100;
            active_menu = DISPLAY_OFF_MENU;
        }
    }
    draw_hud(0, 180);
    show_pulse();
    if (capsule_away || lift_counter != 0) {
        // The observer is drawn to the lift.
        observer_x = static_cast<float>(observer_x * 0.75);
        observer_z = static_cast<float>(observer_z - (static_cast<double>(observer_z) - LIFT_Z) * 0.25);
    }
    if (capsule_motion < 0) {
        capsule_counter = narrow<int16_t>(capsule_counter + capsule_motion);
        if (capsule_counter <= 0) {
            capsule_motion = 0;
            capsule_away = 0;
            char text[42];
            std::snprintf(text, sizeof text, "LQ %03d:%03d", landing_longitude, landing_latitude);
            set_status_line(text, 100);
        }
    }
    if (capsule_motion > 0) {
        capsule_counter = narrow<int16_t>(capsule_counter + capsule_motion);
        if (capsule_counter >= 85) {
            if (local_target == -1) {
                set_status_line("LOST PLANET LOCK!", 500);
                capsule_motion = -2;
                return space_frame_result::next_frame;
            }
            capsule_counter = CAPSULE_LANDED;
            capsule_motion = -2;
            save_game_state();
            if (!prepare_landing_site(1)) {
                // A target outside the system is no lock either.
                set_status_line("LOST PLANET LOCK!", 500);
                return space_frame_result::next_frame;
            }
            surface_resume = 0;
            planet_surface_loop();
            if (surface_quit)
                return space_frame_result::quit_on_surface;
            capsule_counter = CAPSULE_LANDED;
            capsule_motion = -2;
            capsule_away = 1;
            hud_gravity_target = 1.0f;
            space_fade_level = 0;
            screen_hold = 13;
            // Back aboard: the rest of the frame runs again from the
            // local-target part of the flight step, and the capsule climbs.
            flight_step_local_part(remote_distance);
            update_cockpit_readings();
            return end_of_frame(remote_distance);
        }
    }
    return space_frame_result::next_frame;
}

// 32. The speedup option skips the wait on the roof (1) or everywhere (2).
void pace_frame()
{
    const bool skip = on_roof ? speedup >= 1 : speedup == 2;
    if (!skip)
        wait_clock_tick();
}

// 33. Night sides and rotation follow game time: rebuild the maps every
// 300 game seconds while a body is held.
void rebuild_maps_periodically()
{
    if (local_target != -1 && local_target_reached && trunc_i64(game_time) % 300 == 0)
        map_pair_key = MAP_REBUILD_KEY;
}

} // namespace

space_frame_result space_frame()
{
    mark_clock_tick();
    run_lift();
    run_boot_countdown();
    run_game_clock();
    run_power_check();
    read_observer_mouse();
    read_comm_file(1);
    module_watchdog();
    observer_clicks();
    move_observer();
    imaginary_system_ticker();
    draw_space_scene();
    run_display_pointer();
    find_console_panel();
    turn_stardrifter();
    no_draw_mode = 0;
    camera_from_stardrifter();
    draw_planets();
    run_help_arrival();
    camera_from_observer();
    goes_console(capsule_counter);
    if (!(on_roof && roof_hud_hidden)) {
        camera_from_observer();
        if (!on_roof && capsule_counter == 0)
            draw_display_highlights();
        if (frame_tick_mark % 10 == 0)
            refresh_display_pages();
        if (!on_roof)
            draw_display_and_arrows();
        draw_window_hud();
        draw_targets_in_range();
    }
    filter_space_view();
    draw_data_windows();
    if (help_overlay_shown)
        draw_help_screen(0);
    const double remote_distance = guarded_remote_distance();
    draw_space_markers(remote_distance);
    flight_step(remote_distance);
    update_cockpit_readings();
    if (end_of_frame(remote_distance) == space_frame_result::quit_on_surface)
        return space_frame_result::quit_on_surface;
    present_space_frame();
    pace_frame();
    rebuild_maps_periodically();
    const int32_t frame_key = space_keyboard();
    update_speed_statistics();

    // Esc during a vimana flight, a fine approach or a lift ride is ignored;
    // a restart request waits until all three are over.
    if ((frame_key == FRAME_KEY_ESC || restart_requested) && !vimana_active && !fine_approach && lift_counter == 0)
        return space_frame_result::leave;
    return space_frame_result::next_frame;
}

bool space_main_loop()
{
    for (;;) {
        const space_frame_result result = space_frame();
        if (result == space_frame_result::quit_on_surface)
            return true;
        // Closing the window leaves like Esc, whatever is under way.
        if (result == space_frame_result::leave || plat_quit_requested())
            return false;
    }
}
