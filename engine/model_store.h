// The polygon-model store.
#pragma once

#include <cstdint>

// Loads a model from the support pack at the given offset from its end.
// 1 when loaded, 0 when the store is full, -1 (0xFF) when the pack cannot
// be read.
int8_t pv_load_support(uint16_t slot, int32_t offset, float sx, float sy, float sz, float ox, float oy, float oz,
                       uint8_t colour_add, uint8_t depth_sort);
