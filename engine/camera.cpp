/*
 * Keeps one global camera and the projection constants, turning degree angles into a cached
 * trigonometry block that the transforms, projection and movement all read. After angles or
 * projection_distance change, update_camera_trig or update_projection_scale must run before
 * projecting, since nothing else recomputes the block. Points project to integer pixels or to
 * double-precision offsets, the camera can be aimed by a numeric search, and triangles yield
 * normals and a facing test.
 */
#include "engine/camera.h"

#include <cmath>

#include "engine/numbers.h"
#include "engine/saved_state.h"

float camera_x, camera_y, camera_z;
float camera_pitch, camera_yaw, camera_roll;

float projection_distance = 200.0f;
float inverse_projection_distance;
float near_plane_z = 100.0f;
float screen_centre_x = 158.0f, screen_centre_y = 100.0f;
int32_t clip_x_min = 5, clip_x_max = 311, clip_y_min = 10, clip_y_max = 190;
float clip_x_min_f = 5.0f, clip_x_max_f = 311.0f, clip_y_min_f = 10.0f, clip_y_max_f = 190.0f;
float projection_factor = 1.0f;
float texture_plane_scale = 16.0f;
int32_t texture_repeat_u = 16, texture_repeat_v = 16;
int32_t texture_step_u, texture_step_v;
float texture_gradient_scale_x, texture_gradient_scale_y;

// The plain cosines start at 1 and the sines at 0, matching yaw, pitch and roll of zero before
// update_camera_trig first runs.
float cam_cos_yaw_d, cam_sin_yaw_d, cam_cos_yaw = 1.0f, cam_sin_yaw;
float cam_cos_pitch_d, cam_sin_pitch_d, cam_cos_pitch = 1.0f, cam_sin_pitch;
float cam_cos_roll = 1.0f, cam_sin_roll;

int32_t projected_x, projected_y;
double projected_ratio_x, projected_ratio_y;
float triangle_normal_x, triangle_normal_y, triangle_normal_z;

// With the defaults, the texture steps are 16 * 256 = 4096 and both gradient scales are 16 / 200 =
// 0.08; the sine terms stay zero.
void init_projection()
{
    inverse_projection_distance = 1.0f / projection_distance;
    update_texture_scale();
    texture_gradient_scale_x = texture_plane_scale / projection_distance;
    texture_gradient_scale_y = texture_plane_scale / projection_distance;
    // The camera starts at yaw 0, pitch 0.
    cam_cos_yaw_d = projection_distance;
    cam_cos_pitch_d = projection_distance;
}

namespace {
// The projection constants hold before any other code of the program runs,
// and in every program that links the engine.
const bool projection_ready = (init_projection(), true);
} // namespace

// The angles are computed in double from degrees and stored as float; the _d terms are scaled by
// projection_distance, so this must run again after the distance changes.
void update_camera_trig()
{
    double yaw = camera_yaw * DEG_TO_RAD;
    double pitch = camera_pitch * DEG_TO_RAD;
    double roll = camera_roll * DEG_TO_RAD;
    double d = projection_distance;
    cam_cos_yaw_d = static_cast<float>(std::cos(yaw) * d);
    cam_sin_yaw_d = static_cast<float>(std::sin(yaw) * d);
    cam_cos_yaw = static_cast<float>(std::cos(yaw));
    cam_sin_yaw = static_cast<float>(std::sin(yaw));
    cam_cos_pitch_d = static_cast<float>(std::cos(pitch) * d);
    cam_sin_pitch_d = static_cast<float>(std::sin(pitch) * d);
    cam_cos_pitch = static_cast<float>(std::cos(pitch));
    cam_sin_pitch = static_cast<float>(std::sin(pitch));
    cam_cos_roll = static_cast<float>(std::cos(roll));
    cam_sin_roll = static_cast<float>(std::sin(roll));
}

void update_projection_scale()
{
    inverse_projection_distance = 1.0f / projection_distance;
    texture_gradient_scale_x = texture_plane_scale / projection_distance;
    texture_gradient_scale_y = texture_plane_scale / projection_distance;
    update_camera_trig();
}

