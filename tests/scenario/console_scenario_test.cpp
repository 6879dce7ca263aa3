// The console and the keyboard in running frames of the main loop: keys
// only, as a player would press them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "flight/console.h"
#include "flight/keyboard.h"
#include "flight/observer.h"
#include "flight/target_labels.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_lattice.h"
#include "flight/onboard_display.h"
#include "flight/onboard_menus.h"
#include "support/space_fixture.h"
#include "support/test_support.h"

namespace {

// A binary PPM of a captured screen through its DAC, for a person to look at.
void write_picture(const headless_capture& shot, const std::string& name)
{
    std::string bytes = "P6 320 200 255\n";
    for (uint8_t p : shot.screen)
        for (int c = 0; c < 3; ++c) {
            const uint8_t v = shot.dac[static_cast<size_t>(p) * 3 + static_cast<size_t>(c)];
            bytes += static_cast<char>(v << 2 | v >> 4);
        }
    if (FILE* f = std::fopen(test_output_path(name).c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

struct console_scenario : space_fixture {
    temp_game_tree tree;
    void SetUp() override
    {
        space_fixture::SetUp();
        std::filesystem::current_path(tree.path("bin"));
        for (auto& w : goes_window_text)
            w.fill(0);
        std::memset(goes_command_line, 0, sizeof goes_command_line);
        goes_command_line[0] = '_';
        goes_command_length = 0;
        goes_forwarded_char = goes_forwarded_scan = -1;
        star_label_input = body_label_input = 0;
        landing_site_set = 0;
        capsule_counter = capsule_motion = 0;
        capsule_away = 0;
    }
    // Standing at the console, facing screen s.
    static void stand_at_screen(int s)
    {
        observer_x = CONSOLE_X;
        observer_y = 0;
        observer_z = -1935.0f - 810.0f * static_cast<float>(s);
        observer_yaw = -90;
        observer_pitch = 0;
    }
    static int32_t tick() { return static_cast<int32_t>(plat_tick_count()); }
    static void keys_at(int32_t frame, const std::string& text)
    {
        for (char c : text)
            headless_key(frame, static_cast<uint8_t>(c));
    }
};

TEST_F(console_scenario, boot_lines_then_typing_shows_on_the_command_screen)
{
    onboard_countdown = BOOT_AT_START;
    stand_at_screen(0);
    run(50);
    EXPECT_EQ(std::string(goes_window_text[0].data(), 21), "G.O.E.S. COMMAND NET:");
    EXPECT_EQ(std::string(goes_window_text[0].data() + 21, 21), "REVISION ID 6011/0200");
    EXPECT_EQ(goes_panel, 0);

    // One key a frame reaches the line; the keyboard step takes none.
    keys_at(tick() + 1, "dir a*");
    run(8);
    EXPECT_STREQ(goes_command_line, "DIR A*_");
    EXPECT_EQ(active_menu, 4);
    EXPECT_EQ(std::string(goes_window_text[0].data() + 63, 7), "DIR A*_");
    ASSERT_FALSE(headless_captures().empty());
    write_picture(headless_captures().back(), "console_command_screen.ppm");

    // Esc typed at the console is handed on and ends the loop.
    headless_key(tick() + 1, 27);
    EXPECT_EQ(run(2), space_frame_result::leave);
}

TEST_F(console_scenario, keys_reach_the_keyboard_away_from_the_console)
{
    onboard_countdown = 0;
    observer_x = 0;
    observer_z = -500;
    observer_yaw = 0;
    keys_at(tick() + 1, "2");
    run(3);
    EXPECT_EQ(active_menu, 2);
    EXPECT_STREQ(goes_command_line, "_");
}

TEST_F(console_scenario, a_site_chosen_on_the_map_sends_the_capsule_down_and_back)
{
    onboard_countdown = 0;
    nearstar_body_count = nearstar_planet_count = 1;
    body_parent[0] = -1;
    body_type[0] = 5;
    body_radius[0] = 0.5;
    local_target = 0;
    landing_site_set = 1;
    landing_longitude = 358;
    landing_latitude = 2;
    stand_at_screen(2);
    run(2);
    ASSERT_EQ(goes_panel, 2);
    headless_extended_key(tick() + 1, SCAN_RIGHT);
    headless_extended_key(tick() + 2, SCAN_RIGHT);
    headless_extended_key(tick() + 3, SCAN_RIGHT);
    headless_extended_key(tick() + 4, SCAN_UP);
    headless_extended_key(tick() + 5, SCAN_UP);
    run(7);
    EXPECT_EQ(landing_longitude, 1);
    EXPECT_EQ(landing_latitude, 1);
    EXPECT_STREQ(status_line_long, "T5 LQ 001:001");
    write_picture(headless_captures().back(), "console_landing_map.ppm");

    headless_key(tick() + 1, 13);
    // The capsule takes 43 frames down; on the surface the space palette
    // fades out (17 ticks) and the surface in (17 frames) while the pod
    // falls. The window is closed then, which ends the visit aboard at once.
    headless_quit_at(tick() + 1 + 43 + 17 + 22);
    run(3);
    EXPECT_EQ(capsule_away, 1);
    EXPECT_EQ(landing_site_set, 0);
    // Down, the surface and the climb back.
    for (int i = 0; i < 200 && capsule_away; ++i)
        run(1);
    EXPECT_EQ(capsule_away, 0);
    EXPECT_EQ(capsule_counter, 0);
    EXPECT_STREQ(status_line_long, "LQ 001:001");
}

} // namespace

namespace {

TEST_F(console_scenario, a_star_label_is_written_through_the_devices_menu_by_keys)
{
    // A header only: the player's label file as installed.
    tree.write("data/starmap3.map", std::string("\1\0\0\0\0\0\0\0\0\0", 10));
    onboard_countdown = 0;
    observer_x = 0;
    observer_z = -500;
    observer_yaw = 0;
    // The ship is at the star it also targets.
    remote_target_kind = 1;
    remote_target_x = nearstar_x = 2500000;
    remote_target_y = nearstar_y = -700000;
    remote_target_z = nearstar_z = 1300000;
    remote_cell_x = nearstar_cell_x = 25;
    remote_cell_y = nearstar_cell_y = -7;
    remote_cell_z = nearstar_cell_z = 13;
    nearstar_identity = static_cast<double>(star_identity(nearstar_x, nearstar_y, nearstar_z));
    nearstar_class = 2;
    nearstar_planet_count = 0;
    nearstar_body_count = 0;
    remote_label_loaded_key = 54321.0;
    update_remote_label();

    // Devices, galactic cartography, "label star as...", a name, Enter.
    keys_at(tick() + 1, "286sirius b\r");
    run(3);
    EXPECT_STREQ(status_line_long, "WROTE IT");
    std::string expected("\1\0\0\0\0\0\0\0\0\0", 10);
    expected += static_cast<char>(0xC8);
    expected += std::string("\xFE\xFF\xFF\xFF", 4);
    expected += "SIRIUS B            ";
    expected += std::string("\x19\0\0\0\xF9\xFF\xFF\xFF\x0D\0\0\0", 12);
    expected += std::string("\x02\0", 2); // class 2, no planets, no moons
    expected += std::string(4, '\0');
    EXPECT_EQ(tree.read("data/starmap3.map"), expected);
    devices_page();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(menu_item_labels), 17), "remove star label");
}

} // namespace

namespace {

void right_double_click_at(int32_t first_tick)
{
    headless_mouse(first_tick, 0, 0, MOUSE_RIGHT);
    headless_mouse(first_tick + 1, 0, 0, 0);
    headless_mouse(first_tick + 3, 0, 0, MOUSE_RIGHT);
    headless_mouse(first_tick + 4, 0, 0, 0);
}

TEST_F(console_scenario, keys_pick_a_star_fly_there_and_approach_its_second_planet)
{
    onboard_countdown = 0;
    observer_x = 0;
    observer_z = -500;
    observer_yaw = 0;
    // R: the star nearest the middle of the view becomes the pick; a right
    // double click fixes it.
    keys_at(tick() + 1, "r");
    run(3);
    ASSERT_EQ(remote_pick_pending, 1);
    right_double_click_at(tick() + 1);
    run(8);
    ASSERT_EQ(remote_pick_pending, 0);
    ASSERT_EQ(remote_target_kind, 1);
    // V: vimana flight to it.
    keys_at(tick() + 1, "v");
    bool calibrated = false;
    for (int i = 0; i < 4000 && !calibrated; ++i) {
        status_line_priority = 0;
        run(1);
        calibrated = std::string(status_line_long) == "CALIBRATED";
    }
    ASSERT_TRUE(calibrated);
    if (nearstar_planet_count < 2)
        GTEST_SKIP() << "the star picked from the start has fewer than two planets";
    // L, 2, Enter: planet 2 is the local target; L: the fine approach.
    keys_at(tick() + 1, "l2\r");
    run(2);
    EXPECT_EQ(local_target, 1);
    keys_at(tick() + 1, "l");
    bool standby = false;
    for (int i = 0; i < 6000 && !standby; ++i) {
        status_line_priority = 0;
        run(1);
        standby = std::string(status_line_long) == "STANDBY";
    }
    EXPECT_TRUE(standby);
    EXPECT_EQ(local_target_reached, 1);
}

} // namespace
