// The game-state file saved and read back through the real file calls and
// the rename; the flight step alone; and a whole frame in space during
// vimana flight.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/program_directory.h"
#include "flight/game_state.h"
#include "flight/vimana_flight.h"
#include "galaxy/star_system.h"
#include "platform/headless.h"
#include "tests/support/space_setup.h"

namespace {

namespace fs = std::filesystem;

// A throwaway game tree entered as the program directory.
struct bench_tree {
    std::string root;
    std::string saved = fs::current_path().string();
    bench_tree()
    {
        char pattern[] = "/tmp/kestro-bench-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root + "/bin");
        fs::create_directories(root + "/data");
        headless_set_program_path((root + "/bin/kestro").c_str());
        enter_program_directory();
    }
    ~bench_tree()
    {
        std::error_code ec;
        fs::current_path(saved, ec);
        fs::remove_all(root, ec);
    }
};

void bm_save_and_load_game_state(benchmark::State& state)
{
    headless_reset();
    bench_tree tree;
    headless_set_clock({2026, 3, 14, 12, 0, 0});
    for (auto _ : state) {
        save_game_state();
        load_game_state();
    }
}
BENCHMARK(bm_save_and_load_game_state)->Unit(benchmark::kMicrosecond);

// The two halves apart: the save is mostly the file system's (the data is
// flushed before the rename), the load mostly the star system generated
// again.
void bm_save_game_state(benchmark::State& state)
{
    headless_reset();
    bench_tree tree;
    for (auto _ : state)
        save_game_state();
}
BENCHMARK(bm_save_game_state)->Unit(benchmark::kMicrosecond);

void bm_load_game_state(benchmark::State& state)
{
    headless_reset();
    bench_tree tree;
    headless_set_clock({2026, 3, 14, 12, 0, 0});
    save_game_state();
    for (auto _ : state)
        load_game_state();
}
BENCHMARK(bm_load_game_state)->Unit(benchmark::kMicrosecond);

// A flight under way, far from the target: the state table, the easing,
// the motion, the drain, the power, the proximity and scooping tests.
void start_flight()
{
    remote_target_kind = 1;
    remote_cell_x = remote_cell_y = remote_cell_z = 0;
    remote_target_x = stardrifter_x + 4e7;
    remote_target_y = stardrifter_y;
    remote_target_z = stardrifter_z;
    remote_star_radius = 1000;
    vimana_fix_distance = 5e7;
    vimana_divisor = 100;
    vimana_active = 1;
    lithium = -1;  // the charge never runs out
}

void bm_flight_step(benchmark::State& state)
{
    prepare_space_frames();
    start_flight();
    const double x = stardrifter_x;
    for (auto _ : state) {
        stardrifter_x = x;
        flight_step(4e7);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_flight_step)->Unit(benchmark::kNanosecond);

void bm_space_frame_in_vimana_flight(benchmark::State& state)
{
    prepare_space_frames();
    // The program's own cost, without the backend's record of the screens.
    headless_set_capturing(false);
    speedup = 2;
    start_flight();
    const double x = stardrifter_x;
    for (auto _ : state) {
        stardrifter_x = x;
        space_frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_space_frame_in_vimana_flight)->Unit(benchmark::kMicrosecond);

} // namespace
