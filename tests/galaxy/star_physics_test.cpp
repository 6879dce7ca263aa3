// Star masses and temperatures, and the three temperature models.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/random.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy_state.h"

namespace {

class star_physics : public ::testing::Test {
  protected:
    void SetUp() override { reset_galaxy_state(); }
};

void expect_close(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-12 + 1e-12) << what;
}

// Worked out from density x 4/3 pi r^3 / 1000 (density as a 32-bit float),
// mass / (r x 3.8e-5) (x 0.0022 for class 6) and slope x mass + offset.
struct star_case {
    uint16_t star_class;
    float radius;
    double mass, old_temperature, new_temperature;
};
const star_case star_cases[] = {
    {0, 5.0f, 0.9875073102527571, 5197.406896067142, 5510.452076111783},
    {3, 20.0f, 1.6755161068816915, 2204.6264564232783, 1998.4158971787017},
    {6, 3.0f, 1.0518052419934676, 20.29799589811955, 605.1805241993468},
    {11, 0.25f, 0.9817477042468102, 103341.86360492739, 23659.174619702913},
};

TEST_F(star_physics, mass_and_surface_temperature_per_class_and_model)
{
    for (const star_case& c : star_cases) {
        std::string what = "class " + std::to_string(c.star_class);
        expect_close(star_mass(c.star_class, c.radius, 0), c.mass, what.c_str());
        temperature_model = TEMPERATURE_MODEL_OLD;
        expect_close(star_surface_temperature(c.star_class, c.radius, c.mass), c.old_temperature, what.c_str());
        temperature_model = TEMPERATURE_MODEL_NEW;
        expect_close(star_surface_temperature(c.star_class, c.radius, c.mass), c.new_temperature, what.c_str());
        temperature_model = TEMPERATURE_MODEL_SIMPLE;
        expect_close(star_surface_temperature(c.star_class, c.radius, c.mass), c.new_temperature, what.c_str());
    }
}

TEST_F(star_physics, fixed_programs_ignore_the_players_choice)
{
    const star_case& c = star_cases[0];
    for (uint8_t choice : {TEMPERATURE_MODEL_OLD, TEMPERATURE_MODEL_NEW, TEMPERATURE_MODEL_SIMPLE}) {
        temperature_model = choice;
        build_variant = {"kestro-nf", build_temperature::new_model, build_lander::flying};
        expect_close(star_surface_temperature(0, c.radius, c.mass), c.new_temperature, "kestro-nf");
        build_variant = {"kestro-no", build_temperature::new_model, build_lander::original};
        expect_close(star_surface_temperature(0, c.radius, c.mass), c.new_temperature, "kestro-no");
        build_variant = {"kestro-of", build_temperature::old_model, build_lander::flying};
        expect_close(star_surface_temperature(0, c.radius, c.mass), c.old_temperature, "kestro-of");
        build_variant = {"kestro-oo", build_temperature::old_model, build_lander::original};
        expect_close(star_surface_temperature(0, c.radius, c.mass), c.old_temperature, "kestro-oo");
    }
}

TEST_F(star_physics, multiple_and_young_stars_vary_their_mass_by_the_seeds_sign)
{
    // A non-negative remainder seeds an odd square below 2^32: its low three
    // bits are 001, so the mask draw is 1 and the mass is divided by u + 1.
    // A negative one squares to hi = -2q, lo = q^2, whose byte sum ends in
    // 111: the draw is 5 and the mass stays.
    double base = 1 * (0.0041887902047863905 * 8);
    for (uint16_t cls : {uint16_t(8), uint16_t(9)}) {
        expect_close(star_mass(cls, 2.0f, 0), base / (144 * 3.0518e-05 + 1), "seed 0: u = 144 / 32768");
        expect_close(star_mass(cls, 2.0f, 12345.7), base / (0.430578462 + 1), "seed 12345");
        expect_close(star_mass(cls, 2.0f, -1), base, "seed -1 keeps the mass");
        uint32_t after_one_draw = fast_random_seed;
        fast_srand(0xFFFFFFFF);
        fast_random(5);
        EXPECT_EQ(after_one_draw, fast_random_seed) << "u is not drawn when the mass stays";
        // 32000 folds back to 0.
        expect_close(star_mass(cls, 2.0f, 32000), base / (144 * 3.0518e-05 + 1), "seed 32000");
    }
}

