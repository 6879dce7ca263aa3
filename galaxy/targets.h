// Remote and local targets: the star (or bare point) that vimana flight
// heads for, the planet or moon approached inside the nearstar's system,
// the properties a remote star shows from afar, and the notice shown while
// the ship sits at a star the galaxy denies.
#pragma once

#include <array>
#include <cstdint>

#include "engine/saved_state.h"

constexpr int STAR_CLASS_COUNT = 12;

// The remote and local targets themselves are saved state (engine/saved_state.h).

// Per star class.
extern const std::array<const char*, STAR_CLASS_COUNT> star_class_text;
extern const std::array<int16_t, STAR_CLASS_COUNT> star_radius_base;   // thousandths of a parsis
extern const std::array<int16_t, STAR_CLASS_COUNT> star_radius_spread;
extern const std::array<std::array<uint8_t, 3>, STAR_CLASS_COUNT> star_rgb_by_class;
extern const std::array<uint8_t, STAR_CLASS_COUNT> max_planets_by_class;

// A class read from outside (the game-state file) indexes the tables only
// when it is one of the twelve; anything else counts as class 0.
inline uint16_t star_class_index(uint16_t star_class)
{
    return star_class < STAR_CLASS_COUNT ? star_class : 0;
}

// Straight-line distance from the stardrifter to a point.
double stardrifter_distance_to(double x, double y, double z);

void derive_remote_star();
int16_t estimate_major_bodies(double x, double y, double z);
void fix_remote_target();
void fix_local_target();
void retarget_remote_star();

// The seed of a star's planets: its coordinates folded through 10000.
uint16_t star_system_seed(double x, double y, double z);

// Imaginary-system notice.
constexpr int IMAGINARY_NOTICE_LENGTH = 339;
extern uint8_t imaginary_system;
extern const char imaginary_notice[IMAGINARY_NOTICE_LENGTH + 1];
extern int32_t imaginary_ticker_calls;
extern int32_t imaginary_ticker_position;
extern char imaginary_ticker_window[21];
void set_imaginary_system();
void clear_imaginary_system();
void imaginary_system_ticker();
