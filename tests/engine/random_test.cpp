// The two generators and the trigonometric tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/random.h"
#include "engine/trig.h"

namespace {

struct fast_case {
    uint32_t seed;      // fast_random_seed before the call
    uint32_t result;    // with a mask of all ones
    uint32_t next_seed;
};

// Worked out from the squaring rule: lo, hi of seed^2; the low byte of lo
// takes (lo + hi) mod 256; the seed grows by that lo.
const fast_case fast_cases[] = {
    {3, 9, 12},
    {12, 144, 156},
    {156, 24336, 24492},
    // (2^16 + 3)^2 = 2^32 + 6 * 2^16 + 9: hi = 1, lo = 0x60009 -> 0x6000A.
    {65539, 0x6000A, 65539 + 0x6000A},
    // (2^32 - 1)^2 = 2^64 - 2^33 + 1: hi = 0xFFFFFFFE, lo = 1 -> 0xFF.
    {0xFFFFFFFF, 0xFF, 0xFE},
    // (2^32 - 15)^2: hi = 0xFFFFFFE2, lo = 0xE1; 0xE1 + 0xE2 = 0x1C3, the
    // carry out of the byte is lost -> 0xC3, and the seed wraps to 180.
    {0xFFFFFFF1, 0xC3, 180},
};

TEST(fast_random, follows_the_squaring_rule)
{
    for (const fast_case& c : fast_cases) {
        fast_random_seed = c.seed;
        EXPECT_EQ(fast_random(0xFFFFFFFF), c.result) << "seed " << c.seed;
        EXPECT_EQ(fast_random_seed, c.next_seed) << "seed " << c.seed;
    }
}

TEST(fast_random, mask_applies_to_the_result_not_the_seed)
{
    fast_random_seed = 12;
    EXPECT_EQ(fast_random(0x0F), 144u & 0x0F);
    EXPECT_EQ(fast_random_seed, 156u);
}

TEST(fast_random, seeding_sets_the_two_lowest_bits)
{
    fast_srand(0);
    EXPECT_EQ(fast_random_seed, 3u);
    fast_srand(4294967292u);
    EXPECT_EQ(fast_random_seed, 0xFFFFFFFFu);
    fast_srand(8);
    EXPECT_EQ(fast_random_seed, 11u);
}

TEST(fast_random, zero_is_a_fixed_point)
{
    fast_random_seed = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fast_random(0xFFFFFFFF), 0u);
    EXPECT_EQ(fast_random_seed, 0u);
}

TEST(fast_random, below_takes_the_remainder_and_never_divides_by_zero_or_less)
{
    fast_srand(0);
    EXPECT_EQ(fast_random_below(5), 9 % 5);
    EXPECT_EQ(fast_random_below(1000), 144);
    for (int16_t n : {int16_t(0), int16_t(-5), int16_t(-32768)}) {
        fast_srand(0);
        EXPECT_EQ(fast_random_below(n), 0) << n;
        EXPECT_EQ(fast_random_seed, 12u) << "one step taken for " << n;
    }
}

TEST(fast_random, unit_scales_the_low_fifteen_bits)
{
    fast_srand(0);
    EXPECT_DOUBLE_EQ(fast_random_unit(), 9 * 3.0518e-05);
    EXPECT_DOUBLE_EQ(fast_random_unit(), 144 * 3.0518e-05);
    // The largest draw stays below 1.
    EXPECT_LT(32767 * 3.0518e-05, 1.0);
}

// state = state * 0x015A4E35 + 1, result = bits 16..30.
TEST(library_random, reproduces_the_classic_sequence)
{
    struct {
        uint16_t seed;
        int16_t first[4];
    } cases[] = {
        {1, {346, 130, 10982, 1090}},
        {0, {0, 346, 130, 10982}},
        {12345, {15301, 24996, 10921, 23577}},
        {65535, {19674, 22826, 13739, 4027}},
    };
    for (const auto& c : cases) {
        library_srand(c.seed);
        for (int16_t expected : c.first)
            EXPECT_EQ(library_rand(), expected) << "seed " << c.seed;
    }
}

