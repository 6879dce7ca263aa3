// Values that a run of the program starts with and that nothing in the game
// sets again before it reads them: a test program runs all its tests in one
// process, so every fixture that stands for a fresh run puts them back.
#pragma once

#include "engine/saved_state.h"
#include "flight/game_state.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "galaxy/game_clock.h"
#include "tests/support/game_state_records.h"

inline void reset_run_state()
{
    // Everything the game saves, at a new player's values: a test that saves
    // or flies with a setting another test switched (the radiation limit,
    // say) would carry that test's choice.
    const std::string defaults = record_bytes(DEFAULT_RECORD_HEX);
    decode_game_state(reinterpret_cast<const uint8_t*>(defaults.data()));
    // A stale surface file leaves the capsule climbing back; the next run's
    // first frame would land its status text over anything start-up said.
    capsule_counter = capsule_motion = 0;
    capsule_away = 0;
    restart_requested = 0;
    // Worked out once per star: a star set up by hand is not the one these
    // were worked out for.
    nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;
    // The clock's count of calls within a second paces the game time between
    // whole seconds: a count left by another test's frames moves it on.
    clock_calls_this_second = clock_calls_last_second = 1;
    clock_last_second = 0;
    game_time_fraction = 0;
    // Read by the surface's weather, clouds and palette; only a landing sets it.
    landing_map_value = 0;
    // Set by a load that met a saved game it could not use: every later save
    // of the run would refuse.
    saved_game_kept = false;
    // Only a run's first failed save stops it on a screen.
    save_report_shown = false;
}