void update_texture_scale()
{
    // Any repeat count is accepted; the step wraps like the 32-bit product.
    texture_step_u = narrow<int32_t>(static_cast<uint32_t>(texture_repeat_u) * 256u);
    texture_step_v = narrow<int32_t>(static_cast<uint32_t>(texture_repeat_v) * 256u);
}

void camera_from_stardrifter()
{
    camera_x = static_cast<float>(stardrifter_x);
    camera_y = static_cast<float>(stardrifter_y);
    camera_z = static_cast<float>(stardrifter_z);
    camera_pitch = observer_pitch;
    // 360 is subtracted once: for example, 200 + 30 + 180 = 410 becomes 50.
    double yaw = static_cast<double>(observer_yaw) + stardrifter_pitch + 180;
    if (yaw >= 360)
        yaw -= 360;
    camera_yaw = static_cast<float>(yaw);
    update_camera_trig();
}

void camera_from_observer()
{
    camera_x = observer_x;
    camera_y = observer_y;
    camera_z = observer_z;
    camera_pitch = observer_pitch;
    camera_yaw = observer_yaw;
    update_camera_trig();
}

void move_camera_forward(float d)
{
    // Moves along the view direction using the cached trigonometry, so the angles must have been
    // refreshed first; at yaw 0 and pitch 0, d = 10 adds 10 to z.
    camera_x = static_cast<float>(camera_x - static_cast<double>(d) * cam_sin_yaw * cam_cos_pitch);
    camera_z = static_cast<float>(camera_z + static_cast<double>(d) * cam_cos_yaw * cam_cos_pitch);
    camera_y = static_cast<float>(camera_y + static_cast<double>(d) * cam_sin_pitch);
}

void move_observer_forward(float d)
{
    // Uses the camera's trigonometry rather than the observer's angles and leaves y alone, so at
    // pitch 60 the observer covers half of d horizontally.
    observer_x = static_cast<float>(observer_x - static_cast<double>(d) * cam_sin_yaw * cam_cos_pitch);
    observer_z = static_cast<float>(observer_z + static_cast<double>(d) * cam_cos_yaw * cam_cos_pitch);
}

bool project_to_screen(float x, float y, float z)
{
    camera_point p = camera_transform(x, y, z);
    double xr = p.x, yr = p.y, depth = p.z;
    // A depth that is not a number counts as behind, like one below the plane.
    if (!(depth >= near_plane_z))
        return false;
    // camera_transform leaves the distance out, so it is multiplied in here: x 100 at depth 200
    // lands at 100 * 200 / 200 + 158 = 258.
    projected_x = screen_round(xr * projection_distance / depth + screen_centre_x);
    projected_y = screen_round(yr * projection_distance / depth + screen_centre_y);
    // The bounds are strict, so a point exactly on x = 311 is rejected although projected_x still
    // holds it; a point behind the plane leaves both values untouched.
    return projected_x > clip_x_min && projected_x < clip_x_max && projected_y > clip_y_min &&
           projected_y < clip_y_max;
}

bool project_point_double(double ox, double oy, double oz, double px, double py, double pz)
{
    double dx = px - ox, dy = py - oy, dz = pz - oz;
    // The _d terms fold the distance in, so the ratios come out as pixel offsets from the centre;
    // no roll is applied.
    double rx = static_cast<double>(cam_cos_yaw_d) * dx + static_cast<double>(cam_sin_yaw_d) * dz;
    double t = static_cast<double>(cam_cos_yaw) * dz - static_cast<double>(cam_sin_yaw) * dx;
    double depth = static_cast<double>(cam_cos_pitch) * t + static_cast<double>(cam_sin_pitch) * dy;
    double ry = static_cast<double>(cam_cos_pitch_d) * dy - static_cast<double>(cam_sin_pitch_d) * t;
    if (depth > 0.001) {
        projected_ratio_x = rx / depth;
        projected_ratio_y = ry / depth;
        return true;
    }
    // At a depth of 0.001 or less, the camera-space offsets are stored without dividing by depth.
    projected_ratio_x = rx;
    projected_ratio_y = ry;
    return false;
}

