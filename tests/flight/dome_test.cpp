// The dome's lines and shell seen from a known camera, the rescue ship's
// hub halves and the cabin light's glow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/lines.h"
#include "engine/model_store.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/texture_mapper.h"
#include "flight/dome.h"
#include "flight/main_loop.h"
#include "flight_fixture.h"

namespace {

struct dome : flight_fixture {
    void SetUp() override
    {
        flight_fixture::SetUp();
        help_signal = 0;
        on_roof = 0;
        systems_off = 0;
        internal_light_switch = 1;
        pv_reset();
    }
    static void look_ahead_from(float x, float y, float z)
    {
        camera_x = x, camera_y = y, camera_z = z;
        camera_yaw = camera_pitch = camera_roll = 0;
        update_camera_trig();
    }
    static std::vector<uint8_t> frame_copy() { return std::vector<uint8_t>(frame, frame + FRAME_BYTES); }
};

// The screen row of the dome point at longitude 270 (the meridian facing a
// camera 5000 back on the -z side, which projects onto column 158) and
// polar angle t, from a camera at (0, 0, -5000) looking along +z.
int front_meridian_row(double t_degrees, double vscale)
{
    const double t = t_degrees * 0.017453292519943295;
    const double y = -1667 * vscale * std::cos(t);
    const double depth = 5000 - 1800 * std::sin(t);
    return static_cast<int>(std::lround(210 * y / depth)) + 100;
}

TEST_F(dome, the_front_meridian_runs_down_the_centre_column_and_turns_over_with_vscale)
{
    for (const float vscale : {1.0f, -1.0f}) {
        SCOPED_TRACE(vscale);
        fill_frame(30);
        look_ahead_from(0, 0, -5000);
        set_fill_mode(0);
        draw_dome_lines(vscale, 8);
        // Between the last parallel (63 degrees) and the rim (72) only the
        // meridian's last segment crosses the column: pen 0 then 62.
        int from = front_meridian_row(63, vscale), to = front_meridian_row(72, vscale);
        if (from > to)
            std::swap(from, to);
        ASSERT_GT(to - from, 6);
        for (int row = from + 2; row <= to - 2; ++row) {
            EXPECT_EQ(pixel(158, row), 0) << row;
            EXPECT_EQ(pixel(159, row), 62) << row;
        }
        // Nothing reaches the other half of the screen.
        const int far_row = vscale > 0 ? 150 : 50;
        for (int x = 0; x < FRAME_WIDTH; ++x)
            EXPECT_EQ(pixel(x, far_row), 30) << x;
    }
}

TEST_F(dome, a_flat_dome_seen_edge_on_lies_in_the_centre_row)
{
    fill_frame(30);
    look_ahead_from(0, 0, -5000);
    draw_dome_lines(0, 8);
    int in_row = 0, elsewhere = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x)
            (y == 100 ? in_row : elsewhere) += pixel(x, y) != 30;
    EXPECT_GT(in_row, 0);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(dome, beacon_lights_show_only_above_signal_1_and_leave_the_pen_at_0)
{
    look_ahead_from(0, 0, -5000);
    std::vector<std::vector<uint8_t>> frames;
    for (const int8_t signal : {0, 1, 63}) {
        help_signal = signal;
        fill_frame(30);
        set_fill_mode(2);
        draw_dome_lines(1, 8);
        frames.push_back(frame_copy());
        if (signal > 1)
            EXPECT_EQ(fill_mode, 0);
        else
            EXPECT_EQ(fill_mode, 2);
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
}

TEST_F(dome, beacon_lights_sit_on_the_full_dome_at_72_degrees_times_the_signal)
{
    // Camera at (0, 0, -5000) looking along +z. A light at polar angle t
    // on longitude a lies at (1800 sin t cos a, -1667 cos t, 1800 sin t
    // sin a), whatever vscale; its flare centre is X = trunc(1 + 210 x /
    // depth), Y = trunc(1 + 210 y / depth) from (158, 100).
    // Signal 63, t = 72: y = -515.1, r = 1711.9: a = 270 (depth 3288.1)
    // at (159, 69); a = 90 (depth 6711.9) at (159, 85); a = 0 and 180
    // (depth 5000) at (230, 80) and (88, 80).
    // Signal 20, t = 22.86: y = -1536.0, r = 699.3: a = 270 (depth 4300.7)
    // at (159, 26); a = 90 (depth 5699.3) at (159, 45); a = 0 and 180 at
    // (188, 37) and (130, 37).
    // With vscale -1 the lines lie below the centre row, the lights above.
    struct spot {
        int x, y;
    };
    const spot at_63[] = {{159, 69}, {159, 85}, {230, 80}, {88, 80}};
    const spot at_20[] = {{159, 26}, {159, 45}, {188, 37}, {130, 37}};
    // A flare's rays all cross its centre: the pixels around it reach 62.
    auto bright_around = [](spot p) {
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                n += pixel(p.x + dx, p.y + dy) == 62;
        return n;
    };
    look_ahead_from(0, 0, -5000);
    for (const int8_t signal : {int8_t(63), int8_t(20)}) {
        fill_frame(30);
        set_fill_mode(0);
        help_signal = signal;
        draw_dome_lines(-1, 8);
        for (const spot& p : signal == 63 ? at_63 : at_20)
            EXPECT_GE(bright_around(p), 3) << int(signal) << ": " << p.x << "," << p.y;
        for (const spot& p : signal == 63 ? at_20 : at_63)
            EXPECT_EQ(bright_around(p), 0) << int(signal) << ": " << p.x << "," << p.y;
    }
}

TEST_F(dome, after_the_first_light_the_lines_are_drawn_with_pen_0)
{
    // Longitude 0 is drawn first: its meridian and its parallel toward 18
    // degrees lie right of the centre column. After its light the pen is 0,
    // so with lights a darkening pen changes only that right-hand part;
    // without lights it changes every meridian.
    look_ahead_from(0, 0, -5000);
    auto lines = [&](uint8_t pen, int8_t signal) {
        fill_frame(30);
        set_fill_mode(pen);
        help_signal = signal;
        draw_dome_lines(1, 8);
        return frame_copy();
    };
    auto leftmost_difference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int leftmost = FRAME_WIDTH;
        for (int i = 0; i < FRAME_BYTES; ++i)
            if (a[i] != b[i])
                leftmost = std::min(leftmost, i % FRAME_WIDTH);
        return leftmost;
    };
    EXPECT_GE(leftmost_difference(lines(2, 63), lines(0, 63)), 158);
    EXPECT_LT(leftmost_difference(lines(2, 63), lines(0, 63)), FRAME_WIDTH);
    EXPECT_LT(leftmost_difference(lines(2, 0), lines(0, 0)), 100);
}

TEST_F(dome, the_shell_covers_the_dome_above_or_below_and_keeps_the_fill_mode)
{
    // The middle of the lowest quad ring at longitude 270 (polar 67.5).
    for (const float vscale : {1.0f, -1.0f}) {
        SCOPED_TRACE(vscale);
        fill_frame(0);
        look_ahead_from(0, 0, -5000);
        set_fill_mode(3);
        draw_dome_shell(vscale, 0);
        EXPECT_EQ(fill_mode, 3);
        const int row = front_meridian_row(67.5, vscale);
        EXPECT_GE(pixel(158, row), 64);
        EXPECT_LE(pixel(158, row), 127);
        // The mirror image, the far side and the screen edge stay black.
        EXPECT_EQ(pixel(158, 200 - row), 0);
        EXPECT_EQ(pixel(20, row), 0);
    }
}

// Pixels where the frame differs from a frame drawn before.
int pixels_differing_from(const std::vector<uint8_t>& expected)
{
    int n = 0;
    for (int k = 0; k < FRAME_BYTES; ++k)
        n += frame[k] != expected[k];
    return n;
}

// The corners P1..P4 of the shell quad at longitude a and polar angle t,
// worked out from the dome's recipe.
struct shell_quad {
    double x[4], y[4], z[4];
};

shell_quad shell_quad_at(int a, int t, double vscale)
{
    const double deg = 0.017453292519943295;
    const double r0 = 1800 * std::sin(t * deg), r1 = 1800 * std::sin((t + 9) * deg);
    const double y0 = -1667 * vscale * std::cos(t * deg), y1 = -1667 * vscale * std::cos((t + 9) * deg);
    const double ca = std::cos(a * deg), sa = std::sin(a * deg);
    const double cb = std::cos((a + 18) * deg), sb = std::sin((a + 18) * deg);
    return {{r0 * ca, r0 * cb, r1 * cb, r1 * ca}, {y0, y0, y1, y1}, {r0 * sa, r0 * sb, r1 * sb, r1 * sa}};
}

// The corners in the given order as the rasterisers take them.
void corners(const shell_quad& q, const int (&order)[4], float* x, float* y, float* z)
{
    for (int k = 0; k < 4; ++k) {
        x[k] = static_cast<float>(q.x[order[k]]);
        y[k] = static_cast<float>(q.y[order[k]]);
        z[k] = static_cast<float>(q.z[order[k]]);
    }
}

// The shell of the upright dome as the observer on the roof sees it: each
// quad flat in colour 64 with the camera moved down (y grows downward) by
// 1000 - d, held to 0..600, d the horizontal distance from the camera to the
// middle of its upper edge P1 P2, so that the quads near him stand higher.
// Returns how many quads were lifted.
int roof_shell_by_hand(uint8_t pen)
{
    const float base_y = camera_y;
    int lifted = 0;
    set_fill_mode(pen);
    for (int a = 0; a <= 342; a += 18) {
        for (int t = 9; t <= 63; t += 9) {
            const shell_quad q = shell_quad_at(a, t, 1);
            const double dx = (q.x[0] + q.x[1]) / 2 - camera_x, dz = (q.z[0] + q.z[1]) / 2 - camera_z;
            double lift = 1000 - std::sqrt(dx * dx + dz * dz);
            lift = lift < 0 ? 0 : lift > 600 ? 600 : lift;
            lifted += lift > 0;
            camera_y = static_cast<float>(base_y + lift);
            float x[4], y[4], z[4];
            corners(q, {0, 1, 2, 3}, x, y, z);
            draw_polygon(x, y, z, 4, 64);
            camera_y = base_y;
        }
    }
    return lifted;
}

TEST_F(dome, on_the_roof_the_upright_shell_stands_higher_near_the_observer)
{
    // Camera places relative to the dome's centre, on the roof (y -750):
    // beside the dome looking at it, under the shell looking up at it, far
    // out where nothing is near enough to be lifted.
    struct {
        float x, y, z, yaw, pitch;
        uint8_t mode, pen;
        bool any_lifted;
    } cases[] = {
        {0, -750, -2400, 0, 0, 0, 2, true},
        {900, -750, -900, 45, -40, 0, 2, true},
        {-1500, -750, 600, 280, -20, 0, 2, true},
        // Close beside the rim, looking up: the nearest quads reach the
        // full 600.
        {0, -750, -1700, 0, -60, 0, 2, true},
        // The roof wins over the textured shell, drawn flat under its mode.
        {0, -750, -2400, 0, 0, 1, 4, true},
        {0, -750, -4000, 0, 0, 0, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.z << " mode " << int(c.mode));
        on_roof = 1;
        look_ahead_from(c.x, c.y, c.z);
        camera_yaw = c.yaw;
        camera_pitch = c.pitch;
        update_camera_trig();

        fill_frame(10);
        const int lifted = roof_shell_by_hand(c.pen);
        const std::vector<uint8_t> expected = frame_copy();
        EXPECT_EQ(lifted > 0, c.any_lifted);

        fill_frame(10);
        set_fill_mode(c.pen);
        on_roof = 0;
        draw_dome_shell(1, 0);
        const std::vector<uint8_t> unlifted = frame_copy();
        if (c.any_lifted) {
            EXPECT_NE(expected, unlifted);
        }

        fill_frame(10);
        set_fill_mode(7);
        on_roof = 1;
        draw_dome_shell(1, c.mode);
        EXPECT_EQ(pixels_differing_from(expected), 0);
        EXPECT_EQ(fill_mode, 7);
        EXPECT_EQ(camera_x, c.x);
        EXPECT_EQ(camera_y, c.y);
        EXPECT_EQ(camera_z, c.z);
    }
}

TEST_F(dome, beside_the_dome_on_the_roof_its_lowest_ring_rises_off_the_lower_screen)
{
    // From (0, -750, -2400) looking along +z the lowest front quad
    // (longitude 270, polar 63..72) would cover column 165 from row 98 down
    // to 172. Its upper edge's middle lies 871 away horizontally, so it is
    // lifted by 129 and spans rows 64..133 instead; the ring above it is
    // more than 1000 away and stays, ending near row 98.
    look_ahead_from(0, -750, -2400);
    on_roof = 0;
    fill_frame(10);
    draw_dome_shell(1, 0);
    for (int row = 140; row <= 170; ++row)
        EXPECT_NE(pixel(165, row), 10) << row;
    on_roof = 1;
    fill_frame(10);
    draw_dome_shell(1, 0);
    for (int row = 140; row <= 170; ++row)
        EXPECT_EQ(pixel(165, row), 10) << row;
    for (int row = 70; row <= 128; ++row)
        EXPECT_NE(pixel(165, row), 10) << row;
}

TEST_F(dome, on_the_roof_only_the_full_upright_dome_bulges)
{
    look_ahead_from(0, -750, -2400);
    for (const float vscale : {0.0f, -1.0f, 0.999f}) {
        SCOPED_TRACE(vscale);
        on_roof = 0;
        fill_frame(10);
        draw_dome_shell(vscale, 0);
        const std::vector<uint8_t> off_roof = frame_copy();
        EXPECT_NE(pixels_other_than(10), 0);
        on_roof = 1;
        fill_frame(10);
        draw_dome_shell(vscale, 0);
        EXPECT_EQ(pixels_differing_from(off_roof), 0);
    }
}

// A texture whose texels change along both rows and columns, so that a
// turned or mirrored mapping shows; filled from the paragraph the mapper
// addresses texels from.
void fill_texture(uint8_t* base)
{
    uint8_t* origin = base - (reinterpret_cast<uintptr_t>(base) & 15);
    for (int k = 0; k < 65536; ++k)
        origin[k] = static_cast<uint8_t>(((k & 255) * 3 + (k >> 8) * 7) & 63);
}

// The textured shell drawn straight from the recipe: corners P4, P1, P2, P3,
// colour 0, fill mode 4, the camera moved down by 4 x lift x vscale with
// lift = 500 - d held to 0..500, d the distance to the point with the mean x
// and z of P1 P2 and the mean height of the quad. Returns how many quads
// were lifted.
int textured_shell_by_hand(double vscale)
{
    const float base_y = camera_y;
    int lifted = 0;
    set_fill_mode(4);
    for (int a = 0; a <= 342; a += 18) {
        for (int t = 9; t <= 63; t += 9) {
            const shell_quad q = shell_quad_at(a, t, vscale);
            const double dx = (q.x[0] + q.x[1]) / 2 - camera_x, dz = (q.z[0] + q.z[1]) / 2 - camera_z;
            const double dy = (q.y[0] + q.y[3]) / 2 - base_y;
            double lift = 500 - std::sqrt(dx * dx + dy * dy + dz * dz);
            lift = lift < 0 ? 0 : lift > 500 ? 500 : lift;
            lifted += lift > 0;
            camera_y = static_cast<float>(base_y + 4 * lift * vscale);
            float x[4], y[4], z[4];
            corners(q, {3, 0, 1, 2}, x, y, z);
            draw_textured_polygon(x, y, z, 4, 0);
            camera_y = base_y;
        }
    }
    return lifted;
}

TEST_F(dome, the_textured_shell_maps_each_quad_from_its_lower_corner_and_lifts_the_near_ones)
{
    uint8_t* const texture = planet_map + 32;
    fill_texture(texture);
    struct {
        float vscale, x, y, z, yaw, pitch;
        bool any_lifted;
    } cases[] = {
        // Inside the pod's dome halves, near the wall: the quads close by
        // swell away from the centre, upward above it and downward below.
        {1, 0, -636, -1150, 180, 20, true},
        {-1, 0, 636, -1150, 180, -20, true},
        {0.5f, 300, -318, -1150, 160, 10, true},
        // From the pod's centre every quad is too far to move.
        {1, 0, 0, 0, 30, -45, false},
        {-1, 0, 1030, 0, 200, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vscale << " " << c.x << " " << c.y << " " << c.z);
        look_ahead_from(c.x, c.y, c.z);
        camera_yaw = c.yaw;
        camera_pitch = c.pitch;
        update_camera_trig();
        texture_base = texture;
        texture_repeat_u = 32;
        texture_repeat_v = 16;
        update_texture_scale();

        fill_frame(70);
        const int lifted = textured_shell_by_hand(c.vscale);
        const std::vector<uint8_t> expected = frame_copy();
        EXPECT_EQ(lifted > 0, c.any_lifted);
        EXPECT_GT(pixels_other_than(70), FRAME_WIDTH * 20);

        fill_frame(70);
        set_fill_mode(1);
        on_roof = 0;
        draw_dome_shell(c.vscale, 1);
        EXPECT_EQ(pixels_differing_from(expected), 0);
        // The caller's drawing state comes back as it was.
        EXPECT_EQ(fill_mode, 1);
        EXPECT_EQ(camera_y, c.y);
        EXPECT_EQ(texture_base, texture);
        EXPECT_EQ(texture_repeat_u, 32);
        EXPECT_EQ(texture_repeat_v, 16);
        EXPECT_EQ(texture_step_u, 32 * 256);
        EXPECT_EQ(texture_step_v, 16 * 256);
    }
}

TEST_F(dome, a_rescue_ship_375_above_or_below_gets_one_hub_half_and_within_both)
{
    // How often each half is drawn: before the hull when y > -375 (upper)
    // or y < 375 (lower), over it when y > 375 (upper) or y < -375 (lower).
    struct {
        double y;
        int upper, lower;
    } cases[] = {{375, 1, 0}, {-375, 0, 1}, {0, 1, 1}, {1000, 2, 0}, {-1000, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        // The expected frame: the halves drawn directly, darkening lines.
        fill_frame(40);
        look_ahead_from(0, static_cast<float>(-c.y), static_cast<float>(-20000 + 3100));
        set_fill_mode(2);
        for (int k = 0; k < c.upper; ++k)
            draw_dome_lines(1, 8);
        for (int k = 0; k < c.lower; ++k)
            draw_dome_lines(-1, 8);
        const std::vector<uint8_t> expected = frame_copy();

        fill_frame(40);
        look_ahead_from(0, 0, 0);
        set_fill_mode(0);
        draw_rescue_ship(0, c.y, 20000);
        EXPECT_EQ(frame_copy(), expected);
        EXPECT_EQ(fill_mode, 0);
        EXPECT_FLOAT_EQ(camera_z, -20000);
    }
}

TEST_F(dome, the_cabin_light_glows_only_when_switched_on_with_the_systems_running)
{
    auto draw = [&](int8_t light_switch, uint8_t off) {
        internal_light_switch = light_switch;
        systems_off = off;
        fill_frame(0);
        look_ahead_from(0, 0, -200);
        set_fill_mode(0);
        draw_cabin_light();
        return frame_copy();
    };
    const std::vector<uint8_t> dark_ring = draw(1, 1);
    // The ring alone: ten segments coloured 73, 75, .. 91.
    int ring = 0;
    for (uint8_t p : dark_ring) {
        if (p != 0) {
            ++ring;
            EXPECT_TRUE(p >= 73 && p <= 91 && p % 2 == 1) << int(p);
        }
    }
    EXPECT_GT(ring, 0);
    EXPECT_NE(draw(1, 0), dark_ring);
    EXPECT_EQ(draw(-1, 0), draw(-1, 1));
}

} // namespace

