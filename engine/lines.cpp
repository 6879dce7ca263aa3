#include "engine/lines.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/polygon.h"

float line_near_plane_z = 200.0f;
std::array<uint8_t, 4> subdivision_shades = {30, 31, 32, 33};

namespace {

// Below this a coordinate difference counts as zero in the clip steps.
constexpr float CLIP_TOLERANCE = 0.01f;
// Beyond this depth a subdivided triangle's parts are far below a pixel;
// each level more multiplies the work by four.
constexpr uint8_t SUBDIVISION_DEPTH_LIMIT = 10;

inline uint8_t intensity(uint8_t p) { return p & 63; }

// The pens write at the pixel and, for the wide pens, at the bytes after it:
// a pen at the end of a row runs on into the start of the next one. The
// frame block has room behind the last row for the three bytes a pen at
// (319, 199) writes past it.
static_assert(FRAME_BYTES + 3 <= static_cast<int32_t>(FRAME_BUFFER_BYTES));

template <bool VERTICAL>
inline void pen(uint8_t* row, int32_t x, uint8_t mode)
{
    uint8_t* p = row + x;
    switch (mode) {
    case 0:
        p[0] = 0;
        p[1] = 62;
        break;
    case 1:
        if constexpr (VERTICAL) {
            uint8_t i = static_cast<uint8_t>(intensity(p[0]) + 8);
            p[0] = static_cast<uint8_t>((p[0] & 0xC0) | (i < 62 ? i : 62));
        } else {
            uint8_t i = intensity(p[0]);
            p[0] = static_cast<uint8_t>((p[0] & 0xC0) | (i <= 55 ? i + 8 : 62));
        }
        break;
    case 2:
        p[0] = static_cast<uint8_t>((p[0] & 0xC0) | (intensity(p[0]) >> 1));
        break;
    default: {
        static constexpr uint8_t vertical_ramp[4] = {14, 19, 30, 46};
        static constexpr uint8_t sloped_ramp[4] = {206, 211, 222, 238};
        const uint8_t* ramp = VERTICAL ? vertical_ramp : sloped_ramp;
        for (int32_t k = 0; k < 4; ++k)
            p[k] = ramp[k];
        break;
    }
    }
}

bool in_frame(int32_t x, int32_t y) { return x >= 0 && x < FRAME_WIDTH && y >= 0 && y < FRAME_HEIGHT; }

struct line_ends {
    int32_t x[2], y[2];
};

// Moves the ends lying beyond one boundary onto it along the line. A line
// with both ends beyond it lies wholly outside: moving the ends one after
// the other would leave them on one point, which is not drawn; false says
// so at once.
bool clip_to_boundary(line_ends& e, bool on_x, int32_t bound, bool lower)
{
    int32_t* c = on_x ? e.x : e.y;
    int32_t* o = on_x ? e.y : e.x;
    auto beyond = [&](int32_t v) { return lower ? v < bound : v > bound; };
    bool b0 = beyond(c[0]), b1 = beyond(c[1]);
    if (b0 && b1)
        return false;
    for (int32_t i = 0; i < 2; ++i) {
        if (!beyond(c[i]))
            continue;
        int32_t j = 1 - i;
        double d = static_cast<double>(c[i]) - c[j];
        if (std::fabs(d) > CLIP_TOLERANCE)
            o[i] = trunc_to<int32_t>(
                static_cast<double>(o[j]) +
                (static_cast<double>(o[i]) - o[j]) * (static_cast<double>(bound) - c[j]) / d);
        c[i] = bound;
    }
    return true;
}

bool clip_to_line_window(line_ends& e)
{
    return clip_to_boundary(e, true, LINE_WINDOW_LEFT, true) && clip_to_boundary(e, false, LINE_WINDOW_TOP, true) &&
           clip_to_boundary(e, true, LINE_WINDOW_RIGHT, false) &&
           clip_to_boundary(e, false, LINE_WINDOW_BOTTOM, false);
}

bool inside_line_window(int32_t x, int32_t y)
{
    return x >= LINE_WINDOW_LEFT && x <= LINE_WINDOW_RIGHT && y >= LINE_WINDOW_TOP && y <= LINE_WINDOW_BOTTOM;
}

// Draws clipped ends unless they meet in one point.
void draw_clipped(const line_ends& e)
{
    if (e.x[0] == e.x[1] && e.y[0] == e.y[1])
        return;
    if (!inside_line_window(e.x[0], e.y[0]) || !inside_line_window(e.x[1], e.y[1]))
        return;
    int32_t cx = round_to<int32_t>(screen_centre_x), cy = round_to<int32_t>(screen_centre_y);
    draw_line_2d(e.x[0] + cx, e.y[0] + cy, e.x[1] + cx, e.y[1] + cy);
}

void subdivide(const float p[3], const float q[3], const float r[3], uint8_t depth)
{
    depth = static_cast<uint8_t>(depth - 1);
    if (depth == 0)
        return;
    float pq[3], qr[3], pr[3];
    for (int32_t k = 0; k < 3; ++k) {
        pq[k] = static_cast<float>((static_cast<double>(p[k]) + q[k]) * 0.5);
        qr[k] = static_cast<float>((static_cast<double>(q[k]) + r[k]) * 0.5);
        pr[k] = static_cast<float>((static_cast<double>(p[k]) + r[k]) * 0.5);
    }
    const float* parts[4][3] = {{p, pq, pr}, {qr, pq, pr}, {qr, r, pr}, {qr, pq, q}};
    for (int32_t k = 0; k < 4; ++k) {
        const float* const* t = parts[k];
        if (depth == 1) {
            float xs[4] = {t[0][0], t[1][0], t[2][0], 0};
            float ys[4] = {t[0][1], t[1][1], t[2][1], 0};
            float zs[4] = {t[0][2], t[1][2], t[2][2], 0};
            draw_polygon(xs, ys, zs, 3, subdivision_shades[k]);
        } else {
            subdivide(t[0], t[1], t[2], depth);
        }
    }
}

} // namespace

