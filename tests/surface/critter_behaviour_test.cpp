// Animals moved and drawn with a scripted clock: a few placed by the test,
// each expected value from the rules worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/model_store.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "flight/observer.h"
#include "galaxy/biomes.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_system.h"
#include "platform/headless.h"
#include "support/game_buffers.h"
#include "surface/animal_data.h"
#include "surface/area_maps.h"
#include "surface/critter_poses.h"
#include "surface/critters.h"
#include "surface/structures.h"
#include "surface/surface_generator.h"
#include "surface/surface_keys.h"
#include "surface/surface_palette.h"
#include "surface/surface_state.h"
#include "surface/terrain_renderer.h"

namespace {

constexpr float MID = 1638400.0f;

struct critter_behaviour : ::testing::Test {
    temp_game_tree tree;

    void SetUp() override
    {
        headless_reset();
        prepare_drawing();
        debug_log_reset();
        std::filesystem::current_path(tree.path("bin"));
        install_animal_data(tree);
        pv_forget_missing_reports();
        local_target = 0;
        body_type[0] = 3;
        terrain_type = TERRAIN_PLAINS;
        planet_seed = 5;
        life_level = 3;
        area_temperature = 15;
        game_time = 1.0e9;
        game_time_fraction = 0.3;
        walker_variant = 1;
        walker_variant_scale = 1;
        settled_area = 0;
        brackets_3d = 0;
        hopper_finder_mode = 0;
        texture_scale = 4;
        library_srand(1);
        setup_critters();
        critter_count = 0;
        std::memset(grid_a, 0, HEIGHTMAP_BYTES);
        look_from(MID, -100, MID);
        observer_speed = 0;
        fill_mode = 0;
    }

    // Observer and camera at one place, looking along +z.
    static void look_from(float x, float y, float z)
    {
        observer_x = camera_x = x;
        observer_y = camera_y = y;
        observer_z = camera_z = z;
        previous_observer_x = x;
        previous_observer_z = z;
        camera_pitch = camera_yaw = camera_roll = 0;
        update_camera_trig();
    }

    static int16_t place(int8_t kind, uint8_t subtype, float x, float z, float altitude, float heading, float speed,
                         float size = 10)
    {
        const int16_t k = critter_count++;
        critter_kind[k] = kind;
        critter_subtype[k] = subtype;
        critter_size[k] = size;
        critter_x[k] = x;
        critter_z[k] = z;
        critter_altitude[k] = critter_target_altitude[k] = altitude;
        critter_heading[k] = critter_target_heading[k] = heading;
        critter_speed[k] = critter_target_speed[k] = speed;
        critter_capture[k] = 0;
        critter_cell[k] = static_cast<uint16_t>(static_cast<int>(z / 16384) * 200 + static_cast<int>(x / 16384));
        return k;
    }

    static void at_clock(int64_t p, double fraction = 0.3)
    {
        game_time = (static_cast<double>(p) + 0.5) / 18;
        game_time_fraction = fraction;
    }

    static bool frame_changed(uint8_t background)
    {
        for (int i = 0; i < FRAME_BYTES; ++i)
            if (frame[i] != background)
                return true;
        return false;
    }
};

TEST_F(critter_behaviour, a_reached_flier_is_pulled_in_for_24_frames_then_rides_upside_down)
{
    const int16_t k = place(CRITTER_FLIER, 0, MID + 300, MID, 0, 0, 0);
    at_clock(1000);
    update_and_draw_critter(k);
    ASSERT_EQ(critter_capture[k], -25);
    EXPECT_EQ(observer_speed, 0);

    previous_observer_x = MID - 1000;
    previous_observer_z = MID + 2000;
    float slowed = 50;
    for (int n = 25; n >= 2; --n) {
        SCOPED_TRACE(n);
        const float x = critter_x[k], z = critter_z[k], a = critter_altitude[k];
        const float speed = observer_speed;
        update_and_draw_critter(k);
        EXPECT_NEAR(critter_x[k], x + (previous_observer_x - x) / n, 0.01);
        EXPECT_NEAR(critter_z[k], z + (previous_observer_z - z) / n, 0.01);
        EXPECT_NEAR(critter_altitude[k], a - a / n, 1e-3);
        EXPECT_FLOAT_EQ(observer_speed, speed - slowed);
        EXPECT_EQ(critter_capture[k], -n + 1);
        slowed -= 2;
    }
    // Caught: it sits where the observer was, and the observer is free.
    observer_speed = 300;
    update_and_draw_critter(k);
    EXPECT_EQ(critter_capture[k], -1);
    EXPECT_FLOAT_EQ(critter_x[k], previous_observer_x);
    EXPECT_FLOAT_EQ(critter_z[k], previous_observer_z);
    EXPECT_EQ(observer_speed, 300);

    // Upside down (tilt 180 / -1 about the wing root), heading 0: every
    // vertex mirrored in y and z about the root.
    const float size = critter_size[k];
    const float rx = size * pv_vertex(FLIER_SLOT, 1, 0, 0), ry = size * pv_vertex(FLIER_SLOT, 1, 0, 1),
                rz = size * pv_vertex(FLIER_SLOT, 1, 0, 2);
    for (uint16_t poly : {4, 8, 15}) {
        const float x = size * pv_vertex(FLIER_SLOT, poly, 0, 0), y = size * pv_vertex(FLIER_SLOT, poly, 0, 1),
                    z = size * pv_vertex(FLIER_SLOT, poly, 0, 2);
        EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, poly, 0, 0), x, 0.01) << poly;
        EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, poly, 0, 1), ry - (y - ry), 0.01) << poly;
        EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, poly, 0, 2), rz - (z - rz), 0.01) << poly;
    }
    (void)rx;
}

TEST_F(critter_behaviour, the_capture_lines_appear_from_capture_minus_nine)
{
    // Far enough ahead that the flier itself is not drawn; the lines run
    // to the observer.
    const int16_t k = place(CRITTER_FLIER, 0, MID, MID + 230000, 0, 0, 0);
    critter_capture[k] = -12;
    for (int capture = -12; capture <= -8; ++capture) {
        SCOPED_TRACE(capture);
        std::memset(frame, 5, FRAME_BYTES);
        update_and_draw_critter(k);
        EXPECT_EQ(frame_changed(5), capture > -10);
    }
}

