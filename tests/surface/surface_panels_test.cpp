// The surface panels drawn over a known frame and compared with the boxes
// and lines of text they must hold; the moviemaker's deck probe, warnings
// and frame rate; recording a movie every third frame; a panorama during a
// recording.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "engine/saved_state.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "flight/snapshot.h"
#include "platform/headless.h"
#include "surface/surface_keys.h"
#include "surface/surface_weather.h"
#include "surface/surface_panels.h"
#include "surface/surface_pictures.h"
#include "picture_files.h"
#include "surface_mode_fixture.h"

namespace {

// Tests for the surface panels and the moviemaker. Each test paints the shared global frame with
// BACKGROUND, runs a panel drawer, key handler or capture step, and compares the result pixel by
// pixel with an expected_frame. That expected frame is built from boxes and from text rendered by
// the same small-text routine the panels use. The fixture resets the recording, deck, vision and
// flight globals before each test, because every test reads and writes them. The deck and
// recording tests also check which files exist in the temporary tree's MOVIES and GALLERY folders.
constexpr uint8_t BACKGROUND = 7;

// The frame a panel must leave: boxes given by their first and last rows
// and columns, then the texts drawn in 191.
struct expected_frame {
    // Starts as a whole frame of BACKGROUND, indexed y * 320 + x like the global frame.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(FRAME_BYTES, BACKGROUND);

    // Both corners are inclusive, so box(240, 180, 304, 186) fills 65 by 7 pixels. Returns itself
    // so boxes and texts chain in drawing order.
    expected_frame& box(int x0, int y0, int x1, int y1, uint8_t colour)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                pixels[static_cast<size_t>(y * 320 + x)] = colour;
        return *this;
    }
    // Text lands on whatever boxes were added before it, so the caller's order must match the
    // panel's own drawing order.
    expected_frame& text(int16_t x, int16_t y, const char* t)
    {
        // The global frame may already hold the panel output under test, so it is saved here and
        // restored below. Otherwise compare would read the expected pixels back.
        std::vector<uint8_t> saved(frame, frame + FRAME_BYTES);
        std::memcpy(frame, pixels.data(), FRAME_BYTES);
        draw_small_text(x, y, 0, t, 191);
        pixels.assign(frame, frame + FRAME_BYTES);
        std::memcpy(frame, saved.data(), FRAME_BYTES);
        return *this;
    }
};

// Fixture that also plants the support pack files in the tree before each test.
struct surface_panels_test : surface_fixture {
    void SetUp() override
    {
        surface_fixture::SetUp();
        plant_support_pack(tree);
        // Every pixel a panel leaves untouched must still be BACKGROUND for compare to pass.
        std::memset(frame, BACKGROUND, FRAME_BYTES);
        vision_filters = vision_filter_set{};
        movie_recording = movie_deck_state = movie_no_flash = 0;
        movie_deck = 1;
        movie_frame_number = movie_frame_count = movie_start_tick = 0;
        snapshot_counter = -1;
        frame_tick_mark = 0;
        jetpack_flight = 0;
        hopper_finder_mode = 0;
        // As a visit starts.
        surface_visit.capture_interval = 1;
    }

    // The first differing pixel, for the message.
    static std::string compare(const expected_frame& e)
    {
        // Returns an empty string on a full match, otherwise the first mismatch. For example,
        // index 3533 is reported as pixel (13, 11), since 11 * 320 + 13 = 3533.
        for (int i = 0; i < FRAME_BYTES; ++i)
            if (frame[i] != e.pixels[static_cast<size_t>(i)])
                return "pixel (" + std::to_string(i % 320) + ", " + std::to_string(i / 320) + ") is " +
                       std::to_string(frame[i]) + ", expected " + std::to_string(e.pixels[static_cast<size_t>(i)]);
        return "";
    }

    // Queues every key first and then runs surface_keys once, so a sequence like '+', '+', ENTER
    // is handled in a single pass.
    static void press(std::initializer_list<int> keys)
    {
        for (int k : keys) {
            // Codes of 0x100 and above stand for extended keys; 0x100 is removed before they are
            // queued.
            if (k >= 0x100)
                headless_extended_key(0, static_cast<uint8_t>(k - 0x100));
            else
                headless_key(0, static_cast<uint8_t>(k));
        }
        surface_keys();
    }
};

