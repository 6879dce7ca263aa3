/*
 * Computes star masses, surface temperatures and luminosities from per-class tables, and the
 * temperature at a distance d from the nearstar. The nearstar's mass, temperature and luminosity
 * live in nearstar_*_cache values, where -1 means not yet known; fill_nearstar_caches computes
 * whichever is missing. planet_temperature_new_model then adds the flux of every companion star
 * and substellar body, each dimmed by nearer bodies that cover its disc. star_mass and
 * planet_temperature reseed the fast generator, so the order of calls changes later fast draws.
 */
#include "galaxy/star_physics.h"

#include <cmath>

#include "engine/build_variant.h"
#include "engine/camera.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "galaxy/orbits.h"
#include "galaxy/star_system.h"

double star_eclipse_fraction = 0;
double nearstar_distance = 0;

// Indexed by the class index c. Density times the cubed-radius term in star_mass gives the mass,
// so a class 2 (8000.4) or class 11 (15000) star is thousands of times heavier than a class 0 star
// of the same radius.
const std::array<float, STAR_CLASS_COUNT> star_density_by_class = {1.886f, 0.21f, 8000.4f, 0.05f, 1.25f, 3.1f,
                                                                   9.3f,   48,    1,       1,     0.07f, 15000};
// Under the new model the surface temperature is slope times mass plus offset; for example, class
// 0 with mass 1 gives 284 + 5230 = 5514.
const std::array<int16_t, STAR_CLASS_COUNT> star_temperature_slope = {284, 220,  761, 273, 81,   8250,
                                                                      100, 6522, 1229, 844, 1222, 1908};
const std::array<int16_t, STAR_CLASS_COUNT> star_temperature_offset = {5230, 2290, 6811, 1541, 0,    892,
                                                                       500,  -491, 2350, 988,  -8674, 21786};

// Turns luminosity over distance squared into degrees above absolute zero.
static constexpr double FLUX_SCALE = 8.30907794242843e-11;
// A companion star counts as a class-8 star, a substellar body as class 5.
static constexpr uint16_t COMPANION_STAR_CLASS = 8;
static constexpr uint16_t SUBSTELLAR_CLASS = 5;

// A build that fixes a model ignores the stored choice. When the choice is left open, a stored
// value above TEMPERATURE_MODEL_SIMPLE falls back to the new model.
uint8_t active_temperature_model()
{
    switch (build_variant.temperature) {
    case build_temperature::new_model:
        return TEMPERATURE_MODEL_NEW;
    case build_temperature::old_model:
        return TEMPERATURE_MODEL_OLD;
    case build_temperature::chosen:
        break;
    }
    return temperature_model <= TEMPERATURE_MODEL_SIMPLE ? temperature_model : TEMPERATURE_MODEL_NEW;
}

float star_mass(uint16_t star_class, float radius, double seed)
{
    uint16_t c = star_class_index(star_class);
    double r = radius;
    double mass = star_density_by_class[c] * (0.0041887902047863905 * r * r * r);
    // Only classes 8 and 9 draw. The seed is truncated and reduced mod 32000, so the same star
    // always gets the same factor. For example, k = 0 with u = 0.5 divides the mass by 3.5.
    if (c == 8 || c == 9) {
        // Multiple systems and young stars vary in mass: lighter, or up to
        // fifty-one times heavier.
        fast_srand(static_cast<uint32_t>(trunc_to<int32_t>(seed) % 32000));
        uint32_t k = fast_random(5);
        if (k != 5) {
            double u = fast_random_unit();
            if (k == 0)
                mass = mass / (5 * u + 1);
            else if (k == 1)
                mass = mass / (u + 1);
            else
                mass = mass * (50 * u + 1);
        }
    }
    return static_cast<float>(mass);
}

float star_surface_temperature(uint16_t star_class, float radius, double mass)
{
    uint16_t c = star_class_index(star_class);
    if (active_temperature_model() == TEMPERATURE_MODEL_OLD) {
        // For example, mass 1 and radius 1 give about 26316.
        double t = mass / (radius * 3.8e-5);
        // Dead grey giants barely glow.
        if (c == 6)
            t *= 0.0022;
        return static_cast<float>(t);
    }
    return static_cast<float>(star_temperature_slope[c] * mass + star_temperature_offset[c]);
}

void star_luminosity(double radius, double temperature)
{
    // The result goes only into nearstar_luminosity_cache. body_flux reads it from there, which is
    // why its caller restores the nearstar's value afterwards.
    double kelvin = temperature + 273.15;
    nearstar_luminosity_cache = 5.67 * radius * radius * (kelvin * kelvin * kelvin * kelvin);
}

// Apparent disc size, in the units of the eclipse test.
static double apparent_size(double radius, double distance) { return 105 * radius / distance; }

