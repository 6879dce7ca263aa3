// The eight buffers of start-up allocated afresh, and the drawing set-up the
// game has once start-up is over; shared by the tests and the benchmarks.
#pragma once

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/model_store.h"
#include "engine/support_pack.h"
#include "engine/texture_mapper.h"
#include "engine/trig.h"

inline void allocate_engine_buffers()
{
    arena_reset();
    allocate_start_up_buffers();
    font_masks = support_data + FONT_MASKS_BYTE;
    pv_reset();
}

// Buffers, row table, trig tables, the texture on the planet map and the
// game's projection distance, with the frame at its in-flight extent.
inline void prepare_drawing()
{
    allocate_engine_buffers();
    init_row_table();
    cache_frame_segment();
    texture_base = planet_map;
    // The repeats as a run starts with them: a surface visit can leave the
    // column repeat at 0 behind it.
    texture_repeat_u = texture_repeat_v = 16;
    update_texture_scale();
    build_trig_tables();
    projection_distance = 210;
    update_projection_scale();
    frame_dwords = FRAME_DWORDS_VIEW;
}
