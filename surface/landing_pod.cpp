/*
 * Runs the craft on the surface frame by frame. It covers the falling pod's drop, bounce and
 * parking, the flying lander's controlled landing and hover, and the called pod crossing the area
 * toward the player on foot. It also handles the pull that boards the player, both departures, the
 * interior drawing and the three key effects. All state is shared through globals: pod_parked,
 * pod_motion, lander_state, departure_counter and the surface_visit fields. park_pod is where both
 * styles come to rest. A negative boarding_step left by park_pod runs the arrival countdown in
 * pod_departure, and a positive one, set by boarding_pull or leave_for_stardrifter, runs the
 * counter up toward departure.
 */
#include "surface/landing_pod.h"

#include <algorithm>
#include <cmath>

#include "engine/arena.h"
#include "engine/build_variant.h"
#include "engine/camera.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/texture_mapper.h"
#include "flight/dome.h"
#include "surface/area_maps.h"
#include "surface/surface_mode.h"
#include "surface/surface_state.h"
#include "surface/terrain_renderer.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;
// The touchdown looks this far around for the steepest way down.
constexpr double DROP_SEARCH_RADIUS = 1024;
// In radians: the sweep samples k = 0..251, 252 directions, since 252 x 0.025 = 6.3 already passes
// a full turn.
constexpr double DROP_SEARCH_STEP = 0.025;
// A drop this deep within the search radius makes the pod bounce on, down
// to BOUNCE_LIMIT bounces in an area; a touchdown this fast always does.
constexpr float STEEP_DROP = 512;
constexpr int16_t BOUNCE_LIMIT = 10;
constexpr float HARD_TOUCHDOWN = 250;
// Reverses the fall and keeps 32 per cent of it: a touchdown at 300 leaves at -96, rising.
constexpr double BOUNCE_FACTOR = -0.32;
// Share of surface_gravity added to the vertical speed on each airborne frame.
constexpr double FALL_GRAVITY_SHARE = 0.16;
// Scales wind_speed into the world units the pod drifts per airborne frame.
constexpr float WIND_DRIFT = 10;
// The counter value after which a departure starts climbing.
constexpr int16_t DEPARTURE_CLIMB_FROM = 32;
// After a flying-lander landing the counter runs down from here by 2.
constexpr int16_t LANDED_COUNTDOWN = 180;
constexpr int16_t LANDED_COUNTDOWN_STEP = -2;
// The two halves of the interior: the lower shell hangs from 1030 above the
// viewer, the upper one stands on the viewer's level.
constexpr float INTERIOR_LOWER_SHELL_DROP = 1030;
constexpr int16_t KEY_MESSAGE_PRIORITY = 25;

float height_under(float x, float z) { return surface_height_at(trunc_to<int32_t>(x), trunc_to<int32_t>(z)); }

} // namespace

// The fixed-style builds return their own style; only the chosen variant reads flying_lander.
bool lander_flies()
{
    switch (build_variant.lander) {
    case build_lander::flying:
        return true;
    case build_lander::original:
        return false;
    case build_lander::chosen:
        break;
    }
    return flying_lander != 0;
}

// pod_position holds cell x, cell z, offset x, offset z. Since set_pod_place stores the offset as
// what remains after the cell start, these return the clamped point exactly.
int32_t pod_world_x() { return pod_position[0] * AREA_CELL + pod_position[2]; }
int32_t pod_world_z() { return pod_position[1] * AREA_CELL + pod_position[3]; }

void set_pod_place(int32_t x, int32_t z)
{
    // Nothing of the craft ever stands off the heightmap.
    x = std::clamp<int32_t>(x, 0, AREA_SIZE - 1);
    z = std::clamp<int32_t>(z, 0, AREA_SIZE - 1);
    pod_position[0] = x >> CELL_SHIFT;
    pod_position[1] = z >> CELL_SHIFT;
    pod_position[2] = x - pod_position[0] * AREA_CELL;
    pod_position[3] = z - pod_position[1] * AREA_CELL;
}

