// The onboard computer worked with the mouse alone, frame by frame on the
// headless backend: from the seat the view turns to the menu column and the
// item row, a click chooses, a right double click picks a star.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/build_variant.h"
#include "engine/input.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "flight/onboard_display.h"
#include "galaxy/star_lattice.h"
#include "platform/platform.h"
#include "support/space_fixture.h"

namespace {

constexpr double RAD = 57.29577951308232;

struct onboard_mouse : space_fixture {
    void SetUp() override
    {
        space_fixture::SetUp();
        active_menu = previous_menu = 4;
        menu_page = 0;
        menus_always_onscreen = 1;
    }

    // Seated at (0, 0, -500), the view direction (-sin Y cos P, sin P,
    // cos Y cos P) meets the display plane z = 0 at x = -500 tan Y and
    // y = 500 tan P / cos Y.
    static void aim_at_display(double x, double y)
    {
        observer_x = observer_y = 0;
        observer_z = -500;
        const double yaw = std::atan(-x / 500);
        observer_yaw = static_cast<float>(yaw * RAD);
        observer_pitch = static_cast<float>(std::atan(y * std::cos(yaw) / 500) * RAD);
    }

    // A left click in the next frame, and the frame of its release.
    void left_click_now()
    {
        const int32_t now = static_cast<int32_t>(plat_tick_count());
        headless_mouse(now, 0, 0, MOUSE_LEFT);
        headless_mouse(now + 1, 0, 0, 0);
        run(2);
    }

    // Frames up to and including the next display refresh (tick count a
    // multiple of 10).
    void run_to_refresh()
    {
        for (int i = 0; i < 12; ++i) {
            run(1);
            if (frame_tick_mark % 10 == 0)
                return;
        }
        FAIL() << "no refresh";
    }

    static std::string item(int k)
    {
        std::string text(reinterpret_cast<const char*>(menu_item_labels) + (k - 1) * 27, 27);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }
};

TEST_F(onboard_mouse, a_menu_an_item_a_star_and_the_flight_are_chosen_with_clicks)
{
    // Menu 1: x between -2040 and -1320, (y + 25) / 50 + 3 below 2.
    aim_at_display(-1680, -100);
    run(1);
    EXPECT_EQ(pointed_menu, 1);
    EXPECT_EQ(pointed_item, 0);
    left_click_now();
    EXPECT_EQ(active_menu, 1);
    run_to_refresh();
    EXPECT_STREQ(status_line_long, "FCS MENU");
    EXPECT_EQ(item(1), "set remote target");
    EXPECT_EQ(item(2), "start vimana flight");

    // Item k lies around x = 810k - 1755; item 1 asks for a star.
    aim_at_display(810 * 1 - 1755, -100);
    run(1);
    EXPECT_EQ(pointed_menu, 0);
    EXPECT_EQ(pointed_item, 1);
    left_click_now();
    EXPECT_STREQ(status_line_long, "TGT-REMOTE");
    EXPECT_EQ(remote_pick_pending, 1);
    EXPECT_EQ(remote_target_kind, 0);
    // While the pick is pending a click on the display does nothing.
    aim_at_display(-1680, 0);
    left_click_now();
    EXPECT_EQ(active_menu, 1);

    // A star 20001 straight ahead of the ship: facing backward in the
    // cabin (yaw 180) the starfield looks along +z, and the star lands
    // two pixels above the centre, the nearest of all to it.
    find_star_near(stardrifter_x + 3e5, stardrifter_y, stardrifter_z + 3e5);
    const double star_x = remote_target_x, star_y = remote_target_y, star_z = remote_target_z;
    stardrifter_x = star_x;
    stardrifter_y = star_y;
    // Just beyond 20000, where the flight generates the arrival system, so
    // that the flag set by the start is still seen two frames later.
    stardrifter_z = star_z - 20001;
    remote_target_x = remote_target_y = remote_target_z = 0;
    observer_yaw = 180;
    observer_pitch = 0;
    const int32_t now = static_cast<int32_t>(plat_tick_count());
    headless_mouse(now, 0, 0, MOUSE_RIGHT);
    headless_mouse(now + 1, 0, 0, 0);
    headless_mouse(now + 3, 0, 0, MOUSE_RIGHT);
    headless_mouse(now + 4, 0, 0, 0);
    for (int f = 0; f < 8 && remote_pick_pending; ++f)
        run(1);
    EXPECT_EQ(remote_pick_pending, 0);
    EXPECT_EQ(remote_target_x, star_x);
    EXPECT_EQ(remote_target_y, star_y);
    EXPECT_EQ(remote_target_z, star_z);
    EXPECT_EQ(remote_target_kind, 1);

    // Item 2 starts the flight to it.
    aim_at_display(810 * 2 - 1755, -100);
    run(1);
    EXPECT_EQ(pointed_item, 2);
    left_click_now();
    EXPECT_EQ(vimana_active, 1);
    EXPECT_EQ(arrival_system_pending, 1);
    EXPECT_EQ(remote_target_reached, 0);
    run_to_refresh();
    EXPECT_EQ(item(2), "stop vimana flight");
}

TEST_F(onboard_mouse, the_devices_menu_opens_a_page_and_switches_a_device)
{
    // Menu 2, then page 1 (item 1), then the planet finder (item 2).
    aim_at_display(-1680, -50);
    left_click_now();
    EXPECT_EQ(active_menu, 2);
    aim_at_display(810 * 1 - 1755, -100);
    left_click_now();
    EXPECT_EQ(menu_page, 1);
    EXPECT_STREQ(status_line_long, "NAVIGATION");
    planet_finder = 0;
    aim_at_display(810 * 2 - 1755, -100);
    left_click_now();
    EXPECT_EQ(planet_finder, 1);
    EXPECT_STREQ(status_line_long, "ACTIVE");
    run_to_refresh();
    EXPECT_EQ(item(2), "LOCAL PLANETS FINDER");
    // Choosing the menu again goes back to its page choice.
    aim_at_display(-1680, -50);
    left_click_now();
    EXPECT_EQ(menu_page, 0);
}

} // namespace

namespace {

// The restart request of a fixed program ends the loop only once no vimana
// flight, fine approach or lift ride is under way.
TEST_F(onboard_mouse, a_requested_restart_waits_for_flight_approach_and_lift)
{
    build_variant = {"kestro-of", build_temperature::old_model, build_lander::flying};
    // Extended menu, options page, the temperature item: kestro-of's own
    // model is the old one, so the new one asks for the restart.
    temperature_model = 0;
    active_menu = previous_menu = 5;
    menu_page = 1;
    aim_at_display(810 * 2 - 1755, -100);
    vimana_active = 1;
    left_click_now();
    EXPECT_EQ(temperature_model, 1);
    EXPECT_EQ(restart_requested, 1);
    EXPECT_STREQ(status_line_long, "NEW");

    struct busy {
        uint8_t vimana, approach;
        int16_t lift;
    };
    for (const busy& b : {busy{1, 0, 0}, busy{0, 1, 0}, busy{0, 0, -100}}) {
        vimana_active = b.vimana;
        fine_approach = b.approach;
        lift_counter = b.lift;
        remote_target_kind = 0;
        local_target = -1;
        EXPECT_EQ(run(1), space_frame_result::next_frame) << int(b.vimana) << int(b.approach) << b.lift;
    }
    vimana_active = 0;
    fine_approach = 0;
    lift_counter = 0;
    observer_y = 0;
    EXPECT_EQ(run(1), space_frame_result::leave);
    build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
}

} // namespace
