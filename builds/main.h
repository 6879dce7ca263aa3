// The program's entry: start-up, the frame loop, shut-down. It sits above
// space and surface alike: it resumes a visit on the surface before the
// loop in space starts.
#pragma once

#include <array>
#include <cstdint>

// Row offsets of the 200-wide grids of the surface.
extern std::array<uint16_t, 200> grid_row_offset;
extern uint8_t* grid_b_alias;

// Runs the whole program; returns its exit status.
int kestro_main();
