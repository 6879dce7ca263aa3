/*
 * Runs the surface's wind, vision filters, fog and weather. plant_wind_step and weather_step both
 * write wind_x and wind_z: the first as ten times the wind, the second as the wind minus a third
 * of the observer's own movement. Rain and plants read whichever ran last. weather_step applies
 * the filters on every body. On felisian bodies with enough humidity or lightning, it also seeds
 * both generators from the clock, rolls lightning and draws rain or snow. It then tries to spawn a
 * wake, humidity or not.
 */
#include "surface/surface_weather.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/lines.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "flight/cockpit_hud.h"
#include "flight/observer.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "galaxy/star_system.h"
#include "surface/surface_sky.h"
#include "surface/surface_state.h"
#include "surface/surface_water.h"

float wind_x, wind_z;
vision_filter_set vision_filters;

void plant_wind_step()
{
    // wind_direction goes into std::sin unconverted, so here it is in radians. A speed of 2 at
    // direction 0 gives wind_x 20 and wind_z 0.
    wind_z = static_cast<float>(std::sin(static_cast<double>(wind_direction)) * 10 * wind_speed);
    wind_x = static_cast<float>(std::cos(static_cast<double>(wind_direction)) * 10 * wind_speed);
}

void wind_step()
{
    if (!surface_visit.has_atmosphere)
        return;
    const int16_t range = narrow<int16_t>(landing_map_value);
    // Two independent draws, one added and one taken away, make the gust a random walk with no
    // drift, each step scaled by 0.02.
    const int16_t up = random_below(range);
    wind_gust = static_cast<float>(wind_gust + up * 0.02);
    const int16_t down = random_below(range);
    wind_gust = static_cast<float>(wind_gust - down * 0.02);
    // Clamped so that gust × strength never exceeds the wind's strength either way.
    if (wind_gust > 1)
        wind_gust = 1;
    else if (wind_gust < -1)
        wind_gust = -1;
    // Speed eases 5% a frame toward gust × strength: with strength 4 and gust 0.5 the target is 2,
    // and the first step from 0 is 0.1.
    wind_speed = static_cast<float>(wind_speed + (static_cast<double>(wind_gust) * wind_strength - wind_speed) * 0.05);
    const double turn = random_unit();
    // Turning is scaled by the gust, so with a gust of 0 the direction holds still.
    wind_direction = static_cast<float>(wind_direction + turn * wind_gust * 0.1);
    const double back = random_unit();
    wind_direction = static_cast<float>(wind_direction - back * wind_gust * 0.1);
}

void wake_flares_wind_step()
{
    // Wake rings, then the flares, then the wind update, which affects only later frames.
    wake_rings_step();
    draw_sun_flares();
    wind_step();
}

void vision_filters_and_fog()
{
    uint8_t* view = frame_buffer + SURFACE_VIEW_START;
    const vision_filter_set& f = vision_filters;
    // Body type 2 skips ultracolour. With no filter on, the view is tinted into bank 0 and blurred
    // as fog unless no_fog is set. If several flags are on, each tint runs in turn.
    if (body_type[local_target] == 2) {
        if (f.infrared)
            tint_frame(view, VISION_INFRARED_BANK);
        if (f.oceanvision)
            tint_frame(view, VISION_OCEANVISION_BANK);
        if (f.plantvision)
            tint_frame(view, VISION_PLANTVISION_BANK);
        if (!f.infrared && !f.oceanvision && !f.plantvision) {
            tint_frame(view, 0);
            if (!surface_visit.no_fog)
                blur_frame(view);
        }
        return;
    }
    if (f.infrared)
        tint_frame(view, VISION_INFRARED_BANK);
    if (f.ultracolour)
        tint_frame(view, VISION_ULTRACOLOUR_BANK);
    if (f.oceanvision)
        tint_frame(view, VISION_OCEANVISION_BANK);
    if (f.plantvision)
        tint_frame(view, VISION_PLANTVISION_BANK);
}

void lightning_roll()
{
    surface_state& s = surface_visit;
    // Dry air stores 1, which is never a strike.
    if (landing_humidity == 0) {
        s.lightning_draw = 1;
        return;
    }
    // The count is a 16-bit word: a tiny humidity wraps it.
    const int16_t range = trunc_to<int16_t>(150.0 / landing_humidity);
    // Only the last of the 1..3 draws is kept; the others only advance the generator.
    const int16_t rolls = static_cast<int16_t>(random_below(3) + 1);
    for (int16_t k = 0; k < rolls; ++k)
        s.lightning_draw = static_cast<uint8_t>(random_below(range));
}

namespace {

// A streak's ends are worked out in full and stored as the line's floats.
void line_3d(double x1, double y1, double z1, double x2, double y2, double z2)
{
    draw_line_3d(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z1), static_cast<float>(x2),
                 static_cast<float>(y2), static_cast<float>(z2));
}

} // namespace

