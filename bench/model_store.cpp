// Drawing the stardrifter's hull from the seat, depth-sorted, in each style.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/model_draw_calls.h"
#include "engine/model_store.h"
#include "platform/headless.h"
#include "tools/pack_content.h"

namespace {

// The static flag makes the parse, file write and store set-up happen once per process, so every
// argument of hull_draw reuses the same loaded store. A failed load is not recorded, so the next
// call tries again.
bool load_hull()
{
    static bool loaded = false;
    if (loaded)
        return true;
    std::ifstream in(std::string(KESTRO_SOURCE_DIR) + "/assets/models/stardrifter.model");
    std::stringstream text;
    text << in.rdbuf();
    pack_problems problems;
    const pack_model hull = parse_model_text(text.str(), "stardrifter", problems);
    // Any parse problem returns before a file is written, and loaded stays false.
    if (!problems.empty())
        return false;
    const std::vector<uint8_t> bytes = model_file_bytes(hull);
    const std::string dir = std::filesystem::temp_directory_path().string() + "/kestro-bench";
    std::filesystem::create_directories(dir + "/data");
    std::filesystem::create_directories(dir + "/bin");
    std::ofstream(dir + "/data/hull.qxc", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
    // The working directory changes for the whole process and is never restored, so the relative
    // path given to pv_load_file below is taken from this bin folder.
    std::filesystem::current_path(dir + "/bin");
    headless_reset();
    arena_reset();
    for (arena_buffer b : {arena_buffer::sky_cell_list, arena_buffer::support_data, arena_buffer::aux_map,
                           arena_buffer::planet_map, arena_buffer::grid_a, arena_buffer::grid_b})
        arena_allocate(b);
    // The six arena buffers in the loop are allocated first but their pointers are not kept here;
    // only the store memory and the frame buffer are held.
    pv_store_memory = arena_allocate(arena_buffer::pv_store_memory);
    set_frame_buffer(arena_allocate(arena_buffer::frame_buffer));
    pv_reset();
    // The result counts as loaded only when pv_load_file returns PV_LOADED.
    loaded = pv_load_file(0, "..\\data\\hull.qxc", 15, 15, 15, 0, 0, 0, 0, 1) == PV_LOADED;
    return loaded;
}

void hull_draw(benchmark::State& state)
{
    if (!load_hull()) {
        state.SkipWithError("the hull did not load");
        return;
    }
    camera_x = 0;
    camera_y = 0;
    camera_z = -500;
    const int16_t style = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        // The style comes from the benchmark argument, 0 to 3. DoNotOptimize on one frame byte
        // keeps the drawing from being removed as dead code.
        pv_draw(0, style, 2, 0, 0, 0, 1);
        benchmark::DoNotOptimize(frame[32000]);
    }
}

} // namespace

// Style 3 draws nothing: the store's own share (distances, sort, copies).
BENCHMARK(hull_draw)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
