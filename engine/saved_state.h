// Everything the game-state file ..\DATA\Current.BIN holds, as the globals
// the program runs on. Many subsystems read and write them (the galaxy, the
// flight loop, the menus, the console, the surface), so they live here at the
// bottom of the game; reading and writing the file stays with the flight
// loop. Each global starts at the value a new player gets when no file
// exists. The file is a fixed image of these fields that outside modules
// read, so their widths and signedness are part of the format.
#pragma once

#include <array>
#include <cstdint>

// The lattice cell of a star not known yet.
constexpr int32_t CELL_UNKNOWN = 0x7fffffff;

// The file's three runs: the flight state, the console, the preferences.
constexpr uint16_t flight_state_size = 245;
constexpr uint16_t goes_block_size = 125;
constexpr uint16_t preferences_size = 66;
constexpr uint16_t game_state_size = flight_state_size + goes_block_size + preferences_size;

// ---- The ship and the player in it.

// Ship position in parsis (y grows downward).
extern double stardrifter_x, stardrifter_y, stardrifter_z;
// The ship's turn, 0..360 degrees.
extern float stardrifter_pitch;
// The player in the ship: position and view angles in degrees. observer_y
// is 0 in the cabin and -750 on the roof.
extern float observer_x, observer_y, observer_z, observer_pitch, observer_yaw;
// Lift speed, 0 idle; negative rides up to the roof.
extern int16_t lift_counter;

// ---- Drive, flight power and the onboard devices.

// 0 inactive, 1 fixed-point chase, 2 far chase, 3 synchronous orbit,
// 4 high-speed orbit, 5 near chase, 6 high-speed near chase.
extern uint8_t drive_tracking_mode;
// 1: vimana flight stops at 44 star radii instead of 1.5.
extern uint8_t force_radiation_limit;
extern uint8_t planet_finder;
extern uint8_t starfield_amplifier;
// 15000 (empty) .. 20000 (full).
extern int16_t fcs_power;
// Grams 0..120; a negative reserve is unlimited.
extern int8_t lithium;
extern uint8_t lithium_scoping;
// Help beacon: counts down from 63, -1 refused, 0 idle.
extern int8_t help_signal;
// Game time of the rescue ship's arrival, 0 none.
extern double help_arrival_time;
// Cabin light 0..63, and its switch: +1 rising, -1 falling, 0 off after a
// reset.
extern uint8_t internal_light_level;
extern int8_t internal_light_switch;
// Window polarization.
extern uint8_t polarize;
extern uint8_t reverse_pitch_controls;

// ---- Remote target: the star (or bare point) vimana flight heads for.

extern uint8_t remote_pick_pending;
// 0 none or out of range, 1 star, -1 a direct parsis point.
extern int8_t remote_target_kind;
extern double remote_target_x, remote_target_y, remote_target_z;
extern int32_t remote_cell_x, remote_cell_y, remote_cell_z;
// 0..11.
extern uint16_t remote_star_class;
extern float remote_star_radius;
// 6-bit colour levels.
extern std::array<uint8_t, 3> remote_star_rgb;
// Globe spin step in degrees per frame; 0 turns the globe with the clock.
extern uint8_t remote_star_variation;
extern uint8_t remote_target_reached;
// The easing state of vimana flight.
extern double vimana_fix_distance, vimana_divisor_target, vimana_divisor, vimana_rate;

// ---- Local target: the planet or moon of the nearstar approached.

extern uint8_t local_pick_pending;
// Body index, -1 for none.
extern int8_t local_target;
// 1 while the fine approach is under way.
extern uint8_t fine_approach;
extern uint8_t local_target_reached;
// The easing state of the fine approach.
extern double approach_fix_distance, approach_divisor_target, approach_divisor, approach_rate;

// ---- The nearstar: the star whose system the ship is in.

extern double nearstar_x, nearstar_y, nearstar_z;
extern int32_t nearstar_cell_x, nearstar_cell_y, nearstar_cell_z;
// 0..11.
extern uint16_t nearstar_class;
extern float nearstar_radius;
extern std::array<uint8_t, 3> nearstar_rgb;
extern uint8_t nearstar_variation;
extern int16_t nearstar_planet_count;
// -1 = not computed yet for this system and temperature model.
extern double nearstar_mass_cache, nearstar_temperature_cache, nearstar_luminosity_cache;

// ---- The game clock.

// Seconds since 1 January 1984; saved, but always recomputed from the clock.
extern double game_time;

// ---- Status line.

// The first 10 characters of the last message, zero-terminated, and the
// frames it is still protected.
extern char status_line_short[11];
extern int16_t status_line_priority;

// ---- Onboard computer display.

extern uint8_t menus_always_onscreen;
// 1..5; 4 is the display switched off.
extern uint16_t active_menu;
extern uint16_t previous_menu;
// Page of the active menu, 0 = the sub-menu choice.
extern uint16_t menu_page;
extern uint8_t auto_screen_sleep;
// 0 none, 1..5.
extern uint8_t data_window;
// Screen brightness 10..63.
extern uint8_t brightness;

// ---- Command console.

constexpr int GOES_COMMAND_LINE_SIZE = 120;
// Characters typed on the command line (0..83).
extern int8_t goes_command_length;
// Byte offset of the output viewer.
extern int32_t goes_viewer_offset;
// The line as typed, then the "_" cursor, zero-terminated.
extern char goes_command_line[GOES_COMMAND_LINE_SIZE];

// ---- Preferences and extended options.

// 0 off, 1 on the roof, 2 everywhere.
extern uint8_t speedup;
// 0 old, 1 new, 2 simple. Only kestro obeys it; the other programs have one
// model built in, but keep and save the player's value.
extern uint8_t temperature_model;
// 0 Celsius, 1 Kelvin, 2 Fahrenheit.
extern uint8_t temperature_units;
// 0 original lander, 1 flying lander.
extern uint8_t flying_lander;
extern uint8_t antialiasing;
extern uint8_t centre_pointer, x_axis_pointer, y_axis_pointer, z_axis_pointer;
// Kept in the file; nothing reads it.
extern uint8_t spare_option;
extern uint8_t invisible_stardrifter;
extern uint8_t moving_sun;
// Last picture number, -1 none.
extern int32_t snapshot_counter;
// 0 off, 1 on, 2 inverted (on planets).
extern uint8_t mouselook;
extern uint8_t brackets_3d;
