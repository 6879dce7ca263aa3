// Aboard the lander: one unpaced frame of the surface mode (the headless
// clock moves on at each wait) with the pod's interior drawn over the view,
// and the interior alone.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/one_planet_system.h"
#include "bench/turning_surface_frames.h"
#include "engine/build_variant.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/saved_state.h"
#include "engine/video.h"
#include "flight/observer.h"
#include "flight/planets_view.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/headless.h"
#include "surface/landing_pod.h"
#include "surface/surface_frame.h"
#include "surface/surface_mode.h"
#include "tests/support/game_buffers.h"

namespace {

// A planet with air on a circular orbit, landed on at 100:60; the flying
// lander hovers 30000 above the ground at the centre.
void set_up_hover()
{
    headless_reset();
    headless_set_clock({2026, 3, 14, 12, 0, 0});
    prepare_drawing();
    set_graphics_mode();
    build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
    flying_lander = 1;
    set_up_one_planet_system(2);
    update_game_time();
    moving_sun = 0;
    surface_resume = 0;
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    pod_parked = 0;
    lander_state = 0;
    surface_visit.boarding_step = 0;
    surface_visit.vertical_speed = 0;
    observer_y = surface_visit.ground_y - LANDER_HOVER_HEIGHT;
    observer_pitch = -10;
}

void bm_surface_frame_aboard(benchmark::State& state)
{
    set_up_hover();
    time_turning_surface_frames(state, false);
}
BENCHMARK(bm_surface_frame_aboard)->Unit(benchmark::kMicrosecond);

void bm_pod_interior(benchmark::State& state)
{
    set_up_hover();
    camera_from_observer();
    for (auto _ : state) {
        draw_pod_interior();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_pod_interior)->Unit(benchmark::kMicrosecond);

} // namespace
