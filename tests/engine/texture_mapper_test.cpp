#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "render_fixture.h"

namespace {

struct texture_mapper_test : render_test {
    void SetUp() override
    {
        render_test::SetUp();
        clear(0);
    }

    // The paragraph at or below texture_base, where texel (0, 0) lies.
    static uint8_t* origin()
    {
        auto a = reinterpret_cast<uintptr_t>(texture_base);
        return texture_base - (a % 16);
    }
    // 8 x 8 blocks of 32 texels, numbered 1..64 row by row.
    static void block_texture()
    {
        uint8_t* o = origin();
        for (int32_t r = 0; r < 256; ++r)
            for (int32_t c = 0; c < 256; ++c)
                o[r * 256 + c] = static_cast<uint8_t>(1 + (r >> 5) * 8 + (c >> 5));
    }
    static void uniform_texture(uint8_t t)
    {
        uint8_t* o = origin();
        std::memset(o, t, 65536);
    }
    // The square with screen corners (x0,y0) (x1,y1), vertex 0 top-left,
    // vertex 1 bottom-left, vertex 3 top-right: texture rows run down the
    // screen and columns to the right.
    static void square(float x0, float y0, float x1, float y1, uint8_t colour)
    {
        textured({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, colour);
    }
};

// The texel that the texture plane puts at pixel (X, Y) of such a square,
// in texels along each axis (not wrapped). The plane runs through the
// corners pushed 1/8 away from the centre, so that the texture's outer
// texels fall just outside the square; the mapper samples each pixel's
// right neighbour's position.
struct texel_position {
    double row, column;
};
texel_position exact_texel(int32_t x, int32_t y, double x0, double y0, double x1, double y1, double repeat)
{
    double gx = (x0 + x1) / 2, gy = (y0 + y1) / 2;
    double sx0 = gx + (x0 - gx) * 1.125, sx1 = gx + (x1 - gx) * 1.125;
    double sy0 = gy + (y0 - gy) * 1.125, sy1 = gy + (y1 - gy) * 1.125;
    double a = (y - sy0) / (sy1 - sy0);
    double b = (x + 1 - sx0) / (sx1 - sx0);
    return {a * 16 * repeat, b * 16 * repeat};
}

// The block number at a texel position, or -1 when the position lies too
// close to a block edge for the mapper's fixed-point steps to be sure.
int32_t expected_block(texel_position p)
{
    double r = std::fmod(p.row, 256.0), c = std::fmod(p.column, 256.0);
    if (r < 0)
        r += 256;
    if (c < 0)
        c += 256;
    auto near_edge = [](double v) {
        double f = std::fmod(v, 32.0);
        return f < 0.6 || f > 31.4;
    };
    if (near_edge(r) || near_edge(c))
        return -1;
    return 1 + (static_cast<int32_t>(r) >> 5) * 8 + (static_cast<int32_t>(c) >> 5);
}

// Checks the pixels of the square against the texture and returns how many
// were sure enough to check.
int32_t check_square(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double repeat, int32_t column_step = 1,
                     int32_t row_step = 1)
{
    int32_t checked = 0, failures = 0;
    for (int32_t y = y0; y <= y1; y += row_step)
        for (int32_t x = x0; x < x1; x += column_step) {
            int32_t e = expected_block(exact_texel(x, y, x0, y0, x1, y1, repeat));
            if (e < 0)
                continue;
            ++checked;
            if (render_test::pixel(x, y) != e && failures++ < 8)
                ADD_FAILURE() << "pixel (" << x << "," << y << ") shows block " << int(render_test::pixel(x, y))
                              << ", expected " << e;
        }
    return checked;
}

TEST_F(texture_mapper_test, square_at_repeat_16_shows_the_texture_once_right_way_round)
{
    // Texels are addressed from the paragraph below texture_base: with the
    // base 5 bytes into the planet map the origin lies 4 bytes before it.
    texture_base = planet_map + 5;
    ASSERT_EQ(origin(), planet_map - 4);
    block_texture();
    square(100, 40, 228, 168, 0);
    // The outline's right column is not drawn; rows include both ends.
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
        for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
            bool inside = x >= 100 && x <= 227 && y >= 40 && y <= 168;
            ASSERT_EQ(pixel(x, y) != 0, inside) << x << "," << y;
        }
    EXPECT_GT(check_square(100, 40, 228, 168, 16), 14000);
    // Once: the corners show the corner blocks, right way round.
    EXPECT_EQ(pixel(101, 41), 1);
    EXPECT_EQ(pixel(226, 41), 8);
    EXPECT_EQ(pixel(101, 167), 57);
    EXPECT_EQ(pixel(226, 167), 64);
}

// Squeezed into a few pixels, one chunk of 16 pixels crosses more texels
// than a 16-bit coordinate can hold. The walk along a row, read from the
// description of the mapper: exact 8.8 coordinates at the row start and
// every 16 pixels, the difference taken in 16 bits and shifted right
// arithmetically by 4, the column the high byte of a 16-bit sum.
std::vector<int32_t> minified_row_columns(int32_t x0, int32_t x1, double repeat)
{
    const double g = (x0 + x1) / 2.0;
    const double s0 = g + (x0 - g) * 1.125, s1 = g + (x1 - g) * 1.125;
    auto exact_u = [&](int32_t x) {
        // The pixel is sampled where its right neighbour lies.
        double u = (x + 1 - s0) / (s1 - s0) * 16 * repeat * 256;
        double fraction = u - std::floor(u);
        EXPECT_GT(std::fabs(fraction - 0.5), 1e-6) << "a tie the test cannot decide";
        return static_cast<int64_t>(std::floor(u + 0.5));
    };
    std::vector<int32_t> columns;
    for (int32_t x = x0; x < x1; x += 16) {
        const int64_t u0 = exact_u(x), u1 = exact_u(x + 16);
        int32_t difference = static_cast<int32_t>(((u1 - u0) % 65536 + 65536) % 65536);
        if (difference >= 32768)
            difference -= 65536;
        const int32_t step = difference >= 0 ? difference / 16 : -((-difference + 15) / 16);
        int32_t u = static_cast<int32_t>((u0 % 65536 + 65536) % 65536);
        for (int32_t k = 0; k < 16 && x + k < x1; ++k) {
            columns.push_back(u / 256);
            u = ((u + step) % 65536 + 65536) % 65536;
        }
    }
    return columns;
}

TEST_F(texture_mapper_test, minified_textures_step_in_sixteen_bits)
{
    // Each texel shows its own column number.
    uint8_t* o = origin();
    for (int32_t r = 0; r < 256; ++r)
        for (int32_t c = 0; c < 256; ++c)
            o[r * 256 + c] = static_cast<uint8_t>(c);
    struct squeeze {
        int32_t width;
        int32_t repeat;
    };
    const squeeze cases[] = {{8, 16}, {12, 16}, {17, 16}, {23, 16}, {28, 16}, {8, 8}, {13, 8}, {20, 8}, {28, 8}};
    for (const squeeze& c : cases) {
        texture_repeat_u = texture_repeat_v = c.repeat;
        update_texture_scale();
        clear(0);
        const int32_t x0 = 100, x1 = 100 + c.width;
        square(static_cast<float>(x0), 40, static_cast<float>(x1), 60, 0);
        const std::vector<int32_t> columns = minified_row_columns(x0, x1, c.repeat);
        ASSERT_EQ(columns.size(), static_cast<size_t>(c.width));
        for (int32_t y = 40; y <= 60; ++y)
            for (int32_t x = x0; x < x1; ++x)
                ASSERT_EQ(pixel(x, y), columns[static_cast<size_t>(x - x0)])
                    << c.width << " pixels at repeat " << c.repeat << ", pixel (" << x << "," << y << ")";
    }
}

TEST_F(texture_mapper_test, repeat_32_shows_the_texture_twice)
{
    block_texture();
    texture_repeat_u = texture_repeat_v = 32;
    update_texture_scale();
    square(100, 40, 228, 168, 0);
    EXPECT_GT(check_square(100, 40, 228, 168, 32), 12000);
}

TEST_F(texture_mapper_test, half_width_gives_pairs_of_pixels_one_texel_each)
{
    block_texture();
    texture_half_width = 1;
    square(100, 40, 228, 168, 0);
    for (int32_t y = 40; y <= 168; ++y)
        for (int32_t x = 100; x < 228; x += 2)
            ASSERT_EQ(pixel(x, y), pixel(x + 1, y)) << x << "," << y;
    EXPECT_GT(check_square(100, 40, 228, 168, 16, 2), 7000);
    // 128 pixels are four whole chunks of 32: nothing past the row.
    EXPECT_EQ(pixel(228, 100), 0);
}

TEST_F(texture_mapper_test, line_doubling_maps_every_second_row)
{
    block_texture();
    texture_line_double = 1;
    square(100, 40, 228, 168, 0);
    // Rows 40, 42, .. 168 are mapped; each odd row is a copy of the row above.
    EXPECT_GT(check_square(100, 40, 228, 168, 16, 1, 2), 7000);
    for (int32_t y = 41; y < 168; y += 2)
        for (int32_t x = 100; x < 228; ++x)
            ASSERT_EQ(pixel(x, y), pixel(x, y - 1)) << x << "," << y;
    EXPECT_EQ(pixel(150, 169), 0);

    // With an even number of rows the last copy lies one row past them.
    clear(0);
    square(100, 40, 228, 167, 0);
    for (int32_t x = 100; x < 228; ++x)
        ASSERT_EQ(pixel(x, 168), pixel(x, 166));
}

TEST_F(texture_mapper_test, half_width_rows_may_run_a_pixel_or_two_past_their_end)
{
    uniform_texture(7);
    texture_half_width = 1;
    // 127 pixels: three chunks and 31 left, 16 pairs: one pixel over.
    square(100, 40, 227, 60, 0);
    EXPECT_EQ(pixel(227, 50), 7);
    EXPECT_EQ(pixel(228, 50), 0);
    // 126 pixels: 30 left, 16 pairs: two over.
    clear(0);
    square(100, 40, 226, 60, 0);
    EXPECT_EQ(pixel(227, 50), 7);
    EXPECT_EQ(pixel(228, 50), 0);
    // Full width stops at the row's end.
    clear(0);
    texture_half_width = 0;
    square(100, 40, 227, 60, 0);
    EXPECT_EQ(pixel(226, 50), 7);
    EXPECT_EQ(pixel(227, 50), 0);
}

TEST_F(texture_mapper_test, rows_end_at_the_window_but_pairs_and_copies_may_pass_it)
{
    uniform_texture(7);
    // An edge exactly on x = 311: the last pixel drawn is 310.
    square(250, 40, 311, 60, 0);
    EXPECT_EQ(pixel(310, 50), 7);
    EXPECT_EQ(pixel(311, 50), 0);
    // At half width the last chunk takes (remaining + 2) / 2 pairs: 210
    // pixels from 101 leave 18 after six chunks of 32 (from column 293),
    // ten pairs, 293..312, two pixels past the row's end at 310.
    clear(0);
    texture_half_width = 1;
    square(101, 40, 400, 60, 0);
    EXPECT_EQ(pixel(310, 50), 7);
    EXPECT_EQ(pixel(311, 50), 7);
    EXPECT_EQ(pixel(312, 50), 7);
    EXPECT_EQ(pixel(313, 50), 0);
    // Line doubling: rows 181..190, mapped 181, 183, .. 189; row 189 is
    // copied into 190 and 191, one row past the range.
    clear(0);
    texture_half_width = 0;
    texture_line_double = 1;
    square(100, 181, 200, 250, 0);
    EXPECT_EQ(pixel(150, 190), 7);
    EXPECT_EQ(pixel(150, 191), 7);
    EXPECT_EQ(pixel(150, 192), 0);
}

TEST_F(texture_mapper_test, a_triangle_reaching_far_off_screen_keeps_its_rows)
{
    // Corners at x -2e9 and 2e9 project to the screen's limits of -2^30
    // and 2^30. The long edge from (-2^30, 100) to (2^30, 160) crosses
    // x = 0 at row 130 and is tens of millions of pixels off the window on
    // every other row; the short edges run along row 100 and from (158, 100)
    // out to the right. So rows 100..130 are covered from the window's left
    // edge (row 100 only up to 157) and nothing below.
    uniform_texture(7);
    textured({{-2e9f, 100}, {2e9f, 160}, {158, 100}}, 0);
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y) {
        const bool covered = y >= 100 && y <= 130;
        EXPECT_EQ(pixel(5, y), covered ? 7 : 0) << y;
        EXPECT_EQ(pixel(310, y), covered && y > 100 ? 7 : 0) << y;
    }
    EXPECT_EQ(pixel(157, 100), 7);
    EXPECT_EQ(pixel(158, 100), 0);
    // The flat fill covers the same rows.
    clear(0);
    polygon({{-2e9f, 100}, {2e9f, 160}, {158, 100}}, 9);
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
        EXPECT_EQ(pixel(200, y) != 0, y >= 100 && y <= 130) << y;
}

