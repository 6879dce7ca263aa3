// The off-screen frame and the operations over whole frames or long runs of
// one. The same routines work on the 360x180 maps and the surface's sky and
// texture buffers, which are treated as flat arrays with a 320-byte stride;
// frame_dwords sets how far each routine runs.
#pragma once

#include <array>
#include <cstdint>

constexpr int FRAME_WIDTH = 320;
constexpr int FRAME_HEIGHT = 200;
constexpr int FRAME_BYTES = FRAME_WIDTH * FRAME_HEIGHT;
constexpr uint32_t FRAME_BUFFER_BYTES = 65540;

// frame_dwords values.
constexpr uint16_t FRAME_DWORDS_FULL = 16000;   // whole frame, and to present
constexpr uint16_t FRAME_DWORDS_VIEW = 14560;   // rows 0..181, the rest of the run
constexpr uint16_t FRAME_DWORDS_MAPS = 16200;   // while maps are stamped

extern uint8_t* frame_buffer;
// The frame is the first 64000 bytes of frame_buffer.
extern uint8_t* frame;
extern std::array<uint16_t, FRAME_HEIGHT> frame_row_offset;
extern uint16_t frame_dwords;
// The frame's location as the line drawer uses it.
extern uint8_t* frame_segment;

void copy_frame(uint8_t* destination, const uint8_t* source);
void clear_frame(uint8_t* buffer, uint8_t colour);
void tint_frame(uint8_t* buffer, uint8_t bank);
void blur_frame(uint8_t* buffer);
void darken_frame(uint8_t* buffer, uint16_t start_paragraph, uint8_t amount);
void smooth_shift_up(uint8_t* buffer, uint16_t start_paragraph);
void fill_rect(uint8_t* buffer, int16_t x, int16_t y, int16_t x2, int16_t y2, int16_t w, int16_t h,
               uint8_t colour);
void blur_disc(uint8_t* buffer, int32_t cx, int32_t cy, int32_t r, uint8_t both_rows);
void init_row_table();
void cache_frame_segment();
// Points frame_buffer and frame at a (new) frame block.
void set_frame_buffer(uint8_t* buffer);
