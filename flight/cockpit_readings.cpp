#include "flight/cockpit_readings.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/status_line.h"
#include "flight/cockpit_hud.h"
#include "flight/main_loop.h"
#include "flight/space_view.h"
#include "galaxy/orbits.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"

float exertion;
std::array<int32_t, 3> cabin_light_uploaded = {-1, -1, -1};

int16_t speed_sample_seconds;
double speed_sample_x, speed_sample_y, speed_sample_z;
double speed_dyams, speed_km, speed_c, speed_warp;

namespace {

constexpr uint16_t PULSAR_CLASS = 11;
constexpr double LOWEST_SHOWN_TEMPERATURE = -269;
// A seeded generator cannot keep drawing zeros; this only guards the walk.
constexpr int32_t TEMPERATURE_WALK_LIMIT = 100000;
constexpr double DYAM_KM = 946073.04725808;
constexpr double SECONDS_PER_YEAR = 31557600;

// The ship's exposure to the star: how far along the heading the star lies
// (q), and the star's apparent size (S).
struct star_exposure {
    double q;
    double size;
};

star_exposure window_exposure(double d)
{
    const double dx = stardrifter_x - nearstar_x, dy = stardrifter_y - nearstar_y, dz = stardrifter_z - nearstar_z;
    const double p = stardrifter_pitch * DEG_TO_RAD;
    double q = dz * std::cos(p) - dx * std::sin(p) - std::fabs(dy) / 2;
    q = std::clamp(q, 0.0, d);
    if (!(q >= 0))
        q = 0;
    q /= 1.25;
    double s = 105 * static_cast<double>(nearstar_radius) / d;
    s = std::min(s, 66.0);
    s = std::max(s, 1.0);
    if (!(s >= 1))
        s = 1;
    return {q, s};
}

double star_eclipse(double star_size)
{
    double eclipse = 0;
    const int16_t bodies = std::min<int16_t>(nearstar_body_count, MAX_BODIES);
    for (int16_t i = 0; i < bodies; ++i) {
        if (body_type[i] == -1)
            continue;
        body_position(i);
        const double bx = body_pos_x - stardrifter_x, by = body_pos_y - stardrifter_y, bz = body_pos_z - stardrifter_z;
        const double d = std::sqrt(bx * bx + by * by + bz * bz) + 0.001;
        if (!(10 * body_radius[i] > d))
            continue;
        aim_camera_at(stardrifter_x, stardrifter_y, stardrifter_z, nearstar_x, nearstar_y, nearstar_z);
        update_camera_trig();
        if (!project_point_double(stardrifter_x, stardrifter_y, stardrifter_z, body_pos_x, body_pos_y, body_pos_z))
            continue;
        const double r = std::sqrt(projected_ratio_x * projected_ratio_x + projected_ratio_y * projected_ratio_y);
        const double b = std::min(105 * body_radius[i] / d, 66.0);
        double e = (r + star_size - b) / (2 * star_size);
        e = std::clamp(e, 0.0, 1.0);
        e = 1 - e;
        eclipse = std::max(eclipse, e);
    }
    return eclipse;
}

float outside_temperature(double d, double e)
{
    fast_srand(trunc_to<uint32_t>(game_time / 2));
    float t = active_temperature_model() == TEMPERATURE_MODEL_OLD ? old_cockpit_temperature(d, e)
                                                                  : planet_temperature(d);
    if (t < LOWEST_SHOWN_TEMPERATURE)
        t = static_cast<float>(fast_random_unit() + LOWEST_SHOWN_TEMPERATURE);
    return t;
}

float cabin_temperature(float t, double heat)
{
    t = std::clamp(t, 0.0f, 40.0f);
    if (!(t >= 0))
        t = 0;
    for (int32_t k = 0; t < 14 && k < TEMPERATURE_WALK_LIMIT; ++k)
        t = static_cast<float>(t + 2.5 * fast_random_unit());
    for (int32_t k = 0; t > 32 && k < TEMPERATURE_WALK_LIMIT; ++k)
        t = static_cast<float>(t - 2.5 * fast_random_unit());
    t = std::clamp(t, 14.0f, 32.0f);
    t = static_cast<float>(t + heat);
    if (t > 40 || !(t == t))
        t = 40;
    for (int32_t k = 0; t > 38 && k < TEMPERATURE_WALK_LIMIT; ++k)
        t = static_cast<float>(t - 2.5 * fast_random_unit());
    return std::min(t, 38.0f);
}

void update_light_level()
{
    const int32_t level = std::clamp(internal_light_level + internal_light_switch, 0, 63);
    internal_light_level = narrow<uint8_t>(level);
}

// One channel of the cabin light: held within 0..limit as a double, so no
// distance can push it outside what the conversion takes.
int32_t light_channel(double value, double limit)
{
    if (!(value > 0))
        return 0;
    return trunc_to<int32_t>(std::min(value, limit));
}

void update_light_colour(double exposure_distance, double e)
{
    const int32_t level = internal_light_level;
    const int32_t c = clock_ticks() % 30;
    // The star's share, f x R / (D - q) x (1 - e), worked left to right:
    // at exact boundaries the order decides the step.
    const double radius = nearstar_radius;
    const auto star_share = [&](double f) { return f * radius / exposure_distance * (1 - e); };
    int32_t light_red, light_green, light_blue;
    if (systems_off) {
        light_red = level + 30 - c;
        light_green = (level + 30 - c) / 2;
        light_blue = (level + 30 - c) / 4;
    } else {
        light_red = level / 4;
        light_green = level / 2;
        light_blue = level;
    }
    const double r0 = nearstar_rgb[0], g0 = nearstar_rgb[1], b0 = nearstar_rgb[2];
    std::array<int32_t, 3> channel = {
        light_channel(light_red + r0 * star_share(15), r0 + 16),
        light_channel(light_green + g0 * star_share(7), g0 + 32),
        light_channel(light_blue + b0 * star_share(7), 63),
    };
    for (int32_t& v : channel) {
        if (nearstar_class == PULSAR_CLASS && nearstar_rotation < 90)
            v *= 5;
        v = std::min(v, 63);
        if (help_signal >= 1 && help_signal <= 4)
            v += 8 * help_signal;
    }
    if (channel != cabin_light_uploaded) {
        set_palette_range(grey_ramp.data(), 0, 64, narrow<uint8_t>(channel[0]), narrow<uint8_t>(channel[1]),
                          narrow<uint8_t>(channel[2]));
        cabin_light_uploaded = channel;
    }
}

} // namespace