void aim_camera_at(double fx, double fy, double fz, double tx, double ty, double tz)
{
    // Only the length of the separation is used; v is the vector that dist times the view
    // direction should reproduce.
    double ex = fx - tx, ey = fy - ty, ez = fz - tz;
    double dist = std::sqrt(ex * ex + ey * ey + ez * ez);
    double vx = tx - fx, vy = ty - fy, vz = tz - fz;
    double best_pitch = 0.0, best_yaw = 0.0;
    // A coarse-to-fine search over the two angles, four rounds. The first
    // pitch round reads the yaw the camera held on entry (in degrees) as if
    // it were radians; the later rounds correct what that costs.
    for (double step = 6.283185307179586; step > 0.02; step /= 5.0) {
        double sy = std::sin(static_cast<double>(camera_yaw));
        double cy = std::cos(static_cast<double>(camera_yaw));
        // Any finite error beats this, so the first sample wins; a scan where every error is NaN
        // keeps the previous best.
        double best_error = 1e111;
        double increment = step / 10.0;
        double candidate = best_pitch;
        for (camera_pitch = static_cast<float>(best_pitch - step); camera_pitch < best_pitch + step;
             camera_pitch = static_cast<float>(camera_pitch + increment)) {
            double p = camera_pitch;
            // Compares dist times the view direction (-sin Y cos P, sin P, cos Y cos P) with v;
            // the error is the squared miss.
            double a = -dist * sy * std::cos(p) - vx;
            double b = dist * std::sin(p) - vy;
            double c = dist * cy * std::cos(p) - vz;
            double error = a * a + b * b + c * c;
            if (error < best_error) {
                best_error = error;
                candidate = p;
            }
        }
        best_pitch = candidate;
        camera_pitch = static_cast<float>(best_pitch);

        // The pitch term stays fixed during the yaw scan, so only the x and z misses vary.
        double e = dist * std::sin(best_pitch) - vy;
        double ey2 = e * e;
        double cp = std::cos(best_pitch);
        best_error = 1e111;
        candidate = best_yaw;
        for (camera_yaw = static_cast<float>(best_yaw - step); camera_yaw < best_yaw + step;
             camera_yaw = static_cast<float>(camera_yaw + increment)) {
            double y = camera_yaw;
            double a = -dist * std::sin(y) * cp - vx;
            double c = dist * std::cos(y) * cp - vz;
            double error = a * a + ey2 + c * c;
            if (error < best_error) {
                best_error = error;
                candidate = y;
            }
        }
        best_yaw = candidate;
        camera_yaw = static_cast<float>(best_yaw);
    }
    // The search ran in radians; both angles are converted back to degrees here.
    camera_pitch = static_cast<float>(camera_pitch / DEG_TO_RAD);
    camera_yaw = static_cast<float>(camera_yaw / DEG_TO_RAD);
}

namespace {
struct normal3 {
    double x, y, z;
};

normal3 raw_normal(const float x[3], const float y[3], const float z[3])
{
    // Computes the cross product of (v0 - v2) and (v1 - v2), without normalising it.
    double ax = static_cast<double>(x[0]) - x[2], ay = static_cast<double>(y[0]) - y[2],
           az = static_cast<double>(z[0]) - z[2];
    double bx = static_cast<double>(x[1]) - x[2], by = static_cast<double>(y[1]) - y[2],
           bz = static_cast<double>(z[1]) - z[2];
    return {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
}
} // namespace

void triangle_normal(const float x[3], const float y[3], const float z[3])
{
    normal3 n = raw_normal(x, y, z);
    float length = static_cast<float>(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
    // A triangle with coincident or collinear corners gives a zero normal instead of a division by
    // zero.
    if (length <= 0.0f) {
        triangle_normal_x = triangle_normal_y = triangle_normal_z = 0.0f;
        return;
    }
    double inverse = 1.0 / length;
    triangle_normal_x = static_cast<float>(n.x * inverse);
    triangle_normal_y = static_cast<float>(n.y * inverse);
    triangle_normal_z = static_cast<float>(n.z * inverse);
}

bool faces_camera(const float x[3], const float y[3], const float z[3])
{
    normal3 n = raw_normal(x, y, z);
    // Only the sign matters, so the raw normal suffices; a camera in the triangle's plane gives 0
    // and counts as facing.
    double s = (static_cast<double>(camera_x) - x[2]) * n.x + (static_cast<double>(camera_y) - y[2]) * n.y +
               (static_cast<double>(camera_z) - z[2]) * n.z;
    return s >= 0.0;
}
