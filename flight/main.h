// The program's entry: start-up, the frame loop, shut-down.
#pragma once

#include <array>
#include <cstdint>

// Row offsets of the 200-wide grids of the surface.
extern std::array<uint16_t, 200> grid_row_offset;
extern uint8_t* grid_b_alias;

// The planet-type names of the local-target data window, by planet type.
constexpr int PLANET_TYPE_NAME_BYTES = 25;
extern const char* const PLANET_TYPE_NAMES[11];
// main's own copy of them, taken first thing at start-up.
extern std::array<std::array<char, PLANET_TYPE_NAME_BYTES>, 11> planet_type_name_copy;

// Runs the whole program; returns its exit status.
int kestro_main();
