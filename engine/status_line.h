// The status line, frame pacing and the debug log.
#pragma once

#include <cstdint>

#include "engine/saved_state.h"

extern char status_line_long[42];
extern int32_t frame_tick_mark;
extern uint8_t debug_log_first_call;
// Whether the last line of debug_log reached the file (a full disk, ...):
// where the line is the only place a thing is kept, its writer asks.
extern bool debug_log_written;

// Shows a message unless a message of higher priority is still standing.
void set_status_line(const char* text, int16_t priority);
// Lowers the standing priority by one frame (called once per frame).
void age_status_line();

void mark_clock_tick();
void wait_clock_tick();
// The run-time clock (18.2 Hz ticks since start).
int32_t clock_ticks();

// Writes one line to ..\ZEBdebug.log (truncated by the first report of the
// run) and to standard error and, when show is set, shows it on the text
// screen (which copies it to standard error) until a key.
int16_t debug_log(int16_t show, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Forgets that a report was made in this run (tests).
void debug_log_reset();
