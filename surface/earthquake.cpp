/*
 * Shakes the view and the player for one quake frame. The yaw gets one draw of 0 to 1.99 added and
 * another subtracted, the pitch likewise with 0 to 0.99, and *frames drops by one. The player is
 * then pushed -500 to 499 units in x and z, and the push is rescaled by the change in ground
 * height beneath it.
 */
#include "surface/earthquake.h"

#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "surface/terrain_renderer.h"

void quake_step(int16_t* frames)
{
    int16_t r = random_below(200);
    observer_yaw = static_cast<float>(observer_yaw + r / 100.0);
    r = random_below(200);
    observer_yaw = static_cast<float>(observer_yaw - r / 100.0);
    r = random_below(100);
    observer_pitch = static_cast<float>(observer_pitch + r / 100.0);
    r = random_below(100);
    observer_pitch = static_cast<float>(observer_pitch - r / 100.0);

    *frames = static_cast<int16_t>(*frames - 1);

    const float x0 = observer_x, z0 = observer_z;
    const float h0 = surface_height_at(trunc_to<int32_t>(observer_x), trunc_to<int32_t>(observer_z));
    int16_t push = random_below(1000);
    observer_x += static_cast<float>(push - 500);
    push = random_below(1000);
    observer_z += static_cast<float>(push - 500);
    // Heights are y values: smaller is higher ground.
    const float h1 = surface_height_at(trunc_to<int32_t>(observer_x), trunc_to<int32_t>(observer_z));
    double dx = static_cast<double>(observer_x) - x0, dz = static_cast<double>(observer_z) - z0;
    // Uphill the push is divided by the rise: h0 100 and h1 96 quarter it. Downhill it is
    // multiplied by h1 / h0, so 100 to 150 makes it 1.5 times. On level ground, or downhill from a
    // height of 0, the unscaled push stays.
    if (h1 < h0) {
        dx /= static_cast<double>(h0) - h1;
        dz /= static_cast<double>(h0) - h1;
    } else if (h1 > h0 && h0 != 0) {
        dx *= static_cast<double>(h1) / h0;
        dz *= static_cast<double>(h1) / h0;
    } else {
        return;
    }
    observer_x = static_cast<float>(x0 + dx);
    observer_z = static_cast<float>(z0 + dz);
}
