// Flat 3D polygons: transformed with the camera, clipped against the near
// plane and the drawing window, outlined in the frame with the marker byte
// 255 and filled row by row between the markers in one of the fill styles.
#pragma once

#include <cstdint>

// Byte the outline is drawn with; any such byte inside a polygon's box is
// taken for an edge while the polygon is filled.
constexpr uint8_t EDGE_MARKER = 255;

// The drawing style shared by the polygon, line and texture routines:
// polygon styles 0 flat, 1 ramp, 2 bank-1 shade, 3 outline only, 4 gradient.
extern uint8_t fill_mode;
extern uint8_t saved_fill_mode;
// Intensity change per row in style 4.
extern int8_t gradient_step;

// One saved level only: a second push overwrites the saved value.
void push_fill_mode(uint8_t mode);
void set_fill_mode(uint8_t mode);
void pop_fill_mode();

// x, y, z: world coordinates of count (3 or 4) vertices; colour: the pixel
// byte. Any other count draws nothing.
void draw_polygon(const float* x, const float* y, const float* z, int32_t count, uint8_t colour);
// Test hook: when set, sees every call with its arguments before drawing.
extern void (*flat_polygon_hook)(const float* x, const float* y, const float* z, int32_t count, uint8_t colour);
// Marks one edge with EDGE_MARKER; the right end point is never marked.
void trace_polygon_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The integer walk shared by edges and lines, for ends with x1 != x2 in the
// frame: from the left end to the right in 16.16 steps, both below one
// pixel, visiting (x >> 16, y >> 16) while x is left of the right end.
// The walk never leaves the rectangle spanned by the ends.
struct edge_walk {
    int32_t x, y, step_x, step_y, end;
};
edge_walk start_edge_walk(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The clip passes of the polygon and texture rasterisers.
struct clip_vertex {
    float x, y, z;
};
enum class clip_axis : uint8_t { x, y, z };
// A convex quadrilateral never grows past 9 vertices; a self-crossing one
// can reach 28 through the five passes, and the lists are sized for that.
constexpr int32_t CLIP_LIST_MAX = 32;
// Keeps the part of the polygon with coordinate >= bound (keep_above) or
// <= bound; a vertex on the boundary is inside. Returns the new count.
int32_t clip_polygon_list(const clip_vertex* in, int32_t count, clip_vertex* out, clip_axis axis, float bound,
                          bool keep_above);
