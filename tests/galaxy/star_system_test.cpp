// Star-system generation against a second, minimal reading of its draws.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/numbers.h"
#include "engine/random.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "galaxy_state.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

// The test's own copy of the library generator, counting its draws.
struct lcg {
    // The generator's 32-bit state, started from the 16-bit system seed so that draws_since can
    // later count steps from the same seed.
    uint32_t state;
    // Counts every call to rand, including those made through below and spread, so it ends as the
    // total number of draws the generation should consume.
    int draws = 0;
    // Steps the state by a multiply-add that wraps modulo 2^32 and returns bits 16..30, so each
    // result lies in 0..32767.
    int16_t rand()
    {
        ++draws;
        state = state * 0x015A4E35u + 1u;
        return static_cast<int16_t>((state >> 16) & 0x7FFF);
    }
    // Scales a 15-bit draw to 0..n-1 by multiplying and then dividing by 32768. For n = 360 and a
    // draw of 16384, 16384 * 360 / 32768 = 180. For n = 0 or 1 the result is always 0, but a draw
    // is still used.
    int16_t below(int16_t n) { return static_cast<int16_t>(int32_t(rand()) * n / 32768); }
    // Uses two draws, a then b, and returns their difference, which lies in -(n-1)..n-1, as a
    // double.
    double spread(int16_t n)
    {
        int16_t a = below(n);
        int16_t b = below(n);
        return static_cast<int16_t>(a - b);
    }
};

// Keeps the low 16 bits of the truncated value as a signed count. For example, 300 * R with R =
// 120 gives 36000, which reads as -29536, so below then yields only values from -29535 to 0.
int16_t count_of(double v) { return static_cast<int16_t>(static_cast<uint64_t>(trunc_i64(v))); }

// A parent of -1 marks a planet; otherwise parent is the index of the planet the moon circles. The
// moon number is compared only for moons.
struct body {
    int type, parent, moon;
    double radius, orbit, angle, tilt, squash, ring, ring_tilt, seed;
};

// Bodies are the planets first, then the moons grouped by planet in order, as generate_star_system
// lays them out.
struct expected_system {
    int planets = 0;
    std::vector<body> bodies;
    int draws = 0;
};

