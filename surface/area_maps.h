// The maps of the surface area being walked, kept in buffers that space uses
// for other things: the 200 x 200 `heightmap` (in grid_a), the `object_map`
// beside it (in grid_b) and the 256 x 256 `ground_texture` (in planet_map).
//
// Heightmap cell (column i, row j) is byte j * 200 + i; columns run along x,
// rows along z, one cell is 16384 world units wide, and a byte b stands for
// the height y = -2048 * b (y grows downward, so larger bytes are higher
// ground; 0 is the sea, glass or lava plane).
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/arena.h"

constexpr int32_t HEIGHTMAP_SIDE = 200;
constexpr int32_t HEIGHTMAP_BYTES = HEIGHTMAP_SIDE * HEIGHTMAP_SIDE;
constexpr int32_t CELL_SHIFT = 14;
constexpr int32_t CELL_WIDTH = 1 << CELL_SHIFT;
constexpr int32_t HEIGHT_UNIT = -2048;
constexpr int32_t GROUND_TEXTURE_SIDE = 256;
constexpr int32_t GROUND_TEXTURE_BYTES = GROUND_TEXTURE_SIDE * GROUND_TEXTURE_SIDE;
// The plain texel: an intensity offset of 16 over the ground colour.
constexpr uint8_t GROUND_TEXEL_PLAIN = 16;

// object_map byte: bits 0-1 the number of objects on the cell, then two bits
// per object for its kind. The whole value 64 marks a structure cell.
constexpr uint8_t OBJECT_COUNT_MASK = 3;
constexpr uint8_t OBJECT_STRUCTURE_CELL = 64;
constexpr uint8_t OBJECT_KIND_ROCK = 0;
constexpr uint8_t OBJECT_KIND_PLANT = 1;
constexpr uint8_t OBJECT_KIND_TREE = 2;
constexpr uint8_t OBJECT_KIND_NOTHING = 3;

inline uint8_t* heightmap() { return grid_a; }
inline uint8_t* object_map() { return grid_b; }
inline uint8_t* ground_texture() { return planet_map; }
// The pod's shell is textured with the surface's effects texture, which the
// surface keeps in the support-data block.
inline uint8_t* effects_texture() { return support_data; }

// The texture is addressed with 16-bit offsets; the planet-map block is 16
// bytes longer than the texture, so every offset stays inside it.
inline uint8_t& ground_texel(uint16_t offset) { return planet_map[offset]; }

inline int32_t heightmap_index(int32_t i, int32_t j) { return j * HEIGHTMAP_SIDE + i; }

// Cells outside the grid repeat the border row and column. Every reader that
// can be handed a place off the grid (corners of the last row and column,
// shading neighbours, ground heights anywhere) goes through these two.
inline int32_t heightmap_clamped_index(int32_t i, int32_t j)
{
    i = std::clamp<int32_t>(i, 0, HEIGHTMAP_SIDE - 1);
    j = std::clamp<int32_t>(j, 0, HEIGHTMAP_SIDE - 1);
    return heightmap_index(i, j);
}
inline uint8_t heightmap_byte_at(int32_t i, int32_t j) { return heightmap()[heightmap_clamped_index(i, j)]; }
inline uint8_t object_byte_at(int32_t i, int32_t j) { return object_map()[heightmap_clamped_index(i, j)]; }

// The world height of corner (i, j).
inline int32_t corner_height(int32_t i, int32_t j) { return HEIGHT_UNIT * heightmap_byte_at(i, j); }
