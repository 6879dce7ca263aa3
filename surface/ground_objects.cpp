/*
 * Draws the rocks and plants that stand on a surface cell, rebuilding each one every frame from
 * its position and object_seed instead of from stored geometry. draw_cell_object picks a drawer by
 * kind, terrain and height. The drawer then picks a shape by distance level, falling back to
 * foliage dots written straight into the frame when the cell is far. Plants are built by
 * draw_branching_plant or draw_desert_plant_segment, which recurse one segment at a time through
 * draw_bark_ring and end in draw_leaf_fan. The drawers share the fast random generator, fill_mode
 * and the texture globals, so they reseed before drawing and put fill_mode and the texture state
 * back; the two hooks report calls and shapes.
 */
#include "surface/ground_objects.h"

#include <algorithm>
#include <cmath>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/texture_mapper.h"
#include "engine/trig.h"
#include "galaxy/biomes.h"
#include "surface/surface_generator.h"
#include "surface/surface_keys.h"
#include "surface/surface_state.h"
#include "surface/surface_weather.h"
#include "surface/terrain_renderer.h"

// Both hooks stay null unless set; report and draw_cell_object call them only when they are set.
void (*object_shape_hook)(object_shape shape);
void (*cell_object_hook)(float x, float y, float z, int32_t level, uint8_t kind);