TEST_F(surface_panels_test, the_vision_panel_names_the_first_filter_on_and_the_brightness_step)
{
    struct row {
        vision_filter_set filters; // ocean, infrared, plant, ultra
        int16_t brightness;
        const char* name;
        const char* step;
    };
    // The name follows the first filter on in the order infrared, ultra, ocean, plant. The step is
    // brightness minus 63, right-aligned in three places: 113 gives " 50" and 13 gives "-50".
    const row rows[] = {
        {{0, 0, 0, 0}, 60, "NORMAL", " -3"},
        {{1, 1, 1, 1}, 63, "INFRARED", "  0"},
        {{1, 0, 1, 1}, 113, "ULTRACOLOUR", " 50"},
        {{1, 0, 1, 0}, 13, "OCEANVISION", "-50"},
        {{0, 0, 1, 0}, 64, "PLANTVISION", "  1"},
    };
    for (const row& r : rows) {
        std::memset(frame, BACKGROUND, FRAME_BYTES);
        vision_filters = r.filters;
        surface_brightness = r.brightness;
        draw_vision_panel();
        expected_frame e;
        e.box(240, 180, 304, 186, 72).text(241, 181, r.name).text(292, 181, r.step);
        EXPECT_EQ(compare(e), "") << r.name;
    }
}

TEST_F(surface_panels_test, the_data_panel_prints_speeds_heights_and_the_terrain_in_34_columns)
{
    // With observer_y at -2500 the panel shows 2.5 above sea level. Above-surface 3.0 is that
    // minus the -0.5 surface height.
    observer_speed = 123.5f;
    observer_key_sidestep = -20;
    cruise_speed = 90;
    observer_y = -2500;
    draw_surface_data_panel(500, 2);
    expected_frame walking;
    walking.box(13, 11, 152, 60, 72)
        .text(14, 12, "WALKING SPEED              123.500")
        .text(14, 19, "SLIDING SPEED              -20.000")
        .text(14, 30, "POSITION ABOVE SURFACE     3.00000")
        .text(14, 37, "POSITION ABOVE SEALEVEL    2.50000")
        .text(14, 45, "SURFACE HEIGHT             -0.5000")
        .text(14, 53, "TERRAIN TYPE                PLAINS");
    EXPECT_EQ(compare(walking), "");

    std::memset(frame, BACKGROUND, FRAME_BYTES);
    // Only the first two lines change in flight: the speed is called horizontal, and cruise_speed
    // replaces the sidestep.
    jetpack_flight = 1;
    draw_surface_data_panel(500, 2);
    expected_frame flying;
    flying.box(13, 11, 152, 60, 72)
        .text(14, 12, "HORIZONTAL SPEED           123.500")
        .text(14, 19, "HORIZONTAL INCREASE        90.0000")
        .text(14, 30, "POSITION ABOVE SURFACE     3.00000")
        .text(14, 37, "POSITION ABOVE SEALEVEL    2.50000")
        .text(14, 45, "SURFACE HEIGHT             -0.5000")
        .text(14, 53, "TERRAIN TYPE                PLAINS");
    EXPECT_EQ(compare(flying), "");
}

// The layout every moviemaker case shares: the body box, a separator row at 138 in colour 90, and
// three setting lines. The warning, title and start or stop line vary, so callers add them.
expected_frame moviemaker_frame(const char* deck, const char* interval, const char* flash)
{
    expected_frame e;
    e.box(13, 131, 174, 179, 72).box(13, 138, 174, 138, 90);
    e.text(14, 141, deck).text(14, 148, interval).text(14, 155, flash);
    return e;
}

