// PLACEHOLDER: stand-ins for the steps of the frame in space that later
// work builds (see the header). They keep the cabin running: the star
// distance is kept for the palette; nothing else happens.
#include "flight/space_placeholders.h"

#include <cmath>

#include "engine/input.h"
#include "flight/game_state.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"

// Vimana flight (replaced by the flight step): only the star distance of
// its star-proximity step is kept, for the space palette.
uint8_t vimana_active;
uint8_t local_vimana_state;
uint8_t arrival_system_pending;

void flight_step_local_part(double)
{
    double dx = stardrifter_x - nearstar_x, dy = stardrifter_y - nearstar_y, dz = stardrifter_z - nearstar_z;
    nearstar_distance = std::sqrt(dx * dx + dy * dy + dz * dz) + 1;
}

void flight_step(double remote_distance) { flight_step_local_part(remote_distance); }
