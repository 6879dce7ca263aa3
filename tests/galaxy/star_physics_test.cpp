// Star masses and temperatures, and the three temperature models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/random.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy_state.h"

namespace {

class star_physics : public ::testing::Test {
  protected:
    void SetUp() override { reset_galaxy_state(); }
};

// Masses and temperatures come back as 32-bit floats: the double worked out
// by hand, rounded once.
void expect_close(float actual, double expected, const char* what)
{
    EXPECT_EQ(actual, static_cast<float>(expected)) << what;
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
        EXPECT_FLOAT_EQ(star_mass(cls, 2.0f, 12345.7), static_cast<float>(base / (0.430578462 + 1))) << "seed 12345";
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
    EXPECT_NEAR(nearstar_luminosity_cache, 1.5860493173944218e+17, 1e3) << "class 0, radius 5";
    star_luminosity(1, -273.15);
    EXPECT_EQ(nearstar_luminosity_cache, 0);
}

// The new model at distance d from the yellow star below, read once more
// from the rules: its mass and temperature pass through 32-bit floats
// before the luminosity is formed.
double yellow_star_luminosity()
{
    float mass = static_cast<float>(1.886f * (0.0041887902047863905 * 5 * 5 * 5));
    float temperature = static_cast<float>(284 * static_cast<double>(mass) + 5230);
    double kelvin = temperature + 273.15;
    return 5.67 * 5 * 5 * kelvin * kelvin * kelvin * kelvin;
}

double yellow_star_flux(double d) { return yellow_star_luminosity() / (d * d) * 8.30907794242843e-11; }

float yellow_star_new_model(double d, double eclipse)
{
    double flux = yellow_star_flux(d);
    flux = flux - flux * eclipse;
    return static_cast<float>(flux - 273.15);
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
    // Old model: (16 - 0.044 d) * |16 - 0.044 d|, as a 32-bit float.
    struct {
        double d, old_model;
    } cases[] = {
        {100, 11.6 * 11.6},
        {1000, -28.0 * 28.0},
        {10000, -424.0 * 424.0},
    };
    for (const auto& c : cases) {
        temperature_model = TEMPERATURE_MODEL_OLD;
        EXPECT_EQ(planet_temperature(c.d), static_cast<float>(c.old_model)) << c.d;
        temperature_model = TEMPERATURE_MODEL_NEW;
        nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;
        EXPECT_EQ(planet_temperature(c.d), yellow_star_new_model(c.d, 0)) << c.d;
        temperature_model = TEMPERATURE_MODEL_SIMPLE;
        EXPECT_EQ(planet_temperature(c.d), 0) << c.d;
    }
    temperature_model = TEMPERATURE_MODEL_OLD;
    EXPECT_NEAR(planet_temperature(16 / 0.044), 0, 1e-9) << "freezing point of the old model";
    // Worked out on paper: mass 0.98750728 (as a float), surface
    // temperature 5510.4521484375, luminosity 1.58604940e17.
    temperature_model = TEMPERATURE_MODEL_NEW;
    EXPECT_EQ(planet_temperature(100), 1044.7108154296875f);
    EXPECT_EQ(nearstar_temperature_cache, 5510.4521484375);
}

TEST_F(star_physics, eclipses_dim_both_models)
{
    enter_yellow_star();
    star_eclipse_fraction = 0.5;
    temperature_model = TEMPERATURE_MODEL_OLD;
    // 134.56 - (134.56 + 273.15) * 0.5
    EXPECT_EQ(planet_temperature(100), static_cast<float>(134.56 - (134.56 + 273.15) * 0.5));
    temperature_model = TEMPERATURE_MODEL_NEW;
    EXPECT_EQ(planet_temperature(100), yellow_star_new_model(100, 0.5));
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
    EXPECT_EQ(planet_temperature(100), static_cast<float>(11.6 * 11.6));
    build_variant = {"kestro-no", build_temperature::new_model, build_lander::original};
    EXPECT_EQ(planet_temperature(100), yellow_star_new_model(100, 0));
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
    EXPECT_EQ(nearstar_mass_cache, static_cast<float>(0.9875073102527571));
    EXPECT_EQ(nearstar_temperature_cache, static_cast<float>(284 * nearstar_mass_cache + 5230));
    double luminosity = nearstar_luminosity_cache;
    nearstar_temperature_cache = 6000; // a cached value is not recomputed
    EXPECT_EQ(planet_temperature(1000), yellow_star_new_model(1000, 0));
    EXPECT_EQ(nearstar_luminosity_cache, luminosity);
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
    // whose seed is its orbit radius. fast_srand(10000) starts at 10003;
    // 10003^2 = 100060009 ends in binary 001, so the mask draw is 1 (divide
    // by u + 1); the seed becomes 100070012, whose square 0x2393AFC3FEAC10
    // gives lo 0xC3FEAC10 with 0xAF added to its low byte: u = 0x2CBF.
    double companion_alone() { return companion_alone(2, 10000 - 1000); }
    static double companion_alone(double r, double D)
    {
        double u = 0x2CBF * 3.0518e-05;
        float m = static_cast<float>(1.0f * (0.0041887902047863905 * r * r * r) / (u + 1));
        float T = static_cast<float>(1229 * static_cast<double>(m) + 2350);
        double L = 5.67 * r * r * std::pow(T + 273.15, 4);
        return L / (D * D) * 8.30907794242843e-11;
    }
    double nearstar_alone(double d) { return yellow_star_flux(d); }
    void expect_reading(double flux)
    {
        EXPECT_EQ(planet_temperature_new_model(1000), static_cast<float>(flux - 273.15));
    }
};

TEST_F(companion_flux, adds_the_companions_light)
{
    body_orbit_radius[1] = -5000; // far behind the ship
    expect_reading(nearstar_alone(1000) + companion_alone());
    EXPECT_EQ(nearstar_luminosity_cache, yellow_star_luminosity()) << "the nearstar's put back";
}

TEST_F(companion_flux, a_near_body_in_front_hides_it)
{
    body_orbit_radius[1] = 1200; // 200 ahead, within ten of its radii
    expect_reading(nearstar_alone(1000));
}

TEST_F(companion_flux, a_body_behind_the_ship_hides_nothing)
{
    body_orbit_radius[1] = 800; // 200 behind, within ten radii
    expect_reading(nearstar_alone(1000) + companion_alone());
}

TEST_F(companion_flux, a_partial_eclipse_takes_its_share_with_the_apparent_size_held_to_1_through_66)
{
    // The companion (radius 20) straight ahead on the z axis, so that the
    // aim at it is exact; the occluder (body 1) near the line of sight.
    // Apparent sizes: s = 105 x 20 / D held to 1..66, o = 105 x r / E;
    // the occluder's offset on screen is 210 x its sideways distance over
    // its distance ahead; v = (sep + s - o) / 2s.
    struct {
        const char* what;
        double ship_z;                        // the ship on the axis
        double occluder_radius, orbit, angle; // body 1
    } cases[] = {
        // D = 9000: s = 0.23, raised to 1; the occluder about 25 to the
        // side and 200 ahead: sep 26.2, o 26.0, v about 0.6.
        {"raised to 1", 1000, 50, 1200.26, 0.020832},
        // D = 30: s = 70, held to 66; the occluder 20 ahead on the axis:
        // o = 26.25, v = (66 - 26.25) / 132 = 0.301 (0.3125 unheld).
        {"held to 66", 9970, 5, 9990, 0},
    };
    projection_distance = 210;
    update_projection_scale();
    for (const auto& c : cases) {
        body_radius[0] = 20;
        body_radius[1] = static_cast<float>(c.occluder_radius);
        body_orbit_radius[1] = c.orbit;
        body_orbit_angle[1] = c.angle;
        stardrifter_z = c.ship_z;
        stardrifter_x = nearstar_x;
        body_position(1);
        const double dx = body_pos_x - stardrifter_x, dz = body_pos_z - stardrifter_z;
        const double E = std::sqrt(dx * dx + dz * dz) + 0.001;
        const double D = 10000 - c.ship_z;
        const double s = std::min(66.0, std::max(1.0, 105 * 20 / D));
        const double o = std::min(66.0, 105 * c.occluder_radius / E);
        const double sep = 210 * std::fabs(dx) / dz;
        const double v = (sep + s - o) / (2 * s);
        ASSERT_GT(v, 0.2) << c.what;
        ASSERT_LT(v, 0.8) << c.what;
        // The aim lands on its search grid within a millionth of a radian,
        // which moves sep by a few ten-thousandths of a pixel.
        const double expected = nearstar_alone(1000) + companion_alone(20, D) * v - 273.15;
        EXPECT_NEAR(planet_temperature_new_model(1000), expected, companion_alone(20, D) * 1e-3) << c.what;
    }
}

TEST_F(companion_flux, the_occluders_apparent_size_is_held_to_66)
{
    // The companion (radius 20) 70 straight ahead: s = 105 x 20 / 70 = 30.
    // A wide occluder (radius 100) seen 60 pixels off the line of sight
    // (sideways / ahead = 60 / 210) at distance E from the ship. At E =
    // 131.25 its size 105 x 100 / E is 80, held to 66: v = (60 + 30 - 66) /
    // 60 = 0.4 (unheld it would be 40 / 60 less: 0.1667). At E = 161.538
    // it is 65, just below the hold: v = (60 + 30 - 65) / 60 = 0.4167.
    struct {
        const char* what;
        double distance, size_unheld, v;
    } cases[] = {
        {"held", 131.25, 80, 0.4},
        {"just below", 105 * 100 / 65.0, 65, 25 / 60.0},
    };
    projection_distance = 210;
    update_projection_scale();
    const double ship_z = 9930, D = 70;
    for (const auto& c : cases) {
        body_radius[0] = 20;
        body_radius[1] = 100;
        // The occluder at the ship + (2, 0, 7) x E / sqrt(53), as a point
        // of its orbit round the star (100, 0, 0).
        const double along = (c.distance - 0.001) / std::sqrt(53.0);
        const double sideways = 2 * along, ahead = ship_z + 7 * along;
        body_orbit_radius[1] = std::hypot(sideways, ahead);
        body_orbit_angle[1] = std::atan2(sideways, ahead);
        stardrifter_x = nearstar_x;
        stardrifter_z = ship_z;
        body_position(1);
        const double dx = body_pos_x - stardrifter_x, dz = body_pos_z - stardrifter_z;
        ASSERT_NEAR(std::hypot(dx, dz) + 0.001, c.distance, 1e-9) << c.what;
        ASSERT_NEAR(105 * 100 / c.distance, c.size_unheld, 1e-9) << c.what;
        ASSERT_NEAR(210 * dx / dz, 60, 1e-9) << c.what;
        // The aim lands on its search grid within a millionth of a radian:
        // v moves by well under a thousandth.
        const double expected = nearstar_alone(1000) + companion_alone(20, D) * c.v - 273.15;
        EXPECT_NEAR(planet_temperature_new_model(1000), expected, companion_alone(20, D) * 1e-3) << c.what;
    }
}

TEST_F(companion_flux, substellar_bodies_shine_as_brown_dwarfs)
{
    body_type[0] = 9;
    body_orbit_radius[1] = -5000;
    double D = 9000;
    float m = static_cast<float>(3.1f * (0.0041887902047863905 * 8));
    float T = static_cast<float>(8250 * static_cast<double>(m) + 892);
    double L = 5.67 * 4 * std::pow(T + 273.15, 4);
    expect_reading(nearstar_alone(1000) + L / (D * D) * 8.30907794242843e-11);
}

} // namespace
