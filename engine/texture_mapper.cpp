/*
 * Draws a 3- or 4-vertex world polygon with a perspective-correct texture. The vertices are moved
 * to camera space, and a texture plane is laid through them. The polygon is then clipped at the
 * near plane, projected, and turned into left and right edges for each row. For each row a mapper,
 * chosen by fill_mode and texture_half_width, computes exact texture coordinates at chunk
 * boundaries by dividing by depth. Between those points it steps in 8.8 fixed point and applies
 * one of five pixel rules. Texels are read from a 64 KB window with 16-bit offsets.
 */
#include "engine/texture_mapper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/polygon.h"

uint8_t* texture_base;
uint8_t texture_half_width;
uint8_t texture_line_double;
uint8_t relief_offset = 224;

namespace {

// The vertices are pushed apart from their centroid by this much before the
// texture plane is laid through them, so the texture's outer texels fall
// just outside the polygon.
constexpr double TEXTURE_SPREAD = 1.125;
// Multiplies the sum of three vertices to give their average.
constexpr double TRIANGLE_CENTROID = 0.3333333;
// Exact texture coordinates every 16 pixels (16 texel pairs at half width),
// linear steps in 8.8 fixed point between.
constexpr int32_t CHUNK_TEXELS = 16;
// Edge x positions are clamped to this before rounding, so an edge crossing far off screen still
// fits an int32.
constexpr int32_t EDGE_X_LIMIT = 10000;

// Three linear functions of screen position. A texture column is the column function divided by
// the depth function, and likewise for rows.
struct texture_plane {
    double cx, cy, c0; // columns
    double rx, ry, r0; // rows
    double wx, wy, w0; // depth
};

enum texel_rule : uint8_t { rule_colour, rule_additive, rule_brighten, rule_blend, rule_relief, rule_count };

// One frame row's target, its screen row, the texel window and the polygon's colour, shared by all
// chunks of that row.
struct row_context {
    uint8_t* row;       // the frame row being mapped
    int32_t y;
    const uint8_t* texels;
    uint8_t colour;
};

// The 64 KB texel window from the paragraph at or below texture_base. It
// lies inside the arena; where the arena ends before the window does, the
// window is read through arena_window into a copy.
const uint8_t* texel_window()
{
    const uint8_t* origin = arena_paragraph(texture_base);
    const uint8_t* window = arena_window(origin, 0);
    // If offset 0xFFFF lies 0xFFFF bytes past offset 0, the window is contiguous and is read in
    // place. Otherwise it is gathered byte by byte into a static copy, which each such call
    // overwrites.
    if (arena_window(origin, 0xFFFF) == window + 0xFFFF)
        return window;
    static std::array<uint8_t, 65536> copy;
    for (uint32_t i = 0; i < copy.size(); ++i)
        copy[i] = *arena_window(origin, static_cast<uint16_t>(i));
    return copy.data();
}

// The low six bits are the level within a 64-colour bank; the top two bits pick the bank.
inline uint8_t intensity(uint8_t p) { return p & 63; }

inline int32_t texture_coordinate(double numerator, int32_t step, double inverse_w)
{
    return round_to<int32_t>(numerator * step * inverse_w);
}

// The coordinates live in 16-bit registers: the difference is taken there,
// wrapping, and only then shifted (arithmetically) to a per-pixel step. A
// chunk that crosses more than half the texture's span steps backwards.
inline uint16_t chunk_step(int32_t from, int32_t to)
{
    // Example: from 0xFF00 to 0x0100 gives a difference of 0x0200, so the step is 32 per pixel.
    // From 0 to 0x9000 gives -0x7000 as int16, so the step is -1792.
    const auto difference = static_cast<int16_t>(static_cast<uint16_t>(to) - static_cast<uint16_t>(from));
    // Dividing by 16 spreads the difference over the chunk's 16 texel steps.
    return static_cast<uint16_t>(difference >> 4);
}

template <texel_rule RULE, bool HALF>
void map_texels(const row_context& c, uint8_t* p, int32_t count, uint16_t u, uint16_t v, uint16_t du, uint16_t dv)
{
    const uint8_t* texels = c.texels;
    const uint8_t colour = c.colour;
    for (int32_t i = 0; i < count; ++i) {
        // The high byte of v selects the texel row and the high byte of u the column, so the
        // address is row * 256 + column.
        uint8_t t = texels[(v & 0xFF00) | (u >> 8)];
        uint8_t value;
        if constexpr (RULE == rule_colour) {
            value = static_cast<uint8_t>(colour + t);
        } else if constexpr (RULE == rule_additive) {
            // In half width this reads the pair's second pixel, and both pixels of the pair get
            // the sum.
            value = static_cast<uint8_t>(p[HALF ? 1 : 0] + t);
        } else if constexpr (RULE == rule_brighten) {
            uint8_t sum = static_cast<uint8_t>(intensity(p[0]) + t);
            // The bank bits are kept and the texel is added to the level, capped at 62.
            value = static_cast<uint8_t>((p[0] & 0xC0) | (sum < 62 ? sum : 62));
        } else if constexpr (RULE == rule_blend) {
            uint8_t sum = static_cast<uint8_t>(intensity(p[0]) + t + colour);
            // The existing level and texel + colour are averaged within the pixel's bank.
            value = static_cast<uint8_t>((p[0] & 0xC0) | (sum >> 1));
        } else {
            value = static_cast<uint8_t>(colour + t);
        }
        p[0] = value;
        if constexpr (HALF)
            p[1] = value;
        if constexpr (RULE == rule_relief) {
            // The relief pixel lands k - 1 rows above (k = 0: the row below),
            // up to six rows over the window's top or one under its bottom;
            // those rows are still in the frame.
            int32_t rows_up = (value & 7) - 1;
            int32_t target = c.y - rows_up;
            if (target >= 0 && target < FRAME_HEIGHT) {
                uint8_t* q = p - rows_up * FRAME_WIDTH;
                // Relief pixels are twice the texel plus relief_offset, wrapping at 256.
                uint8_t relief = static_cast<uint8_t>(2 * t + relief_offset);
                q[0] = relief;
                if constexpr (HALF)
                    q[1] = relief;
            }
        }
        p += HALF ? 2 : 1;
        u = static_cast<uint16_t>(u + du);
        v = static_cast<uint16_t>(v + dv);
    }
}

template <texel_rule RULE, bool HALF>
void map_row(const row_context& c, const texture_plane& pl, int32_t left, int32_t right)
{
    // In half width a chunk covers 32 pixels but still 16 texel steps.
    constexpr int32_t chunk = HALF ? 2 * CHUNK_TEXELS : CHUNK_TEXELS;
    // Kept: each pixel is sampled where its right neighbour lies.
    double sx = left - static_cast<double>(screen_centre_x) + projection_factor;
    double sy = c.y - static_cast<double>(screen_centre_y);
    double nu = sx * pl.cx + sy * pl.cy + pl.c0;
    double nv = sx * pl.rx + sy * pl.ry + pl.r0;
    double nw = sx * pl.wx + sy * pl.wy + pl.w0;
    // One division per chunk. Every pixel in between uses the linear steps.
    double inverse_w = projection_factor / nw;
    int32_t u0 = texture_coordinate(nu, texture_step_u, inverse_w);
    int32_t v0 = texture_coordinate(nv, texture_step_v, inverse_w);
    // The plane functions are linear in sx, so moving a chunk of pixels right adds chunk times the
    // x coefficient.
    const double chunk_u = chunk * pl.cx, chunk_v = chunk * pl.rx, chunk_w = chunk * pl.wx;
    int32_t x = left;
    int32_t remaining = right - left;
    while (remaining > 0) {
        nu += chunk_u;
        nv += chunk_v;
        nw += chunk_w;
        inverse_w = projection_factor / nw;
        int32_t u1 = texture_coordinate(nu, texture_step_u, inverse_w);
        int32_t v1 = texture_coordinate(nv, texture_step_v, inverse_w);
        const uint16_t du = chunk_step(u0, u1);
        const uint16_t dv = chunk_step(v0, v1);
        int32_t count = CHUNK_TEXELS;
        if (remaining < chunk) {
            if constexpr (HALF) {
                // The last pairs may reach a pixel or two past the row (at
                // most column 312), never past the frame's row.
                count = std::min((remaining + 2) / 2, (FRAME_WIDTH - x) / 2);
            } else {
                count = remaining;
            }
        }
        map_texels<RULE, HALF>(c, c.row + x, count, static_cast<uint16_t>(u0), static_cast<uint16_t>(v0), du, dv);
        x += chunk;
        remaining -= chunk;
        // The chunk's exact end coordinates become the next chunk's start, so none are computed
        // twice.
        u0 = u1;
        v0 = v1;
    }
}

using row_mapper = void (*)(const row_context&, const texture_plane&, int32_t, int32_t);

// Indexed by texel_rule, with one table for full width and one for half width.
template <bool HALF>
constexpr std::array<row_mapper, rule_count> row_mappers = {
    map_row<rule_colour, HALF>, map_row<rule_additive, HALF>, map_row<rule_brighten, HALF>,
    map_row<rule_blend, HALF>, map_row<rule_relief, HALF>};

// The bits are checked in order. For example, mode 16 gives colour (low nibble zero), mode 3 gives
// additive, mode 6 gives brighten and mode 8 gives relief.
texel_rule rule_for(uint8_t mode)
{
    if ((mode & 15) == 0)
        return rule_colour;
    if (mode & 1)
        return rule_additive;
    if (mode & 2)
        return rule_brighten;
    if (mode & 4)
        return rule_blend;
    return rule_relief;
}

// The vertices are averaged, spread from that centroid, and p is taken as vertex 0, m as the edge
// to vertex 1 and n as the edge from the last vertex. Each coefficient row is a scaled cross
// product: column m×p, row n×p, depth m×n. Each texture coordinate is therefore a ratio of triple
// products with the screen ray, which by Cramer's rule locates where that ray meets the plane
// through p, m and n.
texture_plane plane_through(const clip_vertex* v, int32_t count)
{
    double gx = 0, gy = 0, gz = 0;
    for (int32_t k = 0; k < count; ++k) {
        gx += v[k].x;
        gy += v[k].y;
        gz += v[k].z;
    }
    // Quads sum four vertices, so 0.25 averages them.
    double share = count == 3 ? TRIANGLE_CENTROID : 0.25;
    gx *= share;
    gy *= share;
    gz *= share;
    auto spread = [&](const clip_vertex& p, double out[3]) {
        out[0] = (p.x - gx) * TEXTURE_SPREAD + gx;
        out[1] = (p.y - gy) * TEXTURE_SPREAD + gy;
        out[2] = (p.z - gz) * TEXTURE_SPREAD + gz;
    };
    double s0[3], s1[3], sl[3];
    spread(v[0], s0);
    spread(v[1], s1);
    spread(v[count - 1], sl);
    const double px = s0[0], py = s0[1], pz = s0[2];
    const double mx = s1[0] - s0[0], my = s1[1] - s0[1], mz = s1[2] - s0[2];
    const double nx = s0[0] - sl[0], ny = s0[1] - sl[1], nz = s0[2] - sl[2];
    const double gsx = texture_gradient_scale_x, gsy = texture_gradient_scale_y, s = texture_plane_scale;
    const double inverse = inverse_projection_distance;
    texture_plane pl;
    pl.cx = (pz * my - py * mz) * gsx;
    pl.cy = (px * mz - pz * mx) * gsy;
    pl.c0 = (py * mx - px * my) * s;
    pl.rx = (pz * ny - py * nz) * gsx;
    pl.ry = (px * nz - pz * nx) * gsy;
    pl.r0 = (py * nx - px * ny) * s;
    pl.wx = (nz * my - ny * mz) * inverse;
    pl.wy = (nx * mz - nz * mx) * inverse;
    pl.w0 = ny * mx - nx * my;
    return pl;
}

} // namespace

