// PLACEHOLDER: stand-ins for the steps of the frame in space that later
// work builds (see the header); nothing else happens in them.
#include "flight/space_placeholders.h"

#include <cmath>

#include "engine/input.h"
#include "flight/game_state.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"