TEST_F(critter_behaviour, an_animal_at_the_edge_stands_and_turns_about)
{
    struct {
        float x, z, heading;
    } cases[] = {
        {10, MID, 90},                  // toward -x
        {3276790, MID, 270},            // toward +x
        {MID, 10, 0},                   // toward -z
        {MID, 3276790, 180},            // toward +z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        critter_count = 0;
        look_from(c.x, -100, c.z);
        const int16_t k = place(CRITTER_INERT, 0, c.x, c.z, 0, c.heading, 100);
        update_and_draw_critter(k);
        EXPECT_EQ(critter_x[k], c.x);
        EXPECT_EQ(critter_z[k], c.z);
        EXPECT_FLOAT_EQ(critter_heading[k], c.heading + 180);
    }
    // On the very border it is still inside, reads the border's heights and
    // stands in the last column.
    critter_count = 0;
    grid_a[heightmap_index(199, 100)] = 3;
    look_from(3276800, -100, MID);
    const int16_t k = place(CRITTER_INERT, 0, 3276800, MID, 0, 0, 100);
    update_and_draw_critter(k);
    EXPECT_EQ(critter_x[k], 3276800);
    EXPECT_FLOAT_EQ(critter_z[k], MID - 100);
    // Stepped from row 100's first line into row 99, in the last column.
    EXPECT_EQ(critter_cell[k], 99 * 200 + 199);
}

// The draws that a far animal's steering takes before it is brought back,
// as the steering rules give them; fliers by their target altitude's band,
// walkers by their rest and walk spells. Inert animals and fliers in the
// landing band draw nothing: their place takes the sequence as it stands.
// Returns whether a walker walks.
bool take_steering_draws(int8_t kind, int16_t k, int64_t p, float target_altitude)
{
    if (kind == CRITTER_FLIER) {
        if (target_altitude >= 1500) {
            fast_srand(static_cast<uint32_t>(k + p / 50));
            fast_random_unit();
            fast_random_unit();
        } else if (target_altitude > 750) {
            fast_srand(static_cast<uint32_t>(k + p / 15));
            fast_random_unit();
        } else if (target_altitude <= 250) {
            fast_srand(static_cast<uint32_t>(k + p / 10));
            if (target_altitude >= 50) {
                fast_random_unit();
                fast_random_unit();
            }
            fast_random(7);
            fast_random_unit();
        }
        return false;
    }
    if (kind != CRITTER_WALKER)
        return false;
    fast_srand(static_cast<uint32_t>(k));
    const int64_t d = static_cast<int64_t>(fast_random(31)) + 3;
    const double q = fast_random_unit() * 0.8;
    fast_srand(static_cast<uint32_t>(k + p / d));
    if (fast_random_unit() < q) {
        fast_srand(static_cast<uint32_t>(k + p));
        if (fast_random_unit() < 0.1 * q) {
            fast_random_unit();
            fast_random_unit();
        }
        return false;
    }
    fast_srand(static_cast<uint32_t>(k + p / 18));
    fast_random_unit();
    fast_srand(static_cast<uint32_t>(k + p / 5));
    fast_random_unit();
    return true;
}

// Brought back from 300000 off to the observer, who stands 5000 and -7000
// from the camera near the area's centre, where nothing is held in: x =
// observer_x + u*100000 - u*100000, z likewise, then a flier's altitude
// u*25000, each u the next draw after the steering's.
TEST_F(critter_behaviour, a_far_animal_is_brought_to_the_observer_plus_u_less_u_times_100000_by_the_next_draws)
{
    struct row {
        int8_t kind;
        uint8_t subtype;
        int16_t k;
        float altitude;
    };
    const row rows[] = {
        {CRITTER_INERT, 0, 0, 0},   {CRITTER_INERT, 0, 3, 4000},  {CRITTER_FLIER, 0, 1, 2000},
        {CRITTER_FLIER, 0, 4, 1000}, {CRITTER_FLIER, 0, 2, 500},   {CRITTER_FLIER, 0, 5, 100},
        {CRITTER_FLIER, 0, 6, 20},   {CRITTER_WALKER, 0, 7, 0},    {CRITTER_WALKER, 2, 8, 0},
        {CRITTER_WALKER, 4, 9, 0},   {CRITTER_WALKER, 1, 10, 0},   {CRITTER_WALKER, 3, 11, 0},
    };
    int walking = 0, resting = 0;
    for (const row& r : rows)
        for (int64_t p = 17'000'000'000; p < 17'000'000'000 + 6 * 97; p += 97) {
            SCOPED_TRACE(testing::Message() << "kind " << int(r.kind) << " number " << r.k << " altitude "
                                            << r.altitude << " clock " << p);
            look_from(MID, -100, MID);
            observer_x = MID + 5000;
            observer_z = MID - 7000;
            at_clock(p);
            critter_count = r.k;
            const int16_t k = place(r.kind, r.subtype, MID + 300000, MID, r.altitude, 30, 200);
            const uint32_t before = static_cast<uint32_t>(p % 65536) * 7 + static_cast<uint32_t>(k);

            fast_srand(before);
            if (take_steering_draws(r.kind, k, p, r.altitude))
                ++walking;
            else if (r.kind == CRITTER_WALKER)
                ++resting;
            const double u1 = fast_random_unit(), u2 = fast_random_unit();
            const double u3 = fast_random_unit(), u4 = fast_random_unit();
            const auto x = static_cast<float>((static_cast<double>(MID + 5000) + u1 * 100000) - u2 * 100000);
            const auto z = static_cast<float>((static_cast<double>(MID - 7000) + u3 * 100000) - u4 * 100000);
            const float altitude = r.kind == CRITTER_FLIER ? static_cast<float>(fast_random_unit() * 25000) : 0.0f;

            fast_srand(before);
            update_and_draw_critter(k);
            EXPECT_EQ(critter_x[k], x);
            EXPECT_EQ(critter_z[k], z);
            EXPECT_EQ(critter_altitude[k], altitude);
            EXPECT_EQ(critter_target_altitude[k], altitude);
            EXPECT_EQ(critter_cell[k], static_cast<int>(z / 16384) * 200 + static_cast<int>(x / 16384));
        }
    // Walkers came back from both spells.
    EXPECT_GT(walking, 0);
    EXPECT_GT(resting, 0);
}

