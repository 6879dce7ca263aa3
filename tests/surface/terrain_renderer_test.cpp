#include "surface/terrain_renderer.h"

#include <gtest/gtest.h>

#include <climits>

#include "surface/area_maps.h"
#include "surface/surface_fixture.h"

namespace {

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
             row{16383 - 8191, 8191, -20480.0f + (8192 / 16384.0f) * -20480.0f + (8191 / 16384.0f) * -40960.0f},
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

} // namespace