void draw_line_2d(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const uint8_t mode = fill_mode;
    if (mode > 3 || !in_frame(x1, y1) || !in_frame(x2, y2))
        return;
    if (x1 == x2) {
        if (!frame_buffer)
            return;
        int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
        for (int32_t y = top; y <= bottom; ++y)
            pen<true>(frame_buffer + y * FRAME_WIDTH, x1, mode);
        return;
    }
    if (!frame_segment)
        return;
    edge_walk w = start_edge_walk(x1, y1, x2, y2);
    // The brightening pen takes every second position only.
    if (mode == 1) {
        w.step_x *= 2;
        w.step_y *= 2;
    }
    do {
        pen<false>(frame_segment + (w.y >> 16) * FRAME_WIDTH, w.x >> 16, mode);
        w.x += w.step_x;
        w.y += w.step_y;
    } while (w.x < w.end);
}

void draw_line_3d(float x1, float y1, float z1, float x2, float y2, float z2)
{
    float cx[2], cy[2], cz[2];
    const float wx[2] = {x1, x2}, wy[2] = {y1, y2}, wz[2] = {z1, z2};
    for (int32_t k = 0; k < 2; ++k) {
        camera_point p = camera_transform_scaled(wx[k], wy[k], wz[k]);
        cx[k] = static_cast<float>(p.x);
        cy[k] = static_cast<float>(p.y);
        cz[k] = static_cast<float>(p.z);
        if (!std::isfinite(cx[k]) || !std::isfinite(cy[k]) || !std::isfinite(cz[k]))
            return;
    }
    const float near = line_near_plane_z;
    if (cz[0] < near && cz[1] < near)
        return;
    // The end behind the near plane is moved onto it along the segment.
    int32_t behind = cz[1] < near ? 1 : cz[0] < near ? 0 : -1;
    if (behind >= 0) {
        int32_t front = 1 - behind;
        double d = static_cast<double>(cz[behind]) - cz[front];
        if (std::fabs(d) > CLIP_TOLERANCE) {
            double f = (near - static_cast<double>(cz[front])) / d;
            cx[behind] = static_cast<float>((static_cast<double>(cx[behind]) - cx[front]) * f + cx[front]);
            cy[behind] = static_cast<float>((static_cast<double>(cy[behind]) - cy[front]) * f + cy[front]);
        }
        cz[behind] = near;
    }
    line_ends e;
    for (int32_t k = 0; k < 2; ++k) {
        double s = projection_factor / static_cast<double>(cz[k]);
        e.x[k] = screen_round(s * cx[k]);
        e.y[k] = screen_round(s * cy[k]);
    }
    if ((e.y[0] < LINE_WINDOW_TOP && e.y[1] < LINE_WINDOW_TOP) ||
        (e.y[0] > LINE_WINDOW_BOTTOM && e.y[1] > LINE_WINDOW_BOTTOM) ||
        (e.x[0] < LINE_WINDOW_LEFT && e.x[1] < LINE_WINDOW_LEFT) ||
        (e.x[0] > LINE_WINDOW_RIGHT && e.x[1] > LINE_WINDOW_RIGHT))
        return;
    if (!clip_to_line_window(e))
        return;
    draw_clipped(e);
}

void draw_line_centred(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    line_ends e = {{x1, x2}, {y1, y2}};
    if (!clip_to_line_window(e))
        return;
    draw_clipped(e);
}

void draw_subdivided_triangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                              float z3, uint8_t depth)
{
    // Depth 0 would wrap to 255 levels and never finish; it draws nothing,
    // like depth 1.
    if (depth == 0)
        return;
    depth = std::min(depth, SUBDIVISION_DEPTH_LIMIT);
    const float p[3] = {x1, y1, z1}, q[3] = {x2, y2, z2}, r[3] = {x3, y3, z3};
    subdivide(p, q, r, depth);
}
