// The surface tests' shared pieces: fresh start-up buffers, and an
// independent reading of the library random sequence that the tests work
// their expected draws out with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/arena.h"
#include "engine/random.h"
#include "support/game_buffers.h"
#include "surface/surface_state.h"

// state = state * 0x015A4E35 + 1; a draw is bits 16..30 of the new state;
// below(n) = draw * n / 32768 in signed 32 bits, truncating.
struct reference_draws {
    uint32_t state;
    explicit reference_draws(uint16_t seed) : state(seed) {}
    int32_t raw()
    {
        state = state * 0x015A4E35u + 1u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
    int32_t below(int32_t n) { return raw() * n / 32768; }
    void skip(int count)
    {
        for (int i = 0; i < count; ++i)
            raw();
    }
};

struct surface_maps_test : ::testing::Test {
    void SetUp() override
    {
        allocate_engine_buffers();
        // Only the area entry sets the life level; the recipes and the
        // population read it.
        life_level = 0;
    }
    static uint8_t& cell(int32_t i, int32_t j) { return grid_a[j * 200 + i]; }
    static void fill_heights(uint8_t v) { std::memset(grid_a, v, 40000); }
};
