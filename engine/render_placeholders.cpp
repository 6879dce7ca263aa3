// PLACEHOLDER: delete this file when the renderer lands (camera position,
// polygon rasteriser, texture mapper, subdivided triangles). Until then the
// model store draws through these stand-ins: the camera fixed at yaw 0 and
// pitch 0, each polygon projected and filled flat in its colour (textured
// polygons too), with no clipping beyond the frame and the near plane.
#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/model_draw_calls.h"
#include "engine/numbers.h"

// The camera position is the camera's own (engine/camera.cpp).
uint8_t subdivision_shades[4] = {30, 31, 32, 33};

void draw_polygon(float* x, float* y, float* z, uint8_t count, uint8_t colour)
{
    if ((count != 3 && count != 4) || !frame)
        return;
    double sx[4], sy[4];
    for (int k = 0; k < count; ++k) {
        const double depth = static_cast<double>(z[k]) - camera_z;
        if (depth < 100.0)
            return;
        sx[k] = (x[k] - camera_x) * projection_distance / depth + 158.0;
        sy[k] = (y[k] - camera_y) * projection_distance / depth + 100.0;
    }
    const double left = std::max(5.0, *std::min_element(sx, sx + count));
    const double right = std::min(311.0, *std::max_element(sx, sx + count));
    const double top = std::max(10.0, *std::min_element(sy, sy + count));
    const double bottom = std::min(190.0, *std::max_element(sy, sy + count));
    for (int py = trunc_to<int>(top); py < bottom; ++py)
        for (int px = trunc_to<int>(left); px < right; ++px) {
            // Inside when on the same side of every edge (either winding).
            int positive = 0, negative = 0;
            for (int k = 0; k < count; ++k) {
                const int n = (k + 1) % count;
                const double c = (sx[n] - sx[k]) * (py + 0.5 - sy[k]) - (sy[n] - sy[k]) * (px + 0.5 - sx[k]);
                positive += c > 0;
                negative += c < 0;
            }
            if (positive == 0 || negative == 0)
                frame[py * FRAME_WIDTH + px] = colour;
        }
}

void draw_textured_polygon(float* x, float* y, float* z, uint8_t count, uint8_t colour)
{
    if (count == 3) {
        x[3] = x[2];
        y[3] = y[2];
        z[3] = z[2];
    }
    draw_polygon(x, y, z, count, colour);
}

void draw_subdivided_triangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                              float z3, uint8_t depth)
{
    if (--depth == 0)
        return;
    const float pq[3] = {(x1 + x2) * 0.5f, (y1 + y2) * 0.5f, (z1 + z2) * 0.5f};
    const float qr[3] = {(x2 + x3) * 0.5f, (y2 + y3) * 0.5f, (z2 + z3) * 0.5f};
    const float pr[3] = {(x1 + x3) * 0.5f, (y1 + y3) * 0.5f, (z1 + z3) * 0.5f};
    const float parts[4][9] = {
        {x1, y1, z1, pq[0], pq[1], pq[2], pr[0], pr[1], pr[2]},
        {qr[0], qr[1], qr[2], pq[0], pq[1], pq[2], pr[0], pr[1], pr[2]},
        {qr[0], qr[1], qr[2], x3, y3, z3, pr[0], pr[1], pr[2]},
        {qr[0], qr[1], qr[2], pq[0], pq[1], pq[2], x2, y2, z2},
    };
    for (int i = 0; i < 4; ++i) {
        const float* p = parts[i];
        if (depth == 1) {
            float vx[4] = {p[0], p[3], p[6], 0}, vy[4] = {p[1], p[4], p[7], 0}, vz[4] = {p[2], p[5], p[8], 0};
            draw_polygon(vx, vy, vz, 3, subdivision_shades[i]);
        } else {
            draw_subdivided_triangle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], depth);
        }
    }
}
