// The saved globals at the values a new player starts with.
#include "engine/saved_state.h"

// The ship and the player in it: the ship starts in the home sector,
// the player in the cabin facing the display.
double stardrifter_x = 3797120, stardrifter_y = -4352112, stardrifter_z = -925018;
float stardrifter_pitch = 0;
float observer_x = 0, observer_y = 0, observer_z = -500, observer_pitch = 0, observer_yaw = 0;
int16_t lift_counter = 0;

// Drive, flight power and the onboard devices.
uint8_t drive_tracking_mode = 1;
uint8_t force_radiation_limit = 1;
uint8_t planet_finder = 0;
uint8_t starfield_amplifier = 0;
int16_t fcs_power = 20000;
int8_t lithium = 3;
uint8_t lithium_scoping = 0;
int8_t help_signal = 0;
double help_arrival_time = 0;
uint8_t internal_light_level = 63;
int8_t internal_light_switch = 1;
uint8_t polarize = 0;
uint8_t reverse_pitch_controls = 0;

// Remote target: none, placed far off so nothing is near it.
uint8_t remote_pick_pending = 0;
int8_t remote_target_kind = 0;
double remote_target_x = 0, remote_target_y = 100000000, remote_target_z = 0;
int32_t remote_cell_x = CELL_UNKNOWN, remote_cell_y = CELL_UNKNOWN, remote_cell_z = CELL_UNKNOWN;
uint16_t remote_star_class = 0;
float remote_star_radius = 1000;
std::array<uint8_t, 3> remote_star_rgb = {0, 0, 0};
uint8_t remote_star_variation = 0;
uint8_t remote_target_reached = 0;
double vimana_fix_distance = 100000000, vimana_divisor_target = 1, vimana_divisor = 1, vimana_rate = 0.01;

// Local target: none.
uint8_t local_pick_pending = 0;
int8_t local_target = -1;
uint8_t fine_approach = 0;
uint8_t local_target_reached = 0;
double approach_fix_distance = 100000000, approach_divisor_target = 1, approach_divisor = 1, approach_rate = 0.01;

// The nearstar: a placeholder star far off, with no system generated until
// the first arrival.
double nearstar_x = 0, nearstar_y = 100000000, nearstar_z = 0;
int32_t nearstar_cell_x = CELL_UNKNOWN, nearstar_cell_y = CELL_UNKNOWN, nearstar_cell_z = CELL_UNKNOWN;
uint16_t nearstar_class = 0;
float nearstar_radius = 1000;
std::array<uint8_t, 3> nearstar_rgb = {0, 0, 0};
uint8_t nearstar_variation = 0;
int16_t nearstar_planet_count = 0;
double nearstar_mass_cache = -1, nearstar_temperature_cache = -1, nearstar_luminosity_cache = -1;

double game_time = 0;

char status_line_short[11] = "STANDBY";
int16_t status_line_priority = 0;

// Onboard computer display: switched off, menus shown.
uint8_t menus_always_onscreen = 1;
uint16_t active_menu = 4;
uint16_t previous_menu = 4;
uint16_t menu_page = 0;
uint8_t auto_screen_sleep = 0;
uint8_t data_window = 0;
uint8_t brightness = 16;

// Command console: an empty line with its cursor.
int8_t goes_command_length = 0;
int32_t goes_viewer_offset = 0;
char goes_command_line[GOES_COMMAND_LINE_SIZE] = "_";

// Preferences and extended options. The new temperature model and the
// flying lander are the defaults in every program, also in those whose
// built-in setting differs, so each reads the file another wrote.
uint8_t speedup = 0;
uint8_t temperature_model = 1;
uint8_t temperature_units = 0;
uint8_t flying_lander = 1;
uint8_t antialiasing = 1;
uint8_t centre_pointer = 0, x_axis_pointer = 0, y_axis_pointer = 0, z_axis_pointer = 0;
uint8_t spare_option = 0;
uint8_t invisible_stardrifter = 0;
uint8_t moving_sun = 1;
int32_t snapshot_counter = -1;
uint8_t mouselook = 0;
uint8_t brackets_3d = 0;
