#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "render_fixture.h"

namespace {

using polygon_test = render_test;

// The triangle (20,20) (30,20) (20,30): its outline marks row 20 from 20 to
// 29, the column x = 20 from row 20 to 30, and the diagonal walked from
// (20,30) in steps of 10/11 pixel: (20,29) (21,28) ... (28,21) (29,20). So
// row y holds x = 20 .. max(20, 49 - y).
bool in_triangle(int32_t x, int32_t y) { return y >= 20 && y <= 30 && x >= 20 && x <= std::max(20, 49 - y); }
// The rectangle (40,40) (50,40) (50,45) (40,45): rows 40 and 45 are one
// marker run each, rows 41..44 two runs (columns 40 and 50).
bool in_rectangle(int32_t x, int32_t y) { return x >= 40 && x <= 50 && y >= 40 && y <= 45; }

void draw_triangle(uint8_t colour) { render_test::polygon({{20, 20}, {30, 20}, {20, 30}}, colour); }
void draw_rectangle(uint8_t colour) { render_test::polygon({{40, 40}, {50, 40}, {50, 45}, {40, 45}}, colour); }

// Checks every pixel of the frame against expected(x, y) (-1: unchanged,
// -2: not checked).
void expect_frame(const std::vector<uint8_t>& before, const std::function<int32_t(int32_t, int32_t)>& expected,
                  const char* what)
{
    int32_t failures = 0;
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
        for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
            int32_t e = expected(x, y);
            if (e == -2)
                continue;
            int32_t want = e < 0 ? before[y * FRAME_WIDTH + x] : e;
            if (render_test::pixel(x, y) != want && failures++ < 8)
                ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") is "
                              << int(render_test::pixel(x, y)) << ", expected " << want;
        }
}

TEST_F(polygon_test, flat_triangle_and_rectangle)
{
    clear(3);
    auto before = snapshot();
    draw_triangle(7);
    draw_rectangle(9);
    expect_frame(
        before,
        [](int32_t x, int32_t y) { return in_triangle(x, y) ? 7 : in_rectangle(x, y) ? 9 : -1; }, "flat");
}

TEST_F(polygon_test, gradient_moves_the_intensity_per_row_and_stops_at_the_ends)
{
    struct {
        int8_t step;
        uint8_t colour;
        std::vector<int32_t> rows; // rows 20.. of the triangle; the last value repeats
    } cases[] = {{-1, 0x42, {0x42, 0x41, 0x40}},
                 {1, 0x80 | 62, {0x80 | 62, 0x80 | 63}},
                 {3, 0xC0 | 10, {0xC0 | 10, 0xC0 | 13, 0xC0 | 16, 0xC0 | 19, 0xC0 | 22, 0xC0 | 25, 0xC0 | 28,
                                 0xC0 | 31, 0xC0 | 34, 0xC0 | 37, 0xC0 | 40}},
                 {-100, 60, {60, 0}}};
    for (auto& c : cases) {
        clear(0);
        auto before = snapshot();
        fill_mode = 4;
        gradient_step = c.step;
        draw_triangle(c.colour);
        expect_frame(
            before,
            [&](int32_t x, int32_t y) {
                if (!in_triangle(x, y))
                    return -1;
                size_t row = std::min(static_cast<size_t>(y - 20), c.rows.size() - 1);
                return c.rows[row];
            },
            "gradient");
    }
}

TEST_F(polygon_test, ramp_brightens_from_the_pixel_on_the_left)
{
    // Background bank 2, intensity 5; colour intensity 10. One-run rows (the
    // rectangle's top and bottom) add half the intensity.
    clear(0x80 | 5);
    auto before = snapshot();
    fill_mode = 1;
    draw_rectangle(0xC0 | 10);
    expect_frame(
        before,
        [](int32_t x, int32_t y) {
            if (!in_rectangle(x, y))
                return -1;
            int32_t step = (y == 40 || y == 45) ? 5 : 10;
            return std::min(62, 5 + step * (x - 39));
        },
        "ramp");
}

