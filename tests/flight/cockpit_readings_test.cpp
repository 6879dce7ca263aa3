// The cockpit readings: eclipse, outside and cabin temperature, pressure,
// the cabin light's level and colour with its uploads, the pulse and the
// speed samples, each against values worked out from the rules by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/build_variant.h"
#include "engine/random.h"
#include "flight/cockpit_hud.h"
#include "flight/cockpit_readings.h"
#include "flight/main_loop.h"
#include "flight/space_view.h"
#include "flight_fixture.h"
#include "galaxy/star_physics.h"

namespace {

constexpr double PI = 3.141592653589793;

struct readings_fixture : flight_fixture {
    build_variant_info saved_variant = build_variant;

    void SetUp() override
    {
        flight_fixture::SetUp();
        build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        temperature_model = TEMPERATURE_MODEL_OLD;
        nearstar_class = 3;
        nearstar_radius = 1;
        nearstar_rgb = {0, 0, 0};
        nearstar_rotation = 180;
        on_roof = 0;
        systems_off = 0;
        internal_light_level = 63;
        internal_light_switch = 0;
        help_signal = 0;
        exertion = 0;
        cabin_light_uploaded = {-1, -1, -1};
        game_time = 1000;
        put_ship(0, 0, -10000);
        nearstar_distance = 10001;
        star_eclipse_fraction = 0.5;
    }
    void TearDown() override { build_variant = saved_variant; }

