// The eight buffers of start-up, allocated afresh for a test.
#pragma once

#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/model_store.h"
#include "engine/support_pack.h"

inline void allocate_engine_buffers()
{
    arena_reset();
    allocate_start_up_buffers();
    font_masks = support_data + FONT_MASKS_BYTE;
    pv_reset();
}