// Farther than 250000 from the camera, in three dimensions, and not at
// 250000 itself: 3-4-5 and 7-24-25 triangles put the animal exactly there,
// and one step of its float coordinate beyond.
TEST_F(critter_behaviour, only_an_animal_farther_than_250000_from_the_camera_is_brought_back)
{
    struct row {
        float dx, dz, dy; // from the camera to the animal's point
        bool brought;
    };
    const row rows[] = {
        {250000, 0, 0, false},       {250000.125f, 0, 0, true},      {-250000, 0, 0, false},
        {-250000.125f, 0, 0, true},  {-150000, 200000, 0, false},    {-150000, 200000.125f, 0, true},
        {240000, 0, 70000, false},   {240000, 0, 70000.0078125f, true}, {0, -240000, 70000, false},
        {0, -240000.125f, 70000, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.dx << ", " << r.dz << ", " << r.dy);
        critter_count = 0;
        // The camera above the flat ground at 0, the inert animal on it.
        look_from(MID, -r.dy, MID);
        const int16_t k = place(CRITTER_INERT, 0, MID + r.dx, MID + r.dz, 0, 0, 0);
        update_and_draw_critter(k);
        if (r.brought) {
            EXPECT_LE(std::fabs(critter_x[k] - MID), 100000);
            EXPECT_LE(std::fabs(critter_z[k] - MID), 100000);
        } else {
            EXPECT_EQ(critter_x[k], MID + r.dx);
            EXPECT_EQ(critter_z[k], MID + r.dz);
        }
    }
}

TEST_F(critter_behaviour, a_far_animal_comes_back_within_100000_of_the_observer)
{
    look_from(MID, -100, MID);
    for (int8_t kind : {CRITTER_FLIER, CRITTER_WALKER, CRITTER_INERT}) {
        for (int n = 0; n < 5; ++n) {
            SCOPED_TRACE(n);
            critter_count = 0;
            const int16_t k = place(kind, 0, MID + 260000 + n * 1000, MID - 1000, 3000, 0, 0);
            update_and_draw_critter(k);
            EXPECT_LE(std::fabs(critter_x[k] - observer_x), 100000);
            EXPECT_LE(std::fabs(critter_z[k] - observer_z), 100000);
            if (kind == CRITTER_FLIER) {
                EXPECT_GE(critter_altitude[k], 0);
                EXPECT_LT(critter_altitude[k], 25000);
            } else {
                EXPECT_EQ(critter_altitude[k], 0);
            }
            EXPECT_EQ(critter_target_altitude[k], critter_altitude[k]);
            const int cell = static_cast<int>(critter_z[k] / 16384) * 200 + static_cast<int>(critter_x[k] / 16384);
            EXPECT_EQ(critter_cell[k], cell);
        }
    }
}

// An observer within the spread of each border of the area. Where the
// spread lands inside, the animal stands there; beyond the border, which it
// could never step back over, it stands on the observer's other side as far
// off. Either way it moves on.
TEST_F(critter_behaviour, an_animal_brought_back_near_the_border_lands_inside_and_walks_on)
{
    constexpr float SIDE = 3276800.0f, SPREAD = 100000.0f;
    struct {
        const char* what;
        float x, z;
        float outward; // the heading that steps toward that border
    } observers[] = {
        {"west", 30000, MID, 90},
        {"east", SIDE - 30000, MID, 270},
        {"south", MID, 30000, 0},
        {"north", MID, SIDE - 30000, 180},
    };
    for (const auto& o : observers) {
        SCOPED_TRACE(o.what);
        look_from(o.x, -100, o.z);
        int taken_across = 0;
        for (int8_t kind : {CRITTER_INERT, CRITTER_WALKER, CRITTER_FLIER}) {
            for (int n = 0; n < 40; ++n) {
                SCOPED_TRACE(n);
                // Walkers and fliers draw their steering from the clock.
                at_clock(1000 + 53 * n);
                critter_count = 0;
                const int16_t k = place(kind, 0, MID, MID, 0, o.outward, 100);
                // An inert animal is not steered: the four draws of its
                // place are the first four of this seed.
                const uint32_t seed = 1000 + 7919 * static_cast<uint32_t>(n);
                fast_srand(seed);
                const double draws[4] = {fast_random_unit(), fast_random_unit(), fast_random_unit(),
                                         fast_random_unit()};
                fast_srand(seed);
                update_and_draw_critter(k);
                const float x = critter_x[k], z = critter_z[k];
                EXPECT_GE(x, 0);
                EXPECT_LE(x, SIDE);
                EXPECT_GE(z, 0);
                EXPECT_LE(z, SIDE);
                EXPECT_LE(std::fabs(x - o.x), SPREAD);
                EXPECT_LE(std::fabs(z - o.z), SPREAD);
                if (kind == CRITTER_INERT) {
                    const double dx = draws[0] * SPREAD - draws[1] * SPREAD;
                    const double dz = draws[2] * SPREAD - draws[3] * SPREAD;
                    const double sx = o.x + dx, sz = o.z + dz;
                    if (sx >= 0 && sx <= SIDE)
                        EXPECT_EQ(x, static_cast<float>(sx));
                    else
                        EXPECT_NEAR(x, o.x - dx, 0.5);
                    if (sz >= 0 && sz <= SIDE)
                        EXPECT_EQ(z, static_cast<float>(sz));
                    else
                        EXPECT_NEAR(z, o.z - dz, 0.5);
                    taken_across += !(sx >= 0 && sx <= SIDE) || !(sz >= 0 && sz <= SIDE);
                }
                // Heading for the border (or drifting at the speed it had),
                // it is refused at most once, turns about and moves on.
                bool moved = false;
                for (int step = 0; step < 3 && !moved; ++step) {
                    update_and_draw_critter(k);
                    moved = critter_x[k] != x || critter_z[k] != z;
                }
                EXPECT_TRUE(moved);
                EXPECT_GE(critter_x[k], 0);
                EXPECT_LE(critter_x[k], SIDE);
                EXPECT_GE(critter_z[k], 0);
                EXPECT_LE(critter_z[k], SIDE);
            }
        }
        // About a quarter of the spread falls beyond a border 30000 away.
        EXPECT_GT(taken_across, 3);
    }
}

