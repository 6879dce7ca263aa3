// Read-outs over the view in space: the window HUD (target labels and
// their distances, the reset banner and the status text as large letters
// beyond the cockpit window), the targets-in-range box listing labelled
// stars near the ship, and the data window, a small panel that unrolls one
// page of figures (remote target, local target, environment, speed).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

// The planet-type names of the local-target data window, by planet type,
// and the copy of them that start-up takes first thing.
constexpr int PLANET_TYPE_NAME_BYTES = 25;
extern const char* const PLANET_TYPE_NAMES[11];
extern std::array<std::array<char, PLANET_TYPE_NAME_BYTES>, 11> planet_type_name_copy;

// The targets-in-range box: shown or not, and its names (3 used of 4
// slots, 24 characters each, no terminator).
constexpr int RANGE_NAME_SLOTS = 4;
constexpr int RANGE_NAME_BYTES = 24;
constexpr int RANGE_NAMES_SHOWN = 3;
extern uint8_t targets_list_shown;
extern char range_name_text[RANGE_NAME_SLOTS][RANGE_NAME_BYTES];
extern int16_t range_name_count;

// The data window's width in pixels less 1 (0..100) and its step per frame
// (+2 opening, -2 closing).
constexpr int16_t DATA_WINDOW_FULL = 100;
extern int16_t data_window_size;
extern int16_t data_window_step;

// Every 3D letter of the window HUD and the box goes through here
// (draw_3d_char); a test may look at them on the way.
using window_hud_char_drawer = void (*)(uint8_t character, float x, float y, float size, uint8_t colour,
                                        uint8_t fade);
extern window_hud_char_drawer window_hud_draw_char;

void draw_window_hud();
void draw_targets_in_range();
void draw_data_windows();

// The period of revolution p (seconds) as epochs and triads; a triad whose
// whole number would not fit 32 bits shows "???".
void format_revolution_text(char* out, size_t size, float p);
