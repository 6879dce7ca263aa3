#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/arena.h"
#include "support/game_buffers.h"
#include "engine/frame.h"
#include "engine/random.h"
#include "galaxy/map_stamps.h"

namespace {

// The map and cloud layer in their arena blocks, everything zero, the
// generator's frame_dwords.
struct stamp_fixture : ::testing::Test {
    void SetUp() override
    {
        allocate_engine_buffers();
        frame_dwords = FRAME_DWORDS_MAPS;
        library_srand(1234);
    }
    void TearDown() override { frame_dwords = FRAME_DWORDS_FULL; }
    static uint8_t& cell(int row, int column) { return planet_map[row * 360 + column]; }
    static uint8_t& cloud(int index) { return grid_b[index]; }
    static int changed_cells(uint8_t background)
    {
        int n = 0;
        for (int i = 0; i < MAP_CELLS; ++i)
            n += planet_map[i] != background;
        return n;
    }
};

// The library generator's state after n more draws from a given state.
uint32_t state_after(uint32_t state, int n)
{
    for (int i = 0; i < n; ++i)
        state = state * 0x015A4E35u + 1u;
    return state;
}

// Whether sin of the 4-degree angle summed 45 times (nominally 180 degrees)
// comes out negative: the one direction whose row is a rounding matter.
bool half_turn_sine_negative()
{
    float step = static_cast<float>(4.0 * std::numbers::pi / 180.0);
    float a = 0;
    for (int k = 0; k < 45; ++k)
        a += step;
    return std::sin(static_cast<double>(a)) < 0;
}

using map_add_capped_test = stamp_fixture;

TEST_F(map_add_capped_test, adds_in_eight_bits_and_caps_at_62)
{
    struct add_case {
        uint8_t before;
        int16_t v;
        uint8_t after;
    };
    const add_case cases[] = {
        {10, 5, 15}, {60, 5, 62}, {61, 1, 62}, {0, 62, 62}, {62, 0, 62}, {250, 10, 4}, // 260 wraps to 4
    };
    for (const add_case& c : cases) {
        cell(3, 3) = c.before;
        map_add_capped(3 * 360 + 3, c.v);
        EXPECT_EQ(cell(3, 3), c.after) << int(c.before) << " + " << c.v;
    }
}

using map_disc_test = stamp_fixture;

TEST_F(map_disc_test, points_past_column_359_spill_into_the_next_row)
{
    // Radius 1 around (row 5, column 359): direction 0 lands on column 360,
    // which is column 0 of row 6; 4..88 degrees on (5, 359), 92..176 on
    // (5, 358), 184..268 on (4, 358), 272..356 on (4, 359), and 180 degrees
    // on column 358 of row 5 or 4.
    map_disc(359, 5, 2, 2);
    int half = half_turn_sine_negative() ? 1 : 0;
    EXPECT_EQ(cell(6, 0), 2);
    EXPECT_EQ(cell(5, 0), 0); // nothing wraps back to the row's own start
    EXPECT_EQ(cell(5, 359), 44);
    EXPECT_EQ(cell(5, 358), 44 + 2 * (1 - half));
    EXPECT_EQ(cell(4, 358), 44 + 2 * half);
    EXPECT_EQ(cell(4, 359), 44);
    EXPECT_EQ(changed_cells(0), 5);
}

TEST_F(map_disc_test, ring_cells_cap_at_62)
{
    map_disc(359, 5, 2, 30);
    EXPECT_EQ(cell(5, 359), 62);
    EXPECT_EQ(cell(6, 0), 30);
}

TEST_F(map_disc_test, a_negative_centre_column_truncates_toward_zero_and_spills_back)
{
    // Radius 1 around (row 10, column -1). Coordinates truncate toward
    // zero: 0..88 degrees give column trunc(-1 + cos) = 0 of row 10 (23
    // directions); 92..176 column -1 of row 10, which is (9, 359); 184..268
    // column -1 of row 9, which is (8, 359); 272..356 (9, 0).
    map_disc(-1, 10, 2, 1);
    int half = half_turn_sine_negative() ? 1 : 0;
    EXPECT_EQ(cell(10, 0), 23);
    EXPECT_EQ(cell(9, 359), 22 + 1 - half);
    EXPECT_EQ(cell(8, 359), 22 + half);
    EXPECT_EQ(cell(9, 0), 22);
    EXPECT_EQ(cell(10, 359), 0);
    EXPECT_EQ(changed_cells(0), 4);
}

using map_halo_test = stamp_fixture;

TEST_F(map_halo_test, a_value_below_half_the_radius_adds_nothing_at_the_outer_radii)
{
    // R = 10, v = 2: radii 5..9 add 2, 1, 0, 0, 0. Along row 50 to the
    // right of column 100: (50, 105) gets 2 from radius 5 at 0 degrees and
    // 1 each from radius 6 at 4 and 8 degrees; (50, 106) gets 1 from radius
    // 6 at 0 degrees (radius 7 reaches it at 4 and 8 degrees with 0);
    // (50, 107) is reached only by radius 7 at 0 degrees, adding 0.
    map_halo(100, 50, 10, 2);
    EXPECT_EQ(cell(50, 105), 4);
    EXPECT_EQ(cell(50, 106), 1);
    EXPECT_EQ(cell(50, 107), 0);
    EXPECT_EQ(cell(50, 108), 0);
    EXPECT_EQ(cell(50, 104), 4);  // radius 5 at 4 and 8 degrees
    EXPECT_EQ(cell(50, 103), 0);  // inside R/2
}

using map_crater_test = stamp_fixture;

TEST_F(map_crater_test, the_rim_at_column_359_darkens_the_first_cell_of_the_next_row)
{
    std::memset(planet_map, 40, MAP_CELLS);
    uint32_t state = library_random_state;
    map_crater(357, 10, 3, 0, 0);
    // Radius 2 at 0 degrees is (10, 359): the rim; the cell after it is
    // column 0 of row 11. The rims of 4..28 degrees lie on (10, 358) and
    // mark (10, 359) as the cell after theirs.
    EXPECT_EQ(cell(11, 0), 1);
    EXPECT_EQ(cell(10, 0), 40);
    EXPECT_EQ(cell(10, 358), 62);
    EXPECT_EQ(cell(10, 359), 1);
    EXPECT_EQ(library_random_state, state); // no halo chance, no draws
}

TEST_F(map_crater_test, rays_are_drawn_only_when_they_fit_between_rows_1_and_178)
{
    struct ray_case {
        int cy;
        bool rays;
    };
    // R = 3: ray length 6 or 9. Row 5 cannot hold either, row 100 both.
    const ray_case cases[] = {{5, false}, {100, true}, {174, false}};
    for (const ray_case& c : cases) {
        std::memset(planet_map, 0, MAP_CELLS);
        uint32_t state = library_random_state;
        // A chance of 1 always rays: two draws per direction.
        map_crater(200, c.cy, 3, 0, 1);
        EXPECT_EQ(library_random_state, state_after(state, 180)) << c.cy;
        // (cy, 204) lies on the rays of 4 and 8 degrees (radius 5) and on
        // the one of 0 degrees (radius 4): +R three times.
        EXPECT_EQ(cell(c.cy, 204), c.rays ? 9 : 0) << c.cy;
    }
}

TEST_F(map_crater_test, the_bowl_darkens_by_radius_shifted)
{
    std::memset(planet_map, 40, MAP_CELLS);
    // Shift 1: radius r takes away r >> 1.
    map_crater(100, 50, 6, 1, 0);
    // The rim of 0 degrees (50, 105) is marked 1 again by the rims of 4 and
    // 8 degrees on (50, 104).
    EXPECT_EQ(cell(50, 104), 62);
    EXPECT_EQ(cell(50, 105), 1);
    EXPECT_EQ(cell(50, 106), 1);
    // (50, 103): radius 3 at 0 degrees (-1) and radius 4 at 4, 8 and 12
    // degrees (-2 each; 4 cos 12 = 3.91, 4 sin 12 = 0.83).
    EXPECT_EQ(cell(50, 103), 33);
}

using map_crater_field_test = stamp_fixture;

TEST_F(map_crater_field_test, draws_its_parameters_in_order_before_each_crater)
{
    // Radii are drawn from n + 1 - i + 2 down, taken 10 lower while above
    // 20; a crater above radius 15 is followed by a 2x2 smoothing. With 40
    // craters the radii 15 and 16 (both sides of that threshold) and radii
    // above 20 all come up.
    int sizes_15 = 0, sizes_16 = 0, reduced = 0;
    for (int16_t n : {int16_t(3), int16_t(40)}) {
        std::memset(planet_map, 0, MAP_CELLS);
        library_srand(777);
        map_crater_field(n);
        std::vector<uint8_t> field(planet_map, planet_map + MAP_CELLS);
        uint32_t state = library_random_state;

        // The same by hand: shift, chance, then per crater column, size, row.
        std::memset(planet_map, 0, MAP_CELLS);
        library_srand(777);
        int16_t shift = random_below(3);
        int16_t chance = static_cast<int16_t>(random_below(3) * 2);
        for (int16_t i = 0; i < n; ++i) {
            int16_t cx = random_below(360);
            int16_t size = random_below(static_cast<int16_t>(n + 1 - i));
            int32_t r = size + 2;
            reduced += r > 20;
            while (r > 20)
                r -= 10;
            sizes_15 += r == 15;
            sizes_16 += r == 16;
            int16_t row = random_below(static_cast<int16_t>(178 - 2 * r));
            map_crater(cx, row + r, r, shift, chance);
            if (r > 15)
                map_smooth_2x2(planet_map);
        }
        EXPECT_EQ(library_random_state, state) << n;
        EXPECT_EQ(0, std::memcmp(field.data(), planet_map, MAP_CELLS)) << n;
        EXPECT_GT(changed_cells(0), 0) << n;
    }
    EXPECT_GT(sizes_15, 0);
    EXPECT_GT(sizes_16, 0);
    EXPECT_GT(reduced, 0);
}

using map_crease_walk_test = stamp_fixture;

TEST_F(map_crease_walk_test, zero_steps_still_moves_once)
{
    std::memset(planet_map, 0xF0, MAP_CELLS);
    library_srand(99);
    int16_t heading = random_below(360);
    library_srand(99);
    // A turn range of 1 never turns: both turn draws are 0.
    map_crease_walk(100, 50, 0, 1, 2, 180);
    EXPECT_EQ(library_random_state, state_after(99, 3));
    // One step of 2 along the heading (a 32-bit float angle and position).
    float a = static_cast<float>(heading * std::numbers::pi / 180.0);
    float fx = static_cast<float>(100 + 2 * std::cos(static_cast<double>(a)));
    float fy = static_cast<float>(50 + 2 * std::sin(static_cast<double>(a)));
    EXPECT_EQ(cell(static_cast<int>(fy), static_cast<int>(fx)), 0x3C); // 0xF0 >> 2
    EXPECT_EQ(changed_cells(0xF0), 1);
}

TEST_F(map_crease_walk_test, makes_one_heading_draw_and_two_per_step)
{
    uint32_t state = library_random_state;
    map_crease_walk(10, 10, 4, 30, 1, 180);
    EXPECT_EQ(library_random_state, state_after(state, 1 + 2 * 5));
}

TEST_F(map_crease_walk_test, wraps_around_the_globe)
{
    // Heading 0 and no turns from column 359: the walk steps 2 columns to
    // 361, which wraps to column 1 of the same row.
    for (uint16_t seed = 0;; ++seed) {
        library_srand(seed);
        if (random_below(360) == 0) {
            library_srand(seed);
            break;
        }
    }
    std::memset(planet_map, 8, MAP_CELLS);
    map_crease_walk(359, 20, 0, 1, 3, 180);
    EXPECT_EQ(cell(20, 1), 1);
    EXPECT_EQ(changed_cells(8), 1);
}

using map_sine_line_test = stamp_fixture;

TEST_F(map_sine_line_test, zeroes_one_cell_per_column_from_column_0_of_the_next_row)
{
    std::memset(planet_map, 9, MAP_CELLS);
    map_sine_line(20, 0, 0.3);
    for (int c = 1; c < 360; ++c)
        EXPECT_EQ(cell(20, c), 0) << c;
    EXPECT_EQ(cell(21, 0), 0);  // x = 360
    EXPECT_EQ(cell(20, 0), 9);  // never visited
    EXPECT_EQ(changed_cells(9), 360);
}

TEST_F(map_sine_line_test, follows_the_rounded_sine)
{
    std::memset(planet_map, 9, MAP_CELLS);
    // f = 90 degrees per column, amplitude 2: x = 1, 2, 3, 4 give offsets
    // 2, 0, -2, 0.
    map_sine_line(50, 2, std::numbers::pi / 2);
    EXPECT_EQ(cell(52, 1), 0);
    EXPECT_EQ(cell(50, 2), 0);
    EXPECT_EQ(cell(48, 3), 0);
    EXPECT_EQ(cell(50, 4), 0);
    EXPECT_EQ(cell(50, 1), 9);
    EXPECT_EQ(cell(50, 3), 9);
}

using map_tone_test = stamp_fixture;

TEST_F(map_tone_test, contrast_stretches_around_the_centre_value)
{
    struct contrast_case {
        double a, b;
        int c;
        uint8_t before, after;
    };
    const contrast_case cases[] = {
        {2, 0.5, 30, 40, 50},  // 10 * 2 + 30
        {2, 0.5, 30, 50, 63},  // 70 clamps to 63
        {2, 0.5, 30, 20, 25},  // -10 * 0.5 + 30
        {2, 0.5, 30, 0, 15},   // -30 * 0.5 + 30
        {2, 0.5, 30, 30, 30},  // at the centre
        {2, 4, 30, 0, 0},      // -120 + 30 clamps to 0
        {0.6, 4, 30, 41, 36},  // 11 * 0.6 + 30 = 36.6, truncated
        {1.5, 4, 25, 255, 63}, // an inverted 63 is far above
    };
    for (const contrast_case& c : cases) {
        cell(7, 7) = c.before;
        map_contrast(c.a, c.b, c.c);
        EXPECT_EQ(cell(7, 7), c.after) << c.a << " " << c.b << " " << c.c << " " << int(c.before);
    }
}

TEST_F(map_tone_test, invert_reflects_about_62_in_eight_bits)
{
    const uint8_t before[] = {0, 31, 62, 63, 255};
    const uint8_t after[] = {62, 31, 0, 255, 63};
    for (int i = 0; i < 5; ++i)
        cell(0, i) = before[i];
    map_invert();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cell(0, i), after[i]) << int(before[i]);
    EXPECT_EQ(cell(100, 100), 62);
}

