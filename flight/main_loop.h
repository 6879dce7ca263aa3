// The main loop in space: one pass per frame in a fixed order, the cabin's
// per-frame timers (the lift, the onboard boot countdown, the power check,
// the help beacon, the screen sleep), what the view points at on the
// onboard display, and the landing: the capsule's descent, the surface
// mode and the climb back.
#pragma once

#include <cstdint>

// Depth of the landing capsule below the stardrifter; 0 = docked.
extern int16_t capsule_counter;
// 0 docked, 2 descending, -2 climbing.
extern int16_t capsule_motion;
// Set from "UNLOCKING" until the climb ends.
extern uint8_t capsule_away;
extern uint8_t goes_redraw;
// Ends the loop (once no flight or lift ride is under way) and makes
// shut-down leave the restart marker.
extern uint8_t restart_requested;

// The observer stands on the roof (above y -500).
extern uint8_t on_roof;
// Boot sequence: 55 at every start, 150 after an onboard reset, 200 when
// the power returns; each value below runs its action once.
extern int16_t onboard_countdown;
extern uint8_t systems_off;
extern int16_t screen_sleep_counter;
// Console panel looked at: 0 command line, 1 output viewer, 2 landing map,
// -1 none.
extern int16_t goes_panel;
// What the view points at on the onboard display (0 none).
extern int16_t pointed_menu, pointed_item, pointed_description;
extern uint8_t edge_left_pointed, edge_right_pointed;
extern float stardrifter_turn_rate;
extern uint8_t help_overlay_shown;

// Cabin geometry: the onboard display is the plane z = 0, the lift stands
// at x 0, z -3100, the roof is y -750.
constexpr float LIFT_Z = -3100;
constexpr float ROOF_Y = -750;
constexpr float ROOF_LEVEL_Y = -500;
constexpr int16_t LIFT_UP = -100;
constexpr int16_t LIFT_DOWN = 75;
constexpr int16_t CAPSULE_LANDED = 86;
constexpr int16_t BOOT_AT_START = 55;
constexpr int16_t BOOT_AFTER_POWER_RETURN = 200;
constexpr int16_t FCS_POWER_EMPTY = 15000;

enum class space_frame_result : uint8_t { next_frame, leave, quit_on_surface };

// One frame of the loop.
space_frame_result space_frame();
// Runs frames until the player leaves; true when the player quit on foot
// on a surface (shut-down then keeps the surface position file).
bool space_main_loop();
