// Every step of the frame in space is built now; this header only gathers
// their real headers for the files that still include it. It holds no
// stand-in any more and goes once those files include what they use.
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
