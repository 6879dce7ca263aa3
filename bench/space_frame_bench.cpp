// A whole frame of the main loop in space, unpaced: with the nearstar's
// globe in view (the star-surface map animated too) and with the starfield
// alone.
#include <benchmark/benchmark.h>

#include "galaxy/star_lattice.h"
#include "galaxy/surface_map.h"
#include "tests/support/space_setup.h"

namespace {

void set_up_ship(double star_radii_ahead)
{
    prepare_space_frames();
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
