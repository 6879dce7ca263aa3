// The rasterisers at the sizes the game draws most: small polygons of about
// 100 pixels (model faces, letters) and large ones of about 2000 (terrain
// near the viewer, globes), lines, and subdivided triangles.
#include <benchmark/benchmark.h>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/lines.h"
#include "engine/polygon.h"
#include "engine/texture_mapper.h"

namespace {

// World (x, y, 0) lands on screen pixel (x, y).
void set_up()
{
    // Every benchmark calls set_up, but only the first call builds anything. Later benchmarks
    // reuse the same arena, frame buffer, row table and texture, so each one starts from the same
    // state whatever order they run in.
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    arena_reset();
    set_frame_buffer(arena_allocate(arena_buffer::frame_buffer));
    planet_map = arena_allocate(arena_buffer::planet_map);
    init_row_table();
    cache_frame_segment();
    // Fills a 65536-byte texture with values 0 to 31 made by xoring each index with its high byte.
    // For example, i = 258 gives (258 ^ 1) & 31 = 3, so neighbouring texels differ and the mapper
    // cannot skip work on runs of equal values.
    for (int32_t i = 0; i < 65536; ++i)
        planet_map[i] = static_cast<uint8_t>((i ^ (i >> 8)) & 31);
    texture_base = planet_map;
    // The camera sits 210 in front of the z = 0 plane, the same as the projection distance, and is
    // not rotated.
    camera_x = 158;
    camera_y = 100;
    camera_z = -210;
    camera_yaw = camera_pitch = camera_roll = 0;
    projection_distance = 210;
    update_projection_scale();
}

// A square turned a little so that no edge is axis-aligned; side 10 covers
// about 100 pixels, side 49 about 2000.
struct quad {
    float x[4], y[4], z[4];
};
// Centred at (150, 100). The offset d moves one end of each edge along it, which skews the square.
// For side 10: h = 5 and d = 1, giving corners (146, 95), (155, 96), (154, 105) and (145, 104).
quad square(float side)
{
    float cx = 150, cy = 100;
    float h = side / 2, d = side * 0.1f;
    return {{cx - h + d, cx + h, cx + h - d, cx - h}, {cy - h, cy - h + d, cy + h, cy + h - d}, {0, 0, 0, 0}};
}

// fill_mode is global. It is set for this run and put back to 0 afterwards, so the next benchmark
// draws in mode 0 again.
void flat_polygon(benchmark::State& state, uint8_t mode, float side)
{
    set_up();
    quad q = square(side);
    fill_mode = mode;
    for (auto _ : state) {
        draw_polygon(q.x, q.y, q.z, 4, 0x40 | 20);
        benchmark::ClobberMemory();
    }
    fill_mode = 0;
}

// texture_half_width is global too. It is reset to 0 after the loop so the textured benchmarks
// that follow do not inherit it.
void textured_polygon(benchmark::State& state, float side, uint8_t half)
{
    set_up();
    quad q = square(side);
    texture_half_width = half;
    for (auto _ : state) {
        draw_textured_polygon(q.x, q.y, q.z, 4, 0x40);
        benchmark::ClobberMemory();
    }
    texture_half_width = 0;
}

void bm_flat_100(benchmark::State& s) { flat_polygon(s, 0, 10); }
void bm_flat_2000(benchmark::State& s) { flat_polygon(s, 0, 49); }
void bm_ramp_100(benchmark::State& s) { flat_polygon(s, 1, 10); }
void bm_ramp_2000(benchmark::State& s) { flat_polygon(s, 1, 49); }
void bm_shade_100(benchmark::State& s) { flat_polygon(s, 2, 10); }
void bm_shade_2000(benchmark::State& s) { flat_polygon(s, 2, 49); }
void bm_gradient_2000(benchmark::State& s) { flat_polygon(s, 4, 49); }
void bm_textured_100(benchmark::State& s) { textured_polygon(s, 10, 0); }
void bm_textured_2000(benchmark::State& s) { textured_polygon(s, 49, 0); }
void bm_textured_half_2000(benchmark::State& s) { textured_polygon(s, 49, 1); }

void bm_line_3d_100(benchmark::State& state)
{
    set_up();
    for (auto _ : state) {
        // From (100, 60) to (180, 120): dx = 80 and dy = 60, so the line is 100 long, as its name
        // says.
        draw_line_3d(100, 60, 0, 180, 120, 0);
        benchmark::ClobberMemory();
    }
}

void bm_line_2d_100(benchmark::State& state)
{
    set_up();
    for (auto _ : state) {
        draw_line_2d(100, 60, 180, 120);
        benchmark::ClobberMemory();
    }
}

void bm_subdivided_depth_3(benchmark::State& state)
{
    set_up();
    for (auto _ : state) {
        // A triangle well inside the frame, at subdivision depth 3.
        draw_subdivided_triangle(100, 50, 0, 200, 60, 0, 140, 150, 0, 3);
        benchmark::ClobberMemory();
    }
}

} // namespace

// The functions are registered outside the anonymous namespace. With no unit given, Google
// Benchmark reports these in nanoseconds.
BENCHMARK(bm_flat_100);
BENCHMARK(bm_flat_2000);
BENCHMARK(bm_ramp_100);
BENCHMARK(bm_ramp_2000);
BENCHMARK(bm_shade_100);
BENCHMARK(bm_shade_2000);
BENCHMARK(bm_gradient_2000);
BENCHMARK(bm_textured_100);
BENCHMARK(bm_textured_2000);
BENCHMARK(bm_textured_half_2000);
BENCHMARK(bm_line_3d_100);
BENCHMARK(bm_line_2d_100);
BENCHMARK(bm_subdivided_depth_3);
