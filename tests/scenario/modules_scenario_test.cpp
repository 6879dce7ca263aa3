// Modules, the help overlay and snapshots in running frames of the main
// loop, worked with keys as a player would.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/input.h"
#include "engine/saved_state.h"
#include "engine/support_pack.h"
#include "flight/console.h"
#include "flight/keyboard.h"
#include "flight/module_runner.h"
#include "flight/snapshot.h"
#include "platform/tree_lock.h"
#include "support/space_fixture.h"
#include "support/test_support.h"

namespace {

std::string request_bytes(double x, double y, double z)
{
    std::string bytes;
    for (double v : {x, y, z}) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i)
            bytes += static_cast<char>(bits >> (8 * i) & 255);
    }
    return bytes;
}

// The candidate star of lattice cell (-1, -2, -3).
constexpr double STAR_X = -25712, STAR_Y = -145550, STAR_Z = -279963;

struct module_scenario : space_fixture {
    temp_game_tree tree;
    // The tree as the start holds it: the modules run from its program folder.
    plat_tree_lock held;
    void SetUp() override
    {
        space_fixture::SetUp();
        std::filesystem::current_path(tree.path("bin"));
        headless_set_program_path(tree.path("bin/kestro"));
        plat_lock_game_tree(held);
        for (auto& w : goes_window_text)
            w.fill(0);
        std::memset(goes_command_line, 0, sizeof goes_command_line);
        goes_command_line[0] = '_';
        goes_command_length = 0;
        goes_forwarded_char = goes_forwarded_scan = -1;
        help_overlay_shown = 0;
        snapshot_counter = -1;
        movie_recording = 0;
        x_seen_calls = -1;
    }
    static void stand_at_command_screen()
    {
        observer_x = CONSOLE_X;
        observer_y = 0;
        observer_z = -1935.0f;
        observer_yaw = -90;
        observer_pitch = 0;
    }
    static void sit_in_the_seat()
    {
        observer_x = 0;
        observer_z = -500;
        observer_yaw = 0;
    }
    static int32_t tick() { return static_cast<int32_t>(plat_tick_count()); }
    static void keys_at(int32_t frame, const std::string& text)
    {
        for (char c : text)
            headless_key(frame, static_cast<uint8_t>(c));
    }
    void program(const std::string& name, const std::string& script)
    {
        tree.write("bin/" + name, "#!/bin/sh\n" + script);
        ASSERT_EQ(0, chmod(tree.path("bin/" + name).c_str(), 0755));
    }
};

TEST_F(module_scenario, a_module_typed_at_the_console_sends_the_ship_to_a_star)
{
    // The module prints its answer and writes its request under another
    // name first, as module authors are told to.
    tree.write("data/request.bin", request_bytes(STAR_X, STAR_Y, STAR_Z));
    program("flyto", "echo FLYING TO THE STAR\ncp ../data/request.bin ../data/COMM.NEW\n"
                     "mv ../data/COMM.NEW ../data/COMM.BIN\n");
    remote_pick_pending = 1;
    stand_at_command_screen();
    run(2);
    ASSERT_EQ(goes_panel, 0);
    keys_at(tick() + 1, "flyto\r");
    run(8);
    EXPECT_EQ(tree.read("data/GOESfile.TXT"), "FLYING TO THE STAR\n");
    EXPECT_FALSE(tree.exists("data/COMM.BIN"));
    EXPECT_EQ(remote_target_x, STAR_X);
    EXPECT_EQ(remote_target_y, STAR_Y);
    EXPECT_EQ(remote_target_z, STAR_Z);
    EXPECT_EQ(remote_target_kind, 1);
    EXPECT_EQ(vimana_active, 1);
    EXPECT_EQ(arrival_system_pending, 1);
    EXPECT_STREQ(goes_command_line, "_");
}

TEST_F(module_scenario, a_request_that_is_not_a_number_never_reaches_the_ship)
{
    const double before_x = remote_target_x, before_y = remote_target_y, before_z = remote_target_z;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const std::string& bytes : {request_bytes(nan, 0, 0), request_bytes(0, inf, 0), request_bytes(0, 0, 3e9)}) {
        tree.write("data/COMM.BIN", bytes);
        run(4);
        EXPECT_FALSE(tree.exists("data/COMM.BIN"));
        EXPECT_TRUE(std::isfinite(stardrifter_x) && std::isfinite(stardrifter_y) && std::isfinite(stardrifter_z));
        EXPECT_EQ(remote_target_x, before_x);
        EXPECT_EQ(remote_target_y, before_y);
        EXPECT_EQ(remote_target_z, before_z);
        EXPECT_EQ(vimana_active, 0);
    }
}

TEST_F(module_scenario, f1_shows_the_help_overlay_and_esc_closes_it)
{
    sit_in_the_seat();
    run(2);
    headless_extended_key(tick() + 1, SCAN_F1);
    run(2);
    ASSERT_EQ(help_overlay_shown, 1);
    ASSERT_FALSE(headless_captures().empty());
    const auto& shown = headless_captures().back().screen;
    // The black panel, inside the HUD's bands (drawn over it later in the
    // frame) and left of the heading band.
    EXPECT_EQ(shown[20 * 320 + 10], 0);
    EXPECT_EQ(shown[36 * 320 + 300], 72);  // the heading band
    EXPECT_EQ(shown[160 * 320 + 300], 112);  // the list area
    headless_key(tick() + 1, KEY_ESC);
    EXPECT_EQ(run(2), space_frame_result::next_frame);
    EXPECT_EQ(help_overlay_shown, 0);
}

TEST_F(module_scenario, a_star_key_leaves_a_captioned_picture_in_the_gallery)
{
    tree.write("data/supports.qxt", std::string(SUPPORT_PACK_BYTES, 'P'));
    sit_in_the_seat();
    run(2);
    keys_at(tick() + 1, "*");
    run(2);
    const std::string picture = tree.read("GALLERY/00000000.BMP");
    ASSERT_EQ(picture.size(), 65078u);
    EXPECT_EQ(snapshot_counter, 0);
    // Row 191 is stored 8 rows above the bottom row; its column 2 is the
    // caption band's left edge.
    EXPECT_EQ(static_cast<uint8_t>(picture[1078 + (199 - 191) * 320 + 2]), 127);
    keys_at(tick() + 1, "b");
    run(2);
    EXPECT_EQ(tree.read("GALLERY/00000001.BMP").size(), 65078u);
}

} // namespace