namespace {

// Levels from which the drawers change shape or stop.
constexpr int32_t ROCKS_GONE_LEVEL = 8;
constexpr int32_t ROCKS_FAR_LEVEL = 3;
constexpr int32_t ROCKS_FLAT_LEVEL = 2;
constexpr int32_t SMALL_PLANT_GONE_LEVEL = 4;
constexpr int32_t SMALL_PLANT_DOTS_LEVEL = 3;
constexpr int32_t LOWLAND_DOTS_LEVEL = 3;
constexpr int32_t DESERT_PLANT_LAST_LEVEL = 2;
// Ground this far above level 0 (y is negative upward) grows highland trees.
constexpr float HIGHLAND_GROUND = -15000.0f;
// Small plants stand with their base sunk into the ground.
constexpr float SMALL_PLANT_SINK = 150.0f;
// Every face of a bark ring reads the texture this many bytes further on.
constexpr uint16_t BARK_TEXTURE_ADVANCE = 48;
// The fill mode of stem plants' segments.
constexpr uint8_t STEM_FILL_MODE = 8;
constexpr uint8_t LEAF_DOTS_BASE_COLOUR = 223;

void report(object_shape shape)
{
    if (object_shape_hook)
        object_shape_hook(shape);
}

// Truncates and clamps to 0..360 so float drift in the ring loops cannot index the trig tables
// outside that range; an end angle of exactly 360, as at a = 300 with a step of 60, reads entry
// 360.
int32_t degree_index(float a) { return std::clamp(trunc_to<int32_t>(a), 0, 360); }

// A point on a ring of radius r about c, worked out in full and stored as
// the polygon's float.
float around(float c, float trig, double r) { return static_cast<float>(c + trig * r); }

float ground_under(float x, float z) { return surface_height_at(trunc_to<int32_t>(x), trunc_to<int32_t>(z)); }

// The texture repeats and texture_base that a segment or fan sets for its
// own drawing, put back afterwards.
struct texture_state {
    int32_t repeat_u, repeat_v;
    uint8_t* base;
};

// Saves texture_base along with the repeats even though it is not changed here, because
// draw_bark_ring advances it face by face and restore_texture must undo that.
texture_state set_texture_repeats(int32_t u, int32_t v)
{
    texture_state saved = {texture_repeat_u, texture_repeat_v, texture_base};
    texture_repeat_u = u;
    texture_repeat_v = v;
    update_texture_scale();
    return saved;
}

void restore_texture(const texture_state& saved)
{
    texture_repeat_u = saved.repeat_u;
    texture_repeat_v = saved.repeat_v;
    update_texture_scale();
    texture_base = saved.base;
}

// One ring of bark quads from the circle of radius r0 about (x, y, z) up to
// the circle of radius r1 about the top. A root stands its bottom corners on
// the ground. Each face reads the texture 48 bytes on (through the arena's
// window, as the far pointer did) and is 4 intensities brighter.
void draw_bark_ring(float x, float y, float z, float top_x, float top_y, float top_z, double r0, double r1,
                    float ring_step, bool is_root, uint8_t colour, uint8_t shade)
{
    // Faces are laid at a = 0, step, 2 x step and so on while a stays at or below 360 - step: a
    // step of 120 gives three faces, 72 gives five, 60 gives six.
    const float limit = 360 - ring_step;
    for (float a = 0; a <= limit; a += ring_step) {
        const int32_t ia = degree_index(a);
        const int32_t ib = degree_index(a + ring_step);
        // Bottom corners go round at angles a then b, and top corners come back b then a, so the
        // four points wind round the quad's edge.
        float qx[4] = {around(x, cos_table[ia], r0), around(x, cos_table[ib], r0), around(top_x, cos_table[ib], r1),
                       around(top_x, cos_table[ia], r1)};
        float qy[4] = {y, y, top_y, top_y};
        float qz[4] = {around(z, sin_table[ia], r0), around(z, sin_table[ib], r0), around(top_z, sin_table[ib], r1),
                       around(top_z, sin_table[ia], r1)};
        // A root's bottom corners take the ground height under them, so the trunk meets sloping
        // ground without a gap.
        if (is_root) {
            qy[0] = ground_under(qx[0], qz[0]);
            qy[1] = ground_under(qx[1], qz[1]);
        }
        // The texture step and shade step below also run for culled faces, so a face's look does
        // not depend on which of its neighbours face the camera.
        if (faces_camera(qx, qy, qz))
            draw_textured_polygon(qx, qy, qz, 4, static_cast<uint8_t>(colour + shade));
        // The advanced base stays in force after the ring; the callers' restore_texture brings the
        // saved base back.
        texture_base = const_cast<uint8_t*>(arena_window(texture_base, BARK_TEXTURE_ADVANCE));
        // uint8_t arithmetic: the shade wraps past 255, e.g. a start of 252 plus 4 gives 0.
        shade = static_cast<uint8_t>(shade + 4);
    }
}

// A fan of leaf triangles from the circle of radius r0 about (x, y, z) to
// tips around (tip_x, tip_y, tip_z) that the wind pushes, each tip with a
// cluster of dots.
void draw_leaf_fan(float x, float y, float z, float tip_x, float tip_y, float tip_z, double r0, double spread,
                   float ring_step, uint8_t colour, uint8_t shade)
{
    // Each triangle's base spans a to a + 72 degrees and its tip points along a + 36, so with a
    // step of 60 neighbours overlap and with 120 gaps open between them.
    const float limit = 360 - ring_step;
    for (float a = 0; a <= limit; a += ring_step) {
        float b = a + 72;
        float c = a + 36;
        // Wraps an angle past 359 back into range, e.g. a = 300 gives b = 372, then 12.
        if (b > 359)
            b -= 360;
        if (c > 359)
            c -= 360;
        const int32_t ia = degree_index(a);
        const int32_t ib = degree_index(b);
        const int32_t ic = degree_index(c);
        // The texture mapper writes entry 3 of a triangle's arrays.
        float tx[4] = {around(x, cos_table[ia], r0), around(x, cos_table[ib], r0),
                       static_cast<float>(tip_x + cos_table[ic] * spread + wind_x), 0};
        float ty[4] = {y, y, tip_y, 0};
        float tz[4] = {around(z, sin_table[ia], r0), around(z, sin_table[ib], r0),
                       static_cast<float>(tip_z + sin_table[ic] * spread + wind_z), 0};
        // No facing test is made for leaves, so a leaf is drawn whichever way it faces.
        draw_textured_polygon(tx, ty, tz, 3, static_cast<uint8_t>(colour + shade));
        // draw_foliage_dots reseeds the fast generator from the tip's position, which is why
        // draw_branching_plant reseeds at every stem.
        draw_foliage_dots(tx[2], ty[2], tz[2], 15, 3, 1023, LEAF_DOTS_BASE_COLOUR, 31);
        shade = static_cast<uint8_t>(shade + 2);
    }
}

// The height of a segment: a root's from the looks, a branch's a quarter of
// its length and more.
double segment_height(float length, bool is_root)
{
    // For a root with u = 0.5, plant_root_height 1 and length 20480, the segment rises 20480 x 0.6
    // = 12288; a branch with u = 0.5 and length 3000 rises 0.75 x 3000 x 0.25 = 562.5.
    const double u = fast_random_unit();
    if (is_root)
        return length * (u * plant_root_height + 0.1);
    return (u + 0.25) * length * 0.25;
}

// A step of 0 would never move the ring loops on, and a step beyond 360 would leave their limit
// negative.
bool drawable_ring(float ring_step) { return ring_step >= 1 && ring_step <= 360; }

} // namespace

