// Puts the galaxy's globals back to their start values between tests.
#pragma once

#include "engine/build_variant.h"
#include "engine/status_line.h"
#include "flight/game_state.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"

// Puts every galaxy global that a test may touch back to fixed start values, so each test starts
// from the same state whatever ran before it.
inline void reset_galaxy_state()
{
    // The priority is cleared before set_status_line runs, so setting STANDBY does not depend on a
    // priority left over from an earlier test.
    status_line_priority = 0;
    set_status_line("STANDBY", 0);
    imaginary_system = 0;
    remote_target_x = 0, remote_target_y = 100000000, remote_target_z = 0;
    remote_cell_x = remote_cell_y = remote_cell_z = CELL_UNKNOWN;
    remote_target_kind = 0;
    remote_star_class = 0;
    local_target = -1;
    // The nearstar starts on the same position and unknown cells as the remote target above.
    nearstar_x = 0, nearstar_y = 100000000, nearstar_z = 0;
    nearstar_cell_x = nearstar_cell_y = nearstar_cell_z = CELL_UNKNOWN;
    nearstar_class = 0;
    nearstar_radius = 1000;
    nearstar_planet_count = nearstar_body_count = 0;
    nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;
    stardrifter_x = 3797120, stardrifter_y = -4352112, stardrifter_z = -925018;
    game_time = 0;
    temperature_model = TEMPERATURE_MODEL_NEW;
    star_eclipse_fraction = 0;
    build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
}
