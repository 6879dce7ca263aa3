// Steering, moving and drawing the animals, one per call as the terrain
// pass reaches its cell. No animal keeps random state: every decision
// reseeds fast_random from the animal's number and the animal clock, so a
// decision holds for a whole spell of clock steps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/lines.h"
#include "engine/model_store.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/small_text.h"
#include "engine/texture_mapper.h"
#include "flight/observer.h"
#include "galaxy/biomes.h"
#include "galaxy/game_clock.h"
#include "surface/area_maps.h"
#include "surface/critter_poses.h"
#include "surface/critters.h"
#include "surface/structures.h"
#include "surface/surface_generator.h"
#include "surface/surface_keys.h"
#include "surface/surface_state.h"
#include "surface/terrain_renderer.h"

namespace {

constexpr pose_pivot NO_PIVOT = {-1, -1};

// Beyond these camera distances an animal is brought back near the
// observer, not drawn, not depth-sorted, drawn with flat polygons.
constexpr double RESPAWN_DISTANCE = 250000;
constexpr double DRAW_DISTANCE = 150000;
constexpr double SORT_DISTANCE = 75000;
constexpr double FINE_STYLE_DISTANCE = 12500;
// Each respawned coordinate moves by a - b, with both drawn below this spread, so the offset lies
// between -100000 and 100000 and is most often near zero.
constexpr double RESPAWN_SPREAD = 100000;

double sin_deg(double a) { return std::sin(a * DEG_TO_RAD); }
double cos_deg(double a) { return std::cos(a * DEG_TO_RAD); }

// The low 32 bits of the two's-complement value, so negative sums still seed: -1 becomes
// 0xFFFFFFFF.
uint32_t seed32(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }

// pv_rotate takes the scales before the angles. The scales default to 1, so a call with only
// angles just turns.
void turn(const uint16_t* list, pose_pivot pivot, float ax, float ay, float az, float sx = 1, float sy = 1,
          float sz = 1)
{
    pv_rotate(CRITTER_WORK_SLOT, pivot.polygon, pivot.vertex, sx, sy, sz, ax, ay, az, list);
}

// A turn by zero angles about no pivot, so only the scale factors act.
void scale(const uint16_t* list, float sx, float sy, float sz) { turn(list, NO_PIVOT, 0, 0, 0, sx, sy, sz); }

// The model of src into the work slot. A missing model (critter1 that
// failed to load) or one the work slot cannot hold leaves nothing to draw,
// never the previous animal's pose.
bool copy_into_work_slot(int16_t src)
{
    const pv_slot& from = pv_slots[static_cast<size_t>(src)];
    const pv_slot& work = pv_slots[CRITTER_WORK_SLOT];
    // A size of 0 marks an empty slot, and the work slot must be at least as large as the model
    // copied into it.
    if (from.size == 0 || work.size < from.size)
        return false;
    pv_copy(CRITTER_WORK_SLOT, src);
    return true;
}

// The quarter-wave of the gaits and its sign.
double triangle_wave(double f)
{
    // Rises to 0.25 at f = 0.25, falls to 0 at 0.5, rises again to 0.25 at 0.75 and falls back at
    // 1. For example f = 0.6 gives 0.1. The callers flip the sign at 0.5.
    if (f < 0.25)
        return f;
    if (f < 0.5)
        return 0.5 - f;
    if (f < 0.75)
        return f - 0.5;
    return 1 - f;
}

// The targets are the table's floats: each change is worked out in full and
// stored.
void add(float& target, double change) { target = static_cast<float>(target + change); }

// The band is chosen from the target altitude: 1500 or more cruises, (750, 1500) descends, (250,
// 750] lands, and anything lower is handled as low. Within a band the seed is k + p / N, so each
// call during a spell of N clock steps adds the same change again, and the drift compounds in one
// direction until the spell ends.
void steer_flier(int16_t k, int64_t p, float& ta, float& th, float& ts)
{
    if (ta >= 1500) {
        // Cruising.
        ts = 800;
        fast_srand(seed32(k + p / 50));
        add(th, fast_random_unit() * 5 - 2.5);
        add(ta, fast_random_unit() * 1000 - 500);
    } else if (ta > 750) {
        // Descending.
        ts = 400;
        // Halving settles the descent in a few calls. For example 1400 becomes 700, and the next
        // call lands with ta = 0.
        ta = ta / 2;
        fast_srand(seed32(k + p / 15));
        add(th, fast_random_unit() * 10 - 5);
    } else if (ta > 250) {
        // Landing.
        ts = 0;
        ta = 0;
    } else {
        // Low or on the ground.
        fast_srand(seed32(k + p / 10));
        if (ta < 50) {
            ts = 0;
        } else {
            ts = static_cast<float>(fast_random_unit() * 100);
            add(th, fast_random_unit() * 10 - 5);
        }
        // Takes off to 1500 plus up to 1000 when the draw gives 3. Otherwise the altitude drifts
        // by up to 250 either way, and steer_and_move clips a negative result to 0.
        if (fast_random(7) == 3)
            ta = static_cast<float>(1500 + fast_random_unit() * 1000);
        else
            add(ta, fast_random_unit() * 500 - 250);
    }
}

double walking_speed(uint8_t subtype, double u)
{
    switch (subtype) {
    // Subtypes 0 to 3 have fixed ranges, and others depend on walker_variant. For example subtype
    // 0 with u = 0.5 walks at 525.
    case 0: return 350 + u * 350;
    case 1: return 200 + u * 200;
    case 2: return 400 + u * 100;
    case 3: return 100 + u * 100;
    default: break;
    }
    switch (walker_variant) {
    case 0: return 100 + u * 300;
    case 1: return 300 + u * 300;
    case 2: return 200 + u * 100;
    default: return 200 + u * 300;
    }
}

void steer_walker(int16_t k, int64_t p, float& ta, float& th, float& ts)
{
    // Each walker's own rhythm: the spell length d and how much of its time
    // it rests.
    fast_srand(static_cast<uint32_t>(k));
    // Seeded by k alone, so each walker keeps the same spell length d (at least 3) and the same
    // resting share q (below 0.8) on every call.
    int64_t d = static_cast<int64_t>(fast_random(31)) + 3;
    double q = fast_random_unit() * 0.8;
    // The rest-or-walk choice stays fixed for d clock steps.
    fast_srand(seed32(k + p / d));
    if (fast_random_unit() < q) {
        ts = 0;
        fast_srand(seed32(k + p));
        // This seed changes every clock step, so a resting walker sometimes turns by up to 100
        // degrees either way, and it does so on every call in that step.
        if (fast_random_unit() < 0.1 * q) {
            double a = fast_random_unit() * 100;
            double b = fast_random_unit() * 100;
            add(th, a - b);
        }
    } else {
        fast_srand(seed32(k + p / 18));
        // The speed is redrawn every 18 clock steps. Every speed is at least 100, so the division
        // below never meets 0.
        ts = static_cast<float>(walking_speed(critter_subtype[k], fast_random_unit()));
        fast_srand(seed32(k + p / 5));
        // The change is mostly positive, so a walker keeps bending one way, and faster walkers
        // bend less. For example ts = 500 and u = 0.5 give (150 - 5) / 500 = 0.29 degrees.
        add(th, (fast_random_unit() * 300 - 5) / ts);
    }
    // Walkers keep no altitude target, so they ease down to the ground.
    ta = 0;
}

// A caught flier follows the observer; the observer is slowed while it is
// pulled in.
void follow_observer(int16_t k, float px, double py, float pz)
{
    // n starts at 25 when the flier is caught, so each call moves it 1/25 of the way to the
    // observer's last position. n falls by one per call while it is above 1. At -1, n is 1, so the
    // flier sits on that position at altitude 0 on every call.
    const double n = -critter_capture[k];
    critter_x[k] = static_cast<float>(critter_x[k] + (static_cast<double>(previous_observer_x) - critter_x[k]) / n);
    critter_z[k] = static_cast<float>(critter_z[k] + (static_cast<double>(previous_observer_z) - critter_z[k]) / n);
    critter_altitude[k] = static_cast<float>(critter_altitude[k] - critter_altitude[k] / n);
    // The five pull lines appear only for the last steps, from -9 to -1.
    if (critter_capture[k] > -10) {
        const float y = static_cast<float>(py);
        const float ox = observer_x, oy = observer_y - 50, oz = observer_z;
        draw_line_3d(px, y, pz, ox, oy, oz);
        draw_line_3d(px, y, pz, ox - 50, oy, oz);
        draw_line_3d(px, y, pz, ox + 50, oy, oz);
        draw_line_3d(px, y, pz, ox, oy, oz + 50);
        draw_line_3d(px, y, pz, ox, oy, oz - 50);
    }
    if (critter_capture[k] < -1) {
        // capture is negative, so the observer slows by 50 on the first call and by 2 less on each
        // later call. Once capture reaches -1 it never goes back to 0, so the flier stays caught.
        observer_speed += 2.0f * critter_capture[k];
        ++critter_capture[k];
    }
}

void steer_and_move(int16_t k, int64_t p, double e)
{
    float ta = critter_target_altitude[k];
    float th = critter_target_heading[k];
    float ts = critter_target_speed[k];
    if (critter_kind[k] == CRITTER_FLIER)
        steer_flier(k, p, ta, th, ts);
    else if (critter_kind[k] == CRITTER_WALKER)
        steer_walker(k, p, ta, th, ts);
    // Inert animals keep their last targets.
    ta = std::max(ta, 0.0f);
    critter_target_altitude[k] = ta;
    critter_target_heading[k] = th;
    critter_target_speed[k] = ts;

    // e is 0.5 / size, so larger animals ease more slowly. For size 10, e = 0.05, and speed closes
    // 15% of its gap per call, heading 10% and altitude 5%.
    auto ease = [](float& v, double target, double rate) { v = static_cast<float>(v + rate * (target - v)); };
    ease(critter_speed[k], ts, 3 * e);
    ease(critter_heading[k], th, 2 * e);
    ease(critter_altitude[k], ta, e);

    const double h = critter_heading[k], v = critter_speed[k];
    // Heading 0 moves toward -z, and heading 90 moves toward -x.
    critter_x[k] = static_cast<float>(critter_x[k] - sin_deg(h) * v);
    critter_z[k] = static_cast<float>(critter_z[k] - cos_deg(h) * v);
    const float x = critter_x[k], z = critter_z[k];
    if (x < 0 || x > CRITTER_AREA_SIDE || z < 0 || z > CRITTER_AREA_SIDE) {
        // At the area's edge: the step is taken back, each coordinate
        // rounded again as it is stored, and the animal turns about.
        critter_x[k] = static_cast<float>(critter_x[k] + sin_deg(h) * v);
        critter_z[k] = static_cast<float>(critter_z[k] + cos_deg(h) * v);
        critter_heading[k] += 180;
    }
}

// One coordinate of an animal brought back: within the spread of the
// observer's. Beyond the area's border it could never step back in (every
// step from there is refused), so there it takes the observer's other side,
// as far off.
float spread_about(float centre, double a, double b)
{
    // For example centre 50000 with a - b = -80000 gives -30000, which is outside the area, so the
    // result is 130000. The mirrored value is not checked again.
    const float v = static_cast<float>(centre + a - b);
    if (v >= 0 && v <= CRITTER_AREA_SIDE)
        return v;
    return static_cast<float>(centre - a + b);
}

void respawn_near_observer(int16_t k)
{
    // These draws are not reseeded, so they continue whichever sequence the last steer left.
    double a = fast_random_unit() * RESPAWN_SPREAD;
    double b = fast_random_unit() * RESPAWN_SPREAD;
    critter_x[k] = spread_about(observer_x, a, b);
    a = fast_random_unit() * RESPAWN_SPREAD;
    b = fast_random_unit() * RESPAWN_SPREAD;
    critter_z[k] = spread_about(observer_z, a, b);
    critter_altitude[k] =
        critter_kind[k] == CRITTER_FLIER ? static_cast<float>(fast_random_unit() * 25000) : 0.0f;
    // The target is set equal to the new altitude, so the next easing starts without a jump.
    critter_target_altitude[k] = critter_altitude[k];
}

uint16_t cell_at(float x, float z)
{
    // World coordinates are turned into heightmap cells. For example x = 40000 gives column 2. The
    // clamp puts positions off the grid on its border cells.
    int32_t cx = std::clamp(trunc_to<int32_t>(static_cast<double>(x) / CELL_WIDTH), 0, HEIGHTMAP_SIDE - 1);
    int32_t cz = std::clamp(trunc_to<int32_t>(static_cast<double>(z) / CELL_WIDTH), 0, HEIGHTMAP_SIDE - 1);
    return static_cast<uint16_t>(heightmap_index(cx, cz));
}

double camera_distance_squared(double x, double y, double z)
{
    const double dx = x - camera_x, dy = y - camera_y, dz = z - camera_z;
    return dx * dx + dy * dy + dz * dz;
}

// The twelve edges of the posed model's box, those at or beyond the draw
// point before the model (front == false), the nearer ones after it.
void draw_bracket_box(double x, double y, double z, bool front)
{
    const double lo[3] = {x + pv_min_x(CRITTER_WORK_SLOT), y + pv_min_y(CRITTER_WORK_SLOT),
                          z + pv_min_z(CRITTER_WORK_SLOT)};
    const double hi[3] = {x + pv_max_x(CRITTER_WORK_SLOT), y + pv_max_y(CRITTER_WORK_SLOT),
                          z + pv_max_z(CRITTER_WORK_SLOT)};
    // Each edge is classed by its low-end corner's distance against the draw point's distance.
    // Because one call draws the far edges and the other draws the near ones, each edge is drawn
    // by exactly one of the two calls around pv_draw.
    const double point = camera_distance_squared(x, y, z);
    for (int axis = 0; axis < 3; ++axis)
        for (int corner = 0; corner < 4; ++corner) {
            // The corner at the edge's low end on its axis.
            double c[3];
            const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            c[axis] = lo[axis];
            // The two bits of corner choose low or high on the other two axes, giving the four
            // edges parallel to each axis.
            c[a1] = corner & 1 ? hi[a1] : lo[a1];
            c[a2] = corner & 2 ? hi[a2] : lo[a2];
            const bool behind = camera_distance_squared(c[0], c[1], c[2]) >= point;
            if (behind == front)
                continue;
            double end[3] = {c[0], c[1], c[2]};
            end[axis] = hi[axis];
            draw_line_3d(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                         static_cast<float>(end[0]), static_cast<float>(end[1]), static_cast<float>(end[2]));
        }
}

void draw_hopper_line(float x, double y, float z)
{
    if (hopper_finder_mode != 2 && hopper_finder_mode != 3)
        return;
    const double g = surface_height_at(trunc_to<int32_t>(x), trunc_to<int32_t>(z));
    // y grows downward. The line runs from 3000 above the animal up to 100000 above the ground,
    // and it is skipped once the animal flies 97000 or more above the ground. Mode 3 also gets the
    // markers of draw_critter_markers.
    if (y - 3000 > g - 100000)
        draw_line_3d(x, static_cast<float>(y - 3000), z, x, static_cast<float>(g - 100000), z);
}

} // namespace

