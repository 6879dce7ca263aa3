// The headless backend's controls, for tests and benchmarks: scripted
// input at given frames, a virtual tick, a fixed clock and a record of
// everything the program showed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

// Thrown when the program waits for a key and the script holds none: the
// run ends with an error instead of hanging.
struct headless_out_of_input : std::runtime_error {
    headless_out_of_input() : std::runtime_error("headless: key wait with no scripted key left") {}
};

// A frame is one tick of the virtual clock; scripted events become visible
// once the tick count reaches their frame.
void headless_reset();
void headless_key(int32_t frame, uint8_t code);
void headless_extended_key(int32_t frame, uint8_t scan);
void headless_mouse(int32_t frame, int16_t dx, int16_t dy, uint16_t buttons);
void headless_quit_at(int32_t frame);
// A quit asked for at the first poll or wait at which the condition holds
// (the player closes the window once he sees something happen).
void headless_quit_when(std::function<bool()> condition);
void headless_set_mouse_present(bool present);
void headless_set_clock(const plat_clock_reading& clock);
void headless_set_program_path(const std::string& path);
// Moves the virtual clock on (time passing without a wait).
void headless_advance_ticks(int32_t ticks);

struct headless_capture {
    int32_t tick;
    std::array<uint8_t, PLAT_SCREEN_BYTES> screen;
    std::array<uint8_t, 768> dac;
};
// The latest HEADLESS_CAPTURES_KEPT captures, oldest first. Once the ring is
// full a new capture overwrites the oldest in place: a capture costs one
// screen copy however long the run.
constexpr size_t HEADLESS_CAPTURES_KEPT = 256;
struct headless_capture_ring {
    std::vector<headless_capture> slots;
    size_t oldest = 0;

    size_t size() const { return slots.size(); }
    bool empty() const { return slots.empty(); }
    // k counts from the oldest capture kept.
    const headless_capture& operator[](size_t k) const { return slots[(oldest + k) % slots.size()]; }
    const headless_capture& back() const { return (*this)[slots.size() - 1]; }
};
// Screens are captured whenever the program passes a wait or poll with a
// screen or DAC that differs from the last capture.
const headless_capture_ring& headless_captures();
// Benchmarks switch capturing off to time the program alone; a reset
// switches it back on.
void headless_set_capturing(bool on);
// Every DAC upload, in order (the bytes sent).
const std::vector<std::vector<uint8_t>>& headless_dac_uploads();
// Everything written to the text screen, in order.
const std::string& headless_text_output();
// Video modes set, in order.
const std::vector<plat_video_mode>& headless_mode_changes();
// Every notice shown (plat_show_notice), in order.
const std::string& headless_notices();
