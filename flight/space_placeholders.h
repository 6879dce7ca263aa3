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

// Window HUD, data windows and targets in range: built.
#include "flight/window_hud.h"

// Onboard computer display and its menus: built.
#include "flight/onboard_display.h"
#include "flight/onboard_menus.h"

// Cockpit HUD and navigation markers: built.
#include "flight/cockpit_hud.h"

// Dome, rescue ship and cabin light: built.
#include "flight/dome.h"

// Command console: built.
#include "flight/console.h"

// Cockpit readings: built.
#include "flight/cockpit_readings.h"
