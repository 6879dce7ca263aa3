// The support pack ..\data\supports.qxt: fixed data addressed by offsets
// from the end of the file, so whatever precedes its first block is never
// read.
#pragma once

#include <cstdint>

constexpr int32_t FONT_MASKS_OFFSET = -60776;
constexpr int32_t WALKER_MODEL_OFFSET = -51416;
constexpr int32_t FLIER_MODEL_OFFSET = -36784;
constexpr int32_t STARDRIFTER_MODEL_OFFSET = -35782;
constexpr int32_t BMP_HEADER_OFFSET = -29980;
constexpr int32_t SKY_CELL_LIST_OFFSET = -29926;
constexpr int32_t GLOBE_POINT_LIST_OFFSET = -22586;

constexpr uint32_t SUPPORT_PACK_BYTES = 60776;
constexpr uint32_t FONT_MASKS_BYTES = 9360;           // 65 glyphs of 36 rows of 32-bit masks
constexpr uint32_t WALKER_MODEL_SPAN = 14632;
constexpr uint32_t FLIER_MODEL_BYTES = 1002;          // 20 polygons
constexpr uint32_t STARDRIFTER_MODEL_BYTES = 5802;    // 116 polygons at most
constexpr uint32_t BMP_HEADER_BYTES = 54;
constexpr uint32_t SKY_CELL_LIST_BYTES = 7340;        // 3670 entries
constexpr uint32_t GLOBE_POINT_LIST_BYTES = 22586;    // 11293 entries

constexpr uint32_t FONT_MASKS_BYTE = 22586;
constexpr int FONT_GLYPHS = 65;
constexpr int FONT_GLYPH_ROWS = 36;
constexpr int SKY_CELL_ENTRIES = 3670;
constexpr int GLOBE_POINT_ENTRIES = 11293;

// The 3D font's glyph masks, inside support_data.
extern uint8_t* font_masks;

// Opens the pack and seeks to offset (negative) from its end. The open
// handle, or -1 when the pack cannot be opened or is too short for the
// block. The caller reads and closes.
int16_t open_support_pack(int32_t offset);
// The sky-cell list into sky_cell_list and the globe point list into
// support_data; a block that cannot be read leaves its destination as it was.
void load_support_blocks();
void load_font_masks();