// Both styles end here. pod_motion 0 leaves any call finished, and lander_state -1 is the landing
// state flying_lander_step expects.
void park_pod()
{
    surface_state& s = surface_visit;
    int32_t cell_x = trunc_to<int32_t>(observer_x) >> CELL_SHIFT;
    int32_t cell_z = trunc_to<int32_t>(observer_z) >> CELL_SHIFT;
    // The cell start plus the truncated offset within the cell comes to the observer's truncated
    // position before clamping.
    set_pod_place(cell_x * AREA_CELL + trunc_to<int32_t>(observer_x - static_cast<float>(cell_x * AREA_CELL)),
                  cell_z * AREA_CELL + trunc_to<int32_t>(observer_z - static_cast<float>(cell_z * AREA_CELL)));
    observer_y = height_under(observer_x, observer_z);
    pod_height = trunc_to<int32_t>(observer_y);
    s.vertical_speed = 0;
    pod_parked = 1;
    pod_motion = 0;
    lander_state = -1;
    if (lander_flies()) {
        // The counter runs 180 down by 2 in pod_departure, so it reaches 0 after 90 frames.
        // boarding_armed 0 keeps the pull off until the player has walked BOARDING_DISTANCE away.
        departure_counter = LANDED_COUNTDOWN;
        s.boarding_step = LANDED_COUNTDOWN_STEP;
        s.boarding_armed = 0;
    }
}

// Larger y lies lower here: gravity adds to the vertical speed, and passing ground_y means
// touching down.
void falling_pod_step()
{
    surface_state& s = surface_visit;
    observer_y += s.vertical_speed;
    if (observer_y > s.ground_y) {
        observer_y = s.ground_y;
        // The steepest way down from here: where the pod bounces on to,
        // and where the wind then carries it.
        const float h0 = height_under(observer_x, observer_z);
        // Starts below any reachable drop, so the first sample always wins. Ties keep the earlier
        // angle.
        double largest = -1000001;
        for (int k = 0; k * DROP_SEARCH_STEP < TWO_PI; ++k) {
            const double a = k * DROP_SEARCH_STEP;
            const int32_t x = trunc_to<int32_t>(observer_x - std::sin(a) * DROP_SEARCH_RADIUS);
            const int32_t z = trunc_to<int32_t>(observer_z + std::cos(a) * DROP_SEARCH_RADIUS);
            const double drop = static_cast<double>(surface_height_at(x, z)) - h0;
            if (drop > largest) {
                largest = drop;
                wind_direction = static_cast<float>(a);
            }
        }
        // Any running countdown or departure forces a bounce. Steepness alone allows bounces while
        // bounce_count is 10 or less, so up to 11 of them.
        const bool bounce = s.boarding_step != 0 || s.vertical_speed >= HARD_TOUCHDOWN ||
                            (largest >= STEEP_DROP && s.bounce_count <= BOUNCE_LIMIT);
        if (bounce) {
            s.bounce_count = static_cast<int16_t>(s.bounce_count + 1);
            s.vertical_speed = static_cast<float>(s.vertical_speed * BOUNCE_FACTOR);
        } else {
            park_pod();
        }
    } else {
        const double fall = static_cast<double>(surface_gravity) * FALL_GRAVITY_SHARE;
        s.vertical_speed = static_cast<float>(s.vertical_speed + fall);
        const double drift = static_cast<double>(wind_speed) * WIND_DRIFT;
        // Uses the same sin/cos convention as the search, so the drift carries the pod toward the
        // steepest drop found at the last touchdown.
        observer_x = static_cast<float>(observer_x - std::sin(static_cast<double>(wind_direction)) * drift);
        observer_z = static_cast<float>(observer_z + std::cos(static_cast<double>(wind_direction)) * drift);
    }
}

void pod_vertical_motion()
{
    if (!lander_flies())
        falling_pod_step();
}

// Arming happens after the pull test, so on the frame the player first stands far enough away
// nothing is pulled yet.
void boarding_pull()
{
    surface_state& s = surface_visit;
    const double px = pod_world_x(), py = pod_height, pz = pod_world_z();
    const double dx = observer_x - px, dy = observer_y - py, dz = observer_z - pz;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < BOARDING_DISTANCE && s.boarding_armed) {
        // Closes one eighth of the gap per frame: 1000 away becomes 875. boarding_step 1 starts
        // the departure count.
        observer_x = static_cast<float>(observer_x - 0.125 * dx);
        observer_y = static_cast<float>(observer_y - 0.125 * dy);
        observer_z = static_cast<float>(observer_z - 0.125 * dz);
        s.boarding_step = 1;
    }
    if (d >= BOARDING_DISTANCE)
        s.boarding_armed = 1;
}