TEST_F(texture_mapper_test, polygons_above_or_below_the_window_draw_nothing)
{
    uniform_texture(7);
    auto before = snapshot();
    square(100, -40, 200, 9, 0);
    square(100, 191, 200, 250, 0);
    square(100, 40, 200, 40, 0); // no height
    EXPECT_EQ(snapshot(), before);
}

TEST_F(texture_mapper_test, triangle_reuses_its_third_vertex_as_the_fourth)
{
    uniform_texture(7);
    float x[4] = {100, 100, 160, -999}, y[4] = {40, 100, 100, -999}, z[4] = {0, 0, 0, -999};
    draw_textured_polygon(x, y, z, 3, 0);
    EXPECT_EQ(x[3], 160.0f);
    EXPECT_EQ(y[3], 100.0f);
    EXPECT_EQ(z[3], 0.0f);
    EXPECT_EQ(pixel(110, 90), 7);
    EXPECT_EQ(pixel(150, 50), 0);
}

struct rule_case {
    const char* what;
    uint8_t mode;
    uint8_t background;
    uint8_t texel;
    uint8_t colour;
    uint8_t expected;
};

TEST_F(texture_mapper_test, pixel_rules_by_fill_mode_bits)
{
    const rule_case cases[] = {
        {"colour plus texel", 0, 99, 10, 20, 30},
        {"only the low four bits choose", 0x30, 99, 10, 20, 30},
        {"colour plus texel wraps", 0, 99, 200, 100, 44},
        {"additive", 1, 250, 10, 20, 4},
        {"bit 0 before bit 1", 3, 250, 10, 20, 4},
        {"brighten keeps the bank", 2, 0x85, 10, 20, 0x8F},
        {"brighten stops at 62", 2, 0x85, 60, 20, 0x80 | 62},
        {"brighten sums in 8 bits", 2, 0x7F, 200, 20, 0x40 | 7},
        {"blend", 4, 0x85, 10, 20, 0x80 | 17},
        {"blend sums in 8 bits", 4, 0x3F, 200, 100, 53},
        {"relief onto itself", 8, 99, 3, 6, 230},
    };
    for (const rule_case& c : cases) {
        uniform_texture(c.texel);
        clear(c.background);
        fill_mode = c.mode;
        square(100, 40, 140, 80, c.colour);
        EXPECT_EQ(pixel(120, 60), c.expected) << c.what;
        EXPECT_EQ(pixel(141, 60), c.background) << c.what;
    }
}

