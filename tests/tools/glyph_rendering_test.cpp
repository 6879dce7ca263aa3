// The packed 3D font drawn through the real texture mapper the way the
// onboard display draws a letter: the picture on screen must match the
// glyph art as it is written in assets/font (left stays left, top stays top).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/polygon.h"
#include "engine/texture_mapper.h"
#include "project_assets.h"

namespace {

// The art rows of one glyph, read straight from the source text.
std::vector<std::string> glyph_art(const std::string& text, int code)
{
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> rows;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind("glyph ", 0) == 0) {
            inside = std::stoi(line.substr(6)) == code;
            continue;
        }
        if (inside && !line.empty() && line[0] != '#')
            rows.push_back(line);
    }
    return rows;
}

// One letter as the display draws it: the 36 mask rows written into a
// 256-wide texture 16 bytes into grid_a, bit k of row j at offset
// 256j - 5 + k; the quad (x + 4s, y - 2s), (x + 4s, y + 8s),
// (x - 1.5s, y + 8s), (x - 1.5s, y - 2s) in the plane z = 0, fill mode 2,
// texture steps 512 and 576.
void draw_letter(const uint32_t* masks, float x, float y, float size)
{
    uint8_t* base = grid_a + 16;
    const uint8_t intensity = 63;
    for (int j = 0; j < 36; ++j) {
        for (int k = 0; k < 32; ++k)
            base[256 * j - 5 + k] = (masks[j] >> k & 1) ? intensity : 0;
        base[256 * j - 6] = 0;
    }
    base[9210] = 0;
    texture_base = base;
    texture_step_u = 512;
    texture_step_v = 576;
    fill_mode = 2;
    float vx[4] = {x + 4 * size, x + 4 * size, x - 1.5f * size, x - 1.5f * size};
    float vy[4] = {y - 2 * size, y + 8 * size, y + 8 * size, y - 2 * size};
    float vz[4] = {0, 0, 0, 0};
    draw_textured_polygon(vx, vy, vz, 4, 64);
}

TEST(glyph_rendering, packed_letters_come_out_the_way_the_art_shows_them)
{
    arena_reset();
    ASSERT_TRUE(allocate_start_up_buffers());
    init_row_table();
    cache_frame_segment();
    texture_half_width = 0;
    texture_line_double = 0;
    // World (x, y, 0) lands on screen pixel (x, y): looking along +z from
    // z = -210 with a focal distance of 210, as the cabin looks at the display.
    camera_x = 158.0f;
    camera_y = 100.0f;
    camera_z = -210.0f;
    camera_yaw = camera_pitch = camera_roll = 0.0f;
    projection_distance = 210.0f;
    update_projection_scale();
    update_camera_trig();

    pack_problems problems;
    const std::string text = asset("font/glyphs.txt");
    const font_masks_block font = parse_glyph_art(text, problems);
    ASSERT_TRUE(problems.empty());

    // The texture spans the quad spread by 1.125 about its centre: 32
    // columns from its left edge to its right as seen, 36 rows downward.
    const float x = 130, y = 48, size = 16;
    const double centre_x = x + 1.25 * size, centre_y = y + 3 * size;
    const double left = centre_x - 2.75 * size * 1.125, top = centre_y - 5 * size * 1.125;
    const double column_width = 5.5 * size * 1.125 / 32, row_height = 10 * size * 1.125 / 36;

    // Letters that differ from their mirror images both ways.
    for (int code : {'F', 'L', 'J', '7', 'P'}) {
        const std::vector<std::string> art = glyph_art(text, code);
        ASSERT_EQ(art.size(), 36u) << char(code);
        std::memset(frame, 0, FRAME_BYTES);
        draw_letter(&font[static_cast<size_t>((code - 32) * 36)], x, y, size);

        int checked_lit = 0, checked_dark = 0, wrong = 0;
        // Cells well inside the drawn face whose neighbours agree with them,
        // so that sampling between texels cannot decide the result.
        for (int r = 3; r <= 32; ++r)
            for (int i = 3; i <= 28; ++i) {
                const char cell = art[static_cast<size_t>(r)][static_cast<size_t>(i)];
                bool uniform = true;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int di = -1; di <= 1; ++di)
                        uniform = uniform && art[static_cast<size_t>(r + dr)][static_cast<size_t>(i + di)] == cell;
                if (!uniform)
                    continue;
                const int sx = static_cast<int>(std::floor(left + (i + 0.5) * column_width));
                const int sy = static_cast<int>(std::floor(top + (r + 0.5) * row_height));
                const bool lit = frame[sy * FRAME_WIDTH + sx] != 0;
                if (lit != (cell == '#'))
                    ++wrong;
                ++(cell == '#' ? checked_lit : checked_dark);
            }
        EXPECT_GT(checked_lit, 10) << char(code);
        EXPECT_GT(checked_dark, 10) << char(code);
        EXPECT_EQ(wrong, 0) << char(code) << ": " << wrong << " of " << checked_lit + checked_dark
                            << " cells differ from the art";
    }
}

} // namespace