void draw_cell_object(float x, float y, float z, int32_t level, uint8_t kind)
{
    if (cell_object_hook)
        cell_object_hook(x, y, z, level, kind);
    // -1 in object_detail_limit means no limit; with a limit of 5 a level-6 cell is skipped, while
    // levels 0 and 1 always go on.
    if (level > 1 && object_detail_limit != -1 && object_detail_limit < level)
        return;
    switch (kind) {
    case 0:
        // Kind 0 is a desert plant only on desert terrain; everywhere else it is a rock group.
        if (terrain_type == TERRAIN_DESERT)
            draw_desert_plant(x, y, z, level);
        else
            draw_rocks(x, y, z, level);
        break;
    case 1:
        // y grows downward, so adding the sink lowers the plant's base into the ground.
        draw_small_plant(x, y + SMALL_PLANT_SINK, z, level);
        break;
    case 2:
        // Ground lower than 15000 above level 0 (y above -15000) grows lowland plants; higher
        // ground grows highland trees.
        if (y > HIGHLAND_GROUND)
            draw_lowland_plant(x, y, z, level);
        else
            draw_highland_plant(x, y, z, level);
        break;
    default:
        break;
    }
}

void draw_foliage_dots(float x, float y, float z, uint8_t cluster_mask, uint8_t dot_mask, int32_t spread_mask,
                       uint8_t base_colour, uint8_t colour_mask)
{
    // fast_random(m) gives random & m, so each offset subtracted below runs 0 to spread_mask;
    // moving the point first by half of it centres the cloud: with 1023, h = 511 and the net
    // offsets run from +511 to -512.
    const float h = static_cast<float>(spread_mask >> 1);
    x += h;
    y += h;
    z += h;
    // The seed comes from the shifted coordinates shifted down by 14 bits, so the same spot gets
    // the same dots every frame and nearby points share a pattern.
    const uint32_t seed = static_cast<uint32_t>(trunc_to<int32_t>(x) >> 14) +
                          static_cast<uint32_t>(trunc_to<int32_t>(y) >> 14) +
                          static_cast<uint32_t>(trunc_to<int32_t>(z) >> 14);
    fast_srand(seed);
    // Gives 1 to cluster_mask + 1 clusters, e.g. mask 7 gives 1 to 8.
    const uint32_t clusters = fast_random(cluster_mask) + 1;
    const auto spread = static_cast<uint32_t>(spread_mask);
    for (uint32_t k = 0; k < clusters; ++k) {
        const uint32_t r1 = fast_random(spread);
        const uint32_t r2 = fast_random(spread);
        const uint32_t r3 = fast_random(spread);
        // project_to_screen fills projected_x and projected_y; a centre it cannot project drops
        // the whole cluster.
        if (!project_to_screen(x - static_cast<float>(r3), y - static_cast<float>(r2), z - static_cast<float>(r1)))
            continue;
        const uint32_t dots = fast_random(dot_mask) + 1;
        for (uint32_t d = 0; d < dots; ++d) {
            // Each dot lands 0 to 7 pixels right of and below the cluster's projected point.
            const int32_t row = projected_y + static_cast<int32_t>(fast_random(7));
            const int32_t column = projected_x + static_cast<int32_t>(fast_random(7));
            const auto colour = static_cast<uint8_t>(base_colour + fast_random(colour_mask));
            // The clip window keeps every dot well inside; a dot that would
            // still touch the frame's edge is left out rather than wrapped.
            if (row < 2 || row + 1 >= FRAME_HEIGHT || column < 1 || column + 1 >= FRAME_WIDTH)
                continue;
            // A dot is six pixels: three across the row, one on the row below and two above; the
            // bounds test above matches that reach, from row - 2 to row + 1 and from column - 1 to
            // column + 1.
            uint8_t* p = frame + frame_row_offset[row] + column;
            p[-1] = colour;
            p[0] = colour;
            p[1] = colour;
            p[FRAME_WIDTH] = colour;
            p[-FRAME_WIDTH] = colour;
            p[-2 * FRAME_WIDTH] = colour;
        }
    }
}

