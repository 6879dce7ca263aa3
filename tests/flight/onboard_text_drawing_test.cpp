// The display text drawn letter by letter: which letters show for what the
// view points at, where each lands, their colours, and the flicker without
// power.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "engine/texture_mapper.h"
#include "flight/main_loop.h"
#include "flight/onboard_display.h"
#include "support/game_buffers.h"

namespace {

struct point {
    double x, y;
};

struct display_drawing : ::testing::Test {
    void SetUp() override
    {
        prepare_drawing();
        texture_half_width = 0;
        texture_line_double = 0;
        camera_z = -210.0f;
        camera_yaw = camera_pitch = camera_roll = 0.0f;
        update_camera_trig();
        // Every glyph a full block.
        for (int i = 0; i < 65 * 36; ++i)
            std::memset(font_masks + 4 * i, 0xFF, 4);
        onboard_countdown = 0;
        remote_pick_pending = 0;
        fcs_power = 20000;
        lithium = 3;
        game_time = 1000;
        frame_tick_mark = 0;
        pointed_menu = pointed_item = pointed_description = 0;
        menus_always_onscreen = 0;
        clear_display_text();
    }

    static void put(int r, int c, uint8_t code)
    {
        display_text[static_cast<size_t>((r + 2) * DISPLAY_COLUMNS + c + 64)] = code;
    }

    // Draws the text with the observer's camera at (x, y); true when any
    // letter was built (the glyph texture in grid_a was written).
    static bool draw_from(float x, float y)
    {
        std::memset(grid_a + 16, 0xAA, 8);
        std::memset(frame, 0, FRAME_BYTES);
        camera_x = x;
        camera_y = y;
        draw_display_text();
        return grid_a[16] != 0xAA;
    }

