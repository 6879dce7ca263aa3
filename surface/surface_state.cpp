/*
 * Storage for the surface mode's globals and for the single surface_visit record. As
 * namespace-scope objects they all start zeroed, except walker_variant_scale at 1 and lander_state
 * at -1. With pod_parked also 0, a fresh run therefore starts aboard and landing.
 */
#include "surface/surface_state.h"

uint8_t surface_resume;
uint8_t surface_quit;

float surface_gravity;

float sun_distance, sun_radius, second_sun_distance, second_sun_radius;
float latitude_angle, sun_hour_angle;
float sun_x, sun_y, sun_z;
int16_t second_sun_margin, second_sun_night, second_sun_side;
float second_sun_elevation, second_sun_hour_angle;
float second_sun_x, second_sun_y, second_sun_z;

float wind_strength, wind_gust, wind_direction, wind_speed;

int32_t planet_seed, planet_seed_base, area_seed;
int16_t terrain_type;
int16_t life_level;
int16_t walker_variant;
float walker_variant_scale = 1.0f;

float ground_tilt_x, ground_tilt_y, ground_tilt_z;

int16_t departure_counter;
uint8_t pod_parked;
uint8_t pod_motion;
int8_t lander_state = -1;
std::array<int32_t, 4> pod_position;
int32_t pod_height;

uint8_t surface_palette[768];
uint8_t surface_palette_previous[768];

float previous_observer_x, previous_observer_z;
uint8_t airborne, jetpack_flight;

surface_state surface_visit;
