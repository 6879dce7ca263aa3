// The game clock: the real-time clock in seconds since 1 January 1984,
// refined within each second by the share of the previous second's calls.
#pragma once

#include <array>
#include <cstdint>

#include "engine/saved_state.h"

constexpr double EPOC_BASE = 6011;

extern int16_t epoc;
extern int16_t clock_calls_this_second;
extern int16_t clock_calls_last_second;
extern double game_time_fraction;
extern int16_t clock_last_second;
extern const std::array<uint8_t, 13> month_days;

// While 10 or more, lowered once per clock second; the main loop lowers it
// per frame below that. The main loop does not present frames while it is
// not 0.
extern int16_t screen_hold;

void update_game_time();
// Whole seconds from 1 January 1984 00:00:00 to the given moment.
double clock_seconds_since_1984(int16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                                uint8_t second);
