#include "surface/terrain_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/texture_mapper.h"
#include "flight/dome.h"
#include "flight/game_state.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "surface/area_maps.h"
#include "surface/ground_objects.h"
#include "surface/surface_fixture.h"
#include "surface/surface_generator.h"
#include "surface/surface_state.h"
#include "surface/critters.h"

namespace {

// The objects the terrain pass asks for, in order (the first 64 kept).
struct cell_object_call {
    float x, y, z;
    int32_t level;
    uint8_t kind;
    int16_t seed; // object_seed at the call
};
constexpr int CELL_OBJECT_LOG_SIZE = 64;
cell_object_call cell_object_log[CELL_OBJECT_LOG_SIZE];
int32_t cell_object_calls;

void log_cell_object(float x, float y, float z, int32_t level, uint8_t kind)
{
    if (cell_object_calls >= 0 && cell_object_calls < CELL_OBJECT_LOG_SIZE)
        cell_object_log[cell_object_calls] = {x, y, z, level, kind, object_seed};
    ++cell_object_calls;
}

using ground_height_test = surface_maps_test;

TEST_F(ground_height_test, corners_diagonal_and_both_triangles_of_a_cell)
{
    // Cell (10, 20) with corner bytes 10, 20 / 30, 50: not planar, so the two
    // triangles give different heights away from the diagonal.
    cell(10, 20) = 10; // -20480
    cell(11, 20) = 20; // -40960
    cell(10, 21) = 30; // -61440
    cell(11, 21) = 50; // -102400
    const int32_t x0 = 10 * 16384, z0 = 20 * 16384;
    struct row {
        int32_t fx, fz;
        float height;
    };
    for (row r : {
             row{0, 0, -20480.0f},
             row{16384, 0, -40960.0f},
             row{0, 16384, -61440.0f},
             row{16384, 16384, -102400.0f},
             // triangle A, u .25 v .5: -20480 - .25 * 20480 - .5 * 40960
             row{4096, 8192, -46080.0f},
             // triangle B, u .75 v .5: -102400 + .25 * 40960 + .5 * 61440
             row{12288, 8192, -61440.0f},
             // on the diagonal: the mean of the two shared corners
             row{8192, 8192, -51200.0f},
             row{8192, 8191, -20480.0f + (8192 / 16384.0f) * -20480.0f + (8191 / 16384.0f) * -40960.0f},
         }) {
        EXPECT_FLOAT_EQ(surface_height_at(x0 + r.fx, z0 + r.fz), r.height) << r.fx << "," << r.fz;
    }
}

TEST_F(ground_height_test, places_off_the_grid_repeat_the_border)
{
    for (int32_t k = 0; k < 200; ++k) {
        cell(199, k) = 9;
        cell(k, 199) = 7;
        cell(0, k) = 5;
    }
    cell(199, 199) = 11;
    struct row {
        int32_t x, z;
        float height;
    };
    for (row r : {
             row{199 * 16384 + 8000, 100 * 16384, 9 * -2048.0f}, // last column: no wrap to column 0
             row{3276800, 100 * 16384 + 5000, 9 * -2048.0f},
             row{3276800 + 70000, 3276800 * 2, 11 * -2048.0f},
             row{INT32_MAX, INT32_MAX, 11 * -2048.0f},
             row{100 * 16384, 199 * 16384 + 4000, 7 * -2048.0f}, // last row: no row 200
             row{-1, 50 * 16384, 5 * -2048.0f},
             row{INT32_MIN, 50 * 16384, 5 * -2048.0f},
             row{3276800 * 3, -70000, 9 * -2048.0f},
         }) {
        EXPECT_FLOAT_EQ(surface_height_at(r.x, r.z), r.height) << r.x << "," << r.z;
    }
}

// The drawing set-up of the game, an empty area, a plain texture and the
// camera and observer in cell (100, 100).
struct terrain_test : ::testing::Test {
    void SetUp() override
    {
        prepare_drawing();
        // The texture mapper reads from the 16-byte boundary below the map.
        std::memset(planet_map - 4, GROUND_TEXEL_PLAIN, 65540);
        light_offset = 0;
        planet_seed = 5;
        terrain_type = 0;
        texture_scale = 32;
        ground_fill_mode = 0;
        level0_cells_drawn = 1;
        mirror_pass = 0;
        pod_parked = 0;
        pod_position = {0, 0, 0, 0};
        pod_height = 0;
        hide_pod_locator = 0;
        landing_night = 0;
        critter_count = 0;
        cell_object_calls = 0;
        cell_object_hook = log_cell_object;
        texture_half_width = 0;
        texture_line_double = 0;
        fill_mode = 0;
        place_camera(100.5f * 16384, -30000, 100.5f * 16384, 0, 0);
        std::memset(frame, 7, 64000);
    }
    void TearDown() override { cell_object_hook = nullptr; }
    static void place_camera(float x, float y, float z, float yaw, float pitch)
    {
        camera_x = observer_x = x;
        camera_y = observer_y = y;
        camera_z = observer_z = z;
        camera_yaw = yaw;
        camera_pitch = pitch;
        camera_roll = 0;
        update_camera_trig();
        camera_cell_x = static_cast<int16_t>(static_cast<int32_t>(x) >> 14);
        camera_cell_z = static_cast<int16_t>(static_cast<int32_t>(z) >> 14);
    }
    static uint8_t& height(int32_t i, int32_t j) { return grid_a[j * 200 + i]; }
    static uint8_t& objects(int32_t i, int32_t j) { return grid_b[j * 200 + i]; }
    static uint8_t pixel(int32_t x, int32_t y) { return frame[y * 320 + x]; }
    // The fast-random shade of a cell with no light offset.
    static int32_t random_shade(int32_t i, int32_t j)
    {
        fast_srand(static_cast<uint32_t>(j * 200 + i + planet_seed));
        return 8 + static_cast<int32_t>(fast_random(7));
    }
};

std::vector<std::pair<int32_t, int32_t>> visited;
void record_visit(int32_t i, int32_t j) { visited.emplace_back(i, j); }

TEST_F(terrain_test, every_order_visits_each_covered_cell_once_far_lines_first_the_camera_line_last)
{
    // The yaw is truncated toward zero before negative values are wrapped:
    // -135.5 becomes -135, then 225, which looks toward +x.
    struct view {
        float yaw;
        int axis;     // 0: rows (j lines), 1: columns (i lines)
        int far_step; // the direction lines are drawn in: +1 ascending
    };
    const view views[] = {{0, 0, -1},      {44.9f, 0, -1},  {315, 0, -1},    {359.9f, 0, -1}, {-44, 0, -1},
                          {135, 0, +1},    {180, 0, +1},    {-180, 0, +1},   {224.5f, 0, +1}, {45, 1, +1},
                          {90, 1, +1},     {134.9f, 1, +1}, {-270, 1, +1},   {225, 1, -1},    {270, 1, -1},
                          {-90, 1, -1},    {314.9f, 1, -1}, {-135.5f, 1, -1}};
    const std::pair<int32_t, int32_t> cameras[] = {{100, 100}, {0, 0}, {199, 199}, {0, 199}, {199, 3},
                                                   {250, -10}, {-40, 120}};
    for (const view& v : views) {
        for (auto [cx, cz] : cameras) {
            for (int16_t r : {0, 1, 4}) {
                camera_yaw = v.yaw;
                camera_cell_x = static_cast<int16_t>(cx);
                camera_cell_z = static_cast<int16_t>(cz);
                visited.clear();
                visit_terrain_cells(r, record_visit);
                SCOPED_TRACE(testing::Message() << "yaw " << v.yaw << " camera " << cx << "," << cz << " r " << r);

                // Which lines are covered: those from the far edge up to r lines
                // behind the camera's own, inside the grid.
                int32_t own = v.axis == 0 ? cz : cx;
                int32_t across_own = v.axis == 0 ? cx : cz;
                std::map<std::pair<int32_t, int32_t>, int> seen;
                for (auto c : visited)
                    ++seen[c];
                int32_t lines = 0;
                for (int32_t line = 0; line < 200; ++line) {
                    bool covered = v.far_step > 0 ? line <= own + r : line >= own - r;
                    lines += covered;
                    for (int32_t k = 0; k < 200; ++k) {
                        auto c = v.axis == 0 ? std::make_pair(k, line) : std::make_pair(line, k);
                        ASSERT_EQ(seen[c], covered ? 1 : 0) << c.first << "," << c.second;
                    }
                }
                ASSERT_EQ(static_cast<int32_t>(visited.size()), lines * 200);

                // Lines come whole, from the far side; inside a line both ends
                // close in on the camera's own cell, which comes last.
                for (int32_t n = 0; n < lines; ++n) {
                    int32_t line = v.axis == 0 ? visited[n * 200].second : visited[n * 200].first;
                    if (n > 0) {
                        int32_t before = v.axis == 0 ? visited[n * 200 - 1].second : visited[n * 200 - 1].first;
                        ASSERT_EQ(line - before, v.far_step);
                    }
                    int32_t target = std::clamp(across_own, 0, 199);
                    int32_t last_gap = INT32_MAX;
                    int32_t low_side = -1, high_side = 200;
                    for (int32_t k = 0; k < 200; ++k) {
                        auto c = visited[n * 200 + k];
                        ASSERT_EQ(v.axis == 0 ? c.second : c.first, line);
                        int32_t along = v.axis == 0 ? c.first : c.second;
                        if (along < target) {
                            ASSERT_GT(along, low_side);
                            low_side = along;
                        } else if (along > target) {
                            ASSERT_LT(along, high_side);
                            high_side = along;
                        }
                        last_gap = std::abs(along - target);
                    }
                    ASSERT_EQ(last_gap, 0);
                }
            }
        }
    }
}

TEST_F(terrain_test, the_ground_height_lies_on_the_triangle_drawn_over_the_point)
{
    // Cell (100, 100) with corners 10, 20 / 30, 50 is not planar: over the
    // two triangles the planes part by thousands of units. Looking straight
    // down from 150 above the reported height, the centre pixel shows the
    // triangle under the point; from 150 below it, that face turns away and
    // nothing shows there.
    std::memset(grid_a, 10, 40000);
    height(101, 100) = 20;
    height(100, 101) = 30;
    height(101, 101) = 50;
    for (auto [fx, fz] : {std::pair{4096, 8192}, std::pair{12288, 8192}, std::pair{2000, 13000},
                          std::pair{15000, 9000}}) {
        int32_t x = 100 * 16384 + fx, z = 100 * 16384 + fz;
        float ground = surface_height_at(x, z);
        for (float offset : {-150.0f, 150.0f}) {
            place_camera(static_cast<float>(x), ground + offset, static_cast<float>(z), 0, 90);
            std::memset(frame, 7, 64000);
            draw_terrain_cell(100, 100);
            if (offset < 0)
                EXPECT_NE(pixel(158, 100), 7) << fx << "," << fz;
            else
                EXPECT_EQ(pixel(158, 100), 7) << fx << "," << fz;
        }
    }
}

TEST_F(terrain_test, cells_beyond_90_steps_or_64_cells_of_distance_are_not_touched)
{
    // Only a processed cell seeds the shade generator from its index. The
    // camera's cell is (100, 100); (146, 145) is 91 steps away but within 65
    // cells, (165, 100) 90 steps but 65 cells away.
    struct row {
        int32_t i, j;
        bool drawn;
    };
    for (row r : {row{100, 100, true}, row{164, 100, true}, row{165, 100, false}, row{36, 100, true},
                  row{35, 100, false}, row{145, 145, true}, row{146, 145, false}, row{55, 145, true},
                  row{100, 36, true}}) {
        fast_srand(1);
        uint32_t before = fast_random_seed;
        draw_terrain_cell(r.i, r.j);
        uint32_t after = fast_random_seed;
        if (r.drawn) {
            random_shade(r.i, r.j);
            EXPECT_EQ(after, fast_random_seed) << r.i << "," << r.j;
        } else {
            EXPECT_EQ(after, before) << r.i << "," << r.j;
        }
    }
}

TEST_F(terrain_test, a_small_scene_shows_each_cells_shade_where_the_projection_puts_it)
{
    // Flat ground at byte 10 (y -20480), the eye 2100 above it in the middle
    // of cell (100, 100), looking along +z. A ground point at depth D shows
    // on row 100 + 210 * 2100 / D: row 110 is D = 44100, z 1690692, cell row
    // 103; row 130 is D = 14700, cell row 101. Column 158 is cell column 100.
    std::memset(grid_a, 10, 40000);
    place_camera(100.5f * 16384, -20480 - 2100, 100.5f * 16384, 0, 0);
    draw_terrain(1);
    // Plain texels (16) plus the shade; cell row 103 is 3 cells away
    // (level 2, +1), row 101 one cell (level 0).
    EXPECT_EQ(pixel(158, 110), random_shade(100, 103) + 1 + 16);
    EXPECT_EQ(pixel(158, 130), random_shade(100, 101) + 16);
    EXPECT_EQ(pixel(158, 60), 7); // sky: nothing drawn above the horizon
    EXPECT_EQ(fill_mode, 0);
    EXPECT_EQ(texture_repeat_u, 16);
    EXPECT_EQ(texture_repeat_v, 16);

    // A structure corner at (101, 104) makes cell (100, 103) a structure
    // cell: its shade moves to 64 + (s mod 64).
    objects(101, 104) = 64;
    std::memset(frame, 7, 64000);
    draw_terrain(1);
    EXPECT_EQ(pixel(158, 110), 64 + random_shade(100, 103) + 1 + 16);
    EXPECT_EQ(pixel(158, 130), random_shade(100, 101) + 16);
}

TEST_F(terrain_test, shade_toward_the_sun_is_the_height_drop_to_that_neighbour_plus_half_the_level)
{
    // The scene of the test above with the sun at -x: the shade of cell
    // (100, 103) is its byte minus the byte of (99, 103), which is no corner
    // of it; level 2 adds 1.
    std::memset(grid_a, 10, 40000);
    height(99, 103) = 3; // 10 - 3 = 7
    light_offset = -1;
    place_camera(100.5f * 16384, -20480 - 2100, 100.5f * 16384, 0, 0);
    draw_terrain(1);
    EXPECT_EQ(pixel(158, 110), 7 + 1 + 16);
    // Ground rising toward the sun gives no negative shade: only the level.
    height(99, 103) = 30;
    std::memset(frame, 7, 64000);
    draw_terrain(1);
    EXPECT_EQ(pixel(158, 110), 0 + 1 + 16);
}

TEST_F(terrain_test, level_0_cells_are_left_out_only_when_the_plane_is_drawn_instead)
{
    // All at level 0, seen from above. A drawn cell sets its texture step.
    place_camera(100.5f * 16384, -100000, 100.5f * 16384, 0, 0);
    struct row {
        uint8_t drawn_flag;
        uint8_t corner; // the height of corner (101, 101)
        bool drawn;
    };
    for (row r : {row{0, 0, false}, row{1, 0, true}, row{0, 1, true}}) {
        level0_cells_drawn = r.drawn_flag;
        height(101, 101) = r.corner;
        texture_step_u = 7;
        draw_terrain_cell(100, 100);
        EXPECT_EQ(texture_step_u, r.drawn ? 32 << 8 : 7) << int(r.drawn_flag) << " " << int(r.corner);
    }
    // A whole pass over a level-0 area leaves the frame to the plane.
    level0_cells_drawn = 0;
    height(101, 101) = 0;
    std::memset(frame, 7, 64000);
    place_camera(100.5f * 16384, -20000, 98.5f * 16384, 0, 30);
    draw_terrain(1);
    int32_t untouched = 0;
    for (int32_t k = 0; k < 64000; ++k)
        untouched += frame[k] == 7;
    EXPECT_EQ(untouched, 64000);
}

TEST_F(terrain_test, grass_relief_fades_with_the_level_and_stops_at_16)
{
    std::memset(grid_a, 10, 40000);
    ground_fill_mode = GROUND_FILL_GRASS;
    place_camera(100.5f * 16384, -200000, 100.5f * 16384, 0, 0);
    struct row {
        int32_t i;  // cells along +x from the observer's
        int32_t level;
    };
    for (row r : {row{100, 0}, row{102, 1}, row{110, 9}, row{116, 15}, row{117, 16}, row{140, 39}}) {
        fill_mode = 99;
        relief_offset = 200;
        draw_terrain_cell(r.i, 100);
        int32_t s = std::min(random_shade(r.i, 100) + r.level / 2, 32);
        if (r.level >= 16) {
            EXPECT_EQ(fill_mode, 0) << r.i;
            EXPECT_EQ(relief_offset, 200) << r.i;
        } else {
            EXPECT_EQ(fill_mode, GROUND_FILL_GRASS) << r.i;
            EXPECT_EQ(relief_offset, std::min(32, s + 32 - 2 * r.level)) << r.i;
        }
        EXPECT_EQ(texture_step_u, 32 << 8);
    }
    // On a structure cell the grass rule still decides the relief but the
    // cell is drawn plain.
    objects(100, 100) = 64;
    draw_terrain_cell(100, 100);
    EXPECT_EQ(texture_step_u, 512);
    EXPECT_EQ(texture_step_v, 512);
}

TEST_F(terrain_test, border_cells_shade_against_the_border_not_the_next_row)
{
    // Sun at +x: cell (199, 50) compares with its right neighbour, which is
    // off the grid; the border repeats, so the shade is 0 + level / 2. Read
    // as one run of bytes it would be the first cell of the next row, 30
    // lower. The grass relief shows the shade: at level 15 it is s + 2.
    std::memset(grid_a, 40, 40000);
    height(0, 51) = 10;
    light_offset = 1;
    ground_fill_mode = GROUND_FILL_GRASS;
    place_camera(199.5f * 16384, -300000, 50.5f * 16384, 0, 0);
    observer_x = 183.5f * 16384; // 16 cells: level 15, shade 0 + 7
    draw_terrain_cell(199, 50);
    EXPECT_EQ(relief_offset, 7 + 32 - 30);
    // The same on the first column with the sun at -x: no wrap to row 49.
    height(199, 49) = 0;
    light_offset = -1;
    place_camera(0.5f * 16384, -300000, 50.5f * 16384, 0, 0);
    observer_x = 16.5f * 16384;
    draw_terrain_cell(0, 50);
    EXPECT_EQ(relief_offset, 7 + 32 - 30);
}

TEST_F(terrain_test, texturing_is_half_width_beyond_4_cells_except_on_desert)
{
    std::memset(grid_a, 10, 40000);
    place_camera(100.5f * 16384, -200000, 100.5f * 16384, 0, 0);
    struct row {
        int16_t terrain;
        int32_t i;
        uint8_t half;
    };
    // Level = cells away - 1: 4 cells away is level 3, 5 cells level 4.
    for (row r : {row{0, 103, 0}, row{0, 104, 0}, row{0, 105, 1}, row{TERRAIN_DESERT, 104, 1},
                  row{TERRAIN_DESERT, 105, 0}}) {
        terrain_type = r.terrain;
        texture_half_width = 9;
        draw_terrain_cell(r.i, 100);
        EXPECT_EQ(texture_half_width, r.half) << r.terrain << " " << r.i;
    }
}

TEST_F(terrain_test, objects_take_their_seeds_positions_and_kinds_by_slot_and_thin_out_with_distance)
{
    // Flat ground at 10 seen from high above; the cell holds three objects of
    // kinds 1, 2, 0 (slots 1..3).
    std::memset(grid_a, 10, 40000);
    place_camera(100.5f * 16384, -200000, 100.5f * 16384, 0, 0);
    const uint8_t three = 3 | (1 << 2) | (2 << 4) | (0 << 6);
    struct row {
        int32_t i, j;
        uint8_t byte;
        std::vector<uint8_t> kinds; // by call
        std::vector<int32_t> seeds; // n at each fast_srand(i * j * n)
    };
    for (const row& r : {
             row{103, 100, three, {1, 2, 0}, {3, 2, 1}},
             row{117, 100, three, {1, 2, 0}, {3, 2, 1}}, // level 16: all three
             row{118, 100, three, {1}, {1}},             // level 17: halved to one
             row{118, 100, 2 | (2 << 2), {2}, {1}},
             row{118, 100, 1 | (2 << 2), {}, {}},
             row{141, 100, three, {1}, {1}},             // level 40
             row{142, 100, three, {}, {}},               // level 41: nothing
             row{100, 100, 0 | (2 << 2), {}, {}},
         }) {
        objects(r.i, r.j) = r.byte;
        cell_object_calls = 0;
        draw_terrain_cell(r.i, r.j);
        SCOPED_TRACE(testing::Message() << "cell " << r.i << " byte " << int(r.byte));
        ASSERT_EQ(cell_object_calls, static_cast<int32_t>(r.kinds.size()));
        for (size_t k = 0; k < r.kinds.size(); ++k) {
            fast_srand(static_cast<uint32_t>(r.i * r.j * r.seeds[k]));
            int32_t ox = static_cast<int32_t>(fast_random(16383));
            int32_t oz = static_cast<int32_t>(fast_random(16383));
            const cell_object_call& c = cell_object_log[k];
            EXPECT_EQ(c.kind, r.kinds[k]);
            EXPECT_EQ(c.x, static_cast<float>(r.i * 16384 + ox));
            EXPECT_EQ(c.z, static_cast<float>(r.j * 16384 + oz));
            EXPECT_EQ(c.y, -20480.0f);
            EXPECT_EQ(c.seed, r.j * 200 + r.i);
            EXPECT_EQ(c.level, std::max(0, r.i - 100 - 1));
        }
        objects(r.i, r.j) = 0;
    }
    EXPECT_EQ(object_seed, 100 * 200 + 141);
}

TEST_F(terrain_test, far_cells_that_showed_no_face_carry_nothing)
{
    // From below the ground every face turns away. Level 8 still draws the
    // cell's objects, level 9 does not.
    std::memset(grid_a, 10, 40000);
    place_camera(100.5f * 16384, 100000, 100.5f * 16384, 0, 0);
    objects(109, 100) = 1;
    objects(110, 100) = 1;
    draw_terrain_cell(109, 100);
    EXPECT_EQ(cell_object_calls, 1);
    draw_terrain_cell(110, 100);
    EXPECT_EQ(cell_object_calls, 1);
    // Seen from above it is drawn.
    place_camera(100.5f * 16384, -100000, 100.5f * 16384, 0, 0);
    draw_terrain_cell(110, 100);
    EXPECT_EQ(cell_object_calls, 2);
}

TEST_F(terrain_test, mirrored_cells_draw_reflected_faces_only_with_the_mirror_texture_steps)
{
    // Mirrored, a face shows when it turns away from the camera: seen from
    // below the level-0 plane the flat ground's reflections show.
    std::memset(grid_a, 10, 40000);
    mirror_pass = 1;
    ground_fill_mode = 4;
    objects(101, 100) = 3;
    pod_parked = 1;
    pod_position = {101, 100, 100, 100};
    place_camera(100.5f * 16384, 100000, 100.5f * 16384, 0, 0);
    struct row {
        int32_t i;
        int32_t step;
    };
    // dist 16384 -> 1792 - 512; 32768 -> 1792 - 1024; 49152 and beyond -> 256.
    for (row r : {row{101, 1280}, row{102, 768}, row{103, 256}, row{120, 256}}) {
        texture_base = nullptr;
        draw_terrain_cell(r.i, 100);
        EXPECT_EQ(texture_step_u, r.step) << r.i;
        EXPECT_EQ(texture_step_v, r.step) << r.i;
        EXPECT_EQ(texture_base, planet_map + 8 * r.i) << r.i;
        EXPECT_EQ(fill_mode, 4);
    }
    EXPECT_EQ(cell_object_calls, 0);

    // A structure cell keeps the plain texture.
    objects(105, 100) = 64;
    draw_terrain_cell(104, 100);
    EXPECT_EQ(texture_step_u, 512);
    EXPECT_EQ(texture_base, planet_map);
    EXPECT_EQ(fill_mode, 0);

    // Level-0 cells have nothing to reflect.
    height(130, 100) = height(131, 100) = height(130, 101) = height(131, 101) = 0;
    texture_base = nullptr;
    draw_terrain_cell(130, 100);
    EXPECT_EQ(texture_base, nullptr);

    // Seen from above, the same flat reflections turn away.
    place_camera(100.5f * 16384, -100000, 100.5f * 16384, 0, 0);
    draw_terrain_cell(103, 100);
    EXPECT_EQ(texture_base, nullptr);
}

TEST_F(terrain_test, mirrored_ground_shows_its_texels_unshaded_and_structures_keep_their_bank)
{
    // The reflection of a cell takes the shade's upper two bits as its
    // colour, and a shade never passes 32: the texels show as they are.
    // A structure cell adds (s mod 64) + 64, the shade in the second bank.
    std::memset(grid_a, 10, 40000);
    mirror_pass = 1;
    ground_fill_mode = 0;
    // 9520 below the mirrored ground (+20480), which it sees overhead.
    place_camera(100.5f * 16384, 30000, 100.5f * 16384, 0, 0);
    std::memset(frame, 7, 64000);
    draw_terrain_cell(100, 102);
    int drawn = 0;
    for (int k = 0; k < 64000; ++k) {
        if (frame[k] == 7)
            continue;
        ++drawn;
        ASSERT_EQ(frame[k], GROUND_TEXEL_PLAIN) << k;
    }
    EXPECT_GT(drawn, 100);

    // The same cell as a structure: shade 8 + R(8) by the cell's seed, plus
    // half its level (level 1: the cell is two rows ahead), in bank 64.
    objects(100, 102) = 64;
    std::memset(frame, 7, 64000);
    draw_terrain_cell(100, 102);
    const int shade = random_shade(100, 102) + 0;
    drawn = 0;
    for (int k = 0; k < 64000; ++k) {
        if (frame[k] == 7)
            continue;
        ++drawn;
        ASSERT_EQ(frame[k], GROUND_TEXEL_PLAIN + shade + 64) << k;
    }
    EXPECT_GT(drawn, 100);
}

// The pod and its locator: pod in cell (100, 104) on flat ground 10, the eye
// 1000 above the ground in cell (100, 100) looking along +z. The locator
// rises far above the dome, into rows where nothing else is drawn.
struct pod_test : terrain_test {
    void SetUp() override
    {
        terrain_test::SetUp();
        std::memset(grid_a, 10, 40000);
        pod_parked = 1;
        pod_position = {100, 104, 8192, 8192};
        pod_height = -20480;
        place_camera(100.5f * 16384, -20480 - 1000, 100.5f * 16384, 0, 0);
    }
    // Sum of intensities over rows 10..60 of the frame, cleared to 0.
    static int64_t locator_light(int32_t observer_cells_away)
    {
        observer_z = static_cast<float>((104.5 - observer_cells_away) * 16384);
        std::memset(frame, 0, 64000);
        draw_terrain_cell(100, 104);
        int64_t sum = 0;
        for (int32_t y = 10; y <= 60; ++y)
            for (int32_t x = 0; x < 320; ++x)
                sum += frame[y * 320 + x] & 63;
        return sum;
    }
};

TEST_F(pod_test, locator_brightens_six_times_at_night_and_loses_lines_with_the_level)
{
    // The level follows the observer, not the camera, so the lines land on
    // the same pixels: 1 cell away level 0, 30 away level 29, 60 away 59.
    int64_t day_one_line = locator_light(60);
    ASSERT_GT(day_one_line, 0);
    int64_t day_two_lines = locator_light(30);
    int64_t day_three_lines = locator_light(1);
    EXPECT_GT(day_two_lines, day_one_line);
    EXPECT_GT(day_three_lines, day_two_lines);

    // Six passes of the brightening pen: +8 each, a single line stays below
    // the cap of 62 (48).
    landing_night = 1;
    EXPECT_EQ(locator_light(60), 6 * day_one_line);

    hide_pod_locator = 1;
    EXPECT_EQ(locator_light(60), 0);
    EXPECT_EQ(locator_light(1), 0);
}

TEST_F(pod_test, the_pod_is_drawn_in_its_own_cell_only_and_the_camera_is_put_back)
{
    observer_z = camera_z;
    std::memset(frame, 0, 64000);
    draw_terrain_cell(100, 103);
    int64_t lit = 0;
    for (int32_t k = 0; k < 320 * 60; ++k)
        lit += frame[k] != 0;
    EXPECT_EQ(lit, 0);

    draw_terrain_cell(100, 104);
    EXPECT_EQ(camera_x, 100.5f * 16384);
    EXPECT_EQ(camera_y, -20480.0f - 1000);
    EXPECT_EQ(camera_z, 100.5f * 16384);
    EXPECT_EQ(texture_repeat_u, 0); // until the pass ends
    draw_terrain(1);
    EXPECT_EQ(texture_repeat_u, 16);
    EXPECT_EQ(fill_mode, 0);

    // Parked but not here: nothing above the horizon.
    pod_position = {5, 5, 0, 0};
    std::memset(frame, 0, 64000);
    draw_terrain_cell(100, 104);
    lit = 0;
    for (int32_t k = 0; k < 320 * 60; ++k)
        lit += frame[k] != 0;
    EXPECT_EQ(lit, 0);
}

TEST_F(pod_test, both_halves_of_the_parked_pod_are_drawn_about_their_own_heights)
{
    // The pod in its cell with the locator off: the cell's ground, then the
    // lower half hanging from 1415 above the pod and the upper half standing
    // on 385 above it, each a shell (in the cell's fill mode, then 0) and
    // its lines, on the effects texture with the repeats at 0.
    hide_pod_locator = 1;
    // Close by, 6000 short of the pod and 1000 above the ground.
    place_camera(100 * 16384.0f + 8192, -20480 - 1000, 104 * 16384.0f + 8192 - 6000, 0, 0);
    // The shells take their texels from the effects texture: a plain one.
    std::memset(support_data, 20, 32768);
    const float x = camera_x, y = camera_y, z = camera_z;
    pod_parked = 0;
    std::memset(frame, 0, 64000);
    draw_terrain_cell(100, 104);
    const float px = 100 * 16384.0f + 8192, pz = 104 * 16384.0f + 8192;
    camera_x = x - px;
    camera_z = z - pz;
    texture_repeat_u = texture_repeat_v = 0;
    update_texture_scale();
    texture_base = support_data;
    camera_y = y - (pod_height - 900.0f) + 515;
    draw_dome_shell(-1.0f, 1);
    fill_mode = 0;
    draw_dome_lines(-1.0f, 8.0f);
    const std::vector<uint8_t> lower_only(frame, frame + 64000);
    camera_y = y - (pod_height - 900.0f) - 515;
    draw_dome_shell(1.0f, 1);
    const std::vector<uint8_t> without_upper_lines(frame, frame + 64000);
    fill_mode = 0;
    draw_dome_lines(1.0f, 8.0f);
    const std::vector<uint8_t> expected(frame, frame + 64000);
    ASSERT_NE(lower_only, without_upper_lines) << "the upper shell must show from here";
    ASSERT_NE(without_upper_lines, expected) << "the upper lines must show from here";

    place_camera(x, y, z, 0, 0);
    fill_mode = 0;
    texture_repeat_u = texture_repeat_v = 16;
    update_texture_scale();
    pod_parked = 1;
    std::memset(frame, 0, 64000);
    draw_terrain_cell(100, 104);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame));
}