void (*textured_polygon_hook)(const float* x, const float* y, const float* z, uint8_t count, uint8_t colour);

void draw_textured_polygon(float* x, float* y, float* z, uint8_t count, uint8_t colour)
{
    if (textured_polygon_hook)
        textured_polygon_hook(x, y, z, count, colour);
    // Only triangles and quads are drawn, and nothing is drawn without a frame.
    if ((count != 3 && count != 4) || !frame)
        return;
    if (count == 3) {
        // A triangle is padded to four vertices so clipping always takes four. The repeated vertex
        // only adds a zero-length edge.
        x[3] = x[2];
        y[3] = y[2];
        z[3] = z[2];
    }

    clip_vertex camera_space[4];
    bool any_in_front = false;
    for (int32_t k = 0; k < 4; ++k) {
        camera_point p = camera_transform(x[k], y[k], z[k]);
        clip_vertex& v = camera_space[k];
        v.x = static_cast<float>(p.x);
        v.y = static_cast<float>(p.y);
        v.z = static_cast<float>(p.z);
        // Coordinates that are not finite give no picture.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return;
        // A polygon wholly nearer than the near plane is dropped before any plane or clipping
        // work.
        if (v.z >= near_plane_z)
            any_in_front = true;
    }
    if (!any_in_front)
        return;

    // The plane comes from the unclipped vertices, so clipping never shifts the texture.
    const texture_plane plane = plane_through(camera_space, count);

    clip_vertex clipped[CLIP_LIST_MAX];
    // Only the part at or beyond near_plane_z remains. Fewer than three vertices leaves no area.
    int32_t n = clip_polygon_list(camera_space, 4, clipped, clip_axis::z, near_plane_z, true);
    if (n < 3)
        return;

    int32_t sx[CLIP_LIST_MAX], sy[CLIP_LIST_MAX];
    // The range starts inverted, so the first vertex sets both ends.
    int32_t smallest = clip_y_max, largest = clip_y_min;
    for (int32_t k = 0; k < n; ++k) {
        double f = projection_distance / static_cast<double>(clipped[k].z);
        double px = f * clipped[k].x + screen_centre_x;
        double py = f * clipped[k].y + screen_centre_y;
        if (!std::isfinite(px) || !std::isfinite(py))
            return;
        sx[k] = screen_round(px);
        sy[k] = screen_round(py);
        smallest = std::min(smallest, sy[k]);
        largest = std::max(largest, sy[k]);
    }
    const int32_t first = std::max(clip_y_min, smallest);
    const int32_t last = std::min(clip_y_max, largest);
    if (first > last)
        return;

    std::array<int32_t, FRAME_HEIGHT> left_edge, right_edge;
    for (int32_t row = first; row <= last; ++row) {
        // Each row starts inverted, so any edge crossing pulls its left or right end in.
        left_edge[row] = clip_x_max;
        right_edge[row] = clip_x_min;
    }
    for (int32_t k = 0; k < n; ++k) {
        int32_t j = k + 1 < n ? k + 1 : 0;
        // Horizontal edges add nothing; their end points belong to the neighbouring edges.
        if (sy[k] == sy[j])
            continue;
        // Each edge is walked downward from its upper end.
        int32_t top = sy[k] < sy[j] ? k : j;
        int32_t bottom = top == k ? j : k;
        // Screen coordinates reach 2^30 either way: their differences are
        // taken wide.
        double slope = (static_cast<double>(sx[bottom]) - static_cast<double>(sx[top])) /
                       (static_cast<double>(sy[bottom]) - static_cast<double>(sy[top]));
        int32_t start;
        double edge_x;
        // An edge starting above the clip range is advanced to clip_y_min. Example: an edge whose
        // top is 10 rows above clip_y_min starts at sx + 10 * slope.
        if (sy[top] < clip_y_min) {
            start = clip_y_min;
            edge_x = round_to<int32_t>(
                std::clamp(sx[top] + (clip_y_min - static_cast<double>(sy[top])) * slope, -2e9, 2e9));
        } else {
            start = sy[top];
            edge_x = sx[top];
        }
        int32_t end = std::min(sy[bottom], clip_y_max);
        if (start >= end)
            continue;
        for (int32_t row = start; row <= end; ++row) {
            int32_t xi = round_to<int32_t>(std::clamp(edge_x, -double(EDGE_X_LIMIT), double(EDGE_X_LIMIT)));
            // Each row keeps its outermost crossings, limited to the clip columns.
            if (xi > right_edge[row])
                right_edge[row] = std::min(xi, clip_x_max);
            if (xi < left_edge[row])
                left_edge[row] = std::max(xi, clip_x_min);
            edge_x += slope;
        }
    }

    const bool half = texture_half_width & 1;
    const bool doubling = texture_line_double & 1;
    const row_mapper mapper = (half ? row_mappers<true> : row_mappers<false>)[rule_for(fill_mode)];
    row_context c;
    c.texels = texel_window();
    c.colour = colour;
    for (int32_t row = first; row <= last; row += doubling ? 2 : 1) {
        int32_t left = left_edge[row], right = right_edge[row];
        // Rows that no edge crossed are skipped, and so are rows of zero width.
        if (right - left <= 0)
            continue;
        c.row = frame + row * FRAME_WIDTH;
        c.y = row;
        mapper(c, plane, left, right);
        // The mapped span is copied into the two rows below within the frame. The next mapped row
        // then overwrites the second copy where its own span lies.
        if (doubling && row + 1 <= last) {
            // After the last mapped row the second copy may lie one row past
            // the range (at most row 191); it never leaves the frame.
            for (int32_t below = row + 1; below <= row + 2 && below < FRAME_HEIGHT; ++below)
                std::memcpy(c.row + (below - row) * FRAME_WIDTH + left, c.row + left,
                            static_cast<size_t>(right - left));
        }
    }
}
