// PLACEHOLDER until the camera and projection are built: only the focal
// distance, the trigonometry block, project_point_double and aim_camera_at
// exist (the pieces the star-eclipse test of the temperature needs);
// update_projection_scale only refreshes the trigonometry.
#include "engine/camera.h"

#include <cmath>

double projection_distance = 200.0;

float camera_x, camera_y, camera_z;
float camera_pitch, camera_yaw, camera_roll;
float cam_cos_yaw_d, cam_sin_yaw_d, cam_cos_yaw = 1, cam_sin_yaw;
float cam_cos_pitch_d, cam_sin_pitch_d, cam_cos_pitch = 1, cam_sin_pitch;
float cam_cos_roll = 1, cam_sin_roll;
double projected_ratio_x, projected_ratio_y;

static constexpr double DEG_TO_RAD = 0.017453292519943295;

void update_camera_trig()
{
    double yaw = camera_yaw * DEG_TO_RAD, pitch = camera_pitch * DEG_TO_RAD, roll = camera_roll * DEG_TO_RAD;
    cam_cos_yaw_d = static_cast<float>(std::cos(yaw) * projection_distance);
    cam_sin_yaw_d = static_cast<float>(std::sin(yaw) * projection_distance);
    cam_cos_yaw = static_cast<float>(std::cos(yaw));
    cam_sin_yaw = static_cast<float>(std::sin(yaw));
    cam_cos_pitch_d = static_cast<float>(std::cos(pitch) * projection_distance);
    cam_sin_pitch_d = static_cast<float>(std::sin(pitch) * projection_distance);
    cam_cos_pitch = static_cast<float>(std::cos(pitch));
    cam_sin_pitch = static_cast<float>(std::sin(pitch));
    cam_cos_roll = static_cast<float>(std::cos(roll));
    cam_sin_roll = static_cast<float>(std::sin(roll));
}

void update_projection_scale() { update_camera_trig(); }

bool project_point_double(double ox, double oy, double oz, double px, double py, double pz)
{
    double dx = px - ox, dy = py - oy, dz = pz - oz;
    double rx = cam_cos_yaw_d * dx + cam_sin_yaw_d * dz;
    double t = cam_cos_yaw * dz - cam_sin_yaw * dx;
    double depth = cam_cos_pitch * t + cam_sin_pitch * dy;
    double ry = cam_cos_pitch_d * dy - cam_sin_pitch_d * t;
    if (depth > 0.001) {
        projected_ratio_x = rx / depth;
        projected_ratio_y = ry / depth;
        return true;
    }
    projected_ratio_x = rx;
    projected_ratio_y = ry;
    return false;
}

void aim_camera_at(double fx, double fy, double fz, double tx, double ty, double tz)
{
    double Tx = tx - fx, Ty = ty - fy, Tz = tz - fz;
    double dist = std::sqrt(Tx * Tx + Ty * Ty + Tz * Tz);
    double best_pitch = 0, best_yaw = 0;
    double step = 6.283185307179586;
    // Coarse to fine: each pass searches ten steps either side of the best.
    while (step > 0.02) {
        double s_y = std::sin(camera_yaw), c_y = std::cos(camera_yaw);
        double best_error = 1e111;
        for (camera_pitch = static_cast<float>(best_pitch - step); camera_pitch < best_pitch + step;
             camera_pitch = static_cast<float>(camera_pitch + step / 10)) {
            double p = camera_pitch;
            double ex = -dist * s_y * std::cos(p) - Tx, ey = dist * std::sin(p) - Ty,
                   ez = dist * c_y * std::cos(p) - Tz;
            double error = ex * ex + ey * ey + ez * ez;
            if (error < best_error) {
                best_error = error;
                best_pitch = p;
            }
        }
        camera_pitch = static_cast<float>(best_pitch);
        double e_y = dist * std::sin(best_pitch) - Ty;
        e_y *= e_y;
        double c_p = std::cos(best_pitch);
        best_error = 1e111;
        for (camera_yaw = static_cast<float>(best_yaw - step); camera_yaw < best_yaw + step;
             camera_yaw = static_cast<float>(camera_yaw + step / 10)) {
            double y = camera_yaw;
            double ex = -dist * std::sin(y) * c_p - Tx, ez = dist * std::cos(y) * c_p - Tz;
            double error = ex * ex + e_y + ez * ez;
            if (error < best_error) {
                best_error = error;
                best_yaw = y;
            }
        }
        camera_yaw = static_cast<float>(best_yaw);
        step /= 5;
    }
    camera_pitch = static_cast<float>(camera_pitch / DEG_TO_RAD);
    camera_yaw = static_cast<float>(camera_yaw / DEG_TO_RAD);
}
