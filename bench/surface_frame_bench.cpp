// One frame of the surface mode, unpaced (the headless clock moves on at
// each wait): the player on foot, the view, the palette and the HUD steps
// with whatever of the terrain, the sky and the pod is built.
#include <benchmark/benchmark.h>

#include <cstring>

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
#include "surface/surface_placeholders.h"
#include "engine/saved_state.h"
#include "tests/support/game_buffers.h"

namespace {

// A planet with air on a circular orbit, landed on at 100:60.
void set_up_visit()
{
    headless_reset();
    headless_set_clock({2026, 3, 14, 12, 0, 0});
    prepare_drawing();
    set_graphics_mode();
    nearstar_x = nearstar_y = nearstar_z = 0;
    nearstar_radius = 1;
    nearstar_orbit_mass = 1;
    nearstar_planet_count = nearstar_body_count = 1;
    body_type[0] = 2;
    body_parent[0] = -1;
    body_radius[0] = 0.5;
    body_orbit_radius[0] = 1000;
    body_orbit_angle[0] = 0.4;
    body_orbit_tilt[0] = 0;
    body_orbit_squash[0] = 1;
    body_seed[0] = 1000;
    local_target = 0;
    landing_longitude = 100;
    landing_latitude = 60;
    landing_sky_level = {40, 40};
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
    for (auto _ : state) {
        observer_yaw_rate = 3;
        surface_frame();
        surface_visit.pass_over = 0;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_surface_frame_on_foot)->Unit(benchmark::kMicrosecond);

} // namespace
