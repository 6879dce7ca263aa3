#include "galaxy/orbits.h"

#include <cmath>
#include <numbers>

#include "galaxy/star_system.h"

double body_pos_x, body_pos_y, body_pos_z;
double parent_offset_x, parent_offset_y, parent_offset_z;

static constexpr double PI = std::numbers::pi;
static constexpr double DEG_TO_RAD = 0.017453292519943295;

static bool valid_body(int16_t k) { return k >= 0 && k < MAX_BODIES; }

// The mass a body goes round: its planet's for a moon (as if every planet
// had the same density), the nearstar's for a planet.
static double orbit_mass(int16_t k)
{
    int16_t parent = body_parent[k];
    if (parent >= 0 && valid_body(parent)) {
        double r = body_radius[parent];
        return 4.1887902047863905 * (r * r * r) * 4.4e-5;
    }
    return nearstar_orbit_mass;
}

// Degrees per second.
static double angular_speed(double mass, double orbit_radius)
{
    return std::sqrt(mass / (orbit_radius * orbit_radius));
}

static void orbit_offset(int16_t k, double mass, double& x, double& y, double& z)
{
    double R = body_orbit_radius[k];
    double w = angular_speed(mass, R);
    double g = game_time * w * PI / 180;
    double e = body_orbit_tilt[k] * PI / 180;
    double x0 = -std::sin(g) * R * std::cos(e);
    double z0 = std::cos(g) * R * std::cos(e) * body_orbit_squash[k];
    y = std::sin(e) * R;
    double u = body_orbit_angle[k];
    x = std::cos(u) * x0 + std::sin(u) * z0;
    z = std::cos(u) * z0 - std::sin(u) * x0;
}

void moon_parent_offset(int16_t p)
{
    if (!valid_body(p)) {
        parent_offset_x = parent_offset_y = parent_offset_z = 0;
        return;
    }
    orbit_offset(p, nearstar_orbit_mass, parent_offset_x, parent_offset_y, parent_offset_z);
}

void body_position(int16_t k)
{
    // An index that is no body (a damaged saved target) sits on the star.
    if (!valid_body(k)) {
        body_pos_x = nearstar_x, body_pos_y = nearstar_y, body_pos_z = nearstar_z;
        return;
    }
    double x, y, z;
    orbit_offset(k, orbit_mass(k), x, y, z);
    x += nearstar_x;
    y += nearstar_y;
    z += nearstar_z;
    if (body_parent[k] >= 0) {
        moon_parent_offset(body_parent[k]);
        x += parent_offset_x;
        y += parent_offset_y;
        z += parent_offset_z;
    }
    body_pos_x = x;
    body_pos_y = y;
    body_pos_z = z;
}

float orbital_period(int16_t k)
{
    if (!valid_body(k))
        return 0;
    return static_cast<float>(360 / angular_speed(orbit_mass(k), body_orbit_radius[k]));
}

int16_t bearing_to_point(double a, double b)
{
    // From a point to itself every direction is as good as any: all the
    // distances are 1 but for rounding, which would pick a stray degree.
    if (a == body_pos_x && b == body_pos_z)
        return 0;
    // Which point of a unit circle round the body lies nearest the target.
    double best = 1e99;
    int16_t bearing = 0;
    for (int16_t i = 0; i < 360; ++i) {
        double dx = std::cos(i * DEG_TO_RAD) + body_pos_x - a;
        double dz = std::sin(i * DEG_TO_RAD) + body_pos_z - b;
        double d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            bearing = i;
        }
    }
    return bearing;
}

int16_t light_bearing(int16_t k)
{
    if (valid_body(k) && body_parent[k] >= 0 && valid_body(body_parent[k]) &&
        body_type[body_parent[k]] == PLANET_TYPE_COMPANION_STAR) {
        body_position(body_parent[k]);
        double star_x = body_pos_x, star_z = body_pos_z;
        body_position(k);
        return bearing_to_point(star_x, star_z);
    }
    return bearing_to_point(nearstar_x, nearstar_z);
}
