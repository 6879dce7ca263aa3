// Properties that hold for any input: drawing state comes back unchanged,
// nothing is written outside the drawing window (give or take the margins
// each primitive is known to reach), and the same input gives
// the same picture whatever was drawn before.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "render_fixture.h"

namespace {

// Every global that the tests let a primitive read or change, grouped so that the defaulted ==
// compares all of them in one step.
struct drawing_state {
    uint8_t fill, saved_fill;
    int8_t gradient;
    uint8_t* texture;
    uint8_t half, doubling, relief;
    int32_t repeat_u, repeat_v, step_u, step_v;
    float cam[6];
    float trig[10];
    float distance, inverse_distance, near, factor, plane_scale, gradient_x, gradient_y, line_near;
    int32_t clip[4];
    float clip_f[4];
    std::array<uint8_t, 4> shades;
    bool operator==(const drawing_state&) const = default;
};

// The braced values follow the field order of drawing_state, so any new field must go in at the
// same place in both.
drawing_state capture()
{
    return {fill_mode,
            saved_fill_mode,
            gradient_step,
            texture_base,
            texture_half_width,
            texture_line_double,
            relief_offset,
            texture_repeat_u,
            texture_repeat_v,
            texture_step_u,
            texture_step_v,
            {camera_x, camera_y, camera_z, camera_pitch, camera_yaw, camera_roll},
            {cam_cos_yaw_d, cam_sin_yaw_d, cam_cos_yaw, cam_sin_yaw, cam_cos_pitch_d, cam_sin_pitch_d, cam_cos_pitch,
             cam_sin_pitch, cam_cos_roll, cam_sin_roll},
            projection_distance,
            inverse_projection_distance,
            near_plane_z,
            projection_factor,
            texture_plane_scale,
            texture_gradient_scale_x,
            texture_gradient_scale_y,
            line_near_plane_z,
            {clip_x_min, clip_x_max, clip_y_min, clip_y_max},
            {clip_x_min_f, clip_x_max_f, clip_y_min_f, clip_y_max_f},
            subdivision_shades};
}

// count is not a kind; it gives the number of kinds for below().
enum class primitive : uint8_t { polygon, textured, subdivided, line_3d, line_centred, count };

// Random input of every kind a caller could pass, from a seeded generator.
struct random_scene {
    explicit random_scene(uint32_t seed) : rng(seed) {}
    std::mt19937 rng;

    // Gives 0..n-1 for a positive n; for example, below(40) yields 0..39.
    int32_t below(int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); }
    float coordinate(float lo, float hi)
    {
        // Each of the cases 0..3 has a one-in-40 chance, so about one coordinate in ten is NaN,
        // infinity, -1e7 or 3e9. The rest fall in [lo, hi) in steps of (hi - lo) / 100000.
        switch (below(40)) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return std::numeric_limits<float>::infinity();
        case 2:
            return -1e7f;
        case 3:
            return 3e9f;
        default:
            return lo + (hi - lo) * static_cast<float>(rng() % 100000) / 100000.0f;
        }
    }
    void vertices(float* x, float* y, float* z)
    {
        for (int32_t k = 0; k < 4; ++k) {
            x[k] = coordinate(-300, 620);
            y[k] = coordinate(-200, 400);
            // One vertex in three gets a depth anywhere in ±400; the others lie within 20 of the
            // screen plane.
            z[k] = below(3) == 0 ? coordinate(-400, 400) : coordinate(-20, 20);
        }
    }
    // Random camera and drawing options for the next call.
    void set_state()
    {
        // Half the time x stays at 158, because below(2) is 0; otherwise it moves by -50..49.
        camera_x = 158.0f + static_cast<float>(below(2) * (below(100) - 50));
        camera_y = 100.0f;
        camera_z = -210.0f;
        // One time in four the angle is any whole degree, and otherwise it is within ten degrees
        // of zero.
        camera_yaw = static_cast<float>(below(4) == 0 ? below(360) : below(20) - 10);
        camera_pitch = static_cast<float>(below(4) == 0 ? below(360) : below(20) - 10);
        camera_roll = below(4) == 0 ? static_cast<float>(below(360)) : 0.0f;
        // Runs after all three angles are set, so the cam_* values captured below match the new
        // angles.
        update_camera_trig();
        // One time in three the mode is an arbitrary byte, far outside the 0..5 range that is
        // otherwise used.
        fill_mode = static_cast<uint8_t>(below(3) == 0 ? rng() : below(6));
        gradient_step = static_cast<int8_t>(rng());
        texture_half_width = static_cast<uint8_t>(below(2));
        texture_line_double = static_cast<uint8_t>(below(2));
        relief_offset = static_cast<uint8_t>(rng());
        // One time in eight the repeat is any 32-bit value, which can be zero or negative.
        texture_repeat_u = below(8) == 0 ? static_cast<int32_t>(rng()) : 1 + below(64);
        texture_repeat_v = below(8) == 0 ? static_cast<int32_t>(rng()) : 1 + below(64);
        update_texture_scale();
        texture_base = planet_map + below(300);
    }
    primitive draw()
    {
        auto kind = static_cast<primitive>(below(static_cast<int32_t>(primitive::count)));
        float x[4], y[4], z[4];
        vertices(x, y, z);
        // below(255) never gives 255, the value that background() scatters as an edge marker.
        auto colour = static_cast<uint8_t>(below(255));
        switch (kind) {
        case primitive::polygon:
            // One time in eight the count comes from below(6); otherwise it is 3 or 4.
            draw_polygon(x, y, z, below(8) == 0 ? below(6) : 3 + below(2), colour);
            break;
        case primitive::textured:
            draw_textured_polygon(x, y, z, static_cast<uint8_t>(below(8) == 0 ? below(6) : 3 + below(2)), colour);
            break;
        case primitive::subdivided:
            draw_subdivided_triangle(x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2],
                                     static_cast<uint8_t>(below(5)));
            break;
        case primitive::line_3d:
            draw_line_3d(x[0], y[0], z[0], x[1], y[1], z[1]);
            break;
        default:
            // Integer endpoints reach from -400 to 399 and from -300 to 299, well past the frame
            // on every side.
            draw_line_centred(below(800) - 400, below(600) - 300, below(800) - 400, below(600) - 300);
            break;
        }
        return kind;
    }
    void background()
    {
        // One byte in eight is 255, so the span scans meet markers in the background as well as in
        // drawn edges.
        for (int32_t i = 0; i < FRAME_BYTES; ++i)
            frame[i] = static_cast<uint8_t>(below(8) == 0 ? 255 : rng());
    }
};