TEST_F(polygon_test, bank_one_shade_reads_the_rows_above)
{
    clear(3);
    auto before = snapshot();
    fill_mode = 2;
    draw_rectangle(99);
    // Row 40 (one run): every pixel takes the intensity up and to the left
    // (background 3) into bank 1. Rows 41..44 (two runs, span 40..50, 11
    // pixels): the markers at 40 and 50 read up-left, the pixels between
    // become (3 | 0x40) + (pixels left to the span's end, 51 - x). Row 45
    // (one run) reads row 44 up-left.
    auto inner = [](int32_t x) { return 0x43 + 51 - x; };
    expect_frame(
        before,
        [&](int32_t x, int32_t y) {
            if (!in_rectangle(x, y))
                return -1;
            if (y == 40)
                return 0x43;
            if (y <= 44) {
                if (x == 40)
                    return 0x43;
                if (x == 50)
                    return y == 41 ? 0x43 : 0x40 | (inner(49) & 63);
                return inner(x);
            }
            if (x <= 41)
                return 0x43;
            return 0x40 | (inner(x - 1) & 63);
        },
        "shade");
}

TEST_F(polygon_test, bank_one_shade_looks_two_rows_up_past_a_marker)
{
    // Row 40 of the rectangle is a one-run row. Above (45,40), up-left, lies
    // a 255 outside the box: the pixel takes two rows up and two columns
    // left instead, intensity 0x17 of 0x97, into bank 1.
    clear(3);
    pixel(44, 39) = 255;
    pixel(43, 38) = 0x97;
    fill_mode = 2;
    draw_rectangle(99);
    EXPECT_EQ(pixel(45, 40), 0x40 | 0x17);
    EXPECT_EQ(pixel(44, 40), 0x43);
    EXPECT_EQ(pixel(46, 40), 0x43);
}

TEST_F(polygon_test, outline_styles_leave_the_marker)
{
    for (uint8_t mode : {3, 5, 200}) {
        clear(3);
        auto before = snapshot();
        fill_mode = mode;
        draw_rectangle(9);
        expect_frame(
            before,
            [](int32_t x, int32_t y) {
                if (!in_rectangle(x, y))
                    return -1;
                return (x == 40 || x == 50 || y == 40 || y == 45) ? 255 : -1;
            },
            "outline");
    }
}

TEST_F(polygon_test, a_single_row_is_drawn_without_outline_only_when_flat)
{
    // The degenerate triangle (10,60) (20,60) (15,60): flat fills the box,
    // 10..20; the gradient goes through the outline, whose right end point
    // is never marked, and fills 10..19.
    for (uint8_t mode : {0, 4}) {
        clear(3);
        auto before = snapshot();
        fill_mode = mode;
        polygon({{10, 60}, {20, 60}, {15, 60}}, 8);
        int32_t right = mode == 0 ? 20 : 19;
        expect_frame(
            before, [&](int32_t x, int32_t y) { return (y == 60 && x >= 10 && x <= right) ? 8 : -1; },
            "single row");
    }
}

TEST_F(polygon_test, clipping_keeps_the_part_inside_each_window_edge)
{
    struct {
        const char* edge;
        float x0, y0, x1, y1;
        int32_t cx0, cy0, cx1, cy1; // expected, inclusive
    } cases[] = {
        {"left", -20, 50, 20, 60, 5, 50, 20, 60},        {"right", 300, 50, 340, 60, 300, 50, 311, 60},
        {"top", 50, -30, 60, 20, 50, 10, 60, 20},        {"bottom", 50, 180, 60, 250, 50, 180, 60, 190},
        {"all four", -50, -50, 400, 300, 5, 10, 311, 190}, {"touching 311", 300, 50, 311, 60, 300, 50, 311, 60},
    };
    for (auto c : cases) {
        clear(3);
        auto before = snapshot();
        polygon({{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}}, 9);
        expect_frame(
            before,
            [&](int32_t x, int32_t y) { return (x >= c.cx0 && x <= c.cx1 && y >= c.cy0 && y <= c.cy1) ? 9 : -1; },
            c.edge);
    }
}

