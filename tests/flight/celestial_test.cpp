#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "support/game_buffers.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/trig.h"
#include "flight/celestial.h"
#include "flight/game_state.h"
#include "galaxy/star_lattice.h"
#include "galaxy/targets.h"

namespace {

struct celestial_fixture : ::testing::Test {
    void SetUp() override
    {
        prepare_drawing();
        // The camera at the origin looking along +z, no turn.
        stardrifter_x = stardrifter_y = stardrifter_z = 0;
        camera_yaw = camera_pitch = camera_roll = 0;
        update_camera_trig();
        star_point_mode = 0;
        star_point_cross = 1;
        star_point_bank = 192;
        globe_atmosphere_rim = 1;
        remote_pick_pending = 0;
        starfield_amplifier = 0;
    }
    void fill(uint8_t colour) { std::memset(frame_buffer, colour, FRAME_BYTES); }
    uint8_t& at(int x, int y) { return frame_buffer[y * 320 + x]; }
    std::vector<int> changed(uint8_t background)
    {
        std::vector<int> offsets;
        for (int i = 0; i < FRAME_BYTES; ++i)
            if (frame_buffer[i] != background)
                offsets.push_back(i);
        return offsets;
    }
};

TEST_F(celestial_fixture, brightener_rules_and_the_untouched_first_bank)
{
    struct row {
        uint8_t mode, before, amount, after;
    };
    const row rows[] = {
        {0, 30, 20, 30},          // first bank: never changed
        {0, 63, 63, 63},          // last first-bank value as well
        {0, 64 + 10, 20, 64 + 30},
        {0, 64 + 50, 20, 64 + 62},   // capped at 62
        {0, 192 + 1, 63, 192 + 62},
        {1, 64 + 10, 21, 64 + 15},   // average, integer
        {1, 128 + 63, 63, 128 + 63},
        {2, 64 + 10, 21, 192 + 15},  // average into the forced bank
        {2, 128 + 40, 0, 192 + 20},
    };
    for (const row& r : rows) {
        star_point_mode = r.mode;
        at(100, 50) = r.before;
        brighten_pixel(50 * 320 + 100, r.amount);
        EXPECT_EQ(at(100, 50), r.after) << "mode " << int(r.mode) << " before " << int(r.before);
    }
}

TEST_F(celestial_fixture, star_point_with_its_glow_cross_on_a_second_bank_background)
{
    fill(64);
    // Straight ahead at depth 1000: the centre pixel (158, 100).
    EXPECT_EQ(draw_star_point(0, 0, 1000, 0, 40), 1);
    EXPECT_DOUBLE_EQ(star_point_x, 158);
    EXPECT_DOUBLE_EQ(star_point_y, 100);
    EXPECT_EQ(star_point_offset, 100 * 320 + 158);
    // b 40: neighbours 20, diagonals 10; the rings of 5 and 2 stay dark.
    EXPECT_EQ(at(158, 100), 64 + 40);
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        EXPECT_EQ(at(158 + dx, 100 + dy), 64 + 20);
    for (auto [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
        EXPECT_EQ(at(158 + dx, 100 + dy), 64 + 10);
    EXPECT_EQ(changed(64).size(), 9u);

    // A first-bank background shows nothing of it.
    fill(20);
    EXPECT_EQ(draw_star_point(0, 0, 1000, 0, 40), 1);
    EXPECT_TRUE(changed(20).empty());

    // Without the cross only the centre, and any brightness above 0 counts.
    fill(64);
    star_point_cross = 0;
    draw_star_point(0, 0, 1000, 0, 3);
    EXPECT_EQ(changed(64), std::vector<int>{100 * 320 + 158});
    EXPECT_EQ(at(158, 100), 67);
}

TEST_F(celestial_fixture, star_point_brightness_from_distance_and_the_screen_bounds)
{
    fill(64);
    // Brightness 0: 64 - 0.384 * 100 + 1228.8 * 0.01 = 37.888 -> 37.
    draw_star_point(0, 0, 100, 0.01, 0);
    EXPECT_EQ(at(158, 100), 64 + 37);
    EXPECT_EQ(at(159, 100), 64 + 18);

    // Behind the viewer: nothing, and the undivided x', y' stay.
    fill(64);
    EXPECT_EQ(draw_star_point(5, 7, -1000, 0, 40), 0);
    EXPECT_DOUBLE_EQ(star_point_x, 5 * 210.0);
    EXPECT_DOUBLE_EQ(star_point_y, 7 * 210.0);
    EXPECT_TRUE(changed(64).empty());

    // Exactly on the bounds x 10 / 310 and y 10 / 190 is off screen; one
    // step inside is drawn. x = 158 + 210 * dx / 210.
    struct row {
        double x, y;
        uint8_t drawn;
    };
    const row rows[] = {{-148, 0, 0}, {152, 0, 0}, {0, -90, 0}, {0, 90, 0}, {-147, 0, 1}, {0, 89, 1}};
    for (const row& r : rows)
        EXPECT_EQ(draw_star_point(r.x, r.y, 210, 0, 40), r.drawn) << r.x << "," << r.y;
}

TEST_F(celestial_fixture, glow_disc_adds_its_falloff_to_the_first_bank)
{
    fill(0);
    at(158, 101) = 30;
    // Radius tiny: s is raised to 0.01, R = 2.5, no core, fall-off 63/2.5.
    add_glow(frame_buffer, 0, 0, 1000, 0.001f, 0);
    EXPECT_DOUBLE_EQ(glow_screen_x, 158);
    // Centre (158.5, 100.5); sample (x, y) has dx = x - 158.5, dy = 1.2 * (y - 100.5).
    auto expected = [](int x, int y) {
        double dx = x - 158.5, dy = 1.2 * (y - 100.5);
        double r = std::sqrt(dx * dx + dy * dy);
        return r * r < 6.25 ? int(63 - r * 25.2) : 0;
    };
    EXPECT_EQ(at(158, 100), 43);  // r = sqrt(0.61)
    EXPECT_EQ(at(157, 100), 22);  // r = sqrt(2.61)
    EXPECT_EQ(at(160, 102), 3);   // r = sqrt(5.49)
    EXPECT_EQ(at(156, 98), 0);    // outside the disc
    EXPECT_EQ(at(158, 101), 63);  // 30 + 43, capped
    for (int y = 96; y <= 104; ++y)
        for (int x = 154; x <= 162; ++x) {
            if (!(x == 158 && y == 101)) {
                EXPECT_EQ(at(x, y), expected(x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(changed(0).size(), 16u);

    // draw_glow: 2-pixel steps of 2x2 blocks from the top-left sample.
    fill(0);
    draw_glow(frame_buffer, 0, 0, 1000, 0.001f, 0);
    // Samples at x 156, 158, 160 and y 98, 100, 102 (dy -3, -0.6, 1.8).
    // (158, 100): dx -0.5, dy -0.6 -> 43 on the whole block.
    EXPECT_EQ(at(158, 100), 43);
    EXPECT_EQ(at(159, 101), 43);
    // (160, 100): dx 1.5, dy -0.6 -> r^2 2.61 -> 22.
    EXPECT_EQ(at(161, 100), 22);
    // (156, 98): dx -2.5, dy -3 -> outside.
    EXPECT_EQ(at(156, 98), 0);
}

TEST_F(celestial_fixture, globe_plots_map_colours_with_floor_bank_and_skips)
{
    fill(0);
    // Point list: (0,0), skip 3, (10,0), a clipped far point, (0,10).
    const int8_t list[] = {0, 0, 100, 3, 10, 0, 127, 127, 0, 10};
    std::memcpy(support_data, list, sizeof list);
    // Map bytes from the rotation on: 5, then 3 skipped, 20 (row 10), the
    // clipped point's 9, then 40.
    const uint8_t map[] = {99, 99, 5, 1, 1, 1, 20, 9, 40};
    std::memcpy(aux_map, map, sizeof map);
    globe_atmosphere_rim = 0;
    // Radius 1300 at depth 1000: scale 1.3, 4x4 dots.
    draw_globe(2, frame_buffer, aux_map, support_data, sizeof list, 0, 0, 1000, 1300, 0x40, 8);
    // (0,0): map 5 raised to the floor 8, bank 0x40.
    EXPECT_EQ(at(158, 100), 0x40 | 8);
    EXPECT_EQ(at(161, 103), 0x40 | 8);
    // (dy 10, dx 0) -> row 113; the skip moved the cursor to 20.
    EXPECT_EQ(at(158, 113), 0x40 | 20);
    // The point at row 265 is clipped but took its byte (9): the next point
    // (column 171) shows 40.
    EXPECT_EQ(at(171, 100), 0x40 | 40);
    EXPECT_EQ(changed(0).size(), 48u);

    // A tiny globe collapses onto its centre pixel, the last point's colour.
    fill(0);
    draw_globe(2, frame_buffer, aux_map, support_data, sizeof list, 0, 0, 1000, 0.001f, 0x40, 0);
    EXPECT_EQ(changed(0), std::vector<int>{100 * 320 + 158});
    EXPECT_EQ(at(158, 100), 0x40 | 40);
}

TEST_F(celestial_fixture, globe_shade_darkens_the_points_below_the_threshold)
{
    fill(0);
    // Twelve points in a row (dx 0..11 at scale 1 -> 0.66), with a skip of
    // 356 wrapping the counter after the fourth.
    std::vector<int8_t> list;
    for (int i = 0; i < 4; ++i) {
        list.push_back(0);
        list.push_back(static_cast<int8_t>(3 * i));
    }
    list.push_back(100);
    list.push_back(static_cast<int8_t>(static_cast<uint8_t>(252)));  // +252
    for (int i = 4; i < 12; ++i) {
        list.push_back(0);
        list.push_back(static_cast<int8_t>(3 * i));
    }
    std::memcpy(support_data, list.data(), list.size());
    // start 10, light 10: counter 0 at the first point; points at counters
    // 0..3, then 256 (skip +252), 257, ... Only multiples of 4 are drawn:
    // counter 0 (dx 0, < 130: dark) and 256, 260 (lit).
    draw_globe_shade(10, frame_buffer, support_data, static_cast<uint16_t>(list.size()), 0, 0, 1000, 2000, 10, 130,
                     127);
    const uint8_t dark = 64 + 63 / 4, lit = 127;
    // Columns: 158 + round(dx * 0.66): dx 0 -> 158, 12 -> 166, 24 -> 174.
    EXPECT_EQ(at(158, 100), dark);
    EXPECT_EQ(at(166, 100), lit);
    EXPECT_EQ(at(174, 100), lit);
    EXPECT_EQ(changed(0).size(), 3u);

    // The light on the other side: start - light = 200 -> first point at
    // counter 200 (lit), then 456 - 360 = 96 and 100 after the skip (dark).
    fill(0);
    draw_globe_shade(210, frame_buffer, support_data, static_cast<uint16_t>(list.size()), 0, 0, 1000, 2000, 10, 130,
                     127);
    EXPECT_EQ(at(158, 100), lit);
    EXPECT_EQ(at(166, 100), dark);
    EXPECT_EQ(at(174, 100), dark);
}

TEST_F(celestial_fixture, flare_single_ray_and_occlusion)
{
    fill(64);
    // Size 1 at depth 1000: k = 10; step 180: one ray at 0 degrees, from
    // (3 - 10, 0) to (3 + 10, 0) around the centre, brightening by 8.
    draw_flare(0, 0, 0, 0, 0, 1000, 1, 180, 0, 0, 3, 0);
    std::vector<int> lit = changed(64);
    ASSERT_FALSE(lit.empty());
    for (int offset : lit) {
        EXPECT_EQ(offset / 320, 100);
        EXPECT_GE(offset % 320, 158 + 3 - 10);
        EXPECT_LE(offset % 320, 158 + 3 + 10);
        EXPECT_EQ(frame_buffer[offset], 64 + 8);
    }

    // Occlusion 2 over a fourth-bank pixel at the flare's centre: nothing.
    fill(192);
    draw_flare(0, 0, 0, 0, 0, 1000, 1, 180, 0, 2, 3, 0);
    EXPECT_TRUE(changed(192).empty());
    // Occlusion 1 over the first bank: nothing either.
    fill(10);
    draw_flare(0, 0, 0, 0, 0, 1000, 1, 180, 1, 1, 3, 0);
    EXPECT_TRUE(changed(10).empty());
    // A step of 0 (a distance that is not a number) ends.
    fill(64);
    draw_flare(0, 0, 0, 0, 0, 1000, 1, 0, 1, 0, 3, 0);
    EXPECT_FALSE(changed(64).empty());
}

TEST_F(celestial_fixture, sky_cells_fill_five_by_five_and_skip)
{
    fill(0);
    const uint8_t source[] = {7, 8, 9, 10};
    std::memcpy(aux_map, source, sizeof source);
    // A cell at offset 0, a skip of 2 source bytes, a cell at (10, 1).
    const uint16_t list[] = {0, 64002, 330};
    std::memcpy(sky_cell_list, list, sizeof list);
    blit_sky_cells(0, frame_buffer, aux_map, sky_cell_list, sizeof list, 320);
    for (int y = 1; y <= 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(at(x, y), 7);
    for (int y = 2; y <= 6; ++y)
        for (int x = 10; x < 15; ++x)
            EXPECT_EQ(at(x, y), 10);
    EXPECT_EQ(changed(0).size(), 50u);
}

TEST_F(celestial_fixture, sky_cells_wrap_the_surface_offsets_in_sixteen_bits)
{
    const uint8_t source[] = {11, 12, 13};
    std::memcpy(aux_map, source, sizeof source);
    // The list's first cell (row 6, column 0, plus the 643 that the view at
    // rest takes off), its last (row 190, column 315, plus 643), and a
    // cell whose sum wraps to 65000, past the picture.
    const uint16_t list[] = {2563, 61758, 100};
    std::memcpy(sky_cell_list, list, sizeof list);

    // At rest the surface's frame offset is -643.
    fill(0);
    blit_sky_cells(0, frame_buffer, aux_map, sky_cell_list, sizeof list, static_cast<uint16_t>(-643));
    std::vector<int> expected;
    for (int y = 6; y <= 10; ++y)
        for (int x = 0; x <= 4; ++x)
            expected.push_back(y * 320 + x);
    for (int y = 190; y <= 194; ++y)
        for (int x = 315; x <= 319; ++x)
            expected.push_back(y * 320 + x);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed(0), expected);
    EXPECT_EQ(at(2, 8), 11);
    EXPECT_EQ(at(317, 192), 12);

    // At -2247 the first cell's top-left lands on byte 316 of row 0: its
    // rows run over into the next row's first pixel.
    fill(0);
    blit_sky_cells(0, frame_buffer, aux_map, sky_cell_list, sizeof list, static_cast<uint16_t>(-2247));
    expected.clear();
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 5; ++k)
            expected.push_back(316 + 320 * r + k);
    // The last cell: 61758 - 2247 = 59511, row 185, column 311.
    for (int y = 185; y <= 189; ++y)
        for (int x = 311; x <= 315; ++x)
            expected.push_back(y * 320 + x);
    // The third: 100 - 2247 wraps to 63389, row 198, column 29; two of its
    // rows lie in the picture.
    for (int y = 198; y <= 199; ++y)
        for (int x = 29; x <= 33; ++x)
            expected.push_back(y * 320 + x);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed(0), expected);
    EXPECT_EQ(at(0, 1), 11);
    EXPECT_EQ(at(311, 185), 12);
    EXPECT_EQ(at(33, 199), 13);

    // A cell that reaches below the picture keeps only its first row.
    fill(0);
    const uint16_t low[] = {63900};
    std::memcpy(sky_cell_list, low, sizeof low);
    blit_sky_cells(2, frame_buffer, aux_map, sky_cell_list, sizeof low, 1);
    EXPECT_EQ(changed(0), (std::vector<int>{63901, 63902, 63903, 63904, 63905}));
    EXPECT_EQ(at(221, 199), 13);
    for (int i = FRAME_BYTES; i < static_cast<int>(FRAME_BUFFER_BYTES); ++i)
        ASSERT_EQ(frame_buffer[i], 0) << i;
}

// A lattice star straight ahead of the ship, 50000 away.
struct ahead_star {
    int32_t cx, cy, cz;
    double x, y, z;
};

ahead_star star_near_default_position()
{
    // Any cell holding a star: scan a few around a start cell.
    for (int32_t cx = 3700000;; cx += STAR_CELL_SIZE)
        if (star_in_cell(cx, -4300000, -900000))
            return {found_cell_x, found_cell_y, found_cell_z, found_star_x, found_star_y, found_star_z};
}

TEST_F(celestial_fixture, starfield_pick_takes_the_lattice_star_at_the_centre)
{
    const ahead_star s = star_near_default_position();
    stardrifter_x = s.x;
    stardrifter_y = s.y;
    stardrifter_z = s.z - 50000;
    remote_pick_pending = 1;
    remote_target_x = remote_target_y = remote_target_z = 0;
    fill(68);
    draw_starfield(STARFIELD_RANGE_SPACE);
    EXPECT_EQ(remote_target_x, s.x);
    EXPECT_EQ(remote_target_y, s.y);
    EXPECT_EQ(remote_target_z, s.z);
    EXPECT_EQ(remote_cell_x, s.cx);
    EXPECT_EQ(remote_cell_y, s.cy);
    EXPECT_EQ(remote_cell_z, s.cz);
    // The pick's star, drawn two rows high even on colour 68: depth 50000
    // gives s = 6 and intensity 68 & 63 = 4 raised by 57 -> 61.
    EXPECT_EQ(at(158, 98), 64 + 61);
    // Its class follows from the position alone: the same as a second
    // derivation from the lattice's own star.
    derive_remote_star();
    const uint16_t picked_class = remote_star_class;
    remote_target_x = s.x;
    remote_target_y = s.y;
    remote_target_z = s.z;
    derive_remote_star();
    EXPECT_EQ(remote_star_class, picked_class);
}

TEST_F(celestial_fixture, starfield_outside_pick_mode_leaves_68_and_out_of_range_pixels)
{
    const ahead_star s = star_near_default_position();
    stardrifter_x = s.x;
    stardrifter_y = s.y;
    stardrifter_z = s.z - 50000;
    for (uint8_t background : {uint8_t(68), uint8_t(63), uint8_t(93), uint8_t(200)}) {
        fill(background);
        draw_starfield(STARFIELD_RANGE_SPACE);
        EXPECT_TRUE(changed(background).empty()) << int(background);
    }
    fill(64);
    draw_starfield(STARFIELD_RANGE_SPACE);
    EXPECT_EQ(at(158, 98), 64 + 57);
    // The surface's range (0..62) over the first bank.
    fill(0);
    draw_starfield(STARFIELD_RANGE_SURFACE);
    EXPECT_EQ(at(158, 98), 57);
    // A star nearer than 10000 is not drawn outside pick mode.
    stardrifter_z = s.z - 5000;
    fill(64);
    draw_starfield(STARFIELD_RANGE_SPACE);
    EXPECT_EQ(at(158, 98), 64);
}

} // namespace