void draw_branching_plant(float x, float y, float z, float length, float taper, float thickness, int32_t depth,
                          int32_t branch_mask, float spread, uint8_t trunk_colour, uint8_t leaf_colour,
                          float ring_step, uint8_t is_root, uint8_t level_shade)
{
    // Returns before fill_mode is saved, so a bad step leaves everything untouched.
    if (!drawable_ring(ring_step))
        return;
    // Negative depth is treated as 0 (leaves only) and depth above 7 as 7.
    depth = std::clamp(depth, 0, PLANT_DEPTH_LIMIT);
    const uint8_t saved_fill = fill_mode;
    // Bottom and top radii: for a lowland tree, 3000 x 0.15 = 450 at the base and 0.75 x 450 =
    // 337.5 at the top; the child call gets length 2250, so its base radius of 337.5 meets this
    // top.
    const double r0 = static_cast<double>(length) * thickness;
    const double r1 = static_cast<double>(taper) * length * thickness;
    int32_t n;
    double sd;
    // A root is one stem with a small lean; otherwise 1 + (random & branch_mask) stems spread
    // wider, e.g. mask 3 gives 1 to 4 and mask 2 gives 1 or 3.
    if (is_root) {
        n = 1;
        sd = static_cast<double>(length) * spread * 0.2;
    } else {
        n = static_cast<int32_t>(fast_random(static_cast<uint32_t>(branch_mask))) + 1;
        sd = static_cast<double>(length) * spread * 0.5;
    }
    // Stems fan out evenly, the first half a step round: a lone stem leans
    // toward -x.
    const double dp = 6.28319 / n;
    // With three stems, p takes 60, 180 and 300 degrees, in radians.
    double p = dp / 2;
    // The seed depends only on object_seed and the position, so a plant keeps the same shape every
    // frame.
    auto seed = static_cast<uint32_t>(trunc_to<int32_t>(object_seed + (static_cast<double>(x) + y + z)));

    for (int32_t stem = 0; stem < n; ++stem) {
        // Reseeded per stem, with the seed rising by 3, because the child calls and leaf dots of
        // the previous stem reseed the generator themselves.
        fast_srand(seed);
        seed += 3;
        if (depth > 0) {
            fill_mode = plant_trunk_fill;
            const texture_state saved = set_texture_repeats(3, 8);
            const auto top_x = static_cast<float>(x + std::cos(p) * sd);
            const auto top_z = static_cast<float>(z + std::sin(p) * sd);
            // Up is negative y, so the top lies segment_height above the base.
            const auto top_y = static_cast<float>(y - segment_height(length, is_root));
            draw_bark_ring(x, y, z, top_x, top_y, top_z, r0, r1, ring_step, is_root, trunk_colour,
                           static_cast<uint8_t>(level_shade * 9));
            restore_texture(saved);
            // The child starts at this segment's top, shorter by taper, with is_root cleared so it
            // branches, and with level_shade raised by one.
            draw_branching_plant(top_x, top_y, top_z, length * taper, taper, thickness, depth - 1, branch_mask,
                                 spread, trunk_colour, leaf_colour, ring_step, 0,
                                 static_cast<uint8_t>(level_shade + 1));
        } else {
            fill_mode = plant_leaf_fill;
            const texture_state saved = set_texture_repeats(1, 3);
            const double u1 = fast_random_unit();
            const double u2 = fast_random_unit();
            const double u3 = fast_random_unit();
            const double u4 = fast_random_unit();
            // Each tip offset is the difference of two draws, so it lies within sd either way of
            // the base.
            const auto tip_x = static_cast<float>((x + u1 * sd) - u2 * sd);
            const auto tip_z = static_cast<float>((z + u3 * sd) - u4 * sd);
            const double u5 = fast_random_unit();
            // The tip rises by up to length above the base.
            const auto tip_y = static_cast<float>(y - u5 * length);
            const auto shade = static_cast<uint8_t>(fast_random(31));
            draw_leaf_fan(x, y, z, tip_x, tip_y, tip_z, r0, sd, ring_step, leaf_colour, shade);
            restore_texture(saved);
        }
        p += dp;
    }
    // Children restore their own fill_mode, so one restore here covers every stem.
    fill_mode = saved_fill;
}

