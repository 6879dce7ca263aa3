// The onboard display: a full page of letters drawn with every menu shown,
// one letter, and the page refresh of each menu.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/polygon.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "flight/main_loop.h"
#include "flight/onboard_display.h"
#include "galaxy/game_clock.h"
#include "tests/support/space_setup.h"

namespace {

// The observer in the seat looking at the display, every glyph a block.
void set_up_display()
{
    prepare_space_frames();
    for (int i = 0; i < 65 * 36; ++i)
        std::memset(font_masks + 4 * i, 0x5A, 4);
    camera_from_observer();
    menus_always_onscreen = 1;
    fill_mode = 4;
}

void bm_draw_display_text_full_page(benchmark::State& state)
{
    set_up_display();
    // Every character of the block a letter.
    for (int i = 0; i < DISPLAY_TEXT_BYTES; ++i)
        display_text[static_cast<size_t>(i)] = static_cast<uint8_t>('A' + i % 26);
    for (auto _ : state) {
        draw_display_text();
        benchmark::DoNotOptimize(frame[100 * 320 + 160]);
    }
}
BENCHMARK(bm_draw_display_text_full_page)->Unit(benchmark::kMicrosecond);

void bm_draw_display_text_flight_page(benchmark::State& state)
{
    set_up_display();
    active_menu = 1;
    refresh_display_pages();
    for (auto _ : state) {
        draw_display_text();
        benchmark::DoNotOptimize(frame[100 * 320 + 160]);
    }
}
BENCHMARK(bm_draw_display_text_flight_page)->Unit(benchmark::kMicrosecond);

void bm_draw_3d_char(benchmark::State& state)
{
    set_up_display();
    for (auto _ : state) {
        draw_3d_char('W', -6, -16, 4, 127, 1);
        benchmark::DoNotOptimize(frame[100 * 320 + 160]);
    }
}
BENCHMARK(bm_draw_3d_char)->Unit(benchmark::kMicrosecond);

void bm_refresh_display_pages(benchmark::State& state)
{
    set_up_display();
    active_menu = static_cast<uint16_t>(state.range(0));
    menu_page = static_cast<uint16_t>(state.range(1));
    planet_finder = 1;
    for (auto _ : state) {
        previous_menu = active_menu;
        refresh_display_pages();
        benchmark::DoNotOptimize(display_text[200]);
    }
}
BENCHMARK(bm_refresh_display_pages)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({2, 3})
    ->Args({3, 0})
    ->Args({5, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
