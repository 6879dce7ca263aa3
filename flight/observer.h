// The observer in the stardrifter: the mouse read into motion rates, the
// left click and the right double click (confirming picks, walking to the
// console or back to the seat), and walking with damping inside the
// cabin's bounds (the same bounds hold on the roof).
#pragma once

#include <cstdint>

// Motion rates the mouse feeds and the movement step damps.
extern float observer_pitch_rate, observer_yaw_rate, observer_speed, observer_sidestep;
// mouse_buttons of the previous frame.
extern uint16_t previous_mouse_buttons;
// The left button went down in this frame.
extern uint8_t left_click;
// Clock tick of the last right press that did not complete a double click;
// 0 = none.
extern int32_t right_press_tick;
extern uint8_t double_click_pending;
extern float double_click_yaw;

// Two right presses less than this many ticks apart are a double click.
constexpr int32_t DOUBLE_CLICK_TICKS = 9;
// Where the walks lead: the console's command panel (x 2900, z -1940), the
// landing-map panel (z -3540) and the seat (z -500; x -1700 with the
// display off).
constexpr float CONSOLE_X = 2900, CONSOLE_Z = -1940, LANDING_PANEL_Z = -3540;
constexpr float SEAT_Z = -500, SEAT_X_DISPLAY_OFF = -1700;
constexpr float CABIN_HALF_WIDTH = 3100, CABIN_FRONT_Z = -300, CABIN_BACK_Z = -5800;

void read_observer_mouse();
void observer_clicks();
void move_observer();