void draw_desert_plant_segment(float x, float y, float z, float length, float taper, float thickness, int32_t depth,
                               int32_t branch_mask, float spread, uint8_t trunk_colour, uint8_t leaf_colour,
                               float ring_step, uint8_t is_root, uint8_t level_shade)
{
    // Unlike draw_branching_plant, depth counts bark segments only: at 0 or below nothing is
    // drawn, and a stem plant has no leaves.
    depth = std::min(depth, PLANT_DEPTH_LIMIT);
    if (depth <= 0 || !drawable_ring(ring_step))
        return;
    const uint8_t saved_fill = fill_mode;
    const double r0 = static_cast<double>(length) * thickness;
    const double r1 = static_cast<double>(taper) * length * thickness;
    int32_t n;
    double sd;
    if (is_root) {
        n = 1;
        sd = static_cast<double>(length) * spread * 0.2;
    } else {
        // At most three stems, from 1 + (random & branch_mask).
        n = std::min<int32_t>(3, static_cast<int32_t>(fast_random(static_cast<uint32_t>(branch_mask))) + 1);
        sd = static_cast<double>(length) * spread * 0.5;
    }
    // A single stem gets no lean.
    if (n <= 1)
        sd = 0;
    auto seed = static_cast<uint32_t>(trunc_to<int32_t>(object_seed + (static_cast<double>(x) + y + z)));

    // Counted down: the stem drawn while one is left is the last, standing
    // straight on the top and carrying the rest of the column.
    for (int32_t left = n; left > 0; --left) {
        fast_srand(seed);
        seed += 3;
        double p = 0;
        // A side shoot's direction is drawn right after the reseed, so it is fixed for the
        // position.
        if (left > 1)
            p = fast_random_unit() * 6.283185307179586;
        else
            sd = 0;
        // Stems use a fixed fill mode instead of plant_trunk_fill.
        fill_mode = STEM_FILL_MODE;
        const texture_state saved = set_texture_repeats(3, 8);
        const auto top_x = static_cast<float>(x + std::cos(p) * sd);
        const auto top_z = static_cast<float>(z + std::sin(p) * sd);
        const auto top_y = static_cast<float>(y - segment_height(length, is_root));
        draw_bark_ring(x, y, z, top_x, top_y, top_z, r0, r1, ring_step, is_root, trunk_colour,
                       static_cast<uint8_t>(level_shade * 9));
        restore_texture(saved);
        // Only the last, straight stem carries on; side shoots are one segment each.
        if (left == 1)
            draw_desert_plant_segment(top_x, top_y, top_z, length * taper, taper, thickness, depth - 1, branch_mask,
                                      spread, trunk_colour, leaf_colour, ring_step, 0,
                                      static_cast<uint8_t>(level_shade + 1));
    }
    fill_mode = saved_fill;
}

