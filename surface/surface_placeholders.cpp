// PLACEHOLDER: stand-ins for the surface steps that other work builds; see
// the header for what replaces each.
#include "surface/surface_placeholders.h"

#include <algorithm>
#include <cstring>

#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/input.h"
#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/saved_state.h"
#include "flight/observer.h"
#include "surface/surface_mode.h"

vision_filter_set vision_filters;

float wind_x, wind_z;

void plant_wind_step() {}

void sky_and_water_step()
{
    // One sky colour: the middle of the sky ramp.
    uint16_t saved = frame_dwords;
    clear_frame(frame_buffer, 64 + 32);
    frame_dwords = saved;
}

void swell_rings_step() {}
void wake_flares_wind_step() {}
void weather_step() {}