TEST_F(map_tone_test, darken_run_runs_linearly_with_a_floor_of_0)
{
    std::memset(planet_map, 10, MAP_CELLS);
    cell(3, 0) = 2;
    map_darken_run(2 * 360 + 350, 20, 4); // (2, 350) .. (3, 9)
    EXPECT_EQ(cell(2, 349), 10);
    EXPECT_EQ(cell(2, 350), 6);
    EXPECT_EQ(cell(2, 359), 6);
    EXPECT_EQ(cell(3, 0), 0);
    EXPECT_EQ(cell(3, 9), 6);
    EXPECT_EQ(cell(3, 10), 10);
}

TEST_F(map_tone_test, band_noise_draws_twice_for_each_affected_cell_only)
{
    struct band_case {
        int16_t threshold;
        int affected; // of the cells 5, 20, 40, 60 below
    };
    const band_case cases[] = {{20, 3}, {-20, 2}, {0, 0}, {61, 0}, {-4, 0}};
    for (const band_case& c : cases) {
        // A background that no threshold of the table selects.
        std::memset(planet_map, c.threshold > 0 ? 0 : 62, MAP_CELLS);
        cell(1, 0) = 5;
        cell(1, 1) = 20;
        cell(1, 2) = 40;
        cell(1, 3) = 60;
        uint32_t state = library_random_state;
        map_band_noise(7, c.threshold);
        EXPECT_EQ(library_random_state, state_after(state, 2 * c.affected)) << c.threshold;
    }
}