TEST_F(star_physics, other_classes_leave_the_fast_generator_alone)
{
    for (uint16_t cls = 0; cls < STAR_CLASS_COUNT; ++cls) {
        if (cls == 8 || cls == 9)
            continue;
        fast_random_seed = 123456789;
        star_mass(cls, 3.0f, -777);
        EXPECT_EQ(fast_random_seed, 123456789u) << cls;
    }
}

TEST_F(star_physics, luminosity_goes_with_area_and_the_fourth_power)
{
    star_luminosity(5, 5510.452076111783);
    expect_close(nearstar_luminosity_cache, 1.5860493173944218e+17, "class 0, radius 5");
    star_luminosity(1, -273.15);
    EXPECT_EQ(nearstar_luminosity_cache, 0);
}

// A yellow star of radius 5, entered (nearstar_x not 0), with no bodies.
void enter_yellow_star()
{
    nearstar_x = 100, nearstar_y = 0, nearstar_z = 0;
    nearstar_class = 0;
    nearstar_radius = 5;
    nearstar_planet_count = nearstar_body_count = 0;
}

TEST_F(star_physics, planet_temperature_under_each_model)
{
    enter_yellow_star();
    struct {
        double d, old_model, new_model;
    } cases[] = {
        {100, 134.56000000000003, 1044.7107398765656},
        {1000, -784.0, -259.9713926012343},
        {10000, -2.0249856e7, -273.0182139260123},
        {16 / 0.044, 0, -273.15 + 1.5860493173944218e+17 / ((16 / 0.044) * (16 / 0.044)) * 8.30907794242843e-11},
    };
    // (16 - 440)^2 negated for 10000.
    cases[2].old_model = -(424.0 * 424.0);
    for (const auto& c : cases) {
        temperature_model = TEMPERATURE_MODEL_OLD;
        EXPECT_NEAR(planet_temperature(c.d), c.old_model, 1e-9) << c.d;
        temperature_model = TEMPERATURE_MODEL_NEW;
        nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;
        EXPECT_NEAR(planet_temperature(c.d), c.new_model, std::fabs(c.new_model) * 1e-12) << c.d;
        temperature_model = TEMPERATURE_MODEL_SIMPLE;
        EXPECT_EQ(planet_temperature(c.d), 0) << c.d;
    }
}

TEST_F(star_physics, eclipses_dim_both_models)
{
    enter_yellow_star();
    star_eclipse_fraction = 0.5;
    temperature_model = TEMPERATURE_MODEL_OLD;
    // 134.56 - (134.56 + 273.15) * 0.5
    EXPECT_NEAR(planet_temperature(100), -69.295, 1e-9);
    temperature_model = TEMPERATURE_MODEL_NEW;
    EXPECT_NEAR(planet_temperature(100), (1044.7107398765656 + 273.15) / 2 - 273.15, 1e-9);
}

TEST_F(star_physics, no_star_system_reads_minus_280_in_every_model_and_program)
{
    nearstar_x = 0;
    for (uint8_t model : {TEMPERATURE_MODEL_OLD, TEMPERATURE_MODEL_NEW, TEMPERATURE_MODEL_SIMPLE}) {
        temperature_model = model;
        EXPECT_EQ(planet_temperature(100), NO_STAR_TEMPERATURE);
    }
    build_variant = {"kestro-of", build_temperature::old_model, build_lander::flying};
    EXPECT_EQ(planet_temperature(100), NO_STAR_TEMPERATURE);
}

TEST_F(star_physics, fixed_programs_run_their_own_planet_formula)
{
    enter_yellow_star();
    temperature_model = TEMPERATURE_MODEL_SIMPLE;
    build_variant = {"kestro-oo", build_temperature::old_model, build_lander::original};
    EXPECT_NEAR(planet_temperature(100), 134.56, 1e-9);
    build_variant = {"kestro-no", build_temperature::new_model, build_lander::original};
    EXPECT_NEAR(planet_temperature(100), 1044.7107398765656, 1e-9);
}

