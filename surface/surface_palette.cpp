/*
 * Works out the landing area's colours, pressure and temperature, and writes them into
 * surface_palette, the HUD targets and area_temperature and area_pressure. setup_surface_palette
 * seeds both generators from planet_seed and fills four colour keys per channel by body type,
 * using set_felisian_colours for type 3. It then clamps the keys and pulls them toward grey with
 * humidity. Next it takes the temperature from the old or new model, where the new one may tint K0
 * through surface_glow. Last, it turns the keys into DAC units by light and sky and lays ramps
 * over the 256 entries: 64..127 is the sky, and three other 64-entry bands run from black through
 * K0 toward K2, K3 or K1.
 */
#include "surface/surface_palette.h"

#include <cmath>

#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "flight/cockpit_hud.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "galaxy/orbits.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "surface/clouds.h"
#include "surface/surface_state.h"

float area_temperature, area_pressure;

// Indexed by star_class_index, one factor per class, multiplying every key: a factor of 0.5 halves
// all the ground and sky colours.
const std::array<double, 12> surface_light_by_class = {1, 1.5, 0.5, 0.8, 1.2, 0.1, 0.1, 0.4, 0.9, 1.3, 0.5, 0.2};

namespace {

constexpr double KELVIN = 273.15;

enum key_index { K0 = 0, K1 = 1, K2 = 2, K3 = 3 };

struct terrain_range {
    int16_t terrain;
    double low, high; // degrees Celsius
};

// Celsius ranges. The new model walks in kelvin by passing KELVIN as the offset, and a terrain
// missing from the table keeps its temperature.
constexpr terrain_range terrain_ranges[] = {
    {TERRAIN_OCEAN, 10, 60},      {TERRAIN_PLAINS, -10, 45},   {TERRAIN_DESERT, 20, 80},
    {TERRAIN_ICE, -120, 4},       {TERRAIN_SHRUBLAND, 0, 60},  {TERRAIN_FOREST, -10, 52},
};

float unit_f(double v) { return static_cast<float>(v); }

// The felisian climate: the temperature is walked in random steps of up
// to 5 degrees into the terrain's range. A fast generator stuck at 0 never
// moves it, so the walk gives up and takes the bound.
double walk_into_terrain_range(double t, double offset)
{
    for (const terrain_range& r : terrain_ranges) {
        if (r.terrain != terrain_type)
            continue;
        double low = r.low + offset, high = r.high + offset;
        // Every range is at least 50 wide and a step is at most 5, so the upward walk cannot
        // overshoot the top and at most one of the two walks moves t.
        for (int32_t steps = 0; t < low; ++steps) {
            if (steps == TERRAIN_RANGE_STEP_LIMIT) {
                debug_log(0, "Surface climate: %d steps did not reach %.2f; taking the bound.", steps, low);
                t = low;
                break;
            }
            t += 5 * fast_random_unit();
        }
        for (int32_t steps = 0; t > high; ++steps) {
            if (steps == TERRAIN_RANGE_STEP_LIMIT) {
                debug_log(0, "Surface climate: %d steps did not reach %.2f; taking the bound.", steps, high);
                t = high;
                break;
            }
            t -= 5 * fast_random_unit();
        }
        break;
    }
    return t;
}

// The sun's share of the day or night warmth.
double day_night_factor(uint8_t atmosphere)
{
    if (atmosphere)
        return landing_night ? 0.6 : 0.6 + 0.0044 * sun_hour_angle;
    return landing_night ? 0.3 : 0.3 + 0.0077 * sun_hour_angle;
}

// The new model measures the companions' light and their eclipses from the
// stardrifter, which stays at 0, 0, 0 on the surface: it is put at the
// landing body for the call. The nearstar's eclipse is the one the ship
// last saw from orbit (and 0 after a resume), so it counts as 0 here, that
// a landing and a resume build the same area.
double new_model_at_landing_body(double d)
{
    body_position(local_target);
    stardrifter_x = body_pos_x;
    stardrifter_y = body_pos_y;
    stardrifter_z = body_pos_z;
    double eclipse = star_eclipse_fraction;
    star_eclipse_fraction = 0;
    double t = planet_temperature_new_model(d);
    star_eclipse_fraction = eclipse;
    stardrifter_x = stardrifter_y = stardrifter_z = 0;
    return t;
}

double old_model_temperature(uint8_t atmosphere, int8_t type)
{
    // Without air, (t - 44) × |0.44 (t - 44)| stretches the distance from 44 while keeping its
    // side: 54 gives 44 and 34 gives -44.
    double t = 90 - 0.33 * sun_distance;
    if (!atmosphere)
        t = (t - 44) * std::fabs(0.44 * (t - 44));
    t *= day_night_factor(atmosphere);
    double u = fast_random_unit();
    // Cools by up to the latitude's distance from row 60, scaled by a draw between 0.5 and 1.
    t -= std::abs(landing_latitude - 60) * (0.5 * u + 0.5);
    // Anything colder than -269 becomes a draw in -269..-265.
    if (t < -269) {
        u = fast_random_unit();
        t = 4 * u - 269;
    }
    if (type == 2) {
        u = fast_random_unit();
        t += 150 * u;
    }
    if (type == 3)
        t = walk_into_terrain_range(t, 0);
    return t;
}

double new_model_temperature(uint8_t atmosphere, int8_t type, colour_keys& k)
{
    double t = new_model_at_landing_body(sun_distance) + KELVIN;
    t *= day_night_factor(atmosphere);
    double u = fast_random_unit();
    // The band within 20 rows of the equator warms.
    t -= (std::abs(landing_latitude - 60) - 20) * (0.75 * u + 0.75);
    if (type == 2) {
        u = fast_random_unit();
        t += 150 * u;
    }
    if (type == 3)
        t = walk_into_terrain_range(t, KELVIN);
    // The glow is worked out in kelvin, before the conversion back to Celsius.
    if (t > 1000)
        surface_glow(k, t);
    t -= KELVIN;
    if (t < -269) {
        u = fast_random_unit();
        t = 4 * u - 269;
    }
    return t;
}

void ramp(uint16_t first, uint16_t count, float r0, float g0, float b0, float r1, float g1, float b1)
{
    palette_ramp(surface_palette, first, count, r0, g0, b0, r1, g1, b1);
}

void key_ramp(uint16_t first, uint16_t count, const colour_keys& k, int from, int to)
{
    ramp(first, count, k.red[from], k.green[from], k.blue[from], k.red[to], k.green[to], k.blue[to]);
}

void black_ramp(uint16_t first, uint16_t count, const colour_keys& k, int to)
{
    ramp(first, count, 0, 0, 0, k.red[to], k.green[to], k.blue[to]);
}

} // namespace

