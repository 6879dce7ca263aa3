// The support pack ..\data\supports.qxt.
#pragma once

#include <cstdint>

constexpr int32_t STARDRIFTER_MODEL_OFFSET = -35782;
constexpr uint32_t FONT_MASKS_BYTE = 22586;

// The 3D font's glyph masks, inside support_data.
extern uint8_t* font_masks;

void load_support_blocks();
void load_font_masks();