void rain_or_snow()
{
    const surface_state& s = surface_visit;
    push_fill_mode(1);
    move_camera_forward(-1000);
    // At least 50 streaks; a lightning count of 4 adds a random value below 100.
    const int16_t extra = random_below(static_cast<int16_t>(s.lightning_count * 25));
    const int32_t n = extra + 50;
    // weather_step reseeds fast_random with the same ticks % 18. The layout therefore repeats
    // every 18 ticks while this phase moves it by 100 per tick, so the streaks appear to fall.
    const double phase = static_cast<double>((clock_ticks() % 18) * 100);
    for (int32_t k = 0; k < n; ++k) {
        const uint32_t x1 = fast_random(1023);
        const uint32_t x2 = fast_random(1023);
        const uint32_t z1 = fast_random(1023);
        const uint32_t z2 = fast_random(1023);
        const uint32_t y1 = fast_random(2047);
        // The difference of two draws clusters the streaks around the observer, within about
        // ±1023.
        const double px = static_cast<double>(observer_x) + x1 - x2;
        const double pz = static_cast<double>(observer_z) + z1 - z2;
        const double py = static_cast<double>(observer_y) - y1 + phase;
        // A temperature target of 5 or more gives rain: 100-unit streaks slanted by the full wind.
        // Colder gives snow: two short strokes slanted by a quarter of it.
        if (hud_temperature_target >= 5) {
            line_3d(px, py, pz, px + wind_x, py + 100, pz + wind_z);
        } else {
            line_3d(px, py - 1, pz, px + wind_x / 4.0, py + 3, pz + wind_z / 4.0);
            line_3d(px, py, pz, px + wind_x / 4.0, py + 4, pz + wind_z / 4.0);
        }
    }
    push_fill_mode(0);
}

void spawn_wake()
{
    surface_state& s = surface_visit;
    // The negated test also rejects a NaN height. Land terrains never leave wakes.
    if (!(observer_y >= 0) || terrain_type == TERRAIN_PLAINS || terrain_type == TERRAIN_DESERT ||
        terrain_type == TERRAIN_FOREST || terrain_type == TERRAIN_SHRUBLAND)
        return;
    const double speed = observer_speed;
    // Speed 0 gives an interval of 10 ticks and speed 20 gives 6; from speed 30 upward the floor
    // of 4 applies.
    s.wake_interval = trunc_to<int16_t>(10 - std::fabs(speed) / 5);
    if (s.wake_interval < 4)
        s.wake_interval = 4;
    if (clock_ticks() % s.wake_interval != 0)
        return;
    camera_from_observer();
    // Seeding from the tick makes the ring's random parts the same for the same tick.
    library_srand(static_cast<uint16_t>(clock_ticks()));
    surface_ring& ring = s.rings[static_cast<size_t>(s.wake_slot)];
    ring.radius = 200;
    const int16_t crest = random_below(100);
    ring.crest = static_cast<float>(crest + std::fabs(3 * speed));
    ring.base_y = static_cast<float>(std::fabs(3 * speed) + 50);
    const int16_t radial = random_below(5);
    ring.radial_speed = static_cast<float>(radial + 12 + std::fabs(2 * speed));
    const int16_t width = random_below(50);
    ring.width = static_cast<float>(width + std::fabs(2 * speed));
    // The centre is offset from the observer by the speed, against the camera's heading.
    ring.centre_x = static_cast<float>(observer_x - speed * cam_sin_yaw * cam_cos_pitch);
    ring.centre_z = static_cast<float>(observer_z + speed * cam_cos_yaw * cam_cos_pitch);
    s.wake_slot = static_cast<int16_t>(s.wake_slot + 1);
    // Wraps within slots 10..24, so a wake overwrites the oldest wake and never a swell ring.
    if (s.wake_slot > SURFACE_RING_COUNT - 1)
        s.wake_slot = SURFACE_SWELL_RINGS;
}

void weather_step()
{
    vision_filters_and_fog();
    if (body_type[local_target] != 3)
        return;
    surface_state& s = surface_visit;
    if (landing_humidity >= 2 || s.lightning_count > 5) {
        // Here the wind is not multiplied by 10 as in plant_wind_step. A third of the observer's
        // movement this frame is taken away, so streaks trail a moving observer.
        wind_z = static_cast<float>(std::sin(static_cast<double>(wind_direction)) * wind_speed -
                                    (static_cast<double>(observer_z) - previous_observer_z) * 0.333);
        wind_x = static_cast<float>(std::cos(static_cast<double>(wind_direction)) * wind_speed -
                                    (static_cast<double>(observer_x) - previous_observer_x) * 0.333);
        library_srand(static_cast<uint16_t>(clock_ticks()));
        fast_srand(static_cast<uint32_t>(clock_ticks() % 18));
        lightning_roll();
        if (landing_humidity > 3)
            rain_or_snow();
    }
    spawn_wake();
}