TEST_F(map_tone_test, band_noise_adds_the_first_draw_and_subtracts_the_second)
{
    cell(1, 1) = 2;  // near 0: clamps
    cell(1, 2) = 61; // near 63: clamps
    cell(1, 3) = 30;
    library_srand(4321);
    int expected[3];
    const int start[3] = {2, 61, 30};
    for (int k = 0; k < 3; ++k) {
        int16_t up = random_below(9);
        int16_t down = random_below(9);
        int v = start[k] + up - down;
        expected[k] = v < 0 ? 0 : v > 63 ? 63 : v;
    }
    library_srand(4321);
    map_band_noise(9, 1);
    EXPECT_EQ(cell(1, 1), expected[0]);
    EXPECT_EQ(cell(1, 2), expected[1]);
    EXPECT_EQ(cell(1, 3), expected[2]);
}

using map_smooth_test = stamp_fixture;

TEST_F(map_smooth_test, two_by_two_keeps_the_bank_and_reads_ahead_only)
{
    cell(5, 5) = 0xC4; // bank 0xC0, intensity 4
    cell(5, 6) = 8;
    cell(6, 5) = 12;
    cell(6, 6) = 16;
    map_smooth_2x2(planet_map);
    EXPECT_EQ(cell(5, 5), 0xC0 | 10); // (4 + 8 + 12 + 16) / 4
    EXPECT_EQ(cell(5, 4), 4);         // (0 + 4 + 0 + 12) / 4, old values
    EXPECT_EQ(cell(4, 4), 1);         // 4 / 4
    EXPECT_EQ(cell(4, 5), 3);         // (4 + 8) / 4
    EXPECT_EQ(cell(6, 6), 4);         // 16 / 4
}

