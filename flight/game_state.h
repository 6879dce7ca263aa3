// The game-state file ..\DATA\Current.BIN: the saved globals
// (engine/saved_state.h) written and read back.
#pragma once

#include "engine/saved_state.h"

void load_game_state();
void save_game_state();
