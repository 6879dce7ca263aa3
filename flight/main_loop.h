// The main loop in space and the state main keeps across its frames.
#pragma once

#include <cstdint>

extern int16_t capsule_counter;
extern int16_t capsule_motion;
extern uint8_t capsule_away;
extern float hud_gravity_target;
extern int16_t space_fade_level;
extern uint8_t goes_redraw;
extern int32_t right_press_tick;
extern uint8_t restart_requested;

// Runs one pass per frame until the player leaves.
void space_main_loop();