// The triangle (200,50) (tip,100) (200,150) with its tip at or just past the
// right bound 311. A tip that rounds to 311 puts the box's right edge on the
// bound, so the clip passes run: a tip at 311.25 is cut at x = 311 into two
// vertices that both round to (311,100), and the edge between them marks
// that pixel, which the slanted edges (whose right ends are never marked)
// leave alone. A tip at 312 is cut the same way; a tip at exactly 311 lies
// on the bound, is kept as it is, and the pixel stays unmarked. Row 100's
// markers are otherwise x = 200 (the left edge) and 309..310 (the lower
// edge's last steps).
TEST_F(polygon_test, a_box_touching_the_right_bound_goes_through_the_clip_passes)
{
    auto draw_with_tip = [](float tip) {
        clear(3);
        polygon({{200, 50}, {tip, 100}, {200, 150}}, 9);
        return snapshot();
    };
    const auto on_bound = draw_with_tip(311);
    const auto rounds_to_bound = draw_with_tip(311.25f);
    const auto one_past = draw_with_tip(312);

    for (int32_t x = 190; x < FRAME_WIDTH; ++x) {
        const uint8_t cut = (x >= 200 && x <= 311) ? 9 : 3;
        EXPECT_EQ(rounds_to_bound[100 * FRAME_WIDTH + x], cut) << "tip 311.25, x " << x;
        EXPECT_EQ(on_bound[100 * FRAME_WIDTH + x], x == 311 ? 3 : cut) << "tip 311, x " << x;
    }
    EXPECT_TRUE(one_past == rounds_to_bound) << "a tip at 312 is cut to the same picture";
    auto differences = 0;
    for (size_t i = 0; i < on_bound.size(); ++i)
        differences += on_bound[i] != rounds_to_bound[i];
    EXPECT_EQ(differences, 1) << "only the pixel (311,100) tells the cut tip from the kept one";
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
        for (int32_t x = 312; x < FRAME_WIDTH; ++x)
            ASSERT_EQ(one_past[y * FRAME_WIDTH + x], 3) << "(" << x << "," << y << ")";
}