TEST_F(map_smooth_test, two_by_two_range_follows_frame_dwords_and_ignores_bytes_past_the_map)
{
    struct range_case {
        uint16_t dwords;
        int last; // last index smoothed
    };
    const range_case cases[] = {{16200, 64479}, {16000, 63679}, {14560, 57919}};
    for (const range_case& c : cases) {
        std::memset(planet_map, 0, 65552);
        // Junk behind the map, inside the planet-map block.
        std::memset(planet_map + MAP_CELLS, 63, 65552 - MAP_CELLS);
        planet_map[c.last] = 40;
        planet_map[c.last + 1] = 40;
        planet_map[64440] = 40; // row 179, column 0: reads 40 cells past the map
        frame_dwords = c.dwords;
        map_smooth_2x2(planet_map);
        EXPECT_EQ(planet_map[c.last], 20) << c.dwords; // (40 + 40) / 4
        EXPECT_EQ(planet_map[c.last + 1], 40) << c.dwords;
        if (c.last == 64479) {
            EXPECT_EQ(planet_map[64440], 10);
        }
        EXPECT_EQ(planet_map[MAP_CELLS], 63);
    }
}

TEST_F(map_smooth_test, four_by_four_feeds_smoothed_rows_into_later_ones)
{
    // A single 32 at (10, 10). Rows 8, 9 and 10 see it (directly, or
    // through the smoothed row above, which leaves the column sum at 34 and
    // its quarter at 8): columns 7..10 become 2. Row 11 would see it in
    // row 10, but (10, 10) is already 2 by then: row 11 stays 0.
    cell(10, 10) = 32;
    map_smooth_4x4(planet_map);
    for (int r = 7; r <= 12; ++r)
        for (int c = 6; c <= 11; ++c) {
            int expected = (r >= 8 && r <= 10 && c >= 7 && c <= 10) ? 2 : 0;
            EXPECT_EQ(cell(r, c), expected) << r << "," << c;
        }
    EXPECT_EQ(changed_cells(0), 12);
}

