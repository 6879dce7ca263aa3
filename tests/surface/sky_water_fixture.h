// What the sky, water and weather tests share: a surface visit on a planet
// with a hand-made sky-cell list (the second reading of the library random
// sequence, reference_draws, comes from surface_fixture.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/saved_state.h"
#include "surface_fixture.h"
#include "surface_mode_fixture.h"

// A sky-cell list in sky_cell_list: 47 rows of 64 cells, 5 pixels wide and
// 4 rows apart from row 6, each row reading 64 sky bytes and skipping the
// rest of its 360-byte sky row. Entries carry 643 so that the frame offset
// of a level view at yaw 0 (-643) puts cell (r, c) at column 5c, row 6 + 4r.
// No leading skip: the first cell reads the byte at the start itself.
inline void make_test_sky_cells()
{
    std::memset(sky_cell_list, 0, 7340);
    uint32_t at = 0;
    auto put = [&](uint16_t e) {
        sky_cell_list[2 * at] = static_cast<uint8_t>(e);
        sky_cell_list[2 * at + 1] = static_cast<uint8_t>(e >> 8);
        ++at;
    };
    for (int r = 0; r < 47; ++r) {
        for (int c = 0; c < 64; ++c)
            put(static_cast<uint16_t>((6 + 4 * r) * 320 + 5 * c + 643));
        put(static_cast<uint16_t>(64000 + 360 - 64));
    }
    // The rest of the 3670 entries paint nothing and read nothing.
    while (at < 3670)
        put(64000);
}

// The frame pixel that shows the sky byte read by cell (r, c) of that list
// (the cell's second row, which the next row of cells does not cover).
inline uint8_t sky_cell_pixel(int r, int c) { return frame_buffer[(6 + 4 * r + 1) * 320 + 5 * c + 2]; }

struct sky_water_fixture : surface_fixture {
    void SetUp() override
    {
        surface_fixture::SetUp();
        make_test_sky_cells();
        std::memset(aux_map, 0, 64800);
        std::memset(frame_buffer, 0, 64000);
        landing_night = 1;
        landing_sky_level = {40, 40};
        landing_humidity = 0;
        landing_map_value = 100;
        sea_swell = sea_wake = glass_plane = 0;
        wind_speed = 0;
        wind_direction = 0;
        wind_gust = 0;
        wind_strength = 0;
        surface_visit.has_atmosphere = 1;
        surface_visit.lightning_draw = 1;
        surface_visit.wake_slot = 10;
        texture_base = planet_map;
        // The ship waits at the origin while the surface is walked.
        stardrifter_x = stardrifter_y = stardrifter_z = 0;
    }
};
