#include <gtest/gtest.h>

#include <limits>

#include "render_fixture.h"

namespace {

using lines_test = render_test;

TEST_F(lines_test, vertical_line_covers_both_ends)
{
    clear(5);
    draw_line_2d(100, 50, 100, 40);
    for (int32_t y = 35; y <= 55; ++y) {
        bool on = y >= 40 && y <= 50;
        EXPECT_EQ(pixel(100, y), on ? 0 : 5) << y;
        EXPECT_EQ(pixel(101, y), on ? 62 : 5) << y;
    }
}

TEST_F(lines_test, horizontal_line_leaves_the_right_end_to_the_pen)
{
    // Positions 10, 10, 11, 12 (steps of 3/4 pixel), each writing 0 and 62
    // to its right.
    clear(5);
    draw_line_2d(10, 20, 13, 20);
    const uint8_t expected[] = {5, 0, 0, 0, 62, 5};
    for (int32_t x = 9; x <= 14; ++x)
        EXPECT_EQ(pixel(x, 20), expected[x - 9]) << x;
}

TEST_F(lines_test, brightening_pen)
{
    fill_mode = 1;
    clear(0x80 | 55);
    draw_line_2d(50, 60, 50, 62);
    EXPECT_EQ(pixel(50, 61), 0x80 | 62);
    draw_line_2d(60, 60, 64, 62); // sloped: 55 + 8 = 63
    EXPECT_EQ(pixel(60, 60), 0x80 | 63);
    clear(0x40 | 56);
    draw_line_2d(60, 60, 64, 62);
    EXPECT_EQ(pixel(60, 60), 0x40 | 62);

    // Sloped lines take every second position: (10,30)-(20,30) steps by
    // 2 * 10/11 pixel: 10, 11.8, 13.6, 15.5, 17.3, 19.1.
    clear(0);
    draw_line_2d(10, 30, 20, 30);
    for (int32_t x = 8; x <= 22; ++x) {
        bool on = x == 10 || x == 11 || x == 13 || x == 15 || x == 17 || x == 19;
        EXPECT_EQ(pixel(x, 30), on ? 8 : 0) << x;
    }
}

TEST_F(lines_test, halving_pen_keeps_the_bank)
{
    fill_mode = 2;
    clear(0xC0 | 40);
    draw_line_2d(70, 70, 70, 71);
    draw_line_2d(80, 70, 90, 75);
    EXPECT_EQ(pixel(70, 70), 0xC0 | 20);
    // Steps of 10/11 pixel visit (80,70) twice and (81,70) once.
    EXPECT_EQ(pixel(80, 70), 0xC0 | 10);
    EXPECT_EQ(pixel(81, 70), 0xC0 | 20);
    EXPECT_EQ(pixel(71, 70), 0xC0 | 40);
}

TEST_F(lines_test, four_pixel_pens)
{
    fill_mode = 3;
    clear(0);
    draw_line_2d(30, 40, 30, 41);
    const uint8_t vertical[] = {14, 19, 30, 46, 0};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(pixel(30 + k, 40), vertical[k]);
    // (10,50)-(12,51): positions (10,50) (10,50) (11,50) (11,50).
    draw_line_2d(10, 50, 12, 51);
    const uint8_t sloped[] = {206, 206, 211, 222, 238, 0};
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_EQ(pixel(10 + k, 50), sloped[k]) << k;
    for (int32_t x = 8; x < 20; ++x)
        EXPECT_EQ(pixel(x, 51), 0);
}

TEST_F(lines_test, wide_pens_run_on_into_the_next_row)
{
    // The pens write the bytes after the pixel in the row-major frame: at
    // column 318 the last two of the four land at the start of the next row.
    fill_mode = 3;
    clear(0);
    draw_line_2d(318, 40, 318, 40);
    EXPECT_EQ(pixel(318, 40), 14);
    EXPECT_EQ(pixel(319, 40), 19);
    EXPECT_EQ(pixel(0, 41), 30);
    EXPECT_EQ(pixel(1, 41), 46);
    EXPECT_EQ(pixel(2, 41), 0);
    // The two-pixel pen at the last column: 62 goes to the next row's first.
    fill_mode = 0;
    clear(5);
    draw_line_2d(319, 60, 319, 61);
    EXPECT_EQ(pixel(319, 60), 0);
    EXPECT_EQ(pixel(0, 61), 62);
    EXPECT_EQ(pixel(319, 61), 0);
    EXPECT_EQ(pixel(0, 62), 62);
    // On the frame's last byte the pen writes past the frame, inside its
    // block, and leaves the frame's first row alone.
    fill_mode = 3;
    clear(5);
    draw_line_2d(319, 199, 319, 199);
    EXPECT_EQ(pixel(319, 199), 14);
    EXPECT_EQ(frame_buffer[FRAME_BYTES], 19);
    EXPECT_EQ(frame_buffer[FRAME_BYTES + 2], 46);
    EXPECT_EQ(pixel(0, 0), 5);
}

TEST_F(lines_test, other_pens_and_ends_off_the_frame_draw_nothing)
{
    clear(5);
    auto before = snapshot();
    fill_mode = 4;
    draw_line_2d(10, 10, 50, 50);
    fill_mode = 0;
    draw_line_2d(-1, 10, 50, 50);
    draw_line_2d(10, 10, 320, 50);
    draw_line_2d(10, 200, 10, 50);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(lines_test, centred_line_is_clipped_to_the_line_window)
{
    // (-200,0)-(0,80) meets x = -150 at y = 20: screen (8,120) to (158,180).
    clear(5);
    auto before = snapshot();
    draw_line_centred(-200, 0, 0, 80);
    EXPECT_EQ(pixel(8, 120), 0);
    EXPECT_EQ(pixel(157, 179), 0);
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
        for (int32_t x = 0; x < FRAME_WIDTH; ++x)
            if (x < 8 || x > 158 || y < 120 || y > 180) {
                ASSERT_EQ(pixel(x, y), before[y * FRAME_WIDTH + x]) << x << "," << y;
            }
}

TEST_F(lines_test, lines_wholly_beyond_one_edge_are_not_drawn_along_it)
{
    clear(5);
    auto before = snapshot();
    draw_line_centred(-200, -50, -200, 50); // left of the window
    draw_line_centred(-50, 100, 50, 100);   // below it
    draw_line_centred(161, -10, 170, 10);   // right of it
    draw_line_centred(-10, -91, 30, -120);  // above it
    draw_line_centred(-200, -50, -100, -150); // past the top-left corner
    EXPECT_EQ(snapshot(), before);
    // The same through the 3D line.
    camera_x = camera_y = camera_z = 0;
    update_camera_trig();
    draw_line_3d(-200, -50, 210, -200, 50, 210);
    draw_line_3d(-200, -50, 210, -100, -150, 210);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(lines_test, line_3d_moves_the_end_behind_onto_the_near_plane)
{
    camera_x = camera_y = camera_z = 0;
    update_camera_trig();
    clear(5);
    auto before = snapshot();
    // Both ends nearer than 200: nothing.
    draw_line_3d(0, 0, 150, 0, 30, 150);
    EXPECT_EQ(snapshot(), before);
    // From depth 400 straight ahead to (0, 60) at depth 100: the near end
    // moves two thirds of the way, to y' = 60 * 210 * 2/3 at depth 200,
    // 42 pixels below the centre. Left where it was it would reach row 190.
    draw_line_3d(0, 0, 400, 0, 60, 100);
    for (int32_t y = 95; y <= 195; ++y)
        EXPECT_EQ(pixel(158, y), (y >= 100 && y <= 142) ? 0 : 5) << y;
}

TEST_F(lines_test, line_3d_that_projects_to_a_point_draws_nothing)
{
    camera_x = camera_y = camera_z = 0;
    update_camera_trig();
    clear(5);
    auto before = snapshot();
    draw_line_3d(10, 10, 300, 20, 20, 600);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    draw_line_3d(nan, 0, 300, 0, 0, 600);
    draw_line_3d(0, 0, 300, 0, std::numeric_limits<float>::infinity(), 600);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(lines_test, subdivided_triangle_shades_its_parts_by_position)
{
    clear(0);
    auto before = snapshot();
    // Depths 0 and 1 draw nothing (0 must not wrap round to 255 levels).
    draw_subdivided_triangle(20, 20, 0, 60, 20, 0, 20, 60, 0, 0);
    draw_subdivided_triangle(20, 20, 0, 60, 20, 0, 20, 60, 0, 1);
    EXPECT_EQ(snapshot(), before);

    // Depth 2: P (20,20), Q (60,20), R (20,60); the parts are P's corner,
    // the middle, R's corner and Q's corner.
    draw_subdivided_triangle(20, 20, 0, 60, 20, 0, 20, 60, 0, 2);
    EXPECT_EQ(pixel(25, 25), 30);
    EXPECT_EQ(pixel(35, 32), 31);
    EXPECT_EQ(pixel(25, 45), 32);
    EXPECT_EQ(pixel(45, 25), 33);

    // Depth 3: each corner part is split again. P is the first vertex of its
    // part (shade 0 there); Q is the third vertex of (QR, PQ, Q), whose
    // corner part gets shade 2; R is the second vertex of (QR, R, PR) and
    // gets shade 3.
    clear(0);
    draw_subdivided_triangle(20, 20, 0, 60, 20, 0, 20, 60, 0, 3);
    EXPECT_EQ(pixel(22, 22), 30);
    EXPECT_EQ(pixel(56, 21), 32);
    EXPECT_EQ(pixel(21, 56), 33);
}

TEST_F(lines_test, deep_subdivision_finishes)
{
    // Past depth 10 the parts are far below a pixel; deeper calls draw what
    // depth 10 draws instead of running for ever.
    clear(0);
    draw_subdivided_triangle(20, 20, 0, 60, 20, 0, 20, 60, 0, 255);
    auto deep = snapshot();
    clear(0);
    draw_subdivided_triangle(20, 20, 0, 60, 20, 0, 20, 60, 0, 10);
    EXPECT_EQ(snapshot(), deep);
}

} // namespace