// Where each primitive may write. Polygons: the window, plus column 312,
// which the span scan reads past a box that ends at 311 (a 255 there joins
// the right run). Textured polygons: half-width pairs reach column 312,
// relief pixels six rows over the top and one under the bottom, and a
// doubled row's copy one row under it. Lines: their own window, 8..318,
// and the wide pens run on from column 318 into columns 0 and 1 of the
// next row.
bool outside_window(primitive kind, int32_t x, int32_t y)
{
    switch (kind) {
    case primitive::line_3d:
    case primitive::line_centred:
        // The wide pens' overrun lands one row down, so columns 0 and 1 may change on rows
        // clip_y_min + 1 through clip_y_max + 1.
        if (x <= 1 && y >= clip_y_min + 1 && y <= clip_y_max + 1)
            return false;
        return y < clip_y_min || y > clip_y_max || x < 8;
    case primitive::textured:
        return y < clip_y_min - 6 || y > clip_y_max + 1 || x < clip_x_min || x > clip_x_max + 1;
    default:
        return y < clip_y_min || y > clip_y_max || x < clip_x_min || x > clip_x_max + 1;
    }
}

using render_invariants_test = render_test;

TEST_F(render_invariants_test, drawing_state_is_restored_and_nothing_is_written_outside_the_window)
{
    random_scene scene(12345);
    uint8_t* texture = texture_base;
    // Fills 64 KiB from the planet map's start with a byte pattern that varies along both rows and
    // columns, so texture reads see changing values.
    for (int32_t i = 0; i < 65536; ++i)
        texture[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    int32_t failures = 0;
    // Stops after five failures to keep the output short.
    for (int32_t round = 0; round < 4000 && failures < 5; ++round) {
        // A new background every 100 rounds; in between, each primitive draws over what earlier
        // rounds left.
        if (round % 100 == 0)
            scene.background();
        scene.set_state();
        auto before = snapshot();
        drawing_state state = capture();
        primitive kind = scene.draw();
        // Compared before the pixel check, so a changed state is still reported in a round that
        // also writes outside the window.
        if (!(capture() == state)) {
            ADD_FAILURE() << "round " << round << ": drawing state changed by primitive " << int(kind);
            ++failures;
        }
        for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
            for (int32_t x = 0; x < FRAME_WIDTH; ++x)
                if (outside_window(kind, x, y) && pixel(x, y) != before[y * FRAME_WIDTH + x]) {
                    ADD_FAILURE() << "round " << round << ": primitive " << int(kind) << " wrote (" << x << ","
                                  << y << ")";
                    ++failures;
                    // Setting y to FRAME_HEIGHT together with the break leaves both loops, so each
                    // round reports at most one stray pixel.
                    y = FRAME_HEIGHT;
                    break;
                }
    }
}

TEST_F(render_invariants_test, same_input_gives_the_same_picture_after_unrelated_drawing)
{
    for (int32_t i = 0; i < 65536; ++i)
        texture_base[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    // Each call clears the frame to 20 and reseeds with 777, so both calls make exactly the same
    // sequence of inputs. Only globals that set_state does not assign carry over between the two
    // calls.
    auto draw_scene = [] {
        random_scene scene(777);
        clear(20);
        for (int32_t i = 0; i < 300; ++i) {
            scene.set_state();
            scene.draw();
        }
        return snapshot();
    };
    auto first = draw_scene();
    // A different seed and a random background leave other values in the globals and the frame
    // before the second run.
    random_scene other(999);
    other.background();
    for (int32_t i = 0; i < 500; ++i) {
        other.set_state();
        other.draw();
    }
    // The second picture can differ only if a primitive depends on something that neither
    // clear(20) nor set_state resets.
    EXPECT_EQ(draw_scene(), first);
}

} // namespace
