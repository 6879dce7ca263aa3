// The console step of a frame with the observer seated before it: the cabin
// structure (domes, hull, cabin light) and the three screens with full text
// windows and a landing site being chosen. And the remote label's refresh
// when the label is cached.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/camera.h"
#include "engine/model_store.h"
#include "engine/polygon.h"
#include "engine/saved_state.h"
#include "engine/support_pack.h"
#include "flight/console.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "flight/target_labels.h"
#include "galaxy/star_system.h"
#include "platform/headless.h"
#include "tests/support/game_buffers.h"
#include "tools/pack_content.h"

namespace {

// The project's own hull in slot 0, as the game loads it from the pack.
bool load_hull()
{
    std::ifstream in(std::string(KESTRO_SOURCE_DIR) + "/assets/models/stardrifter.model");
    std::stringstream text;
    text << in.rdbuf();
    pack_problems problems;
    const pack_model hull = parse_model_text(text.str(), "stardrifter", problems);
    if (!problems.empty())
        return false;
    const std::vector<uint8_t> bytes = model_file_bytes(hull);
    const std::string dir = std::filesystem::temp_directory_path().string() + "/kestro-console-bench";
    std::filesystem::create_directories(dir + "/data");
    std::filesystem::create_directories(dir + "/bin");
    std::ofstream(dir + "/data/hull.qxc", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(dir + "/data/starmap3.map", std::ios::binary).write("\1\0\0\0\0\0\0\0\0\0", 10);
    std::filesystem::current_path(dir + "/bin");
    return pv_load_file(0, "..\\data\\hull.qxc", 15, 15, 15, 0, 0, 0, 0, 1) == PV_LOADED;
}

void seat_at_console()
{
    headless_reset();
    prepare_drawing();
    set_fill_mode(0);
    // Solid glyphs, so that every letter draws its whole quad.
    for (int code = 33; code < 97; ++code)
        for (int row = 0; row < FONT_GLYPH_ROWS; ++row) {
            const uint32_t mask = 0x00FFFFFF;
            std::memcpy(font_masks + ((code - 32) * FONT_GLYPH_ROWS + row) * 4, &mask, 4);
        }
    for (auto& w : goes_window_text) {
        for (size_t k = 0; k < GOES_WINDOW_CELLS; ++k)
            w[k] = static_cast<char>('A' + k % 26);
        w[GOES_WINDOW_CELLS] = 0;
    }
    nearstar_body_count = nearstar_planet_count = 1;
    body_parent[0] = -1;
    body_type[0] = 5;
    local_target = 0;
    landing_site_set = 1;
    landing_longitude = 100;
    landing_latitude = 60;
    goes_panel = 1;
    camera_x = 2900;
    camera_y = -45;
    camera_z = -2745;
    camera_pitch = 0;
    camera_yaw = -90;
    camera_roll = 0;
    update_camera_trig();
}

void bm_console_step_seated(benchmark::State& state)
{
    seat_at_console();
    if (!load_hull()) {
        state.SkipWithError("hull model not loaded");
        return;
    }
    for (auto _ : state) {
        goes_console(0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_console_step_seated)->Unit(benchmark::kMicrosecond);

void bm_remote_label_cached(benchmark::State& state)
{
    seat_at_console();
    load_hull();
    remote_target_kind = 1;
    remote_target_x = 1200000;
    remote_target_y = -3400000;
    remote_target_z = 5600000;
    remote_cell_x = remote_cell_y = remote_cell_z = 1;
    update_remote_label();
    for (auto _ : state) {
        update_remote_label();
        benchmark::DoNotOptimize(remote_label_text);
    }
}
BENCHMARK(bm_remote_label_cached)->Unit(benchmark::kNanosecond);

} // namespace
