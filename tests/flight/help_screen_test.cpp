/*
 * Tests draw_help_screen against a frame prefilled with 200, so any pixel the screen leaves alone
 * still reads 200. Single sample pixels pin the edges of the panel, the title band and the list
 * area. expect_text checks whole lines of text cell by cell against the glyph bits of small_font.
 * The argument 0 selects the space shortcut list and 1 the surface list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/small_text.h"
#include "flight/help_screen.h"
#include "support/game_buffers.h"

namespace {

struct help_fixture : ::testing::Test {
    void SetUp() override
    {
        allocate_engine_buffers();
        // Fill value 200 is the colour the pixel cases expect outside the panel; the fill must
        // come after the buffers are allocated.
        std::memset(frame, 200, FRAME_BYTES);
    }
    // Frame rows are 320 bytes apart, so pixel (x, y) is byte y * 320 + x.
    uint8_t at(int x, int y) const { return frame[y * 320 + x]; }

    // Every pixel of the text's cells: lit ones hold 191 minus the ground,
    // the rest the ground itself (the gap column between cells included).
    void expect_text(int row, int first_char, const std::string& text, uint8_t ground) const
    {
        // Character cells are 4 pixels wide and start at x = 14, so character 44 starts at 14 +
        // 176 = 190.
        for (size_t i = 0; i < text.size(); ++i) {
            const int x0 = 14 + 4 * (first_char + static_cast<int>(i));
            // Glyphs start at ASCII 32 and take 5 bytes each, one byte per pixel row, with bit c
            // giving column c.
            const uint8_t* glyph = &small_font[static_cast<size_t>(text[i] - 32) * 5];
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 4; ++c) {
                    // Only columns 0..2 can be lit; column 3 is the gap between cells and must
                    // show plain ground.
                    const bool lit = c < 3 && (glyph[r] >> c & 1);
                    // Lit pixels hold 191 minus the ground: 79 on the list ground 112, and 119 on
                    // the band ground 72.
                    EXPECT_EQ(at(x0 + c, row + r), lit ? 191 - ground : ground)
                        << "'" << text[i] << "' at " << x0 + c << "," << row + r;
                }
        }
    }
};

TEST_F(help_fixture, panel_band_and_list_have_exclusive_far_edges)
{
    draw_help_screen(0);
    struct pixel_case {
        int x, y;
        uint8_t colour;
    };
    // The panel is colour 0 from (5,5) through (314,194); x 315 and y 195 are already outside it.
    // The band is 72 for y 35..43 and x 11..309, with row 34 above it still 0. The list ground is
    // 112 from y 45 to 167, with row 168 back to 0.
    const pixel_case cases[] = {
        {4, 4, 200},   {5, 5, 0},     {314, 194, 0}, {315, 194, 200}, {314, 195, 200}, {4, 100, 200},
        {160, 4, 200}, {160, 195, 200}, {319, 199, 200}, {0, 0, 200},
        {10, 40, 0},   {11, 35, 72},  {309, 35, 72}, {310, 40, 0},    {309, 43, 72},    {11, 34, 0},
        {11, 45, 112}, {309, 167, 112}, {309, 168, 0}, {310, 100, 0}, {200, 170, 0},
    };
    for (const pixel_case& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(help_fixture, space_list_takes_its_colours_from_the_band_beneath)
{
    draw_help_screen(0);
    // The band title is drawn on ground 72 at row 37; the list entries below it use ground 112.
    expect_text(37, 0, "SHORTCUT KEYS (WHEN IN SPACE):", 72);
    expect_text(47, 0, "R - SET REMOTE TGT", 112);
    expect_text(47, 44, "V - VIMANA FLIGHT", 112);
    expect_text(78, 0, "/ - LIGHT SCALING, SHIFT / - ADV LIGHTSC.", 112);
    expect_text(90, 44, "Z - SPEED INFO", 112);
    // Nothing of the surface list.
    expect_text(143, 0, "                                        ", 112);
}

TEST_F(help_fixture, every_row_of_the_space_list_shows_both_its_entries)
{
    struct help_row {
        int row;
        const char* left;
        const char* right;  // from character 44
    };
    const help_row rows[] = {
        {47, "R - SET REMOTE TGT", "V - VIMANA FLIGHT"},
        {53, "Q - REMOTE TGT DATA", "W - LOCAL TGT DATA"},
        {59, "L - SET/APPRCH/REMOVE LOCAL TGT", "E - ENVIRONMENT DATA"},
        {65, "TAB - CHANGE ANTIALIASING", "I - CHANGE INTERNL LIGHT"},
        {71, "S - SCOPE FOR LITHIUM", "H - SEND HELP REQUEST"},
        {78, "/ - LIGHT SCALING, SHIFT / - ADV LIGHTSC.", "BACKSLASH - ROOF-HUD"},
        {84, "X - TERRAIN FILTER (FOR FELISIAN PLANETS)", "C - CLOUD FILTER"},
        {90, "B OR DELETE - RAW SNAPSHOT", "Z - SPEED INFO"},
    };
    draw_help_screen(0);
    expect_text(37, 0, "SHORTCUT KEYS (WHEN IN SPACE):", 72);
    for (const help_row& r : rows) {
        // Each line is padded with blanks to character 44, so the blank cells between the two
        // entries are checked as well.
        SCOPED_TRACE(r.row);
        // The blanks between the two entries are drawn as blanks too.
        std::string line = std::string(r.left) + std::string(44 - std::strlen(r.left), ' ') + r.right;
        expect_text(r.row, 0, line, 112);
    }
    // Between and below the lines the list area is untouched.
    for (int row : {46, 52, 58, 64, 70, 76, 77, 83, 89, 95, 100, 160}) {
        // Rows such as 76 and 77 lie between the text rows, which are 5 pixels tall and mostly 6
        // apart. Every x from 11 to 309 there must keep the list ground.
        for (int x = 11; x < 310; ++x)
            ASSERT_EQ(at(x, row), 112) << x << "," << row;
    }
}

TEST_F(help_fixture, surface_list_reaches_its_longest_line_inside_the_list_area)
{
    // Argument 1 draws the surface list, whose title differs from the space list's title.
    draw_help_screen(1);
    expect_text(37, 0, "SURFACE SHORTCUT KEYS:", 72);
    expect_text(137, 0, "  IF IN LANDER:", 112);
    expect_text(149, 0, "Z - LAND ON SURFACE", 112);
    expect_text(149, 44, "G - HIDE/SHOW GRASS", 112);
    // 72 characters: the last cell starts at column 298 and ends at 301.
    expect_text(84, 44, "CTRL - - DECREASE BRIGHTNESS", 112);
    // A lit pixel at (298, 85) shows that the 72nd character is drawn. Column 302 staying 112
    // shows that nothing is drawn past that cell.
    EXPECT_NE(at(298, 85), 112);
    for (int y = 84; y < 89; ++y)
        EXPECT_EQ(at(302, y), 112);
}

} // namespace