// 18 clock steps per unit of game_time, truncated. Every spell in the steering is this value
// divided by a step count.
int64_t critter_clock() { return trunc_i64(18.0L * game_time); }

void pose_flier(int16_t k, int64_t clock, bool folded)
{
    const float size = critter_size[k];
    if (!copy_into_work_slot(FLIER_SLOT))
        return;
    scale(nullptr, size, size, size);
    const float altitude = critter_altitude[k];
    float tilt = 0;
    // A caught flier rolls 180 / capture degrees: -7.2 at -25 and -180 at -1. Below altitude 500
    // it pitches -0.1 * |250 - altitude|, for example -25 on the ground and 0 at 250.
    if (critter_capture[k] < 0)
        tilt = 180.0f / critter_capture[k];
    else if (altitude < 500)
        tilt = static_cast<float>(-0.1 * std::fabs(250.0 - altitude));
    if (critter_capture[k] >= 0) {
        if (folded) {
            const double e = 0.5 / size;
            // w fades the folded wings from 1 on the ground to 0 at altitude 2 * size.
            const double w = std::max(0.0, 1 - altitude * e);
            turn(flier_wing_a, FLIER_BODY_PIVOT, 0, static_cast<float>(45 * w), static_cast<float>(75 * w));
            turn(flier_wing_b, FLIER_BODY_PIVOT, 0, static_cast<float>(-45 * w), static_cast<float>(-75 * w));
        } else {
            turn(flier_fold_list, FLIER_FOLD_PIVOT, -75, 0, 0);
            float flap;
            // Both flaps are triangle waves from 0 to 45 degrees. Large fliers take 20 clock steps
            // per beat, and small ones take 6.
            if (size > 10)
                flap = 4.5f * static_cast<float>(std::llabs(10 - clock % 20));
            else
                flap = 15.0f * static_cast<float>(std::llabs(3 - clock % 6));
            turn(flier_wing_a, FLIER_BODY_PIVOT, 0, 0, -flap);
            turn(flier_wing_b, FLIER_BODY_PIVOT, 0, 0, flap);
        }
    }
    // The pitch is applied before the heading, so it tilts the flier in its own frame.
    turn(nullptr, FLIER_BODY_PIVOT, tilt, 0, 0);
    turn(nullptr, FLIER_BODY_PIVOT, 0, critter_heading[k], 0);
}

