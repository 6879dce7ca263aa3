// The head-up display that frames every picture, in space and on the
// surface: the shaded bands, the gradient bar, the corner lamps a module
// lights, the top line (epoch, game time, and the menu keys in space or the
// position and compass on the surface), the bottom line of readings that
// glide toward their targets; and the navigation markers projected into
// the cockpit view, with the 3D rectangle frame of the targets box.
#pragma once

#include <cstdint>

// Shown readings and the targets they glide toward (32-bit floats): fg,
// degrees Celsius, atm, pulses per second.
extern float hud_gravity, hud_gravity_target;
extern float hud_temperature, hud_temperature_target;
extern float hud_pressure, hud_pressure_target;
extern float hud_pulse, hud_pulse_target;

// 1 lights the corner squares (for one call unless hud_corner_blink is 1).
extern uint8_t hud_corner_signal;
extern uint8_t hud_corner_blink;
extern uint8_t hud_corner_phase;
extern int16_t hud_corner_counter;

// One character (4 pixels) per 9 degrees of heading.
constexpr int COMPASS_TAPE_LENGTH = 68;
extern const char compass_tape[COMPASS_TAPE_LENGTH + 1];
constexpr int COMPASS_TAPE_SHOWN = 28;

constexpr uint8_t HUD_TEXT_COLOUR = 191;
constexpr uint8_t TARGET_BRACKET_COLOUR = 126;
constexpr uint8_t NAV_POINTER_COLOUR = 120;
// The pointers stand this far from the stardrifter along each axis.
constexpr double NAV_POINTER_OFFSET = 500;

// The whole HUD into the frame; also moves the shown readings.
void draw_hud(uint8_t on_surface, int16_t bar_y);
// A rectangular frame of four 3D quads in the plane z = 0 around (x, y).
void draw_3d_frame(float x, float y, float half_width, float half_height, float thickness, uint8_t colour);

void draw_target_bracket(double x, double y, double z);
void draw_centre_pointer();
void draw_x_axis_pointer();
void draw_y_axis_pointer();
void draw_z_axis_pointer();

// Draws small text clipped to the characters that fit on its row, so a
// long line never runs into the next row or out of the frame.
void draw_small_text_in_row(int16_t x, int16_t y, int16_t limit, const char* text, uint8_t colour);