    // The centre of the lit pixels, or nothing.
    static std::optional<point> lit_centre()
    {
        int left = FRAME_WIDTH, right = -1, top = FRAME_HEIGHT, bottom = -1;
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            for (int x = 0; x < FRAME_WIDTH; ++x)
                if (frame[y * FRAME_WIDTH + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0)
            return std::nullopt;
        return point{(left + right) / 2.0, (top + bottom) / 2.0};
    }
};

// A letter's reference point at display (X, Y) puts its quad from X - 12 to
// X + 10 and Y - 24 to Y + 16 (draw_3d_char at -6, -16, size 4): centred on
// (X - 1, Y - 4). Looking from (X, Y, -210) at scale 1 that centre lands on
// pixel (157, 96).
TEST_F(display_drawing, letters_show_by_what_the_view_points_at_and_land_on_their_reference_points)
{
    // One letter each in the menu column (row 0, c' = -60), the item row
    // (c' = -20) and a description row (r' = 1, c' = -40).
    struct cell {
        int r, c;
    };
    const cell menu_cell{0, -60}, item_cell{-2, -20}, description_cell{1, -40};
    struct layout_case {
        int16_t menu, item_pointed, description_pointed;
        uint8_t always;
        std::optional<point> menu_at, item_at, description_at;
    };
    const point menu_point{30 * -60 - 50, 0}, item_point{30 * -20, -100};
    const layout_case cases[] = {
        {0, 0, 0, 0, std::nullopt, std::nullopt, std::nullopt},
        {2, 0, 0, 0, menu_point, std::nullopt, std::nullopt},
        {0, 2, 0, 0, std::nullopt, item_point, std::nullopt},
        // The description rows close up: y = 46 r' + 12.
        {0, 0, 1, 0, std::nullopt, std::nullopt, point{-1200, 58}},
        {0, 0, 0, 1, menu_point, item_point, point{-1200, 50}},
        // The item row wins over the description area.
        {0, 3, 1, 0, std::nullopt, item_point, std::nullopt},
    };
    for (const layout_case& lc : cases) {
        pointed_menu = lc.menu;
        pointed_item = lc.item_pointed;
        pointed_description = lc.description_pointed;
        menus_always_onscreen = lc.always;
        const std::pair<cell, std::optional<point>> cells[] = {
            {menu_cell, lc.menu_at}, {item_cell, lc.item_at}, {description_cell, lc.description_at}};
        for (const auto& [where, expected] : cells) {
            clear_display_text();
            put(where.r, where.c, 'M');
            const bool drawn = draw_from(expected ? static_cast<float>(expected->x) : 0.0f,
                                         expected ? static_cast<float>(expected->y) : 0.0f);
            EXPECT_EQ(drawn, expected.has_value())
                << "case " << lc.menu << lc.item_pointed << lc.description_pointed << int(lc.always) << " cell "
                << where.r << "," << where.c;
            if (!expected)
                continue;
            const std::optional<point> centre = lit_centre();
            ASSERT_TRUE(centre.has_value());
            EXPECT_NEAR(centre->x, 157, 1.5) << where.r << "," << where.c;
            EXPECT_NEAR(centre->y, 96, 1.5) << where.r << "," << where.c;
        }
    }
}

TEST_F(display_drawing, description_rows_lie_at_their_layouts_heights)
{
    // Column c' = 0 (x 0) in every row; the item row is r' = -2.
    const double description_y[5] = {0, -34, 12, 58, 104};
    const double regular_y[5] = {-100, -50, 0, 50, 100};
    for (int always = 0; always < 2; ++always) {
        menus_always_onscreen = static_cast<uint8_t>(always);
        pointed_description = 1;
        for (int r = -2; r <= 2; ++r) {
            clear_display_text();
            put(r, 0, 'W');
            const bool shown = always || r != -2;
            const float y = static_cast<float>(always ? regular_y[r + 2] : description_y[r + 2]);
            EXPECT_EQ(draw_from(0, y), shown) << always << " " << r;
            if (!shown)
                continue;
            const std::optional<point> centre = lit_centre();
            ASSERT_TRUE(centre.has_value());
            EXPECT_NEAR(centre->x, 157, 1.5) << always << " " << r;
            EXPECT_NEAR(centre->y, 96, 1.5) << always << " " << r;
        }
    }
}

TEST_F(display_drawing, capitals_pulse_small_letters_take_the_capitals_glyph_and_codes_past_96_draw_nothing)
{
    menus_always_onscreen = 1;
    struct colour_case {
        uint8_t code;
        int32_t tick;
        int brightest;   // 0: nothing drawn
    };
    // Over black, fill mode 2 leaves the texel (at most 62). The quad itself
    // starts at glyph row 2 (the texture spans it spread by 1.125: 36 rows
    // over 1.125 of its height), which has faded by 2 from the first row:
    // capitals 63 - 12 (tick mod 6) - 2, everything else 63 - 2.
    const colour_case cases[] = {{'Q', 0, 61}, {'Q', 1, 49}, {'Q', 2, 37}, {'Q', 5, 1},  {'Q', 6, 61},
                                 {'q', 1, 61}, {'!', 3, 61}, {'{', 0, 0},  {' ', 0, 0},  {0, 0, 0}};
    for (const colour_case& c : cases) {
        frame_tick_mark = c.tick;
        clear_display_text();
        put(0, 0, c.code);
        draw_from(0, 0);
        int brightest = 0;
        for (int p = 0; p < FRAME_BYTES; ++p)
            brightest = std::max<int>(brightest, frame[p]);
        EXPECT_EQ(brightest, c.brightest) << c.code << " tick " << c.tick;
    }
    // A small letter is drawn with the capital's glyph: give 'Q' a glyph
    // of its own and the code 'q' - 32 shows it.
    std::memset(font_masks + 4 * ('Q' - 32) * 36, 0, 4 * 36);
    clear_display_text();
    put(0, 0, 'q');
    draw_from(0, 0);
    EXPECT_FALSE(lit_centre().has_value());
}

TEST_F(display_drawing, the_camera_comes_back_where_it_was)
{
    menus_always_onscreen = 1;
    for (int i = 0; i < DISPLAY_TEXT_BYTES; ++i)
        display_text[static_cast<size_t>(i)] = static_cast<uint8_t>('A' + i % 26);
    camera_x = 123.5f;
    camera_y = -77.25f;
    camera_z = -480.0f;
    fill_mode = 4;
    draw_display_text();
    EXPECT_EQ(camera_x, 123.5f);
    EXPECT_EQ(camera_y, -77.25f);
    EXPECT_EQ(camera_z, -480.0f);
    EXPECT_EQ(fill_mode, 4);
}

TEST_F(display_drawing, nothing_shows_during_a_remote_pick)
{
    menus_always_onscreen = 1;
    put(0, 0, 'A');
    remote_pick_pending = 1;
    EXPECT_FALSE(draw_from(0, 0));
    remote_pick_pending = 0;
    EXPECT_TRUE(draw_from(0, 0));
}

TEST_F(display_drawing, without_power_or_lithium_the_text_shows_every_kth_tick_for_a_whole_second)
{
    menus_always_onscreen = 1;
    put(0, 0, 'A');
    fcs_power = 15000;
    lithium = 0;
    for (double second : {1000.0, 1001.0, 4321.0}) {
        // k for this second: the program's own generator seeded with it.
        fast_srand(static_cast<uint32_t>(second));
        const int32_t k = static_cast<int32_t>(fast_random(3)) + 2;
        ASSERT_GE(k, 2);
        ASSERT_LE(k, 5);
        int shown = 0;
        for (int32_t tick = 100; tick < 130; ++tick) {
            frame_tick_mark = tick;
            game_time = second + (tick - 100) / 40.0;
            const bool drawn = draw_from(0, 0);
            EXPECT_EQ(drawn, tick % k == 0) << second << " tick " << tick << " k " << k;
            shown += drawn;
        }
        EXPECT_LT(shown, 30);
    }
    // Power above 15000, or lithium left (even the unlimited reserve): steady.
    for (auto [power, grams] : {std::pair<int16_t, int8_t>{15001, 0}, {15000, 1}, {15000, -1}}) {
        fcs_power = power;
        lithium = grams;
        for (int32_t tick = 100; tick < 106; ++tick) {
            frame_tick_mark = tick;
            EXPECT_TRUE(draw_from(0, 0)) << power << " " << int(grams);
        }
    }
}

} // namespace