void draw_rocks(float x, float y, float z, int32_t level)
{
    // Nothing is drawn at level 8 or beyond, when debris is hidden, or when rock_count_mask allows
    // no rocks.
    if (hide_debris || level >= ROCKS_GONE_LEVEL || rock_count_mask == 0)
        return;
    // The shrinking size is worked in a float of its own, so the look itself
    // is never touched.
    const float s0 = rock_size;
    const float height = rock_height;
    // Seeded from object_seed alone, not from the position, so the count and shapes follow
    // object_seed.
    fast_srand(static_cast<uint32_t>(int32_t{object_seed}));
    int32_t n = static_cast<int32_t>(fast_random(static_cast<uint32_t>(int32_t{rock_count_mask})));
    if (n == 0)
        return;

    // Levels 3 to 7 draw one triangle whose first two corners share (x, z) at different heights,
    // with the third up to s0 away; all three stand 100 above y plus up to rock_height.
    if (level >= ROCKS_FAR_LEVEL) {
        report(object_shape::rocks_far);
        const double ux = fast_random_unit();
        const double uz = fast_random_unit();
        const double u0 = fast_random_unit();
        const double u1 = fast_random_unit();
        const double u2 = fast_random_unit();
        float tx[4] = {x, x, static_cast<float>((x + s0) - ux * s0), 0};
        float ty[4] = {static_cast<float>((y - 100) - u0 * height), static_cast<float>((y - 100) - u1 * height),
                       static_cast<float>((y - 100) - u2 * height), 0};
        float tz[4] = {z, z, static_cast<float>((z + s0) - uz * s0), 0};
        const auto colour = static_cast<uint8_t>(fast_random(71));
        if (faces_camera(tx, ty, tz))
            draw_polygon(tx, ty, tz, 3, colour);
        return;
    }

    // Levels 0 to 2 draw n pyramids, each with three base corners round (x, z) on the ground and
    // an apex above the centre.
    report(object_shape::rocks_near);
    const uint8_t saved_push = saved_fill_mode;
    // Sizes halve per rock: s0 = 200 gives 1000, 500, 250.
    float size = 5 * s0;
    push_fill_mode(rock_fill_mode);
    for (int32_t k = n; k >= 1; --k) {
        const float s = size;
        const double u1 = fast_random_unit();
        const double u2 = fast_random_unit();
        const double u3 = fast_random_unit();
        const double u4 = fast_random_unit();
        const double u5 = fast_random_unit();
        const float p0x = static_cast<float>(x - u1 * s), p0z = static_cast<float>(z - u2 * s);
        const float p1x = x, p1z = static_cast<float>(z + u3 * s);
        const float p2x = static_cast<float>(x + u4 * s), p2z = static_cast<float>(z - u5 * s);
        const auto c = static_cast<uint8_t>(fast_random(64));
        // Each face's colour is c plus its own small random value, so the faces of one rock differ
        // in shade.
        const auto c1 = static_cast<uint8_t>(c + fast_random(7));
        const auto c2 = static_cast<uint8_t>(c + fast_random(15));
        const auto c3 = static_cast<uint8_t>(c + fast_random(31));
        const double u6 = fast_random_unit();
        // The apex is 100 plus up to rock_height above the ground at the centre.
        const auto apex_y = static_cast<float>(static_cast<double>(ground_under(x, z)) - 100 - u6 * height);

        struct corner {
            float x, z;
        };
        const corner base[3] = {{p0x, p0z}, {p1x, p1z}, {p2x, p2z}};
        const uint8_t colours[3] = {c1, c2, c3};
        for (int32_t f = 0; f < 3; ++f) {
            const corner& a = base[f];
            const corner& b = base[(f + 1) % 3];
            // A quad whose last two corners are both the apex, so it shows as a triangle.
            float fx[4] = {a.x, b.x, x, x};
            float fy[4] = {ground_under(a.x, a.z), ground_under(b.x, b.z), apex_y, apex_y};
            float fz[4] = {a.z, b.z, z, z};
            if (!faces_camera(fx, fy, fz))
                continue;
            // Levels 0 and 1 texture the face; level 2 fills the first three corners plain, which
            // is the same triangle.
            if (level < ROCKS_FLAT_LEVEL)
                draw_textured_polygon(fx, fy, fz, 4, colours[f]);
            else
                draw_polygon(fx, fy, fz, 3, colours[f]);
        }

        const double v1 = fast_random_unit();
        const double v2 = fast_random_unit();
        // The next rock moves up to 1000 x k either way in x and z: with n = 3 the first step
        // reaches up to 3000 and the last up to 1000.
        x = static_cast<float>((x + v1 * 1000 * k) - v2 * 1000 * k);
        const double v3 = fast_random_unit();
        const double v4 = fast_random_unit();
        z = static_cast<float>((z + v3 * 1000 * k) - v4 * 1000 * k);
        size /= 2;
    }
    // saved_fill_mode is read before the push and written back after the pop, so draw_rocks leaves
    // it as it came in.
    pop_fill_mode();
    saved_fill_mode = saved_push;
}

