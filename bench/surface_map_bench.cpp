// One surface map per planet type, and the star surface.
#include <benchmark/benchmark.h>

#include "engine/arena.h"
#include "tests/support/game_buffers.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "flight/planets_view.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"

namespace {

// The static flag makes this run once per process. Every later benchmark keeps the buffers, the
// game time and the three parentless bodies, and changes only what it needs, such as body 1's
// type.
void set_up_system()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    allocate_engine_buffers();
    no_draw_mode = 1;
    frame_dwords = FRAME_DWORDS_VIEW;
    game_time = 1.3e9;
    nearstar_rgb = {40, 30, 20};
    nearstar_orbit_mass = 1.0;
    nearstar_planet_count = 3;
    nearstar_body_count = 3;
    // Radii of 0.001, 0.002 and 0.003, orbits at 100, 137.5 and 175, and tilts of 2, 3 and 4. Body
    // 1 is the one mapped.
    for (int16_t b = 0; b < 3; ++b) {
        body_parent[b] = -1;
        body_radius[b] = 0.001 * (b + 1);
        body_orbit_radius[b] = 100.0 + 37.5 * b;
        body_orbit_angle[b] = 0.3 * b;
        body_orbit_tilt[b] = 2.0 + b;
        body_orbit_squash[b] = 1.0;
    }
}

void bm_surface_map(benchmark::State& state)
{
    set_up_system();
    // The argument runs from 0 to 9 through DenseRange and is both the type passed to the
    // generator and body 1's recorded type. The seed is 370000 × type + 777; for example, type 2
    // gives 740777.
    int16_t type = static_cast<int16_t>(state.range(0));
    body_type[1] = static_cast<int8_t>(type);
    double seed = 1000000.0 * type * 0.37 + 777;
    for (auto _ : state) {
        // The body is positioned inside the timed loop, so that call's cost is part of each
        // measurement.
        body_position(1);
        generate_surface_map(1, type, seed, 0xC0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_surface_map)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

void bm_surface_map_terrain_filter(benchmark::State& state)
{
    set_up_system();
    body_type[1] = 3;
    terrain_filter = 1;
    for (auto _ : state) {
        body_position(1);
        generate_surface_map(1, 3, 1234.5, 0xC0);
        benchmark::ClobberMemory();
    }
    // Turned off again so benchmarks registered after this one map without the filter.
    terrain_filter = 0;
}
BENCHMARK(bm_surface_map_terrain_filter)->Unit(benchmark::kMillisecond);

void bm_star_surface(benchmark::State& state)
{
    set_up_system();
    nearstar_identity = 2015.25;
    nearstar_class = 11; // the most smoothing passes
    for (auto _ : state) {
        generate_star_surface_map();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_star_surface)->Unit(benchmark::kMillisecond);

} // namespace
