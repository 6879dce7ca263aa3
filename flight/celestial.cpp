/*
 * Draws sky objects into the frame: sky cells blitted from a map, a starfield generated from cell
 * hashes, and dotted globes with an optional atmosphere rim and night-side shading. It also draws
 * glow discs, lens flares and star points with a cross of brightened neighbours. Most project a
 * world point through the camera's yaw and pitch terms relative to the stardrifter and place it
 * around the screen centre (158, 100). Maps are read through 16-bit cursors that wrap within a 64
 * KB arena window. draw_globe sets dot_target for the dot plotters, and draw_starfield records the
 * star nearest the centre while remote_pick_pending is set.
 */
#include "flight/celestial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/lines.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/trig.h"
#include "galaxy/star_lattice.h"
#include "galaxy/targets.h"

// Nonzero makes draw_globe add the blurred rim.
uint8_t globe_atmosphere_rim = 1;
// Selects brighten_pixel's rule: 0 adds with a cap, 1 averages, and any other value averages and
// moves the pixel into star_point_bank's bank.
uint8_t star_point_mode = 0;
uint8_t star_point_cross = 1;
uint8_t star_point_bank = 192;
// Set by draw_star_point: first the raw projected x and y, then the screen position once the point
// is in front.
double star_point_x, star_point_y;
uint16_t star_point_offset;
// The screen x of the last add_glow, recorded even when the disc is off screen.
double glow_screen_x;

namespace {

// The screen centre that every projection here is placed around.
constexpr double CENTRE_X = 158.0;
constexpr double CENTRE_Y = 100.0;

// A world point seen from the camera's angles: x' and y' already carry the
// projection distance, so the screen offsets are x / depth and y / depth.
struct sky_point {
    double x, y, depth;
};

// The offset from viewer to point is turned by yaw about the vertical axis, then by pitch. depth
// uses the plain sines and cosines, while x and y use the _d terms.
sky_point project_from(double vx, double vy, double vz, double px, double py, double pz)
{
    double dx = px - vx, dy = py - vy, dz = pz - vz;
    sky_point p;
    p.x = dx * cam_cos_yaw_d + dz * cam_sin_yaw_d;
    double z1 = dz * cam_cos_yaw - dx * cam_sin_yaw;
    p.depth = z1 * cam_cos_pitch + dy * cam_sin_pitch;
    p.y = dy * cam_cos_pitch_d - z1 * cam_sin_pitch_d;
    return p;
}

sky_point project_from_stardrifter(double x, double y, double z)
{
    return project_from(stardrifter_x, stardrifter_y, stardrifter_z, x, y, z);
}

// The ray ends are 32-bit screen coordinates: a sum that overflows wraps.
int32_t wrap_add(int64_t a, int64_t b) { return narrow<int32_t>(static_cast<uint64_t>(a + b)); }

// A map byte under the globe's cursor: the cursor is a 16-bit offset from
// the map's paragraph, so it wraps within that 64 KB window.
uint8_t map_byte(const uint8_t* paragraph, uint16_t offset) { return *arena_window(paragraph, offset); }

uint8_t* frame_pixel(uint16_t offset) { return frame_buffer + offset; }

// The frame block the dot plotters paint: the one draw_globe was given.
uint8_t* dot_target;

// Falls back to frame_buffer until draw_globe has set a target.
uint8_t* dot_buffer() { return dot_target ? dot_target : frame_buffer; }

using dot_plotter = void (*)(uint8_t, uint16_t);

// Each pixel offset wraps to 16 bits. Example: offset 100 with size 2 paints 100, 101, 100 +
// FRAME_WIDTH and 101 + FRAME_WIDTH.
void plot_square(uint8_t colour, uint16_t offset, int size)
{
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col)
            dot_buffer()[narrow<uint16_t>(offset + row * FRAME_WIDTH + col)] = colour;
}

