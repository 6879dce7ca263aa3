// A console command's round trip through /bin/sh (state save, a stub
// module, the frame given up and refilled, the request read), a gallery
// picture, and the help overlay.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/saved_state.h"
#include "engine/support_pack.h"
#include "flight/help_screen.h"
#include "flight/module_runner.h"
#include "flight/snapshot.h"
#include "platform/tree_lock.h"
#include "tests/support/space_setup.h"

namespace {

// A throwaway game tree with a stub module and a support pack.
struct bench_tree {
    std::string root, saved;
    // The program's folder held, as the start holds it.
    plat_tree_lock held;
    bench_tree()
    {
        char pattern[] = "/tmp/kestro-bench-XXXXXX";
        root = mkdtemp(pattern);
        for (const char* d : {"bin", "data", "GALLERY", "MOVIES"})
            std::filesystem::create_directories(root + "/" + d);
        saved = std::filesystem::current_path().string();
        prepare_space_frames();
        headless_set_program_path(root + "/bin/kestro");
        std::filesystem::current_path(root + "/bin");
        plat_lock_game_tree(held);
        write("bin/stub", "#!/bin/sh\necho STUB MODULE OUTPUT\nprintf '\\001' > ../data/COMM.BIN\n");
        chmod((root + "/bin/stub").c_str(), 0755);
        write("data/supports.qxt", std::string(SUPPORT_PACK_BYTES, 'B'));
    }
    ~bench_tree()
    {
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(root);
    }
    void write(const std::string& relative, const std::string& bytes) const
    {
        FILE* f = std::fopen((root + "/" + relative).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

void bm_console_command_round_trip(benchmark::State& state)
{
    bench_tree tree;
    for (auto _ : state) {
        std::snprintf(goes_command_line, GOES_COMMAND_LINE_SIZE, "STUB_");
        goes_command_length = 4;
        goes_run_module();
        benchmark::DoNotOptimize(goes_redraw);
    }
}
BENCHMARK(bm_console_command_round_trip)->Unit(benchmark::kMillisecond)->UseRealTime();

void bm_save_gallery_picture(benchmark::State& state)
{
    bench_tree tree;
    snapshot_counter = -1;
    movie_recording = 0;
    for (auto _ : state)
        save_snapshot(0, 0);
}
BENCHMARK(bm_save_gallery_picture)->Unit(benchmark::kMicrosecond)->UseRealTime();

void bm_draw_help_screen(benchmark::State& state)
{
    prepare_space_frames();
    for (auto _ : state) {
        draw_help_screen(1);
        benchmark::DoNotOptimize(frame[100 * 320 + 100]);
    }
}
BENCHMARK(bm_draw_help_screen)->Unit(benchmark::kMicrosecond);

} // namespace
