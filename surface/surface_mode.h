// The surface mode: a visit to a planet or moon, area by area, until the
// player leaves, quits on foot or the local target is lost.
#pragma once

#include <cstdint>

#include "galaxy/biomes.h"
#include "surface/surface_state.h"

// frame_dwords as the area set-up found it; presenting restores it.
extern uint16_t surface_frame_dwords;
// Set when a quit request ended the visit: no fades on the way out.
extern uint8_t surface_abandoned;
// Set when a quit request came on foot and the position could not be
// saved: the visit ends with the run, and the run ends as one unsaved.
extern uint8_t surface_position_unsaved;

void planet_surface_loop();

// Once per visit, before the first area: what is saved and set.
void begin_surface_visit();
// The set-up of an area pass of the kind in surface_visit.pass_kind, up to
// the placement of the observer and the pod.
void set_up_area();
// Test hook: when set, called by set_up_area once the palette has set the
// area's climate (hud_temperature_target) and before the ground is made.
extern void (*area_climate_hook)();
// After a frame's movement: past AREA_EDGE the neighbouring area is
// addressed, the observer and the pod are mirrored into it (the observer
// no farther out than the edge it enters by) and the pass ends as an edge
// crossing. True when that happened.
bool test_area_edge();
// At the end of a frame: with the moving sun, the sun moves on by a new
// pass once its time has come.
void test_moving_sun();
// Ends the pass as a leaving pass.
void end_pass_leaving();
// Esc on foot: the position is saved and the program quits. False (the
// player stays, a status message says why) when the file cannot be written.
bool quit_on_foot();
// The end of a pass: the fade-out, the cleared screen, the observer back in
// the cabin after leaving, and the landing site prepared anew.
void end_area_pass();
// After the last pass: the ship's models, the pack's blocks, the star's
// surface and a forced rebuild of the body maps, as space expects them.
void restore_space_after_surface();