TEST_F(map_smooth_test, four_by_four_carries_between_bytes_of_the_sum)
{
    // A block of 255 (an inverted 63) in rows 0..10, columns 20..39.
    for (int r = 0; r <= 10; ++r)
        for (int c = 20; c < 40; ++c)
            cell(r, c) = 255;
    map_smooth_4x4(planet_map);
    // Row 1 reads the unsmoothed row 0: four column sums of 1020 make the
    // word 0xFFFFFFFC, masked 0xFCFCFCFC, shifted 0x3F3F3F3F: 252 / 4 = 63.
    EXPECT_EQ(cell(1, 30), 63);
    // At column 19 the first column sum is 0: 0xFFFFFF00 -> 0x3F3F3F00,
    // 189 / 4 = 47.
    EXPECT_EQ(cell(1, 19), 47);
    // Row 2 reads the new 63s above: sums of 828 make 0x3F3F3F3C, masked
    // 0x3C3C3C3C, shifted 0x0F0F0F0F: 60 / 4 = 15.
    EXPECT_EQ(cell(2, 30), 15);
}

TEST_F(map_smooth_test, four_by_four_range_follows_frame_dwords)
{
    struct range_case {
        uint16_t dwords;
        int last;
    };
    const range_case cases[] = {{16200, 63719}, {16000, 62919}, {14560, 57159}};
    for (const range_case& c : cases) {
        // Columns alternate 0 and 32: a smoothed cell sees two column
        // quarters of each (or, below a smoothed row, 4 and 28): 16.
        for (int i = 0; i < MAP_CELLS; ++i)
            planet_map[i] = (i & 1) ? 32 : 0;
        std::memset(planet_map + MAP_CELLS, 63, 65552 - MAP_CELLS);
        frame_dwords = c.dwords;
        map_smooth_4x4(planet_map);
        EXPECT_EQ(planet_map[360], 16) << c.dwords;
        EXPECT_EQ(planet_map[c.last], 16) << c.dwords;
        EXPECT_EQ(planet_map[c.last - 1], 16) << c.dwords;
        EXPECT_EQ(planet_map[c.last + 1], 0) << c.dwords; // even index, untouched
        EXPECT_EQ(planet_map[c.last + 2], 32) << c.dwords;
        EXPECT_EQ(planet_map[359], 32) << c.dwords; // row 0 is never smoothed
        EXPECT_EQ(planet_map[MAP_CELLS], 63);
    }
}

