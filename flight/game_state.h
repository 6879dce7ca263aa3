// The game-state file ..\DATA\Current.BIN: the saved globals
// (engine/saved_state.h) written and read back.
#pragma once

#include <cstdint>
#include <string>

#include "engine/saved_state.h"

// The saved game, as the game names it.
extern const char* const GAME_STATE_FILE;

// Reads the file at start-up and catches up the time spent outside. A
// missing file leaves the defaults; a damaged one is reported, kept aside
// and not used; bad values are replaced by their defaults and reported.
void load_game_state();
// The ending a damaged saved game is kept aside under (".2" and on follow
// it beside earlier ones).
extern const char* const DAMAGED_SUFFIX;
// The name load_game_state moved this run's damaged saved game to (as
// file_change_keep_aside gives it); empty when it moved none.
extern std::string saved_game_kept_as;
// Set by load_game_state when the file is there but this run neither uses
// it nor moves it aside: it could not be read (no permission, ...), or it
// is damaged and every name to keep it under is taken. The run starts as a
// new player, but that saved game, and a surface position saved with it,
// stay the player's: no save of this run replaces either.
extern bool saved_game_kept;
// Replaces the file whole; false (and a report) when it could not be
// written or is kept (above), the earlier file then being left as it was.
// Only the run's first such report stops the game on the text screen.
bool save_game_state();
// Whether this run has shown a save's report on the text screen.
extern bool save_report_shown;

// The record as it lies in the file (game_state_size bytes).
void encode_game_state(uint8_t* record);
void decode_game_state(const uint8_t* record);
