// Whole surface frames while the view turns, as the surface benchmarks time
// them: the program's own cost unless the backend's record of the screens is
// asked for too.
#pragma once

#include <benchmark/benchmark.h>

#include "flight/observer.h"
#include "platform/headless.h"
#include "surface/surface_frame.h"
#include "surface/surface_state.h"

inline void time_turning_surface_frames(benchmark::State& state, bool capture)
{
    headless_set_capturing(capture);
    for (auto _ : state) {
        observer_yaw_rate = 3;
        surface_frame();
        surface_visit.pass_over = 0;
        benchmark::ClobberMemory();
    }
}
