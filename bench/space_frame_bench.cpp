// A whole frame of the main loop in space, unpaced: with the nearstar's
// globe in view (the star-surface map animated too) and with the starfield
// alone.
#include <benchmark/benchmark.h>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/trig.h"
#include "engine/video.h"
#include "flight/game_state.h"
#include "flight/main_loop.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "platform/headless.h"

namespace {

void set_up_ship(double star_radii_ahead)
{
    headless_reset();
    headless_set_clock({2026, 3, 14, 12, 0, 0});
    arena_reset();
    sky_cell_list = arena_allocate(arena_buffer::sky_cell_list);
    support_data = arena_allocate(arena_buffer::support_data);
    aux_map = arena_allocate(arena_buffer::aux_map);
    planet_map = arena_allocate(arena_buffer::planet_map);
    grid_a = arena_allocate(arena_buffer::grid_a);
    grid_b = arena_allocate(arena_buffer::grid_b);
    pv_store_memory = arena_allocate(arena_buffer::pv_store_memory);
    set_frame_buffer(arena_allocate(arena_buffer::frame_buffer));
    set_graphics_mode();
    init_row_table();
    cache_frame_segment();
    build_trig_tables();
    projection_distance = 210;
    update_projection_scale();
    frame_dwords = FRAME_DWORDS_VIEW;
    // A globe point list covering a disc of radius 60, row by row.
    int entry = 0;
    for (int dy = -60; dy <= 60 && entry < 11293; ++dy)
        for (int dx = -60; dx <= 60 && entry < 11293; ++dx)
            if (dx * dx + dy * dy <= 3600) {
                support_data[2 * entry] = static_cast<uint8_t>(dy);
                support_data[2 * entry + 1] = static_cast<uint8_t>(dx);
                ++entry;
            }
    // The ship at its start position, the star a few radii ahead of the
    // view (camera yaw 0 looks along +z) or far away.
    observer_yaw = -180;
    nearstar_class = 0;
    nearstar_radius = 5;
    nearstar_x = stardrifter_x;
    nearstar_y = stardrifter_y;
    nearstar_z = stardrifter_z + star_radii_ahead * nearstar_radius;
    nearstar_identity = static_cast<double>(star_identity(nearstar_x, nearstar_y, nearstar_z));
    generate_star_surface_map();
    speedup = 2;
    onboard_countdown = 0;
}

void bm_space_frame_with_globe(benchmark::State& state)
{
    set_up_ship(4);
    for (auto _ : state) {
        space_frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_space_frame_with_globe)->Unit(benchmark::kMicrosecond);

void bm_space_frame_starfield_only(benchmark::State& state)
{
    set_up_ship(1e7);
    for (auto _ : state) {
        space_frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_space_frame_starfield_only)->Unit(benchmark::kMicrosecond);

} // namespace
