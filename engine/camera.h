// The camera and the projection: one global camera that every 3D drawing
// looks through, its trigonometry, and the projection constants shared by
// the rasterisers, the line drawer and the texture mapper.
//
// View direction for yaw Y and pitch P: (-sin Y cos P, sin P, cos Y cos P);
// depth is measured along it, screen x grows to the right and screen y
// downward like world y.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/numbers.h"

// Camera position (world units, y grows downward) and angles in degrees.
extern float camera_x, camera_y, camera_z;
extern float camera_pitch, camera_yaw, camera_roll;

constexpr double DEG_TO_RAD = 0.017453292519943295;

extern float projection_distance;          // focal distance in pixels
extern float inverse_projection_distance;
extern float near_plane_z;                 // depth below which points are behind
extern float screen_centre_x, screen_centre_y;
// The 3D drawing window, inclusive, with float copies for the clip passes.
extern int32_t clip_x_min, clip_x_max, clip_y_min, clip_y_max;
extern float clip_x_min_f, clip_x_max_f, clip_y_min_f, clip_y_max_f;
// Multiplier of the rasterisers' perspective division (the distance is
// already folded into the trigonometry).
extern float projection_factor;
extern float texture_plane_scale;
// Texture repetitions across a polygon, in sixteenths, and repeat * 256.
extern int32_t texture_repeat_u, texture_repeat_v;
extern int32_t texture_step_u, texture_step_v;
extern float texture_gradient_scale_x, texture_gradient_scale_y;

// The trigonometry block; "_d" terms carry projection_distance.
extern float cam_cos_yaw_d, cam_sin_yaw_d, cam_cos_yaw, cam_sin_yaw;
extern float cam_cos_pitch_d, cam_sin_pitch_d, cam_cos_pitch, cam_sin_pitch;
extern float cam_cos_roll, cam_sin_roll;

// Results of project_to_screen, project_point_double and triangle_normal.
extern int32_t projected_x, projected_y;
extern double projected_ratio_x, projected_ratio_y;
extern float triangle_normal_x, triangle_normal_y, triangle_normal_z;

// Runs once during static initialisation; callable again to start afresh.
void init_projection();
void update_camera_trig();
// After projection_distance changes.
void update_projection_scale();
// After texture_repeat_u or texture_repeat_v changes.
void update_texture_scale();

void camera_from_stardrifter();
void camera_from_observer();
void move_camera_forward(float d);
void move_observer_forward(float d);

// Projects a world point into projected_x/projected_y. False when it lies
// behind the near plane or not strictly inside the drawing window.
bool project_to_screen(float x, float y, float z);
// Screen offsets from the projection centre of point - origin, in double
// precision, into projected_ratio_x/y; false when not in front.
bool project_point_double(double ox, double oy, double oz, double px, double py, double pz);
// Aims the camera from one point at another (pitch and yaw only; the caller
// refreshes the trigonometry).
void aim_camera_at(double fx, double fy, double fz, double tx, double ty, double tz);

void triangle_normal(const float x[3], const float y[3], const float z[3]);
// True when the camera lies on the side of the triangle its normal points to.
bool faces_camera(const float x[3], const float y[3], const float z[3]);

// Screen coordinates become integers through this: values far outside the
// frame are held at +-2^30 so that they can never wrap back into view, and a
// NaN lands far outside as well. Everything near the frame rounds to nearest.
inline int32_t screen_round(double v)
{
    constexpr double limit = 1073741824.0;
    if (!(v > -limit))
        return -1073741824;
    if (v > limit)
        return 1073741824;
    return round_to<int32_t>(v);
}

// A world point in camera space: x to the right, y down, z the depth.
struct camera_point {
    double x, y, z;
};

// With the distance folded into x and y (the flat rasteriser and the 3D
// line); no roll.
inline camera_point camera_transform_scaled(float x, float y, float z)
{
    double dx = static_cast<double>(x) - camera_x;
    double dy = static_cast<double>(y) - camera_y;
    double dz = static_cast<double>(z) - camera_z;
    double t = dz * cam_cos_yaw - dx * cam_sin_yaw;
    return {dz * cam_sin_yaw_d + dx * cam_cos_yaw_d, dy * cam_cos_pitch_d - t * cam_sin_pitch_d,
            t * cam_cos_pitch + dy * cam_sin_pitch};
}

// Only an exact +0.0 skips the roll.
inline bool camera_roll_active()
{
    uint32_t bits;
    std::memcpy(&bits, &camera_roll, sizeof bits);
    return bits != 0;
}

// With the plain terms and the roll (points and textured polygons).
inline camera_point camera_transform(float x, float y, float z)
{
    double dx = static_cast<double>(x) - camera_x;
    double dy = static_cast<double>(y) - camera_y;
    double dz = static_cast<double>(z) - camera_z;
    double t = dz * cam_cos_yaw - dx * cam_sin_yaw;
    camera_point p = {dz * cam_sin_yaw + dx * cam_cos_yaw, dy * cam_cos_pitch - t * cam_sin_pitch,
                      t * cam_cos_pitch + dy * cam_sin_pitch};
    if (camera_roll_active()) {
        double x0 = p.x;
        p.x = x0 * cam_cos_roll + p.y * cam_sin_roll;
        p.y = p.y * cam_cos_roll - x0 * cam_sin_roll;
    }
    return p;
}
