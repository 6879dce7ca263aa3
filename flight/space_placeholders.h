// PLACEHOLDER: the steps of the frame in space that later work builds, as
// the main loop calls them. Each group names what replaces it; when that
// lands, its entries here go and the main loop includes the real header.
#pragma once

#include <cstdint>

// Keyboard in space: built.
#include "flight/keyboard.h"

// Vimana flight, approach, tracking and flight power: built.
#include "flight/vimana_flight.h"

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
