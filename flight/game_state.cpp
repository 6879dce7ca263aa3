// PLACEHOLDER until the game-state file is built: nothing is loaded or
// saved; the ship stays at its start position.
#include "flight/game_state.h"

double stardrifter_x = 3797120, stardrifter_y = -4352112, stardrifter_z = -925018;
float stardrifter_pitch;
float observer_x, observer_y, observer_z = -500, observer_pitch, observer_yaw;

void load_game_state() {}
void save_game_state() {}

uint8_t drive_tracking_mode = 1;
uint8_t force_radiation_limit = 1;
uint8_t planet_finder = 0;
uint8_t starfield_amplifier = 0;
uint8_t internal_light_level = 63;
int8_t internal_light_switch = 1;
int8_t lithium = 3;
uint8_t reverse_pitch_controls = 0;
uint8_t remote_pick_pending = 0;
uint8_t local_pick_pending = 0;
uint8_t fine_approach = 0;
uint8_t local_target_reached = 0;
int8_t help_signal = 0;
uint8_t polarize = 0;
uint16_t active_menu = 4;
int16_t fcs_power = 20000;
uint16_t menu_page = 0;
double help_arrival_time = 0;
uint16_t previous_menu = 4;
uint8_t lithium_scoping = 0;
uint8_t auto_screen_sleep = 0;
int16_t lift_counter = 0;
uint8_t speedup = 0;
uint8_t antialiasing = 1;
uint8_t centre_pointer = 0, x_axis_pointer = 0, y_axis_pointer = 0, z_axis_pointer = 0;
uint8_t invisible_stardrifter = 0;