TEST(library_random, below_scales_with_a_truncating_division)
{
    // Draws after srand(1): 346, 130, 10982, 1090.
    library_srand(1);
    EXPECT_EQ(random_below(100), 1);  // 34600 / 32768
    EXPECT_EQ(random_below(100), 0);  // 13000 / 32768
    EXPECT_EQ(random_below(100), 33); // 1098200 / 32768 = 33.5
    library_srand(1);
    EXPECT_EQ(random_below(-10), 0);  // -3460 / 32768 truncates to 0
    EXPECT_EQ(random_below(-10), 0);
    EXPECT_EQ(random_below(-10), -3); // -109820 / 32768 = -3.35
    // The largest product still fits in 32 bits.
    library_srand(65535);
    EXPECT_EQ(random_below(32767), static_cast<int16_t>(int32_t(19674) * 32767 / 32768));
}

TEST(library_random, below_one_is_always_zero_and_negative_counts_stay_in_range)
{
    library_srand(777);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(random_below(1), 0);
    for (int i = 0; i < 2000; ++i) {
        int16_t v = random_below(-10);
        ASSERT_GE(v, -9);
        ASSERT_LE(v, 0);
    }
}

TEST(library_random, spread_draws_the_minuend_first)
{
    library_srand(1);
    // a = 346 * 100 / 32768 = 1, b = 130 * 100 / 32768 = 0.
    EXPECT_EQ(random_spread(100), 1.0);
    // a = 10982 -> 33, b = 1090 -> 3.
    EXPECT_EQ(random_spread(100), 30.0);
    library_srand(1);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(random_spread(1), 0.0);
    library_srand(1);
    random_spread(7);
    EXPECT_EQ(library_rand(), 10982) << "two draws consumed";
}

TEST(library_random, unit_uses_the_factor_above_two_to_the_minus_fifteen)
{
    library_srand(1);
    EXPECT_DOUBLE_EQ(random_unit(), static_cast<int16_t>(346 * 32767 / 32768) * 3.0518e-05);
}

TEST(parse_long, reads_like_the_library_conversion)
{
    struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"123", 123},   {"-42abc", -42}, {"  7", 7},        {"+15", 15},
        {"", 0},        {"abc", 0},      {"2147483647", 2147483647},
        // Past 32 bits the low 32 bits are kept, however long the number:
        // 12345678901234567890 = 2874452364 * 2^32 + 3944680146.
        {"4294967297", 1},
        {"12345678901234567890", -350287150},
        {"-12345678901234567890", 350287150},
        {" \t-2147483648", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_long(c.text), c.value) << '"' << c.text << '"';
}

TEST(trig_tables, accumulate_the_angle_by_addition)
{
    EXPECT_EQ(build_trig_tables(), 1);
    EXPECT_NEAR(sin_table[90], 1.0f, 1e-7);
    EXPECT_NEAR(cos_table[180], -1.0f, 1e-7);
    EXPECT_EQ(cos_table[0], 1.0f);
    EXPECT_EQ(sin_table[0], 0.0f);
    // 360 additions leave a residue, not an exact zero.
    EXPECT_NE(sin_table[360], 0.0f);
    EXPECT_LT(std::fabs(sin_table[360]), 1e-12f);
    // Whole degrees whose sines and cosines are known exactly: the summed
    // angle stays within a few parts in 10^15 of i degrees, far inside a
    // float's precision.
    struct {
        int degrees;
        float sine, cosine;
    } known[] = {{30, 0.5f, 0.8660254f}, {45, 0.70710678f, 0.70710678f}, {60, 0.8660254f, 0.5f},
                 {150, 0.5f, -0.8660254f}, {210, -0.5f, -0.8660254f}, {270, -1.0f, 0.0f},
                 {300, -0.8660254f, 0.5f}, {359, -0.017452406f, 0.9998477f}};
    for (const auto& k : known) {
        EXPECT_NEAR(sin_table[k.degrees], k.sine, 1e-7f) << k.degrees;
        EXPECT_NEAR(cos_table[k.degrees], k.cosine, 1e-7f) << k.degrees;
    }
}

} // namespace