TEST_F(texture_mapper_test, relief_lands_k_minus_one_rows_above)
{
    uniform_texture(3);
    fill_mode = 8;
    // colour + texel = 8, k = 0: the row below gets the relief, and the
    // next row covers it again, except under the last row.
    square(100, 40, 140, 80, 5);
    EXPECT_EQ(pixel(120, 40), 8);
    EXPECT_EQ(pixel(120, 80), 8);
    EXPECT_EQ(pixel(120, 81), 230);
    // k = 2: the row above.
    clear(0);
    square(100, 40, 140, 80, 7);
    EXPECT_EQ(pixel(120, 39), 230);
    EXPECT_EQ(pixel(120, 79), 230);
    EXPECT_EQ(pixel(120, 80), 10);
    EXPECT_EQ(pixel(120, 38), 0);
    // k = 7, six rows up: rows 12..30 put the relief (2 * 3 + 100) on rows
    // 6..24, over the window's top; rows 25..30 keep 12 + 3.
    clear(0);
    relief_offset = 100;
    square(100, 12, 140, 30, 12);
    for (int32_t y = 0; y <= 31; ++y)
        EXPECT_EQ(pixel(120, y), y < 6 ? 0 : y <= 24 ? 106 : y <= 30 ? 15 : 0) << y;
    // k = 0 on the window's last row: the relief lands on row 191.
    clear(0);
    relief_offset = 224;
    square(100, 180, 140, 190, 5);
    EXPECT_EQ(pixel(120, 190), 8);
    EXPECT_EQ(pixel(120, 191), 230);
}