TEST_F(terrain_test, passes_from_the_border_at_the_limits_stay_inside_the_arena)
{
    // A rough area; the pod and objects everywhere; cameras on the border
    // cells and beyond, at the pitch limits and both ends of the yaw range.
    library_srand(9);
    for (int32_t k = 0; k < 40000; ++k) {
        grid_a[k] = static_cast<uint8_t>(random_below(128));
        grid_b[k] = static_cast<uint8_t>(random_below(256));
    }
    grid_b[199 * 200 + 199] = 64;
    pod_parked = 1;
    pod_position = {199, 0, 16383, 0};
    pod_height = -100000;
    light_offset = -201;
    ground_fill_mode = GROUND_FILL_GRASS;
    const float places[][2] = {{0, 0}, {3276799, 3276799}, {0, 3276799}, {3276799, 0},
                               {-50000, 1638400}, {4000000, -4000000}};
    for (auto p : places) {
        for (float pitch : {-54.3f, 0.0f, 52.9f}) {
            for (float yaw : {-180.0f, -90.0f, 0.0f, 45.0f, 179.9f, 180.0f}) {
                for (uint8_t mirrored : {0, 1}) {
                    place_camera(p[0], surface_height_at(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1])) - 2000,
                                 p[1], yaw, pitch);
                    mirror_pass = mirrored;
                    draw_terrain(mirrored ? 0 : 4);
                }
            }
        }
    }
    EXPECT_EQ(fill_mode, 0);
}

} // namespace