// A walker's target speed by the rules: its spell length d and rest share q
// from its number, the rest decision from the clock's spell of d steps, the
// walking speed from the spell of 18.
double expected_walker_speed(int16_t k, int64_t p, uint8_t subtype, int16_t variant)
{
    fast_srand(static_cast<uint32_t>(k));
    const int64_t d = static_cast<int64_t>(fast_random(31)) + 3;
    const double q = fast_random_unit() * 0.8;
    fast_srand(static_cast<uint32_t>(k + p / d));
    if (fast_random_unit() < q)
        return 0;
    fast_srand(static_cast<uint32_t>(k + p / 18));
    const double u = fast_random_unit();
    const double table[5][2] = {{350, 350}, {200, 200}, {400, 100}, {100, 100}, {0, 0}};
    const double v4[4][2] = {{100, 300}, {300, 300}, {200, 100}, {200, 300}};
    const double* row = subtype < 4 ? table[subtype] : v4[variant];
    return row[0] + u * row[1];
}

TEST_F(critter_behaviour, walker_decisions_hold_for_a_spell_on_a_clock_past_32_bits)
{
    // About 2.4e10 clock steps: today's game time.
    const int64_t p0 = 24000000000;
    for (int16_t k : {0, 3, 17}) {
        SCOPED_TRACE(k);
        critter_count = 0;
        for (int16_t filler = 0; filler < k; ++filler)
            place(CRITTER_INERT, 0, MID, MID + 400000, 0, 0, 0);
        place(CRITTER_WALKER, 0, MID, MID + 20000, 0, 0, 0);
        int changes = 0;
        double last = -1;
        for (int64_t p = p0; p < p0 + 120; ++p) {
            at_clock(p);
            critter_target_heading[k] = critter_heading[k] = 0;
            update_and_draw_critter(k);
            const double expected = expected_walker_speed(k, p, 0, walker_variant);
            EXPECT_NEAR(critter_target_speed[k], expected, 1e-3) << p;
            EXPECT_EQ(critter_target_altitude[k], 0);
            changes += last >= 0 && critter_target_speed[k] != last;
            last = critter_target_speed[k];
        }
        EXPECT_GT(changes, 0);
    }
}

TEST_F(critter_behaviour, walkers_walk_at_100_or_more_in_every_body)
{
    const double lowest[5][4] = {{350, 350, 350, 350}, {200, 200, 200, 200}, {400, 400, 400, 400},
                                 {100, 100, 100, 100}, {100, 300, 200, 200}};
    const double highest[5][4] = {{700, 700, 700, 700}, {400, 400, 400, 400}, {500, 500, 500, 500},
                                  {200, 200, 200, 200}, {400, 600, 300, 500}};
    for (uint8_t subtype = 0; subtype <= 4; ++subtype)
        for (int16_t variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(subtype * 10 + variant);
            walker_variant = variant;
            critter_count = 0;
            const int16_t k = place(CRITTER_WALKER, subtype, MID, MID + 20000, 0, 0, 0);
            int walking = 0;
            for (int64_t p = 5000; p < 5000 + 18 * 40; p += 9) {
                at_clock(p);
                update_and_draw_critter(k);
                const float ts = critter_target_speed[k];
                if (ts == 0)
                    continue;
                ++walking;
                EXPECT_GE(ts, lowest[subtype][variant]);
                EXPECT_LT(ts, highest[subtype][variant]);
            }
            EXPECT_GT(walking, 0);
        }
}

TEST_F(critter_behaviour, easing_follows_the_size_and_a_resting_walker_drifts_to_a_stop)
{
    // Inert: targets kept. e = 0.5 / 10 = 0.05.
    const int16_t k = place(CRITTER_INERT, 0, MID, MID + 20000, 100, 10, 200);
    critter_target_speed[k] = 400;
    critter_target_heading[k] = 30;
    critter_target_altitude[k] = 0;
    update_and_draw_critter(k);
    EXPECT_FLOAT_EQ(critter_speed[k], 200 + 0.15f * 200);
    EXPECT_FLOAT_EQ(critter_heading[k], 10 + 0.1f * 20);
    EXPECT_FLOAT_EQ(critter_altitude[k], 100 - 0.05f * 100);
    // Step along the eased heading and speed: x -= sin h * v, z -= cos h * v.
    const double h = 12 * 0.017453292519943295;
    EXPECT_NEAR(critter_x[k], MID - std::sin(h) * 230, 0.2);
    EXPECT_NEAR(critter_z[k], MID + 20000 - std::cos(h) * 230, 0.2);
}

TEST_F(critter_behaviour, only_animals_whose_cells_are_drawn_move_and_a_step_ahead_moves_twice)
{
    // The camera in cell (100, 100) looking along +z: row 103 is drawn from
    // column 0 up to 99, then from 199 down to 100, so column 104 comes
    // before 103.
    const float cx = 100.5f * 16384, cz = 100.5f * 16384;
    look_from(cx, -3000, cz);
    camera_cell_x = 100;
    camera_cell_z = 100;
    mirror_pass = 0;
    pod_parked = 0;
    const int16_t stepping = place(CRITTER_INERT, 0, 104 * 16384 + 300, 103 * 16384 + 8000, 0, 90, 1000);
    const int16_t beyond = place(CRITTER_INERT, 0, 100 * 16384 + 8000, 145 * 16384 + 8000, 0, 90, 1000);
    const int16_t behind = place(CRITTER_INERT, 0, 100 * 16384 + 8000, 90 * 16384 + 8000, 0, 90, 1000);
    draw_terrain(1);
    // Moved in cell 104, then again when cell 103 was drawn.
    EXPECT_NEAR(critter_x[stepping], 104 * 16384 + 300 - 2000, 0.5);
    EXPECT_EQ(critter_cell[stepping], 103 * 200 + 103);
    // 45 cells away: its cell's contents are not drawn, so it stays (were it
    // moved it would be brought near the observer).
    EXPECT_EQ(critter_x[beyond], 100 * 16384 + 8000);
    // Behind the camera's rows: not drawn, not moved.
    EXPECT_EQ(critter_x[behind], 100 * 16384 + 8000);
}