    // The first unit draw after the outside temperature's seeding.
    static double first_unit_of_second(double time)
    {
        fast_srand(static_cast<uint32_t>(static_cast<int64_t>(time / 2)));
        return fast_random_unit();
    }
};

// A second reading of the old cockpit formula: a 32-bit float after each
// step.
float old_formula_reference(double d, double e)
{
    float t = static_cast<float>(90.0 - 0.33 * d);
    t = static_cast<float>(static_cast<double>(t) - 44.0);
    const double scale = std::fabs(0.44 * static_cast<double>(t));
    t = static_cast<float>(static_cast<double>(t) * scale);
    t = static_cast<float>(static_cast<double>(t) - (static_cast<double>(t) + 273.15) * e);
    return t;
}

TEST_F(readings_fixture, old_formula_at_distance_one_matches_the_reference_bit_for_bit)
{
    const float reference = old_formula_reference(1, 0);
    EXPECT_EQ(old_cockpit_temperature(1, 0), reference);
    // 45.67 x |0.44 x 45.67| = 917.7
    EXPECT_NEAR(reference, 917.7, 0.05);
    // On the roof the outside value is what the HUD glides to.
    on_roof = 1;
    put_ship(0, 0, 0);
    nearstar_distance = 1;
    update_cockpit_readings();
    EXPECT_EQ(star_eclipse_fraction, 0);
    EXPECT_EQ(hud_temperature_target, reference);
    EXPECT_EQ(hud_pressure_target, 0);
    // In the cabin it is clamped to 40 and walked down to 38 at most.
    on_roof = 0;
    update_cockpit_readings();
    EXPECT_LE(hud_temperature_target, 38);
    EXPECT_GT(hud_temperature_target, 35.5);
    EXPECT_EQ(hud_pressure_target, 1);
}

TEST_F(readings_fixture, eclipse_is_zero_without_a_body_close_by)
{
    // Ten radii = 100 < its distance from the ship.
    add_planet(20000, PI, 10);
    update_cockpit_readings();
    EXPECT_EQ(star_eclipse_fraction, 0);
}

TEST_F(readings_fixture, a_large_body_centred_on_the_star_hides_it_all)
{
    // The body sits halfway between the ship and the star: d = 5000, B = 21
    // against a star of size 1.
    add_planet(5000, PI, 1000);
    nearstar_radius = 50;
    nearstar_rgb = {40, 40, 40};
    on_roof = 1;
    update_cockpit_readings();
    EXPECT_EQ(star_eclipse_fraction, 1);
    // t - (t + 273.15) = -273.15 is shown as a random value just above -269.
    const double u = first_unit_of_second(game_time);
    EXPECT_EQ(hud_temperature_target, static_cast<float>(u - 269));
    EXPECT_GE(hud_temperature_target, -269);
    EXPECT_LT(hud_temperature_target, -268);
    // No star light: the cabin light is the light term alone.
    EXPECT_EQ(cabin_light_uploaded, (std::array<int32_t, 3>{15, 31, 63}));
}

// A body placed at an offset from the nearstar (at the origin) at game
// time 0, through its orbit's radius and angle.
struct eclipse_body {
    double x, z, radius;
};

struct eclipse_row {
    const char* what;
    float star_radius;
    std::vector<eclipse_body> bodies;
    double eclipse;
};

TEST_F(readings_fixture, a_partial_eclipse_is_the_share_of_the_star_the_body_covers)
{
    // The ship 1000 before the star along z, looking at it: D = 1001; a
    // star of radius 572 looks 105 x 572 / 1001 = 60 across (S).
    // A body 200 aside and 700 ahead of the ship lies 210 x 200 / 700 = 60
    // pixels off the star's centre (r = S) at d = 728.0110 + 0.001, so
    // e = 1 - (r + S - B) / 2S = B / 120 with B = 105 R / d.
    const eclipse_row rows[] = {
        // R 400: B = 57.6914, e = 0.480762.
        {"partial", 572, {{200, -300, 400}}, 0.480762},
        // R 500: B = 72.11, held at 66: e = 0.55.
        {"a body larger than 66", 572, {{200, -300, 500}}, 0.55},
        // R 72: 720 is not more than 728.012: not looked at.
        {"beyond ten radii", 572, {{200, -300, 72}}, 0},
        // R 73: 730: B = 10.5287, e = 0.087739.
        {"within ten radii", 572, {{200, -300, 73}}, 0.087739},
        // The larger share of two, in either order.
        {"two bodies", 572, {{200, -300, 400}, {-200, -300, 73}}, 0.480762},
        {"two bodies the other way round", 572, {{-200, -300, 73}, {200, -300, 400}}, 0.480762},
        // Centred (r = 0) at d = 700.001: B = 59.9999; a star of radius
        // 800 (83.9 across) is held at 66: e = 1 - (66 - 60) / 132.
        {"a star larger than 66", 800, {{0, -300, 400}}, 0.954546},
        // A star of radius 4 (0.42 across) is taken as 1 across: a body of
        // R 95 at 50 aside and 700 ahead (r = 15, d = 701.7844, B =
        // 14.2138) hides 1 - (15 + 1 - 14.2138) / 2 = 0.106888 of it.
        {"a star smaller than 1", 4, {{50, -300, 95}}, 0.106888},
    };
    game_time = 0;
    put_ship(0, 0, -1000);
    nearstar_distance = 1001;
    on_roof = 1;
    for (const eclipse_row& r : rows) {
        SCOPED_TRACE(r.what);
        nearstar_radius = r.star_radius;
        nearstar_planet_count = nearstar_body_count = 0;
        for (const eclipse_body& b : r.bodies)
            add_planet(std::hypot(b.x, b.z), std::atan2(b.x, b.z), b.radius);
        update_cockpit_readings();
        // The camera is aimed at the star by a search of its own, to well
        // within a thousandth of the star's width here.
        EXPECT_NEAR(star_eclipse_fraction, r.eclipse, 0.001);
    }
}

struct exposure_row {
    const char* what;
    float pitch;
    double x, y, z;  // the ship from the star
    double distance;
    int32_t blue;
};

TEST_F(readings_fixture, the_star_ahead_of_the_heading_lights_the_cabin_more)
{
    // Only the star's blue light: b0 63, radius 10, no eclipse, the cabin
    // light off: blue = trunc(63 x 7 x 10 / (D - q)) = trunc(4410 / (D - q)).
    // q = dz cos p - dx sin p - |dy| / 2, within 0..D, then / 1.25.
    const exposure_row rows[] = {
        // Behind: q = 0: 4410 / 1000.
        {"behind", 0, 0, 0, -999, 1000, 4},
        // Ahead: q = 999 / 1.25 = 799.2: 4410 / 200.8 = 21.96.
        {"ahead", 0, 0, 0, 999, 1000, 21},
        // Below or above: q = (400 - 150) / 1.25 = 200: 4410 / 301 = 14.65.
        {"ahead and below", 0, 0, -300, 400, 501, 14},
        {"ahead and above", 0, 0, 300, 400, 501, 14},
        // Heading turned by 90: q = 600 / 1.25 = 480: 4410 / 521 = 8.46.
        {"ahead after a quarter turn", 90, -600, 0, 800, 1001, 8},
        {"behind after a quarter turn", 90, 600, 0, 800, 1001, 4},
        // Turned by 180: the star behind the ship is now ahead.
        {"ahead after a half turn", 180, 0, 0, -999, 1000, 21},
    };
    internal_light_level = 0;
    internal_light_switch = 0;
    nearstar_radius = 10;
    nearstar_rgb = {0, 0, 63};
    for (const exposure_row& r : rows) {
        SCOPED_TRACE(r.what);
        stardrifter_pitch = r.pitch;
        put_ship(r.x, r.y, r.z);
        nearstar_distance = r.distance;
        update_cockpit_readings();
        EXPECT_EQ(star_eclipse_fraction, 0);
        EXPECT_EQ(cabin_light_uploaded, (std::array<int32_t, 3>{0, 0, r.blue}));
    }
    stardrifter_pitch = 0;
}

TEST_F(readings_fixture, the_cabin_takes_the_heat_of_a_star_ahead_and_caps_it_at_40)
{
    // The old formula at D = 119: 90 - 39.27 - 44 = 6.73; 6.73 x 2.9612 =
    // 19.93, inside 14..32, so nothing is drawn before the heat.
    const float outside = old_formula_reference(119, 0);
    ASSERT_NEAR(outside, 19.93, 0.01);
    struct heat_row {
        const char* what;
        float star_radius;
        double z;       // the ship from the star
        double heat;    // 24 R / (D - q)
    };
    const heat_row rows[] = {
        // Behind: D - q = 119.
        {"behind, mild", 2, -118, 48 / 119.0},
        // Ahead: q = 118 / 1.25 = 94.4, D - q = 24.6.
        {"ahead, mild", 2, 118, 48 / 24.6},
        // 19.93 + 18.15 = 38.08: walked down from there.
        {"behind, above 38", 90, -118, 2160 / 119.0},
        // 19.93 + 40.34 = 60.27: held at 40, then walked down.
        {"behind, above 40", 200, -118, 4800 / 119.0},
        {"ahead, above 40", 20, 118, 480 / 24.6},
    };
    nearstar_distance = 119;
    for (const heat_row& r : rows) {
        SCOPED_TRACE(r.what);
        nearstar_radius = r.star_radius;
        put_ship(0, 0, r.z);
        update_cockpit_readings();
        float t = static_cast<float>(outside + r.heat);
        if (t > 40)
            t = 40;
        fast_srand(static_cast<uint32_t>(game_time / 2));
        while (t > 38)
            t = static_cast<float>(t - 2.5 * fast_random_unit());
        EXPECT_EQ(hud_temperature_target, t);
        EXPECT_EQ(hud_pressure_target, 1);
    }
}

TEST_F(readings_fixture, outside_temperature_follows_the_program_and_the_model)
{
    struct row {
        const char* program;
        build_temperature built;
        uint8_t model;
        bool old_formula;
    };
    const row rows[] = {
        {"kestro", build_temperature::chosen, 0, true},
        {"kestro", build_temperature::chosen, 1, false},
        {"kestro", build_temperature::chosen, 2, false},
        {"kestro-nf", build_temperature::new_model, 0, false},
        {"kestro-no", build_temperature::new_model, 0, false},
        {"kestro-of", build_temperature::old_model, 1, true},
        {"kestro-oo", build_temperature::old_model, 2, true},
    };
    on_roof = 1;
    nearstar_class = 0;
    nearstar_radius = 2;
    nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;
    // A star at the origin would be no star at all.
    nearstar_x = 1000;
    put_ship(1000, 0, -40);
    nearstar_distance = 41;
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.program << " model " << int(r.model));
        build_variant = {r.program, r.built, build_lander::chosen};
        temperature_model = r.model;
        nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;
        update_cockpit_readings();
        float expected;
        if (r.old_formula) {
            expected = old_formula_reference(41, 0);
        } else {
            nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;
            fast_srand(static_cast<uint32_t>(game_time / 2));
            expected = planet_temperature(41);
        }
        ASSERT_GE(expected, -269);
        EXPECT_EQ(hud_temperature_target, expected);
    }
}

