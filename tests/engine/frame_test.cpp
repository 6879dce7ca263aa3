#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/frame.h"
#include "engine/video.h"
#include "platform/platform.h"

namespace {

// A 320-wide buffer with room around the processed run.
struct frame_fixture : ::testing::Test {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(65540, 0);
    uint8_t* b = buffer.data();
    void SetUp() override { frame_dwords = FRAME_DWORDS_FULL; }
    void TearDown() override { frame_dwords = FRAME_DWORDS_FULL; }
    uint8_t at(int x, int y) const { return buffer[y * 320 + x]; }
    int count_of(uint8_t colour) const
    {
        int n = 0;
        for (int i = 0; i < 64000; ++i)
            n += buffer[i] == colour;
        return n;
    }
};

using fill_rect_test = frame_fixture;

TEST_F(fill_rect_test, edges_follow_the_clipping_rules)
{
    struct rect_case {
        int16_t x, y, x2, y2, w, h;
        int left, top, right, bottom; // inclusive; right < left means nothing drawn
    };
    const rect_case cases[] = {
        {10, 20, 0, 0, 5, 3, 10, 20, 14, 22},        // sizes given
        {10, 20, 15, 30, 99, 99, 10, 20, 14, 29},     // edges override sizes, exclusive
        {300, 0, 320, 2, 0, 0, 300, 0, 318, 1},       // x2 = 320 is cut to 319: ends at 318
        {-5, 0, 0, 0, 10, 1, 0, 0, 9, 0},             // negative x keeps its width from the edge
        {315, 195, 0, 0, 20, 20, 315, 195, 319, 199}, // sizes cut at the right and bottom
        {10, 10, 0, 0, 0, 5, 1, 1, 0, 0},             // zero width: nothing
        {10, 10, 5, 20, 0, 0, 1, 1, 0, 0},            // edge left of x: nothing
    };
    for (const rect_case& c : cases) {
        std::fill(buffer.begin(), buffer.end(), 0);
        fill_rect(b, c.x, c.y, c.x2, c.y2, c.w, c.h, 7);
        int expected = c.right < c.left ? 0 : (c.right - c.left + 1) * (c.bottom - c.top + 1);
        EXPECT_EQ(count_of(7), expected) << "x=" << c.x << " y=" << c.y;
        if (expected) {
            EXPECT_EQ(at(c.left, c.top), 7);
            EXPECT_EQ(at(c.right, c.bottom), 7);
        }
    }
}

using blur_disc_test = frame_fixture;

TEST_F(blur_disc_test, radius_one_touches_only_the_centre)
{
    buffer[50 * 320 + 100] = 40;
    buffer[50 * 320 + 101] = 20;
    buffer[51 * 320 + 100] = 8;
    buffer[51 * 320 + 101] = 4;
    blur_disc(b, 100, 50, 1, 0);
    EXPECT_EQ(at(100, 50), (40 + 20 + 8 + 4) >> 2);
    EXPECT_EQ(at(101, 50), 20);
    EXPECT_EQ(at(99, 50), 0);
    EXPECT_EQ(at(100, 49), 0);
}

TEST_F(blur_disc_test, both_rows_writes_the_block_and_keeps_each_bank)
{
    buffer[10 * 320 + 10] = 0x40 | 60;
    buffer[10 * 320 + 11] = 0x80 | 20;
    buffer[11 * 320 + 10] = 0xC0 | 0;
    buffer[11 * 320 + 11] = 0;
    blur_disc(b, 10, 10, 1, 1);
    EXPECT_EQ(at(10, 10), 0x40 | 20);
    EXPECT_EQ(at(11, 10), 0x80 | 20);
    EXPECT_EQ(at(10, 11), 0xC0 | 20);
    EXPECT_EQ(at(11, 11), 20);
}

TEST_F(blur_disc_test, disc_across_the_corner_stays_in_the_frame_and_measures_from_the_true_centre)
{
    std::fill(buffer.begin(), buffer.begin() + 64000, 32);
    // A disc centred off the top-left corner: of the visible pixels only
    // those strictly inside radius 5 of (-2, -2) take part; with a constant
    // intensity their value does not change, so mark the inside test by a
    // hole at (0, 0) that the blur spreads.
    buffer[0] = 0;
    blur_disc(b, -2, -2, 5, 0);
    // (0,0): dx=2, dy=2, 8 < 25 inside: mean of 0,32,32,32 = 24.
    EXPECT_EQ(at(0, 0), 24);
    // (2,2): 16+16 = 32 >= 25 outside: unchanged.
    EXPECT_EQ(at(2, 2), 32);
    // Huge radii and centres neither crash nor write outside the frame.
    blur_disc(b, 2000000000, -2000000000, 2147483647, 1);
    blur_disc(b, 160, 100, 2147483647, 1);
    for (size_t i = 64000; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0) << i;
}

TEST_F(blur_disc_test, nothing_happens_for_discs_off_screen_or_without_radius)
{
    std::fill(buffer.begin(), buffer.begin() + 64000, 9);
    buffer[100 * 320 + 100] = 50;
    blur_disc(b, 100, 100, 0, 1);
    blur_disc(b, 330, 100, 11, 1);  // cx - r = 319 > 318
    blur_disc(b, 100, -11, 10, 1);  // cy + r < 0
    EXPECT_EQ(at(100, 100), 50);
}

// The blur as its four steps read, one byte at a time, in place.
void reference_blur(uint8_t* p, int count)
{
    auto word = [p](int at) {
        return static_cast<uint32_t>(p[at]) | static_cast<uint32_t>(p[at + 1]) << 8 |
               static_cast<uint32_t>(p[at + 2]) << 16 | static_cast<uint32_t>(p[at + 3]) << 24;
    };
    for (int q = 320; q < 320 + count; ++q) {
        uint32_t s = word(q - 320) + word(q) + word(q + 320) + word(q + 640);
        s = (s & 0xFCFCFCFCu) >> 2;
        uint32_t bytes = (s & 0xFF) + (s >> 8 & 0xFF) + (s >> 16 & 0xFF) + (s >> 24);
        p[q] = static_cast<uint8_t>((bytes & 0xFF) >> 2);
    }
}

using blur_frame_test = frame_fixture;

TEST_F(blur_frame_test, constant_intensity_stays_constant)
{
    for (uint8_t v : {0, 1, 37, 63}) {
        std::fill(buffer.begin(), buffer.end(), v);
        blur_frame(b);
        for (int i = 320; i < 320 + 4 * 16000 - 1280; ++i)
            ASSERT_EQ(buffer[i], v) << "v=" << int(v) << " at " << i;
    }
}

TEST_F(blur_frame_test, matches_the_byte_by_byte_definition_with_banks_and_every_extent)
{
    for (uint16_t dwords : {FRAME_DWORDS_FULL, FRAME_DWORDS_VIEW, FRAME_DWORDS_MAPS, uint16_t(330)}) {
        frame_dwords = dwords;
        std::vector<uint8_t> expected(65540);
        uint32_t seed = 12345;
        for (auto& v : buffer) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<uint8_t>(seed >> 16);
        }
        expected = buffer;
        reference_blur(expected.data(), 4 * dwords - 1280);
        blur_frame(b);
        ASSERT_EQ(buffer, expected) << "frame_dwords " << dwords;
    }
}