TEST_F(surface_panels_test, the_moviemaker_warns_of_a_black_screen_and_an_existing_deck)
{
    // A new deck, every frame with the black flash.
    draw_moviemaker_panel(1, 0, 0, 0, 1);
    // State 1 marks a deck with no first frame. An interval of 1 with the flash on brings the
    // black-screen warning.
    EXPECT_EQ(movie_deck_state, 1);
    expected_frame e = moviemaker_frame("MOVIEDECK   1                 (CTRL +/-)",
                                        "CAPTURE EVERY   1 FRAMES           (+/-)",
                                        "BLACK FLASH WHEN SCREENCAPTURE       (F)");
    e.box(14, 161, 173, 167, 85).text(15, 162, "WARNING:").text(51, 162, "BLACK SCREEN!");
    e.text(14, 169, "START RECORDING                  (ENTER)").text(14, 132, "  KESTRO MOVIEMAKER");
    EXPECT_EQ(compare(e), "");
    // The probe only reads: nothing was made for the new deck.
    EXPECT_EQ(folder_listing(tree, "MOVIES"), "");

    // Deck 12 already has frames; every third frame, without the flash.
    std::filesystem::create_directories(tree.path("MOVIES/012"));
    // An existing first-frame file is enough to make the deck count as existing, which gives state
    // 2.
    tree.write("MOVIES/012/00000001.BMP", "old frame");
    movie_deck_state = 0;
    std::memset(frame, BACKGROUND, FRAME_BYTES);
    draw_moviemaker_panel(3, 1, 0, 0, 12);
    EXPECT_EQ(movie_deck_state, 2);
    expected_frame f = moviemaker_frame("MOVIEDECK  12                 (CTRL +/-)",
                                        "CAPTURE EVERY   3 FRAMES           (+/-)",
                                        "NO FLASH WHEN SCREENCAPTURE          (F)");
    f.box(14, 161, 173, 167, 85).text(15, 162, "WARNING:").text(106, 162, "MOVIEDECK EXISTS!");
    f.text(14, 169, "START RECORDING                  (ENTER)").text(14, 132, "  KESTRO MOVIEMAKER");
    EXPECT_EQ(compare(f), "");
    EXPECT_EQ(tree.read("MOVIES/012/00000001.BMP"), "old frame");

    // Ctrl + keypad + with the panel open moves to deck 13, and the panel
    // probes it: no warning left.
    movie_deck = 12;
    surface_visit.moviemaker_shown = 1;
    surface_visit.capture_interval = 3;
    movie_no_flash = 1;
    // Ctrl with keypad + raises the deck and clears the state to 0, so the next draw probes the
    // new deck again.
    press({0x100 + SCAN_CTRL_KP_PLUS});
    EXPECT_EQ(movie_deck, 13);
    EXPECT_EQ(movie_deck_state, 0);
    EXPECT_EQ(surface_brightness, 63);
    std::memset(frame, BACKGROUND, FRAME_BYTES);
    // The panel takes the interval, flash and deck from the globals set above, as its three lines
    // show.
    draw_surface_panels();
    EXPECT_EQ(movie_deck_state, 1);
    expected_frame g = moviemaker_frame("MOVIEDECK  13                 (CTRL +/-)",
                                        "CAPTURE EVERY   3 FRAMES           (+/-)",
                                        "NO FLASH WHEN SCREENCAPTURE          (F)");
    g.text(14, 169, "START RECORDING                  (ENTER)").text(14, 132, "  KESTRO MOVIEMAKER");
    EXPECT_EQ(compare(g), "");
}

// The first-frame path is made a FIFO and then a folder. Drawing the panel must return without
// blocking on either. Both count as missing, and neither may be removed or replaced.
TEST_F(surface_panels_test, a_fifo_or_folder_as_a_decks_first_frame_is_probed_without_a_wait)
{
    std::filesystem::create_directories(tree.path("MOVIES/012"));
    const std::string path = tree.path("MOVIES/012/00000001.BMP");
    for (bool fifo : {true, false}) {
        const char* what = fifo ? "a FIFO" : "a folder";
        ASSERT_TRUE(make_fifo_or_folder(path, fifo)) << what;
        movie_deck_state = 0;
        EXPECT_FALSE(held_by_fifo(path, [] { draw_moviemaker_panel(3, 1, 0, 0, 12); })) << what;
        // Read as missing: the deck counts as new.
        EXPECT_EQ(movie_deck_state, 1) << what;
        EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what;
        ASSERT_TRUE(remove_fifo_or_folder(path, fifo));
    }
}

TEST_F(surface_panels_test, while_recording_the_moviemaker_shows_the_frame_rate_once_a_second_has_passed)
{
    movie_recording = 1;
    movie_deck_state = 1;
    // 17 ticks after the start tick of 100 is under a second at 18 ticks a second, so no rate is
    // shown yet.
    frame_tick_mark = 100 + 17;
    draw_moviemaker_panel(2, 1, 100, 40, 1);
    expected_frame e = moviemaker_frame("MOVIEDECK   1                 (CTRL +/-)",
                                        "CAPTURE EVERY   2 FRAMES           (+/-)",
                                        "NO FLASH WHEN SCREENCAPTURE          (F)");
    // The box in colour 82 behind the title appears only while recording, and the last line offers
    // STOP.
    e.box(15, 132, 129, 136, 82).text(14, 169, "STOP RECORDING                   (ENTER)");
    expected_frame early = e;
    early.text(14, 132, "  KESTRO MOVIEMAKER");
    EXPECT_EQ(compare(early), "");

    // 72 ticks are 4 seconds: 40 frames make 10 a second.
    frame_tick_mark = 100 + 72;
    std::memset(frame, BACKGROUND, FRAME_BYTES);
    draw_moviemaker_panel(2, 1, 100, 40, 1);
    // Once the rate shows, a bar at column 131 in colour 90 divides it from the title.
    e.box(131, 131, 131, 137, 90).text(133, 132, "FPS: 10.00").text(14, 132, "  KESTRO MOVIEMAKER");
    EXPECT_EQ(compare(e), "");
}

