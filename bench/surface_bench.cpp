// The surface generator for a typical area, and the terrain pass on foot and
// aboard the pod over it.
#include <benchmark/benchmark.h>

#include "engine/build_variant.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "flight/game_state.h"
#include "flight/planets_view.h"
#include "flight/cockpit_hud.h"
#include "galaxy/biomes.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"
#include "tests/support/game_buffers.h"
#include "surface/surface_generator.h"
#include "surface/surface_state.h"
#include "surface/terrain_renderer.h"

namespace {

// A rocky planet (type 4) at a temperate reading, the sun in the south-west.
void set_up_area()
{
    prepare_drawing();
    build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
    temperature_model = TEMPERATURE_MODEL_NEW;
    local_target = 1;
    body_type.fill(0);
    body_type[1] = 4;
    planet_seed = planet_seed_base = 1234567;
    area_seed = 7654321;
    latitude_angle = 20;
    landing_latitude = 73;
    landing_longitude = 200;
    hud_temperature_target = 15;
    sun_distance = 1000;
    sun_x = -600;
    sun_z = -600;
}

void BM_generate_surface(benchmark::State& state)
{
    set_up_area();
    for (auto _ : state) {
        generate_surface();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_generate_surface)->Unit(benchmark::kMillisecond);

// A felisian planet (type 3): the argument is the terrain type, and the
// ocean is a shallows area (landing terrain level 21), land with hills.
void BM_generate_felisian_surface(benchmark::State& state)
{
    set_up_area();
    body_type[1] = 3;
    int16_t terrain = static_cast<int16_t>(state.range(0));
    landing_terrain_level = 21;
    for (auto _ : state) {
        terrain_type = terrain;
        generate_surface();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_generate_felisian_surface)
    ->Arg(TERRAIN_OCEAN)
    ->Arg(TERRAIN_PLAINS)
    ->Arg(TERRAIN_DESERT)
    ->Arg(TERRAIN_ICE)
    ->Arg(TERRAIN_SHRUBLAND)
    ->Arg(TERRAIN_FOREST)
    ->Unit(benchmark::kMillisecond);

// Each lifeless type at a terrain level low enough for its heaviest recipe
// (most craters, spires, pillars at 100 for the icy type).
void BM_generate_surface_of_type(benchmark::State& state)
{
    set_up_area();
    body_type[1] = static_cast<int8_t>(state.range(0));
    landing_terrain_level = static_cast<int16_t>(state.range(1));
    for (auto _ : state) {
        landing_sky_level = {20, 7};
        generate_surface();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_generate_surface_of_type)
    ->ArgNames({"type", "level"})
    ->Args({1, 0})
    ->Args({2, 40})
    ->Args({4, 0})
    ->Args({5, 45})
    ->Args({7, 100})
    ->Args({8, 10})
    ->Unit(benchmark::kMillisecond);

// A planet of structure level 5: the area becomes a plateau with 50 craters.
void BM_generate_surface_cratered_plateau(benchmark::State& state)
{
    set_up_area();
    planet_seed_base = 84628;
    for (auto _ : state) {
        generate_surface();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_generate_surface_cratered_plateau)->Unit(benchmark::kMillisecond);

// The eye 320 above the ground at the centre (on foot) or 30000 above it
// (aboard), looking north-east and a little down.
void terrain_pass(benchmark::State& state, float above, int16_t rows_behind)
{
    set_up_area();
    generate_surface();
    pod_parked = 1;
    pod_position = {100, 104, 8000, 8000};
    pod_height = static_cast<int32_t>(surface_height_at(100 * 16384 + 8000, 104 * 16384 + 8000));
    observer_x = observer_z = 1638400;
    observer_y = surface_height_at(1638400, 1638400) - above;
    camera_x = observer_x;
    camera_y = observer_y;
    camera_z = observer_z;
    camera_yaw = -40;
    camera_pitch = 10;
    camera_roll = 0;
    update_camera_trig();
    camera_cell_x = static_cast<int16_t>(static_cast<int32_t>(camera_x) >> 14);
    camera_cell_z = static_cast<int16_t>(static_cast<int32_t>(camera_z) >> 14);
    for (auto _ : state) {
        draw_terrain(rows_behind);
        benchmark::ClobberMemory();
    }
}

void BM_terrain_pass_on_foot(benchmark::State& state) { terrain_pass(state, 320, 1); }
void BM_terrain_pass_aboard(benchmark::State& state) { terrain_pass(state, 30000, 4); }
BENCHMARK(BM_terrain_pass_on_foot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_terrain_pass_aboard)->Unit(benchmark::kMillisecond);

} // namespace
