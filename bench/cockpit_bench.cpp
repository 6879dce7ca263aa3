// The cockpit's per-frame read-outs: the whole HUD, and the readings step
// with three bodies close enough to be tested for an eclipse.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "flight/cockpit_hud.h"
#include "flight/cockpit_readings.h"
#include "flight/game_state.h"
#include "flight/onboard_display.h"
#include "flight/window_hud.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "tests/support/game_buffers.h"

namespace {

// The clock is pinned to one value and the menu labels are filled before the loop, so every
// iteration draws the same HUD; the memset fills the first 4 * 27 = 108 bytes of menu_item_labels
// with 'a'.
void bm_draw_hud(benchmark::State& state)
{
    prepare_drawing();
    game_time = 1234567890;
    active_menu = 1;
    std::memset(menu_item_labels, 'a', 4 * 27);
    for (auto _ : state) {
        draw_hud(0, 180);
        // ClobberMemory makes the compiler treat all memory as read, so the HUD's writes cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_draw_hud)->Unit(benchmark::kMicrosecond);

void bm_draw_hud_surface(benchmark::State& state)
{
    prepare_drawing();
    game_time = 1234567890;
    observer_yaw = 33;
    for (auto _ : state) {
        draw_hud(1, 150);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_draw_hud_surface)->Unit(benchmark::kMicrosecond);

void bm_readings_three_bodies_near(benchmark::State& state)
{
    prepare_drawing();
    game_time = 1000;
    nearstar_x = 1000;
    nearstar_y = nearstar_z = 0;
    nearstar_radius = 2;
    nearstar_orbit_mass = 1;
    // With both counts at 3, the loop below fills every body, indices 0 to 2.
    nearstar_body_count = nearstar_planet_count = 3;
    // Three planets round the star, the ship among them within ten radii of
    // each.
    for (int16_t i = 0; i < 3; ++i) {
        body_type[i] = 1;
        body_parent[i] = -1;
        body_radius[i] = 400;
        body_orbit_radius[i] = 5000;
        // The angles are 3.00, 3.01 and 3.02, so the three planets sit close together on the one
        // 5000 orbit.
        body_orbit_angle[i] = 3.0 + 0.01 * i;
        body_orbit_tilt[i] = 0;
        body_orbit_squash[i] = 1;
    }
    // The ship goes to the point at angle 3.0 on the 5000 circle round the star, moved 500 along
    // z: x = 1000 + 5000·sin 3.0 ≈ 1000 + 705.6 = 1705.6, and z ≈ −4950 − 500 = −5450.
    stardrifter_x = 1000 + 5000 * std::sin(3.0);
    stardrifter_y = 0;
    stardrifter_z = 5000 * std::cos(3.0) - 500;
    // The star distance is set directly to the orbit radius, not computed from the ship's
    // position.
    nearstar_distance = 5000;
    for (auto _ : state) {
        update_cockpit_readings();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_readings_three_bodies_near)->Unit(benchmark::kMicrosecond);

void bm_data_window_environment(benchmark::State& state)
{
    prepare_drawing();
    nearstar_x = 1000;
    nearstar_class = 5;
    nearstar_distance = 300;
    data_window = 3;
    data_window_size = 100;
    data_window_step = 0;
    for (auto _ : state) {
        draw_data_windows();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_data_window_environment)->Unit(benchmark::kMicrosecond);

} // namespace