bool pose_walker(int16_t k, double fraction, double slope, bool swimming, double& y)
{
    const uint8_t subtype = critter_subtype[k];
    const float size = critter_size[k];
    if (!copy_into_work_slot(subtype == 4 ? WALKER4_SLOT : WALKER_SLOT))
        return false;
    const double f = fraction;
    scale(nullptr, size, size, size);
    pose_pivot heading_pivot = subtype == 3 ? WALKER_UPRIGHT_PIVOT : subtype == 4 ? WALKER4_BODY_PIVOT
                                                                                  : WALKER_BODY_PIVOT;
    if (swimming) {
        // The swimmer is flattened, its legs are squashed for subtypes 0 to 3, and it rocks by up
        // to 25 degrees at f = 0 or 1. It returns before the ground placement, so y stays at the
        // water point.
        scale(nullptr, 1, 0.7f, 1);
        if (subtype <= 3)
            scale(walker_legs_list, 1, 0, 1);
        turn(nullptr, NO_PIVOT, 15, 0, static_cast<float>(50 * std::fabs(f - 0.5)));
        turn(nullptr, heading_pivot, 0, critter_heading[k] + 180, 0);
        return true;
    }

    // Fixed poses on land.
    if (subtype == 3) {
        turn(nullptr, NO_PIVOT, 90, 0, 0);
        turn(walker_leg_a, WALKER_LEG_A_PIVOT, -55, 0, 0, -1.5f, 2, 1.5f);
        turn(walker_leg_b, WALKER_LEG_B_PIVOT, -55, 0, 0, -1.5f, 2, 1.5f);
        if (settled_area) {
            turn(walker_leg_c, WALKER_LEG_C_PIVOT, -45, 0, 0, 1, 5, 1);
            turn(walker_leg_d, WALKER_LEG_D_PIVOT, -45, 0, 0, 1, 5, 1);
        } else {
            turn(walker_leg_c, WALKER_LEG_C_PIVOT, -100, 0, 0);
            turn(walker_leg_d, WALKER_LEG_D_PIVOT, -100, 0, 0);
        }
        turn(walker_head_list, WALKER_HEAD_PIVOT, -100, 0, 0);
        scale(nullptr, 0.4f, 0.4f, 0.4f);
    } else if (subtype == 1 || subtype == 2) {
        scale(walker_front_list, 2, 2, 0.75f);
        turn(nullptr, NO_PIVOT, 60, 0, 0);
        turn(walker_head_list, WALKER_HEAD_PIVOT, -100, 0, 0);
        if (subtype == 1)
            scale(nullptr, 0.33f, 0.33f, 0.33f);
    }

    // Along the slope ahead.
    if (subtype <= 2)
        turn(nullptr, WALKER_BODY_PIVOT, static_cast<float>(slope), 0, 0);
    else if (subtype == 3) {
        turn(walker_foot_a, WALKER_FOOT_A_PIVOT, static_cast<float>(1.5 * slope), 0, 0);
        turn(walker_foot_b, WALKER_FOOT_B_PIVOT, static_cast<float>(1.5 * slope), 0, 0);
    } else {
        turn(nullptr, WALKER4_BODY_PIVOT, static_cast<float>(slope), 0, 0);
    }

    // The lowest point stands on the ground.
    y -= pv_max_y(CRITTER_WORK_SLOT);

    // Applied after the ground placement, so the grown limbs leave the standing height unchanged.
    if (subtype == 4 && walker_variant == 0) {
        const float s = 1 + walker_variant_scale;
        turn(walker4_limb_a, WALKER4_LIMB_A_PIVOT, 0, 0, 0, s, s, s);
        turn(walker4_limb_b, WALKER4_LIMB_B_PIVOT, 0, 0, 0, s, s, s);
    }

    if (critter_speed[k] < 50) {
        // Seeded by k alone, so a given resting walker always turns its head, or never does.
        fast_srand(static_cast<uint32_t>(4 * k));
        if (fast_random(1) == 1 && subtype != 4)
            turn(walker_head_list, WALKER_HEAD_PIVOT, 0, -12, 0);
    } else {
        double w;
        switch (subtype) {
        case 0: w = 45; break;
        case 1: w = 60; break;
        case 2: w = 22; break;
        case 3: w = 45; break;
        default: w = walker_variant == 3 ? 90 : 45; break;
        }
        const bool full_swing = subtype == 3 || (subtype == 4 && walker_variant == 2);
        // Except for the full swings, the gait angle scales with |f - 0.5| / size. For example
        // subtype 0, size 2 and f = 0.25 give w = 5.625, and the bob then raises it by 2 * 35 *
        // 5.625 = 393.75.
        if (!full_swing)
            w = w * std::fabs(f - 0.5) / size;
        double bob = 0;
        if (subtype == 0 || (subtype == 4 && (walker_variant == 0 || walker_variant == 3)))
            bob = 35;
        else if (subtype == 1)
            bob = 50;
        else if (subtype == 2)
            bob = 300;
        else if (subtype == 4 && walker_variant == 1)
            bob = 5;
        y -= size * bob * w;

        const double g = triangle_wave(f);
        const float s = f < 0.5 ? 1.0f : -1.0f;
        if (subtype <= 2) {
            turn(nullptr, WALKER_BODY_PIVOT, static_cast<float>(-50 * w), 0, 0);
            turn(walker_front_list, WALKER_BODY_PIVOT, static_cast<float>(100 * w), 0, 0);
        } else if (subtype == 3) {
            const float a = static_cast<float>(50 * w / size * g);
            turn(walker_leg_a, WALKER_LEG_A_PIVOT, s * a, 0, 0);
            turn(walker_leg_b, WALKER_LEG_B_PIVOT, -s * a, 0, 0);
            if (!settled_area) {
                turn(walker_leg_c, WALKER_LEG_C_PIVOT, -s * a, 0, 0);
                turn(walker_leg_d, WALKER_LEG_D_PIVOT, s * a, 0, 0);
            }
        } else if (walker_variant == 0) {
            turn(nullptr, WALKER4_BODY_PIVOT,
                 static_cast<float>(-180 * walker_variant_scale * std::fabs(0.5 - f)), 0, 0);
        } else if (walker_variant == 1) {
            const float a = static_cast<float>(360 * f);
            turn(walker4_limb_a, WALKER4_LIMB_A_PIVOT, -a, 0, 0);
            turn(walker4_limb_b, WALKER4_LIMB_B_PIVOT, -a, 0, 0);
            turn(walker4_limb_c, WALKER4_LIMB_C_PIVOT, -a, 0, 0);
            turn(walker4_limb_d, WALKER4_LIMB_D_PIVOT, -a, 0, 0);
        } else if (walker_variant == 2) {
            const float a = static_cast<float>(20 * w / size * g);
            turn(walker4_limb_a, WALKER4_LIMB_A_PIVOT, s * a, 0, 0);
            turn(walker4_limb_b, WALKER4_LIMB_B_PIVOT, -s * a, 0, 0);
            turn(walker4_limb_c, WALKER4_LIMB_C_PIVOT, -s * a, 0, 0);
            turn(walker4_limb_d, WALKER4_LIMB_D_PIVOT, s * a, 0, 0);
        } else {
            // The body rolls over once a second.
            turn(nullptr, WALKER4_BODY_PIVOT, static_cast<float>(-360 * f), 0, 0);
        }
    }

    // The heading is turned last, so all the posing above happens in the model's own frame.
    turn(nullptr, heading_pivot, 0, critter_heading[k] + 180, 0);
    return true;
}

