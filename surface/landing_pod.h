// The landing pod and the flying lander: the way down to the ground and the
// way back up to the stardrifter.
//
// Two styles exist. The original pod falls, bounces down the steepest way
// and parks; it later climbs straight back up. The flying lander settles
// under control, can hover 30000 above the ground and be flown about, and
// lands where the player says. On foot either one can be called across the
// area, and walking back to it pulls the player in.
//
// The steps below run at their places in the surface frame; the keys call
// the three key effects.
#pragma once

#include <cstdint>

// Heights the lander and the called pod keep above the ground.
constexpr float LANDER_HOVER_HEIGHT = 30000;
constexpr float CALLED_POD_CRUISE_HEIGHT = 9000;
constexpr float CALLED_POD_CLEARANCE = 2000;
// The player is pulled in within this distance of the pod, once armed by
// having been at least this far from it.
constexpr float BOARDING_DISTANCE = 1600;
// A called pod closer than this (in x and z) to the player stops and lands.
constexpr float CALLED_POD_STOP_DISTANCE = 2048;
// The flying lander has left once this far above the ground.
constexpr float LANDER_DEPARTURE_HEIGHT = 473040;
// The falling pod has left once the departure counter passes this.
constexpr int16_t POD_DEPARTURE_END = 250;

// Whether the craft is the flying lander. The programs with a fixed style
// always use their own, whatever the stored option says; the program with
// both reads the option.
bool lander_flies();

// The pod's place in world units.
int32_t pod_world_x();
int32_t pod_world_z();
// Puts the pod on world point (x, z): its cell and the offset within it.
// Places off the area are held on its border cells.
void set_pod_place(int32_t x, int32_t z);
// The craft comes to rest where the player is: the pod stands on the ground
// there and the player is on foot.
void park_pod();

// Vertical motion aboard (the falling pod; the flying lander moves at the
// departure step instead).
void pod_vertical_motion();
// One frame of the falling pod: the fall, the touchdown with its bounce or
// parking, the wind drift.
void falling_pod_step();
// On foot: the pull toward the pod, then the called pod's flight.
void pod_boarding_and_call();
void boarding_pull();
void called_pod_step();
// The arrival countdowns, the departure of either style and the flying
// lander's landing and hovering.
void pod_departure();
void flying_lander_step();
// Aboard: the pod's shell and lines around the viewer. Leaves the camera at
// (0, 0, 0), fill mode 0 and the texture state the terrain expects.
void draw_pod_interior();

// The keys. 'A': on foot the pod is called, aboard the craft hovers.
void call_pod_or_hover();
// 'Z': on foot the pod stops and lands where it is, aboard the craft lands.
void stop_pod_or_land();
// 'Q': aboard, back to the stardrifter (the climb starts next frame).
void leave_for_stardrifter();