// The flux that reaches the stardrifter from one self-luminous body of the
// system, less what nearer bodies hide of it.
static double body_flux(int16_t i)
{
    // A companion star uses the class-8 tables, so star_mass also draws a mass variation for it,
    // seeded by the body's orbit radius.
    uint16_t star_class = body_type[i] == PLANET_TYPE_COMPANION_STAR ? COMPANION_STAR_CLASS : SUBSTELLAR_CLASS;
    body_position(i);
    double bx = body_pos_x, by = body_pos_y, bz = body_pos_z;
    double D = stardrifter_distance_to(bx, by, bz);

    float radius = static_cast<float>(body_radius[i]);
    double mass = star_mass(star_class, radius, body_orbit_radius[i]);
    double temperature = star_surface_temperature(star_class, radius, mass);
    star_luminosity(body_radius[i], temperature);
    double flux = nearstar_luminosity_cache / (D * D) * FLUX_SCALE;

    double s = apparent_size(body_radius[i], D);
    // The lower bound of 1 keeps the divisor 2 * s of the cover fraction away from zero, and the
    // upper bound matches the cap on the covering disc.
    s = s < 1 ? 1 : s > 66 ? 66 : s;
    for (int16_t j = 0; j < nearstar_body_count; ++j) {
        if (j == i)
            continue;
        body_position(j);
        double jx = body_pos_x, jy = body_pos_y, jz = body_pos_z;
        double E = stardrifter_distance_to(jx, jy, jz) + 0.001;
        // Only a body the ship is close to can cover another's disc.
        if (!(10 * body_radius[j] > E))
            continue;
        // Aiming from the ship at body i makes the projected ratios of body j measure its offset
        // from body i's disc centre.
        aim_camera_at(stardrifter_x, stardrifter_y, stardrifter_z, bx, by, bz);
        update_camera_trig();
        if (!project_point_double(stardrifter_x, stardrifter_y, stardrifter_z, jx, jy, jz))
            continue;
        double separation = std::sqrt(projected_ratio_x * projected_ratio_x + projected_ratio_y * projected_ratio_y);
        double o = apparent_size(body_radius[j], E);
        if (o > 66)
            o = 66;
        // Cover fraction, for example: with s = 10 and o = 10, a separation of 0 gives v = 0
        // (fully hidden) and a separation of 20 gives v = 1. Each covering body multiplies the
        // flux by its own v.
        double v = (separation + s - o) / (2 * s);
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        flux *= v;
    }
    return flux;
}

void fill_nearstar_caches()
{
    // Each value needs the one before it, so they are filled in this order. generate_star_system
    // resets all three to -1 for every new system.
    if (nearstar_mass_cache == -1)
        nearstar_mass_cache = star_mass(nearstar_class, nearstar_radius, nearstar_x);
    if (nearstar_temperature_cache == -1)
        nearstar_temperature_cache = star_surface_temperature(nearstar_class, nearstar_radius, nearstar_mass_cache);
    if (nearstar_luminosity_cache == -1)
        star_luminosity(nearstar_radius, nearstar_temperature_cache);
}

float planet_temperature_new_model(double d)
{
    fill_nearstar_caches();

    double flux = nearstar_luminosity_cache / (d * d) * FLUX_SCALE;
    // The eclipse reduces only the nearstar's share, before the other emitters are added.
    flux = flux - flux * star_eclipse_fraction;

    double nearstar_luminosity = nearstar_luminosity_cache;
    // body_flux overwrites nearstar_luminosity_cache through star_luminosity, so the saved value
    // is put back after each emitter. Type 9 is the substellar body.
    for (int16_t i = 0; i < nearstar_body_count && i < MAX_BODIES; ++i) {
        if (body_type[i] != PLANET_TYPE_COMPANION_STAR && body_type[i] != 9)
            continue;
        flux += body_flux(i);
        nearstar_luminosity_cache = nearstar_luminosity;
    }
    return static_cast<float>(flux - 273.15);
}

float planet_temperature(double d)
{
    // Callers jitter very cold readings with the fast generator; seeding it
    // from the clock keeps that jitter still for two seconds.
    fast_srand(trunc_to<uint32_t>(game_time / 2));
    uint8_t model = active_temperature_model();
    float result;
    if (model == TEMPERATURE_MODEL_OLD) {
        // The old model squares 16 - 0.044d and keeps its sign: d = 0 gives 256, and d = 500 gives
        // t = -6 and so -36. The eclipse then pulls the result toward -273.15 in proportion to the
        // hidden share.
        double t = 16 - 0.044 * d;
        t = std::fabs(t) * t;
        result = static_cast<float>(t - (t + 273.15) * star_eclipse_fraction);
    } else if (model == TEMPERATURE_MODEL_NEW) {
        result = planet_temperature_new_model(d);
    } else {
        result = 0;
    }
    // No star system entered yet.
    if (nearstar_x == 0)
        result = static_cast<float>(NO_STAR_TEMPERATURE);
    return result;
}