// Above 1000 K the ground glows: greyer, then red, then green and blue
// join as it heats.
void surface_glow(colour_keys& k, double t)
{
    // f grows from 0 at 1000 K to 1 at 3000 K and is 0.5 above that. Each channel's extra, (t -
    // edge) / 500, counts only while it lies from 0 to 4. At 2500 K, f is 0.75 and red alone gains
    // 1, with green and blue still below their edges.
    double f = t <= 3000 ? (t - 1000) / 2000 : 0.5;
    double grey = (static_cast<double>(k.red[K0]) + k.green[K0] + k.blue[K0]) * f / 3;
    auto add = [&](double edge) {
        double a = (t - edge) / 500;
        return a > 4 || a < 0 ? 0.0 : a;
    };
    k.red[K0] = unit_f((1 - f) * k.red[K0] + grey + add(2000));
    k.green[K0] = unit_f((1 - f) * k.green[K0] + grey + add(4000));
    k.blue[K0] = unit_f((1 - f) * k.blue[K0] + grey + add(6000));
}

void set_felisian_colours(std::array<float, 4>& red, std::array<float, 4>& green, std::array<float, 4>& blue,
                          const std::array<float, 3>& g, const std::array<float, 3>& l, int16_t terrain)
{
    std::array<float, 4>* channel[3] = {&red, &green, &blue};
    for (int c = 0; c < 3; ++c) {
        // K1 takes half the light colour plus half a draw; these draws come first, so each
        // terrain's keys below follow the same three draws.
        double u = random_unit();
        (*channel[c])[K1] = unit_f(0.5 * l[c] + 0.5 * u);
    }
    // Each line draws once, in the order the keys are listed.
    uint16_t blobs = 0;
    switch (terrain) {
    case TERRAIN_OCEAN:
        red[K0] = unit_f(0.5 * random_unit() + 0.65);
        green[K0] = unit_f(0.4 * random_unit() + 0.45);
        blue[K0] = unit_f(0.3 * random_unit() + 0.25);
        if (green[K0] < 0.6)
            green[K0] = unit_f(green[K0] * 2.0);
        red[K2] = unit_f(0.8 * random_unit());
        green[K2] = unit_f(0.8 * random_unit());
        blue[K2] = unit_f(2.0 * blue[K0] + 0.4);
        red[K3] = unit_f(random_unit() + 0.2);
        green[K3] = unit_f(random_unit() + 0.4);
        blue[K3] = unit_f(0.6 * random_unit());
        blobs = 50;
        break;
    case TERRAIN_PLAINS:
        red[K0] = unit_f(0.5 * random_unit() + 0.25);
        green[K0] = unit_f(0.4 * random_unit() + 0.5);
        blue[K0] = unit_f(0.3 * random_unit() + 0.25);
        if (green[K0] < 0.75)
            green[K0] = unit_f(green[K0] * 1.5);
        red[K2] = unit_f(0.4 * random_unit() + 0.3 * red[K0]);
        green[K2] = unit_f(0.7 * random_unit() + 0.3 * green[K0]);
        blue[K2] = unit_f(0.2 * random_unit() + 0.3 * blue[K0]);
        red[K3] = unit_f(random_unit());
        green[K3] = unit_f(random_unit());
        blue[K3] = unit_f(random_unit());
        blobs = 33;
        break;
    case TERRAIN_DESERT:
        red[K0] = unit_f(g[0] + 0.33 * random_unit());
        green[K0] = unit_f(g[1] + 0.25 * random_unit());
        blue[K0] = unit_f(g[2] + 0.12 * random_unit());
        red[K2] = g[0];
        green[K2] = g[1];
        blue[K2] = g[2];
        red[K3] = unit_f(2 * random_unit());
        green[K3] = unit_f(2 * random_unit());
        blue[K3] = unit_f(2 * random_unit());
        blobs = 10;
        break;
    case TERRAIN_ICE:
        red[K0] = unit_f(random_unit() + 0.25);
        green[K0] = unit_f(random_unit() + 0.55);
        blue[K0] = unit_f(random_unit() + 1);
        red[K2] = unit_f(0.6 * red[K0]);
        green[K2] = unit_f(0.8 * green[K0]);
        blue[K2] = blue[K0];
        red[K3] = unit_f(0.95 * random_unit());
        green[K3] = unit_f(0.95 * random_unit());
        blue[K3] = unit_f(0.95 * random_unit());
        blobs = 15;
        break;
    case TERRAIN_SHRUBLAND:
        red[K0] = unit_f(g[0] + 0.33 * random_unit() + 0.25);
        green[K0] = unit_f(g[1] + 0.25 * random_unit() + 0.5);
        blue[K0] = unit_f(g[2] + 0.12 * random_unit() + 0.25);
        if (green[K0] < 0.75)
            green[K0] = unit_f(green[K0] * 1.5);
        red[K2] = unit_f(0.2 * random_unit() + g[0]);
        green[K2] = unit_f(0.35 * random_unit() + g[1]);
        blue[K2] = unit_f(0.1 * random_unit() + g[2]);
        red[K3] = unit_f(0.75 * random_unit());
        green[K3] = unit_f(0.95 * random_unit());
        blue[K3] = unit_f(0.7 * random_unit());
        blobs = 20;
        break;
    case TERRAIN_FOREST:
        red[K0] = unit_f(0.5 * random_unit() + 0.45);
        green[K0] = unit_f(0.4 * random_unit() + 0.475);
        blue[K0] = unit_f(0.3 * random_unit() + 0.25);
        if (green[K0] < 0.675)
            green[K0] = unit_f(green[K0] * 1.75);
        red[K2] = unit_f(0.6 * random_unit() + 0.3 * red[K0]);
        green[K2] = unit_f(0.75 * random_unit() + 0.3 * green[K0]);
        blue[K2] = unit_f(0.3 * random_unit() + 0.3 * blue[K0]);
        red[K3] = unit_f(random_unit());
        green[K3] = unit_f(random_unit());
        blue[K3] = unit_f(random_unit());
        blobs = 42;
        break;
    default:
        break;
    }
    // The terrain's cloud blob count goes to add_cloud_blobs; a terrain not listed adds 0.
    add_cloud_blobs(blobs, 1);
}

