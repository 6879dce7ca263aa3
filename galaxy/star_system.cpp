/*
 * Builds the nearstar's planets and moons from nothing but the star's coordinates, class and
 * radius. generate_star_system resolves the star's lattice cells, seeds the library generator from
 * the coordinates and runs the drawing and sizing passes in a fixed order. All passes share one
 * random stream, so each draw, even one whose result is thrown away, shifts every body after it.
 * Results land in the parallel body_* arrays: planets fill indices 0 to nearstar_planet_count - 1.
 * The moons of each planet then follow in planet order as one contiguous run, with body_parent
 * naming their planet.
 */
#include "galaxy/star_system.h"

#include <cmath>

#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/status_line.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_lattice.h"
#include "galaxy/targets.h"

double nearstar_identity = 0;
double nearstar_orbit_mass = 0;
int16_t nearstar_body_count = 0;
int16_t nearstar_labelled_bodies = 0;

std::array<int8_t, MAX_BODIES> body_type;
std::array<int16_t, MAX_BODIES> body_parent;
std::array<int8_t, MAX_BODIES> body_moon_number;
std::array<double, MAX_BODIES> body_radius;
std::array<double, MAX_BODIES> body_orbit_radius;
std::array<double, MAX_BODIES> body_orbit_angle;
std::array<double, MAX_BODIES> body_orbit_tilt;
std::array<double, MAX_BODIES> body_orbit_squash;
std::array<double, MAX_BODIES> body_ring_radius;
std::array<double, MAX_BODIES> body_ring_tilt;
std::array<double, MAX_BODIES> body_seed;
std::array<int16_t, MAX_BODIES> body_rotation_period;
std::array<int16_t, MAX_BODIES> body_rotation;
std::array<int16_t, MAX_BODIES> body_night_start;
std::array<int16_t, MAX_BODIES> body_night_end;

const std::array<const char*, PLANET_TYPE_COUNT> planet_type_text = {
    "medium size, internally hot, unstable surface, no atmosphere.",
    "small, solid, dusty, craterized, no atmosphere.",
    "medium size, solid, thick atmosphere, fully covered by clouds.",
    "medium size, felisian, breathable atmosphere, suitable for life.",
    "medium size, rocky, creased, no atmosphere.",
    "small, solid, thin atmosphere.",
    "large, not consistent, covered with dense clouds.",
    "small, solid, icy surface, no atmosphere.",
    "medium size, surface is mainly native quartz, oxygen atmosphere.",
    "very large, substellar object, not consistent.",
    "companion star - not a planet",
};
// Indexed by planet type. The bound of a planet's moon draw is this value plus one.
const std::array<int16_t, PLANET_TYPE_COUNT> max_moons_by_type = {1, 1, 2, 3, 2, 2, 18, 2, 3, 20, 20};
// This is the base size s per type. A planet's radius is (s*size/200 + s)*2.4 and a moon's uses
// 1.8, and s also widens each orbit by s*d.
const std::array<double, PLANET_TYPE_COUNT> body_size_by_type = {0.007, 0.003, 0.01,  0.011, 0.01, 0.008,
                                                                 0.064, 0.009, 0.012, 0.125, 2.0};

static constexpr double DEG_TO_RAD = 0.017453292519943295;

// Every computed count reaches the generator as the low 16 bits of its
// truncation: large seeds wrap into negative counts, and that is part of
// every system.
static int16_t draw_count(double v) { return trunc_to<int16_t>(v); }

// Resolves cells that are still CELL_UNKNOWN. On -1 locate_star leaves them CELL_UNKNOWN and the
// status line reports it, and -2 marks the system imaginary. clear_when_found lets the caller drop
// an earlier imaginary mark on -1 or 0, never on -2.
static void locate_unknown_cells(double x, double y, double z, int32_t& cx, int32_t& cy, int32_t& cz,
                                 bool clear_when_found)
{
    int32_t r = locate_star(x, y, z, &cx, &cy, &cz);
    if (r == -1) {
        set_status_line("ACK! CAN'T FIND SYSTEM", 200);
        if (clear_when_found)
            clear_imaginary_system();
    } else if (r == -2) {
        set_imaginary_system();
    } else if (clear_when_found) {
        clear_imaginary_system();
    }
}

// All three axes must be unknown; a single CELL_UNKNOWN axis still counts as a located cell.
static bool cells_unknown(int32_t cx, int32_t cy, int32_t cz)
{
    return cx == CELL_UNKNOWN && cy == CELL_UNKNOWN && cz == CELL_UNKNOWN;
}

