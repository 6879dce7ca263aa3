// Every motion here is a fraction of the ship's offset from a point, taken
// once per frame: speeds are per frame at the loop's frame rate. Each state
// sets a divisor target and a rate; the divisor eases toward the target and
// the ship moves by offset / divisor, never by more than a tenth of it.
#include "flight/vimana_flight.h"

#include <cmath>
#include <numbers>

#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "flight/target_labels.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"

uint8_t vimana_active;
uint8_t local_vimana_state;
uint8_t arrival_system_pending;
int64_t fcs_drain_second;

namespace {

constexpr double VIMANA_DRAIN = 0.00001;
constexpr double APPROACH_DRAIN = 0.000005;
constexpr double DIRECT_TARGET_STOP = 75000;
constexpr double ARRIVAL_SYSTEM_DISTANCE = 20000;
constexpr double DIVISOR_FLOOR = 10;
constexpr uint8_t HOP_NONE = 0, HOP_FLYING = 1, HOP_REQUESTED = 2;

struct offset3 {
    double x, y, z;
    double length() const { return std::sqrt(x * x + y * y + z * z); }
};

// One state's easing: the divisor target and rate are stored (they are saved
// with the game), the divisor moves toward its target.
void ease(double& divisor, double& divisor_target, double& rate, double target, double r)
{
    divisor_target = target;
    rate = r;
    divisor = divisor + (divisor_target - divisor) * rate;
    if (divisor < DIVISOR_FLOOR)
        divisor = DIVISOR_FLOOR;
}

// The charge of a frame of motion. The difference is truncated, so any
// motion costs at least one unit; a huge distance (a far target a module
// set) saturates instead of wrapping into a full charge.
void drain_power(double d, double k)
{
    double v = fcs_power - d * k;
    if (!(v > INT16_MIN))
        v = INT16_MIN;
    if (v > INT16_MAX)
        v = INT16_MAX;
    fcs_power = trunc_to<int16_t>(v);
}

void move_ship(const offset3& o, double divisor)
{
    stardrifter_x -= o.x / divisor;
    stardrifter_y -= o.y / divisor;
    stardrifter_z -= o.z / divisor;
}

// Vimana easing, motion and drain toward the point the offset is taken from.
void vimana_motion(const offset3& o, double d, double target, double r)
{
    ease(vimana_divisor, vimana_divisor_target, vimana_rate, target, r);
    move_ship(o, vimana_divisor);
    drain_power(d, VIMANA_DRAIN);
}

void arrive_at_remote_target()
{
    set_status_line("CALIBRATED", 50);
    remote_target_reached = 1;
    vimana_active = 0;
}

// A direct parsis target: the ship stops at 75000 and then lines up in
// height with it. Closer than half the stop distance it first moves out
// sideways, to 0.75 stop distances beside the target, so that the height
// alignment can end in "CALIBRATED" even for a target at the ship's own
// position.
void align_with_direct_target(double d, double stop)
{
    offset3 o{0, stardrifter_y - remote_target_y, 0};
    if (d >= stop / 2) {
        const int64_t height = trunc_i64(remote_target_y - stardrifter_y);
        if (height > -1000 && height < 1000) {
            arrive_at_remote_target();
            return;
        }
    } else {
        const double side = stardrifter_x >= remote_target_x ? 1 : -1;
        o.x = stardrifter_x - (remote_target_x + side * 0.75 * stop);
    }
    set_status_line("ALIGNING", 50);
    const double a = o.length();
    vimana_motion(o, a, 0.005 * a, 0.01);
}

void vimana_to_remote_target(double d)
{
    double stop = DIRECT_TARGET_STOP;
    if (remote_target_kind != -1)
        stop = (force_radiation_limit ? 44.0 : 1.5) * static_cast<double>(remote_star_radius);

    if (d < ARRIVAL_SYSTEM_DISTANCE && arrival_system_pending) {
        map_pair_key = MAP_REBUILD_KEY;
        generate_star_system(0);
        arrival_system_pending = 0;
    }

    if (d < stop) {
        if (remote_target_kind != -1)
            arrive_at_remote_target();
        else
            align_with_direct_target(d, stop);
        return;
    }

    const double fixed = vimana_fix_distance;
    const char* text;
    double target, rate;
    if (d > 0.9999 * fixed) {
        text = "CHARGING", target = 0.001 * d, rate = 0.1;
    } else if (d < stop + 7500) {
        text = "PARKING", target = 0.005 * d, rate = 0.01;
    } else if (d < stop + 15000) {
        text = "LINKING", target = 0.005 * d, rate = 0.0025;
    } else if (d < 0.999 * fixed) {
        text = "DRIVING", target = 0.00001 * d, rate = 0.05;
    } else {
        text = "IGNITION", target = 0.0002 * d, rate = 0.08;
    }
    set_status_line(text, 0);
    const offset3 o{stardrifter_x - remote_target_x, stardrifter_y - remote_target_y,
                    stardrifter_z - remote_target_z};
    vimana_motion(o, d, target, rate);
}

// Tracking: the ship is held at a point beside the body, chasing it, in
// orbit with its surface or circling it.
void track_local_target(double px, double py, double pz, double radius)
{
    if (drive_tracking_mode < 1 || drive_tracking_mode > 6)
        return;
    set_status_line("TRACKING", 0);
    double angle = 0, factor = 0;
    switch (drive_tracking_mode) {
    case 1: angle = stardrifter_pitch, factor = 1.8; break;
    case 2: angle = stardrifter_pitch, factor = 5.4; break;
    case 3: angle = body_rotation[static_cast<size_t>(local_target)], factor = 0.1 * radius + 1.8; break;
    case 4: angle = 7 * game_time, factor = 3.6; break;
    case 5: angle = stardrifter_pitch, factor = 1.2; break;
    default: angle = 7 * game_time, factor = 1.2; break;
    }
    const double a = angle * (std::numbers::pi / 180);
    offset3 o{stardrifter_x - px, stardrifter_y - py, stardrifter_z - pz};
    o.x += factor * radius * std::sin(a);
    o.z -= factor * radius * std::cos(a);
    // While the screen is held (a return from the surface) the point is
    // taken at once.
    const double share = screen_hold < 5 ? 0.05 : 1.0;
    stardrifter_x -= share * o.x;
    stardrifter_y -= share * o.y;
    stardrifter_z -= share * o.z;
}

// The approach's own motion: the height closes twice as fast.
void approach_motion(const offset3& o, double d, double radius, double target, double r)
{
    ease(approach_divisor, approach_divisor_target, approach_rate, target, r);
    stardrifter_x -= o.x / approach_divisor;
    stardrifter_y -= o.y / (0.5 * approach_divisor);
    stardrifter_z -= o.z / approach_divisor;
    drain_power(d, APPROACH_DRAIN);
    if (d < 2 * radius) {
        set_status_line("STANDBY", 0);
        fine_approach = 0;
        local_target_reached = 1;
    }
}

void hop_flying(const offset3& o, double d, double radius, bool table)
{
    if (table) {
        const double fixed = approach_fix_distance;
        const char* text;
        double target, rate;
        if (d < 2 * radius + 10000) {
            text = "PARKING", target = 0.005 * d, rate = 0.01;
        } else if (d < 2 * radius + 30000) {
            text = "LINKING", target = 0.005 * d, rate = 0.0025;
        } else if (d < 0.999 * fixed) {
            text = "DRIVING", target = 0.00001 * d, rate = 0.05;
        } else {
            text = "IGNITION", target = 0.0002 * d, rate = 0.08;
        }
        set_status_line(text, 0);
        vimana_divisor_target = target;
        vimana_rate = rate;
    }
    ease(vimana_divisor, vimana_divisor_target, vimana_rate, vimana_divisor_target, vimana_rate);
    if (d < 2 * radius + 2000) {
        vimana_active = 0;
        local_vimana_state = HOP_NONE;
        fix_local_target();
        return;
    }
    move_ship(o, vimana_divisor);
    drain_power(d, VIMANA_DRAIN);
}

void fine_approach_step(double px, double py, double pz, double radius)
{
    const offset3 o{stardrifter_x - px, stardrifter_y - py, stardrifter_z - pz};
    const double d = o.length();
    const double fixed = approach_fix_distance;

    if (d > 0.99999 * fixed) {
        // A hop in flight ends with its vimana flight; left running, the
        // next frame would take it for a flight to the remote star.
        if (local_vimana_state == HOP_FLYING)
            vimana_active = 0;
        local_vimana_state = HOP_NONE;
        set_status_line("WARMING UP", 0);
        approach_motion(o, d, radius, 25 * d, 0.001);
        return;
    }
    if (local_vimana_state == HOP_REQUESTED) {
        if (d > 2 * radius + 2000) {
            local_vimana_state = HOP_FLYING;
            vimana_divisor_target = 0.001 * d;
            set_status_line("VIMANA", 20);
            vimana_rate = 0.1;
            vimana_active = 1;
            hop_flying(o, d, radius, false);
            return;
        }
        set_status_line("TOO CLOSE FOR VIMANA", 20);
        local_vimana_state = HOP_NONE;
    }
    if (local_vimana_state == HOP_FLYING) {
        hop_flying(o, d, radius, true);
        return;
    }
    const char* text;
    double target, rate;
    if (d < 25 && fixed > 500) {
        text = "REFINING", target = 50 * d, rate = 0.0002;
    } else if (d < 100 && fixed > 500) {
        text = "BRAKING", target = 15 * d, rate = 0.0003;
    } else if (d < 0.995 * fixed) {
        text = "APPROACH", target = 0.05 * d, rate = 0.025;
    } else {
        text = "IGNITION", target = 1.5 * d, rate = 0.05;
    }
    set_status_line(text, 0);
    approach_motion(o, d, radius, target, rate);
}

void local_target_step()
{
    // A body index from outside that is not one of the system's has no
    // position to go to.
    if (local_target < 0 || local_target >= nearstar_body_count || fcs_power <= FCS_POWER_MIN)
        return;
    body_position(local_target);
    const double px = body_pos_x, py = body_pos_y, pz = body_pos_z;
    const double radius = body_radius[static_cast<size_t>(local_target)];
    if (local_target_reached && drive_tracking_mode != 0)
        track_local_target(px, py, pz, radius);
    if (fine_approach)
        fine_approach_step(px, py, pz, radius);
}

// Too close to the nearstar the ship is pushed outward a little each frame.
void star_proximity()
{
    const offset3 o{stardrifter_x - nearstar_x, stardrifter_y - nearstar_y, stardrifter_z - nearstar_z};
    const double length = o.length();
    nearstar_distance = length + 1;
    const double limit = static_cast<double>(nearstar_radius) * (2 * force_radiation_limit + 0.44);
    if (!(nearstar_distance < limit))
        return;
    set_status_line("CORRECTION", 100);
    // At the very centre there is no outward direction: out along +z.
    if (length == 0) {
        stardrifter_z += 0.1;
        return;
    }
    stardrifter_x += 0.1 * o.x / nearstar_distance;
    stardrifter_y += 0.1 * o.y / nearstar_distance;
    stardrifter_z += 0.1 * o.z / nearstar_distance;
}

// The yield falls with the distance to the star from a base that is the
// same for a star in every frame; the library generator is seeded from the
// star's identity each frame for it.
void scoop_lithium()
{
    if (!lithium_scoping)
        return;
    library_srand(trunc_to<uint16_t>(nearstar_identity));
    const int16_t base = random_below(50);
    // Held wide: far from the star the yield is a large negative number.
    int64_t yield;
    if (nearstar_class == 5) {
        yield = trunc_i64(base - nearstar_distance / 125);
        if (yield < 1)
            yield = 1;
    } else {
        yield = trunc_i64(base - nearstar_distance / 25);
    }
    // An unlimited reserve counts as full: it is never turned into grams.
    const bool reserve_full = lithium >= 120 || lithium < 0;
    if (yield <= 0) {
        set_status_line("GET CLOSER", 100);
        if (onboard_countdown == 0)
            lithium_scoping = 0;
    } else if (fcs_power >= FCS_POWER_MAX && reserve_full) {
        set_status_line("! FULL !", 100);
        lithium_scoping = 0;
    } else {
        const int64_t power = fcs_power + yield;
        if (power >= FCS_POWER_MAX) {
            if (!reserve_full) {
                lithium = narrow<int8_t>(lithium + 1);
                fcs_power = FCS_POWER_MIN + 1;
            } else {
                fcs_power = FCS_POWER_MAX;
            }
        } else {
            fcs_power = narrow<int16_t>(power);
        }
        set_status_line("SCOPING...", 25);
    }
}

// One unit when the second counter is a multiple of m; the counter then
// moves on so that later frames of the same second do not drain again.
void drain_on_second(int64_t m)
{
    if (fcs_drain_second % m == 0) {
        fcs_power = narrow<int16_t>(fcs_power - 1);
        ++fcs_drain_second;
    }
}

constexpr int64_t TRACKING_DRAIN_SECONDS[7] = {0, 29, 18, 58, 7, 33, 7};

} // namespace