// The smoothers as written out cell by cell: four 32-bit little-endian
// words added, masked, shifted and their bytes added; in place, in order.
void reference_smooth_4x4(std::vector<uint8_t>& m, int count)
{
    auto word = [&](int i) {
        return uint32_t(m[i]) | uint32_t(m[i + 1]) << 8 | uint32_t(m[i + 2]) << 16 | uint32_t(m[i + 3]) << 24;
    };
    for (int i = 360; i < 360 + count; ++i) {
        uint32_t s = word(i - 360) + word(i) + word(i + 360) + word(i + 720);
        s = (s & 0xFCFCFCFCu) >> 2;
        uint8_t b = static_cast<uint8_t>((s & 0xFF) + (s >> 8 & 0xFF) + (s >> 16 & 0xFF) + (s >> 24));
        m[i] = static_cast<uint8_t>(b >> 2);
    }
}

void reference_smooth_2x2(std::vector<uint8_t>& m, int count)
{
    for (int i = 0; i < count; ++i)
        m[i] = static_cast<uint8_t>((m[i] & 0xC0) |
                                    (((m[i] & 63) + (m[i + 1] & 63) + (m[i + 360] & 63) + (m[i + 361] & 63)) >> 2));
}

TEST_F(map_smooth_test, both_smoothers_match_the_cell_by_cell_arithmetic_on_any_bytes)
{
    for (uint16_t dwords : {FRAME_DWORDS_MAPS, FRAME_DWORDS_FULL, FRAME_DWORDS_VIEW}) {
        // Any bytes, inverted and banked ones included; zeros past the map
        // stand for what the smoothers read there.
        std::vector<uint8_t> m(MAP_CELLS + 1024, 0);
        uint32_t x = 12345;
        for (int i = 0; i < MAP_CELLS; ++i) {
            x = x * 1103515245u + 12345u;
            m[i] = static_cast<uint8_t>(x >> 16);
        }
        std::memcpy(planet_map, m.data(), MAP_CELLS);
        std::memset(planet_map + MAP_CELLS, 0xEE, 65552 - MAP_CELLS);
        frame_dwords = dwords;
        map_smooth_4x4(planet_map);
        reference_smooth_4x4(m, 4 * dwords - 1440);
        EXPECT_EQ(0, std::memcmp(m.data(), planet_map, MAP_CELLS)) << dwords;
        map_smooth_2x2(planet_map);
        reference_smooth_2x2(m, 4 * (dwords - 80));
        EXPECT_EQ(0, std::memcmp(m.data(), planet_map, MAP_CELLS)) << dwords;
    }
}

