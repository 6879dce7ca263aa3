// The CPU time the paced frame loop uses per second of wall time: the loop
// must sleep between ticks, never spin.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/status_line.h"
#include "platform/platform.h"

namespace {

double cpu_seconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void bm_paced_loop_cpu_share(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    plat_init();
    for (auto _ : state) {
        auto wall_start = std::chrono::steady_clock::now();
        double cpu_start = cpu_seconds();
        // 18 frames: about one second.
        for (int frame = 0; frame < 18; ++frame) {
            mark_clock_tick();
            wait_clock_tick();
        }
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        state.counters["cpu_per_wall_percent"] = 100.0 * (cpu_seconds() - cpu_start) / wall;
        state.counters["frames_per_second"] = 18.0 / wall;
    }
}
BENCHMARK(bm_paced_loop_cpu_share)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
