// PLACEHOLDER: what the terrain pass calls for the ground objects and plants
// that stand on a cell, until they are built. The entries go when the real
// header lands.
#pragma once

#include <cstdint>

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
