// PLACEHOLDER: what the terrain pass calls for the things that stand on a
// cell, until the animals (their table, moving and drawing, the finder
// markers) and the ground objects and plants are built. Each entry goes when
// its real header lands.
#pragma once

#include <cstdint>

// Animal population: no animals yet.
extern int16_t critter_count;
// The heightmap index of the cell animal k stands in.
int32_t critter_cell(int16_t k);
// Animal behaviour and drawing: moves and draws animal k (nothing yet).
void update_and_draw_critter(int16_t k);
// The hopper finder markers that close every terrain pass (nothing yet).
void draw_critter_markers();

// Ground objects and plants: draws object `kind` of a cell at (x, y, z) at
// detail level `level` (nothing yet). The calls are kept, in order, so that
// the terrain pass's choice of objects can be checked.
void draw_cell_object(float x, float y, float z, int32_t level, uint8_t kind);
struct cell_object_call {
    float x, y, z;
    int32_t level;
    uint8_t kind;
    int16_t seed; // object_seed at the call
};
constexpr int CELL_OBJECT_LOG_SIZE = 64;
extern cell_object_call cell_object_log[CELL_OBJECT_LOG_SIZE];
// Calls made since the count was last set to 0 (the log keeps the first 64).
extern int32_t cell_object_calls;