void setup_surface_palette(uint8_t atmosphere)
{
    const int8_t type = body_type[local_target];
    // 1. Light and sky.
    double light = 1;
    // With air, the sky scales by the sky level over 24, so a level of 24 leaves the K1 keys
    // unchanged in step 5.
    double sky = atmosphere ? landing_sky_level[0] / 24.0 : 1;
    const int16_t planet = body_parent[local_target];
    if (planet >= 3) {
        // Moons of the outer planets lie in their planet's shadow longer.
        light = 1 - 0.05 * planet;
        if (atmosphere && landing_night)
            light /= 2;
        sky *= light * light;
    }
    light *= surface_light_by_class[star_class_index(nearstar_class)];
    // Humidity 0..5 gives 1 down to 0.25. At 4 the factor is 0.4, and step 3 pulls a key of 1 to
    // 0.7 toward the grey 0.5.
    const double humidity = 1 - 0.15 * landing_humidity;

    // A landing finds the nearstar's values worked out by the readings in
    // space; a resume does not, for start-up makes the system afresh. For a
    // class 8 or 9 star working them out re-seeds the fast generator, so it
    // is done before the area seeds it: the climate's draws then come out
    // the same whichever way the player arrived.
    if (active_temperature_model() != TEMPERATURE_MODEL_OLD)
        fill_nearstar_caches();

    // 2. Keys and pressure.
    fast_srand(static_cast<uint32_t>(planet_seed));
    library_srand(static_cast<uint16_t>(planet_seed));
    std::array<float, 3> g, l;
    for (int c = 0; c < 3; ++c) {
        g[c] = landing_ground_rgb[c] / 64.0f;
        l[c] = landing_light_rgb[c] / 64.0f;
    }
    // A whole number: 0 for every map value below 64.
    const int32_t map_whole = landing_map_value / 64;
    colour_keys k{};
    std::array<float, 4>* channel[3] = {&k.red, &k.green, &k.blue};
    double pressure = 0;
    switch (type) {
    case 1:
    case 4:
        // Types 1 and 4 take fixed keys from the ground colour: K1 at 1.5, K2 twice the ground and
        // K3 black.
        for (int c = 0; c < 3; ++c) {
            (*channel[c])[K0] = g[c];
            (*channel[c])[K1] = 1.5f;
            (*channel[c])[K2] = 2 * g[c];
            (*channel[c])[K3] = 0;
        }
        if (type == 4)
            pressure = 0.1 * fast_random_unit();
        break;
    case 2:
        for (int c = 0; c < 3; ++c) {
            std::array<float, 4>& key = *channel[c];
            // K0 mirrors the ground colour against 1.2, and K1..K3 scatter ever more widely around
            // it through differences of two draws.
            key[K0] = unit_f(1.2 - g[c]);
            double u1 = random_unit();
            double u2 = random_unit();
            key[K1] = unit_f(g[c] + 0.15 * u1 - 0.15 * u2 + 0.3);
            u1 = random_unit();
            u2 = random_unit();
            key[K2] = unit_f(g[c] + 0.3 * u1 - 0.3 * u2 + 0.2);
            u1 = random_unit();
            u2 = random_unit();
            key[K3] = unit_f(g[c] + 0.45 * u1 - 0.45 * u2 + 0.1);
        }
        // The pressure rises with the map value, plus 1 and up to 20 more.
        pressure = 20 * fast_random_unit() + landing_map_value + 1;
        make_cloud_noise();
        break;
    case 3:
        set_felisian_colours(k.red, k.green, k.blue, g, l, terrain_type);
        pressure = 0.8 * fast_random_unit() + 0.6;
        break;
    case 5: {
        for (int c = 0; c < 3; ++c)
            (*channel[c])[K0] = unit_f(0.33 * random_unit() * map_whole + g[c]);
        // The thin air's light takes the ground's channels crosswise.
        for (int c = 0; c < 3; ++c)
            (*channel[c])[K1] = unit_f(0.2 * random_unit() * map_whole + 0.8 * g[2 - c]);
        for (int c = 0; c < 3; ++c) {
            (*channel[c])[K2] = unit_f(0.5 * map_whole * (*channel[c])[K0] + 0.5);
            (*channel[c])[K3] = 0;
        }
        pressure = 0.05 * fast_random_unit() + 0.01;
        landing_sky_level[0] = trunc_to<uint8_t>(0.65 * landing_sky_level[0]);
        add_cloud_blobs(10, 2);
        break;
    }
    case 7:
    case 8:
        for (int c = 0; c < 3; ++c)
            (*channel[c])[K0] = unit_f(random_unit() * map_whole + g[c]);
        k.red[K1] = 1.3f;
        k.green[K1] = 1.4f;
        k.blue[K1] = 1.5f;
        for (int c = 0; c < 3; ++c) {
            (*channel[c])[K2] = unit_f((*channel[c])[K0] + 0.5);
            (*channel[c])[K3] = 0;
        }
        // Type 7 gets up to 0.02 and type 8 0.2 to 1.2.
        pressure = type == 7 ? 0.02 * fast_random_unit() : fast_random_unit() + 0.2;
        break;
    default:
        // No landing on the other types: the keys stay black.
        break;
    }

    // 3. Clamp, and the humid air's pull toward grey.
    for (std::array<float, 4>* key : channel) {
        for (float& v : *key) {
            // Only negative keys are clamped here, and only types 3 and 5 take the humidity pull.
            if (v < 0)
                v = 0;
            if (type == 3 || type == 5)
                v = unit_f((v - 0.5) * humidity + 0.5);
        }
    }

    // 4. Temperature.
    double t = active_temperature_model() == TEMPERATURE_MODEL_OLD ? old_model_temperature(atmosphere, type)
                                                                    : new_model_temperature(atmosphere, type, k);
    hud_temperature_target = static_cast<float>(t);
    hud_pressure_target = static_cast<float>(pressure);

    // 5. DAC units.
    for (std::array<float, 4>* key : channel) {
        (*key)[K0] = unit_f((*key)[K0] * 64 * light);
        (*key)[K1] = unit_f((*key)[K1] * 64 * light * sky);
        (*key)[K2] = unit_f((*key)[K2] * 64 * light);
        (*key)[K3] = unit_f((*key)[K3] * 64 * light);
    }

    // 6. The sky, and the night.
    bool rest_of_ramps = true;
    if (!atmosphere) {
        // Without air the sky is a fixed ramp from black to 100, 110, 120 whatever the keys.
        ramp(64, 64, 0, 0, 0, 100, 110, 120);
    } else if (!landing_night) {
        black_ramp(64, 64, k, K1);
    } else {
        ramp(64, 64, 0, 0, 0, 60, 62, 64);
        if (type == 3) {
            // Felisian nights look alike whatever the terrain.
            ramp(0, 64, 0, 0, 0, 64, 62, 60);
            ramp(128, 64, 0, 0, 0, 64, 64, 64);
            ramp(192, 64, 8, 12, 16, 56, 60, 64);
            rest_of_ramps = false;
        } else {
            for (int key : {K0, K2, K3}) {
                // Non-felisian nights darken K0, K2 and K3 with blue kept most (0.33, 0.44, 0.55);
                // K1 stays as the sky set it.
                k.red[key] = unit_f(k.red[key] * 0.33);
                k.green[key] = unit_f(k.green[key] * 0.44);
                k.blue[key] = unit_f(k.blue[key] * 0.55);
            }
        }
    }

    // 7. The ground ramps.
    if (rest_of_ramps) {
        // In each of the three ground bands, the first entries run from black to K0, the middle
        // ones from K0 toward the band's key and the last ones on toward K1.
        black_ramp(0, 44, k, K0);
        key_ramp(44, 20, k, K0, K1);
        black_ramp(128, 10, k, K0);
        key_ramp(138, 44, k, K0, K2);
        key_ramp(182, 10, k, K2, K1);
        black_ramp(192, 10, k, K0);
        key_ramp(202, 44, k, K0, K3);
        key_ramp(246, 10, k, K3, K1);
    }

    // 8.
    area_temperature = hud_temperature_target;
    area_pressure = hud_pressure_target;
}
