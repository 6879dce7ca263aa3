// PLACEHOLDER until the game-state file is built: nothing is loaded or
// saved; the ship stays at its start position.
#include "flight/game_state.h"

double stardrifter_x = 3797120, stardrifter_y = -4352112, stardrifter_z = -925018;
float stardrifter_pitch;
float observer_x, observer_y, observer_z = -500, observer_pitch, observer_yaw;

void load_game_state() {}
void save_game_state() {}
