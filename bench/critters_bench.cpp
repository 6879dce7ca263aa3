// The animals: an area's set-up with its model loads, and one unpaced frame
// on foot in a forest area with animals all round the observer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "bench/one_planet_system.h"
#include "bench/turning_surface_frames.h"
#include "engine/model_store.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/video.h"
#include "flight/observer.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_system.h"
#include "platform/headless.h"
#include "surface/critters.h"
#include "surface/surface_frame.h"
#include "surface/surface_mode.h"
#include "surface/surface_palette.h"
#include "surface/surface_state.h"
#include "tests/support/game_buffers.h"

namespace {

// The models come from the game tree the build lays out.
bool enter_game_tree()
{
    const std::filesystem::path bin = std::filesystem::path(KESTRO_GAME_DIR) / "bin";
    std::filesystem::create_directories(bin);
    return chdir(bin.c_str()) == 0 && std::filesystem::exists(bin / ".." / "data" / "critter1.qxc");
}

void BM_setup_critters(benchmark::State& state)
{
    prepare_drawing();
    if (!enter_game_tree()) {
        state.SkipWithError("no game data: build the game_data target");
        return;
    }
    local_target = 0;
    body_type[0] = 3;
    terrain_type = TERRAIN_FOREST;
    planet_seed = 4242;
    life_level = 5;
    area_temperature = 15;
    game_time = 1.4e9;
    for (auto _ : state) {
        library_srand(77);
        setup_critters();
        benchmark::ClobberMemory();
    }
    state.counters["animals"] = critter_count;
    state.counters["store"] = pv_used;
}
BENCHMARK(BM_setup_critters)->Unit(benchmark::kMicrosecond);

// A felisian planet landed on at 100:60; the area made a forest and its
// first twelve animals gathered in a ring round the observer.
void set_up_forest_visit()
{
    headless_reset();
    headless_set_clock({2026, 3, 14, 12, 0, 0});
    prepare_drawing();
    enter_game_tree();
    set_graphics_mode();
    set_up_one_planet_system(3);
    update_game_time();
    moving_sun = 0;
    surface_resume = 0;
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    terrain_type = TERRAIN_FOREST;
    library_srand(1);
    setup_critters();
    for (int16_t k = 0; k < critter_count && k < 12; ++k) {
        const double a = k * 30 * 0.017453292519943295;
        critter_x[k] = static_cast<float>(observer_x + std::sin(a) * (4000 + 800 * k));
        critter_z[k] = static_cast<float>(observer_z + std::cos(a) * (4000 + 800 * k));
        critter_cell[k] = static_cast<uint16_t>(static_cast<int>(critter_z[k] / 16384) * 200 +
                                                static_cast<int>(critter_x[k] / 16384));
    }
    pod_parked = 1;
    surface_visit.boarding_step = 0;
    observer_pitch = -10;
}

void BM_surface_frame_forest_with_animals(benchmark::State& state)
{
    set_up_forest_visit();
    time_turning_surface_frames(state, false);
    state.counters["animals"] = critter_count;
}
BENCHMARK(BM_surface_frame_forest_with_animals)->Unit(benchmark::kMicrosecond);

} // namespace