TEST_F(critter_behaviour, markers_show_squares_diamonds_and_labels_only_in_marker_modes)
{
    const int16_t walker = place(CRITTER_WALKER, 0, MID - 3000, MID + 30000, 0, 0, 0);
    const int16_t flier = place(CRITTER_FLIER, 0, MID + 3000, MID + 30000, 2000, 0, 0);
    for (int16_t mode : {0, 2, -1, -3}) {
        hopper_finder_mode = mode;
        std::memset(frame, 5, FRAME_BYTES);
        draw_critter_markers();
        EXPECT_FALSE(frame_changed(5)) << mode;
    }
    for (int16_t mode : {1, 3}) {
        SCOPED_TRACE(mode);
        hopper_finder_mode = mode;
        fill_mode = 2;
        std::memset(frame, 5, FRAME_BYTES);
        draw_critter_markers();
        EXPECT_EQ(fill_mode, 0);
        // The walker: the square's edges 7 pixels out.
        ASSERT_TRUE(project_to_screen(critter_x[walker], 0, critter_z[walker]));
        int32_t px = projected_x, py = projected_y;
        EXPECT_NE(frame[(py - 7) * 320 + px], 5);   // top
        EXPECT_NE(frame[(py + 7) * 320 + px], 5);   // bottom
        EXPECT_NE(frame[py * 320 + px - 7], 5);     // left
        EXPECT_NE(frame[(py + 3) * 320 + px + 7], 5);   // right
        EXPECT_EQ(frame[py * 320 + px], 5);         // inside
        // Its label "C30.0" (distance 30 thousand): 5 characters, a box of
        // colour 12 from px - 10, 14 rows up.
        EXPECT_EQ(frame[(py - 14) * 320 + px - 10], 12);
        EXPECT_EQ(frame[(py - 14) * 320 + px + 10], 12);
        EXPECT_EQ(frame[(py - 14) * 320 + px + 11], 5);
        // The flier: a diamond through points 5 pixels out.
        ASSERT_TRUE(project_to_screen(critter_x[flier], -2000, critter_z[flier]));
        px = projected_x;
        py = projected_y;
        EXPECT_NE(frame[(py - 5) * 320 + px], 5);
        EXPECT_NE(frame[py * 320 + px - 5], 5);
        EXPECT_EQ(frame[(py - 5) * 320 + px - 5], 5);   // outside the diamond
    }
}

TEST_F(critter_behaviour, labels_name_the_body_distance_and_number)
{
    struct {
        int8_t kind;
        uint8_t subtype;
        int32_t d;
        const char* label;
    } cases[] = {{CRITTER_FLIER, 0, 12, "B12.7"}, {CRITTER_WALKER, 0, 299, "C299.7"}, {CRITTER_WALKER, 1, 0, "H0.7"},
                 {CRITTER_WALKER, 2, 5, "H5.7"},  {CRITTER_WALKER, 3, 40, "!40.7"},   {CRITTER_WALKER, 4, 7, "G7.7"}};
    for (const auto& c : cases) {
        critter_kind[7] = c.kind;
        critter_subtype[7] = c.subtype;
        char label[16];
        critter_label(7, c.d, label, sizeof label);
        EXPECT_STREQ(label, c.label);
    }
    // A short buffer is never overrun.
    char small[5];
    std::memset(small, 'x', sizeof small);
    critter_kind[7] = CRITTER_FLIER;
    critter_label(7, 123456, small, 4);
    EXPECT_STREQ(small, "B12");
    EXPECT_EQ(small[4], 'x');
}

TEST_F(critter_behaviour, without_critter1_the_subtype_4_walkers_draw_nothing)
{
    std::filesystem::remove(tree.path("data/critter1.qxc"));
    headless_key(0, ' ');   // the one shown report of the run
    library_srand(1);
    setup_critters();
    critter_count = 0;
    EXPECT_EQ(pv_slots[WALKER4_SLOT].size, 0);
    const int16_t other = place(CRITTER_WALKER, 0, MID, MID + 5000, 0, 0, 0);
    const int16_t missing = place(CRITTER_WALKER, 4, MID, MID + 5000, 0, 0, 0);
    std::memset(frame, 5, FRAME_BYTES);
    update_and_draw_critter(other);
    EXPECT_TRUE(frame_changed(5));
    std::memset(frame, 5, FRAME_BYTES);
    update_and_draw_critter(missing);
    EXPECT_FALSE(frame_changed(5));
    // The visit goes on: the next area is not reported on screen again.
    library_srand(2);
    setup_critters();
    EXPECT_EQ(pv_slots[WALKER4_SLOT].size, 0);
}

TEST_F(critter_behaviour, the_hopper_finder_line_rises_from_3000_above_the_animal_in_line_modes)
{
    // A walker 20000 ahead; its line runs up from 3000 above it.
    const float x = MID, z = MID + 20000;
    std::vector<uint8_t> pictures[4];
    const int16_t modes[4] = {0, 1, 2, 3};
    for (int m = 0; m < 4; ++m) {
        critter_count = 0;
        const int16_t k = place(CRITTER_WALKER, 0, x, z, 0, 0, 0);
        hopper_finder_mode = modes[m];
        std::memset(frame, 5, FRAME_BYTES);
        at_clock(100, 0.5);
        update_and_draw_critter(k);
        pictures[m].assign(frame, frame + FRAME_BYTES);
    }
    // 5000 above the ground under it: on the line, above the animal.
    ASSERT_TRUE(project_to_screen(x, -5000, z));
    const int32_t at = projected_y * 320 + projected_x;
    EXPECT_EQ(pictures[0][static_cast<size_t>(at)], 5);
    EXPECT_EQ(pictures[1][static_cast<size_t>(at)], 5);
    EXPECT_NE(pictures[2][static_cast<size_t>(at)], 5);
    EXPECT_NE(pictures[3][static_cast<size_t>(at)], 5);
    EXPECT_TRUE(pictures[0] == pictures[1]);
}