// Where a globe of point-list radius 110 lands: its scale (capped, and
// collapsed to 0.001 below 0.01 so every point falls on the centre) and its
// centre pixel; false when it is behind or too far off screen.
struct globe_disc {
    // raw_scale chooses the dot size; scale is the clamped value used for placing points.
    double raw_scale, scale;
    int32_t cx, cy;
};

bool place_globe(double x, double y, double z, float radius, double scale_cap, double x_reach, double y_reach,
                 globe_disc& g)
{
    const sky_point p = project_from_stardrifter(x, y, z);
    // Written as a negation so that a NaN depth is rejected too.
    if (!(p.depth >= 0.001))
        return false;
    g.raw_scale = radius / p.depth;
    g.scale = g.raw_scale;
    // Example: radius 1 at depth 200 gives 0.005, which collapses to 0.001.
    if (g.scale < 0.01)
        g.scale = 0.001;
    if (g.scale > scale_cap)
        g.scale = scale_cap;
    const double X = p.x / p.depth, Y = p.y / p.depth;
    // The reach is measured in screen units from the centre, so globes whose centre is off screen
    // can still show their edge.
    if (!(X >= -x_reach && X <= x_reach && Y >= -y_reach && Y <= y_reach))
        return false;
    g.cx = trunc_to<int32_t>(CENTRE_X + X);
    g.cy = trunc_to<int32_t>(CENTRE_Y + Y);
    return true;
}

} // namespace

// The cell list holds 16-bit little-endian entries. An entry of 64000 or more advances the source
// cursor by entry - 64000 without drawing, so 64010 skips ten map bytes. Any other entry is a
// frame offset, relative to frame_offset, of a 5x5 block filled with the next source byte.
void blit_sky_cells(uint16_t source_start, uint8_t* frame_buffer_, const uint8_t* source, const uint8_t* cell_list,
                    uint16_t list_bytes, uint16_t frame_offset)
{
    const uint8_t* source_paragraph = arena_paragraph(source);
    // The cursor is a 16-bit offset from the source's paragraph, starting source_start bytes past
    // the source.
    uint16_t cursor = narrow<uint16_t>((source - source_paragraph) + source_start);
    uint16_t entries = list_bytes / 2;
    for (uint16_t i = 0; i < entries; ++i) {
        uint16_t entry = narrow<uint16_t>(cell_list[2 * i] | cell_list[2 * i + 1] << 8);
        if (entry >= 64000) {
            cursor = narrow<uint16_t>(cursor + (entry - 64000));
            continue;
        }
        uint8_t colour = map_byte(source_paragraph, cursor);
        cursor = narrow<uint16_t>(cursor + 1);
        // The offset and the entry are 16-bit words and their sum wraps: the
        // surface passes negative offsets and the cell list is made for it.
        // Whatever a cell has outside the picture is cut off.
        const uint32_t top_left = narrow<uint16_t>(frame_offset + entry);
        for (uint32_t row = 0; row < 5; ++row)
            for (uint32_t col = 0; col < 5; ++col) {
                const uint32_t at = top_left + row * FRAME_WIDTH + col;
                // Pixels of a block that would land past the frame block are dropped.
                if (at < static_cast<uint32_t>(FRAME_BYTES))
                    frame_buffer_[at] = colour;
            }
    }
}

