// Draws one frame of every primitive and style and leaves it as an 8-bit BMP
// (render_gallery.bmp in the test build folder) for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "render_fixture.h"
#include "support/test_support.h"

namespace {

void put16(std::string& s, uint32_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Four colour banks of 64 intensities: grey, red, green, blue; the edge
// marker 255 shows magenta.
std::array<uint8_t, 768> gallery_palette()
{
    std::array<uint8_t, 768> rgb{};
    for (int32_t i = 0; i < 256; ++i) {
        int32_t v = (i & 63) * 4;
        int32_t bank = i >> 6;
        rgb[i * 3 + 0] = static_cast<uint8_t>(bank == 0 || bank == 1 ? v : v / 4);
        rgb[i * 3 + 1] = static_cast<uint8_t>(bank == 0 || bank == 2 ? v : v / 4);
        rgb[i * 3 + 2] = static_cast<uint8_t>(bank == 0 || bank == 3 ? v : v / 4);
    }
    rgb[255 * 3 + 0] = 255;
    rgb[255 * 3 + 1] = 0;
    rgb[255 * 3 + 2] = 255;
    return rgb;
}

std::string bmp_of_frame(const std::array<uint8_t, 768>& rgb)
{
    std::string s;
    const uint32_t header = 14 + 40 + 1024;
    s += "BM";
    put32(s, header + FRAME_BYTES);
    put32(s, 0);
    put32(s, header);
    put32(s, 40);
    put32(s, FRAME_WIDTH);
    put32(s, FRAME_HEIGHT); // rows bottom-up
    put16(s, 1);
    put16(s, 8);
    put32(s, 0);
    put32(s, FRAME_BYTES);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 256);
    put32(s, 0);
    for (int32_t i = 0; i < 256; ++i) {
        s.push_back(static_cast<char>(rgb[i * 3 + 2]));
        s.push_back(static_cast<char>(rgb[i * 3 + 1]));
        s.push_back(static_cast<char>(rgb[i * 3 + 0]));
        s.push_back(0);
    }
    for (int32_t y = FRAME_HEIGHT - 1; y >= 0; --y)
        s.append(reinterpret_cast<const char*>(frame + y * FRAME_WIDTH), FRAME_WIDTH);
    return s;
}

// A letter F on a checkerboard, so that a mirrored or turned texture shows.
void letter_texture(uint8_t* origin)
{
    for (int32_t r = 0; r < 256; ++r)
        for (int32_t c = 0; c < 256; ++c) {
            bool stem = c >= 48 && c < 88 && r >= 32 && r < 224;
            bool top = r >= 32 && r < 72 && c >= 48 && c < 208;
            bool middle = r >= 112 && r < 144 && c >= 48 && c < 168;
            uint8_t v = ((r >> 5) + (c >> 5)) & 1 ? 12 : 20;
            origin[r * 256 + c] = (stem || top || middle) ? 58 : v;
        }
}

using render_gallery_test = render_test;

TEST_F(render_gallery_test, writes_a_picture_of_every_primitive)
{
    clear(0);
    // The window's frame, so the clip edges show.
    for (int32_t x = 0; x < FRAME_WIDTH; ++x)
        pixel(x, 9) = pixel(x, 191) = 0xC0 | 20;
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
        pixel(4, y) = pixel(312, y) = 0xC0 | 20;

    // Top band: a triangle and a quadrilateral in each fill style 0..4.
    for (uint8_t mode = 0; mode <= 4; ++mode) {
        float left = 8.0f + mode * 60.0f;
        for (int32_t y = 12; y < 56; ++y)
            for (int32_t x = static_cast<int32_t>(left); x < static_cast<int32_t>(left) + 56; ++x)
                pixel(x, y) = static_cast<uint8_t>(0x40 | ((x + y) & 15));
        fill_mode = mode;
        gradient_step = -2;
        polygon({{left + 2, 14}, {left + 26, 14}, {left + 2, 52}}, 0x80 | 60);
        polygon({{left + 30, 16}, {left + 54, 20}, {left + 50, 52}, {left + 32, 44}}, 0xC0 | 40);
    }
    fill_mode = 0;
    // A polygon cut by the window's right edge and by its bottom.
    polygon({{300, 20}, {340, 30}, {320, 60}}, 0x80 | 50);
    polygon({{290, 170}, {330, 175}, {310, 230}}, 0x40 | 50);

    // Lines in pens 0..3, and 3D lines reaching past the window.
    for (uint8_t pen = 0; pen <= 3; ++pen) {
        fill_mode = pen;
        int32_t x0 = 10 + pen * 30;
        for (int32_t y = 62; y < 96; ++y)
            for (int32_t x = x0; x < x0 + 26; ++x)
                pixel(x, y) = 0x40 | 30;
        draw_line_2d(x0 + 2, 64, x0 + 2, 94);
        draw_line_2d(x0 + 6, 64, x0 + 22, 94);
        draw_line_2d(x0 + 6, 94, x0 + 20, 66);
    }
    fill_mode = 0;
    draw_line_3d(130, 60, 0, 20, 120, 400);
    draw_line_centred(-300, -20, 0, -30);

    // Subdivided triangles, depth 2, 3 and 4.
    for (uint8_t depth = 2; depth <= 4; ++depth) {
        float x0 = 130.0f + (depth - 2) * 45.0f;
        subdivision_shades = {static_cast<uint8_t>(0x40 | 20), static_cast<uint8_t>(0x40 | 35),
                              static_cast<uint8_t>(0x40 | 50), static_cast<uint8_t>(0x40 | 62)};
        draw_subdivided_triangle(x0, 62, 0, x0 + 40, 62, 0, x0 + 20, 98, 0, depth);
    }

    // Textured squares: plain, half width, line doubling, repeat 32, the
    // relief rule, and one in perspective.
    texture_base = planet_map;
    letter_texture(planet_map - 4);
    auto square = [](float x0, float y0, float size, uint8_t colour) {
        textured({{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}}, colour);
    };
    square(8, 100, 48, 0x80);
    texture_half_width = 1;
    square(60, 100, 48, 0x80);
    texture_half_width = 0;
    texture_line_double = 1;
    square(112, 100, 48, 0x80);
    texture_line_double = 0;
    texture_repeat_u = texture_repeat_v = 32;
    update_texture_scale();
    square(164, 100, 48, 0xC0);
    texture_repeat_u = texture_repeat_v = 16;
    update_texture_scale();
    fill_mode = 8;
    relief_offset = 0x40;
    square(216, 100, 48, 0x40);
    fill_mode = 0;
    {
        // A floor from depth 810 (screen row 150) to 210 (row 190), cut by
        // the window's sides.
        float x[4] = {-60, -60, 380, 380}, y[4] = {293, 190, 190, 293}, z[4] = {600, 0, 0, 600};
        draw_textured_polygon(x, y, z, 4, 0x80);
    }

    auto rgb = gallery_palette();
    std::string bytes = bmp_of_frame(rgb);
    std::string path = test_output_path("render_gallery.bmp");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good()) << path;
    }
    std::ifstream in(path, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(back.size(), 14u + 40u + 1024u + 64000u);
    EXPECT_EQ(back.substr(0, 2), "BM");
    // The last row of the file is the frame's first row.
    EXPECT_EQ(back.compare(back.size() - FRAME_WIDTH, FRAME_WIDTH, reinterpret_cast<const char*>(frame),
                           FRAME_WIDTH),
              0);
    std::printf("gallery: %s\n", path.c_str());
}

} // namespace
