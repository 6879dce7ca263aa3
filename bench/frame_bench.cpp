// Whole-frame operations on a full frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/frame.h"

namespace {

// Fills 65540 bytes from a linear congruential generator seeded with 7, so every run gets the same
// contents; bits 16 to 23 of the state are kept because the low bits of such a generator repeat
// with short periods.
std::vector<uint8_t> test_frame()
{
    std::vector<uint8_t> buffer(65540);
    uint32_t seed = 7;
    for (auto& v : buffer) {
        seed = seed * 1103515245u + 12345u;
        // For the first byte: 7·1103515245 + 12345 = 7724619060, which wraps mod 2^32 to
        // 3429651764; shifting right by 16 gives 52332, and the cast keeps 52332 mod 256 = 108.
        v = static_cast<uint8_t>(seed >> 16);
    }
    return buffer;
}

void bm_copy_frame(benchmark::State& state)
{
    auto source = test_frame();
    std::vector<uint8_t> destination(65540);
    // frame_dwords is a global, so each benchmark sets it before its loop; otherwise a value left
    // by an earlier benchmark would carry over.
    frame_dwords = FRAME_DWORDS_FULL;
    for (auto _ : state) {
        copy_frame(destination.data(), source.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_copy_frame);

void bm_clear_frame(benchmark::State& state)
{
    auto buffer = test_frame();
    frame_dwords = FRAME_DWORDS_FULL;
    for (auto _ : state) {
        clear_frame(buffer.data(), 3);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_clear_frame);

void bm_tint_frame(benchmark::State& state)
{
    auto buffer = test_frame();
    frame_dwords = FRAME_DWORDS_FULL;
    for (auto _ : state) {
        // The buffer is never refilled, so each iteration tints the output of the one before, not
        // the original random frame.
        tint_frame(buffer.data(), 0x40);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_tint_frame);

void bm_blur_frame(benchmark::State& state)
{
    auto buffer = test_frame();
    frame_dwords = FRAME_DWORDS_FULL;
    for (auto _ : state) {
        blur_frame(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_blur_frame);

void bm_darken_frame(benchmark::State& state)
{
    auto buffer = test_frame();
    frame_dwords = FRAME_DWORDS_VIEW;
    for (auto _ : state) {
        darken_frame(buffer.data(), 180, 8);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_darken_frame);

void bm_smooth_shift_up(benchmark::State& state)
{
    auto buffer = test_frame();
    frame_dwords = FRAME_DWORDS_VIEW;
    for (auto _ : state) {
        smooth_shift_up(buffer.data(), 200);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_smooth_shift_up);

void bm_fill_rect_full(benchmark::State& state)
{
    auto buffer = test_frame();
    for (auto _ : state) {
        // This benchmark and the blur-disc one leave frame_dwords as the previous benchmark set
        // it.
        fill_rect(buffer.data(), 0, 0, 0, 0, 320, 200, 9);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_fill_rect_full);

void bm_blur_disc_full(benchmark::State& state)
{
    auto buffer = test_frame();
    for (auto _ : state) {
        blur_disc(buffer.data(), 160, 100, 200, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bm_blur_disc_full);

} // namespace
