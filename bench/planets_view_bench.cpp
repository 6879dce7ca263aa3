// The planets view of a full system (80 bodies, rings) with one globe in
// view, and the dome shell in both of its styles.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/polygon.h"
#include "engine/texture_mapper.h"
#include "engine/trig.h"
#include "flight/dome.h"
#include "flight/game_state.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "tests/support/game_buffers.h"

namespace {

void set_up_buffers()
{
    prepare_drawing();
    // A globe point list spread over a disc of radius 55, as wide as the
    // real one.
    for (int i = 0; i < 11293; ++i) {
        support_data[2 * i] = static_cast<uint8_t>(i * 7 % 110 - 55);
        support_data[2 * i + 1] = static_cast<uint8_t>(i * 13 % 110 - 55);
    }
    for (int i = 0; i < 64800; ++i)
        planet_map[i] = aux_map[i] = static_cast<uint8_t>(i % 63);
}

// Twenty planets, each with three moons and every other one ringed; the
// ship 3 radii from planet 5, looking at it.
void set_up_system()
{
    game_time = 0;
    nearstar_x = nearstar_y = nearstar_z = 0;
    nearstar_radius = 1;
    nearstar_orbit_mass = 1;
    nearstar_planet_count = 20;
    nearstar_body_count = 80;
    for (int16_t i = 0; i < 80; ++i) {
        const bool planet = i < 20;
        body_type[i] = static_cast<int8_t>(1 + i % 8);
        body_parent[i] = planet ? -1 : static_cast<int16_t>((i - 20) / 3);
        body_radius[i] = planet ? 0.5 : 0.1;
        body_orbit_radius[i] = planet ? 1000.0 * (i + 1) : 5.0 * ((i - 20) % 3 + 1);
        body_orbit_angle[i] = 0.3 * i;
        body_orbit_tilt[i] = 0;
        body_orbit_squash[i] = 1;
        body_ring_radius[i] = planet && i % 2 == 1 ? 1.2 : 0;
        body_ring_tilt[i] = 1;
        body_seed[i] = 1000 + i;
        body_rotation[i] = 0;
        body_night_start[i] = 0;
        body_night_end[i] = 130;
    }
    // Planet 5 lies at 6000 x (sin 1.5, 0, cos 1.5); the ship sits 1.5 short
    // of it on the line from the star and looks outward.
    const double s = 5998.5 / 6000.0;
    stardrifter_x = 6000 * 0.9974949866040544 * s;
    stardrifter_y = 0;
    stardrifter_z = 6000 * 0.0707372016677029 * s;
    observer_pitch = 0;
    stardrifter_pitch = 0;
    observer_yaw = static_cast<float>(-1.5 / 0.017453292519943295 - 180 + 360);
    camera_from_stardrifter();
    local_target = 5;
    landing_site_set = 0;
    no_draw_mode = 0;
    map_pair_key = MAP_REBUILD_KEY;
    draw_planets();   // makes the near maps once
}

void bm_draw_planets(benchmark::State& state)
{
    set_up_buffers();
    set_up_system();
    for (auto _ : state) {
        std::memset(frame, 64, FRAME_BYTES);
        draw_planets();
        benchmark::ClobberMemory();
    }
    // How much of the view the bodies cover: shows the globe is in view.
    int drawn = 0;
    for (int k = 0; k < FRAME_BYTES; ++k)
        drawn += frame[k] != 64;
    state.counters["pixels_drawn"] = drawn;
}
BENCHMARK(bm_draw_planets)->Unit(benchmark::kMicrosecond);

void bm_dome_shell(benchmark::State& state)
{
    set_up_buffers();
    on_roof = 0;
    camera_x = 0, camera_y = 800, camera_z = -2500;
    camera_yaw = 0, camera_pitch = -20;
    update_camera_trig();
    const uint8_t mode = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        std::memset(frame, 20, FRAME_BYTES);
        draw_dome_shell(1, mode);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_dome_shell)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
