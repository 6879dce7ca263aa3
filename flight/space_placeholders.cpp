// Nothing is defined here any more: every step of the frame in space has
// its own file (see the header).
#include "flight/space_placeholders.h"

#include <cmath>

#include "engine/input.h"
#include "flight/game_state.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"

