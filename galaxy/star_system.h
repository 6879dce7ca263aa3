// The nearstar: the star system the stardrifter is in, rebuilt from the
// star's position and class by one fixed sequence of library draws, so that
// every visit yields the same planets and moons.
#pragma once

#include <array>
#include <cstdint>

#include "engine/saved_state.h"

constexpr int16_t MAX_BODIES = 80;
constexpr int16_t MAX_PLANETS = 20;
constexpr int8_t PLANET_TYPE_COMPANION_STAR = 10;
constexpr int PLANET_TYPE_COUNT = 11;

// The rest of the nearstar record. Position, class, radius, colour, spin
// step, cells, planet count and the three physical caches are saved state
// (engine/saved_state.h).
extern double nearstar_identity;
extern double nearstar_orbit_mass;
extern int16_t nearstar_body_count;
extern int16_t nearstar_labelled_bodies;

// The body tables: planets first (inner ones first), then the moons grouped
// by planet. Entries at or beyond nearstar_body_count mean nothing.
extern std::array<int8_t, MAX_BODIES> body_type;
extern std::array<int16_t, MAX_BODIES> body_parent;      // -1 for a planet
extern std::array<int8_t, MAX_BODIES> body_moon_number;  // moons only
extern std::array<double, MAX_BODIES> body_radius;
extern std::array<double, MAX_BODIES> body_orbit_radius;
extern std::array<double, MAX_BODIES> body_orbit_angle;  // radians
extern std::array<double, MAX_BODIES> body_orbit_tilt;   // degrees
extern std::array<double, MAX_BODIES> body_orbit_squash;
extern std::array<double, MAX_BODIES> body_ring_radius;  // 0 = no ring
extern std::array<double, MAX_BODIES> body_ring_tilt;
extern std::array<double, MAX_BODIES> body_seed;
// Filled when a body's surface map is made; a period of 0 means not yet.
extern std::array<int16_t, MAX_BODIES> body_rotation_period;
extern std::array<int16_t, MAX_BODIES> body_rotation;
extern std::array<int16_t, MAX_BODIES> body_night_start;
extern std::array<int16_t, MAX_BODIES> body_night_end;

// Per planet type (10 = a companion star).
extern const std::array<const char*, PLANET_TYPE_COUNT> planet_type_text;
extern const std::array<int16_t, PLANET_TYPE_COUNT> max_moons_by_type;
extern const std::array<double, PLANET_TYPE_COUNT> body_size_by_type;

// keep = 0 takes the remote target as the new nearstar first; otherwise the
// nearstar already held (as loaded with the game state) is rebuilt.
void generate_star_system(int16_t keep);
