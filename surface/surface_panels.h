// The panels over the surface view: help (F1), advanced data (F2), the
// moviemaker (F3) and the vision panel (F4).
#pragma once

#include <cstdint>

// Those shown, in the order help, data, moviemaker, vision.
void draw_surface_panels();

void draw_vision_panel();
void draw_surface_data_panel(float ground_y, uint8_t terrain_type);
// May probe the deck's first frame and set movie_deck_state.
void draw_moviemaker_panel(int16_t capture_interval, uint8_t no_flash, int32_t start_tick, int32_t frames,
                           int16_t deck);