void update_fcs_power()
{
    const int64_t t = trunc_i64(game_time);
    if (t > fcs_drain_second)
        fcs_drain_second = t;
    if (local_target != -1 && fcs_power > FCS_POWER_MIN && local_target_reached && drive_tracking_mode >= 1 &&
        drive_tracking_mode <= 6)
        drain_on_second(TRACKING_DRAIN_SECONDS[drive_tracking_mode]);
    if (planet_finder)
        drain_on_second(155);
    if (internal_light_switch == 1)
        drain_on_second(84);
    if (starfield_amplifier)
        drain_on_second(41);

    if (fcs_power > FCS_POWER_MIN)
        return;
    if (lithium > 0) {
        lithium = narrow<int8_t>(lithium - 1);
        fcs_power = FCS_POWER_MAX;
        set_status_line("FCS: READY", 100);
    } else if (lithium < 0) {
        fcs_power = FCS_POWER_MAX;
        set_status_line("OMEGA", 100);
    } else {
        vimana_active = 0;
        // A hop in flight ends with the power too: left requested or flying
        // it would keep the next vimana flight from running.
        local_vimana_state = HOP_NONE;
        fine_approach = 0;
        local_target_reached = 1;
        local_target = -1;
        if (fcs_power != FCS_POWER_MIN) {
            set_status_line("POWER LOSS", 100);
            fcs_power = FCS_POWER_MIN;
        }
    }
}

void flight_step_local_part(double)
{
    local_target_step();
    update_fcs_power();
    star_proximity();
    scoop_lithium();
}

void flight_step(double remote_distance)
{
    if (remote_pick_pending || remote_target_kind != 0) {
        update_remote_label();
        if (vimana_active == 1 && local_vimana_state == HOP_NONE)
            vimana_to_remote_target(remote_distance);
    }
    flight_step_local_part(remote_distance);
}
