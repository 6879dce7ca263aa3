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
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "engine/texture_mapper.h"
#include "flight/main_loop.h"
#include "flight/onboard_display.h"
#include "project_assets.h"
#include "support/game_buffers.h"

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
        // so that sampling between texels cannot decide the result. The
        // face spans columns 1.8 to 30.2 and rows 2 to 34; a cell's pixel
        // shows the plane at most 1 / 3.09 of a column right of its centre,
        // so columns 3 to 29 (where the art's right strokes lie too) stay
        // inside it.
        for (int r = 3; r <= 32; ++r)
            for (int i = 3; i <= 29; ++i) {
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

// A letter of the display, size 4, seen straight on from the seat (500
// units) and from further behind it, drawn by the display's own text
// drawing: the strokes along the letter's edges must show. The letter at
// column 0 of the middle row has its quad from x -12 to 10 and y -24 to 16;
// its texture spans the quad spread by 1.125 about (-1, -4): art column i
// from x -13.375 + i w to -13.375 + (i + 1) w (w = 24.75 / 32), art row j
// from y -26.5 + 1.25 j. Seen from (cx, 0, -d), screen x s shows display x
// cx + (s - 158) d / 210, and a pixel X shows the plane at s = X + 1.
//
// The left strokes lie in art columns 4-9 (x -10.28 to -5.64), the right
// ones in 26-31 (x 6.73 onward); in art rows 20-24 they are all the letter
// has. A row's first pixel is where the left edge (-12) rounds to, so it
// shows the plane half a pixel to one and a half past that edge; the stroke
// ends 6.36 units past it, which is 1.5 pixels at 890 units: nearer than
// that, the stroke lights at every position of the letter on the pixel
// grid; at 1000 units (4.76 units a pixel) it lights wherever the first
// pixel's sample falls on it, (6.36 - 2.38) / 4.76 = 0.84 of the positions.
// The right stroke runs past the face's edge, so the last pixel or the one
// before it lands on it at every position up to 975 units.
TEST(glyph_rendering, strokes_along_a_letters_edges_show_from_the_seat_and_from_behind_it)
{
    prepare_drawing();
    texture_half_width = 0;
    texture_line_double = 0;
    camera_yaw = camera_pitch = camera_roll = 0.0f;
    update_camera_trig();
    ASSERT_TRUE(load_project_font());
    onboard_countdown = 0;
    remote_pick_pending = 0;
    fcs_power = 20000;
    lithium = 3;
    frame_tick_mark = 0;
    menus_always_onscreen = 1;

    const double column = 24.75 / 32, face_left = -13.375;
    const double left_from = face_left + 4 * column, left_to = face_left + 10 * column;
    const double right_from = face_left + 26 * column, right_to = face_left + 32 * column;
    const double rows_from = -26.5 + 1.25 * 20, rows_to = -26.5 + 1.25 * 25;
    struct letter_case {
        char code;
        bool right_stroke;
    };
    const letter_case letters[] = {{'L', false}, {'M', true}, {'O', true}, {'G', true}, {'C', false}, {'D', true}};
    constexpr int positions = 8;
    for (const letter_case& letter : letters)
        for (int d : {500, 600, 700, 770, 850, 900, 950, 1000}) {
            const double per_pixel = d / 210.0;
            // Every position while the geometry holds it; past 890 units
            // at least 6 of 8 (0.84 of them at 1000).
            const int needed = d <= 850 ? positions : 6;
            int left_shown = 0, right_shown = 0;
            for (int position = 0; position < positions; ++position) {
                camera_x = static_cast<float>(per_pixel * position / positions);
                camera_y = 0.0f;
                camera_z = static_cast<float>(-d);
                clear_display_text();
                display_text[2 * DISPLAY_COLUMNS + 64] = static_cast<uint8_t>(letter.code);
                std::memset(frame, 0, FRAME_BYTES);
                draw_display_text();
                bool left_lit = false, right_lit = false;
                for (int y = 0; y < FRAME_HEIGHT; ++y) {
                    const double shown_y = (y - 100) * per_pixel;
                    if (shown_y < rows_from || shown_y >= rows_to)
                        continue;
                    for (int x = 0; x < FRAME_WIDTH; ++x) {
                        const double shown_x = camera_x + (x + 1 - 158) * per_pixel;
                        const bool lit = frame[y * FRAME_WIDTH + x] != 0;
                        left_lit = left_lit || (lit && shown_x >= left_from && shown_x < left_to);
                        right_lit = right_lit || (lit && shown_x >= right_from && shown_x < right_to);
                    }
                }
                left_shown += left_lit;
                right_shown += right_lit;
            }
            EXPECT_GE(left_shown, needed) << letter.code << " at " << d << " units";
            if (letter.right_stroke) {
                EXPECT_GE(right_shown, needed) << letter.code << " at " << d << " units";
            }
        }
}

} // namespace
