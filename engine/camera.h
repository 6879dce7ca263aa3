// The camera and the projection.
#pragma once

extern double projection_distance;

// After projection_distance changes.
void update_projection_scale();