TEST_F(polygon_test, polygons_wholly_outside_the_window_draw_nothing)
{
    clear(3);
    auto before = snapshot();
    polygon({{320, 50}, {400, 50}, {400, 60}}, 9);
    polygon({{0, 0}, {4, 0}, {4, 9}, {0, 9}}, 9);
    polygon({{50, 191}, {60, 191}, {60, 199}}, 9);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(polygon_test, a_marker_already_in_the_box_counts_as_an_edge)
{
    clear(3);
    pixel(45, 42) = 255; // inside the rectangle's box
    pixel(60, 42) = 255; // outside it
    auto before = snapshot();
    draw_rectangle(9);
    // Row 42 has three runs (40, 45, 50): the span ends at 45, and the
    // rectangle's own right edge stays a marker.
    expect_frame(
        before,
        [](int32_t x, int32_t y) {
            if (y == 42 && x > 45 && x < 50)
                return -1;
            if (y == 42 && x == 50)
                return 255;
            return in_rectangle(x, y) ? 9 : -1;
        },
        "foreign marker");
}

TEST_F(polygon_test, a_marker_one_byte_past_the_box_joins_the_right_run)
{
    clear(3);
    pixel(51, 42) = 255; // the byte the scan reads past the box (40..50)
    pixel(52, 43) = 255; // two past: never scanned
    auto before = snapshot();
    draw_rectangle(9);
    // Row 42: the second run is 50..51, so the span is 40..51.
    expect_frame(
        before, [](int32_t x, int32_t y) { return (in_rectangle(x, y) || (x == 51 && y == 42)) ? 9 : -1; },
        "marker past the box");
}

TEST_F(polygon_test, near_plane_clipping)
{
    camera_x = camera_y = camera_z = 0;
    update_camera_trig();
    clear(3);
    auto before = snapshot();
    // Every vertex behind the near plane: nothing.
    {
        float x[4] = {-10, 10, 10, -10}, y[4] = {-10, -10, 10, 10}, z[4] = {99.9f, 99.9f, 99.9f, 99.9f};
        draw_polygon(x, y, z, 4, 9);
        EXPECT_EQ(snapshot(), before);
    }
    // At depth exactly 100 it is in front: 10 units are 21 pixels.
    {
        float x[4] = {-10, 10, 10, -10}, y[4] = {-10, -10, 10, 10}, z[4] = {100, 100, 100, 100};
        draw_polygon(x, y, z, 4, 9);
        EXPECT_EQ(pixel(137, 79), 9);
        EXPECT_EQ(pixel(179, 121), 9);
        EXPECT_EQ(pixel(136, 100), 3);
        EXPECT_EQ(pixel(180, 100), 3);
    }
    // A floor quad from depth 150 to depth 50 at y = -10 is cut at depth
    // 100: its near edge projects to row 79 (x 137..179), its far edge to
    // row 86 (x 144..172).
    clear(3);
    {
        float x[4] = {-10, 10, 10, -10}, y[4] = {-10, -10, -10, -10}, z[4] = {150, 150, 50, 50};
        draw_polygon(x, y, z, 4, 9);
        expect_frame(
            before,
            [](int32_t x, int32_t y) {
                if (y < 79 || y > 86)
                    return -1;
                if (y == 79)
                    return x >= 137 && x <= 178 ? 9 : -1; // (179,79) is a right end point
                if (y == 86)
                    return x >= 144 && x <= 172 ? 9 : -1;
                return x >= 144 && x <= 172 ? 9 : (x < 137 || x > 179) ? -1 : -2;
            },
            "floor");
    }
}

TEST_F(polygon_test, counts_other_than_three_or_four_draw_nothing)
{
    clear(3);
    auto before = snapshot();
    float x[4] = {20, 30, 30, 20}, y[4] = {20, 20, 30, 30}, z[4] = {};
    for (int32_t n : {0, 1, 2, 5, -1, 259})
        draw_polygon(x, y, z, n, 9);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(polygon_test, coordinates_that_are_not_finite_draw_nothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    clear(3);
    auto before = snapshot();
    // 3e38 is finite, but 210 times it is not: the vertex has no place on
    // the screen.
    for (float bad : {nan, inf, -inf, 3e38f}) {
        float x[4] = {20, bad, 30, 20}, y[4] = {20, 20, 30, 30}, z[4] = {};
        draw_polygon(x, y, z, 4, 9);
    }
    for (float bad : {nan, inf, -inf}) {
        float x[4] = {20, 30, 30, 20}, y[4] = {20, 20, 30, 30}, z[4] = {0, 0, bad, 0};
        draw_polygon(x, y, z, 4, 9);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(polygon_test, fill_mode_stack_has_one_level)
{
    set_fill_mode(2);
    push_fill_mode(3);
    EXPECT_EQ(fill_mode, 3);
    push_fill_mode(4);
    EXPECT_EQ(fill_mode, 4);
    pop_fill_mode();
    EXPECT_EQ(fill_mode, 3) << "the second push overwrote the saved 2";
    pop_fill_mode();
    EXPECT_EQ(fill_mode, 3);
}

TEST_F(polygon_test, edge_tracing_never_marks_the_right_end)
{
    clear(0);
    trace_polygon_edge(10, 20, 13, 20);
    EXPECT_EQ(pixel(9, 20), 0);
    EXPECT_EQ(pixel(10, 20), 255);
    EXPECT_EQ(pixel(12, 20), 255);
    EXPECT_EQ(pixel(13, 20), 0);
    // Vertical runs include both ends; ends off the frame are pinned to the
    // last column or row.
    trace_polygon_edge(100, 50, 100, 40);
    for (int32_t y = 40; y <= 50; ++y)
        EXPECT_EQ(pixel(100, y), 255);
    EXPECT_EQ(pixel(100, 39), 0);
    trace_polygon_edge(-5, 10, -5, 12);
    EXPECT_EQ(pixel(319, 11), 255);
    trace_polygon_edge(50, 300, 50, 300);
    EXPECT_EQ(pixel(50, 199), 255);
}

} // namespace
