// BRIDGING until the renderer's own headers exist: the camera position and
// the rasterisers the model store draws with, declared as the renderer will
// define them. Replace this header's body by including engine/camera.h,
// engine/polygon.h, engine/texture_mapper.h and engine/lines.h once they
// carry these names.
#pragma once

#include <cstdint>

extern float camera_x;
extern float camera_y;
extern float camera_z;

// x, y, z: four vertices each (only the first count are used).
void draw_polygon(float* x, float* y, float* z, uint8_t count, uint8_t colour);
// Overwrites entry 3 of each array with entry 2 for a triangle.
void draw_textured_polygon(float* x, float* y, float* z, uint8_t count, uint8_t colour);
void draw_subdivided_triangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                              float z3, uint8_t depth);
extern uint8_t subdivision_shades[4];