TEST_F(critter_behaviour, the_bracket_box_edges_nearer_than_the_animal_are_drawn_over_it)
{
    const float x = MID, z = MID + 6000;
    std::vector<uint8_t> pictures[2];
    float lo_x = 0, lo_y = 0, hi_y = 0, lo_z = 0;
    for (uint8_t brackets : {0, 1}) {
        critter_count = 0;
        const int16_t k = place(CRITTER_WALKER, 0, x, z, 0, 180, 0);
        brackets_3d = brackets;
        std::memset(frame, 5, FRAME_BYTES);
        at_clock(100, 0.5);
        update_and_draw_critter(k);
        pictures[brackets].assign(frame, frame + FRAME_BYTES);
        // The box from the posed model at its draw point: the lowest point
        // stands on the ground (y 0).
        const float dy = -pv_max_y(CRITTER_WORK_SLOT);
        lo_x = x + pv_min_x(CRITTER_WORK_SLOT);
        lo_y = dy + pv_min_y(CRITTER_WORK_SLOT);
        hi_y = dy + pv_max_y(CRITTER_WORK_SLOT);
        lo_z = z + pv_min_z(CRITTER_WORK_SLOT);
    }
    EXPECT_FALSE(pictures[0] == pictures[1]);
    // The near left vertical edge (x low, z low): drawn after the model, so
    // the pen's dark dot shows at its middle.
    ASSERT_TRUE(project_to_screen(lo_x, (lo_y + hi_y) / 2, lo_z));
    const size_t at = static_cast<size_t>(projected_y * 320 + projected_x);
    EXPECT_EQ(pictures[1][at], 0);
    EXPECT_NE(pictures[0][at], 0);
}

// ---- posing ----

// A model whose polygons all lie at the origin except the few set.
pack_model tiny_model(size_t polygons)
{
    pack_model m;
    m.name = "tiny";
    m.polygons.resize(polygons);
    for (pack_polygon& p : m.polygons) {
        p.count = 4;
        p.colour = 20;
    }
    return m;
}

void load_tiny(int16_t slot, const pack_model& m, const temp_game_tree& tree)
{
    const std::vector<uint8_t> bytes = model_file_bytes(m);
    tree.write("data/tiny.qxc", std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(pv_load_file(slot, "..\\data\\tiny.qxc", 1, 1, 1, 0, 0, 0, 0, 1), PV_LOADED);
}

TEST_F(critter_behaviour, posing_a_tiny_flier_flaps_folds_and_tilts_as_worked_by_hand)
{
    pack_model m = tiny_model(20);
    m.polygons[0].x[1] = 10;                  // a wing tip
    m.polygons[18].z = {0, -1, -3, 0};        // the leg: pivot 18:1, foot 18:2
    pv_reset();
    load_tiny(FLIER_SLOT, m, tree);
    pv_make_work_slot(CRITTER_WORK_SLOT, FLIER_SLOT);
    critter_count = 0;
    const int16_t k = place(CRITTER_FLIER, 0, MID, MID, 1000, 0, 0, 10);

    // In the air at clock 600 (600 mod 6 = 0): the wing turns -15 x 3 = -45
    // degrees about z; the leg folds -75 about x about its hip; no tilt.
    pose_flier(k, 600, false);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 0, 1, 0), 70.711, 0.01);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 0, 1, 1), 70.711, 0.01);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 0, 1, 2), 0, 0.01);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 18, 2, 0), 0, 0.01);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 18, 2, 1), -19.319, 0.01);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 18, 2, 2), -15.176, 0.01);

    // On the ground at altitude 10: w = 1 - 10 x 0.05 = 0.5, the wing turns
    // 22.5 about y and 37.5 about z, then the body tilts -0.1 x 240 = -24.
    critter_altitude[k] = 10;
    pose_flier(k, 600, true);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 0, 1, 0), 73.296, 0.01);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 0, 1, 1), -66.945, 0.01);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 0, 1, 2), -12.084, 0.01);
    // The leg stays down when folded on the ground.
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 18, 2, 0), 0, 0.01);
}

TEST_F(critter_behaviour, posing_a_tiny_walker_follows_the_slope_then_turns_to_its_heading)
{
    pack_model m = tiny_model(52);
    m.polygons[16].y[2] = -2;                 // the body's turning point
    m.polygons[0].x[2] = 1;                   // a foot
    m.polygons[0].y[2] = 3;
    m.polygons[0].z[2] = 4;
    pv_reset();
    load_tiny(WALKER_SLOT, m, tree);
    pv_make_work_slot(CRITTER_WORK_SLOT, WALKER_SLOT);
    critter_count = 0;
    // Standing (speed 0), size 2, heading 90, on a 30-degree slope. Number
    // 1 is chosen so that the head turn does not move anything tested.
    place(CRITTER_INERT, 0, MID, MID, 0, 0, 0);
    const int16_t k = place(CRITTER_WALKER, 0, MID, MID, 0, 90, 0, 2);
    double y = -1000;
    ASSERT_TRUE(pose_walker(k, 0.3, 30, false, y));
    // Scaled: pivot (0, -4, 0), foot (2, 6, 8), offset (2, 10, 8). About x
    // by 30: (2, 10 cos 30 - 8 sin 30, 10 sin 30 + 8 cos 30) =
    // (2, 4.6603, 11.9282); about y by 270: (-11.9282, 4.6603, 2).
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 0, 2, 0), -11.9282, 0.001);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 0, 2, 1), 0.6603, 0.001);
    EXPECT_NEAR(pv_vertex(CRITTER_WORK_SLOT, 0, 2, 2), 2, 0.001);
    // The lowest point after the slope was the foot at y 0.6603.
    EXPECT_NEAR(y, -1000.6603, 0.001);
}

// ---- the project's models as the game poses them ----

struct centre {
    double x = 0, y = 0, z = 0;
};

centre polygons_centre(int16_t slot, std::initializer_list<uint16_t> polygons)
{
    centre c;
    int n = 0;
    for (uint16_t p : polygons)
        for (int v = 0; v < pv_vertex_count(slot, p); ++v) {
            c.x += pv_vertex(slot, p, v, 0);
            c.y += pv_vertex(slot, p, v, 1);
            c.z += pv_vertex(slot, p, v, 2);
            ++n;
        }
    c.x /= n;
    c.y /= n;
    c.z /= n;
    return c;
}

