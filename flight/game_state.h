// The game-state file ..\DATA\Current.BIN: the saved globals
// (engine/saved_state.h) written and read back.
#pragma once

#include <cstdint>

#include "engine/saved_state.h"

// Reads the file at start-up and catches up the time spent outside. A
// missing file leaves the defaults; a damaged one is reported, kept aside
// and not used; bad values are replaced by their defaults and reported.
void load_game_state();
// Set by load_game_state when the file is there but could not be read (no
// permission, ...): the run starts as a new player, but the saved game, and
// a surface position saved with it, are still the player's.
extern bool saved_game_unread;
// Replaces the file whole; false (and a report) when it could not be
// written, the earlier file then being left as it was.
bool save_game_state();

// The record as it lies in the file (game_state_size bytes).
void encode_game_state(uint8_t* record);
void decode_game_state(const uint8_t* record);
