// Sine and cosine by whole degrees, 0..360 inclusive.
#pragma once

#include <array>
#include <cstdint>

extern std::array<float, 361> sin_table;
extern std::array<float, 361> cos_table;

// Fills both tables; returns 1.
int16_t build_trig_tables();