centre model_centre(int16_t slot)
{
    centre c;
    int n = 0;
    for (uint16_t p = 0; p < pv_slots[static_cast<size_t>(slot)].polygon_count; ++p)
        for (int v = 0; v < pv_vertex_count(slot, p); ++v) {
            c.x += pv_vertex(slot, p, v, 0);
            c.y += pv_vertex(slot, p, v, 1);
            c.z += pv_vertex(slot, p, v, 2);
            ++n;
        }
    c.x /= n;
    c.y /= n;
    c.z /= n;
    return c;
}

// The polygon holding the lowest point (largest y).
uint16_t lowest_polygon(int16_t slot)
{
    uint16_t best = 0;
    float lowest = -1e30f;
    for (uint16_t p = 0; p < pv_slots[static_cast<size_t>(slot)].polygon_count; ++p)
        for (int v = 0; v < pv_vertex_count(slot, p); ++v)
            if (pv_vertex(slot, p, v, 1) > lowest) {
                lowest = pv_vertex(slot, p, v, 1);
                best = p;
            }
    return best;
}

TEST_F(critter_behaviour, after_its_load_turns_critter1_stands_on_its_feet_facing_the_walkers_forward)
{
    for (int32_t planet : {5, 60000}) {
        planet_seed = planet;
        library_srand(3);
        setup_critters();
        // Feet lowest, back above belly, nose ahead (+z, as the walker's head).
        const uint16_t feet = lowest_polygon(WALKER4_SLOT);
        EXPECT_TRUE(feet == 16 || feet == 19 || feet == 23 || feet == 27) << feet;
        EXPECT_LT(polygons_centre(WALKER4_SLOT, {0}).y, polygons_centre(WALKER4_SLOT, {1}).y);
        const centre body4 = model_centre(WALKER4_SLOT);
        const centre nose = polygons_centre(WALKER4_SLOT, {10});
        EXPECT_GT(nose.z - body4.z, 5 * std::fabs(nose.x - body4.x));
        const centre body = model_centre(WALKER_SLOT);
        const centre head = polygons_centre(WALKER_SLOT, {46, 47, 48, 49, 50, 51});
        EXPECT_GT(head.z - body.z, 5 * std::fabs(head.x - body.x));
    }
}

TEST_F(critter_behaviour, a_walking_walker_leads_with_its_head)
{
    // In every body, heading and phase of the stride the head faces the
    // way the walker goes: the snout lies ahead of the neck (critter1: the
    // nose ahead of the body). Where the stride's swing is small, the
    // four-legged bodies carry the whole head ahead of the body as well.
    for (uint8_t subtype = 0; subtype <= 4; ++subtype)
        for (float heading : {0.0f, 90.0f, 200.0f, 315.0f})
            for (double f : {0.1, 0.3, 0.45, 0.5, 0.6, 0.9}) {
                SCOPED_TRACE(testing::Message() << int(subtype) << " " << heading << " " << f);
                walker_variant = subtype == 4 ? 2 : 1;
                critter_count = 0;
                const int16_t k = place(CRITTER_WALKER, subtype, MID, MID, 0, heading, 300);
                double y = 0;
                ASSERT_TRUE(pose_walker(k, f, 0, false, y));
                // Travel: x -= sin h, z -= cos h.
                const double h = heading * 0.017453292519943295;
                auto along = [h](const centre& from, const centre& to) {
                    return -(to.x - from.x) * std::sin(h) - (to.z - from.z) * std::cos(h);
                };
                auto across = [h](const centre& from, const centre& to) {
                    return (to.x - from.x) * std::cos(h) - (to.z - from.z) * std::sin(h);
                };
                const centre body = model_centre(CRITTER_WORK_SLOT);
                if (subtype == 4) {
                    const centre nose = polygons_centre(CRITTER_WORK_SLOT, {10});
                    EXPECT_GT(along(body, nose), 10 * std::fabs(across(body, nose)));
                    continue;
                }
                const centre neck = polygons_centre(CRITTER_WORK_SLOT, {46});
                const centre snout = polygons_centre(CRITTER_WORK_SLOT, {51});
                EXPECT_GT(along(neck, snout), 2 * std::fabs(across(neck, snout)));
                if (subtype == 0 && f >= 0.3 && f <= 0.6) {
                    const centre head = polygons_centre(CRITTER_WORK_SLOT, {46, 47, 48, 49, 50, 51});
                    EXPECT_GT(along(body, head), 10 * std::fabs(across(body, head)));
                }
            }
}

TEST_F(critter_behaviour, fliers_steer_by_altitude_band_cruise_at_800_and_sometimes_take_off)
{
    // Each band reseeds the fast sequence from the index and the clock
    // divided by its spell (50 cruising, 15 descending, 10 low), then draws
    // in the order written; far from the observer nothing else changes the
    // targets. Each change is worked out in full and stored as the target's
    // float.
    struct band_case {
        float altitude;
        int64_t p;
    };
    int take_offs = 0, stays = 0;
    for (band_case c : {band_case{2000, 7000}, band_case{1500, 7050}, band_case{1000, 7000}, band_case{750.5f, 7015},
                        band_case{750, 7000}, band_case{250.5f, 7000}, band_case{250, 7000}, band_case{100, 7010},
                        band_case{20, 7000}, band_case{49, 7020}}) {
        // A clock as game time has it, some thirty years in.
        const int64_t start = 17'000'000'000 + c.p;
        for (int64_t p = start; p < start + 400; p += 10) {
            SCOPED_TRACE(testing::Message() << "altitude " << c.altitude << " clock " << p);
            critter_count = 0;
            const int16_t k = place(CRITTER_FLIER, 0, MID, MID + 40000, c.altitude, 10, 0);
            at_clock(p);
            float ta = c.altitude, th = 10, ts;
            if (c.altitude >= 1500) {
                ts = 800;
                fast_srand(static_cast<uint32_t>(k + p / 50));
                const double u1 = fast_random_unit(), u2 = fast_random_unit();
                th = static_cast<float>(th + (u1 * 5 - 2.5));
                ta = static_cast<float>(ta + (u2 * 1000 - 500));
            } else if (c.altitude > 750) {
                ts = 400;
                ta /= 2;
                fast_srand(static_cast<uint32_t>(k + p / 15));
                th = static_cast<float>(th + (fast_random_unit() * 10 - 5));
            } else if (c.altitude > 250) {
                ts = 0;
                ta = 0;
            } else {
                fast_srand(static_cast<uint32_t>(k + p / 10));
                ts = 0;
                if (c.altitude >= 50) {
                    const double u1 = fast_random_unit(), u2 = fast_random_unit();
                    ts = static_cast<float>(u1 * 100);
                    th = static_cast<float>(th + (u2 * 10 - 5));
                }
                if (fast_random(7) == 3) {
                    ta = static_cast<float>(1500 + fast_random_unit() * 1000);
                    ++take_offs;
                } else {
                    ta = static_cast<float>(ta + (fast_random_unit() * 500 - 250));
                    ++stays;
                }
            }
            update_and_draw_critter(k);
            EXPECT_EQ(critter_target_speed[k], ts);
            EXPECT_EQ(critter_target_heading[k], th);
            EXPECT_EQ(critter_target_altitude[k], std::max(ta, 0.0f));
            if (c.altitude > 250)
                break; // the higher bands do not gamble: one clock is enough
        }
    }
    // Both outcomes of the take-off draw were met.
    EXPECT_GT(take_offs, 0);
    EXPECT_GT(stays, 0);
}