// pod_motion 1 flies toward the player, 2 settles onto the ground where the pod is, and 0 is at
// rest.
void called_pod_step()
{
    surface_state& s = surface_visit;
    const int32_t px = pod_world_x(), pz = pod_world_z();
    const double h = surface_height_at(px, pz);
    if (pod_motion == 1) {
        // Up to (or down to, unless just held up by the ground ahead) the
        // cruising height over the ground under it.
        const double gap = (h - CALLED_POD_CRUISE_HEIGHT) - pod_height;
        // gap below 0.01 means the pod sits lower than cruise height, so it always rises. It sinks
        // only while pod_climb_hold is 0. It moves a tenth of the gap each frame: -5000 moves it
        // up 500.
        if (gap < 0.01 || (gap > 0.01 && s.pod_climb_hold == 0))
            pod_height = trunc_to<int32_t>(pod_height + 0.1 * gap);
        const double dx = static_cast<double>(observer_x) - px, dz = static_cast<double>(observer_z) - pz;
        if (std::sqrt(dx * dx + dz * dz) < CALLED_POD_STOP_DISTANCE) {
            pod_motion = 2;
        } else {
            // Each frame advances 2.5 per cent of the way toward the player.
            const int32_t nx = trunc_to<int32_t>(px + 0.025 * dx), nz = trunc_to<int32_t>(pz + 0.025 * dz);
            const double ahead =
                (static_cast<double>(surface_height_at(nx, nz)) - CALLED_POD_CLEARANCE) - pod_height;
            // ahead is negative when the pod is lower than CALLED_POD_CLEARANCE above the ground
            // ahead. More than 90 short, it climbs a tenth on the spot. Less short, it snaps up
            // the whole deficit and moves.
            if (ahead < -90) {
                // The ground ahead is too high: climb on the spot first.
                s.pod_climb_hold = 5;
                pod_height = trunc_to<int32_t>(pod_height + 0.1 * ahead);
            } else {
                if (ahead < 0) {
                    s.pod_climb_hold = 5;
                    pod_height = trunc_to<int32_t>(pod_height + ahead);
                }
                set_pod_place(nx, nz);
            }
        }
    } else if (pod_motion == 2) {
        // Settles by 5 per cent of the gap per frame until within 1 of the ground, then rests.
        const double gap = h - pod_height;
        if (std::fabs(gap) >= 1)
            pod_height = trunc_to<int32_t>(pod_height + 0.05 * gap);
        else
            pod_motion = 0;
    }
    if (s.pod_climb_hold > 0)
        s.pod_climb_hold = static_cast<uint8_t>(s.pod_climb_hold - 1);
}

void pod_boarding_and_call()
{
    // The pull and the called pod only run on foot.
    if (!pod_parked)
        return;
    boarding_pull();
    called_pod_step();
}

void flying_lander_step()
{
    surface_state& s = surface_visit;
    s.ground_y = height_under(observer_x, observer_z);
    // lander_state -1 is landing: at or below the ground the craft parks, otherwise a damped
    // spring draws it down.
    if (lander_state == -1) {
        if (observer_y >= s.ground_y) {
            park_pod();
            return;
        }
        const double g = static_cast<double>(s.ground_y) - observer_y;
        if (std::fabs(g) > 2)
            s.vertical_speed = static_cast<float>(0.9 * s.vertical_speed + 0.0025 * g);
        else
            s.vertical_speed = static_cast<float>(g);
        observer_y += s.vertical_speed;
        return;
    }
    // Hovering.
    if (observer_y > s.ground_y) {
        s.vertical_speed = s.ground_y - observer_y;
        observer_y = s.ground_y;
    }
    const double g1 = static_cast<double>(s.ground_y) - LANDER_HOVER_HEIGHT - observer_y;
    const double g2 = static_cast<double>(s.ground_y) - observer_y;
    // Within 1 of the hover point the last speed carries on unchanged.
    if (std::fabs(g1) >= 1) {
        if (g2 <= 5000) {
            // Close to the ground it rises fast: the step below is taken
            // twice this frame.
            s.vertical_speed = static_cast<float>(0.05 * g1);
            observer_y += s.vertical_speed;
        } else if (g2 >= 20000) {
            s.vertical_speed = static_cast<float>(0.9 * s.vertical_speed + 0.01 * g1);
        } else {
            // f rises from 0.5 at 5000 above the ground to 0.9 at 20000. At 20000, 0.9 and (1 - f)
            // x 0.1 = 0.01 match the upper branch, so the blend meets it there without a jump.
            const double f = std::clamp((g2 + 13750) / 37500, 0.0, 0.9);
            s.vertical_speed = static_cast<float>(f * s.vertical_speed + (1 - f) * 0.1 * g1);
        }
    }
    observer_y += s.vertical_speed;
}

