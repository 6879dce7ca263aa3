// The dome over the stardrifter's cabin, as lines and as a shell. The same
// shape, squashed or hanging downward, makes the landing pod and the two
// halves of the rescue ship's hub. Also the rescue ship itself and the cabin
// light with its glow.
//
// The dome is centred on the origin of the caller's camera frame: radius
// 1800, height 1667 x vscale; a point at longitude a and polar angle t lies
// at (1800 sin t cos a, -1667 vscale cos t, 1800 sin t sin a). vscale 1 is a
// dome over the centre (y grows downward), -1 the same shape below it, 0 a
// flat disc.
#pragma once

#include <cstdint>

constexpr double DOME_RADIUS = 1800;
constexpr double DOME_HEIGHT = 1667;
// 20 sectors of longitude; rings of polar angle every 9 degrees from 9.
constexpr int DOME_LONGITUDE_STEP = 18;
constexpr int DOME_POLAR_STEP = 9;
// The shell's quads run up to 72 degrees from the top, the lowest ring.
constexpr int DOME_SHELL_LAST_POLAR = 63;

// The rescue ship is drawn with the stardrifter's hull.
constexpr int16_t RESCUE_SHIP_MODEL_SLOT = 0;
// The hub lies this far toward -z from the hull's origin.
constexpr double RESCUE_SHIP_HUB_OFFSET = 3100;

void draw_dome_lines(float vscale, float detail);
// mode 0 flat, otherwise textured.
void draw_dome_shell(float vscale, uint8_t mode);
// The hub at (x, y, z) from the viewer, in world axes. Leaves the camera
// position moved; the caller resets it.
void draw_rescue_ship(double x, double y, double z);
void draw_cabin_light();
