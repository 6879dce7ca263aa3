// Pieces both backends share: the text screen's character cells, the
// default mode 13h palette, the key buffer and the quit request.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

// 80x25 character cells of the text screen and its cursor.
struct text_screen_state {
    std::array<char, PLAT_TEXT_COLUMNS * PLAT_TEXT_ROWS> cells{};
    int cursor_row = 0;
    int cursor_column = 0;
};
extern text_screen_state text_screen;
void text_screen_clear();
void text_screen_put(const char* text);

// The palette the BIOS loads with mode 13h (6-bit RGB triplets).
const std::array<uint8_t, 768>& default_palette();

// The type-ahead buffer. Like the BIOS buffer it holds a bounded number of
// keys; keys typed into a full buffer are dropped.
void key_buffer_push(uint8_t code);
void key_buffer_push_extended(uint8_t scan);
bool key_buffer_empty();
uint8_t key_buffer_pop();
void key_buffer_clear();

// 8x8 glyph rows of the text screen font, codes 32..126 (others blank).
const uint8_t* text_font_glyph(uint8_t code);
