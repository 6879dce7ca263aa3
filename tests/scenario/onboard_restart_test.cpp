// A fixed program asked to switch its temperature model or lander away from
// its own: the whole run from a saved state, a click on the option, the loop
// ending by itself, and the files shut-down leaves for the launcher.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/arena.h"
#include "engine/build_variant.h"
#include "engine/frame.h"
#include "engine/input.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "builds/main.h"
#include "flight/main_loop.h"
#include "flight/observer.h"
#include "flight/keyboard.h"
#include "flight/vimana_flight.h"
#include "flight/console.h"
#include "platform/headless.h"
#include "support/game_state_records.h"
#include "support/test_support.h"

namespace {

constexpr double RAD = 57.29577951308232;
constexpr size_t TEMPERATURE_MODEL_AT = 371;
constexpr size_t FLYING_LANDER_AT = 397;

struct onboard_restart : ::testing::Test {
    temp_game_tree tree;

    void SetUp() override
    {
        headless_reset();
        headless_set_program_path(tree.path("bin/kestro"));
        arena_reset();
        std::strcpy(status_line_long, "STANDBY");
        std::strcpy(status_line_short, "STANDBY");
        status_line_priority = 0;
        capsule_counter = 0;
        restart_requested = 0;
        vimana_active = 0;
        mouse_buttons = previous_mouse_buttons = 0;
        left_click = 0;
        frame_dwords = FRAME_DWORDS_FULL;
        tree.write("data/supports.qxt", std::string(60776, '\0'));
    }
    void TearDown() override { build_variant = {"kestro", build_temperature::chosen, build_lander::chosen}; }

    // A saved state on the extended menu's options page, the seated
    // observer looking at item k (display point x = 810k - 1755, y = -100):
    // from (0, 0, -500) the view meets the plane z = 0 at x = -500 tan Y,
    // y = 500 tan P / cos Y.
    std::string state_looking_at_option(int k, uint8_t model, uint8_t lander)
    {
        std::string record = record_bytes(DEFAULT_RECORD_HEX);
        put_le(record, 25, uint16_t{5});
        put_le(record, 29, uint16_t{1});
        const double yaw = std::atan(-(810.0 * k - 1755) / 500);
        put_le(record, 51, static_cast<float>(std::atan(-100 * std::cos(yaw) / 500) * RAD));
        put_le(record, 55, static_cast<float>(yaw * RAD));
        record[TEMPERATURE_MODEL_AT] = static_cast<char>(model);
        record[FLYING_LANDER_AT] = static_cast<char>(lander);
        return record;
    }
};

TEST_F(onboard_restart, switching_away_ends_the_run_with_the_marker_and_the_new_setting_saved)
{
    struct restart_case {
        build_variant_info variant;
        int k;                   // 2 temperature model, 4 lander
        uint8_t model, lander;   // as saved before the run
        uint8_t model_after, lander_after;
        const char* program_after;  // the one the new setting asks for
    };
    const restart_case cases[] = {
        {{"kestro-nf", build_temperature::new_model, build_lander::flying}, 2, 1, 1, 0, 1, "kestro-of"},
        {{"kestro-no", build_temperature::new_model, build_lander::original}, 4, 1, 0, 1, 1, "kestro-nf"},
        {{"kestro-of", build_temperature::old_model, build_lander::flying}, 4, 0, 1, 0, 0, "kestro-oo"},
        {{"kestro-oo", build_temperature::old_model, build_lander::original}, 2, 0, 0, 1, 0, "kestro-no"},
    };
    for (const restart_case& c : cases) {
        SetUp();
        build_variant = c.variant;
        ASSERT_EQ(record_bytes(DEFAULT_RECORD_HEX).size(), 436u);
        tree.write("data/Current.BIN", state_looking_at_option(c.k, c.model, c.lander));
        tree.write("data/restart.txt", "");
        headless_mouse(5, 0, 0, MOUSE_LEFT);
        headless_mouse(6, 0, 0, 0);
        headless_set_program_path(tree.path(std::string("bin/") + c.variant.name));
        // No key at all: the run must end by itself, with one line for the
        // player on standard error.
        testing::internal::CaptureStderr();
        EXPECT_EQ(kestro_main(), 0) << c.variant.name;
        const std::string standard_error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count_of(standard_error, "The setting now asks for "), 1u) << standard_error;
        EXPECT_NE(standard_error.find(std::string("The setting now asks for ") + c.program_after + ": start " +
                                      tree.path(std::string("bin/") + c.program_after) + ".\n"),
                  std::string::npos)
            << standard_error;
        EXPECT_EQ(restart_requested, 1) << c.variant.name;
        EXPECT_EQ(tree.read("data/restart.txt"), "Y") << c.variant.name;
        const std::string saved = tree.read("data/Current.BIN");
        ASSERT_EQ(saved.size(), 436u) << c.variant.name;
        EXPECT_EQ(saved[TEMPERATURE_MODEL_AT], static_cast<char>(c.model_after)) << c.variant.name;
        EXPECT_EQ(saved[FLYING_LANDER_AT], static_cast<char>(c.lander_after)) << c.variant.name;
    }
}

TEST_F(onboard_restart, the_program_with_both_choices_keeps_running_and_leaves_no_marker)
{
    tree.write("data/Current.BIN", state_looking_at_option(2, 1, 1));
    headless_mouse(5, 0, 0, MOUSE_LEFT);
    headless_mouse(6, 0, 0, 0);
    headless_key(12, KEY_ESC);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kestro_main(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("The setting now asks"), std::string::npos);
    EXPECT_EQ(restart_requested, 0);
    EXPECT_FALSE(tree.exists("data/restart.txt"));
    EXPECT_EQ(tree.read("data/Current.BIN")[TEMPERATURE_MODEL_AT], 0);
}

} // namespace
