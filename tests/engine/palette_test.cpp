/*
 * Tests the palette routines against the headless platform. set_palette_range scales each source
 * byte by a per-channel factor, value times factor over 63, truncated and capped at 63, and writes
 * the result into palette_shadow at three bytes per entry. It then uploads every entry from 0 to
 * the end of the range, unless no_draw_mode is set. Ramps, tinted factors, cross-fade steps and
 * the grey ramp are checked with worked numbers against the same shadow and upload record.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/palette.h"
#include "platform/headless.h"

namespace {

struct palette_fixture : ::testing::Test {
    void SetUp() override
    {
        // Clears the recorded uploads so each test can count the ones its own calls add.
        headless_reset();
        // A zeroed shadow makes entries that a call leaves alone read 0, as the check on entry 4
        // below relies on.
        std::memset(palette_shadow, 0, sizeof palette_shadow);
        no_draw_mode = 0;
    }
    // Clears the flag again even if a test fails while it is set, so later tests still see
    // uploads.
    void TearDown() override { no_draw_mode = 0; }
    // Each of the 768 bytes is i % 64, so every value lies in 0..63 and factor 63 must reproduce
    // it exactly.
    static std::array<uint8_t, 768> pattern()
    {
        std::array<uint8_t, 768> p;
        for (int i = 0; i < 768; ++i)
            p[i] = static_cast<uint8_t>(i % 64);
        return p;
    }
};

TEST_F(palette_fixture, factor_63_loads_unchanged_and_factor_0_loads_black)
{
    auto source = pattern();
    set_palette_range(source.data(), 0, 256, 63, 63, 63);
    EXPECT_EQ(0, std::memcmp(palette_shadow, source.data(), 768));
    EXPECT_EQ(0, std::memcmp(plat_dac(), source.data(), 768));
    set_palette_range(source.data(), 0, 256, 0, 0, 0);
    for (uint8_t v : palette_shadow)
        ASSERT_EQ(v, 0);
}

TEST_F(palette_fixture, channel_factors_scale_with_a_truncating_division_and_cap_at_63)
{
    const uint8_t source[3] = {40, 40, 63};
    // First entry 5, count 1: only shadow bytes 15..17 are written, with red 16, green 100 and
    // blue 64.
    set_palette_range(source, 5, 1, 16, 100, 64);
    EXPECT_EQ(palette_shadow[15], 40 * 16 / 63);  // 10
    EXPECT_EQ(palette_shadow[16], 63);            // 4000 / 63 = 63.49 -> 63
    EXPECT_EQ(palette_shadow[17], 63);            // 63 * 64 / 63 = 64 -> capped
    EXPECT_EQ(palette_shadow[17 - 3], 0);         // entry 4 untouched
}

TEST_F(palette_fixture, the_product_of_two_bytes_is_taken_in_sixteen_unsigned_bits)
{
    // Bytes above 63 from a careless source, with the largest factors: the
    // products need all sixteen bits, read without a sign (a signed 16-bit
    // product would turn 200 * 200 = 40000 negative, an 8-bit one would
    // keep 40000 mod 256 = 64 and give 1).
    const uint8_t source[6] = {200, 255, 3, 255, 63, 1};
    set_palette_range(source, 0, 2, 200, 255, 200);
    EXPECT_EQ(palette_shadow[0], 63);           // 40000 / 63 = 634 -> 63
    EXPECT_EQ(palette_shadow[1], 63);           // 65025 / 63 = 1032 -> 63
    EXPECT_EQ(palette_shadow[2], 600 / 63);     // 9
    EXPECT_EQ(palette_shadow[3], 63);           // 255 * 200 = 51000 / 63 = 809 -> 63
    EXPECT_EQ(palette_shadow[4], 63);           // 63 * 255 / 63 = 255 -> 63
    EXPECT_EQ(palette_shadow[5], 200 / 63);     // 3
}

TEST_F(palette_fixture, a_range_uploads_every_entry_below_it_too)
{
    auto low = pattern();
    set_palette_range(low.data(), 0, 64, 63, 63, 63);
    std::array<uint8_t, 192> high;
    high.fill(33);
    size_t uploads = headless_dac_uploads().size();
    // Writes entries 64..127. The upload still covers entries 0..127, 384 bytes, and its first 192
    // come from the earlier call.
    set_palette_range(high.data(), 64, 64, 63, 63, 63);
    ASSERT_EQ(headless_dac_uploads().size(), uploads + 1);
    const auto& sent = headless_dac_uploads().back();
    ASSERT_EQ(sent.size(), 3u * 128);
    EXPECT_EQ(0, std::memcmp(sent.data(), low.data(), 192));
    EXPECT_EQ(sent[192], 33);
    EXPECT_EQ(sent[383], 33);
}

TEST_F(palette_fixture, no_draw_mode_writes_the_shadow_but_not_the_dac)
{
    auto source = pattern();
    // With the flag set, the shadow is still written but no upload is recorded.
    no_draw_mode = 1;
    size_t uploads = headless_dac_uploads().size();
    set_palette_range(source.data(), 0, 256, 63, 63, 63);
    EXPECT_EQ(headless_dac_uploads().size(), uploads);
    EXPECT_EQ(palette_shadow[100], source[100]);
}

TEST_F(palette_fixture, the_shadow_reloads_itself_with_factor_64)
{
    auto source = pattern();
    set_palette_range(source.data(), 0, 256, 63, 63, 63);
    // The shadow serves as its own source. For v = 62, 62 * 64 / 63 = 62.98 truncates to 62, and
    // 63 gives 64, capped back to 63.
    set_palette_range(palette_shadow, 0, 256, 64, 64, 64);
    // v * 64 / 63 is v for v < 63 and caps at 63.
    EXPECT_EQ(0, std::memcmp(palette_shadow, source.data(), 768));
}

TEST_F(palette_fixture, ramp_stores_truncated_running_values_and_never_the_end_colour)
{
    std::array<uint8_t, 768> target{};
    // Entries 10..13 run from start (0, 63.9, -0.5) towards end (8, 63.9, -0.5) in four equal
    // steps of 2 for red. Each stored value is truncated and clamped to 0..63, and entry 14 stays
    // 0.
    palette_ramp(target.data(), 10, 4, 0.0f, 63.9f, -0.5f, 8.0f, 63.9f, -0.5f);
    // red: 0, 2, 4, 6 (the end value 8 is never stored)
    const uint8_t red[4] = {0, 2, 4, 6};
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(target[3 * (10 + e)], red[e]) << e;
        EXPECT_EQ(target[3 * (10 + e) + 1], 63) << e;  // 63.9 -> 63
        EXPECT_EQ(target[3 * (10 + e) + 2], 0) << e;   // -0.5 -> 0
    }
    EXPECT_EQ(target[3 * 14], 0);
    std::array<uint8_t, 768> one{};
    // With a count of 1 only the start colour is stored, and 64 is capped to 63.
    palette_ramp(one.data(), 0, 1, 64.0f, 5.0f, 7.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(one[0], 63);
    EXPECT_EQ(one[1], 5);
    EXPECT_EQ(one[2], 7);
    EXPECT_EQ(one[3], 0);
}

TEST_F(palette_fixture, tinted_factors_follow_the_brightness)
{
    // Source value 63 in every channel shows the factor itself (capped at 63
    // in the result): value = 63 * factor / 63.
    const uint8_t source[3] = {63, 63, 63};
    const uint8_t half[3] = {32, 32, 32};
    // brightness 113, factor 63: factor 113 -> 32 * 113 / 63 = 57
    set_palette_tinted(half, 0, 1, 63, 63, 63, 113);
    // The brightness scales the factor before it is applied: 63 * 113 / 63 = 113, then 32 * 113 /
    // 63 = 57.
    EXPECT_EQ(palette_shadow[0], 32 * 113 / 63);
    // brightness 13, factor 63: factor 13 -> 63 * 13 / 63 = 13
    set_palette_tinted(source, 0, 1, 63, 63, 63, 13);
    EXPECT_EQ(palette_shadow[0], 13);
    // factor 127 at brightness 113: 127*113/63 = 227.7 -> capped at 127;
    // 32 * 127 / 63 = 64 -> 63
    set_palette_tinted(half, 0, 1, 127, 20, 63, 113);
    EXPECT_EQ(palette_shadow[0], 63);
    // factor 20 at 113: trunc(20/63 * 113/63 * 63) = trunc(35.87) = 35; 32*35/63 = 17
    EXPECT_EQ(palette_shadow[1], 32 * 35 / 63);
    // brightness 63: factors used unchanged
    set_palette_tinted(half, 0, 1, 100, 100, 100, 63);
    EXPECT_EQ(palette_shadow[0], 32 * 100 / 63);
}

TEST_F(palette_fixture, cross_fade_runs_from_the_first_palette_to_the_second)
{
    std::array<uint8_t, 6> from = {0, 10, 20, 63, 5, 5};
    std::array<uint8_t, 6> to = {63, 10, 40, 0, 5, 6};
    // weight 0: the from palette, next weight 1
    EXPECT_EQ(blend_palette_step(from.data(), to.data(), 2, 2, 0, 63), 1);
    EXPECT_EQ(0, std::memcmp(palette_shadow + 6, from.data(), 6));
    // As in set_palette_range, the upload starts at entry 0, so it holds four entries for a range
    // ending at entry 3.
    EXPECT_EQ(headless_dac_uploads().back().size(), 3u * 4);
    // weight 512: (63*512 + 0*512) >> 10 = 31; (40*512 + 20*512) >> 10 = 30
    EXPECT_EQ(blend_palette_step(from.data(), to.data(), 2, 2, 512, 63), 513);
    EXPECT_EQ(palette_shadow[6], 31);
    EXPECT_EQ(palette_shadow[8], 30);
    // Byte 9 blends from 63 to 0: (63 * 512 + 0 * 512) >> 10 = 31.
    EXPECT_EQ(palette_shadow[9], 31);
    // weight 1024: the to palette, and the end
    EXPECT_EQ(blend_palette_step(from.data(), to.data(), 2, 2, 1024, 63), -1);
    EXPECT_EQ(0, std::memcmp(palette_shadow + 6, to.data(), 6));
    // brightness scales every value: 63 * 100 / 63 = 100 -> 63; 40 * 100 / 63 = 63
    blend_palette_step(from.data(), to.data(), 0, 2, 1024, 100);
    EXPECT_EQ(palette_shadow[0], 63);
    EXPECT_EQ(palette_shadow[1], 10 * 100 / 63);
    blend_palette_step(from.data(), to.data(), 0, 2, 1024, 13);
    EXPECT_EQ(palette_shadow[2], 40 * 13 / 63);
}

TEST_F(palette_fixture, identical_palettes_end_the_fade_without_touching_the_dac)
{
    std::array<uint8_t, 6> same = {10, 20, 30, 40, 50, 60};
    size_t uploads = headless_dac_uploads().size();
    // When both palettes are identical the step returns -1 at once, even at weight 300, and
    // records no upload.
    EXPECT_EQ(blend_palette_step(same.data(), same.data(), 0, 2, 300, 126), -1);
    EXPECT_EQ(headless_dac_uploads().size(), uploads);
    // The shadow still receives the scaled palette: 10 * 126 / 63 = 20, 40 * 2 -> 63.
    EXPECT_EQ(palette_shadow[0], 20);
    EXPECT_EQ(palette_shadow[3], 63);
}

TEST(grey_ramp, holds_64_greys)
{
    // The checks read red of entry 0, blue of entry 37 and red of entry 63, each equal to its
    // entry number.
    EXPECT_EQ(grey_ramp[0], 0);
    EXPECT_EQ(grey_ramp[3 * 37 + 2], 37);
    EXPECT_EQ(grey_ramp[3 * 63], 63);
}

} // namespace