TEST_F(readings_fixture, cabin_stays_between_14_and_32_before_the_heat_and_at_most_38_after)
{
    // No star heat at all with a radius of 0.
    nearstar_radius = 0;
    for (int k = 0; k < 400; ++k) {
        game_time = 2.0 * k;
        nearstar_distance = 1 + 2.5 * k;
        update_cockpit_readings();
        ASSERT_GE(hud_temperature_target, 14) << k;
        ASSERT_LE(hud_temperature_target, 32) << k;
    }
    // A heat of 24 x 30 / 20 = 36 or more pushes every start to the cap.
    nearstar_radius = 30;
    put_ship(0, 0, -19);
    for (int k = 0; k < 400; ++k) {
        game_time = 2.0 * k + 1;
        nearstar_distance = 20;
        update_cockpit_readings();
        ASSERT_LE(hud_temperature_target, 38) << k;
        ASSERT_GT(hud_temperature_target, 35.5) << k;
    }
}

TEST_F(readings_fixture, light_level_ramps_one_step_per_frame_within_0_and_63)
{
    struct row {
        uint8_t level;
        int8_t change;
        uint8_t after;
    };
    const row rows[] = {{10, 1, 11}, {10, -1, 9}, {63, 1, 63}, {0, -1, 0}, {40, 0, 40}};
    for (const row& r : rows) {
        internal_light_level = r.level;
        internal_light_switch = r.change;
        update_cockpit_readings();
        EXPECT_EQ(internal_light_level, r.after) << int(r.level) << " " << int(r.change);
    }
}

