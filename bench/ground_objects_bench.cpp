// Ground objects: one highland tree near the eye (an ordinary one and the
// rare giant), and the terrain pass on foot over a FOREST area whose cells
// carry their objects.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/build_variant.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/random.h"
#include "flight/cockpit_hud.h"
#include "flight/game_state.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"
#include "tests/support/game_buffers.h"
#include "surface/area_maps.h"
#include "surface/ground_objects.h"
#include "surface/surface_generator.h"
#include "surface/surface_state.h"
#include "surface/terrain_renderer.h"

namespace {

constexpr float CX = 1638400.0f, CZ = 1638400.0f, GROUND = -40960.0f;

// Highland ground (byte 20), FOREST looks, the eye 9000 south of the tree.
void set_up_tree()
{
    prepare_drawing();
    std::memset(planet_map - 4, GROUND_TEXEL_PLAIN, 65540);
    std::memset(grid_a, 20, 40000);
    terrain_type = TERRAIN_FOREST;
    plant_taper = 0.7f;
    plant_spread = 1.0f;
    plant_trunk_colour = 70;
    plant_trunk_fill = 0;
    plant_leaf_fill = 0;
    plant_dot_spread = 8191;
    object_seed = 1234;
    camera_x = observer_x = CX;
    camera_y = observer_y = GROUND - 3000;
    camera_z = observer_z = CZ - 30000;
    camera_yaw = 0;
    camera_pitch = -20;
    camera_roll = 0;
    update_camera_trig();
}

// x of a tree at (x, GROUND, CZ) whose shape draw is (or is not) the giant's.
float tree_x(bool giant)
{
    for (float x = CX;; x += 1) {
        fast_srand(static_cast<uint32_t>(static_cast<int32_t>(x + GROUND + CZ + 3)));
        if ((fast_random(511) == 333) == giant)
            return x;
    }
}

void highland_tree(benchmark::State& state, bool giant)
{
    set_up_tree();
    const float x = tree_x(giant);
    for (auto _ : state) {
        draw_highland_plant(x, GROUND, CZ, 0);
        benchmark::ClobberMemory();
    }
}
void BM_highland_tree_level_0(benchmark::State& state) { highland_tree(state, false); }
void BM_highland_giant_level_0(benchmark::State& state) { highland_tree(state, true); }
BENCHMARK(BM_highland_tree_level_0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_highland_giant_level_0)->Unit(benchmark::kMicrosecond);

// A FOREST area of a felisian planet as its recipe makes it, with its trees,
// bushes and small plants; the eye on foot at the centre looking north-east.
void BM_forest_terrain_pass_on_foot(benchmark::State& state)
{
    prepare_drawing();
    build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
    temperature_model = TEMPERATURE_MODEL_NEW;
    local_target = 1;
    body_type.fill(0);
    body_type[1] = 3;
    planet_seed = planet_seed_base = 1234567;
    area_seed = 7654321;
    landing_latitude = 73;
    landing_longitude = 200;
    landing_terrain_level = 21;
    hud_temperature_target = 15;
    terrain_type = TERRAIN_FOREST;
    generate_surface();
    observer_x = observer_z = CX;
    observer_y = surface_height_at(1638400, 1638400) - 320;
    camera_x = observer_x;
    camera_y = observer_y;
    camera_z = observer_z;
    camera_yaw = -40;
    camera_pitch = 5;
    camera_roll = 0;
    update_camera_trig();
    camera_cell_x = static_cast<int16_t>(static_cast<int32_t>(camera_x) >> 14);
    camera_cell_z = static_cast<int16_t>(static_cast<int32_t>(camera_z) >> 14);
    for (auto _ : state) {
        draw_terrain(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_forest_terrain_pass_on_foot)->Unit(benchmark::kMillisecond);

} // namespace
