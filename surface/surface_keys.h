// The keyboard on a planet's surface: cruising, sidestepping, jumps and the
// jetpack, the pod, vision filters, the animal finder, display toggles,
// brightness, the HUD bar, pictures, movies and the panels.
#pragma once

#include <cstdint>

// Added to the forward speed every frame (0, 10 .. 90, 250 or 500).
extern float cruise_speed;
// The arrow keys' sidestep, -1000..1000 units a frame.
extern float observer_key_sidestep;
// The surface palette's brightness, 13..113, 63 neutral.
extern int16_t surface_brightness;
// The animal finder: 0 off, 1 brackets, 2 lines, 3 both; negative while a
// picture is being taken, which hides the brackets and lines.
extern int16_t hopper_finder_mode;
extern uint8_t hide_debris;
// 1: grassy ground is drawn without its grass.
extern uint8_t degrassify;
// The clock tick at which the recording started.
extern int32_t movie_start_tick;

// Fill modes of the ground with and without grass.
constexpr uint8_t GROUND_FILL_DEGRASSED = 16;

// Reads every waiting key and acts on it; Esc may end the reading early.
void surface_keys();
// With degrassify set, grassy ground loses its grass; without, gets it back.
void apply_degrassify();
// Hides the animal finder for a picture about to be taken; a finder already
// hidden for a picture that is still due stays as it is.
void hide_finder_for_picture();
// The HUD bar moves by its slide each frame, between 0 (gone) and 180.
void slide_hud_bar();
