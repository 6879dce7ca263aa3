// The level-0 plane and the water on it: the effects texture (gradient,
// sparkles, the sun's glint, foam, the wake trail) in the support-data
// block, the sea, glass or haze plane with the terrain mirrored in it, the
// waves that bob and rock the floating player, the swell rings that carry
// it and the wake rings behind it.
#pragma once

#include <cstdint>

// The effects texture: 256 x 128 intensities, a row of 256 bytes.
constexpr uint32_t EFFECTS_TEXTURE_BYTES = 32768;
constexpr uint32_t EFFECTS_ROW = 256;
// Foam rows and the wake trail start here.
constexpr uint32_t EFFECTS_FOAM_START = 20480;

// The level-0 plane's four corners, in drawing order.
constexpr float LEVEL0_QUAD_X[4] = {2000000, 2000000, -2000000, -2000000};
constexpr float LEVEL0_QUAD_Y[4] = {400000, 400000, 400000, 400000};
constexpr float LEVEL0_QUAD_Z[4] = {2000000, -2000000, -2000000, 2000000};

// The swell's centre: the point the swell rings run toward and the waves
// grow away from.
constexpr float SWELL_CENTRE = 1000000;

// The observer's offset from the swell centre, taken with the waves and read
// by the swell rings.
extern double swell_rx, swell_rz;

// The vertical gradient 0..15, 8 rows a step.
void fill_effects_gradient();
// n sparkles 16..31 at places drawn after fast_srand(seed).
void scatter_sparkles(uint32_t seed);
// The position seed of the sparkles: changes only when the observer moves.
uint32_t sparkle_position_seed();
// The band of sparkles under the sun, from the last glow's screen x.
void add_sun_glint();
// Each foam byte becomes the byte a row above it halved, top row first.
void spread_foam();
// The fading trail that runs up the texture behind a fast swimmer.
void stir_wake_trail();
// The terrain drawn mirrored below level 0.
void surface_mirror_pass();
// Fills the effects texture and draws the level-0 plane of the area.
void draw_level0_plane();
// Wave phase, bob and the rocking of the floating player.
void wave_step();
// Frame step 19: the swell rings.
void swell_rings_step();
// The wake rings (part of frame step 22).
void wake_rings_step();
