// PLACEHOLDER: stand-ins for the steps of the frame in space that later
// work builds (see the header). They keep the cabin running: the star
// distance is kept for the palette; nothing else happens.
#include "flight/space_placeholders.h"

#include <cmath>

#include "engine/input.h"
#include "flight/game_state.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"

// Vimana flight (replaced by the flight step): only the star distance of
// its star-proximity step is kept, for the space palette.
uint8_t vimana_active;
uint8_t local_vimana_state;
uint8_t arrival_system_pending;

void flight_step_local_part(double)
{
    double dx = stardrifter_x - nearstar_x, dy = stardrifter_y - nearstar_y, dz = stardrifter_z - nearstar_z;
    nearstar_distance = std::sqrt(dx * dx + dy * dy + dz * dz) + 1;
}

void flight_step(double remote_distance) { flight_step_local_part(remote_distance); }

// Window HUD, data windows and targets in range.
int16_t data_window_step;
uint8_t targets_list_shown;
char range_name_text[4][24];
uint8_t range_name_count;
void draw_window_hud() {}
void draw_targets_in_range() {}
void draw_data_windows() {}


// Cockpit HUD and navigation markers.
float hud_temperature_target = 22, hud_pressure_target = 1, hud_pulse_target = 118;
void draw_hud(uint8_t, int16_t) {}
void draw_target_bracket(double, double, double) {}
void draw_centre_pointer() {}
void draw_x_axis_pointer() {}
void draw_y_axis_pointer() {}
void draw_z_axis_pointer() {}

// Cockpit HUD.
uint8_t hud_corner_signal, hud_corner_blink;

// Cockpit readings.
float exertion;
void add_seconds_to_speed_statistics(int32_t) {}
void update_cockpit_readings() {}
void show_pulse() {}
void update_speed_statistics() {}