// The draw order read once more from the rules, as plainly as possible.
expected_system derive_system(int cls, double R, uint16_t seed)
{
    // max_planets has 12 entries indexed by star class. max_moons and size have 11 entries indexed
    // by body type 0..10.
    const int max_planets[] = {12, 18, 8, 15, 20, 3, 0, 1, 7, 20, 2, 5};
    const int max_moons[] = {1, 1, 2, 3, 2, 2, 18, 2, 3, 20, 20};
    const double size[] = {0.007, 0.003, 0.01, 0.011, 0.01, 0.008, 0.064, 0.009, 0.012, 0.125, 2.0};
    // Converts degrees to radians.
    const double deg = 0.017453292519943295;
    lcg g{seed};
    expected_system e;
    // The planet count lies in 0..max. Class 6 has a maximum of 0, so it uses exactly one draw and
    // gets no planets.
    e.planets = g.below(static_cast<int16_t>(max_planets[cls] + 1));
    // Room for 80 bodies. first holds each planet's base distance for its moons; 20 slots suffice
    // because no class allows more than 20 planets.
    std::vector<body> b(80);
    std::vector<double> first(20);
    for (int i = 0; i < e.planets; ++i) {
        body& p = b[i];
        p.parent = -1;
        // Each planet uses its draws in a fixed order. One extra or missing draw would shift every
        // later value, and the tables would no longer match byte for byte.
        p.angle = g.below(360) * deg;
        int16_t sp = g.below(count_of(300 * R));
        // The seed grows with the square of the planet index. For i = 2 and R = 10, the result is
        // 3 * 5 * 10 = 150, plus sp / 100, which is at most 29.99.
        p.seed = 3 * (i * i + 1) * R + sp / 100.0;
        p.ring_tilt = g.spread(count_of(p.seed * 10)) / 500;
        p.tilt = g.spread(count_of(p.seed * 10)) / 5000;
        p.squash = 1 - g.below(count_of(std::fabs(p.tilt) * 10 + p.seed)) / 2000.0;
        first[i] = g.below(count_of(p.seed)) * 0.001 + 0.01;
        // These three draws are discarded but still advance the state.
        g.rand(), g.rand(), g.rand();
        // The && short-circuits, so only class 8 draws this coin. When the coin is nonzero, the
        // planet is type 10 and no type draw follows.
        if (cls == 8 && g.below(2) != 0) {
            p.type = 10;
            p.tilt *= 100;
        } else {
            p.type = g.below(10);
        }
        // The seed is scaled only after all of this planet's draws, so those draws saw the
        // unscaled seed.
        if (cls == 2 || cls == 7)
            p.seed *= 10;
    }
    // Always three draws for class 0, even when the system has fewer than five planets.
    if (cls == 0)
        for (int i = 2; i <= 4; ++i)
            if (g.below(4) == 2)
                b[i].type = 3;
    // Each loop redraws below(10) until the type is allowed, so the number of draws depends on the
    // values drawn. Class 7 sets type 9 without drawing.
    for (int i = 0; i < e.planets; ++i) {
        int& t = b[i].type;
        if (cls == 2)
            while (t == 3) t = g.below(10);
        if (cls == 5)
            while (t == 6 || t == 9) t = g.below(10);
        if (cls == 7)
            t = 9;
        if (cls == 9)
            while (t != 0 && t != 6 && t != 9) t = g.below(10);
        if (cls == 11)
            while (t != 1 && t != 7) t = g.below(10);
    }
    for (int i = 0; i < e.planets; ++i) {
        int& t = b[i].type;
        // Type 0 stays 0 only when below(8) gives 0, one time in eight.
        if (t == 0) {
            if (g.below(8)) t = 1;
        } else if (t == 3) {
            bool middle = i >= 2 && i <= 6;
            // Both && short-circuit. A middle planet of class 0 keeps type 3 with no draw. A
            // planet outside indices 2..6 skips the below(4) draw and goes straight to the coin
            // between 4 and 2.
            if (!(middle && cls == 0) && !(middle && g.below(4) == 0))
                t = g.below(2) ? 4 : 2;
        } else if (t == 7 && i < 7) {
            t = g.below(2) ? 6 : 5;
        }
    }
    // count is the next free slot; moons are placed after all the planets.
    int count = e.planets;
    // Classes 2 and 7 get no moons and make no moon draws.
    if (cls != 2 && cls != 7) {
        for (int i = 0; i < e.planets; ++i) {
            int T = b[i].type;
            // Planets 0 and 1 draw a moon count only when they are type 10, and then 0..2. The
            // others draw 0..max_moons[T].
            int m = i < 2 ? (T == 10 ? g.below(3) : 0) : g.below(static_cast<int16_t>(max_moons[T] + 1));
            // Caps the total at 80 bodies. For example, count 75 with m = 9 leaves m = 5.
            if (count + m > 80)
                m = 80 - count;
            for (int j = 0; j < m; ++j) {
                body& q = b[count + j];
                q.parent = i;
                q.moon = j;
                q.angle = g.below(360) * deg;
                q.seed = (j * j + 4) * first[i] + g.spread(count_of(first[i] * 300)) / 100;
                q.ring_tilt = g.spread(count_of(q.seed * 10)) / 50;
                q.tilt = g.spread(count_of(q.seed * 10)) / 500;
                q.squash = 1 - g.below(count_of(std::fabs(q.tilt) * 10 + q.seed)) / 2000.0;
                g.rand();
                q.ring = 0;
                // Each later rule may override an earlier one, so their order matters. below(j)
                // with j = 0 still uses a draw. Draws placed behind a failing && condition are
                // skipped.
                int t = g.below(10);
                if (t == 9 && T != 10) t = 2;
                if (t == 6 && T < 9) t = 5;
                if (i > 7 && g.below(static_cast<int16_t>(j))) t = 7;
                if (i > 9 && g.below(static_cast<int16_t>(j))) t = 7;
                if ((t == 2 || t == 3 || t == 4 || t == 8) && T != 6 && T < 9) t = 1;
                if (t == 3 && T < 9) {
                    if (i > 7) t = 7;
                    // Draws only when the class is not 0. Three times in four the type becomes 5.
                    if (cls != 0 && g.below(4)) t = 5;
                    if (cls == 11) t = 8;
                }
                if (t == 7 && i <= 5) t = 1;
                if ((cls == 5 || cls == 11) && g.below(static_cast<int16_t>(i))) t = 7;
                q.type = t;
            }
            count += m;
        }
    }
    // The starting distance is 5R times a class factor. For class 2 with R = 10, this gives 800.
    double d = 5 * R * (cls == 8 ? 2 : cls == 2 ? 16 : cls == 7 ? 18 : cls == 11 ? 20 : 1);
    for (int i = 0; i < e.planets; ++i) {
        double s = size[b[i].type];
        // spread(100) lies in -99..99, so the radius is within about half of s either way, times
        // 2.4. With s = 0.01 and a spread of 50: (0.0025 + 0.01) * 2.4 = 0.03.
        b[i].radius = (s * g.spread(100) / 200 + s) * 2.4;
        b[i].orbit = g.spread(100) * d / 500 + d + s * d;
        // Beyond the eighth planet, d advances by only 22% of each orbit.
        d += i < 8 ? b[i].orbit : b[i].orbit * 0.22;
    }
    // Moons are laid out after every planet radius is known. Each group starts at 12.8 times its
    // parent's radius, and n counts moons within the current group. The first two moons advance d
    // by their full orbit, the next six by 12%, and the rest by 2.5%.
    for (int k = e.planets, n = 0; k < count; ++k, ++n) {
        if (k == e.planets || b[k].parent != b[k - 1].parent) {
            d = b[b[k].parent].radius * 12.8;
            n = 0;
        }
        double s = size[b[k].type];
        b[k].radius = (s * g.spread(100) / 200 + s) * 1.8;
        b[k].orbit = g.spread(100) * d / 250 + d + s * d;
        d += n < 2 ? b[k].orbit : n < 8 ? b[k].orbit * 0.12 : b[k].orbit * 0.025;
    }
    for (int i = 0; i < e.planets; ++i) {
        // The ring is 2..4 times 0.75 of the radius. It is kept only when the next draw is 0: one
        // time in two for types 6 and 9, one in five otherwise. Moons keep ring 0.
        b[i].ring = (g.below(3) + 2) * b[i].radius * 0.75;
        bool giant = b[i].type == 6 || b[i].type == 9;
        if (g.below(giant ? 2 : 5))
            b[i].ring = 0;
    }
    // Drops the unused slots, so the size equals the generated body count.
    b.resize(count);
    e.bodies = b;
    e.draws = g.draws;
    return e;
}

