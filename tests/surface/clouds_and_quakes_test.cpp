// The sky map's clouds (the overcast noise of its 16-bit squaring sequence
// and the soft blobs) and one frame of an earthquake.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/frame.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "flight/planets_view.h"
#include "galaxy/map_stamps.h"
#include "surface/clouds.h"
#include "surface/earthquake.h"
#include "surface_fixture.h"

namespace {

struct clouds_test : surface_maps_test {
    void SetUp() override
    {
        surface_maps_test::SetUp();
        frame_dwords = FRAME_DWORDS_VIEW;
        landing_map_value = 0;
    }
    static std::vector<uint8_t> sky() { return std::vector<uint8_t>(aux_map, aux_map + SKY_MAP_CELLS); }
    // Whatever lies behind the sky map: the padding and the next buffer.
    static void junk_behind_the_sky()
    {
        for (int k = 0; k < 96; ++k)
            aux_map[SKY_MAP_CELLS + k] = static_cast<uint8_t>(0xA5 ^ (k * 37));
    }
};

// The noise read a second way: the word sign-extended, squared in 64 bits
// (a square is never negative), its two low 16-bit halves added.
std::vector<uint8_t> raw_noise(uint16_t v)
{
    std::vector<uint8_t> out(SKY_MAP_CELLS);
    uint32_t word = v;
    for (int32_t k = 0; k < SKY_MAP_CELLS; ++k) {
        word = (word + static_cast<uint32_t>(SKY_MAP_CELLS - k)) % 65536;
        int64_t s = word >= 32768 ? static_cast<int64_t>(word) - 65536 : word;
        int64_t square = s * s;
        word = static_cast<uint32_t>(((square % 65536) + ((square / 65536) % 65536)) % 65536);
        out[k] = static_cast<uint8_t>(word % 64);
    }
    return out;
}

TEST_F(clouds_test, cloud_noise_is_the_squaring_sequence_smoothed_as_drawn)
{
    int blurred = 0, smoothed = 0;
    for (uint16_t seed : {1u, 77u, 900u, 5000u, 12345u, 40000u}) {
        SCOPED_TRACE(seed);
        std::memset(aux_map, 30, SKY_MAP_CELLS);
        library_srand(seed);
        make_cloud_noise();
        EXPECT_EQ(frame_dwords, FRAME_DWORDS_VIEW);

        reference_draws ref(seed);
        std::vector<uint8_t> expected = raw_noise(static_cast<uint16_t>(ref.below(10000)));
        // The smoothers over the whole map (16200 words), on a copy.
        frame_dwords = FRAME_DWORDS_MAPS;
        map_smooth_2x2(expected.data());
        if (ref.below(2) != 0) {
            map_smooth_4x4(expected.data());
            ++smoothed;
        }
        if (ref.below(3) != 0) {
            blur_frame(expected.data());
            ++blurred;
        }
        frame_dwords = FRAME_DWORDS_VIEW;
        EXPECT_EQ(library_random_state, ref.state);
        EXPECT_TRUE(sky() == expected);
    }
    // Both optional passes were met, and missed.
    EXPECT_GT(smoothed, 0);
    EXPECT_LT(smoothed, 6);
    EXPECT_GT(blurred, 0);
    EXPECT_LT(blurred, 6);
}

TEST_F(clouds_test, the_squaring_sequence_starts_as_worked_by_hand)
{
    // Seed 1: the library state becomes 0x015A4E36, draw 0x015A = 346,
    // R(10000) = 346 x 10000 / 32768 = 105. Then c = 64800: 105 + 64800 =
    // 64905 = -631 signed; 631^2 = 398161 = 0x61351: 0x1351 + 0x6 =
    // 0x1357, & 63 = 0x17 = 23. c = 64799: 0x1357 + 64799 = 69750 - 65536
    // = 4214; 4214^2 = 17757796 = 0x10EF664: 0xF664 + 0x10E = 0xF772, & 63
    // = 0x32 = 50.
    const std::vector<uint8_t> raw = raw_noise(105);
    EXPECT_EQ(raw[0], 23);
    EXPECT_EQ(raw[1], 50);
    reference_draws ref(1);
    EXPECT_EQ(ref.below(10000), 105);
}

TEST_F(clouds_test, bytes_behind_the_sky_map_change_no_cloud)
{
    for (int blobs : {0, 1}) {
        std::vector<uint8_t> results[2];
        for (int junk : {0, 1}) {
            allocate_engine_buffers();
            if (junk)
                junk_behind_the_sky();
            std::memset(aux_map, 20, SKY_MAP_CELLS);
            library_srand(4321);
            if (blobs)
                add_cloud_blobs(40, 3);
            else
                make_cloud_noise();
            results[junk] = sky();
        }
        EXPECT_TRUE(results[0] == results[1]) << blobs;
    }
}

TEST_F(clouds_test, no_blob_still_smooths_the_sky)
{
    std::memset(aux_map, 10, SKY_MAP_CELLS);
    aux_map[90 * 360 + 180] = 63;
    std::vector<uint8_t> expected = sky();
    frame_dwords = FRAME_DWORDS_MAPS;
    map_smooth_4x4(expected.data());
    map_smooth_4x4(expected.data());
    frame_dwords = FRAME_DWORDS_VIEW;

    library_srand(99);
    add_cloud_blobs(0, 2);
    // R(0) is drawn (and gives 0 blobs); two passes of the 4x4 smoother.
    reference_draws ref(99);
    ref.skip(1);
    EXPECT_EQ(library_random_state, ref.state);
    EXPECT_TRUE(sky() == expected);
    EXPECT_EQ(frame_dwords, FRAME_DWORDS_VIEW);
}

// One blob read from the text: an ellipse twice as wide as high around
// (lon, row), each cell raised by 64 x 1.4142 over its distance from the
// corner (-a, -a), at most 63, addressed linearly.
void expected_blob(std::vector<uint8_t>& map, int32_t lon, int32_t a, int32_t row)
{
    for (int32_t dy = -a; dy < a; ++dy)
        for (int32_t dx = -2 * a; dx < 2 * a; ++dx) {
            if (!(std::sqrt(0.2 * (dx * dx) + (dy * dy)) < a))
                continue;
            int32_t i = dx + lon + (dy + row) * 360;
            ASSERT_GE(i, 0);
            if (i >= SKY_MAP_CELLS)
                continue;
            int32_t ex = a + dx, ey = a + dy;
            double v = map[i] + 64 * 1.4142 / std::sqrt(static_cast<double>(ex * ex + ey * ey));
            map[i] = static_cast<uint8_t>(v > 63 ? 63 : std::floor(v));
        }
}

TEST_F(clouds_test, blobs_brighten_toward_their_corner_and_run_on_into_the_next_row)
{
    // Seeds whose first draw R(2 + map value 0) gives one blob; among them
    // one far enough right that the blob spills past column 359.
    int tried = 0, spilled = 0;
    for (uint16_t seed = 1; seed < 3000 && tried < 12; ++seed) {
        reference_draws ref(seed);
        if (ref.below(2) != 1)
            continue;
        const int32_t lon = ref.below(360);
        const int32_t a = ref.below(25) + 5;
        const int32_t row = ref.below(50) + 25 + a;
        if (tried >= 6 && lon + 2 * a <= 360)
            continue;
        ++tried;
        if (lon + 2 * a > 360)
            ++spilled;
        SCOPED_TRACE(seed);
        std::memset(aux_map, 40, SKY_MAP_CELLS);
        std::vector<uint8_t> expected = sky();
        expected_blob(expected, lon, a, row);
        library_srand(seed);
        add_cloud_blobs(2, 0);
        EXPECT_EQ(library_random_state, ref.state);
        EXPECT_TRUE(sky() == expected);
        // The corner side of the blob is the brightest.
        EXPECT_GE(aux_map[(row - a + 1) * 360 + lon - a + 1], aux_map[(row + a - 1) * 360 + lon + a - 1]);
    }
    EXPECT_EQ(tried, 12);
    EXPECT_GT(spilled, 0);
}

struct quake_test : surface_maps_test {
    void SetUp() override
    {
        surface_maps_test::SetUp();
        observer_x = observer_z = 1638400; // the corner of cell (100, 100)
        observer_yaw = 10;
        observer_pitch = -5;
    }
    // Heights rise (bytes grow) with the column by k per cell: the ground
    // is one plane, byte 120 + k (i - 100).
    static void slope(int k)
    {
        for (int j = 0; j < 200; ++j)
            for (int i = 0; i < 200; ++i)
                cell(i, j) = static_cast<uint8_t>(120 + k * (i - 100));
    }
};

TEST_F(quake_test, a_quake_shakes_the_view_and_pushes_less_uphill_and_more_downhill)
{
    enum class ground { flat, uphill, downhill };
    const ground cases[] = {ground::flat, ground::uphill, ground::downhill};
    for (ground g : cases) {
        for (uint16_t seed : {11u, 500u, 7777u}) {
            SCOPED_TRACE(testing::Message() << int(g) << " seed " << seed);
            reference_draws ref(seed);
            const int32_t yaw_up = ref.below(200), yaw_down = ref.below(200);
            const int32_t pitch_up = ref.below(100), pitch_down = ref.below(100);
            const int32_t dx = ref.below(1000) - 500, dz = ref.below(1000) - 500;
            if (dx == 0)
                continue;
            const int sign = dx > 0 ? 1 : -1;
            int k = 0;
            if (g == ground::uphill)
                k = sign;
            else if (g == ground::downhill)
                k = -sign;
            SetUp();
            slope(k);
            library_srand(seed);
            int16_t frames = 5;
            quake_step(&frames);
            EXPECT_EQ(frames, 4);
            EXPECT_NEAR(observer_yaw, 10 + yaw_up / 100.0 - yaw_down / 100.0, 1e-4);
            EXPECT_NEAR(observer_pitch, -5 + pitch_up / 100.0 - pitch_down / 100.0, 1e-4);
            // h = -2048 (120 + k x / 16384) near the corner: the step
            // changes the height by -k dx / 8.
            const double h0 = -2048.0 * 120;
            const double h1 = -2048.0 * (120 + k * dx / 16384.0);
            double ex = dx, ez = dz;
            if (g == ground::uphill) {
                ex = dx / (h0 - h1);
                ez = dz / (h0 - h1);
                // Divided by |dx| / 8: at most 8 units across the slope.
                EXPECT_NEAR(std::fabs(ex), 8, 1e-3);
            } else if (g == ground::downhill) {
                ex = dx * (h1 / h0);
                ez = dz * (h1 / h0);
            }
            // Positions are 32-bit floats, 0.125 apart out here.
            EXPECT_NEAR(observer_x, 1638400 + ex, 0.07);
            EXPECT_NEAR(observer_z, 1638400 + ez, 0.07);
        }
    }
}

} // namespace
