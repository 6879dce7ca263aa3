// The 3x5 screen font, number texts and the number fields of text lines.
#pragma once

#include <array>
#include <cstdint>

constexpr int SMALL_FONT_FIRST = 32;
constexpr int SMALL_FONT_GLYPHS = 66;   // codes 32..97
constexpr int TEXT_LINE_BYTES = 81;

// Five rows per glyph, top to bottom; bit 0 the left column, bit 2 the right.
extern const std::array<uint8_t, SMALL_FONT_GLYPHS * 5> small_font;
// The text number_text returns, overwritten by every call.
extern char number_text_buffer[24];
// The line the HUD, the panels and the data windows compose.
extern char text_line[TEXT_LINE_BYTES];

// Draws at most limit characters (0: all) by subtracting each lit pixel
// from colour, so that drawing the same text again restores the frame.
void draw_small_text(int16_t x, int16_t y, int16_t limit, const char* text, uint8_t colour);
// The value with fifteen significant digits.
const char* number_text(double value);
// Fits the number that ends text_line into the field start..end-1.
void fit_number_field(int16_t start, int16_t end);
int16_t is_not_finite(long double value);
int16_t abs16(int16_t value);
