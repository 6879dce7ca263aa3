// The game state across runs of the whole program on the headless backend:
// what a new player's first run leaves, the same in every program, and a
// second start that finds ship, targets and options as they were left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/arena.h"
#include "engine/build_variant.h"
#include "engine/frame.h"
#include "engine/input.h"
#include "engine/status_line.h"
#include "flight/game_state.h"
#include "builds/main.h"
#include "flight/main_loop.h"
#include "galaxy/game_clock.h"
#include "platform/headless.h"
#include "support/game_state_records.h"
#include "support/test_support.h"

namespace {

// The saved globals before any test ran: the defaults.
const std::vector<uint8_t> pristine = [] {
    std::vector<uint8_t> r(game_state_size);
    encode_game_state(r.data());
    return r;
}();

struct game_state_runs : ::testing::Test {
    temp_game_tree tree;

    void SetUp() override { fresh_start(); }
    void TearDown() override
    {
        build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        decode_game_state(pristine.data());
    }

    // As a freshly started program: the saved globals at their defaults.
    void fresh_start()
    {
        headless_reset();
        headless_set_program_path(tree.path("bin/kestro"));
        // 2026-03-14 12:00:25, held still: 1331726425 s, one past a multiple
        // of 84, so the cabin light drains nothing for 83 game seconds.
        headless_set_clock({2026, 3, 14, 12, 0, 25});
        arena_reset();
        decode_game_state(pristine.data());
        std::strcpy(status_line_long, "STANDBY");
        capsule_counter = 0;
        capsule_motion = 0;
        restart_requested = 0;
        // What a program starts with, after a run in the same process.
        onboard_countdown = BOOT_AT_START;
        systems_off = 0;
        on_roof = 0;
        screen_hold = 12;
        clock_calls_this_second = clock_calls_last_second = 1;
        clock_last_second = 0;
        game_time_fraction = 0;
        frame_dwords = FRAME_DWORDS_FULL;
        tree.write("data/supports.qxt", std::string(60776, '\0'));
    }
    // Starts the program and leaves with Esc at frame 20.
    void run_and_leave()
    {
        headless_key(20, KEY_ESC);
        ASSERT_EQ(kestro_main(), 0);
    }
};

TEST_F(game_state_runs, a_new_player_leaves_the_default_record_in_every_program)
{
    const std::string expected = record_bytes(DEFAULT_RECORD_HEX);
    const build_variant_info variants[] = {
        {"kestro", build_temperature::chosen, build_lander::chosen},
        {"kestro-nf", build_temperature::new_model, build_lander::flying},
        {"kestro-no", build_temperature::new_model, build_lander::original},
        {"kestro-of", build_temperature::old_model, build_lander::flying},
        {"kestro-oo", build_temperature::old_model, build_lander::original},
    };
    for (const build_variant_info& v : variants) {
        SCOPED_TRACE(v.name);
        fresh_start();
        std::remove(tree.path("data/Current.BIN").c_str());
        build_variant = v;
        run_and_leave();
        std::string written = tree.read("data/Current.BIN");
        ASSERT_EQ(written.size(), 436u);
        // The game time is the clock's, run on by the calls counted within
        // the clock's second (the clock stands still here).
        const std::string time = written.substr(235, 8);
        double seconds;
        std::memcpy(&seconds, time.data(), 8);
        EXPECT_GE(seconds, 1331726425.0);
        EXPECT_LT(seconds, 1331726425.0 + 60);
        written.replace(235, 8, std::string(8, '\0'));
        // The cockpit readings may compute the nearstar's mass, temperature
        // and luminosity during the run (by the program's temperature
        // model); the file keeps what they found.
        written.replace(372, 24, expected.substr(372, 24));
        EXPECT_EQ(written, expected);
    }
}

TEST_F(game_state_runs, a_second_start_finds_ship_targets_and_options_as_left)
{
    // A player's state, set before the first run (no file: it stays).
    stardrifter_x = -2500000.5;
    stardrifter_y = 1234567.25;
    stardrifter_z = 7654321;
    stardrifter_pitch = 123.5f;
    observer_y = -750;
    observer_z = -1200;
    remote_target_kind = 1;
    remote_target_x = 4000000;
    remote_target_y = -4300000;
    remote_target_z = -900000;
    remote_cell_x = 40, remote_cell_y = -43, remote_cell_z = -9;
    remote_target_reached = 1;
    internal_light_switch = -1;  // no drain while the clock stands
    lithium = 17;
    fcs_power = 18765;
    antialiasing = 0;
    temperature_units = 2;
    brightness = 40;
    snapshot_counter = 17;
    moving_sun = 0;
    goes_command_length = 2;
    std::strcpy(goes_command_line, "LS_");
    run_and_leave();
    ASSERT_EQ(tree.read("data/Current.BIN").size(), 436u);

    fresh_start();
    ASSERT_EQ(stardrifter_x, 3797120);  // the defaults again
    run_and_leave();
    EXPECT_EQ(stardrifter_x, -2500000.5);
    EXPECT_EQ(stardrifter_y, 1234567.25);
    EXPECT_EQ(stardrifter_z, 7654321);
    EXPECT_EQ(stardrifter_pitch, 123.5f);
    EXPECT_EQ(observer_y, -750);
    EXPECT_EQ(remote_target_kind, 1);
    EXPECT_EQ(remote_target_x, 4000000);
    EXPECT_EQ(remote_target_y, -4300000);
    EXPECT_EQ(remote_target_z, -900000);
    EXPECT_EQ(remote_target_reached, 1);
    EXPECT_EQ(lithium, 17);
    EXPECT_EQ(fcs_power, 18765);
    EXPECT_EQ(antialiasing, 0);
    EXPECT_EQ(temperature_units, 2);
    EXPECT_EQ(brightness, 40);
    EXPECT_EQ(snapshot_counter, 17);
    EXPECT_EQ(moving_sun, 0);
    EXPECT_EQ(goes_command_length, 2);
    EXPECT_STREQ(goes_command_line, "LS_");
    EXPECT_FALSE(tree.exists("ZEBdebug.log"));
}

} // namespace
