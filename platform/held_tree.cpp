/*
 * Stores the one held tree, which the lock alone sets and clears, for everyone else to read.
 */
#include "platform/held_tree.h"

namespace {

plat_held_tree held;

} // namespace

const plat_held_tree& plat_game_tree() { return held; }

bool plat_game_tree_held() { return held.program >= 0; }

void plat_game_tree_hold(const plat_held_tree& tree) { held = tree; }

void plat_game_tree_let_go() { held = {}; }
