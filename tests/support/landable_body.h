// A body to land on near the ship's start, for tests that begin on a
// planet's surface.
#pragma once

#include <cstdint>

#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"

// The first star, scanning the cells around the ship's starting place, whose
// system holds a body of one of the given types: that system is generated
// as the nearstar, and the body's index returned; -1 when there is none.
inline int16_t find_landable_system(int8_t type_a, int8_t type_b)
{
    const int32_t home_x = 37, home_y = -44, home_z = -10;
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t dx = -r; dx <= r; ++dx)
            for (int32_t dy = -r; dy <= r; ++dy)
                for (int32_t dz = -r; dz <= r; ++dz) {
                    if (!star_in_cell(home_x + dx, home_y + dy, home_z + dz))
                        continue;
                    remote_target_x = found_star_x;
                    remote_target_y = found_star_y;
                    remote_target_z = found_star_z;
                    remote_cell_x = found_cell_x;
                    remote_cell_y = found_cell_y;
                    remote_cell_z = found_cell_z;
                    remote_target_kind = 1;
                    derive_remote_star();
                    generate_star_system(0);
                    for (int16_t body = 0; body < nearstar_body_count; ++body)
                        if (body_type[body] == type_a || body_type[body] == type_b)
                            return body;
                }
    return -1;
}
