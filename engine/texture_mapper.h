// Perspective-textured polygons. The texture plane runs through the
// polygon's own vertices: texture rows along the edge from vertex 0 to
// vertex 1, columns along the edge from vertex 0 to the last vertex; at
// repeat 16 the 256x256 texture spans the polygon (spread by 1/8 about its
// centroid) once along each axis.
#pragma once

#include <cstdint>

// The 256x256 texture the textured rasteriser samples. Texels are addressed
// from the 16-byte boundary at or below it, with a 16-bit offset.
extern uint8_t* texture_base;
// Bit 0: one texel covers two horizontally adjacent pixels.
extern uint8_t texture_half_width;
// Bit 0: every second row is mapped and copied downward.
extern uint8_t texture_line_double;
// Added to the relief pixel of the relief rule.
extern uint8_t relief_offset;

// x, y, z: world coordinates of count (3 or 4) vertices; for a triangle
// entry 3 of each array is overwritten with vertex 2. colour feeds the
// pixel rules chosen by fill_mode: (fill_mode & 15) == 0 colour + texel;
// bit 0 additive; bit 1 brighten; bit 2 blend; otherwise bit 3 relief.
void draw_textured_polygon(float* x, float* y, float* z, uint8_t count, uint8_t colour);
// Test hook: when set, sees every call with its arguments before drawing.
extern void (*textured_polygon_hook)(const float* x, const float* y, const float* z, uint8_t count, uint8_t colour);
