// A ship in space ready to run frames of the main loop on the headless
// backend: the buffers allocated, the screen in graphics mode, the frame's
// globals at their start values with the boot countdown already over.
// Shared by the tests and the benchmarks.
#pragma once

#include <cstring>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/input.h"
#include "engine/palette.h"
#include "engine/status_line.h"
#include "engine/trig.h"
#include "engine/video.h"
#include "flight/celestial.h"
#include "flight/game_state.h"
#include "flight/main_loop.h"
#include "flight/observer.h"
#include "flight/planets_view.h"
#include "flight/vimana_flight.h"
#include "flight/console.h"
#include "flight/space_view.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/headless.h"
#include "tests/support/game_buffers.h"
#include "tests/support/run_state.h"

// Puts the engine in the state of a ship just started in space, so each test or benchmark begins
// from the same frame whatever ran before it in the process.
inline void prepare_space_frames()
{
    headless_reset();
    // A fixed clock, so game time and anything derived from the date come out the same on every
    // run.
    headless_set_clock({2026, 3, 14, 12, 0, 0});
    prepare_drawing();
    // The screen is in graphics mode before any frame draws.
    set_graphics_mode();
    // It decodes the default saved record, so the assignments below come after it and win over
    // whatever that record holds for the same globals.
    reset_run_state();

    // Both status texts start as "IDLE" at priority zero, so any message a frame posts replaces
    // them and a test can see that it did.
    std::strcpy(status_line_long, "IDLE");
    std::strcpy(status_line_short, "IDLE");
    status_line_priority = 0;
    // Buttons now and before are both zero, so the first frame sees no press, release or pending
    // double click.
    mouse_buttons = previous_mouse_buttons = 0;
    left_click = 0;
    right_press_tick = 0;
    double_click_pending = 0;
    // The observer starts still and level, with every rate and speed zero, so frames move nothing
    // until a test steers.
    observer_x = observer_y = 0;
    observer_z = -500;
    observer_pitch = observer_yaw = 0;
    observer_pitch_rate = observer_yaw_rate = observer_speed = observer_sidestep = 0;
    // The ship's fixed place in the galaxy, which the helpers that scan the cells around the start
    // also use.
    stardrifter_x = 3797120;
    stardrifter_y = -4352112;
    stardrifter_z = -925018;
    stardrifter_pitch = stardrifter_turn_rate = 0;
    // The near star and the remote target share one far-off place, with no planets or bodies,
    // until a test picks or generates a system.
    nearstar_x = 0;
    nearstar_y = 100000000;
    nearstar_z = 0;
    nearstar_radius = 1000;
    nearstar_class = 0;
    nearstar_variation = 0;
    nearstar_rotation = 0;
    nearstar_planet_count = nearstar_body_count = 0;
    remote_target_x = 0;
    remote_target_y = 100000000;
    remote_target_z = 0;
    remote_pick_pending = local_pick_pending = 0;
    // No local target: -1 marks none chosen.
    local_target = -1;
    local_target_reached = 0;
    lift_counter = 0;
    on_roof = 0;
    onboard_countdown = 0;
    systems_off = 0;
    // Flight systems on, with power and lithium, so the drive can be used without first
    // refuelling.
    fcs_power = 20000;
    lithium = 3;
    help_signal = 0;
    help_arrival_time = 0;
    active_menu = previous_menu = 4;
    auto_screen_sleep = 0;
    landing_confirmed = 0;
    landing_site_set = 0;
    vimana_active = 0;
    fine_approach = 0;
    speedup = 0;
    antialiasing = 1;
    screen_hold = 0;
    space_fade_level = 64;
    star_globe_away = 0;
    space_high_colour = {0, 0, 0};
    space_mid_colour = {0, 0, 0};
    space_palette_settled = 0;
}