// Scans an n×n×n grid of cells around the stardrifter. star_hash may give each cell a star. The
// star is kept only when the low m bits of its coordinate sum are zero, so a density exponent of m
// keeps about one cell in 2^m. Kept stars in front are projected and their pixel's level raised by
// an amount that falls with depth.
void draw_starfield(uint16_t pixel_range)
{
    const int32_t n = starfield_amplifier ? STARFIELD_CELLS_AMPLIFIED : STARFIELD_CELLS;
    // While picking, stars as near as depth 1 count. Otherwise only stars from 10000 on are drawn.
    const float depth_floor = remote_pick_pending ? 1.0f : 10000.0f;
    // The high byte is the lowest colour a star may draw over and the low byte the highest. For
    // example, 0x40FF allows 64..255.
    const uint8_t lowest = narrow<uint8_t>(pixel_range >> 8);
    const uint8_t highest = narrow<uint8_t>(pixel_range & 0xFF);
    // With the amplifier the shift is 14, so brightness falls off half as fast with depth.
    const uint32_t brightness_shift = 13u + starfield_amplifier;
    // The best pick so far, as a squared distance from the screen centre.
    int64_t best = 1000000000;

    int32_t first[3];
    const double position[3] = {stardrifter_x, stardrifter_y, stardrifter_z};
    // The grid's first corner is the position minus n * 50000, truncated to a multiple of the cell
    // size. The multiplication and the later cell sums wrap in 32 bits.
    for (int axis = 0; axis < 3; ++axis)
        first[axis] = narrow<int32_t>(
            static_cast<uint32_t>(STARFIELD_CELL) *
            static_cast<uint32_t>(trunc_to<int32_t>((position[axis] - n * 50000.0) / STARFIELD_CELL)));

    for (int32_t i = 0; i < n; ++i) {
        const int32_t cx = narrow<int32_t>(static_cast<uint32_t>(first[0]) + static_cast<uint32_t>(i) * STARFIELD_CELL);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t cy =
                narrow<int32_t>(static_cast<uint32_t>(first[1]) + static_cast<uint32_t>(j) * STARFIELD_CELL);
            for (int32_t k = 0; k < n; ++k) {
                const int32_t cz =
                    narrow<int32_t>(static_cast<uint32_t>(first[2]) + static_cast<uint32_t>(k) * STARFIELD_CELL);
                int32_t sx, sy, sz;
                if (!star_hash(cx, cy, cz, sx, sy, sz))
                    continue;
                // The mask is made in 16 bits: from m = 16 on it is 0xFFFF.
                const uint32_t m = static_cast<uint32_t>(star_density_exponent(cx, cy, cz)) & 31u;
                // Example: m = 3 gives mask 7, so only sums that are multiples of 8 remain.
                const uint16_t mask = narrow<uint16_t>((1u << m) - 1u);
                const uint16_t sum = narrow<uint16_t>(static_cast<uint32_t>(sx) + static_cast<uint32_t>(sy) +
                                                      static_cast<uint32_t>(sz));
                if ((sum & mask) != 0)
                    continue;

                const float dx = static_cast<float>(sx - stardrifter_x);
                const float dy = static_cast<float>(sy - stardrifter_y);
                const float dz = static_cast<float>(sz - stardrifter_z);
                const float xp = dx * cam_cos_yaw_d + dz * cam_sin_yaw_d;
                const float z1 = dz * cam_cos_yaw - dx * cam_sin_yaw;
                const float depth = z1 * cam_cos_pitch + dy * cam_sin_pitch;
                if (!(depth >= depth_floor))
                    continue;
                const float yp = dy * cam_cos_pitch_d - z1 * cam_sin_pitch_d;
                // Stars sit two pixels above the true projection.
                const int32_t offset_x = round_to<int32_t>(xp * projection_factor / depth);
                const int32_t offset_y = round_to<int32_t>(yp * projection_factor / depth) - 2;
                const int64_t column = static_cast<int64_t>(offset_x) + 158;
                const int64_t row = static_cast<int64_t>(offset_y) + 100;
                // Stars within 11 pixels of the frame's sides, or outside it, are skipped.
                if (column < 11 || column > 309 || row < 11 || row > 189)
                    continue;

                uint8_t& pixel = frame[row * FRAME_WIDTH + column];
                const bool drawn =
                    remote_pick_pending || (pixel != CONSOLE_SCREEN_COLOUR && pixel >= lowest && pixel <= highest);
                if (drawn) {
                    // Example: depth 100000 >> 13 = 12, so the level rises by 51, capped at 63.
                    // From depth 64 · 8192 on, nothing is added.
                    const int64_t s = round_i64(depth) >> brightness_shift;
                    if (s <= 63) {
                        const int64_t raised = std::min<int64_t>(63, (pixel & 63) + 63 - s);
                        pixel = narrow<uint8_t>((pixel & 0xC0) | raised);
                    }
                }
                if (remote_pick_pending) {
                    // The distance includes the two-pixel lift, so the pick favours the star drawn
                    // nearest the centre.
                    const int64_t distance = static_cast<int64_t>(offset_x) * offset_x +
                                             static_cast<int64_t>(offset_y) * offset_y;
                    if (distance < best) {
                        best = distance;
                        remote_target_x = sx;
                        remote_target_y = sy;
                        remote_target_z = sz;
                        remote_cell_x = cx;
                        remote_cell_y = cy;
                        remote_cell_z = cz;
                    }
                }
            }
        }
    }
}

