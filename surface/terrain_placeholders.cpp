// PLACEHOLDER: see the header.
#include "surface/terrain_placeholders.h"

#include "surface/terrain_renderer.h"

// Fixed log of the first CELL_OBJECT_LOG_SIZE calls, in call order.
cell_object_call cell_object_log[CELL_OBJECT_LOG_SIZE];
int32_t cell_object_calls;

void draw_cell_object(float x, float y, float z, int32_t level, uint8_t kind)
{
    // The count goes on past the log's size so callers see every call, and a negative count stores
    // nothing.
    if (cell_object_calls >= 0 && cell_object_calls < CELL_OBJECT_LOG_SIZE)
        cell_object_log[cell_object_calls] = {x, y, z, level, kind, object_seed};
    ++cell_object_calls;
}