void draw_small_plant(float x, float y, float z, int32_t level)
{
    // Small plants show only at levels 0 to 3.
    if (hide_debris || level >= SMALL_PLANT_GONE_LEVEL || level < 0)
        return;
    if (level >= SMALL_PLANT_DOTS_LEVEL) {
        report(object_shape::small_plant_dots);
        draw_foliage_dots(x, y, z, 3, 7, 1023, 216, 31);
        return;
    }
    // By level: 0 has six overlapping leaves and up to eight stems, 1 has four leaves and up to
    // eight stems, and 2 has one stem of three leaves.
    static constexpr struct {
        float ring_step;
        int32_t mask;
    } shapes[3] = {{60, 7}, {90, 7}, {120, 0}};
    report(object_shape::small_plant_fans);
    // depth 0 goes straight to leaf fans, spread 1000 x 1 x 0.5 = 500 about the base.
    draw_branching_plant(x, y, z, 1000, 1.0f, 0.25f, 0, shapes[level].mask, 1.0f, 0, 192, shapes[level].ring_step, 0,
                         0);
}

void draw_lowland_plant(float x, float y, float z, int32_t level)
{
    // Any level of 0 or more draws something, from level 3 on as dots.
    if (hide_debris || level < 0)
        return;
    if (level >= LOWLAND_DOTS_LEVEL) {
        report(object_shape::lowland_dots);
        draw_foliage_dots(x, y, z, 7, 7, plant_dot_spread, 209, 31);
        return;
    }
    static constexpr struct {
        float ring_step;
        int32_t mask;
    } shapes[3] = {{120, 3}, {120, 2}, {180, 1}};
    report(object_shape::lowland_tree);
    // depth 1 draws one bark segment from the ground to each of 1 + (random & mask) tops, then
    // leaves: up to four trunks at level 0, and two-face rings at level 2.
    draw_branching_plant(x, y, z, 3000, 0.75f, 0.15f, 1, shapes[level].mask, 1.5f, 0, 192, shapes[level].ring_step, 0,
                         0);
}