// Draws the code consumed since its seed, found by stepping a copy.
int draws_since(uint16_t seed, uint32_t state_after)
{
    // Replays the generator from the seed until its state equals state_after. This gives 0 when no
    // draw was made, and -1 when the state is not reached within 100000 steps.
    uint32_t s = seed;
    for (int n = 0; n < 100000; ++n) {
        if (s == state_after)
            return n;
        s = s * 0x015A4E35u + 1u;
    }
    return -1;
}

// A star of the lattice, taken as the remote target.
struct star_fixture {
    // A cx of CELL_UNKNOWN marks a class for which no star was found.
    double x, y, z;
    int32_t cx, cy, cz;
};

// After this call, the tests read remote_star_class and remote_star_radius.
void target_star(const star_fixture& s)
{
    remote_target_x = s.x, remote_target_y = s.y, remote_target_z = s.z;
    remote_cell_x = s.cx, remote_cell_y = s.cy, remote_cell_z = s.cz;
    derive_remote_star();
}

// The first stars of the lattice near the origin, one of each class.
std::vector<star_fixture> one_star_per_class()
{
    // Scans cells at y = 0 with a step of 100000 and stops once every class is seen. The first
    // star of each class in scan order is kept.
    std::vector<star_fixture> found(STAR_CLASS_COUNT, star_fixture{0, 0, 0, CELL_UNKNOWN, 0, 0});
    int missing = STAR_CLASS_COUNT;
    for (int32_t X = 0; X < 3000000 && missing; X += 100000)
        for (int32_t Z = 0; Z < 3000000 && missing; Z += 100000) {
            if (!star_in_cell(X, 0, Z))
                continue;
            star_fixture s{found_star_x, found_star_y, found_star_z, X, 0, Z};
            target_star(s);
            if (found[remote_star_class].cx == CELL_UNKNOWN) {
                found[remote_star_class] = s;
                --missing;
            }
        }
    return found;
}