TEST_F(blur_frame_test, low_intensities_give_the_mean_of_the_block_above_left)
{
    // One bright pixel at (10, 10): pixel (9, 10) covers columns 9..12 and rows 9..12
    // (with row 9 already blurred, which is still 0 there): (0 + 60/4... )
    buffer[10 * 320 + 10] = 60;
    blur_frame(b);
    // The column sums of (9,10)'s block: column 10 holds 60 -> 60/4 = 15; the
    // sum 15 / 4 = 3.
    EXPECT_EQ(at(9, 10), 3);
    EXPECT_EQ(at(10, 10), 3);
    // Row 9 sees rows 8..11: the pixel is in it as well.
    EXPECT_EQ(at(10, 9), 3);
    // (11,10) covers columns 11..14: the pixel is not in it.
    EXPECT_EQ(at(11, 10), 0);
}

TEST_F(frame_fixture, darken_beyond_63_clears_the_run_and_the_banks)
{
    // As the main loop in space uses it: from row 9, over the view's extent.
    frame_dwords = FRAME_DWORDS_VIEW;
    std::fill(buffer.begin(), buffer.end(), 0xFF);
    darken_frame(b, 180, 64);
    int start = 180 * 16, end = start + 4 * FRAME_DWORDS_VIEW - 320;
    EXPECT_EQ(buffer[start - 1], 0xFF);
    for (int i = start; i < end; ++i)
        ASSERT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(buffer[end], 0xFF);
}

