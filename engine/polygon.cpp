/*
 * Draws flat 3D polygons into the frame. draw_polygon moves each vertex through the camera, clips
 * against the near plane with clip_polygon_list, projects and rounds the vertices, and bounds them
 * by a box held inside the clip window. If the box had to be cut, the polygon is clipped again
 * against the four window edges. The edges are then marked with EDGE_MARKER through
 * trace_polygon_edge and start_edge_walk, and fill_row fills each box row between its first two
 * marker runs in the style that fill_mode held when the call began.
 */
#include "engine/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/camera.h"
#include "engine/frame.h"

uint8_t fill_mode;
uint8_t saved_fill_mode;
int8_t gradient_step = 1;

void push_fill_mode(uint8_t mode)
{
    saved_fill_mode = fill_mode;
    fill_mode = mode;
}

void set_fill_mode(uint8_t mode) { fill_mode = mode; }

void pop_fill_mode() { fill_mode = saved_fill_mode; }

namespace {

// Returns a writable reference so that crossing can set the clipped coordinate directly; any axis
// other than x or y gives z.
float& coordinate(clip_vertex& v, clip_axis axis)
{
    return axis == clip_axis::x ? v.x : axis == clip_axis::y ? v.y : v.z;
}

float coordinate(const clip_vertex& v, clip_axis axis)
{
    return axis == clip_axis::x ? v.x : axis == clip_axis::y ? v.y : v.z;
}

// The point on the segment from the inside vertex j to the outside vertex i
// where the clipped coordinate equals the bound.
clip_vertex crossing(const clip_vertex& j, const clip_vertex& i, clip_axis axis, float bound)
{
    double cj = coordinate(j, axis);
    // f is the fraction of the way from j to i at which the bound is met. For example, with cj =
    // 50, ci = 150 and bound 100, f = 0.5, so r is the midpoint of the segment.
    double f = (bound - cj) / (static_cast<double>(coordinate(i, axis)) - cj);
    clip_vertex r;
    r.x = static_cast<float>((static_cast<double>(i.x) - j.x) * f + j.x);
    r.y = static_cast<float>((static_cast<double>(i.y) - j.y) * f + j.y);
    r.z = static_cast<float>((static_cast<double>(i.z) - j.z) * f + j.z);
    // Setting the coordinate exactly to the bound keeps rounding from leaving r just outside, so
    // the inside test still accepts it.
    coordinate(r, axis) = bound;
    return r;
}

} // namespace

// Walks the vertices and looks at each one's neighbours. An inside vertex is copied. An outside
// vertex is replaced by its crossings toward the neighbours that are inside: two, one or none,
// with the previous neighbour's crossing first so the winding order is kept. For example, a
// triangle with one vertex outside and both others inside comes back with 4 vertices.
int32_t clip_polygon_list(const clip_vertex* in, int32_t count, clip_vertex* out, clip_axis axis, float bound,
                          bool keep_above)
{
    auto inside = [&](const clip_vertex& v) {
        float c = coordinate(v, axis);
        return keep_above ? c >= bound : c <= bound;
    };
    int32_t m = 0;
    // Each step writes at most two vertices, so the loop stops once a step could pass
    // CLIP_LIST_MAX.
    for (int32_t i = 0; i < count && m + 2 <= CLIP_LIST_MAX; ++i) {
        const clip_vertex& v = in[i];
        const clip_vertex& p = in[(i + count - 1) % count];
        const clip_vertex& q = in[(i + 1) % count];
        if (inside(v)) {
            out[m++] = v;
            continue;
        }
        bool p_in = inside(p), q_in = inside(q);
        if (p_in && q_in) {
            out[m++] = crossing(p, v, axis, bound);
            out[m++] = crossing(q, v, axis, bound);
        } else if (p_in) {
            out[m++] = crossing(p, v, axis, bound);
        } else if (q_in) {
            out[m++] = crossing(q, v, axis, bound);
        }
    }
    return m;
}

void trace_polygon_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Ends off the frame are pinned to its last column or row, so the mark
    // stays in the frame whatever is passed.
    auto pin_x = [](int32_t v) { return static_cast<uint32_t>(v) > 319u ? 319 : v; };
    auto pin_y = [](int32_t v) { return static_cast<uint32_t>(v) > 199u ? 199 : v; };
    x1 = pin_x(x1);
    x2 = pin_x(x2);
    y1 = pin_y(y1);
    y2 = pin_y(y2);
    // Vertical edges are filled directly from the top row to the bottom row, both ends included,
    // because the walk needs x1 != x2.
    if (x1 == x2) {
        int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
        uint8_t* p = frame + top * FRAME_WIDTH + x1;
        for (int32_t y = top; y <= bottom; ++y, p += FRAME_WIDTH)
            *p = EDGE_MARKER;
        return;
    }
    edge_walk w = start_edge_walk(x1, y1, x2, y2);
    // The do-while marks the starting point before stepping, and the loop stops once x reaches the
    // right end.
    do {
        frame[(w.y >> 16) * FRAME_WIDTH + (w.x >> 16)] = EDGE_MARKER;
        w.x += w.step_x;
        w.y += w.step_y;
    } while (w.x < w.end);
}

