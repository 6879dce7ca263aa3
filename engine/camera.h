// The camera and the projection.
#pragma once

extern double projection_distance;

// Camera position and angles in degrees.
extern float camera_x, camera_y, camera_z;
extern float camera_pitch, camera_yaw, camera_roll;
// The trigonometry block; the *_d values carry the projection distance.
extern float cam_cos_yaw_d, cam_sin_yaw_d, cam_cos_yaw, cam_sin_yaw;
extern float cam_cos_pitch_d, cam_sin_pitch_d, cam_cos_pitch, cam_sin_pitch;
extern float cam_cos_roll, cam_sin_roll;
// The result of project_point_double: offsets from the projection centre.
extern double projected_ratio_x, projected_ratio_y;

// After projection_distance changes.
void update_projection_scale();
// After the camera angles change.
void update_camera_trig();
// True when the point lies in front of a camera at the origin.
bool project_point_double(double ox, double oy, double oz, double px, double py, double pz);
// Turns the camera at (from) to look at (to); the caller refreshes the trig.
void aim_camera_at(double fx, double fy, double fz, double tx, double ty, double tz);
