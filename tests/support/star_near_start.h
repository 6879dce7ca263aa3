// A star to fly to from the ship's start, picked as the player picks one.
#pragma once

#include <cstdint>

#include "engine/saved_state.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"

// The first star with planets among the cells around the start becomes the
// remote target: its properties derived and the target fixed. False when
// none is found.
inline bool pick_star_near_start()
{
    for (int32_t dx = -2; dx <= 2; ++dx)
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dz = -2; dz <= 2; ++dz) {
                const int32_t cx = 37 + dx, cy = -44 + dy, cz = -10 + dz;
                if (!star_in_cell(cx, cy, cz))
                    continue;
                remote_target_x = found_star_x;
                remote_target_y = found_star_y;
                remote_target_z = found_star_z;
                remote_cell_x = cx, remote_cell_y = cy, remote_cell_z = cz;
                remote_pick_pending = 1;
                derive_remote_star();
                fix_remote_target();
                remote_pick_pending = 0;
                if (remote_target_kind == 1 && max_planets_by_class[star_class_index(remote_star_class)] > 0)
                    return true;
            }
    return false;
}