TEST_F(texture_mapper_test, half_width_rules_read_one_pixel_of_the_pair)
{
    uniform_texture(1);
    // Even columns 10, odd columns 20 (bank 1 on the odd ones).
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
        for (int32_t x = 0; x < FRAME_WIDTH; ++x)
            pixel(x, y) = (x & 1) ? (0x40 | 20) : 10;
    texture_half_width = 1;
    fill_mode = 1; // additive reads the right pixel
    square(100, 40, 140, 80, 0);
    EXPECT_EQ(pixel(120, 60), 0x40 | 21);
    EXPECT_EQ(pixel(121, 60), 0x40 | 21);
    fill_mode = 2; // brighten reads the left pixel and keeps its bank
    square(160, 40, 200, 80, 0);
    EXPECT_EQ(pixel(180, 60), 11);
    EXPECT_EQ(pixel(181, 60), 11);
}

TEST_F(texture_mapper_test, vertices_behind_are_clipped_at_the_near_plane)
{
    uniform_texture(7);
    camera_x = camera_y = camera_z = 0;
    update_camera_trig();
    auto before = snapshot();
    float x[4] = {-10, 10, 10, -10}, y[4] = {-10, -10, 10, 10}, z[4] = {99, 99, 99, 99};
    draw_textured_polygon(x, y, z, 4, 0);
    EXPECT_EQ(snapshot(), before);
    // The floor quad of the polygon tests: rows 79..86.
    float fx[4] = {-10, 10, 10, -10}, fy[4] = {-10, -10, -10, -10}, fz[4] = {150, 150, 50, 50};
    draw_textured_polygon(fx, fy, fz, 4, 0);
    for (int32_t row = 0; row < FRAME_HEIGHT; ++row)
        EXPECT_EQ(pixel(158, row), (row >= 79 && row <= 86) ? 7 : 0) << row;
}

