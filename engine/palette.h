// The 256-entry palette: the shadow of what the DAC holds, ramps, loads with
// per-channel factors and one step of a slow cross-fade.
#pragma once

#include <array>
#include <cstdint>

constexpr uint16_t PALETTE_BYTES = 768;

// Entry e is bytes 3e..3e+2 (red, green, blue), 6-bit values. At start-up,
// before any palette is loaded, it is the path scratch.
extern uint8_t palette_shadow[PALETTE_BYTES];
// While set, loads write the shadow but not the DAC.
extern uint8_t no_draw_mode;
// The cabin's 64 greys (bank 0), entry i = (i, i, i).
extern const std::array<uint8_t, 192> grey_ramp;

void set_palette_range(const uint8_t* source, uint16_t first, uint16_t count, uint8_t red, uint8_t green,
                       uint8_t blue);
void palette_ramp(uint8_t* target, uint16_t first, uint16_t count, float start_red, float start_green,
                  float start_blue, float end_red, float end_green, float end_blue);
void set_palette_tinted(const uint8_t* source, uint16_t first, uint16_t count, uint8_t red, uint8_t green,
                        uint8_t blue, uint8_t brightness);
int16_t blend_palette_step(const uint8_t* from, const uint8_t* to, uint16_t first, uint16_t count,
                           int16_t weight, int16_t brightness);
