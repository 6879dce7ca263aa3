// The palette step of an area entry: keys, ramps and climate, with the
// clouds of the kinds of world that have them.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/build_variant.h"
#include "engine/saved_state.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "surface/clouds.h"
#include "surface/surface_palette.h"
#include "surface/surface_state.h"
#include "tests/support/game_buffers.h"

namespace {

// Not guarded the way the other set-ups are: each palette benchmark runs it again and overwrites
// the site's whole state, so nothing carries over between benchmarks.
void set_up_site(int8_t type, int16_t terrain)
{
    allocate_engine_buffers();
    build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
    temperature_model = TEMPERATURE_MODEL_NEW;
    nearstar_class = 0;
    nearstar_radius = 1;
    nearstar_body_count = nearstar_planet_count = 2;
    nearstar_mass_cache = nearstar_temperature_cache = 1;
    nearstar_luminosity_cache = 300.0 * 1000 * 1000 / 8.30907794242843e-11;
    // Every body's type is cleared and every parent set to -1, so only body 1, the local target,
    // has a type, and nothing is a moon.
    body_type.fill(0);
    body_parent.fill(-1);
    body_type[1] = type;
    local_target = 1;
    terrain_type = terrain;
    planet_seed = 1234567;
    landing_ground_rgb = {20, 30, 25};
    landing_light_rgb = {40, 44, 48};
    landing_map_value = 20;
    landing_humidity = 2;
    landing_sky_level = {40, 40};
    landing_latitude = 70;
    sun_distance = 1000;
    sun_hour_angle = 30;
}

void palette_step(benchmark::State& state, int8_t type, int16_t terrain)
{
    set_up_site(type, terrain);
    // Types 1, 4 and 7 are passed 0 and every other type is passed 1. So BM_palette_airless (type
    // 4) gets 0, and the types 2, 5 and 3 used by the other benchmarks get 1.
    uint8_t air = type == 1 || type == 4 || type == 7 ? 0 : 1;
    for (auto _ : state) {
        // Both the sky map and landing_sky_level are reset on each pass. The map is refilled
        // before the palette step and the level put back to {40, 40} after it, so every iteration
        // gets the same inputs.
        std::memset(sky_map(), landing_sky_level[0], SKY_MAP_CELLS);
        setup_surface_palette(air);
        landing_sky_level = {40, 40};
        benchmark::ClobberMemory();
    }
}

void BM_palette_airless(benchmark::State& state) { palette_step(state, 4, 0); }
void BM_palette_thick_air_overcast(benchmark::State& state) { palette_step(state, 2, 0); }
void BM_palette_thin_air_blobs(benchmark::State& state) { palette_step(state, 5, 0); }
void BM_palette_felisian_ocean(benchmark::State& state) { palette_step(state, 3, TERRAIN_OCEAN); }
BENCHMARK(BM_palette_airless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_palette_thick_air_overcast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_palette_thin_air_blobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_palette_felisian_ocean)->Unit(benchmark::kMillisecond);

} // namespace