// An ASSERT failure returns only from this helper, so body rows are never compared when the counts
// differ. EXPECT_EQ on doubles is exact: derive_system must do the same operations in the same
// order.
void expect_tables_match(const expected_system& e, const char* what)
{
    ASSERT_EQ(nearstar_planet_count, e.planets) << what;
    ASSERT_EQ(nearstar_body_count, static_cast<int>(e.bodies.size())) << what;
    for (size_t k = 0; k < e.bodies.size(); ++k) {
        const body& b = e.bodies[k];
        SCOPED_TRACE(testing::Message() << what << ", body " << k);
        EXPECT_EQ(body_type[k], b.type);
        EXPECT_EQ(body_parent[k], b.parent);
        if (b.parent >= 0) {
            EXPECT_EQ(body_moon_number[k], b.moon);
        }
        EXPECT_EQ(body_radius[k], b.radius);
        EXPECT_EQ(body_orbit_radius[k], b.orbit);
        EXPECT_EQ(body_orbit_angle[k], b.angle);
        EXPECT_EQ(body_orbit_tilt[k], b.tilt);
        EXPECT_EQ(body_orbit_squash[k], b.squash);
        EXPECT_EQ(body_ring_radius[k], b.ring);
        EXPECT_EQ(body_ring_tilt[k], b.ring_tilt);
        EXPECT_EQ(body_seed[k], b.seed);
    }
}

class star_system : public ::testing::Test {
  protected:
    // Every test works through shared globals, so they are reset first.
    void SetUp() override { reset_galaxy_state(); }
};

// Besides the tables, the library state must show exactly the number of draws derive_system
// counted.
TEST_F(star_system, every_class_follows_the_draw_order)
{
    std::vector<star_fixture> stars = one_star_per_class();
    for (int cls = 0; cls < STAR_CLASS_COUNT; ++cls) {
        const star_fixture& s = stars[cls];
        ASSERT_NE(s.cx, CELL_UNKNOWN) << "no star of class " << cls << " near the origin";
        target_star(s);
        ASSERT_EQ(remote_star_class, cls);
        generate_star_system(0);
        uint16_t seed = star_system_seed(s.x, s.y, s.z);
        expected_system e = derive_system(cls, remote_star_radius, seed);
        std::string what = "class " + std::to_string(cls);
        expect_tables_match(e, what.c_str());
        EXPECT_EQ(draws_since(seed, library_random_state), e.draws) << what;
        EXPECT_EQ(nearstar_class, cls);
        EXPECT_EQ(nearstar_x, s.x);
        EXPECT_EQ(nearstar_cell_x, s.cx);
    }
}

// Checks the class rules on each star at y = 100000 and counts the classes seen. Classes 0, 1, 3
// and 4 must appear, so the checks are not run on an empty set.
TEST_F(star_system, class_rules_hold_for_every_star_of_a_region)
{
    int checked[STAR_CLASS_COUNT] = {};
    for (int32_t X = -1500000; X < 1500000; X += 100000)
        for (int32_t Z = -1500000; Z < 1500000; Z += 100000) {
            if (!star_in_cell(X, 100000, Z))
                continue;
            target_star({found_star_x, found_star_y, found_star_z, X, 100000, Z});
            generate_star_system(0);
            int cls = nearstar_class;
            ++checked[cls];
            SCOPED_TRACE(testing::Message() << "class " << cls << " at " << X << ", " << Z);
            if (cls == 6) {
                EXPECT_EQ(draws_since(star_system_seed(nearstar_x, nearstar_y, nearstar_z), library_random_state), 1)
                    << "a dead star makes one draw, its planet count";
            }
            for (int i = 0; i < nearstar_planet_count; ++i) {
                int t = body_type[i];
                if (cls == 7) {
                    EXPECT_EQ(t, 9);
                }
                // Pulsars draw only types 1 and 7, and the inner type-7
                // worlds (all five at most) then become 5 or 6.
                if (cls == 11) {
                    EXPECT_TRUE(t == 1 || t == 5 || t == 6) << t;
                }
                if (cls == 2) {
                    EXPECT_NE(t, 3);
                }
                if (cls != 8) {
                    EXPECT_NE(t, 10);
                }
            }
            if (cls == 2 || cls == 7) {
                EXPECT_EQ(nearstar_body_count, nearstar_planet_count) << "no moons";
            }
            // Moons have a parent in range, none at index 0 or 1 unless it is type 10, no ring,
            // and parents that never decrease.
            for (int k = nearstar_planet_count; k < nearstar_body_count; ++k) {
                int p = body_parent[k];
                EXPECT_GE(p, 0);
                EXPECT_LT(p, nearstar_planet_count);
                if (p < 2) {
                    EXPECT_EQ(body_type[p], 10) << "inner planets have moons only as companion stars";
                }
                EXPECT_EQ(body_ring_radius[k], 0);
                if (k > nearstar_planet_count) {
                    EXPECT_GE(p, body_parent[k - 1]) << "moons grouped in planet order";
                }
            }
            EXPECT_LE(nearstar_body_count, MAX_BODIES);
        }
    for (int c : {0, 1, 3, 4})
        EXPECT_GT(checked[c], 0) << "class " << c << " was seen";
}

