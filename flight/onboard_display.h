// The onboard computer's display: glowing 3D letters floating in the cabin
// in front of the seat. A column of five menu names, a row of four item
// labels and up to four description lines, held as one block of text that
// the menu pages rebuild every 10 ticks and that is drawn letter by letter
// as textured quads. Also the highlight bars under what the view points at,
// and the 3D letter itself, which the window HUD and the console draw with.
#pragma once

#include <array>
#include <cstdint>

// Five rows of 128 characters, 0 = no character. Columns 0-19 of row n-1
// hold the name of menu n; row 0 from column 20 the four item labels of 27
// characters; rows 1-4 from column 20 the description lines.
constexpr int DISPLAY_ROWS = 5;
constexpr int DISPLAY_COLUMNS = 128;
constexpr int DISPLAY_TEXT_BYTES = DISPLAY_ROWS * DISPLAY_COLUMNS;
constexpr int DISPLAY_MENU_COLUMNS = 20;
constexpr int MENU_ITEM_LENGTH = 27;
constexpr int MENU_ITEM_COUNT = 4;
constexpr int MENU_COUNT = 5;

extern std::array<uint8_t, DISPLAY_TEXT_BYTES> display_text;
// The item label area of row 0 (4 x 27 characters); the cockpit HUD's menu
// line reads it too.
extern uint8_t* const menu_item_labels;
// Just behind the last description text written.
extern uint16_t description_end;

void clear_display_text();
// row 1..5: the menu name column of row row-1.
void set_menu_bar_row(int16_t row, const char* text);
// item 1..4: at most 27 characters, padded with blanks to 27.
void set_menu_item(int16_t item, const char* text);
// row 1..4. Description texts are not bounded by their row: a long line
// runs on into the following one. Every write stops at the end of the text
// block.
void set_description_line(int16_t row, const char* text);
void append_description(const char* text);

// Rebuilds the text from the state: the menu names, the active one in
// capitals, the status when the menu changed, and the active menu's page.
void refresh_display_pages();

// Draws the text at the current camera (the observer's).
void draw_display_text();

// One letter of the onboard font in the plane z = 0 at the current camera:
// its reference point (x, y), size, colour (bank in the top two bits,
// intensity in the low six) and fade (the intensity drops by one per glyph
// row). Leaves every piece of drawing state as it found it.
void draw_3d_char(uint8_t character, float x, float y, float size, uint8_t colour, uint8_t fade);

// The bars under the pointed menu and item, and the divider.
void draw_display_highlights();
// One bar: a ramp halo 10 units wider on every side, then the flat bar.
void draw_highlight_poly(const float* x, const float* y, const float* z, int32_t count, uint8_t colour);
