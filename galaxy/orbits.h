// Where the bodies of the nearstar are at game_time: circular orbits,
// tilted, squashed and turned, at a speed set by the mass they go round.
#pragma once

#include <cstdint>

// The result of the last body_position.
extern double body_pos_x, body_pos_y, body_pos_z;
// A planet's offset from the nearstar, for the moons going round it.
extern double parent_offset_x, parent_offset_y, parent_offset_z;

void body_position(int16_t k);
void moon_parent_offset(int16_t p);
// Seconds per revolution.
float orbital_period(int16_t k);
// Heading 0..359 in whole degrees from (body_pos_x, body_pos_z) to (a, b).
int16_t bearing_to_point(double a, double b);
// Heading from body k toward the star that lights it.
int16_t light_bearing(int16_t k);