// Classes 4, 9 and 1 allow 20, 20 and 18 planets, the most of any class, so only they are tried.
// The loop stops at the first system that reaches the cap.
TEST_F(star_system, moons_are_cut_at_eighty_bodies)
{
    // Big systems: search the lattice for one that reaches the cut.
    bool found = false;
    for (int32_t X = 0; X < 20000000 && !found; X += 100000) {
        if (!star_in_cell(X, 0, 0))
            continue;
        target_star({found_star_x, found_star_y, found_star_z, X, 0, 0});
        if (remote_star_class != 4 && remote_star_class != 9 && remote_star_class != 1)
            continue;
        generate_star_system(0);
        if (nearstar_body_count < MAX_BODIES)
            continue;
        found = true;
        uint16_t seed = star_system_seed(nearstar_x, nearstar_y, nearstar_z);
        expected_system e = derive_system(nearstar_class, nearstar_radius, seed);
        EXPECT_EQ(e.bodies.size(), 80u);
        expect_tables_match(e, "cut system");
        EXPECT_EQ(draws_since(seed, library_random_state), e.draws);
    }
    EXPECT_TRUE(found) << "no system of 80 bodies on the x axis";
}

// The tables must not depend on the library generator's state before the call: a reseed and 777
// other draws change nothing.
TEST_F(star_system, generating_again_or_after_other_draws_changes_nothing)
{
    std::vector<star_fixture> stars = one_star_per_class();
    for (int cls : {0, 4, 8, 9}) {
        target_star(stars[cls]);
        generate_star_system(0);
        auto copy = [] {
            std::vector<uint8_t> bytes;
            auto add = [&](const auto& table) {
                const uint8_t* p = reinterpret_cast<const uint8_t*>(table.data());
                bytes.insert(bytes.end(), p, p + sizeof(table));
            };
            add(body_type), add(body_parent), add(body_radius), add(body_orbit_radius), add(body_orbit_angle);
            add(body_orbit_tilt), add(body_orbit_squash), add(body_ring_radius), add(body_ring_tilt);
            add(body_seed);
            return bytes;
        };
        int16_t bodies = nearstar_body_count;
        std::vector<uint8_t> first = copy();
        generate_star_system(1);
        EXPECT_EQ(nearstar_body_count, bodies);
        EXPECT_EQ(copy(), first) << "class " << cls << " regenerated";
        library_srand(4242);
        for (int i = 0; i < 777; ++i)
            random_below(1000);
        generate_star_system(1);
        EXPECT_EQ(copy(), first) << "class " << cls << " after other draws";
    }
}

TEST_F(star_system, set_up_resets_caches_and_takes_the_remote_star)
{
    std::vector<star_fixture> stars = one_star_per_class();
    target_star(stars[2]);
    // Filling with 5 and 7 first lets the test see that generation resets these to -1 and 0.
    nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = 5;
    body_rotation_period.fill(7);
    generate_star_system(0);
    EXPECT_EQ(nearstar_mass_cache, -1);
    EXPECT_EQ(nearstar_temperature_cache, -1);
    EXPECT_EQ(nearstar_luminosity_cache, -1);
    EXPECT_EQ(nearstar_radius, remote_star_radius);
    EXPECT_EQ(nearstar_variation, remote_star_variation);
    EXPECT_EQ(nearstar_rgb, star_rgb_by_class[2]);
    for (int16_t period : body_rotation_period)
        EXPECT_EQ(period, 0);
    double R = nearstar_radius;
    // The orbit mass scales with the cube of the star radius.
    EXPECT_DOUBLE_EQ(nearstar_orbit_mass, 4.1887902047863905 * R * R * R * 1e-9);
    EXPECT_DOUBLE_EQ(nearstar_identity, stars[2].x / 100000 * stars[2].y / 100000 * stars[2].z / 100000);
}

