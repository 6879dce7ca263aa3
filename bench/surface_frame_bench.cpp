// One frame of the surface mode, unpaced (the headless clock moves on at
// each wait): the player on foot, the view, the palette and the HUD steps
// with whatever of the terrain, the sky and the pod is built. On foot with
// the headless backend capturing every changed screen (capture:1, as the
// tests run) and without (capture:0, the program's own cost); on the sea
// without.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/one_planet_system.h"
#include "bench/turning_surface_frames.h"
#include "engine/video.h"
#include "flight/observer.h"
#include "flight/planets_view.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"
#include "platform/headless.h"
#include "surface/surface_frame.h"
#include "surface/surface_mode.h"
#include "surface/terrain_renderer.h"
#include "engine/saved_state.h"
#include "surface/surface_generator.h"
#include "surface/surface_water.h"
#include "tests/support/game_buffers.h"
#include "tools/pack_content.h"

namespace {

// A planet with air on a circular orbit, landed on at 100:60.
void set_up_visit()
{
    headless_reset();
    headless_set_clock({2026, 3, 14, 12, 0, 0});
    prepare_drawing();
    set_graphics_mode();
    set_up_one_planet_system(2);
    update_game_time();
    moving_sun = 0;
    for (int k = 0; k < 40000; ++k)
        grid_a[k] = static_cast<uint8_t>((k * 7) % 23);
    surface_resume = 0;
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    // Parked and standing at the centre.
    pod_parked = 1;
    surface_visit.boarding_step = 0;
    observer_pitch = -10;
}

void bm_surface_frame_on_foot(benchmark::State& state)
{
    set_up_visit();
    time_turning_surface_frames(state, state.range(0) != 0);
}
BENCHMARK(bm_surface_frame_on_foot)->ArgName("capture")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Floating on a felisian sea by day: the sky through the pack's sky cells,
// the sun's glow, the sea plane with the coast of an island mirrored in it,
// sparkles and glint, wake rings, and the weather (lightning rolls; with
// humidity above 3 rain instead of the sun).
void set_up_sea(float humidity)
{
    set_up_visit();
    const sky_cell_block cells = make_sky_cell_list();
    for (size_t k = 0; k < cells.size(); ++k) {
        sky_cell_list[2 * k] = static_cast<uint8_t>(cells[k]);
        sky_cell_list[2 * k + 1] = static_cast<uint8_t>(cells[k] >> 8);
    }
    body_type[0] = 3;
    terrain_type = TERRAIN_OCEAN;
    std::memset(grid_a, 0, 40000);
    for (int j = 80; j < 120; ++j)
        for (int i = 110; i < 150; ++i)
            grid_a[j * 200 + i] = static_cast<uint8_t>(20 - (std::abs(j - 100) + std::abs(i - 130)) / 2);
    sea_swell = 0;
    sea_wake = 1;
    glass_plane = 0;
    level0_cells_drawn = 0;
    landing_night = 0;
    landing_humidity = humidity;
    surface_visit.lightning_count = 8;
    // The sun low ahead, over the island.
    sun_x = 0;
    sun_y = -0.2f * sun_distance;
    sun_z = sun_distance;
    observer_x = observer_z = AREA_CENTRE;
    observer_y = 0;
    observer_pitch = 0;
    observer_yaw = 0;
    observer_speed = 150;
}

void bm_surface_frame_on_a_felisian_sea(benchmark::State& state)
{
    set_up_sea(static_cast<float>(state.range(0)) / 10);
    headless_set_capturing(false);
    for (auto _ : state) {
        observer_yaw_rate = 0.5f;
        observer_speed = 150;
        observer_x = observer_z = AREA_CENTRE;
        surface_frame();
        surface_visit.pass_over = 0;
        benchmark::ClobberMemory();
    }
}
// Humidity 2.2 (the sun's glow, lightning rolls) and 4.5 (rain).
BENCHMARK(bm_surface_frame_on_a_felisian_sea)->Arg(22)->Arg(45)->Unit(benchmark::kMicrosecond);

} // namespace
