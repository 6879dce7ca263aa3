// PLACEHOLDER until the game-state file is built: nothing is loaded or
// saved; the saved globals keep their defaults.
#include "flight/game_state.h"

void load_game_state() {}
void save_game_state() {}
