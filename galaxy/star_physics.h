// Star masses, surface temperatures and luminosities, and the temperature
// at a distance from the nearstar under the old, new and simple models.
#pragma once

#include <array>
#include <cstdint>

#include "galaxy/targets.h"

constexpr uint8_t TEMPERATURE_MODEL_OLD = 0;
constexpr uint8_t TEMPERATURE_MODEL_NEW = 1;
constexpr uint8_t TEMPERATURE_MODEL_SIMPLE = 2;
constexpr double NO_STAR_TEMPERATURE = -280.0;

// Share of the nearstar's disc hidden from the stardrifter, 0..1.
extern double star_eclipse_fraction;
// Distance from the stardrifter (or the observer on a surface) to the
// nearstar, plus 1.
extern double nearstar_distance;

extern const std::array<float, STAR_CLASS_COUNT> star_density_by_class;
extern const std::array<int16_t, STAR_CLASS_COUNT> star_temperature_slope;
extern const std::array<int16_t, STAR_CLASS_COUNT> star_temperature_offset;

// The model this program runs now: the built-in one, or kestro's choice.
uint8_t active_temperature_model();

// Masses and temperatures come back as 32-bit floats; the caches and the
// callers hold them in doubles.
float star_mass(uint16_t star_class, float radius, double seed);
float star_surface_temperature(uint16_t star_class, float radius, double mass);
void star_luminosity(double radius, double temperature);
// Works out whichever of the nearstar's mass, surface temperature and
// luminosity is not known yet for this system and model. For a class 8 or 9
// star the mass re-seeds the fast generator.
void fill_nearstar_caches();
float planet_temperature_new_model(double d);
float planet_temperature(double d);
