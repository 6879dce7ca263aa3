// The keyboard in space: once per frame, after pacing, the keys: shortcuts
// for the onboard computer's items, the display and the ship, snapshots,
// and the text inputs other items start (labels, the local target number,
// typed parsis coordinates, the targets-in-range list). While the observer
// looks at a console screen the console reads the keys and hands on the
// ones it has no use for.
#pragma once

#include <array>
#include <cstdint>

// The frame key: an ASCII code, FRAME_KEY_EXTENDED plus a scan code, or
// FRAME_KEY_NONE (also for an Esc that closed or cancelled something).
constexpr int32_t FRAME_KEY_NONE = -1;
constexpr int32_t FRAME_KEY_EXTENDED = 0x100;

// View flags (not saved). At most one of the two light scalings is on.
extern uint8_t light_scaling, advanced_light_scaling;
extern uint8_t roof_hud_hidden;

// The local target number typed during a local pick: planet "P" or moon
// "M/P".
constexpr uint8_t LOCAL_NUMBER_MAX = 10;
extern std::array<char, LOCAL_NUMBER_MAX + 1> local_number_text;
extern uint8_t local_number_length;

// Typed parsis coordinates, one axis after the other (0 x, 1 y, 2 z).
constexpr uint8_t PARSIS_INPUT_MAX = 14;
extern uint8_t parsis_input_active;
extern uint8_t parsis_input_axis;
extern uint8_t parsis_input_length;
extern char parsis_input_text[3][PARSIS_INPUT_MAX + 1];

// Takes the frame's keys and gives back the frame key.
int32_t space_keyboard();
