#include "engine/status_line.h"
#include "platform/platform.h"

int32_t frame_tick_mark;

int32_t clock_ticks() { return plat_tick_count(); }

void mark_clock_tick() { frame_tick_mark = plat_tick_count(); }

// Sleeps rather than spins until the tick count moves past the mark.
void wait_clock_tick() { plat_wait_tick_after(frame_tick_mark); }
