// The headless backend's record of the screens shown.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless.h"

namespace {

// Shows `frames` screens, each filled with its own number (low byte) and
// carrying the number's high byte in its last pixel, one tick apart.
void show_numbered_screens(int frames)
{
    headless_reset();
    plat_set_video_mode(plat_video_mode::graphics);
    for (int n = 0; n < frames; ++n) {
        uint8_t* screen = plat_video_memory();
        std::fill_n(screen, PLAT_SCREEN_BYTES, static_cast<uint8_t>(n));
        screen[PLAT_SCREEN_BYTES - 1] = static_cast<uint8_t>(n >> 8);
        headless_advance_ticks(1);
    }
}

int screen_number(const headless_capture& c) { return c.screen[0] | c.screen[PLAT_SCREEN_BYTES - 1] << 8; }

TEST(headless_captures, keep_the_newest_screens_in_order_and_drop_the_oldest)
{
    constexpr int kept = static_cast<int>(HEADLESS_CAPTURES_KEPT);
    // Short of the ring, exactly full, one over, and round it twice.
    for (const int frames : {3, kept, kept + 1, 2 * kept + 5}) {
        show_numbered_screens(frames);
        const headless_capture_ring& shots = headless_captures();
        const int first = std::max(0, frames - kept);
        ASSERT_EQ(shots.size(), static_cast<size_t>(frames - first)) << frames;
        for (int k = 0; k < frames - first; ++k) {
            // Screen n is captured at tick n + 1, when the clock moves on.
            EXPECT_EQ(screen_number(shots[static_cast<size_t>(k)]), first + k) << frames << " " << k;
            EXPECT_EQ(shots[static_cast<size_t>(k)].tick, first + k + 1) << frames << " " << k;
        }
        EXPECT_EQ(screen_number(shots.back()), frames - 1) << frames;
    }
}

TEST(headless_captures, stop_while_capturing_is_off_and_a_reset_turns_it_back_on)
{
    show_numbered_screens(5);
    headless_set_capturing(false);
    plat_video_memory()[0] = 99;
    headless_advance_ticks(1);
    ASSERT_EQ(headless_captures().size(), 5u);
    EXPECT_EQ(screen_number(headless_captures().back()), 4);

    // The screen changed while capturing was off is caught at the next pump.
    headless_set_capturing(true);
    headless_advance_ticks(1);
    ASSERT_EQ(headless_captures().size(), 6u);
    EXPECT_EQ(headless_captures().back().screen[0], 99);
    EXPECT_EQ(headless_captures().back().tick, 7);

    headless_set_capturing(false);
    show_numbered_screens(2);
    EXPECT_EQ(headless_captures().size(), 2u);
}

} // namespace
