// A whole frame of the main loop in space, unpaced, with what start-up loads
// from the game tree's pack (the hull, the globe points, the 3D font).
// Seated in the cabin facing the display with a page shown (the console
// step, the window HUD, the HUD and the starfield), with the nearstar's
// globe in view or far away; and turned round to the cabin's domes with the
// display dark. Each runs with the headless backend capturing every changed
// screen (capture:1, as the tests run) and without (capture:0, the
// program's own cost).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/support_pack.h"
#include "galaxy/star_lattice.h"
#include "galaxy/surface_map.h"
#include "tests/support/space_setup.h"

namespace {

constexpr uint16_t FLIGHT_CONTROL_PAGE = 1;
constexpr uint16_t DISPLAY_OFF = 4;

// The game tree entered as the program enters it, and the pack's blocks
// loaded as start-up loads them.
bool load_start_up_data()
{
    const std::filesystem::path bin = std::filesystem::path(KESTRO_GAME_DIR) / "bin";
    if (chdir(bin.c_str()) != 0)
        return false;
    if (pv_load_support(0, STARDRIFTER_MODEL_OFFSET, 15, 15, 15, 0, 0, 0, 0, 1) < 1)
        return false;
    pv_load_support(1, STARDRIFTER_MODEL_OFFSET, 0.000015f, 0.000015f, 0.000015f, 0, 0, 0.00305f, 0, 1);
    load_support_blocks();
    load_font_masks();
    return true;
}

// The observer in the seat turned by `yaw` (0 faces the display, which
// shows `menu`), the nearstar `star_radii_ahead` of its radius away along
// the line of sight; then frames.
void run_frames(benchmark::State& state, float yaw, uint16_t menu, double star_radii_ahead)
{
    prepare_space_frames();
    if (!load_start_up_data()) {
        state.SkipWithError("no support pack: build the game_data target");
        return;
    }
    headless_set_capturing(state.range(0) != 0);
    observer_yaw = yaw;
    active_menu = previous_menu = menu;
    // Outside, the view turns with the observer and, with the ship's heading
    // at 0, looks the opposite way to the observer's yaw.
    const double view = (yaw + 180) * 0.017453292519943295;
    nearstar_class = 0;
    nearstar_radius = 5;
    nearstar_x = stardrifter_x - std::sin(view) * star_radii_ahead * nearstar_radius;
    nearstar_y = stardrifter_y;
    nearstar_z = stardrifter_z + std::cos(view) * star_radii_ahead * nearstar_radius;
    nearstar_identity = static_cast<double>(star_identity(nearstar_x, nearstar_y, nearstar_z));
    generate_star_surface_map();
    speedup = 2;
    for (auto _ : state) {
        space_frame();
        benchmark::ClobberMemory();
    }
}

void bm_space_frame_seated(benchmark::State& state) { run_frames(state, 0, FLIGHT_CONTROL_PAGE, 1e7); }
BENCHMARK(bm_space_frame_seated)->ArgName("capture")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void bm_space_frame_seated_with_globe(benchmark::State& state) { run_frames(state, 0, FLIGHT_CONTROL_PAGE, 4); }
BENCHMARK(bm_space_frame_seated_with_globe)->ArgName("capture")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void bm_space_frame_turned_to_the_cabin(benchmark::State& state) { run_frames(state, -180, DISPLAY_OFF, 1e7); }
BENCHMARK(bm_space_frame_turned_to_the_cabin)->ArgName("capture")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
