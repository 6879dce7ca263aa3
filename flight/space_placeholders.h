// PLACEHOLDER: the steps of the frame in space that later work builds, as
// the main loop calls them. Each group names what replaces it; when that
// lands, its entries here go and the main loop includes the real header.
#pragma once

#include <cstdint>

// Keyboard in space: built.
#include "flight/keyboard.h"

// Vimana flight, approach, tracking and flight power.
extern uint8_t vimana_active;
// In-system hop: 0 none, 2 requested, 1 flying.
extern uint8_t local_vimana_state;
// From the start of a flight to a remote target until the destination's
// system is generated.
extern uint8_t arrival_system_pending;
// The flight step from its start, and from its local-target part on.
void flight_step(double remote_distance);
void flight_step_local_part(double remote_distance);

// Window HUD, data windows and targets in range.
extern int16_t data_window_step;
// The targets-in-range box and its three names of 24 characters.
extern uint8_t targets_list_shown;
extern char range_name_text[4][24];
extern uint8_t range_name_count;
void draw_window_hud();
void draw_targets_in_range();
void draw_data_windows();

// Onboard computer display and its menus: built.
#include "flight/onboard_display.h"
#include "flight/onboard_menus.h"

// Cockpit HUD and navigation markers.
// The readings the HUD eases toward.
extern float hud_temperature_target, hud_pressure_target, hud_pulse_target;
void draw_hud(uint8_t on_surface, int16_t bar_y);
void draw_target_bracket(double x, double y, double z);
void draw_centre_pointer();
void draw_x_axis_pointer();
void draw_y_axis_pointer();
void draw_z_axis_pointer();

// Dome, rescue ship and cabin light: built.
#include "flight/dome.h"

// Command console: built.
#include "flight/console.h"

// Cockpit HUD's corner signal and its blinking (replaced by the cockpit HUD).
extern uint8_t hud_corner_signal, hud_corner_blink;

// Cockpit readings.
extern float exertion;
void add_seconds_to_speed_statistics(int32_t seconds);
void update_cockpit_readings();
void show_pulse();
void update_speed_statistics();