TEST_F(frame_fixture, darken_lowers_the_intensity_and_drops_the_bank)
{
    frame_dwords = FRAME_DWORDS_VIEW;
    buffer[180 * 16] = 0x80 | 30;
    buffer[180 * 16 + 1] = 5;
    darken_frame(b, 180, 8);
    EXPECT_EQ(buffer[180 * 16], 22);
    EXPECT_EQ(buffer[180 * 16 + 1], 0);
}

TEST_F(frame_fixture, tint_with_bank_zero_keeps_only_the_intensities)
{
    for (int i = 0; i < 64000; ++i)
        buffer[i] = static_cast<uint8_t>(i);
    tint_frame(b, 0);
    for (int i = 0; i < 64000; ++i)
        ASSERT_EQ(buffer[i], i & 63);
    tint_frame(b, 0x80);
    EXPECT_EQ(buffer[65], 0x80 | 1);
}

TEST_F(frame_fixture, smooth_shift_up_takes_the_bank_below_and_the_mean_of_the_block_below)
{
    // Pixel (5, 10) takes from rows 11 and 12, columns 5 and 6.
    buffer[11 * 320 + 5] = 0x40 | 10;
    buffer[11 * 320 + 6] = 0xC0 | 20;
    buffer[12 * 320 + 5] = 30;
    buffer[12 * 320 + 6] = 0x80 | 40;
    frame_dwords = FRAME_DWORDS_VIEW;
    smooth_shift_up(b, 200);
    EXPECT_EQ(at(5, 10), 0x40 | ((10 + 20 + 30 + 40) >> 2));
    // (6, 10) sees 20, 0, 40, 0 and the bank of (6, 11).
    EXPECT_EQ(at(6, 10), 0xC0 | 15);
    // Rows above the start are untouched.
    EXPECT_EQ(at(5, 9), 0);
}

TEST_F(frame_fixture, copy_and_clear_cover_exactly_four_bytes_per_dword)
{
    frame_dwords = FRAME_DWORDS_VIEW;
    clear_frame(b, 9);
    EXPECT_EQ(count_of(9), 4 * FRAME_DWORDS_VIEW);
    EXPECT_EQ(at(319, 181), 9);
    EXPECT_EQ(at(0, 182), 0);
    std::vector<uint8_t> copy(65540, 1);
    copy_frame(copy.data(), b);
    EXPECT_EQ(copy[4 * FRAME_DWORDS_VIEW - 1], 9);
    EXPECT_EQ(copy[4 * FRAME_DWORDS_VIEW], 1);
}

TEST(video_memory, holds_a_whole_segment_so_the_stamping_extent_stays_off_the_palette)
{
    set_graphics_mode();
    const std::vector<uint8_t> dac(plat_dac(), plat_dac() + 768);
    // 16200 dwords, the extent used while maps are stamped: 64800 bytes.
    frame_dwords = 16200;
    clear_frame(video_memory, 0x5A);
    frame_dwords = FRAME_DWORDS_FULL;
    EXPECT_EQ(video_memory[64799], 0x5A);
    EXPECT_EQ(std::vector<uint8_t>(plat_dac(), plat_dac() + 768), dac);
    // The rest of the segment is there to be written.
    video_memory[65535] = 1;
    EXPECT_EQ(video_memory[65535], 1);
}

TEST(row_table, rows_are_320_bytes_apart)
{
    init_row_table();
    EXPECT_EQ(frame_row_offset[0], 0);
    EXPECT_EQ(frame_row_offset[1], 320);
    EXPECT_EQ(frame_row_offset[199], 63680);
}

} // namespace