using cloud_stamp_test = stamp_fixture;

TEST_F(cloud_stamp_test, add_capped_halves_the_index_and_caps_at_31)
{
    cloud_add_capped(721, 5);
    EXPECT_EQ(cloud(360), 5);
    cloud_add_capped(720, 30);
    EXPECT_EQ(cloud(360), 31);
    // Indices 64800..65535 (and negative map indices) land on cloud cells
    // 32400..32767, beyond the layer: nothing changes.
    std::vector<uint8_t> before(grid_b, grid_b + 40000);
    cloud_add_capped(65535, 5);
    cloud_add_capped(64800, 5);
    EXPECT_EQ(0, std::memcmp(before.data(), grid_b, 40000));
}

TEST_F(cloud_stamp_test, disc_spills_into_the_next_row_in_cloud_cells)
{
    // The map points of the disc test: (6, 0) once; (5, 358) and (5, 359)
    // share cloud cell 1079, (4, 358) and (4, 359) cloud cell 899.
    cloud_disc(359, 5, 2, 1);
    EXPECT_EQ(cloud(1080), 1);
    EXPECT_EQ(cloud(1079), 31);
    EXPECT_EQ(cloud(899), 31);
    EXPECT_EQ(cloud(900), 0); // (5, 0): no wrap
}

TEST_F(cloud_stamp_test, swirl_jitters_six_points_per_turn_step)
{
    // Radius 1, period 1: one step at 0 degrees around (10, 100), the point
    // (10, 101), map index 3701; the jitters come from the library
    // generator in order.
    library_srand(2024);
    int16_t d1 = random_below(4);
    int16_t d2 = random_below(4);
    int16_t d3 = random_below(4);
    uint32_t after = library_random_state;
    int p[6];
    p[0] = 3701;
    p[1] = p[0] + d1;
    p[2] = p[1] + 359;
    p[3] = p[2] - d2;
    p[4] = p[3] + 361;
    p[5] = p[4] + d3;
    uint8_t expected[32400] = {};
    for (int q : p)
        expected[q / 2] = static_cast<uint8_t>(expected[q / 2] + 2);
    library_srand(2024);
    cloud_swirl(100, 10, 1, 1, 0.0f, 2);
    EXPECT_EQ(library_random_state, after);
    EXPECT_EQ(0, std::memcmp(expected, grid_b, 32400));
}

TEST_F(cloud_stamp_test, swirl_shrinks_the_radius_once_per_period)
{
    uint32_t state = library_random_state;
    // Radius 3, period 4: 12 steps of three draws.
    cloud_swirl(100, 50, 3, 4, 0.0f, 1);
    EXPECT_EQ(library_random_state, state_after(state, 36));
}

} // namespace