TEST_F(texture_mapper_test, bad_input_draws_nothing_or_stays_in_bounds)
{
    uniform_texture(7);
    auto before = snapshot();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        float x[4] = {100, bad, 200, 200}, y[4] = {40, 80, 80, 40}, z[4] = {};
        draw_textured_polygon(x, y, z, 4, 0);
    }
    for (uint8_t n : {0, 1, 2, 5, 255}) {
        float x[4] = {100, 100, 200, 200}, y[4] = {40, 80, 80, 40}, z[4] = {};
        draw_textured_polygon(x, y, z, n, 0);
    }
    EXPECT_EQ(snapshot(), before);

    // Huge repeats wrap the texture steps; the picture stays the same for
    // the same input.
    texture_repeat_u = INT32_MAX;
    texture_repeat_v = INT32_MIN;
    update_texture_scale();
    block_texture();
    square(100, 40, 228, 168, 0);
    auto first = snapshot();
    clear(0);
    square(100, 40, 228, 168, 0);
    EXPECT_EQ(snapshot(), first);

    // A degenerate (collinear) polygon has no texture plane.
    float lx[4] = {100, 150, 200, 250}, ly[4] = {40, 60, 80, 100}, lz[4] = {};
    draw_textured_polygon(lx, ly, lz, 4, 0);
}

TEST_F(texture_mapper_test, textures_outside_the_arena_or_at_its_end_are_read_safely)
{
    // Out of the arena: folded back into it, the same every time.
    std::vector<uint8_t> outside(70000, 9);
    texture_base = outside.data() + 100;
    square(100, 40, 228, 168, 0);
    auto first = snapshot();
    clear(0);
    square(100, 40, 228, 168, 0);
    EXPECT_EQ(snapshot(), first);
    // Near the end of the arena, where the 64 KB window would reach past it.
    texture_base = frame_buffer + 130000;
    ASSERT_TRUE(arena_contains(texture_base));
    square(100, 40, 228, 168, 0);
    texture_base = nullptr;
    square(100, 40, 228, 168, 0);
}

} // namespace
