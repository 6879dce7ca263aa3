/*
 * Turns mouse input into the observer's movement in the cabin. read_observer_mouse turns mouse
 * motion into pitch, yaw, walk and sidestep rates, and it saves the previous button state that
 * observer_clicks needs, so it must run first. observer_clicks finds left-click edges and right
 * double clicks. A double click either settles a pending target pick or starts a walk to the
 * console or the seat, which takes one step per call until arrival. move_observer applies the
 * rates, damps them and keeps the observer inside the cabin.
 */
#include "flight/observer.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/status_line.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "galaxy/targets.h"

float observer_pitch_rate, observer_yaw_rate, observer_speed, observer_sidestep;
uint16_t previous_mouse_buttons;
uint8_t left_click;
// Tick of the last right press that did not complete a double click. 0 means none, so the first
// press never completes one.
int32_t right_press_tick;
uint8_t double_click_pending;
// Yaw when the double click was recognised. It picks console or seat for the whole walk, however
// the view turns meanwhile.
float double_click_yaw;

namespace {

constexpr uint16_t DISPLAY_OFF_MENU = 4;
// The view stops short of straight up and straight down.
constexpr double PITCH_LIMIT = 89.9;

// Facing the console wall: yaw -90 give or take 45 degrees.
bool facing_console_wall(float yaw) { return yaw > -135 && yaw < -45; }

void end_double_click()
{
    right_press_tick = 0;
    double_click_pending = 0;
}

void walk_to_console()
{
    const double dx = static_cast<double>(observer_x) - CONSOLE_X;
    const double dz = static_cast<double>(observer_z) - (landing_site_set ? LANDING_PANEL_Z : CONSOLE_Z);
    // Each call cuts the yaw's distance from -90 by a third and the position's distance by a
    // quarter: yaw -60 becomes -70, then about -76.7.
    observer_yaw = static_cast<float>((observer_yaw + 90.0) / 1.5 - 90);
    observer_x = static_cast<float>(observer_x - 0.25 * dx);
    observer_z = static_cast<float>(observer_z - 0.25 * dz);
    // dx and dz are measured before this step. The pending flag clears only when position and yaw
    // are all close.
    if (std::fabs(dx) < 25 && std::fabs(dz) < 25 && std::fabs(observer_yaw + 90.0) < 1)
        end_double_click();
}

void walk_to_seat()
{
    const double dz = static_cast<double>(observer_z) - SEAT_Z;
    observer_yaw = static_cast<float>(observer_yaw / 1.5);
    observer_z = static_cast<float>(observer_z - 0.25 * dz);
    bool arrived = std::fabs(dz) < 25 && std::fabs(observer_yaw) < 1;
    // With the display off the seat also lies at a set x; otherwise x is left alone.
    if (active_menu == DISPLAY_OFF_MENU) {
        const double dx = static_cast<double>(observer_x) - SEAT_X_DISPLAY_OFF;
        observer_x = static_cast<float>(observer_x - 0.25 * dx);
        arrived = arrived && std::fabs(dx) < 25;
    }
    if (arrived)
        end_double_click();
}

// A rate divided down that stops once it is small.
void damp(float& rate, float divisor, float stop)
{
    // With divisor 1.5 and stop 0.25, a rate of 0.3 becomes 0.2 and is then zeroed.
    rate /= divisor;
    if (std::fabs(rate) < stop)
        rate = 0;
}

} // namespace

void read_observer_mouse()
{
    previous_mouse_buttons = mouse_buttons;
    mouse_buttons = 0;
    poll_mouse();
    // While the right button is held, mouse motion sidesteps and pitches instead of walking and
    // turning.
    if (mouse_buttons & MOUSE_RIGHT) {
        observer_sidestep += 3.0f * mouse_dx;
        observer_pitch_rate -= mouse_dy / 8.0f;
        return;
    }
    observer_speed -= 3.0f * mouse_dy;
    // Walking briskly levels the view.
    if (mouse_dy > 7 || mouse_dy < -7)
        observer_pitch_rate = -observer_pitch / 6;
    observer_yaw_rate = static_cast<float>(observer_yaw_rate - mouse_dx / 3.0);
}

void observer_clicks()
{
    left_click = (mouse_buttons & MOUSE_LEFT) && !(previous_mouse_buttons & MOUSE_LEFT);
    const bool right_press = (mouse_buttons & MOUSE_RIGHT) && !(previous_mouse_buttons & MOUSE_RIGHT);
    // Presses during a pending double click are ignored, so the pending action finishes first.
    if (right_press && !double_click_pending) {
        const int32_t now = clock_ticks();
        if (right_press_tick != 0 && now - right_press_tick < DOUBLE_CLICK_TICKS) {
            double_click_pending = 1;
            double_click_yaw = observer_yaw;
        } else {
            right_press_tick = now;
        }
    }
    if (!double_click_pending)
        return;

    if (remote_pick_pending) {
        remote_pick_pending = 0;
        double_click_pending = 0;
        derive_remote_star();
        fix_remote_target();
    } else if (local_pick_pending) {
        local_pick_pending = 0;
        double_click_pending = 0;
        if (local_target != -1)
            fix_local_target();
        else
            set_status_line("NO TARGET", 50);
    } else if (capsule_away || on_roof) {
        // Carried out once the capsule is docked and the observer is back
        // in the cabin.
    } else if (facing_console_wall(double_click_yaw)) {
        walk_to_console();
    } else {
        walk_to_seat();
    }
}

void move_observer()
{
    observer_pitch += observer_pitch_rate;
    damp(observer_pitch_rate, 1.5f, 0.25f);
    if (observer_pitch < -PITCH_LIMIT) {
        observer_pitch = static_cast<float>(-PITCH_LIMIT);
        observer_pitch_rate = 0;
    }
    if (observer_pitch > PITCH_LIMIT) {
        observer_pitch = static_cast<float>(PITCH_LIMIT);
        observer_pitch_rate = 0;
    }
    observer_yaw += observer_yaw_rate;
    damp(observer_yaw_rate, 1.5f, 0.25f);
    // For example, yaw 185 becomes -175.
    if (observer_yaw > 180)
        observer_yaw -= 360;
    if (observer_yaw < -180)
        observer_yaw += 360;

    camera_pitch = observer_pitch;
    // The sidestep moves along the yaw turned by -90 degrees. The camera is then set back to the
    // real yaw for the forward move.
    camera_yaw = observer_yaw - 90;
    update_camera_trig();
    move_observer_forward(observer_sidestep);
    camera_yaw = observer_yaw;
    update_camera_trig();
    move_observer_forward(observer_speed);

    damp(observer_sidestep, 1.5f, 0.5f);
    damp(observer_speed, 1.25f, 0.5f);

    // Clamped after both moves, so the rates never carry the observer outside the cabin box.
    if (observer_x < -CABIN_HALF_WIDTH)
        observer_x = -CABIN_HALF_WIDTH;
    if (observer_x > CABIN_HALF_WIDTH)
        observer_x = CABIN_HALF_WIDTH;
    if (observer_z > CABIN_FRONT_Z)
        observer_z = CABIN_FRONT_Z;
    if (observer_z < CABIN_BACK_Z)
        observer_z = CABIN_BACK_Z;
}
