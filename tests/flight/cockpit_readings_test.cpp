// The cockpit readings: eclipse, outside and cabin temperature, pressure,
// the cabin light's level and colour with its uploads, the pulse and the
// speed samples, each against values worked out from the rules by hand.
#include <gtest/gtest.h>

#include <cmath>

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
