// The wide panorama's stitch: three 320 x 200 parts read from the gallery,
// joined into one 916 x 200 picture under the next free number, the parts
// deleted. The whole three-frame panorama too, with its three shots.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/frame.h"
#include "engine/program_directory.h"
#include "engine/saved_state.h"
#include "engine/support_pack.h"
#include "engine/video.h"
#include "flight/snapshot.h"
#include "platform/headless.h"
#include "surface/surface_pictures.h"
#include "surface/surface_state.h"
#include "tests/support/game_buffers.h"

namespace {

namespace fs = std::filesystem;

// Writes the bytes in binary, replacing any file already at the path.
void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A 54-byte BMP header with little-endian fields. The file size 65078 is 54 + 1024 + 64000: the
// header, a 256-entry palette of 4 bytes each, and 320 × 200 one-byte pixels. The pixels start at
// 1078 = 54 + 1024. The info header is 40 bytes, with width 320, height 200, 1 plane at byte 26
// and 8 bits per pixel at byte 28.
std::string header_template()
{
    std::string h(54, '\0');
    // Stores v low byte first. For example, 65078 = 0xFE36 is written as 0x36, 0xFE, 0, 0.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[static_cast<size_t>(at + i)] = static_cast<char>(v >> (8 * i) & 255);
    };
    h[0] = 'B';
    h[1] = 'M';
    put32(2, 65078);
    put32(10, 1078);
    put32(14, 40);
    put32(18, 320);
    put32(22, 200);
    h[26] = 1;
    h[28] = 8;
    return h;
}

// A throwaway game tree with the pack's header block, entered as the
// program directory.
struct bench_tree {
    std::string root;
    // Member initialisers run before the constructor body enters the new tree, so this records the
    // directory to return to.
    std::string saved = fs::current_path().string();
    bench_tree()
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable local array, not
        // a string literal.
        char pattern[] = "/tmp/kestro-bench-XXXXXX";
        root = mkdtemp(pattern);
        for (const char* d : {"/bin", "/data", "/GALLERY"})
            fs::create_directories(root + d);
        // Filler bytes, with the header template placed in the pack's header block.
        std::string pack(SUPPORT_PACK_BYTES, '\x5a');
        pack.replace(SUPPORT_PACK_BYTES + BMP_HEADER_OFFSET, BMP_HEADER_BYTES, header_template());
        write_file(root + "/data/supports.qxt", pack);
        headless_set_program_path((root + "/bin/kestro").c_str());
        enter_program_directory();
    }
    ~bench_tree()
    {
        // The error_code overloads keep the destructor from throwing when the directory or the
        // tree cannot be restored.
        std::error_code ec;
        fs::current_path(saved, ec);
        fs::remove_all(root, ec);
    }
    void empty_gallery() const
    {
        for (const auto& e : fs::directory_iterator(root + "/GALLERY"))
            fs::remove(e.path());
    }
};

void bm_stitch_wide_panorama(benchmark::State& state)
{
    headless_reset();
    bench_tree tree;
    // Each part is header + 1024 + 64000 = 65078 bytes, the file size its header states.
    std::string part = header_template() + std::string(1024 + 64000, '\x21');
    for (auto _ : state) {
        // Emptying the gallery, rewriting the three parts and resetting the counter are left out
        // of the time. Only the stitch is measured.
        state.PauseTiming();
        tree.empty_gallery();
        for (const char* n : {"WIDE9997", "WIDE9998", "WIDE9999"})
            write_file(tree.root + "/GALLERY/" + n + ".BMP", part);
        snapshot_counter = -1;
        state.ResumeTiming();
        if (!stitch_wide_panorama())
            state.SkipWithError("the stitch failed");
    }
}
BENCHMARK(bm_stitch_wide_panorama)->Unit(benchmark::kMillisecond);

// The three frames of a panorama as the frame loop runs them after pacing.
void bm_wide_panorama_three_shots(benchmark::State& state)
{
    headless_reset();
    bench_tree tree;
    prepare_drawing();
    set_graphics_mode();
    movie_recording = 0;
    // i * 7 wraps at 256, so the frame holds a repeating, non-uniform pattern rather than one
    // colour.
    for (int i = 0; i < FRAME_BYTES; ++i)
        frame[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        state.PauseTiming();
        tree.empty_gallery();
        // The counter and wide_step are reset each iteration so that every group of three steps
        // starts a fresh panorama in an empty gallery.
        snapshot_counter = -1;
        surface_visit.wide_step = -1;
        state.ResumeTiming();
        for (int k = 0; k < 3; ++k)
            surface_pictures_step();
    }
}
BENCHMARK(bm_wide_panorama_three_shots)->Unit(benchmark::kMillisecond);

} // namespace
