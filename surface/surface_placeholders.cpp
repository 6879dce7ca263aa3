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

void pod_vertical_motion()
{
    surface_state& s = surface_visit;
    observer_y += s.vertical_speed;
    if (observer_y > s.ground_y) {
        // Parks where it first touches the ground.
        int32_t x = trunc_to<int32_t>(observer_x), z = trunc_to<int32_t>(observer_z);
        pod_position[0] = x >> 14;
        pod_position[1] = z >> 14;
        pod_position[2] = x - pod_position[0] * AREA_CELL;
        pod_position[3] = z - pod_position[1] * AREA_CELL;
        observer_y = s.ground_y;
        pod_height = trunc_to<int32_t>(observer_y);
        s.vertical_speed = 0;
        pod_parked = 1;
        pod_motion = 0;
        lander_state = -1;
    } else {
        s.vertical_speed += surface_gravity * 0.16f;
    }
}

void pod_boarding_and_call() {}

void pod_departure()
{
    surface_state& s = surface_visit;
    if (s.boarding_step < 0) {
        departure_counter = static_cast<int16_t>(departure_counter + s.boarding_step);
        if (departure_counter <= 0)
            departure_counter = s.boarding_step = 0;
    }
}

void draw_pod_interior() {}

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
