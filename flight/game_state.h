// The game-state file ..\DATA\Current.BIN.
#pragma once

extern double stardrifter_x, stardrifter_y, stardrifter_z;
// The ship's turn, 0..360 degrees.
extern float stardrifter_pitch;
// The player in the ship: position and view angles in degrees.
extern float observer_x, observer_y, observer_z, observer_pitch, observer_yaw;

void load_game_state();
void save_game_state();
