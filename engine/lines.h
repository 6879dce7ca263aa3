// Lines in the pens of fill_mode (0..3), 3D lines and centred screen lines
// clipped to the line window, and the subdivided triangles of shaded models.
#pragma once

#include <array>
#include <cstdint>

// Near plane of draw_line_3d.
extern float line_near_plane_z;
// The line window relative to the projection centre, both ends included.
constexpr int32_t LINE_WINDOW_LEFT = -150, LINE_WINDOW_RIGHT = 160;
constexpr int32_t LINE_WINDOW_TOP = -90, LINE_WINDOW_BOTTOM = 90;
// The four pixel values of the parts of a subdivided triangle.
extern std::array<uint8_t, 4> subdivision_shades;

// Screen pixels; both ends must lie in the frame (a line with an end off the
// frame is not drawn). The right end of a sloped line is not drawn.
void draw_line_2d(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// World coordinates: transformed, clipped and drawn.
void draw_line_3d(float x1, float y1, float z1, float x2, float y2, float z2);
// Ends relative to the projection centre, clipped to the line window.
void draw_line_centred(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Splits the triangle at its edge midpoints depth - 1 times and draws the
// smallest parts in the four shades: depth 2 gives 4 triangles, 3 gives 16;
// depths 0 and 1 draw nothing.
void draw_subdivided_triangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                              float z3, uint8_t depth);