void plot_dot_1(uint8_t colour, uint16_t offset) { dot_buffer()[offset] = colour; }
void plot_dot_2(uint8_t colour, uint16_t offset) { plot_square(colour, offset, 2); }
void plot_dot_3(uint8_t colour, uint16_t offset) { plot_square(colour, offset, 3); }
void plot_dot_4(uint8_t colour, uint16_t offset) { plot_square(colour, offset, 4); }

// Walks the point list as byte pairs (dy, dx) scaled around the globe's centre. Each point takes
// the next map byte. A skip mark instead advances the map cursor by its second byte. rotation
// shifts where the cursor starts, so the map turns under fixed points. Each dot is max(map byte,
// floor) with bank_bits OR'd in.
void draw_globe(int16_t rotation, uint8_t* frame_buffer_, const uint8_t* map, const uint8_t* point_list,
                uint16_t list_bytes, double x, double y, double z, float radius, uint8_t bank_bits, uint8_t floor)
{
    globe_disc g;
    if (!place_globe(x, y, z, radius, 1.32, 292, 232, g))
        return;
    dot_plotter plot = plot_dot_1;
    // Example: raw_scale 0.5 gives 2x2 dots, and 1.2 gives 4x4.
    if (g.raw_scale > 0.99)
        plot = plot_dot_4;
    else if (g.raw_scale > 0.66)
        plot = plot_dot_3;
    else if (g.raw_scale > 0.33)
        plot = plot_dot_2;
    const double scale = g.scale;
    const int32_t cx = g.cx, cy = g.cy;

    dot_target = frame_buffer_;
    const uint8_t* paragraph = arena_paragraph(map);
    uint16_t cursor = narrow<uint16_t>((map - paragraph) + rotation);
    const uint16_t entries = list_bytes / 2;
    for (uint16_t i = 0; i < entries; ++i) {
        const int8_t dy = static_cast<int8_t>(point_list[2 * i]);
        const uint8_t second = point_list[2 * i + 1];
        if (dy == GLOBE_SKIP_MARK) {
            cursor = narrow<uint16_t>(cursor + second);
            continue;
        }
        const int8_t dx = static_cast<int8_t>(second);
        const int32_t row = cy + round_to<int32_t>(dy * scale);
        const int32_t column = cx + round_to<int32_t>(dx * scale);
        // Dots are kept at least 6 pixels in from the top and left, which leaves room for the
        // larger squares.
        if (row >= 6 && row <= 190 && column >= 6 && column <= 310) {
            uint8_t colour = std::max(map_byte(paragraph, cursor), floor);
            plot(narrow<uint8_t>(colour | bank_bits), narrow<uint16_t>(row * FRAME_WIDTH + column));
        }
        cursor = narrow<uint16_t>(cursor + 1);
    }

    if (!globe_atmosphere_rim)
        return;
    // The rim's blur radius. Example: scale 1 gives 7, and a scale below about 0.138 gives 0 and
    // no rim.
    const int32_t n = trunc_to<int32_t>(scale * 7.25);
    if (n == 0)
        return;
    // 110 is the point list's radius, so rx is the globe's screen radius. Rows are flattened to
    // 0.833 of it.
    const double rx = 110 * scale, ry = 0.833 * rx;
    // The angle step is 1.2 degrees over scale, so scale 1 places 300 blur discs and larger globes
    // place more.
    const double step = (1.2 * std::numbers::pi / 180) / scale;
    for (double a = step / 2; a < 2 * std::numbers::pi; a += step)
        blur_disc(frame_buffer_, trunc_to<int32_t>(cx + std::cos(a) * rx), trunc_to<int32_t>(cy + std::sin(a) * ry),
                  n, 1);
}