TEST_F(surface_panels_test, the_panels_come_after_the_help)
{
    surface_visit.help_shown = surface_visit.data_panel_shown = 1;
    surface_visit.moviemaker_shown = surface_visit.vision_panel_shown = 1;
    draw_surface_panels();
    // The help is drawn first, and each panel then covers it; the sampled pixels are the corners
    // of each box.
    EXPECT_EQ(frame[6 * 320 + 6], 0);          // the help's black
    EXPECT_EQ(frame[11 * 320 + 13], 72);       // the data panel over it
    EXPECT_EQ(frame[179 * 320 + 174], 72);     // the moviemaker
    EXPECT_EQ(frame[186 * 320 + 304], 72);     // the vision panel
    EXPECT_EQ(frame[197 * 320 + 2], BACKGROUND);
}

TEST_F(surface_panels_test, a_recording_every_third_frame_numbers_its_frames_in_the_deck)
{
    surface_visit.moviemaker_shown = 1;
    draw_surface_panels();
    // Two presses of '+' raise the interval from 1 to 3. ENTER starts recording and closes the
    // panel in the same pass.
    press({'+', '+', KEY_ENTER});
    ASSERT_EQ(movie_recording, 1);
    EXPECT_EQ(surface_visit.capture_interval, 3);
    EXPECT_EQ(surface_visit.moviemaker_shown, 0);
    // The first step writes frame 1. Steps 4 and 7 write frames 2 and 3, and the steps between
    // write nothing.
    const char* after[] = {"00000001.BMP ",
                           "00000001.BMP ",
                           "00000001.BMP ",
                           "00000001.BMP 00000002.BMP ",
                           "00000001.BMP 00000002.BMP ",
                           "00000001.BMP 00000002.BMP ",
                           "00000001.BMP 00000002.BMP 00000003.BMP "};
    for (const char* listing : after) {
        movie_capture_step();
        ASSERT_TRUE(tree.exists("MOVIES/001"));
        EXPECT_EQ(folder_listing(tree, "MOVIES/001"), listing);
    }
    // 65078 bytes is a 320 by 200 8-bit BMP: 64000 pixel bytes plus 54 bytes of headers and a
    // 1024-byte palette.
    EXPECT_EQ(tree.read("MOVIES/001/00000003.BMP").size(), 65078u);
    EXPECT_EQ(movie_frame_count, 3);
    press({KEY_ENTER});
    EXPECT_EQ(movie_recording, 0);
    // After ENTER stops the recording, six more steps add no frame, and no picture goes to
    // GALLERY.
    for (int k = 0; k < 6; ++k)
        movie_capture_step();
    EXPECT_EQ(folder_listing(tree, "MOVIES/001"), "00000001.BMP 00000002.BMP 00000003.BMP ");
    EXPECT_EQ(folder_listing(tree, "GALLERY"), "");
}

TEST_F(surface_panels_test, a_panorama_during_a_recording_completes_and_the_movie_frame_follows)
{
    movie_recording = 1;
    movie_deck_state = 1;
    surface_visit.capture_interval = 1;
    hopper_finder_mode = 1;
    // '/' starts a panorama while recording. During its steps hopper_finder_mode reads -1 and the
    // movie frame is held back.
    press({'/'});
    for (int k = 0; k < 2; ++k) {
        surface_pictures_step();
        movie_capture_step();
        EXPECT_FALSE(tree.exists("MOVIES/001/00000001.BMP")) << "frame " << k + 1;
        EXPECT_EQ(hopper_finder_mode, -1);
    }
    // On the third step the panorama ends: wide_step returns to 0, the mode returns to 1, and the
    // pending movie frame is written after the gallery picture.
    surface_pictures_step();
    movie_capture_step();
    EXPECT_EQ(surface_visit.wide_step, 0);
    EXPECT_EQ(hopper_finder_mode, 1);
    EXPECT_EQ(tree.read("GALLERY/00000000.BMP").size(), 184278u);
    EXPECT_EQ(tree.read("MOVIES/001/00000001.BMP").size(), 65078u);
    EXPECT_EQ(folder_listing(tree, "GALLERY"), "00000000.BMP ");
}

} // namespace