// Ring slope, orbit inclination and squash, all from the body's seed (five
// draws); moons tilt ten times more than planets.
static void draw_tilts(int16_t k, double ring_divisor, double tilt_divisor)
{
    double ring_tilt = random_spread(draw_count(body_seed[k] * 10));
    body_ring_tilt[k] = ring_tilt / ring_divisor;
    double orbit_tilt = random_spread(draw_count(body_seed[k] * 10));
    body_orbit_tilt[k] = orbit_tilt / tilt_divisor;
    int16_t squash = random_below(draw_count(std::fabs(body_orbit_tilt[k]) * 10 + body_seed[k]));
    // For example, a draw of 100 gives a squash of 0.95.
    body_orbit_squash[k] = 1 - squash / 2000.0;
}

static void draw_planets(int16_t star_class, double R, std::array<double, MAX_PLANETS>& first_radius)
{
    for (int16_t i = 0; i < nearstar_planet_count; ++i) {
        // -1 marks a planet; each moon later stores the index of its planet here.
        body_parent[i] = -1;
        int16_t angle = random_below(360);
        body_orbit_angle[i] = angle * DEG_TO_RAD;
        int16_t seed_part = random_below(draw_count(300 * R));
        // For example, i = 1, R = 2 and a draw of 50 give 3 * 2 * 2 + 0.5 = 12.5. The seed then
        // bounds the radius draw below, and it grows with i squared.
        body_seed[i] = 3 * (i * i + 1) * R + seed_part / 100.0;
        draw_tilts(i, 500, 5000);
        int16_t radius = random_below(draw_count(body_seed[i]));
        // first_radius keeps this value for the moon seeds after size_planets overwrites
        // body_radius.
        first_radius[i] = radius * 0.001 + 0.01;
        body_radius[i] = first_radius[i];
        // A first ring radius, long since replaced by the ring pass; its three
        // draws stay so that every later body comes out the same.
        random_spread(draw_count(first_radius[i]));
        random_below(1000);
        bool companion = false;
        // Around a class-8 star, a coin draw can turn each planet into a companion star, whose
        // orbit tilt is then multiplied by 100.
        if (star_class == 8) {
            int16_t coin = random_below(2);
            if (coin != 0) {
                companion = true;
                body_type[i] = PLANET_TYPE_COMPANION_STAR;
                body_orbit_tilt[i] *= 100;
            }
        }
        if (!companion)
            body_type[i] = static_cast<int8_t>(random_below(10));
        // This scaling comes after the planet's own draws have used the seed.
        if (star_class == 2 || star_class == 7)
            body_seed[i] *= 10;
    }
}

static bool type_in(int8_t t, std::initializer_list<int8_t> set)
{
    for (int8_t s : set)
        if (t == s)
            return true;
    return false;
}

static void redraw_type(int16_t i) { body_type[i] = static_cast<int8_t>(random_below(10)); }

static void apply_class_rules(int16_t star_class)
{
    if (star_class == 0) {
        // Yellow stars get their chance of a felisian world at planets 2-4,
        // written even where the star has fewer planets.
        for (int16_t i = 2; i <= 4; ++i) {
            // A yellow star makes these three draws whatever its planet count, so they shift every
            // later draw.
            int16_t chance = random_below(4);
            if (chance == 2)
                body_type[i] = 3;
        }
    }
    // Each while loop redraws the type until it fits the star class, and every redraw consumes a
    // draw. Class 7 forces type 9 without drawing.
    for (int16_t i = 0; i < nearstar_planet_count; ++i) {
        switch (star_class) {
        case 2:
            while (body_type[i] == 3)
                redraw_type(i);
            break;
        case 5:
            while (type_in(body_type[i], {6, 9}))
                redraw_type(i);
            break;
        case 7:
            body_type[i] = 9;
            break;
        case 9:
            while (!type_in(body_type[i], {0, 6, 9}))
                redraw_type(i);
            break;
        case 11:
            while (!type_in(body_type[i], {1, 7}))
                redraw_type(i);
            break;
        default:
            break;
        }
    }
    // A second pass thins the types. Type 0 becomes 1 unless its draw is 0. Type 3 stays at
    // indices 2 to 6 always around a yellow star, and elsewhere in that range only when the draw
    // is nonzero; otherwise it becomes 4 or 2. Type 7 before index 7 becomes 6 or 5.
    for (int16_t i = 0; i < nearstar_planet_count; ++i) {
        int8_t t = body_type[i];
        if (t == 0) {
            int16_t hot = random_below(8);
            if (hot != 0)
                body_type[i] = 1;
        } else if (t == 3) {
            bool coin = true;
            if (i >= 2 && i <= 6) {
                if (star_class == 0) {
                    coin = false;
                } else {
                    int16_t keep = random_below(4);
                    coin = keep != 0;
                }
            }
            if (coin) {
                int16_t side = random_below(2);
                body_type[i] = side != 0 ? 4 : 2;
            }
        } else if (t == 7 && i < 7) {
            int16_t side = random_below(2);
            body_type[i] = side != 0 ? 6 : 5;
        }
    }
}