TEST_F(readings_fixture, light_colour_table)
{
    struct row {
        const char* what;
        uint8_t off;
        int32_t clock;
        uint8_t level;
        std::array<uint8_t, 3> rgb;
        double distance;
        uint16_t star_class;
        int16_t rotation;
        int8_t help;
        std::array<int32_t, 3> colour;
    };
    const row rows[] = {
        // Systems on: L / 4, L / 2, L.
        {"on, no star light", 0, 0, 40, {0, 0, 0}, 10001, 3, 180, 0, {10, 20, 40}},
        {"on, full light", 0, 0, 63, {0, 0, 0}, 10001, 3, 180, 0, {15, 31, 63}},
        // Off: L + 30 - c, half, quarter; red capped at r0 + 16, green at
        // g0 + 32.
        {"off at c 0", 1, 0, 40, {0, 0, 0}, 10001, 3, 180, 0, {16, 32, 17}},
        {"off at c 29", 1, 29, 40, {0, 0, 0}, 10001, 3, 180, 0, {16, 20, 10}},
        {"off at c 29, dark", 1, 29, 0, {0, 0, 0}, 10001, 3, 180, 0, {1, 0, 0}},
        // Star light at D - q = 100, radius 1: base(15) = 0.15, base(7) = 0.07.
        {"star light", 0, 0, 40, {40, 20, 10}, 100, 3, 180, 0, {16, 21, 40}},
        // At D = 2 the star terms pass every cap.
        {"caps", 0, 0, 63, {10, 5, 30}, 2, 3, 180, 0, {26, 37, 63}},
        // A pulsar facing: times 5, then 63 at most.
        {"pulsar flash", 0, 0, 8, {0, 0, 0}, 10001, 11, 89, 0, {10, 20, 40}},
        {"pulsar flash capped", 0, 0, 63, {0, 0, 0}, 10001, 11, 0, 0, {63, 63, 63}},
        {"pulsar turned away", 0, 0, 8, {0, 0, 0}, 10001, 11, 90, 0, {2, 4, 8}},
        {"not a pulsar", 0, 0, 8, {0, 0, 0}, 10001, 10, 0, 0, {2, 4, 8}},
        // The beacon adds 8 per step of help_signal, past 63.
        {"beacon 4", 0, 0, 63, {0, 0, 0}, 10001, 3, 180, 4, {47, 63, 95}},
        {"beacon 1", 0, 0, 8, {0, 0, 0}, 10001, 3, 180, 1, {10, 12, 16}},
        {"beacon idle at 63", 0, 0, 8, {0, 0, 0}, 10001, 3, 180, 63, {2, 4, 8}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        headless_reset();
        headless_advance_ticks(r.clock);
        systems_off = r.off;
        internal_light_level = r.level;
        nearstar_rgb = r.rgb;
        // The star straight behind the heading: q = 0, so D - q = D.
        put_ship(0, 0, -(r.distance - 1));
        nearstar_distance = r.distance;
        nearstar_class = r.star_class;
        nearstar_rotation = r.rotation;
        help_signal = r.help;
        update_cockpit_readings();
        EXPECT_EQ(cabin_light_uploaded, r.colour);
    }
}

TEST_F(readings_fixture, star_light_is_worked_left_to_right_at_an_exact_step)
{
    // R 0.25 at D - q = 5.25 with the cabin light off: red 7 x 15 x 0.25 /
    // 5.25 = 5 exactly, green 3 x 7 x 0.25 / 5.25 = 1, blue 9 x 7 x 0.25 /
    // 5.25 = 3. The products f x R come first (3.75, 1.75, exact), the
    // divisions then land on 5/7 and 1/3 rounded up, and the last
    // multiplication rounds back onto the whole step.
    internal_light_level = 0;
    nearstar_radius = 0.25f;
    nearstar_rgb = {7, 3, 9};
    put_ship(0, 0, -4.25);
    nearstar_distance = 5.25;
    update_cockpit_readings();
    EXPECT_EQ(star_eclipse_fraction, 0);
    EXPECT_EQ(cabin_light_uploaded, (std::array<int32_t, 3>{5, 1, 3}));
}

TEST_F(readings_fixture, cabin_palette_is_uploaded_only_when_the_colour_changes)
{
    const size_t before = headless_dac_uploads().size();
    update_cockpit_readings();
    ASSERT_EQ(headless_dac_uploads().size(), before + 1);
    // Entries 0..63 are the grey ramp scaled by 15/63, 31/63, 63/63.
    const auto& dac = headless_dac_uploads().back();
    EXPECT_EQ(dac[3 * 42 + 0], 42 * 15 / 63);
    EXPECT_EQ(dac[3 * 42 + 1], 42 * 31 / 63);
    EXPECT_EQ(dac[3 * 42 + 2], 42);
    update_cockpit_readings();
    EXPECT_EQ(headless_dac_uploads().size(), before + 1);
    internal_light_level = 20;
    update_cockpit_readings();
    EXPECT_EQ(headless_dac_uploads().size(), before + 2);
}

TEST_F(readings_fixture, pulse_follows_exertion_and_two_draws_of_the_second)
{
    exertion = 0.5f;
    game_time = 777.5;
    show_pulse();
    const float exerted = static_cast<float>(0.5 * 0.9977);
    EXPECT_EQ(exertion, exerted);
    fast_srand(388);
    const double up = fast_random_unit();
    const double down = fast_random_unit();
    EXPECT_EQ(hud_pulse_target, static_cast<float>((1 + static_cast<double>(exerted)) * 118 + 8 * up - 8 * down));
    EXPECT_NEAR(hud_pulse_target, 176.86, 8.01);
}

TEST_F(readings_fixture, speed_is_sampled_every_two_game_seconds)
{
    speed_sample_seconds = 0;
    speed_dyams = speed_km = speed_c = speed_warp = -1;
    put_ship(0, 0, 0);
    note_speed_sample();
    put_ship(20000, 0, 0);
    add_seconds_to_speed_statistics(1);
    update_speed_statistics();
    EXPECT_EQ(speed_dyams, -1);
    add_seconds_to_speed_statistics(1);
    update_speed_statistics();
    // One light year (20000) in two seconds.
    EXPECT_EQ(speed_dyams, 10000);
    EXPECT_EQ(speed_km, 20000 * 946073.04725808 / 2);
    EXPECT_DOUBLE_EQ(speed_c, 31557600.0 / 2);
    // The cube root of 15778800.
    EXPECT_NEAR(speed_warp, 250.817590, 1e-6);
    EXPECT_EQ(speed_sample_seconds, 0);
    EXPECT_EQ(speed_sample_x, 20000);
    // At rest the next sample shows 0, and warp 0.
    add_seconds_to_speed_statistics(3);
    update_speed_statistics();
    EXPECT_EQ(speed_dyams, 0);
    EXPECT_EQ(speed_c, 0);
    EXPECT_EQ(speed_warp, 0);
}

TEST_F(readings_fixture, the_seconds_between_samples_stop_at_the_counts_ends)
{
    // A host suspended for ten hours: 36000 seconds arrive in one frame.
    // Wrapped in 16 bits they would be -29536 and no sample would be taken
    // for eight game hours.
    speed_sample_seconds = 0;
    speed_dyams = -1;
    put_ship(0, 0, 0);
    note_speed_sample();
    put_ship(65534, 0, 0);
    add_seconds_to_speed_statistics(36000);
    EXPECT_EQ(speed_sample_seconds, 32767);
    add_seconds_to_speed_statistics(1);
    EXPECT_EQ(speed_sample_seconds, 32767);
    update_speed_statistics();
    EXPECT_EQ(speed_dyams, 2);  // 65534 over 32767 seconds
    EXPECT_EQ(speed_sample_seconds, 0);
    // A clock set back by as much stops at the other end.
    add_seconds_to_speed_statistics(-36000);
    EXPECT_EQ(speed_sample_seconds, -32768);
    add_seconds_to_speed_statistics(INT64_MAX);
    EXPECT_EQ(speed_sample_seconds, 32767);
}

TEST_F(readings_fixture, light_year_scale_joins_its_three_pieces)
{
    // Both pieces meet at the joint: 0.002 x 0.05 = (0.1108888 - 0.1088888) x 0.05.
    EXPECT_NEAR(light_year_scale(1000), 0.0001, 1e-13);
    EXPECT_NEAR(light_year_scale(10000), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(light_year_scale(30000), 1.5);
    // Just below the first joint the slope is 0.002.
    EXPECT_DOUBLE_EQ(light_year_scale(999), 0.002 * 0.00005 * 999);
    // Inside the middle piece: L = 0.25.
    EXPECT_NEAR(light_year_scale(5000), (2.21777777777778 * 0.25 - 0.108888888889) * 0.25, 1e-15);
}

} // namespace
