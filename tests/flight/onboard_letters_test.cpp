// The onboard display's text block, its 3D letters and its highlight bars.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/polygon.h"
#include "engine/support_pack.h"
#include "engine/texture_mapper.h"
#include "flight/game_state.h"
#include "flight/main_loop.h"
#include "flight/onboard_display.h"
#include "flight/keyboard.h"
#include "flight/vimana_flight.h"
#include "flight/console.h"
#include "support/game_buffers.h"

namespace {

std::string display_row(int row, int from, int count)
{
    std::string text;
    for (int c = from; c < from + count; ++c)
        text += static_cast<char>(display_text[static_cast<size_t>(row * DISPLAY_COLUMNS + c)]);
    return text;
}

TEST(display_text_model, menu_items_are_cut_at_27_and_padded_with_blanks)
{
    clear_display_text();
    set_menu_item(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    set_menu_item(2, "hello");
    EXPECT_EQ(display_row(0, 20, 27), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0");
    EXPECT_EQ(display_row(0, 47, 27), "hello" + std::string(22, ' '));
    // Item 3 starts at 20 + 54 and was never written.
    EXPECT_EQ(display_text[74], 0);
    EXPECT_EQ(menu_item_labels, display_text.data() + 20);

    set_menu_item(4, "last");
    EXPECT_EQ(display_row(0, 101, 27), "last" + std::string(23, ' '));
    // Items out of 1..4 write nothing.
    const auto before = display_text;
    set_menu_item(0, "x");
    set_menu_item(5, "x");
    EXPECT_EQ(display_text, before);
}

TEST(display_text_model, description_lines_run_on_into_the_next_row_and_stop_at_the_block_end)
{
    clear_display_text();
    set_menu_bar_row(3, "preferences");
    // 110 characters from column 20 of row 1: 108 fill the row, 2 spill
    // over the menu name at the start of row 2.
    std::string line;
    for (int k = 0; k < 110; ++k)
        line += static_cast<char>('a' + k % 26);
    set_description_line(1, line.c_str());
    EXPECT_EQ(display_row(1, 20, 108), line.substr(0, 108));
    EXPECT_EQ(display_row(2, 0, 11), line.substr(108, 2) + "eferences");
    EXPECT_EQ(description_end, 2 * 128 + 2);
    append_description("XY");
    EXPECT_EQ(display_row(2, 2, 2), "XY");
    EXPECT_EQ(description_end, 2 * 128 + 4);

    // Row 4 holds 108 characters; the rest of a longer line is dropped.
    set_description_line(4, (line + line).c_str());
    EXPECT_EQ(display_row(4, 20, 108), line.substr(0, 108));
    EXPECT_EQ(description_end, DISPLAY_TEXT_BYTES);
    append_description("more");
    EXPECT_EQ(description_end, DISPLAY_TEXT_BYTES);

    clear_display_text();
    for (uint8_t byte : display_text)
        ASSERT_EQ(byte, 0);
}

// A letter drawn at a camera that maps world (x, y, 0) onto pixel (x, y).
struct letters : ::testing::Test {
    uint32_t* masks = nullptr;

    void SetUp() override
    {
        prepare_drawing();
        std::memset(frame, 0, FRAME_BYTES);
        texture_half_width = 0;
        texture_line_double = 0;
        camera_x = 158.0f;
        camera_y = 100.0f;
        camera_z = -210.0f;
        camera_yaw = camera_pitch = camera_roll = 0.0f;
        update_camera_trig();
        onboard_countdown = 0;
        fill_mode = 4;
        texture_base = planet_map;
        update_texture_scale();
    }

    void set_glyph_row(uint8_t code, int row, uint32_t mask)
    {
        std::memcpy(font_masks + ((code - 32) * 36 + row) * 4, &mask, 4);
    }
    void fill_glyph(uint8_t code, uint32_t mask)
    {
        for (int j = 0; j < 36; ++j)
            set_glyph_row(code, j, mask);
    }
    // Texel at an offset from the letter texture's base, 16 bytes into grid_a.
    uint8_t texel(int offset) const { return grid_a[16 + offset]; }
};

TEST_F(letters, glyph_bits_land_at_their_texel_offsets_with_the_guards_cleared)
{
    std::memset(grid_a, 0xAA, 10000);
    // Row j lights bit j % 32 only.
    for (int j = 0; j < 36; ++j)
        set_glyph_row('M', j, 1u << (j % 32));
    draw_3d_char('M', 0, 0, 4, 127, 0);
    for (int j = 0; j < 36; ++j) {
        for (int k = 0; k < 32; ++k)
            ASSERT_EQ(texel(256 * j - 5 + k), k == j % 32 ? 63 : 0) << "row " << j << " bit " << k;
        ASSERT_EQ(texel(256 * j - 6), 0) << j;
        // Nothing past the 32 texels of a row is touched.
        ASSERT_EQ(texel(256 * j + 27), 0xAA) << j;
    }
    EXPECT_EQ(texel(9210), 0);
    EXPECT_EQ(texel(9209), 0xAA);
    EXPECT_EQ(texel(9211), 0xAA);
}

TEST_F(letters, the_boot_countdown_dims_the_letters_and_fade_lowers_each_row)
{
    fill_glyph('A', 0xFFFFFFFFu);
    struct dim_case {
        int16_t countdown;
        uint8_t colour, fade;
        int first_row;   // intensity in glyph row 0
    };
    // 127: intensity 63. Countdown 150 takes 50 off, 163 takes everything;
    // 100 and below take nothing.
    const dim_case cases[] = {{150, 127, 1, 13}, {163, 127, 1, 0}, {200, 127, 1, 0},
                              {100, 127, 1, 63}, {0, 120, 0, 56},  {150, 90, 1, 0}};
    for (const dim_case& c : cases) {
        onboard_countdown = c.countdown;
        draw_3d_char('A', 0, 0, 4, c.colour, c.fade);
        for (int j = 0; j < 36; ++j) {
            const int expected = c.fade ? std::max(0, c.first_row - j) : c.first_row;
            ASSERT_EQ(texel(256 * j), expected) << "countdown " << c.countdown << " row " << j;
        }
    }
    // At 150 the fourteenth row (j = 13) is the first at 0.
    onboard_countdown = 150;
    draw_3d_char('A', 0, 0, 4, 127, 1);
    EXPECT_EQ(texel(256 * 12), 1);
    EXPECT_EQ(texel(256 * 13), 0);
}

TEST_F(letters, codes_without_a_glyph_write_and_draw_nothing_and_every_call_restores_the_drawing_state)
{
    for (int code = 32; code <= 96; ++code)
        fill_glyph(static_cast<uint8_t>(code), 0xFFFFFFFFu);
    uint8_t* const base = planet_map + 32;
    texture_base = base;
    texture_step_u = 1234;
    texture_step_v = 4321;
    for (uint8_t code : {uint8_t(0), uint8_t(' '), uint8_t('{'), uint8_t(97), uint8_t(200), uint8_t('!'),
                         uint8_t('Z'), uint8_t('`')}) {
        std::memset(grid_a, 0x55, 10000);
        std::memset(frame, 0x10, FRAME_BYTES);
        fill_mode = 4;
        draw_3d_char(code, 158, 100, 4, 127, 1);
        EXPECT_EQ(texture_base, base) << int(code);
        EXPECT_EQ(texture_step_u, 1234) << int(code);
        EXPECT_EQ(texture_step_v, 4321) << int(code);
        EXPECT_EQ(fill_mode, 4) << int(code);
        const bool drawn = code > 32 && code <= 96;
        EXPECT_EQ(grid_a[16] != 0x55, drawn) << int(code);
        int changed = 0;
        for (int p = 0; p < FRAME_BYTES; ++p)
            changed += frame[p] != 0x10;
        EXPECT_EQ(changed > 0, drawn) << int(code);
    }
}

TEST_F(letters, a_single_lit_column_lands_on_the_pixels_its_texel_covers)
{
    // The quad for (130, 48) at size 16 spreads by 1.125 about its centre
    // (150, 96): its right edge at x = 150 + 2.75 * 16 * 1.125 = 199.5 is
    // texture column 0, and the 32 columns run leftward 99 / 32 = 3.09375
    // pixels each. Bit k lies at offset 256j - 5 + k from the base, which
    // is 4 bytes past the texture origin: column k - 1. Bit 16 is column
    // 15, x in (199.5 - 16 * 3.09375, 199.5 - 15 * 3.09375] = (150, 153.09].
    // A pixel X samples the plane at X + 1, so pixels 150, 151 and 152 show
    // it. Rows: 36 over 180 pixels from y = 96 - 90 = 6, 5 pixels each.
    fill_glyph('I', 1u << 16);
    draw_3d_char('I', 130, 48, 16, 127, 0);
    // The quad itself covers y 16..176.
    for (int y : {20, 60, 108, 150, 170}) {
        const uint8_t* row = frame + y * FRAME_WIDTH;
        EXPECT_EQ(row[151], 62) << y;
        for (int x : {146, 147, 148, 154, 155, 156})
            EXPECT_EQ(row[x], 0) << "x " << x << " y " << y;
        int lit = 0;
        for (int x = 0; x < FRAME_WIDTH; ++x)
            lit += row[x] != 0;
        EXPECT_GE(lit, 2) << y;
        EXPECT_LE(lit, 4) << y;
    }
}

TEST_F(letters, letters_add_their_intensity_below_and_keep_the_frame_bank)
{
    fill_glyph('H', 0xFFFFFFFFu);
    // Second bank, intensity 20 under the letter; the letter adds 30.
    std::memset(frame, 64 + 20, FRAME_BYTES);
    draw_3d_char('H', 130, 48, 16, 30, 0);
    EXPECT_EQ(frame[100 * FRAME_WIDTH + 160], 64 + 50);
    // Capped at 62.
    std::memset(frame, 128 + 40, FRAME_BYTES);
    draw_3d_char('H', 130, 48, 16, 127, 0);
    EXPECT_EQ(frame[100 * FRAME_WIDTH + 160], 128 + 62);
}

// The display seen straight on: world (x, y, 0) lands on pixel
// (0.3 (x - cx) + 158, 0.3 (y - cy) + 100).
struct highlights : ::testing::Test {
    void SetUp() override
    {
        prepare_drawing();
        std::memset(frame, 0, FRAME_BYTES);
        look_at(-1685, 0, -700);
        remote_pick_pending = local_pick_pending = 0;
        pointed_menu = pointed_item = pointed_description = 0;
        active_menu = 4;
        internal_light_level = 0;
        vimana_active = 0;
        fill_mode = 3;
    }
    void look_at(float x, float y, float z)
    {
        camera_x = x;
        camera_y = y;
        camera_z = z;
        camera_yaw = camera_pitch = camera_roll = 0.0f;
        update_camera_trig();
    }
    uint8_t pixel(int x, int y) const { return frame[y * FRAME_WIDTH + x]; }
};

TEST_F(highlights, the_pointed_menu_gets_a_flat_bar_inside_a_ramp_halo)
{
    // Menu 3: bar x -1990..-1380, y -30..25; pixels 66.5..249.5, 91..107.5.
    // The halo reaches 10 further: pixels 63.5..252.5, 88..110.5.
    pointed_menu = 3;
    const float clip_before = clip_x_min_f;
    draw_display_highlights();
    EXPECT_EQ(clip_x_min_f, clip_before);
    EXPECT_EQ(fill_mode, 0);
    EXPECT_EQ(pixel(158, 100), 68);
    EXPECT_EQ(pixel(70, 95), 68);
    EXPECT_EQ(pixel(245, 105), 68);
    // Above the bar, inside the halo, the ramp climbs by 1 per pixel from
    // the black pixel left of it, up to 62; beside the bar it is the same
    // ramp up to the bar.
    for (int y : {89, 100}) {
        int left = 0;
        while (left < FRAME_WIDTH && pixel(left, y) == 0)
            ++left;
        EXPECT_GE(left, 63) << y;
        EXPECT_LE(left, 65) << y;
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(pixel(left + k, y), k + 1) << y;
        if (y == 89) {
            EXPECT_EQ(pixel(left + 40, y), 41);
            EXPECT_EQ(pixel(left + 61, y), 62);
            EXPECT_EQ(pixel(left + 100, y), 62);
        }
    }
    EXPECT_EQ(pixel(158, 112), 0);
    EXPECT_EQ(pixel(62, 100), 0);
    EXPECT_EQ(pixel(254, 100), 0);
    // No item, display off: no divider, nothing else.
    int lit = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x)
            lit += pixel(x, y) != 0 && (y < 87 || y > 111);
    EXPECT_EQ(lit, 0);
}

TEST_F(highlights, the_pointed_menu_bar_follows_the_menu_number)
{
    // Menu 1: y -130..-75; centred on (-1685, -102.5) it lies around row 100.
    look_at(-1685, -102.5f, -700);
    pointed_menu = 1;
    draw_display_highlights();
    EXPECT_EQ(pixel(158, 100), 68);
    EXPECT_EQ(pixel(158, 93), 68);
    EXPECT_EQ(pixel(158, 107), 68);
    EXPECT_EQ(pixel(158, 120), 0);
}

TEST_F(highlights, the_divider_takes_its_colour_from_flight_and_light_and_the_pointed_item_its_bar)
{
    // Looking at the divider from z -210 (scale 1): x -1369.5..-1363.5 is
    // pixels 154.8..160.8, y -125..75 fills the window's rows.
    struct divider_case {
        uint8_t vimana, light;
        uint8_t first, second;   // its first two pixels in a row
    };
    // Lit cabin: the ramp of colour 8 (8, 16, ...); dark: flat.
    const divider_case cases[] = {{1, 0, 32, 32}, {0, 0, 80, 80}, {0, 63, 8, 16}, {1, 63, 32, 62}};
    for (const divider_case& c : cases) {
        std::memset(frame, 0, FRAME_BYTES);
        look_at(-1366.3f, -25, -210);
        active_menu = 1;
        vimana_active = c.vimana;
        internal_light_level = c.light;
        draw_display_highlights();
        int left = 0;
        while (left < FRAME_WIDTH && pixel(left, 100) == 0)
            ++left;
        EXPECT_GE(left, 154);
        EXPECT_LE(left, 156);
        EXPECT_EQ(pixel(left, 100), c.first) << int(c.vimana) << " " << int(c.light);
        EXPECT_EQ(pixel(left + 1, 100), c.second) << int(c.vimana) << " " << int(c.light);
        EXPECT_EQ(pixel(162, 100), 0);
        EXPECT_EQ(pixel(left, 20), c.first);
        EXPECT_EQ(fill_mode, 0);
    }
    // Menu 4 has no divider.
    std::memset(frame, 0, FRAME_BYTES);
    active_menu = 4;
    draw_display_highlights();
    for (int x = 150; x < 166; ++x)
        EXPECT_EQ(pixel(x, 100), 0);

    // Item 2: x 810 * 2 - 2150 = -530 .. 810 * 2 - 1360 = 260, y -130..-75.
    std::memset(frame, 0, FRAME_BYTES);
    active_menu = 2;
    internal_light_level = 0;
    vimana_active = 0;
    pointed_item = 2;
    look_at(-135, -102.5f, -700);
    draw_display_highlights();
    EXPECT_EQ(pixel(158, 100), 68);
    // -530 is pixel 158 - 0.3 * 395 = 39.5; 260 is 276.5.
    EXPECT_EQ(pixel(41, 100), 68);
    EXPECT_EQ(pixel(275, 100), 68);
    EXPECT_NE(pixel(38, 100), 68);
    EXPECT_NE(pixel(278, 100), 68);
    // The divider (x -1366.5) lies far left of the view here.
    EXPECT_EQ(pixel(158, 140), 0);
}

TEST_F(highlights, nothing_is_drawn_while_a_pick_is_pending)
{
    pointed_menu = 3;
    active_menu = 1;
    for (int which = 0; which < 2; ++which) {
        remote_pick_pending = which == 0;
        local_pick_pending = which == 1;
        fill_mode = 3;
        draw_display_highlights();
        for (int p = 0; p < FRAME_BYTES; ++p)
            ASSERT_EQ(frame[p], 0);
        EXPECT_EQ(fill_mode, 3);
    }
}

} // namespace