void update_and_draw_critter(int16_t k)
{
    // Out-of-range numbers are ignored.
    if (k < 0 || k >= critter_count || k >= CRITTER_TABLE_SIZE)
        return;
    const int64_t p = critter_clock();
    // The animal's point as it entered this frame.
    const float px = critter_x[k], pz = critter_z[k];
    // y grows downward, so altitude lifts the animal above the ground height.
    const double py =
        static_cast<double>(surface_height_at(trunc_to<int32_t>(px), trunc_to<int32_t>(pz))) - critter_altitude[k];
    const double e = 0.5 / critter_size[k];

    if (critter_capture[k] < 0)
        follow_observer(k, px, py, pz);
    else
        steer_and_move(k, p, e);

    const double dist = std::sqrt(camera_distance_squared(px, py, pz));
    // A respawned animal is still beyond the draw distance, so it is only moved this frame. Its
    // cell below already follows the new place.
    if (dist > RESPAWN_DISTANCE)
        respawn_near_observer(k);
    critter_cell[k] = cell_at(critter_x[k], critter_z[k]);

    if (dist > DRAW_DISTANCE)
        return;
    // Close animals are depth-sorted. Very close ones get style 1 or 2 by the parity of k, and
    // farther ones get 0.
    const uint8_t near = dist < SORT_DISTANCE;
    const int16_t style = dist < FINE_STYLE_DISTANCE ? static_cast<int16_t>(k % 2 + 1) : 0;

    // The models are striped by the ground texture along one axis.
    const uint8_t saved_fill = fill_mode;
    uint8_t* const saved_base = texture_base;
    const int32_t saved_step_u = texture_step_u, saved_step_v = texture_step_v;
    fill_mode = 0;
    texture_base = ground_texture();
    texture_step_u = 0;
    // With step_u at 0 the texture changes only along v. The saved values are restored at the end,
    // and no return lies between.
    texture_step_v = texture_scale << 8;

    const int64_t clock = p;
    if (critter_kind[k] == CRITTER_FLIER) {
        const float altitude = critter_altitude[k];
        // At or below the sea plane over ocean the flier floats, so it keeps its wings in the
        // flapping pose instead of folding them.
        const bool floating = py >= 0 && terrain_type == TERRAIN_OCEAN;
        pose_flier(k, clock, altitude < 50 && !floating);
        pv_draw(CRITTER_WORK_SLOT, style, 3, px, static_cast<float>(py - 9.0 * critter_size[k]), pz, near);
        draw_hopper_line(px, py, pz);
        if (critter_capture[k] == 0) {
            // Reactions to the observer, seen next frame.
            if (dist < 5000 && observer_speed > 250)
                critter_target_altitude[k] += 2500;
            // Both raises can apply, adding 4500 at once. Under 1000 the target is replaced
            // outright, and under 500 the flier is caught with -25, so follow_observer takes over
            // from the next call.
            if (dist < 3000 && observer_speed > 100)
                critter_target_altitude[k] += 2000;
            if (dist < 1000) {
                critter_target_speed[k] = static_cast<float>(500 * e);
                critter_target_altitude[k] = static_cast<float>(250 * e);
                if (dist < 500)
                    critter_capture[k] = -25;
            }
        }
    } else if (critter_kind[k] == CRITTER_WALKER) {
        // Within 10 units of the sea plane, or below it, over ocean, the walker swims.
        const bool swimming = py > -10 && terrain_type == TERRAIN_OCEAN;
        double slope = 0;
        if (!swimming) {
            const double h = critter_heading[k];
            const double g = static_cast<double>(surface_height_at(trunc_to<int32_t>(px - sin_deg(h) * 50),
                                                                   trunc_to<int32_t>(pz - cos_deg(h) * 50))) -
                             critter_altitude[k];
            // This uses the ground height 50 units ahead, clipped to a rise of ±50, so the slope
            // stays within ±45 degrees. For example ground 25 units higher ahead gives atan(0.5),
            // about 26.6 degrees.
            slope = std::atan(std::clamp((py - g) / 50.0, -1.0, 1.0)) / DEG_TO_RAD;
        }
        double y = py;
        if (pose_walker(k, game_time_fraction, slope, swimming, y)) {
            if (brackets_3d)
                draw_bracket_box(px, y, pz, false);
            pv_draw(CRITTER_WORK_SLOT, 1, 0, px, static_cast<float>(y), pz, near);
            if (brackets_3d)
                draw_bracket_box(px, y, pz, true);
            draw_hopper_line(px, y, pz);
        }
    }

    fill_mode = saved_fill;
    texture_base = saved_base;
    texture_step_u = saved_step_u;
    texture_step_v = saved_step_v;
}

