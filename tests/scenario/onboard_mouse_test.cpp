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
#include "galaxy/orbits.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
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

// A star near the ship whose system has planets, found through the
// galaxy's own lookups; the nearstar is put back afterwards.
struct pinned_star {
    double x, y, z;
};
pinned_star star_with_planets()
{
    // Cells close to the galaxy's centre, where stars are dense.
    for (int32_t i = 1; i < 30; ++i)
        for (int32_t j = 0; j < 3; ++j) {
            if (!star_in_cell(i * STAR_CELL_SIZE, j * STAR_CELL_SIZE, 2 * i * STAR_CELL_SIZE))
                continue;
            const pinned_star star{found_star_x, found_star_y, found_star_z};
            remote_target_x = star.x;
            remote_target_y = star.y;
            remote_target_z = star.z;
            remote_cell_x = found_cell_x;
            remote_cell_y = found_cell_y;
            remote_cell_z = found_cell_z;
            derive_remote_star();
            generate_star_system(0);
            const int16_t planets = nearstar_planet_count;
            nearstar_x = 0;
            nearstar_y = 100000000;
            nearstar_z = 0;
            nearstar_planet_count = nearstar_body_count = 0;
            remote_target_x = remote_target_z = 0;
            remote_target_y = 100000000;
            remote_cell_x = remote_cell_y = remote_cell_z = CELL_UNKNOWN;
            remote_target_kind = 0;
            if (planets > 0)
                return star;
        }
    ADD_FAILURE() << "no star with planets near the centre";
    return {0, 0, 0};
}

// From the seat: the view direction for camera yaw Y and pitch P is
// (-sin Y cos P, sin P, cos Y cos P), and the starfield and planets are
// seen with yaw = observer yaw + ship turn + 180.
void face_point_from_ship(double x, double y, double z)
{
    const double dx = x - stardrifter_x, dy = y - stardrifter_y, dz = z - stardrifter_z;
    const double yaw = std::atan2(-dx, dz) * RAD;
    const double pitch = std::asin(dy / std::sqrt(dx * dx + dy * dy + dz * dz)) * RAD;
    double observer = yaw - 180 - stardrifter_pitch;
    while (observer < -180)
        observer += 360;
    while (observer > 180)
        observer -= 360;
    observer_yaw = static_cast<float>(observer);
    observer_pitch = static_cast<float>(pitch);
}

TEST_F(onboard_mouse, a_star_is_reached_and_a_planet_approached_with_clicks_alone)
{
    const pinned_star star = star_with_planets();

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

    // The star 30000 straight ahead of the ship: facing backward in the
    // cabin (yaw 180) the starfield looks along +z, and the star lands two
    // pixels above the centre, the nearest of all to it.
    stardrifter_x = star.x;
    stardrifter_y = star.y;
    stardrifter_z = star.z - 30000;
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
    EXPECT_EQ(remote_target_x, star.x);
    EXPECT_EQ(remote_target_y, star.y);
    EXPECT_EQ(remote_target_z, star.z);
    EXPECT_EQ(remote_target_kind, 1);

    // Item 2 starts the flight; the ship arrives with the star as nearstar.
    aim_at_display(810 * 2 - 1755, -100);
    run(1);
    EXPECT_EQ(pointed_item, 2);
    left_click_now();
    EXPECT_EQ(vimana_active, 1);
    EXPECT_EQ(remote_target_reached, 0);
    run_to_refresh();
    EXPECT_EQ(item(2), "stop vimana flight");
    int frames = 0;
    while (vimana_active && frames < 20000) {
        run(1);
        ++frames;
    }
    EXPECT_EQ(vimana_active, 0);
    EXPECT_STREQ(status_line_long, "CALIBRATED");
    EXPECT_EQ(remote_target_reached, 1);
    EXPECT_EQ(arrival_system_pending, 0);
    EXPECT_EQ(nearstar_x, star.x);
    EXPECT_EQ(nearstar_y, star.y);
    EXPECT_EQ(nearstar_z, star.z);
    ASSERT_GT(nearstar_planet_count, 0);

    // Item 3 asks for a planet; the view turns to the first one and a
    // right double click takes it.
    aim_at_display(810 * 3 - 1755, -100);
    left_click_now();
    EXPECT_EQ(local_pick_pending, 1);
    body_position(0);
    face_point_from_ship(body_pos_x, body_pos_y, body_pos_z);
    const int32_t then = static_cast<int32_t>(plat_tick_count());
    headless_mouse(then, 0, 0, MOUSE_RIGHT);
    headless_mouse(then + 1, 0, 0, 0);
    headless_mouse(then + 3, 0, 0, MOUSE_RIGHT);
    headless_mouse(then + 4, 0, 0, 0);
    for (int f = 0; f < 8 && local_pick_pending; ++f)
        run(1);
    EXPECT_EQ(local_pick_pending, 0);
    EXPECT_EQ(local_target, 0);

    // Item 3 again: the fine approach, until the ship stands by the planet.
    aim_at_display(810 * 3 - 1755, -100);
    run_to_refresh();
    EXPECT_EQ(item(3), "start fine approach");
    left_click_now();
    EXPECT_EQ(fine_approach, 1);
    frames = 0;
    while (fine_approach && frames < 40000) {
        run(1);
        ++frames;
    }
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_target_reached, 1);
    EXPECT_EQ(local_target, 0);
    EXPECT_STREQ(status_line_long, "STANDBY");
    run_to_refresh();
    EXPECT_EQ(item(3), "set local target");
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
