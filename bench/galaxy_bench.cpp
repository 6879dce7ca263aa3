// Star-system generation, star lookup and a starfield-sized lattice scan.
#include <benchmark/benchmark.h>

#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"

namespace {

// A star of the lattice as the remote target; the first one along +x whose
// system has the wanted size.
bool target_star_with_bodies(int16_t at_least, int16_t at_most)
{
    for (int32_t X = 0; X < 50000000; X += 100000) {
        if (!star_in_cell(X, 0, 0))
            continue;
        remote_target_x = found_star_x, remote_target_y = found_star_y, remote_target_z = found_star_z;
        remote_cell_x = X, remote_cell_y = 0, remote_cell_z = 0;
        derive_remote_star();
        generate_star_system(0);
        if (nearstar_body_count >= at_least && nearstar_body_count <= at_most)
            return true;
    }
    return false;
}

void bench_generate(benchmark::State& state, int16_t at_least, int16_t at_most)
{
    if (!target_star_with_bodies(at_least, at_most)) {
        state.SkipWithError("no such star found");
        return;
    }
    for (auto _ : state) {
        generate_star_system(1);
        benchmark::DoNotOptimize(body_radius.data());
    }
    state.counters["bodies"] = nearstar_body_count;
}

void generate_typical_system(benchmark::State& state) { bench_generate(state, 8, 20); }
void generate_large_system(benchmark::State& state) { bench_generate(state, 80, 80); }
BENCHMARK(generate_typical_system);
BENCHMARK(generate_large_system);

void locate_star_lookup(benchmark::State& state)
{
    int32_t cx, cy, cz;
    double y = 70323;
    for (auto _ : state) {
        benchmark::DoNotOptimize(locate_star(150000, y, -15, &cx, &cy, &cz));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(locate_star_lookup);

// A whole-numbered point where no star is: every cell is visited.
void locate_star_miss(benchmark::State& state)
{
    int32_t cx, cy, cz;
    for (auto _ : state)
        benchmark::DoNotOptimize(locate_star(123456, 654321, -777777, &cx, &cy, &cz));
}
BENCHMARK(locate_star_miss);

// Typed coordinates: the nearest star of the 1000 cells is measured.
void nearest_star_lookup(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nearest_star_target(123456.5, 654321, -777777));
}
BENCHMARK(nearest_star_lookup);

// The cells around the ship that the starfield looks at every frame.
void starfield_scan(benchmark::State& state)
{
    int16_t span = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        int stars = 0;
        for (int32_t x = -span; x <= span; ++x)
            for (int32_t y = -span; y <= span; ++y)
                for (int32_t z = -span; z <= span; ++z)
                    stars += star_in_cell(x * 100000, y * 100000, z * 100000);
        benchmark::DoNotOptimize(stars);
    }
    int64_t side = 2 * span + 1;
    state.counters["cells"] = static_cast<double>(side * side * side);
}
BENCHMARK(starfield_scan)->Arg(5)->Arg(10);

} // namespace