// Draws a moon's type from its planet index i, moon number j and planet type T, with later rules
// overriding earlier ones.
static int8_t draw_moon_type(int16_t star_class, int16_t i, int16_t j, int8_t T)
{
    int8_t t = static_cast<int8_t>(random_below(10));
    if (t == 9 && T != PLANET_TYPE_COMPANION_STAR)
        t = 2;
    if (t == 6 && T < 9)
        t = 5;
    // Far from the star most moons are ice.
    if (i > 7) {
        int16_t icy = random_below(j);
        if (icy != 0)
            t = 7;
    }
    if (i > 9) {
        int16_t icy = random_below(j);
        if (icy != 0)
            t = 7;
    }
    if (type_in(t, {2, 3, 4, 8}) && T != 6 && T < 9)
        t = 1;
    // This branch is reached only with T == 6, because the rule above already turned type 3 into 1
    // for every other T below 9. Class 11 always ends at 8 here.
    if (t == 3 && T < 9) {
        if (i > 7)
            t = 7;
        if (star_class != 0) {
            int16_t thin = random_below(4);
            if (thin != 0)
                t = 5;
        }
        if (star_class == 11)
            t = 8;
    }
    // Ice does not stay on a moon of the first six planets, but the class 5 and 11 rule below can
    // still turn any moon to ice.
    if (t == 7 && i <= 5)
        t = 1;
    if (star_class == 5 || star_class == 11) {
        int16_t icy = random_below(i);
        if (icy != 0)
            t = 7;
    }
    return t;
}

static void draw_moons(int16_t star_class, const std::array<double, MAX_PLANETS>& first_radius)
{
    // Moons are appended from index nearstar_planet_count on. Classes 2 and 7 return here, before
    // any moon draw.
    nearstar_body_count = nearstar_planet_count;
    if (star_class == 2 || star_class == 7)
        return;
    for (int16_t i = 0; i < nearstar_planet_count; ++i) {
        int8_t T = body_type[i];
        int16_t moons = 0;
        // The first two planets get moons only as companion stars; the others draw against
        // max_moons_by_type.
        if (i < 2) {
            if (T == PLANET_TYPE_COMPANION_STAR)
                moons = random_below(3);
        } else {
            moons = random_below(static_cast<int16_t>(max_moons_by_type[T] + 1));
        }
        // This clamp keeps the body arrays from overflowing. A planet past the limit gets no
        // moons, though its moon-count draw above still happens.
        if (nearstar_body_count + moons > MAX_BODIES)
            moons = static_cast<int16_t>(MAX_BODIES - nearstar_body_count);
        double r = first_radius[i];
        for (int16_t j = 0; j < moons; ++j) {
            int16_t k = static_cast<int16_t>(nearstar_body_count + j);
            body_parent[k] = i;
            body_moon_number[k] = static_cast<int8_t>(j);
            int16_t angle = random_below(360);
            body_orbit_angle[k] = angle * DEG_TO_RAD;
            double seed_part = random_spread(draw_count(r * 300));
            // For example, j = 2, r = 0.05 and a spread of 30 give 8 * 0.05 + 0.3 = 0.7.
            body_seed[k] = (j * j + 4) * r + seed_part / 100;
            draw_tilts(k, 50, 500);
            // A first moon radius, replaced when the moons are sized.
            random_below(draw_count(body_seed[i]));
            body_ring_radius[k] = 0;
            body_type[k] = draw_moon_type(star_class, i, j, T);
        }
        nearstar_body_count = static_cast<int16_t>(nearstar_body_count + moons);
    }
}

static void size_planets(int16_t star_class, double R)
{
    // d is the running orbit distance, starting at 5R and widened for classes 8, 2, 7 and 11. For
    // example, with R = 1 and class 0, a type-1 planet (s = 0.003) with place 0 orbits at 5 +
    // 0.015 = 5.015, and d becomes 10.015 for the next planet.
    double d = 5 * R;
    if (star_class == 8)
        d *= 2;
    else if (star_class == 2)
        d *= 16;
    else if (star_class == 7)
        d *= 18;
    else if (star_class == 11)
        d *= 20;
    for (int16_t i = 0; i < nearstar_planet_count; ++i) {
        double s = body_size_by_type[body_type[i]];
        double size = random_spread(100);
        body_radius[i] = (s * size / 200 + s) * 2.4;
        double place = random_spread(100);
        body_orbit_radius[i] = place * d / 500 + d + s * d;
        // Beyond the eighth planet the orbits crowd together.
        d += i < 8 ? body_orbit_radius[i] : body_orbit_radius[i] * 0.22;
    }
}