edge_walk start_edge_walk(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int32_t dx = x2 - x1, dy = y2 - y1;
    int32_t ady = dy < 0 ? -dy : dy;
    // Using n = max(dx, |dy|) + 1 steps keeps each step below one pixel. For example, for (0,0) to
    // (4,2): n = 5, step_x = 52428 and step_y = 26214. x takes the values 0 through 262140, which
    // are six visits, ending at column 3 and row 1, since 262140 < 4 << 16.
    int32_t n = std::max(dx, ady) + 1;
    edge_walk w;
    w.step_x = (dx << 16) / n;
    w.step_y = (ady << 16) / n;
    if (dy < 0)
        w.step_y = -w.step_y;
    w.x = x1 << 16;
    w.y = y1 << 16;
    w.end = x2 << 16;
    return w;
}

namespace {

bool finite3(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

inline uint8_t intensity(uint8_t p) { return p & 63; }

// Fills one row of the box between its first two marker runs.
void fill_row(uint8_t* row, int32_t x0, int32_t x1, uint8_t mode, uint8_t colour)
{
    // The scan reaches one byte past the box so that a run touching the
    // box's edge ends.
    uint8_t* scan = row + x0;
    // The end is set two bytes past box column x1, so a marker at the box edge is still found by
    // memchr.
    uint8_t* scan_end = row + x1 + 2;
    auto* a = static_cast<uint8_t*>(std::memchr(scan, EDGE_MARKER, static_cast<size_t>(scan_end - scan)));
    if (!a)
        return;
    uint8_t* a_end = a;
    while (a_end < scan_end && *a_end == EDGE_MARKER)
        ++a_end;
    // With only one run, the span is that run alone; with two runs, it stretches from the start of
    // the first run to the end of the second.
    uint8_t* span_end = a_end;
    bool two_runs = false;
    if (a_end < scan_end) {
        auto* b = static_cast<uint8_t*>(
            std::memchr(a_end, EDGE_MARKER, static_cast<size_t>(scan_end - a_end)));
        if (b) {
            two_runs = true;
            span_end = b;
            while (span_end < scan_end && *span_end == EDGE_MARKER)
                ++span_end;
        }
    }
    // A 255 already in the frame one byte past the box joins a run like any
    // other marker, and the span then covers it (the box never reaches past
    // column 311, so that byte is still in the row).
    int32_t length = static_cast<int32_t>(span_end - a);
    switch (mode) {
    case 0:
    case 4:
        std::memset(a, colour, static_cast<size_t>(length));
        break;
    case 1: {
        // Each pixel is the intensity of the pixel to its left plus add, capped at 62, so the
        // shade rises across the span starting from the byte just left of it. For example, with
        // a[-1] = 5 and add = 10 the span reads 15, 25, 35 and so on. With one run, add is half
        // the colour's intensity.
        uint8_t add = two_runs ? intensity(colour) : static_cast<uint8_t>(intensity(colour) >> 1);
        uint8_t previous = a[-1];
        for (uint8_t* p = a; p < span_end; ++p) {
            int32_t v = intensity(previous) + add;
            previous = static_cast<uint8_t>(v > 62 ? 62 : v);
            *p = previous;
        }
        break;
    }
    case 2: {
        // up_left is the byte one row up and one column left. Bit 0x40 moves each result into bank
        // 1, and the colour argument is not used in this style.
        constexpr int32_t up_left = FRAME_WIDTH + 1;
        if (two_runs) {
            // k counts down from the span length to 1, so pixels further left get brighter. Each
            // sum is capped at 0x7F, the top of bank 1.
            int32_t k = length;
            for (uint8_t* p = a; p < span_end; ++p, --k) {
                if (*p == EDGE_MARKER) {
                    *p = static_cast<uint8_t>(intensity(p[-up_left]) | 0x40);
                } else {
                    int32_t v = (intensity(*p) | 0x40) + k;
                    *p = static_cast<uint8_t>(v > 0x7F ? 0x7F : v);
                }
            }
        } else {
            for (uint8_t* p = a; p < span_end; ++p) {
                uint8_t above = p[-up_left];
                // If the byte up-left is itself a marker, the byte two rows up is read instead.
                if (above == EDGE_MARKER)
                    above = p[-2 * up_left];
                *p = static_cast<uint8_t>(intensity(above) | 0x40);
            }
        }
        break;
    }
    default:
        break; // the outline stays
    }
}

} // namespace

void (*flat_polygon_hook)(const float* x, const float* y, const float* z, int32_t count, uint8_t colour);

void draw_polygon(const float* x, const float* y, const float* z, int32_t count, uint8_t colour)
{
    // The hook is called before any check, so it also sees calls with a bad count or no frame.
    if (flat_polygon_hook)
        flat_polygon_hook(x, y, z, count, colour);
    if ((count != 3 && count != 4) || !frame)
        return;

    clip_vertex list_a[CLIP_LIST_MAX], list_b[CLIP_LIST_MAX];
    int32_t n = count;
    int32_t in_front = 0;
    for (int32_t k = 0; k < count; ++k) {
        camera_point p = camera_transform_scaled(x[k], y[k], z[k]);
        clip_vertex& v = list_a[k];
        v.x = static_cast<float>(p.x);
        v.y = static_cast<float>(p.y);
        v.z = static_cast<float>(p.z);
        // Coordinates that are not finite give no picture, only stray marks.
        if (!finite3(v.x, v.y, v.z))
            return;
        if (v.z >= near_plane_z)
            ++in_front;
    }
    // If every vertex is behind the near plane, nothing is drawn. If only some are, the polygon is
    // cut at the plane, keeping z >= near_plane_z.
    if (in_front == 0)
        return;
    clip_vertex* list = list_a;
    if (in_front < count) {
        n = clip_polygon_list(list_a, n, list_b, clip_axis::z, near_plane_z, true);
        list = list_b;
        if (n < 3)
            return;
    }

    // Project; the box starts inside the window.
    int32_t ix[CLIP_LIST_MAX], iy[CLIP_LIST_MAX];
    // The box starts inverted, at max for the low ends and min for the high ends, so the first
    // vertex sets all four sides.
    int32_t box_x0 = clip_x_max, box_x1 = clip_x_min, box_y0 = clip_y_max, box_y1 = clip_y_min;
    for (int32_t k = 0; k < n; ++k) {
        clip_vertex& v = list[k];
        double s = projection_factor / static_cast<double>(v.z);
        v.x = static_cast<float>(s * v.x + screen_centre_x);
        v.y = static_cast<float>(s * v.y + screen_centre_y);
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return;
        ix[k] = screen_round(v.x);
        iy[k] = screen_round(v.y);
        box_x0 = std::min(box_x0, ix[k]);
        box_x1 = std::max(box_x1, ix[k]);
        box_y0 = std::min(box_y0, iy[k]);
        box_y1 = std::max(box_y1, iy[k]);
    }
    bool clipping = false;
    // The box sides are clamped before the window clip, so the fill rows and the single-row case
    // stay inside the window.
    if (box_x1 >= clip_x_max) {
        box_x1 = clip_x_max;
        clipping = true;
    }
    if (box_y1 >= clip_y_max) {
        box_y1 = clip_y_max;
        clipping = true;
    }
    if (box_x0 < clip_x_min) {
        box_x0 = clip_x_min;
        clipping = true;
    }
    if (box_y0 < clip_y_min) {
        box_y0 = clip_y_min;
        clipping = true;
    }
    if (clipping) {
        // This picks whichever list is not holding the polygon, since that may be list_b after the
        // near-plane cut. Each pass then swaps the two lists.
        clip_vertex* other = list == list_a ? list_b : list_a;
        struct pass {
            clip_axis axis;
            float bound;
            bool keep_above;
        };
        const pass passes[4] = {{clip_axis::y, clip_y_min_f, true},
                                {clip_axis::y, clip_y_max_f, false},
                                {clip_axis::x, clip_x_min_f, true},
                                {clip_axis::x, clip_x_max_f, false}};
        for (const pass& p : passes) {
            n = clip_polygon_list(list, n, other, p.axis, p.bound, p.keep_above);
            if (n < 3)
                return;
            std::swap(list, other);
        }
        // Clipping adds and moves vertices, so the integer positions are rounded again.
        for (int32_t k = 0; k < n; ++k) {
            ix[k] = screen_round(list[k].x);
            iy[k] = screen_round(list[k].y);
        }
    }

    // The style is read once, so a change to fill_mode made by the hook or during the draw has no
    // effect on this polygon.
    uint8_t mode = fill_mode;
    if (mode == 0 && box_y0 == box_y1) {
        // A single row needs no outline.
        std::memset(frame + box_y0 * FRAME_WIDTH + box_x0, colour, static_cast<size_t>(box_x1 - box_x0 + 1));
        return;
    }

    for (int32_t k = 0; k + 1 < n; ++k)
        trace_polygon_edge(ix[k], iy[k], ix[k + 1], iy[k + 1]);
    // This edge closes the outline from the last vertex back to the first.
    trace_polygon_edge(ix[n - 1], iy[n - 1], ix[0], iy[0]);

    // Style 3, and any style above 4, leaves only the 255 outline in the frame.
    if (mode == 3 || mode > 4)
        return;
    uint8_t current = colour;
    for (int32_t row = box_y0; row <= box_y1; ++row) {
        fill_row(frame + row * FRAME_WIDTH, box_x0, box_x1, mode, current);
        if (mode == 4) {
            // The intensity moves by the step in 8 bits and stops at the ends.
            uint8_t v = static_cast<uint8_t>(intensity(current) + static_cast<uint8_t>(gradient_step));
            if (v > 63)
                v = gradient_step > 0 ? 63 : 0;
            current = static_cast<uint8_t>((current & 0xC0) | v);
        }
    }
}