// Darkens or relights every fourth point of a globe. counter acts as each point's longitude
// relative to the light. Skip marks advance it by their second byte, and each point advances it by
// one, wrapping at 360. Points with counter below threshold get the dark colour.
void draw_globe_shade(int16_t start, uint8_t* frame_buffer_, const uint8_t* point_list, uint16_t list_bytes, double x,
                      double y, double z, float radius, int16_t light_longitude, uint16_t threshold, uint8_t colour)
{
    globe_disc g;
    if (!place_globe(x, y, z, radius, 0.66, 226, 166, g))
        return;
    const double scale = g.scale;
    const int32_t cx = g.cx, cy = g.cy;

    // Brought into 0..359. Example: start 10 with light_longitude 100 gives -90, which becomes
    // 270.
    int32_t counter = static_cast<int32_t>(start) - light_longitude;
    while (counter < 0)
        counter += 360;
    const uint8_t lit = colour;
    // A quarter of the level in the same bank. Example: 0x7C (bank 0x40, level 60) becomes 0x4F.
    const uint8_t dark = narrow<uint8_t>((colour & 0xC0) | ((colour & 63) / 4));
    const uint16_t entries = list_bytes / 2;
    for (uint16_t i = 0; i < entries; ++i) {
        const int8_t dy = static_cast<int8_t>(point_list[2 * i]);
        const uint8_t second = point_list[2 * i + 1];
        if (dy == GLOBE_SKIP_MARK) {
            counter += second;
            while (counter >= 360)
                counter -= 360;
            continue;
        }
        // Only one point in four is touched, so the globe's own dots show between them.
        if (counter % 4 == 0) {
            const int32_t row = cy + round_to<int32_t>(dy * scale);
            const int32_t column = cx + round_to<int32_t>(static_cast<int8_t>(second) * scale);
            if (row >= 10 && row <= 189 && column >= 9 && column <= 309)
                frame_buffer_[row * FRAME_WIDTH + column] = counter < threshold ? dark : lit;
        }
        if (++counter == 360)
            counter = 0;
    }
}

namespace {

// The glow disc of draw_glow (2-pixel steps, 2x2 blocks) and add_glow
// (single pixels). Rows are stretched by 1.2 for the pixel aspect.
void glow_disc(uint8_t* buffer, double x, double y, double z, float radius, float core, bool single, bool note_x)
{
    sky_point p = project_from_stardrifter(x, y, z);
    if (!(p.depth >= 0.001))
        return;
    double s = radius / p.depth;
    // The clamp keeps R between 2.5 and 300.5 pixels.
    if (s > 2.99)
        s = 2.99;
    if (s < 0.01)
        s = 0.01;
    const double X = p.x / p.depth, Y = p.y / p.depth;
    if (note_x)
        glow_screen_x = CENTRE_X + X;
    if (!(X >= -460 && X <= 460 && Y >= -400 && Y <= 400))
        return;
    const float cx = static_cast<float>(CENTRE_X + X + 0.5);
    const float cy = static_cast<float>(CENTRE_Y + Y + 0.5);
    const float R = static_cast<float>(100 * s + 1.5);
    // Inside c the disc adds full 63. From c to R the added value falls linearly to 0.
    const float c = core * R;
    const float ring = std::max(1.0f, R - c);
    // Example: R 50 with core 0.5 gives c 25 and f 2.52, so at distance 37.5 the pixel gains 63 -
    // 12.5 * 2.52, truncated to 31.
    const float f = 63 / ring;
    const float R2 = R * R, c2 = c * c;
    const float step = single ? 1.0f : 2.0f;
    const float row_step = single ? 1.2f : 2.4f;

    // dy runs 1.2 times faster than the screen rows, so the disc spans only R / 1.2 rows either
    // way.
    float dy = -1.2f * R;
    for (float sy = cy - R; sy < cy + R; sy += step, dy += row_step) {
        float dx = -R;
        for (float sx = cx - R; sx < cx + R; sx += step, dx += step) {
            if (!(sx > 9 && sx < 313 && sy > 9 && sy < 190))
                continue;
            const float d2 = dx * dx + dy * dy;
            if (!(d2 < R2))
                continue;
            const int32_t v = d2 <= c2 ? 63 : trunc_to<int32_t>(63 - (std::sqrt(d2) - c) * f);
            const int32_t at = trunc_to<int32_t>(sy) * FRAME_WIDTH + trunc_to<int32_t>(sx);
            // The sum is capped at 63 and written without bank bits.
            const uint8_t value = narrow<uint8_t>(std::min<int32_t>(63, buffer[at] + v));
            buffer[at] = value;
            if (!single) {
                // The coarse pass fills the 2x2 block its 2-pixel step skips.
                buffer[at + 1] = value;
                buffer[at + FRAME_WIDTH] = value;
                buffer[at + FRAME_WIDTH + 1] = value;
            }
        }
    }
}

} // namespace

