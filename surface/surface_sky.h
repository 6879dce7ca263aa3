// The sky over a surface area: the lightning's palette flash and negative
// sky, the sky map painted through the sky cells, the stars, one or two
// suns with their glows and flares. The frame's sky-and-water step runs
// from here.
#pragma once

#include <cstdint>

// Bytes of the sky map that a strike turns negative, from offset 1 on.
constexpr uint32_t LIGHTNING_SKY_BYTES = 40000;
constexpr uint32_t SKY_MAP_SIZE = 64800;
constexpr uint32_t SKY_MAP_ROW = 360;

// Where the sky cells start reading the sky map for a view (negative below
// a pitch of about -51), and the cells' 16-bit frame offset.
int32_t sky_source_start(float pitch, float yaw);
uint16_t sky_frame_offset(float pitch, float yaw);
// Paints the sky cells. A start before the map reads row 0 where the cells
// would read before it; the frame is never written outside.
void paint_sky(int32_t source_start, uint16_t frame_offset);
// Turns the sky map's strike range negative; a second call turns it back.
void invert_strike_sky();

// The palette steps of a strike: the reload after a flashed frame, and the
// flash itself. Returns 1 when this frame strikes (its sky is shown negative).
uint8_t lightning_palette_steps();
// The sky, and the negative sky in a strike frame.
void draw_sky(uint8_t strike);
// The stars, seen from where the ship waits.
void draw_surface_stars();
// The suns' glows and the tint of the view into the second bank.
void draw_suns();
// The suns' flares.
void draw_sun_flares();

// Frame step 14: lightning, sky, stars, suns, the effects texture and the
// level-0 plane, the waves and the rocking.
void sky_and_water_step();
