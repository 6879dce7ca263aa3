// The game-state file ..\DATA\Current.BIN.
#pragma once

extern double stardrifter_x, stardrifter_y, stardrifter_z;

void load_game_state();
void save_game_state();