static void size_moons()
{
    double d = 0;
    int16_t n = 0;
    for (int16_t k = nearstar_planet_count; k < nearstar_body_count; ++k) {
        int16_t planet = body_parent[k];
        // A new parent is spotted by comparing with the previous body, which relies on draw_moons
        // writing each planet's moons as one run. The new parent's starting distance uses the
        // radius set by size_planets, so that pass must run first.
        if (k == nearstar_planet_count || planet != body_parent[k - 1]) {
            d = body_radius[planet] * 12.8;
            n = 0;
        }
        double s = body_size_by_type[body_type[k]];
        double size = random_spread(100);
        body_radius[k] = (s * size / 200 + s) * 1.8;
        double place = random_spread(100);
        body_orbit_radius[k] = place * d / 250 + d + s * d;
        // The first two moons widen the spacing fully, the next six by 0.12 and the rest by 0.025,
        // so the outer moons pack tightly.
        if (n < 2)
            d += body_orbit_radius[k];
        else if (n < 8)
            d += body_orbit_radius[k] * 0.12;
        else
            d += body_orbit_radius[k] * 0.025;
        ++n;
    }
}

static void draw_rings()
{
    for (int16_t i = 0; i < nearstar_planet_count; ++i) {
        int16_t width = random_below(3);
        // For example, width 1 and a planet radius of 0.02 give 3 * 0.02 * 0.75 = 0.045 before the
        // keep draw.
        body_ring_radius[i] = (width + 2) * body_radius[i] * 0.75;
        // Giant planets keep a ring one time in two, the rest one in five.
        bool giant = body_type[i] == 6 || body_type[i] == 9;
        int16_t lose = random_below(giant ? 2 : 5);
        if (lose != 0)
            body_ring_radius[i] = 0;
    }
}

void generate_star_system(int16_t keep)
{
    // -1 makes fill_nearstar_caches recompute the mass, temperature and luminosity for this
    // system.
    nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;

    // The remote target is resolved first. Known cells, or a lookup that ends in 0 or -1, clear
    // any imaginary mark left from an earlier star.
    if (cells_unknown(remote_cell_x, remote_cell_y, remote_cell_z))
        locate_unknown_cells(remote_target_x, remote_target_y, remote_target_z, remote_cell_x, remote_cell_y,
                             remote_cell_z, true);
    else
        clear_imaginary_system();

    // keep == 0 adopts the remote target as the nearstar; otherwise the current nearstar is
    // rebuilt in place.
    if (keep == 0) {
        nearstar_class = remote_star_class;
        nearstar_x = remote_target_x;
        nearstar_y = remote_target_y;
        nearstar_z = remote_target_z;
        nearstar_cell_x = remote_cell_x;
        nearstar_cell_y = remote_cell_y;
        nearstar_cell_z = remote_cell_z;
        nearstar_radius = remote_star_radius;
        nearstar_variation = remote_star_variation;
        nearstar_rgb = remote_star_rgb;
    }
    // The class indexes the per-class tables below, so a value out of range is replaced before any
    // lookup.
    if (nearstar_class >= STAR_CLASS_COUNT) {
        debug_log(1, "star class %u of the nearstar is not one of the twelve; taken as 0",
                  static_cast<unsigned>(nearstar_class));
        nearstar_class = 0;
    }

    // No clearing here: a failed lookup leaves whatever imaginary mark the remote step set.
    if (cells_unknown(nearstar_cell_x, nearstar_cell_y, nearstar_cell_z))
        locate_unknown_cells(nearstar_x, nearstar_y, nearstar_z, nearstar_cell_x, nearstar_cell_y, nearstar_cell_z,
                             false);

    double R = nearstar_radius;
    nearstar_orbit_mass = R * 4.1887902047863905 * R * R * 1e-9;
    nearstar_identity = static_cast<double>(star_identity(nearstar_x, nearstar_y, nearstar_z));

    int16_t star_class = static_cast<int16_t>(nearstar_class);
    // Seeding from the coordinates makes the same star always yield the same system, as long as
    // the passes below keep their order and number of draws.
    library_srand(star_system_seed(nearstar_x, nearstar_y, nearstar_z));
    nearstar_planet_count = random_below(static_cast<int16_t>(max_planets_by_class[star_class] + 1));

    // Zero-initialised, so slots past the planet count hold 0.
    std::array<double, MAX_PLANETS> first_radius{};
    draw_planets(star_class, R, first_radius);
    apply_class_rules(star_class);
    draw_moons(star_class, first_radius);
    size_planets(star_class, R);
    size_moons();
    draw_rings();

    // 0 without a label or a label file; -1 for a newer file format.
    int32_t star_record = star_labels_find_star(nearstar_cell_x, nearstar_cell_y, nearstar_cell_z);
    nearstar_labelled_bodies = narrow<int16_t>(star_labels_count_bodies(star_record));
    // Zeroed so that no period from the previous system survives.
    body_rotation_period.fill(0);
}