void draw_glow(uint8_t* frame_buffer_, double x, double y, double z, float radius, float core)
{
    glow_disc(frame_buffer_, x, y, z, radius, core, false, false);
}

void add_glow(uint8_t* buffer, double x, double y, double z, float radius, float core)
{
    glow_disc(buffer, x, y, z, radius, core, true, true);
}

// Draws rays through the projected point, and optionally ghost lines toward the opposite side of
// the screen. A negative size gives rays of length -size / depth, which shrink with distance. A
// positive size gives the fixed 10 / size.
void draw_flare(double viewer_x, double viewer_y, double viewer_z, double x, double y, double z, double size,
                uint16_t step, uint8_t ghosts, uint8_t occlusion, int16_t x_shift, int16_t y_shift)
{
    sky_point p = project_from(viewer_x, viewer_y, viewer_z, x, y, z);
    if (!(p.depth > 1))
        return;
    const double k = size < 0 ? -size / p.depth : 10 / size;
    const int32_t X = trunc_to<int32_t>(x_shift + p.x / p.depth);
    const int32_t Y = trunc_to<int32_t>(y_shift + p.y / p.depth);
    if (!(X > -150 && X < 160 && Y > -90 && Y < 90))
        return;
    // The pixel under the flare's centre decides occlusion. Rule 1 needs a value of 64 or more,
    // and rule 2 needs a value in 64..127.
    const uint8_t under = frame_buffer[(Y + 100) * FRAME_WIDTH + X + 158];
    if (occlusion == 1 && under < 64)
        return;
    if (occlusion == 2 && (under < 64 || under > 127))
        return;
    // A step of 0 (a distance that is not a number) would never finish the
    // turn: it draws the one ray at 0 degrees.
    const uint16_t angle_step = step == 0 ? 180 : step;

    // Fill mode 1 holds for every line of the flare and is restored afterwards.
    push_fill_mode(1);
    double m = 1, factor = 1.5;
    // Each ray runs through the centre both ways, so angles below 180 cover the full turn.
    for (uint32_t a = 0; a < 180; a += angle_step) {
        const int32_t dx = trunc_to<int32_t>(cos_table[a] * k * m);
        const int32_t dy = trunc_to<int32_t>(sin_table[a] * k * m);
        draw_line_centred(wrap_add(X, -static_cast<int64_t>(dx)), wrap_add(Y, -static_cast<int64_t>(dy)),
                          wrap_add(X, dx), wrap_add(Y, dy));
        // For rays whose angle is a multiple of 8, three short ghost lines are drawn along the
        // line from the flare through the screen centre. Each ghost lies three times as far out as
        // the one before and is four times as long.
        if (ghosts && a % 8 == 0) {
            int64_t gdx = dx / 10, gdy = dy / 10;
            double gx = -0.1 * X, gy = -0.1 * Y;
            for (int g = 0; g < 3; ++g) {
                draw_line_centred(trunc_to<int32_t>(gx - gdx), trunc_to<int32_t>(gy - gdy),
                                  trunc_to<int32_t>(gx + gdx), trunc_to<int32_t>(gy + gdy));
                gdx *= 4;
                gdy *= 4;
                gx *= 3;
                gy *= 3;
            }
        }
        // Ray lengths grow by 1.5 per ray until m passes 3, then shrink until it drops below 1,
        // and so on.
        m *= factor;
        if (m > 3 || m < 1)
            factor = 1 / factor;
    }
    pop_fill_mode();
}