TEST_F(critter_behaviour, a_free_flier_climbs_away_from_a_running_observer_and_stops_near_a_still_one)
{
    // The same flier (cruising, size 10, e = 0.05) with the observer
    // running or not: what the reaction adds to the target altitude, or
    // what it sets, shows as the difference.
    struct flee_case {
        float distance, observer_speed;
        double added; // to the steered target altitude; NAN: set to 250 e = 12.5
    };
    const flee_case cases[] = {
        {5500, 300, 0},    {4500, 300, 2500}, {4500, 250, 0}, {3500, 150, 0}, {2500, 150, 2000},
        {2500, 100, 0},    {2500, 300, 4500}, {1200, 0, 0},   {900, 0, NAN},
    };
    for (const flee_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " at speed " << c.observer_speed);
        float steered_altitude = 0, steered_speed = 0;
        for (int run = 0; run < 2; ++run) {
            critter_count = 0;
            // Straight ahead, heading away, flying at the camera's height
            // (its target band cruising), so that the distance is along z.
            const int16_t k = place(CRITTER_FLIER, 0, MID, MID + c.distance, 2000, 180, 0);
            critter_altitude[k] = 100;
            observer_speed = run == 0 ? 0 : c.observer_speed;
            at_clock(9000);
            update_and_draw_critter(k);
            if (run == 0) {
                steered_altitude = critter_target_altitude[k];
                steered_speed = critter_target_speed[k];
            } else if (std::isnan(c.added)) {
                EXPECT_FLOAT_EQ(critter_target_altitude[k], 12.5f);
                EXPECT_FLOAT_EQ(critter_target_speed[k], 25);
                EXPECT_EQ(critter_capture[k], 0);
            } else {
                EXPECT_FLOAT_EQ(critter_target_altitude[k], static_cast<float>(steered_altitude + c.added));
                EXPECT_EQ(critter_target_speed[k], steered_speed);
            }
        }
    }
}

TEST_F(critter_behaviour, walkers_pick_their_speed_by_body_and_drift_their_heading_by_it)
{
    // Per walker: spell d = R(32) + 3 and rest share q = 0.8 u, from the
    // index alone; then by the clock over d it rests (u < q) or walks. A
    // walk draws its speed from the clock over 18 by the body's row, and
    // turns by (300 u - 5) / speed from the clock over 5.
    struct body {
        uint8_t subtype;
        int16_t variant;
        double base, span;
    };
    const body bodies[] = {{0, 1, 350, 350}, {1, 1, 200, 200}, {2, 1, 400, 100}, {3, 1, 100, 100},
                           {4, 0, 100, 300}, {4, 1, 300, 300}, {4, 2, 200, 100}, {4, 3, 200, 300}};
    // An index whose walker rests often enough to be seen doing both.
    int16_t index = 0;
    for (; index < 60; ++index) {
        fast_srand(static_cast<uint32_t>(index));
        fast_random(31);
        if (fast_random_unit() * 0.8 > 0.4)
            break;
    }
    ASSERT_LT(index, 60);
    for (const body& b : bodies) {
        SCOPED_TRACE(testing::Message() << "subtype " << int(b.subtype) << " variant " << b.variant);
        walker_variant = b.variant;
        int walks = 0, rests = 0;
        for (int64_t p = 17'000'000'000; p < 17'000'000'000 + 18 * 60; p += 7) {
            critter_count = 0;
            for (int n = 0; n < index; ++n)
                place(CRITTER_INERT, 0, MID, MID + 40000, 0, 0, 0);
            const int16_t k = place(CRITTER_WALKER, b.subtype, MID, MID + 40000, 0, 40, 0);
            at_clock(p);
            fast_srand(static_cast<uint32_t>(k));
            const int64_t d = static_cast<int64_t>(fast_random(31)) + 3;
            const double q = fast_random_unit() * 0.8;
            fast_srand(static_cast<uint32_t>(k + p / d));
            const bool resting = fast_random_unit() < q;
            float ts = 0, th = 40;
            if (resting) {
                fast_srand(static_cast<uint32_t>(k + p));
                if (fast_random_unit() < 0.1 * q) {
                    const double a = fast_random_unit() * 100, c = fast_random_unit() * 100;
                    th = static_cast<float>(th + (a - c));
                }
                ++rests;
            } else {
                fast_srand(static_cast<uint32_t>(k + p / 18));
                ts = static_cast<float>(b.base + b.span * fast_random_unit());
                fast_srand(static_cast<uint32_t>(k + p / 5));
                th = static_cast<float>(th + (fast_random_unit() * 300 - 5) / ts);
                ++walks;
            }
            update_and_draw_critter(k);
            ASSERT_EQ(critter_target_speed[k], ts) << p;
            ASSERT_EQ(critter_target_heading[k], th) << p;
            EXPECT_EQ(critter_target_altitude[k], 0);
        }
        EXPECT_GT(walks, 0);
        EXPECT_GT(rests, 0);
    }
}

} // namespace
