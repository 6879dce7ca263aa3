/*
 * Checks the engine camera against hand-worked values. It covers projection setup, the sine and
 * cosine values (plain and scaled by the projection distance), screen projection with its near
 * plane and edge rejection, and the camera taken from the ship or the observer. It also covers
 * forward movement, double-precision projection, the search that aims the camera at a point, and
 * triangle normals and facing. Most tests start from origin_camera: camera at the origin, distance
 * 210, derived values refreshed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/camera.h"
#include "flight/game_state.h"
#include "render_fixture.h"

namespace {

using camera_test = render_test;

// update_projection_scale is called last so that the cached sines, cosines and scaled values the
// tests read follow the new angles and distance.
void origin_camera(float yaw, float pitch, float roll)
{
    camera_x = camera_y = camera_z = 0.0f;
    camera_yaw = yaw;
    camera_pitch = pitch;
    camera_roll = roll;
    projection_distance = 210.0f;
    update_projection_scale();
}

TEST_F(camera_test, init_projection_points_the_camera_straight_ahead)
{
    projection_distance = 200.0f;
    texture_repeat_u = 3;
    texture_repeat_v = 5;
    init_projection();
    // 1 / 200 = 0.005; the texture steps are the repeats times 256 (3 x 256 = 768, 5 x 256 =
    // 1280); the _d cosines are cos 0 x 200.
    EXPECT_FLOAT_EQ(inverse_projection_distance, 0.005f);
    EXPECT_EQ(texture_step_u, 768);
    EXPECT_EQ(texture_step_v, 1280);
    EXPECT_FLOAT_EQ(texture_gradient_scale_x, 0.08f);
    EXPECT_FLOAT_EQ(texture_gradient_scale_y, 0.08f);
    EXPECT_FLOAT_EQ(cam_cos_yaw_d, 200.0f);
    EXPECT_FLOAT_EQ(cam_cos_pitch_d, 200.0f);
}

TEST_F(camera_test, trigonometry_follows_the_angles_and_the_distance)
{
    origin_camera(30.0f, -60.0f, 90.0f);
    // Plain values are the sines and cosines of yaw 30, pitch -60 and roll 90; the _d values are
    // scaled by 210, so cos 30 x 210 is about 181.87.
    EXPECT_NEAR(cam_sin_yaw, 0.5, 1e-7);
    EXPECT_NEAR(cam_cos_yaw_d, 210.0 * std::sqrt(3.0) / 2.0, 1e-4);
    EXPECT_NEAR(cam_sin_pitch_d, -210.0 * std::sqrt(3.0) / 2.0, 1e-4);
    EXPECT_NEAR(cam_cos_pitch, 0.5, 1e-7);
    EXPECT_NEAR(cam_sin_roll, 1.0, 1e-7);
    EXPECT_NEAR(cam_cos_roll, 0.0, 1e-7);
}

// One projection case: camera angles, a world point, the expected screen pixel and whether the
// point counts as on screen.
struct projection_case {
    const char* what;
    float yaw, pitch, roll;
    float x, y, z;
    int32_t sx, sy;
    bool visible;
};

TEST_F(camera_test, project_to_screen_places_points_by_the_view_direction)
{
    // Worked out from the view direction (-sin Y cos P, sin P, cos Y cos P):
    // a point straight ahead lands on the centre (158, 100); sideways
    // offsets scale by 210 / depth.
    const projection_case cases[] = {
        {"ahead at depth 210", 0, 0, 0, 30, -50, 210, 188, 50, true},
        {"ahead at exactly the near plane", 0, 0, 0, 0, 0, 100, 158, 100, true},
        {"yaw 90 looks along -x", 90, 0, 0, -210, -50, 30, 188, 50, true},
        {"pitch 90 looks down +y", 0, 90, 0, 21, 210, 0, 179, 100, true},
        {"roll 90 turns right into up", 0, 0, 90, 30, 0, 210, 158, 70, true},
        {"on the left edge", 0, 0, 0, -153, 0, 210, 5, 100, false},
        {"on the right edge", 0, 0, 0, 153, 0, 210, 311, 100, false},
        {"on the top edge", 0, 0, 0, 0, -90, 210, 158, 10, false},
        {"on the bottom edge", 0, 0, 0, 0, 90, 210, 158, 190, false},
        {"one inside the left edge", 0, 0, 0, -152, 0, 210, 6, 100, true},
    };
    // Worked case: at depth 210 the scale is 210 / 210 = 1, so x 30 lands at 158 + 30 = 188 and y
    // -50 at 100 - 50 = 50. The edge cases show that pixels 5 and 311 across and 10 and 190 down
    // are refused while 6 is kept, and that the pixel is written even when refused.
    for (const projection_case& c : cases) {
        origin_camera(c.yaw, c.pitch, c.roll);
        // -1 marks the outputs, so a projection that wrote nothing fails the pixel checks.
        projected_x = projected_y = -1;
        EXPECT_EQ(project_to_screen(c.x, c.y, c.z), c.visible) << c.what;
        EXPECT_EQ(projected_x, c.sx) << c.what;
        EXPECT_EQ(projected_y, c.sy) << c.what;
    }
}

TEST_F(camera_test, project_to_screen_rejects_points_behind_and_leaves_the_result)
{
    // Depth 100 is the near plane and is accepted above; 99.9, a point behind and a NaN depth are
    // all refused without touching projected_x or projected_y.
    origin_camera(0, 0, 0);
    projected_x = 1234;
    projected_y = 5678;
    EXPECT_FALSE(project_to_screen(0, 0, 99.9f));
    EXPECT_FALSE(project_to_screen(0, 0, -500));
    EXPECT_FALSE(project_to_screen(0, 0, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(projected_x, 1234);
    EXPECT_EQ(projected_y, 5678);
}

TEST_F(camera_test, far_off_screen_points_never_wrap_back_into_view)
{
    origin_camera(0, 0, 0);
    // 2^32 + 100 pixels to the right: its low 32 bits would be pixel 100.
    float x = (4294967296.0f + 100.0f - 158.0f) * 100.0f / 210.0f;
    EXPECT_FALSE(project_to_screen(x, 0, 100));
    // The refused point still writes its pixel, which stays large instead of coming back as 100.
    EXPECT_GT(projected_x, 311);
    EXPECT_FALSE(project_to_screen(std::numeric_limits<float>::infinity(), 0, 210));
    EXPECT_FALSE(project_to_screen(std::numeric_limits<float>::quiet_NaN(), 0, 210));
}

TEST_F(camera_test, camera_from_stardrifter_turns_the_view_by_half_a_circle_once)
{
    stardrifter_x = 1.5;
    stardrifter_y = -2.25;
    stardrifter_z = 1e7 + 0.3;
    observer_pitch = 12.0f;
    struct {
        float observer_yaw, ship_pitch, yaw;
    } cases[] = {{0, 0, 180}, {100, 50, 330}, {300, 60, 180}, {360, 180, 360}, {-90, 0, 90}};
    for (auto c : cases) {
        observer_yaw = c.observer_yaw;
        stardrifter_pitch = c.ship_pitch;
        camera_from_stardrifter();
        EXPECT_FLOAT_EQ(camera_yaw, c.yaw) << c.observer_yaw << " + " << c.ship_pitch;
    }
    // Pitch comes from observer_pitch, and the position from the ship's doubles.
    EXPECT_FLOAT_EQ(camera_pitch, 12.0f);
    EXPECT_EQ(camera_x, 1.5f);
    EXPECT_EQ(camera_y, -2.25f);
    // 1e7 + 0.3 is not exact in single precision, so camera_z is compared with the same float
    // rounding.
    EXPECT_EQ(camera_z, static_cast<float>(1e7 + 0.3));
    EXPECT_NEAR(cam_sin_pitch, std::sin(12.0 * DEG_TO_RAD), 1e-7);
}

TEST_F(camera_test, camera_from_observer_takes_position_and_angles)
{
    observer_x = 10;
    observer_y = -750;
    observer_z = -3100;
    observer_pitch = -20;
    observer_yaw = 45;
    camera_from_observer();
    EXPECT_EQ(camera_x, 10.0f);
    EXPECT_EQ(camera_y, -750.0f);
    EXPECT_EQ(camera_z, -3100.0f);
    EXPECT_EQ(camera_pitch, -20.0f);
    EXPECT_EQ(camera_yaw, 45.0f);
    // cos 45 = sqrt(0.5) shows the derived values are refreshed along with the angles.
    EXPECT_NEAR(cam_cos_yaw, std::sqrt(0.5), 1e-7);
}

TEST_F(camera_test, moving_forward_follows_the_view_direction)
{
    struct {
        float yaw, pitch;
    } cases[] = {{0, 0}, {90, 0}, {0, 90}, {30, -45}, {200, 10}};
    for (auto c : cases) {
        origin_camera(c.yaw, c.pitch, 0);
        camera_x = 1;
        camera_y = 2;
        camera_z = 3;
        // The camera moves 100 along its view direction (-sin Y cos P, sin P, cos Y cos P), so yaw
        // 90 moves it toward -x and pitch 90 straight along +y.
        move_camera_forward(100);
        double y = c.yaw * DEG_TO_RAD, p = c.pitch * DEG_TO_RAD;
        EXPECT_NEAR(camera_x, 1 - 100 * std::sin(y) * std::cos(p), 1e-3);
        EXPECT_NEAR(camera_y, 2 + 100 * std::sin(p), 1e-3);
        EXPECT_NEAR(camera_z, 3 + 100 * std::cos(y) * std::cos(p), 1e-3);

        observer_x = 0;
        observer_y = 7;
        observer_z = 0;
        move_observer_forward(100);
        EXPECT_NEAR(observer_x, -100 * std::sin(y) * std::cos(p), 1e-3);
        EXPECT_EQ(observer_y, 7.0f) << "the height is kept";
        EXPECT_NEAR(observer_z, 100 * std::cos(y) * std::cos(p), 1e-3);
    }
}

TEST_F(camera_test, project_point_double_gives_offsets_from_the_centre)
{
    origin_camera(0, 0, 0);
    // The two points differ by (10, 20, 100), so the offsets are 210 x 10 / 100 = 21 and 210 x 20
    // / 100 = 42.
    EXPECT_TRUE(project_point_double(1, 2, 3, 11, 22, 103));
    EXPECT_DOUBLE_EQ(projected_ratio_x, 21.0);
    EXPECT_DOUBLE_EQ(projected_ratio_y, 42.0);
    // At depth 0.001 or less the undivided values stay.
    EXPECT_FALSE(project_point_double(0, 0, 0, 10, 20, 0.001));
    // 2100 = 210 x 10, the product before the division by depth.
    EXPECT_DOUBLE_EQ(projected_ratio_x, 2100.0);
    EXPECT_DOUBLE_EQ(projected_ratio_y, 4200.0);
}

TEST_F(camera_test, aim_camera_at_points_the_view_at_the_target)
{
    struct {
        double tx, ty, tz;
    } targets[] = {{0, 0, 1000}, {1000, 0, 0}, {0, 500, 500}, {-300, -400, 1200}, {5, -2, -7}, {0, -1000, 0.5}};
    for (auto t : targets) {
        camera_yaw = 33.0f;
        camera_pitch = 0.0f;
        aim_camera_at(10, 20, 30, 10 + t.tx, 20 + t.ty, 30 + t.tz);
        double y = camera_yaw * DEG_TO_RAD, p = camera_pitch * DEG_TO_RAD;
        double vx = -std::sin(y) * std::cos(p), vy = std::sin(p), vz = std::cos(y) * std::cos(p);
        double length = std::sqrt(t.tx * t.tx + t.ty * t.ty + t.tz * t.tz);
        double cosine = (vx * t.tx + vy * t.ty + vz * t.tz) / length;
        EXPECT_GT(cosine, std::cos(1.0 * DEG_TO_RAD)) << t.tx << "," << t.ty << "," << t.tz;
    }
}

TEST_F(camera_test, aim_camera_at_starts_from_the_entry_yaw_read_as_radians)
{
    // A target straight ahead (yaw 0, pitch 0) at distance d. In the first
    // pitch pass the error of pitch p is
    //   (d sin y0 cos p)^2 + (d sin p)^2 + (d cos y0 cos p - d)^2
    //     = 2 d^2 (1 - cos p cos y0),
    // y0 the entry yaw taken as radians. Where cos y0 < 0 the best pitch is
    // half a turn, the yaw pass then turns round too, and the search ends
    // looking at the target upside down: pitch and yaw both about 180.
    struct {
        float entry;
        bool over;
    } cases[] = {
        {0, false},   // cos 0 = 1
        {3, true},    // 3 rad = 171.9 degrees (3 degrees would not turn over)
        {-2, true},   // -2 rad = -114.6 degrees
        {100, false}, // 100 rad = 329.6 degrees (100 degrees would turn over)
        {180, true},  // 180 rad = 233.1 degrees
    };
    // Brings an angle into (-180, 180], so a result near 180 or near -180 both show a size above
    // 179.
    auto around = [](double degrees) {
        double a = std::fmod(degrees, 360.0);
        return a > 180 ? a - 360 : a <= -180 ? a + 360 : a;
    };
    for (const auto& c : cases) {
        camera_yaw = c.entry;
        camera_pitch = 55.0f;
        // The target lies 1000 straight along +z from the camera point, so the ideal answer is yaw
        // 0, pitch 0.
        aim_camera_at(1, 2, 3, 1, 2, 1003);
        const double pitch = around(camera_pitch), yaw = around(camera_yaw);
        if (c.over) {
            EXPECT_GT(std::fabs(pitch), 179) << c.entry;
            EXPECT_GT(std::fabs(yaw), 179) << c.entry;
        } else {
            EXPECT_LT(std::fabs(pitch), 1) << c.entry;
            EXPECT_LT(std::fabs(yaw), 1) << c.entry;
        }
    }
}

TEST_F(camera_test, aim_camera_at_itself_keeps_the_first_candidate_of_each_round)
{
    camera_yaw = 0;
    aim_camera_at(5, 5, 5, 5, 5, 5);
    // Every candidate ties, so each round keeps best - step:
    // -(2 pi)(1 + 1/5 + 1/25 + 1/125) radians.
    double expected = -2 * 3.141592653589793 * 1.248 / DEG_TO_RAD;
    // 1.248 = 1 + 0.2 + 0.04 + 0.008, so both angles end near -449.3 degrees.
    EXPECT_NEAR(camera_pitch, expected, 1e-3);
    EXPECT_NEAR(camera_yaw, expected, 1e-3);
}

TEST_F(camera_test, triangle_normal_and_facing)
{
    // A right triangle in the z = 0 plane; with this vertex order its unit normal is +z.
    const float x[3] = {0, 2, 0}, y[3] = {0, 0, 2}, z[3] = {0, 0, 0};
    triangle_normal(x, y, z);
    EXPECT_FLOAT_EQ(triangle_normal_x, 0.0f);
    EXPECT_FLOAT_EQ(triangle_normal_y, 0.0f);
    EXPECT_FLOAT_EQ(triangle_normal_z, 1.0f);

    // Three points on one line give no normal: every component comes out exactly 0.
    const float lx[3] = {0, 1, 2}, ly[3] = {0, 1, 2}, lz[3] = {0, 1, 2};
    triangle_normal(lx, ly, lz);
    EXPECT_EQ(triangle_normal_x, 0.0f);
    EXPECT_EQ(triangle_normal_y, 0.0f);
    EXPECT_EQ(triangle_normal_z, 0.0f);

    // Facing follows the camera's side of the plane. The +z side faces and the -z side does not. A
    // camera in the plane still counts as facing, while a NaN position counts as not facing.
    camera_x = camera_y = 0.5f;
    camera_z = 5.0f;
    EXPECT_TRUE(faces_camera(x, y, z));
    camera_z = -5.0f;
    EXPECT_FALSE(faces_camera(x, y, z));
    camera_z = 0.0f; // edge-on
    EXPECT_TRUE(faces_camera(x, y, z));
    camera_z = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(faces_camera(x, y, z));
}

} // namespace