void brighten_pixel(uint16_t offset, uint8_t amount)
{
    uint8_t& pixel = *frame_pixel(offset);
    // The first bank (the cabin) is never touched.
    if (pixel < 64)
        return;
    const uint32_t level = pixel & 63u;
    switch (star_point_mode) {
    case 0:
        // Example: level 50 plus amount 20 is capped at 62.
        pixel = narrow<uint8_t>((pixel & 0xC0) | std::min<uint32_t>(62, level + amount));
        break;
    case 1:
        pixel = narrow<uint8_t>((pixel & 0xC0) | ((level + amount) / 2));
        break;
    default:
        pixel = narrow<uint8_t>((star_point_bank & 0xC0) | ((level + amount) / 2));
        break;
    }
}

uint8_t draw_star_point(double x, double y, double z, double radius, uint8_t brightness)
{
    sky_point p = project_from_stardrifter(x, y, z);
    star_point_x = p.x;
    star_point_y = p.y;
    if (!(p.depth > 0.001))
        return 0;
    int32_t b = brightness;
    // Example: depth 100 with radius 0 gives 64 - 38.4 = 25.6, truncated to 25.
    if (brightness == 0)
        b = std::clamp<int32_t>(trunc_to<int32_t>(64 - 0.384 * p.depth + 1228.8 * radius), 0, 63);
    star_point_x = CENTRE_X + p.x / p.depth;
    star_point_y = CENTRE_Y + p.y / p.depth;
    if (!(star_point_x > 10 && star_point_x < 310 && star_point_y > 10 && star_point_y < 190))
        return 0;
    const uint16_t offset =
        narrow<uint16_t>(FRAME_WIDTH * trunc_to<int32_t>(star_point_y) + trunc_to<int32_t>(star_point_x));
    star_point_offset = offset;

    if (star_point_cross) {
        struct ring {
            int32_t amount;
            std::array<int16_t, 8> offsets;
            int count;
        };
        // The offsets step by 320-pixel rows: first the four direct neighbours, then the
        // diagonals, then the neighbours two away, then knight-move pixels. Each ring gets half
        // the amount of the one before.
        const ring rings[4] = {
            {b / 2, {-320, 320, -1, 1}, 4},
            {b / 4, {-321, -319, 321, 319}, 4},
            {b / 8, {-640, 640, -2, 2}, 4},
            {b / 16, {-641, -639, 641, 639, -322, -318, 322, 318}, 8},
        };
        for (const ring& r : rings) {
            // Rings of 7 or less are skipped. Example: b = 40 draws rings of 20 and 10, and skips
            // 5 and 2.
            if (r.amount <= 7)
                continue;
            for (int i = 0; i < r.count; ++i)
                brighten_pixel(narrow<uint16_t>(offset + r.offsets[i]), narrow<uint8_t>(r.amount));
        }
        if (b > 7)
            brighten_pixel(offset, narrow<uint8_t>(b));
    } else if (b != 0) {
        // Without the cross, any nonzero brightness still touches the centre pixel.
        brighten_pixel(offset, narrow<uint8_t>(b));
    }
    return 1;
}
