// A system of one planet of the given type on a circular orbit round a
// star at the origin, with the landing site at 100:60; shared by the
// surface benchmarks that land on it.
#pragma once

#include <cstdint>

#include "engine/saved_state.h"
#include "flight/planets_view.h"
#include "galaxy/surface_map.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"

inline void set_up_one_planet_system(uint8_t type)
{
    nearstar_x = nearstar_y = nearstar_z = 0;
    nearstar_radius = 1;
    nearstar_orbit_mass = 1;
    nearstar_planet_count = nearstar_body_count = 1;
    body_type[0] = type;
    body_parent[0] = -1;
    body_radius[0] = 0.5;
    body_orbit_radius[0] = 1000;
    body_orbit_angle[0] = 0.4;
    body_orbit_tilt[0] = 0;
    body_orbit_squash[0] = 1;
    body_seed[0] = 1000;
    local_target = 0;
    landing_longitude = 100;
    landing_latitude = 60;
    landing_sky_level = {40, 40};
}
