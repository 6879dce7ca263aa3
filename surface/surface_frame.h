// One frame of the surface mode: the fade, the readings, looking and walking,
// the area edge, the vertical motion, the terrain, presenting and pacing.
#pragma once

#include <cstdint>

// The frame loop of one area pass: frames until a step ends the pass.
void surface_frame_loop();
// One frame.
void surface_frame();

// The palette step at the start of a frame: fade-in or moving-sun
// cross-fade.
void surface_palette_step();
// Reading the mouse into turning, sidestepping and walking.
void surface_mouse_input();
// Walking rates: the left button adds S per frame, the vertical mouse
// takes M per mickey.
void surface_walk_rates(int16_t& s, int16_t& m);
// In the air without steering (a jump, the falling pod) this frame's
// input is undone and the heading holds; otherwise it follows the view.
void surface_airborne_lock();
// Turning by the rates, with the pitch limits and the yaw wrap.
void surface_turning();
// Movement along travel_yaw, damping, the slope push-back and levelling.
void surface_movement();
// The player's own fall on foot and the airborne flags.
void surface_vertical_motion_on_foot();
void surface_airborne_flags();
// A hard landing reddens the view; the flash fades by 1 a frame.
void surface_red_flash();
// Shakes the ground under a player on foot now and then on restless worlds.
void surface_earthquake();
// Moves the camera offset toward the ground normal under (x, z).
void follow_ground_tilt(int32_t x, int32_t z, float scale);
