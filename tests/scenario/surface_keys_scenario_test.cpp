// The surface keys inside the frame loop: a panel shown by its key appears
// in the presented frame, a wide panorama is shot over three frames and
// stitched with the view back where it was, and a recording started from
// the moviemaker takes a frame every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/saved_state.h"
#include "engine/video.h"
#include "flight/snapshot.h"
#include "galaxy/game_clock.h"
#include "platform/headless.h"
#include "surface/surface_keys.h"
#include "surface/surface_mode_fixture.h"
#include "surface/picture_files.h"

namespace {

struct surface_keys_scenario : surface_fixture {
    void SetUp() override
    {
        surface_fixture::SetUp();
        plant_support_pack(tree);
        std::memset(palette_shadow, 63, sizeof palette_shadow);
        clock_calls_this_second = clock_calls_last_second = 1;
        clock_last_second = 0;
        update_game_time();
        moving_sun = 0;
        pod_parked = 0;
        // The pod that falls and parks within a few seconds.
        flying_lander = 0;
        snapshot_counter = -1;
        movie_recording = movie_no_flash = 0;
        movie_deck = 1;
        movie_deck_state = 0;
        movie_frame_number = movie_frame_count = 0;
        hopper_finder_mode = 0;
        degrassify = 0;
    }

    // Lands and runs frames until the pod has parked and the fade-in is over.
    void land()
    {
        begin_surface_visit();
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        for (int k = 0; k < 300 && !(pod_parked && surface_visit.fade_level == 67); ++k)
            surface_frame();
        ASSERT_EQ(pod_parked, 1);
    }

    // A key read at the end of the next frame.
    static void key_next_frame(uint8_t code) { headless_key(plat_tick_count() + 1, code); }
    static void extended_next_frame(uint8_t scan) { headless_extended_key(plat_tick_count() + 1, scan); }

    static void frames(int n)
    {
        for (int k = 0; k < n; ++k)
            surface_frame();
    }
};

TEST_F(surface_keys_scenario, f2_shows_the_data_panel_in_the_presented_frame)
{
    land();
    EXPECT_NE(video_memory[60 * 320 + 152], 72);
    extended_next_frame(SCAN_F1 + 1);
    frames(3);
    EXPECT_EQ(surface_visit.data_panel_shown, 1);
    // The box's last pixel, past the end of its text.
    EXPECT_EQ(video_memory[60 * 320 + 152], 72);
}

TEST_F(surface_keys_scenario, a_panorama_is_stitched_and_the_view_turns_back)
{
    land();
    observer_yaw_rate = 0;
    const float yaw = observer_yaw;
    key_next_frame('/');
    frames(6);
    EXPECT_EQ(surface_visit.wide_step, 0);
    EXPECT_NEAR(std::remainder(observer_yaw - yaw, 360.0f), 0, 1e-3);
    EXPECT_EQ(folder_listing(tree, "GALLERY"), "00000000.BMP ");
    const std::string picture = tree.read("GALLERY/00000000.BMP");
    ASSERT_EQ(picture.size(), 184278u);
    EXPECT_EQ(le32_at(picture, 18), 916u);
    EXPECT_EQ(hopper_finder_mode, 0);
}

TEST_F(surface_keys_scenario, recording_from_the_moviemaker_takes_a_frame_every_frame)
{
    land();
    extended_next_frame(SCAN_F1 + 2);
    frames(2);
    ASSERT_EQ(surface_visit.moviemaker_shown, 1);
    EXPECT_EQ(movie_deck_state, 1);
    key_next_frame('f');
    key_next_frame(KEY_ENTER);
    frames(1);
    ASSERT_EQ(movie_recording, 1);
    EXPECT_EQ(movie_no_flash, 1);
    EXPECT_EQ(surface_visit.moviemaker_shown, 0);
    frames(4);
    EXPECT_EQ(folder_listing(tree, "MOVIES/001"), "00000001.BMP 00000002.BMP 00000003.BMP 00000004.BMP ");
    // The frame that reads Enter has taken its picture before the keys.
    key_next_frame(KEY_ENTER);
    frames(3);
    EXPECT_EQ(movie_recording, 0);
    EXPECT_EQ(folder_listing(tree, "MOVIES/001"),
              "00000001.BMP 00000002.BMP 00000003.BMP 00000004.BMP 00000005.BMP ");
}

} // namespace