void draw_highland_plant(float x, float y, float z, int32_t level)
{
    // On forest the three looks are set before the hide_debris check, so they change even when
    // nothing is drawn.
    if (terrain_type == TERRAIN_FOREST) {
        plant_height = 20480;
        plant_thickness = 0.0375f;
        plant_root_height = 1.0f;
    }
    if (hide_debris)
        return;
    // Seeded from the position, so r, and with it the tree's kind, is the same every frame.
    fast_srand(static_cast<uint32_t>(trunc_to<int32_t>(static_cast<double>(x) + y + z + 3)));
    const uint32_t r = fast_random(511);
    const float h = plant_height;
    // The dots sit rise x plant_height above the base, e.g. 0.9 x 20480 = 18432 on forest.
    auto dots = [&](double rise, uint8_t cluster_mask, uint8_t dot_mask) {
        report(object_shape::highland_dots);
        draw_foliage_dots(x, static_cast<float>(y - rise * h), z, cluster_mask, dot_mask, plant_dot_spread,
                          LEAF_DOTS_BASE_COLOUR, 31);
    };

    // Matches one value of r in 512; it is checked first so that a giant keeps its own level
    // limits.
    if (r == 333) {
        // The rare giant.
        if (level > 11) {
            dots(0.5, 7, 15);
            return;
        }
        // is_root 1 makes the first call one leaning trunk, and the mask applies from the next
        // level: mask 3 gives 1 to 4 stems, mask 2 gives 1 or 3 (random & 2 is 0 or 2).
        int32_t depth = 4, mask = 3;
        float ring_step = 72;
        if (level >= 8) {
            depth = 3;
            mask = 2;
            ring_step = 120;
        } else if (level >= 5) {
            ring_step = 120;
        }
        report(object_shape::highland_tree);
        draw_branching_plant(x, y, z, 2 * h, plant_taper, 1.5f * plant_thickness, depth, mask, 1.5f * plant_spread,
                             plant_trunk_colour, 192, ring_step, 1, 0);
        return;
    }
    // Ordinary trees become dot clouds, larger the nearer they are: levels 4 to 10 large, 11 to 20
    // medium, beyond 20 small.
    if (level > 20) {
        dots(0.5, 3, 7);
        return;
    }
    if (level >= 11) {
        dots(0.7, 7, 15);
        return;
    }
    if (level >= 4) {
        dots(0.9, 15, 31);
        return;
    }
    report(object_shape::highland_tree);
    // r >> 3 runs 0 to 63; values 11 and 22, each covering eight values of r, give the two
    // variants with trunk colour 128 and their own spread.
    switch (r >> 3) {
    case 11:
        draw_branching_plant(x, y, z, h, plant_taper, plant_thickness, 2, 3, 2 * plant_spread, 128, 192, 120, 1, 0);
        break;
    case 22:
        draw_branching_plant(x, y, z, h, plant_taper, plant_thickness, 2, 2, 0.5f * plant_spread, 128, 64, 120, 1, 0);
        break;
    default:
        draw_branching_plant(x, y, z, h, plant_taper, plant_thickness, 2, 2, plant_spread, plant_trunk_colour, 192,
                             120, 1, 0);
        break;
    }
}

void draw_desert_plant(float x, float y, float z, int32_t level)
{
    // Only levels 0 to 2 draw.
    if (hide_debris || level > DESERT_PLANT_LAST_LEVEL)
        return;
    // depth gives 1 to 7 segments of column; 0 draws nothing.
    const auto depth = static_cast<int32_t>(fast_random(7));
    if (depth == 0)
        return;
    report(object_shape::desert_plant);
    // is_root 1 stands the first stem straight on the ground with root corners; branch_mask 1 then
    // gives 1 or 2 stems per segment. Rings have three faces at levels 0 and 1 and two at level 2.
    draw_desert_plant_segment(x, y, z, 3000, 0.75f, 0.15f, depth, 1, 1.5f, 0, 192, level < 2 ? 120.0f : 180.0f, 1,
                              0);
}