void critter_label(int16_t k, int32_t d, char* out, int size)
{
    char letter = 'B';
    if (critter_kind[k] == CRITTER_WALKER) {
        switch (critter_subtype[k]) {
        case 0: letter = 'C'; break;
        case 1:
        case 2: letter = 'H'; break;
        case 3: letter = '!'; break;
        default: letter = 'G'; break;
        }
    }
    // The label is the letter, the distance in thousands and the table number, for example C12.5.
    // Fliers use B.
    std::snprintf(out, static_cast<size_t>(size), "%c%i.%i", letter, static_cast<int>(d), static_cast<int>(k));
}

void draw_critter_markers()
{
    if (hopper_finder_mode != 1 && hopper_finder_mode != 3)
        return;
    fill_mode = 0;
    for (int16_t k = 0; k < critter_count && k < CRITTER_TABLE_SIZE; ++k) {
        if (critter_kind[k] != CRITTER_FLIER && critter_kind[k] != CRITTER_WALKER)
            continue;
        const float x = critter_x[k], z = critter_z[k];
        const double y =
            static_cast<double>(surface_height_at(trunc_to<int32_t>(x), trunc_to<int32_t>(z))) - critter_altitude[k];
        // The distance is in thousands, truncated, and animals at 300 or more are not marked.
        const int32_t d = trunc_to<int32_t>(std::sqrt(camera_distance_squared(x, y, z)) / 1000);
        if (d >= 300)
            continue;
        if (!project_to_screen(x, static_cast<float>(y), z))
            continue;
        const int32_t sx = projected_x, sy = projected_y;
        // These bounds keep the 15-pixel square, the diamond and the label row 14 pixels above
        // them within these screen limits.
        if (sx < 11 || sx > 309 || sy < 18 || sy > 189)
            continue;
        if (critter_kind[k] == CRITTER_WALKER) {
            draw_line_2d(sx - 7, sy - 7, sx + 7, sy - 7);
            draw_line_2d(sx - 7, sy - 7, sx - 7, sy + 7);
            draw_line_2d(sx - 7, sy + 7, sx + 7, sy + 7);
            draw_line_2d(sx + 7, sy - 7, sx + 7, sy + 7);
        } else {
            draw_line_2d(sx, sy - 5, sx + 5, sy);
            draw_line_2d(sx + 5, sy, sx, sy + 5);
            draw_line_2d(sx, sy + 5, sx - 5, sy);
            draw_line_2d(sx - 5, sy, sx, sy - 5);
        }
        char label[24];
        critter_label(k, d, label, sizeof label);
        const int32_t n = static_cast<int32_t>(std::strlen(label));
        // A dark box 4 * n + 1 wide, centred on the marker. For example C12.5 (n = 5) starts at sx
        // - 10 and is 21 wide.
        fill_rect(frame, static_cast<int16_t>(sx - 2 * n), static_cast<int16_t>(sy - 14), 0, 0,
                  static_cast<int16_t>(4 * n + 1), 7, 12);
        draw_small_text(static_cast<int16_t>(sx - 2 * n + 1), static_cast<int16_t>(sy - 13), 0, label, 44);
    }
}