double light_year_scale(double d)
{
    const double l = 0.00005 * d;
    if (l < 0.05)
        return 0.002 * l;
    if (l < 0.5)
        return (2.21777777777778 * l - 0.108888888889) * l;
    return l;
}

float old_cockpit_temperature(double d, double e)
{
    float t = static_cast<float>(90 - 0.33 * d);
    t = static_cast<float>(t - 44.0);
    t = static_cast<float>(t * std::fabs(0.44 * t));
    t = static_cast<float>(t - (t + 273.15) * e);
    return t;
}

void update_cockpit_readings()
{
    const double d = nearstar_distance;
    const star_exposure exposure = window_exposure(d);
    star_eclipse_fraction = star_eclipse(exposure.size);
    const double e = star_eclipse_fraction;
    const double exposure_distance = d - exposure.q;

    const float outside = outside_temperature(d, e);
    if (on_roof) {
        hud_temperature_target = outside;
        hud_pressure_target = 0;
    } else {
        const double heat = 24 * static_cast<double>(nearstar_radius) / exposure_distance * (1 - e);
        hud_temperature_target = cabin_temperature(outside, heat);
        hud_pressure_target = 1;
    }
    update_light_level();
    update_light_colour(exposure_distance, e);
}

void show_pulse()
{
    fast_srand(trunc_to<uint32_t>(game_time / 2));
    exertion = static_cast<float>(exertion * 0.9977);
    const double up = fast_random_unit();
    const double down = fast_random_unit();
    hud_pulse_target = static_cast<float>((1 + static_cast<double>(exertion)) * 118 + 8 * up - 8 * down);
}

void add_seconds_to_speed_statistics(int64_t seconds)
{
    // The count stops at its ends instead of wrapping: after a host
    // suspended for hours a wrapped count would be negative and keep the
    // page from sampling for as many game hours.
    constexpr int64_t WHOLE_SPAN = 65536;
    const int64_t added = std::clamp<int64_t>(seconds, -WHOLE_SPAN, WHOLE_SPAN);
    const int64_t count = std::clamp<int64_t>(speed_sample_seconds + added, INT16_MIN, INT16_MAX);
    speed_sample_seconds = static_cast<int16_t>(count);
}

void update_speed_statistics()
{
    if (speed_sample_seconds < 2)
        return;
    const double dx = stardrifter_x - speed_sample_x, dy = stardrifter_y - speed_sample_y,
                 dz = stardrifter_z - speed_sample_z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double n = speed_sample_seconds;
    speed_dyams = d / n;
    speed_km = d * DYAM_KM / n;
    speed_c = light_year_scale(d) * SECONDS_PER_YEAR / n;
    speed_warp = speed_c == 0 ? 0 : std::pow(speed_c, 0.3333333333333333);
    speed_sample_seconds = 0;
    note_speed_sample();
}

void note_speed_sample()
{
    speed_sample_x = stardrifter_x;
    speed_sample_y = stardrifter_y;
    speed_sample_z = stardrifter_z;
}
