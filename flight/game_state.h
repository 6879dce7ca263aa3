// The game-state file ..\DATA\Current.BIN.
#pragma once

#include <cstdint>

extern double stardrifter_x, stardrifter_y, stardrifter_z;
// The ship's turn, 0..360 degrees.
extern float stardrifter_pitch;
// The player in the ship: position and view angles in degrees.
extern float observer_x, observer_y, observer_z, observer_pitch, observer_yaw;

void load_game_state();
void save_game_state();

// More of the flight-state block and the preferences, with their defaults.
extern uint8_t drive_tracking_mode;
extern uint8_t force_radiation_limit;
extern uint8_t planet_finder;
extern uint8_t starfield_amplifier;
extern uint8_t internal_light_level;
extern int8_t internal_light_switch;
// Grams; a negative reserve is unlimited.
extern int8_t lithium;
extern uint8_t reverse_pitch_controls;
extern uint8_t remote_pick_pending;
extern uint8_t local_pick_pending;
extern uint8_t fine_approach;
extern uint8_t local_target_reached;
// Help beacon: counts down from 63, -1 refused, 0 idle.
extern int8_t help_signal;
extern uint8_t polarize;
// 1..5; 4 is the display switched off.
extern uint16_t active_menu;
// 15000 (empty) .. 20000 (full).
extern int16_t fcs_power;
extern uint16_t menu_page;
extern double help_arrival_time;
extern uint16_t previous_menu;
extern uint8_t lithium_scoping;
extern uint8_t auto_screen_sleep;
// Lift speed, 0 idle; negative rides up to the roof.
extern int16_t lift_counter;
// 0 off, 1 on the roof, 2 everywhere.
extern uint8_t speedup;
extern uint8_t antialiasing;
extern uint8_t centre_pointer, x_axis_pointer, y_axis_pointer, z_axis_pointer;
extern uint8_t invisible_stardrifter;