TEST_F(star_physics, the_reading_reseeds_the_fast_generator_from_game_time)
{
    enter_yellow_star();
    game_time = 1001.9;
    planet_temperature(100);
    EXPECT_EQ(fast_random_seed, 500u | 3u);
    game_time = 1000;
    planet_temperature(100);
    EXPECT_EQ(fast_random_seed, 500u | 3u) << "the same for two seconds";
}

TEST_F(star_physics, nearstar_values_are_computed_once_per_system)
{
    enter_yellow_star();
    planet_temperature(1000);
    EXPECT_NEAR(nearstar_mass_cache, 0.9875073102527571, 1e-12);
    EXPECT_NEAR(nearstar_temperature_cache, 5510.452076111783, 1e-9);
    nearstar_temperature_cache = 6000; // a cached value is not recomputed
    EXPECT_NEAR(planet_temperature(1000), -259.9713926012343, 1e-9);
}

// A companion star (type 10) as body 0 straight ahead of the ship, and a
// large planet as body 1 that can be moved into its line of sight.
class companion_flux : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_galaxy_state();
        enter_yellow_star();
        nearstar_planet_count = nearstar_body_count = 2;
        nearstar_orbit_mass = 1;
        game_time = 0; // bodies sit at star + (0, 0, orbit radius)
        for (int k = 0; k < 2; ++k) {
            body_parent[k] = -1;
            body_orbit_tilt[k] = 0, body_orbit_angle[k] = 0, body_orbit_squash[k] = 1;
        }
        body_type[0] = PLANET_TYPE_COMPANION_STAR;
        body_radius[0] = 2;
        body_orbit_radius[0] = 10000;
        body_type[1] = 4;
        body_radius[1] = 50;
        stardrifter_x = 100, stardrifter_y = 0, stardrifter_z = 1000;
    }

    // The companion's own flux at distance D, as a class-8 star of radius 2
    // whose seed is its orbit radius (10000: divided by u + 1).
    double companion_alone()
    {
        double D = 10000 - 1000;
        double m = star_mass(8, 2.0f, 10000);
        double T = star_surface_temperature(8, 2.0f, m);
        double L = 5.67 * 2 * 2 * std::pow(T + 273.15, 4);
        return L / (D * D) * 8.30907794242843e-11;
    }
    double nearstar_alone(double d)
    {
        return 1.5860493173944218e+17 / (d * d) * 8.30907794242843e-11;
    }
};

TEST_F(companion_flux, adds_the_companions_light)
{
    body_orbit_radius[1] = -5000; // far behind the ship
    double expected = nearstar_alone(1000) + companion_alone() - 273.15;
    EXPECT_NEAR(planet_temperature_new_model(1000), expected, std::fabs(expected) * 1e-9);
    EXPECT_NEAR(nearstar_luminosity_cache, 1.5860493173944218e+17, 1e3) << "the nearstar's put back";
}

TEST_F(companion_flux, a_near_body_in_front_hides_it)
{
    body_orbit_radius[1] = 1200; // 200 ahead, within ten of its radii
    double expected = nearstar_alone(1000) - 273.15;
    EXPECT_NEAR(planet_temperature_new_model(1000), expected, std::fabs(expected) * 1e-9);
}

TEST_F(companion_flux, a_body_behind_the_ship_hides_nothing)
{
    body_orbit_radius[1] = 800; // 200 behind, within ten radii
    double expected = nearstar_alone(1000) + companion_alone() - 273.15;
    EXPECT_NEAR(planet_temperature_new_model(1000), expected, std::fabs(expected) * 1e-9);
}

TEST_F(companion_flux, substellar_bodies_shine_as_brown_dwarfs)
{
    body_type[0] = 9;
    body_orbit_radius[1] = -5000;
    double D = 9000;
    double m = 3.1f * (0.0041887902047863905 * 8);
    double T = 8250 * m + 892;
    double L = 5.67 * 4 * std::pow(T + 273.15, 4);
    double expected = nearstar_alone(1000) + L / (D * D) * 8.30907794242843e-11 - 273.15;
    EXPECT_NEAR(planet_temperature_new_model(1000), expected, std::fabs(expected) * 1e-9);
}

} // namespace
