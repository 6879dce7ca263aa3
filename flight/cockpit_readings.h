// What the cockpit reads out each frame in space: how much of the nearstar
// a nearby body hides, the outside and cabin temperatures and pressure the
// HUD glides toward, the cabin light and the colour the nearstar throws
// into it, the pulse, and the ship's speed sampled every two game seconds.
#pragma once

#include <array>
#include <cstdint>

// Effort of the body, shared with the surface: it raises the pulse.
extern float exertion;

// The cabin light colour last uploaded (-1: none yet, so the first frame
// uploads).
extern std::array<int32_t, 3> cabin_light_uploaded;

// Speed statistics: whole game seconds since the last sample, the position
// of that sample, and what the speed page shows.
extern int16_t speed_sample_seconds;
extern double speed_sample_x, speed_sample_y, speed_sample_z;
extern double speed_dyams, speed_km, speed_c, speed_warp;

// The light-year scale of the distances shown: from dyams (L = d / 20000)
// to a value that is flat near the ship and equals L from 0.5 on.
double light_year_scale(double d);

// The old cockpit formula of the outside temperature at distance d with the
// share e of the star hidden, each step a 32-bit float.
float old_cockpit_temperature(double d, double e);

// The eclipse, the outside, cabin temperature and pressure targets, the
// cabin light level and colour.
void update_cockpit_readings();
// The pulse target, after the HUD is drawn.
void show_pulse();
void add_seconds_to_speed_statistics(int64_t seconds);
// Takes a sample once two game seconds have gathered.
void update_speed_statistics();
// The ship's position now as the sample (start-up).
void note_speed_sample();
