// The mouse driver's button word as a poll reads it, built from the presses
// and releases the window delivers in between. A poll sees a button down
// when it is held or was pressed since the previous poll, even if it was
// already let go: a click shorter than a frame still counts. Its release is
// seen at the next poll, and every further press waits for a poll of its
// own, so two quick clicks read as down, up, down, up.
#pragma once

#include <array>
#include <cstdint>

// Buttons by bit: 0 left, 1 right, 2 middle.
constexpr int MOUSE_BUTTON_COUNT = 3;
// Presses kept for later polls per button: a burst of clicks faster than
// the game reads them is not replayed for long after it ended.
constexpr uint8_t MOUSE_PRESSES_KEPT = 4;

struct mouse_presses {
    uint16_t held = 0;     // down now, as the last event left it
    uint16_t reported = 0; // as the last poll gave it
    std::array<uint8_t, MOUSE_BUTTON_COUNT> unreported{};
};

void mouse_presses_down(mouse_presses& m, int button);
void mouse_presses_up(mouse_presses& m, int button);
// The button word for this poll; moves the bookkeeping on by one poll.
uint16_t mouse_presses_poll(mouse_presses& m);
// Forgets every press (the pointer was released: releases may never come).
void mouse_presses_clear(mouse_presses& m);