void pod_departure()
{
    surface_state& s = surface_visit;
    // The arrival countdowns.
    if (s.boarding_step < 0) {
        departure_counter = static_cast<int16_t>(departure_counter + s.boarding_step);
        if (departure_counter <= 0)
            departure_counter = s.boarding_step = 0;
    }
    if (!lander_flies()) {
        if (s.boarding_step > 0) {
            departure_counter = static_cast<int16_t>(departure_counter + s.boarding_step);
            // From counter 33 the climb grows by 20 per frame: 40 at 33, 60 at 34.
            if (departure_counter > DEPARTURE_CLIMB_FROM) {
                observer_y -= static_cast<float>(20 * (departure_counter - 31));
                pod_parked = 0;
                lander_state = 1;
                s.boarding_armed = 2;
            }
            if (departure_counter > POD_DEPARTURE_END)
                end_pass_leaving();
        }
        return;
    }
    if ((pod_parked || lander_state == 1) && s.boarding_step > 0) {
        s.ground_y = height_under(observer_x, observer_z);
        departure_counter = static_cast<int16_t>(departure_counter + s.boarding_step);
        // Past 32 the speed loses 20 each frame, accelerating the climb. A craft still under the
        // ground is put on it with any downward speed reversed.
        if (departure_counter > DEPARTURE_CLIMB_FROM) {
            observer_y += s.vertical_speed;
            s.vertical_speed -= 20;
            if (observer_y > s.ground_y) {
                observer_y = s.ground_y;
                if (s.vertical_speed > 0)
                    s.vertical_speed = -s.vertical_speed;
            }
            pod_parked = 0;
            lander_state = 1;
            s.boarding_armed = 2;
        }
        // Leaves once LANDER_DEPARTURE_HEIGHT above the ground refreshed this frame.
        if (observer_y < static_cast<double>(s.ground_y) - LANDER_DEPARTURE_HEIGHT)
            end_pass_leaving();
        return;
    }
    // Only the flying lander reaches here. States -1 and 0 land or hover, and 1 belongs to the
    // departure above.
    if (!pod_parked && (lander_state == -1 || lander_state == 0))
        flying_lander_step();
}

void draw_pod_interior()
{
    texture_repeat_u = texture_repeat_v = 0;
    update_texture_scale();
    // At repeat 0 every shell pixel takes the first byte of the block's
    // 16-byte window: the zeroed header in front of support_data.
    texture_base = support_data;
    // The lower shell is drawn with the camera INTERIOR_LOWER_SHELL_DROP up, the upper one from
    // the viewer's level. The camera ends at (0, 0, 0) as the header promises.
    camera_x = 0;
    camera_y = INTERIOR_LOWER_SHELL_DROP;
    camera_z = 0;
    draw_dome_shell(-1, 1);
    push_fill_mode(0);
    draw_dome_lines(-1, 8);
    camera_y = 0;
    draw_dome_shell(1, 1);
    push_fill_mode(0);
    draw_dome_lines(1, 8);
    push_fill_mode(0);
    texture_half_width = 0;
    // Kept: only the row repeat goes back to 16. The column repeat stays 0
    // for whatever is drawn next, the wake rings and the next frame's swell
    // rings among them, until a terrain pass resets it.
    texture_repeat_v = 16;
    // Called after the repeats change and before anything is drawn with them.
    update_texture_scale();
    texture_base = planet_map;
}

void call_pod_or_hover()
{
    // On foot the call starts called_pod_step's flight. Aboard, state 0 is read only by the flying
    // lander's hover in pod_departure.
    if (pod_parked) {
        pod_motion = 1;
        set_status_line("CALLING THE LANDING POD..", KEY_MESSAGE_PRIORITY);
    } else {
        lander_state = 0;
        set_status_line("HOVERING..", KEY_MESSAGE_PRIORITY);
    }
}

void stop_pod_or_land()
{
    // On foot the pod settles where it is. Aboard, state -1 makes flying_lander_step land.
    if (pod_parked) {
        pod_motion = 2;
        set_status_line("LANDING POD STOPPING AND LANDING..", KEY_MESSAGE_PRIORITY);
    } else {
        lander_state = -1;
        set_status_line("LANDING..", KEY_MESSAGE_PRIORITY);
    }
}

void leave_for_stardrifter()
{
    if (pod_parked)
        return;
    // Counter 33 already passes DEPARTURE_CLIMB_FROM, so pod_departure climbs on its next call.
    // State 1 keeps flying_lander_step from running.
    lander_state = 1;
    surface_visit.boarding_step = 1;
    departure_counter = 33;
    set_status_line("GOING BACK TO STARDRIFTER..", KEY_MESSAGE_PRIORITY);
}
