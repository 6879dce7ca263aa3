// The onboard computer's menus 3 and 5: the player's preferences (four
// flags on one page) and the extended options (four pages). Every setting
// is saved with the game state and acts where it is read; the pages show
// it at the next refresh of the display text. The programs with a built-in
// temperature model and lander ask to be restarted when either is switched
// away from their own.
#pragma once

#include <cstdint>

void prefs_page();
void prefs_action();
// Flips a 0/1 flag and says "ACQUIRED" or "DISABLED" for the new state.
void toggle_pref_flag(uint8_t& flag);

void extended_page();
void extended_action();
