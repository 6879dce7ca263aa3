/*
 * Checks the engine arena's buffer layout. Each buffer comes back four bytes past a 16-byte
 * paragraph, zero-filled, in order, with its header bytes inside the arena. A 64 KB window from
 * the last buffer, or from memory outside the arena, stays inside it. An allocation can be made to
 * fail, and the frame buffer comes back at its old address, cleared. Each test starts from
 * arena_reset.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/arena.h"

namespace {

struct arena_fixture : ::testing::Test {
    void SetUp() override { arena_reset(); }
    void TearDown() override { arena_fail_allocation(arena_buffer::count); }
};

TEST_F(arena_fixture, buffers_start_four_bytes_past_a_paragraph_in_order_and_zeroed)
{
    uint8_t* previous_end = nullptr;
    for (size_t i = 0; i < ARENA_BUFFER_COUNT; ++i) {
        uint8_t* p = arena_allocate(static_cast<arena_buffer>(i));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 4u) << i;
        EXPECT_EQ(arena_paragraph(p), p - 4);
        // The header bytes in front are readable and inside the arena.
        EXPECT_TRUE(arena_contains(p - 4));
        EXPECT_EQ(p[-1], 0);
        if (previous_end) {
            // Each buffer starts at or after the end of the one before, so none overlaps its
            // predecessor.
            EXPECT_GE(p, previous_end) << i;
        }
        previous_end = p + arena_buffer_size[i];
        for (size_t k = 0; k < arena_buffer_size[i]; ++k)
            ASSERT_EQ(p[k], 0);
    }
}

TEST_F(arena_fixture, a_whole_64k_window_behind_the_last_buffer_stays_inside)
{
    for (size_t i = 0; i < ARENA_BUFFER_COUNT; ++i)
        arena_allocate(static_cast<arena_buffer>(i));
    uint8_t* last = arena_allocate(arena_buffer::frame_buffer);
    // The origin is the paragraph holding the frame buffer's last byte; its full 65535-byte window
    // must still lie in the arena and read zero.
    const uint8_t* origin = arena_paragraph(last + arena_buffer_size[7] - 1);
    EXPECT_EQ(arena_window(origin, 65535), origin + 65535);
    EXPECT_TRUE(arena_contains(origin + 65535));
    EXPECT_EQ(*arena_window(origin, 65535), 0);
}

TEST_F(arena_fixture, a_window_from_outside_the_arena_folds_back_in)
{
    static uint8_t elsewhere[16];
    EXPECT_TRUE(arena_contains(arena_window(elsewhere, 40000)));
}

TEST_F(arena_fixture, an_allocation_can_be_made_to_fail)
{
    arena_fail_allocation(arena_buffer::grid_a);
    EXPECT_EQ(arena_allocate(arena_buffer::grid_a), nullptr);
    EXPECT_NE(arena_allocate(arena_buffer::grid_b), nullptr);
}

TEST_F(arena_fixture, the_frame_comes_back_in_its_place_cleared)
{
    uint8_t* frame_block = arena_allocate(arena_buffer::frame_buffer);
    frame_block[100] = 7;
    arena_free_frame();
    // Freeing and reallocating the frame gives the same address, and the byte written before is 0
    // again.
    EXPECT_EQ(arena_allocate_frame(), frame_block);
    EXPECT_EQ(frame_block[100], 0);
}

} // namespace