TEST_F(star_system, unknown_cells_are_resolved_or_reported)
{
    // A real star with its cell unknown: resolved, nothing shown.
    remote_target_x = -50000, remote_target_y = -50000, remote_target_z = -50000;
    derive_remote_star();
    generate_star_system(0);
    EXPECT_EQ(nearstar_cell_x, 0);
    EXPECT_EQ(remote_cell_x, 0);
    EXPECT_STREQ(status_line_long, "STANDBY");

    // No star there: reported, and the system is generated all the same.
    reset_galaxy_state();
    remote_target_x = 1234.5, remote_target_y = 6789, remote_target_z = 1011;
    // There is no star at this point, so the class is set by hand; derive_system then uses class 4
    // with whatever radius generation used.
    remote_star_class = 4;
    generate_star_system(0);
    EXPECT_STREQ(status_line_long, "ACK! CAN'T FIND SYSTEM");
    EXPECT_EQ(nearstar_cell_x, CELL_UNKNOWN);
    expected_system e = derive_system(4, nearstar_radius, star_system_seed(1234.5, 6789, 1011));
    expect_tables_match(e, "starless point");

    // An imaginary star raises the notice; the next real star clears it.
    reset_galaxy_state();
    remote_target_x = 150000, remote_target_y = 20070323, remote_target_z = -3540;
    generate_star_system(0);
    EXPECT_EQ(imaginary_system, 1);
    remote_target_x = -50000, remote_target_y = -50000, remote_target_z = -50000;
    // The unknown cells make generation resolve this real star, which clears the imaginary flag.
    remote_cell_x = remote_cell_y = remote_cell_z = CELL_UNKNOWN;
    generate_star_system(0);
    EXPECT_EQ(imaginary_system, 0);
    EXPECT_STREQ(status_line_long, "OK, FIXED :)");
}

TEST_F(star_system, damaged_saved_values_never_index_past_the_tables)
{
    temp_game_tree tree;
    // The report waits for a key, so Enter (13) is queued before the call.
    ASSERT_EQ(0, chdir(tree.path("bin").c_str()));  // the report lands in the tree's log
    headless_key(0, 13); // the report waits for a key
    nearstar_class = 300;
    nearstar_x = std::nan(""), nearstar_y = INFINITY, nearstar_z = -1e300;
    nearstar_radius = INFINITY;
    remote_cell_x = remote_cell_y = remote_cell_z = 0;
    generate_star_system(1);
    // The class is taken as 0, so at most max_planets[0] = 12 planets.
    EXPECT_EQ(nearstar_class, 0);
    EXPECT_LE(nearstar_planet_count, 12);
    EXPECT_LE(nearstar_body_count, MAX_BODIES);
    EXPECT_EQ(nearstar_cell_x, CELL_UNKNOWN);
    EXPECT_EQ(tree.read("ZEBdebug.log"), "star class 300 of the nearstar is not one of the twelve; taken as 0\r\n");
}

TEST(star_system_seed, folds_the_coordinates_through_ten_thousand)
{
    // In the last case, -50000 % 10000 is 0, so the seed is 0 whatever y and z are.
    struct {
        double x, y, z;
        uint16_t seed;
    } cases[] = {
        {9999, 9999, 9999, 9999},       // 9999^2 % 10000 = 1, 1 * 9999 = 9999
        {-1, 1, 1, 65535},              // -1 keeps its sign, then its low 16 bits
        {12345.9, 2, 3, 4070},          // 12345 % 10000 = 2345; * 2 = 4690; * 3 = 14070 -> 4070
        {-12345.9, 2, 3, 61466},        // -2345 -> -4690 -> -4070, whose low 16 bits are 61466
        {9999, 1000000, 1, 5408},       // 9999e6 wraps to 1409065408
        {-50000, -50000, -50000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(star_system_seed(c.x, c.y, c.z), c.seed) << c.x << ' ' << c.y << ' ' << c.z;
}

} // namespace
