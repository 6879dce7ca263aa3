// The surface's wind, vision filters, fog and weather: the drift that bends
// leaves and streaks, its gusts, the coloured views the keys choose, the fog
// of a thick atmosphere, lightning rolls, rain and snow, and the wakes the
// floating player leaves on a sea.
#pragma once

#include <cstdint>

// The wind's drift per frame relative to the moving observer: the plants
// bend their leaf tips by it, rain and snow slant by it.
extern float wind_x, wind_z;

// The four filters the keys switch (at most one of infrared, ultracolour,
// oceanvision, plantvision is normally on; each tints the view into a bank).
struct vision_filter_set {
    uint8_t oceanvision;
    uint8_t infrared;
    uint8_t plantvision;
    uint8_t ultracolour;
};
extern vision_filter_set vision_filters;

// Banks the filters tint the view into.
constexpr uint8_t VISION_INFRARED_BANK = 0x40;
constexpr uint8_t VISION_ULTRACOLOUR_BANK = 0x00;
constexpr uint8_t VISION_OCEANVISION_BANK = 0x80;
constexpr uint8_t VISION_PLANTVISION_BANK = 0xC0;
// The view under the status rows, which the filters and the fog work on.
constexpr uint32_t SURFACE_VIEW_START = 9 * 320;

// Frame step 4: the plants' wind vector from the wind's speed and direction.
void plant_wind_step();
// The wind's gusts, speed and turning (with air only).
void wind_step();
// Frame step 22: the wake rings, the sun flares and the wind.
void wake_flares_wind_step();
// The vision filters, and on a thick atmosphere the fog.
void vision_filters_and_fog();
// Lightning rolls: lightning_draw 0 strikes in the next frame.
void lightning_roll();
// Rain (warm) or snow streaks around the observer.
void rain_or_snow();
// A new wake ring behind the floating player now and then.
void spawn_wake();
// Frame step 24: filters, fog, and on felisian worlds the weather.
void weather_step();
