// Flight: vimana flight to the remote target and into its system, the fine
// approach to a planet or moon, the in-system hop, tracking, flight power
// and its refill from the lithium reserve, keeping clear of the nearstar,
// and lithium scooping. One step per frame of the loop in space.
#pragma once

#include <cstdint>

// 1 during vimana flight (to the remote target, or the hop).
extern uint8_t vimana_active;
// The in-system hop: 0 none, 2 requested, 1 flying.
extern uint8_t local_vimana_state;
// 1 from the start of a flight to a remote target until the destination's
// system has been generated.
extern uint8_t arrival_system_pending;
// The last whole game second seen by the power drains; 64 bits, since whole
// game seconds pass 2^31 in 2052.
extern int64_t fcs_drain_second;

// Flight power: empty, full, and one gram of lithium's worth.
constexpr int16_t FCS_POWER_MIN = 15000;
constexpr int16_t FCS_POWER_MAX = 20000;

// The flight step of a frame, given the distance to the remote target the
// main loop measured; and its part from the local target on, which the
// landing step runs again when the capsule is back.
void flight_step(double remote_distance);
void flight_step_local_part(double remote_distance);
// Drains the flight power by the second and refills it from the reserve.
void update_fcs_power();
