// PLACEHOLDER until the camera and projection are built: only the focal
// distance exists; update_projection_scale derives nothing yet.
#include "engine/camera.h"

double projection_distance = 200.0;

void update_projection_scale() {}
