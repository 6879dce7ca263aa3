// The cockpit HUD against frames drawn by hand from its description: bands,
// bar, corner lamps, both text lines, the compass tape; the markers' pixels
// and the 3D frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/small_text.h"
#include "flight/cockpit_hud.h"
#include "flight/main_loop.h"
#include "flight/onboard_display.h"
#include "flight/keyboard.h"
#include "flight/console.h"
#include "flight_fixture.h"

namespace {

struct cockpit_hud_fixture : flight_fixture {
    std::vector<uint8_t> expected = std::vector<uint8_t>(FRAME_BYTES, 0);

    void SetUp() override
    {
        flight_fixture::SetUp();
        fill_frame(0);
        brightness = 16;
        temperature_units = 0;
        hud_corner_signal = hud_corner_blink = hud_corner_phase = 0;
        hud_corner_counter = 0;
        hud_gravity = hud_gravity_target = 1;
        hud_temperature = hud_temperature_target = 22;
        hud_pressure = hud_pressure_target = 1;
        hud_pulse = hud_pulse_target = 118;
        epoc = 6011;
        game_time = 1234567890;
        on_roof = 0;
        roof_hud_hidden = 0;
        active_menu = 4;
        std::memset(menu_item_labels, ' ', 4 * 27);
    }

    void expect_pixel(int x, int y, uint8_t v) { expected[y * FRAME_WIDTH + x] = v; }
    void expect_rect(int x, int y, int w, int h, uint8_t v)
    {
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c)
                expect_pixel(c, r, v);
    }

    // Bands and bar as the HUD lays them out, one pixel line at a time.
    void expect_bands(int b, int bar_y)
    {
        for (int i = 0; i < 4; ++i)
            expect_rect(10, bar_y + 9 - i, 300, 1, static_cast<uint8_t>(b + 54 + 3 * i));
        for (int i = 0; i < 10; ++i) {
            const auto c = static_cast<uint8_t>(b + 64 - i);
            expect_rect(0, 9 - i, 320, 1, c);
            expect_rect(0, 190 + i, 320, 1, c);
            expect_rect(9 - i, 10, 1, 180, c);
            expect_rect(310 + i, 10, 1, 180, c);
        }
    }

    void expect_corners(uint8_t colour, bool large)
    {
        const int small_at[4][2] = {{9, 9}, {308, 9}, {9, 188}, {308, 188}};
        const int large_at[4][2] = {{9, 9}, {307, 9}, {9, 187}, {307, 187}};
        for (int k = 0; k < 4; ++k) {
            if (large)
                expect_rect(large_at[k][0], large_at[k][1], 5, 5, colour);
            else
                expect_rect(small_at[k][0], small_at[k][1], 4, 4, colour);
            blur_disc(expected.data(), small_at[k][0], small_at[k][1], 5, 1);
        }
    }

    void expect_text(int x, int y, const std::string& text, int limit = 0)
    {
        uint8_t* saved = frame;
        // draw_small_text writes into the frame; borrow it for the expected
        // picture.
        std::vector<uint8_t> actual(frame, frame + FRAME_BYTES);
        std::memcpy(frame, expected.data(), FRAME_BYTES);
        draw_small_text(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(limit), text.c_str(),
                        191);
        std::memcpy(expected.data(), frame, FRAME_BYTES);
        std::memcpy(saved, actual.data(), FRAME_BYTES);
    }

    // A whole space HUD at the default state: bands, small corners in the
    // given colour, the two lines.
    void expect_space_hud(int b, uint8_t corner, bool large, const std::string& top, const std::string& bottom)
    {
        expect_bands(b, 180);
        expect_corners(corner, large);
        expect_text(2, 2, top);
        expect_text(2, 192, bottom);
    }

    int frame_differences() const
    {
        int n = 0;
        for (int k = 0; k < FRAME_BYTES; ++k)
            n += frame[k] != expected[k];
        return n;
    }
};

const std::string MENU_OFF_LINE = "EPOC 6011 & 1234.567.890 & 1\\FLIGHTCTR 2\\DEVICES 3\\PREFS 4\\SCREEN OFF 5\\EXTENDED";
const std::string DEFAULT_BOTTOM =
    "GRAVITY 1.000 FG & TEMPERATURE +22.0@C & PRESSURE 1.000 ATM & PULSE 118 PPS";

TEST_F(cockpit_hud_fixture, default_space_hud_matches_the_frame_drawn_by_hand)
{
    draw_hud(0, 180);
    // Brightness 16: corners min(127, 3 x 16 + 64) = 112, small.
    expect_space_hud(16, 112, false, MENU_OFF_LINE, DEFAULT_BOTTOM);
    EXPECT_EQ(frame_differences(), 0);
    // Spot values of the bands away from text and corners.
    EXPECT_EQ(pixel(100, 9), 80);
    EXPECT_EQ(pixel(100, 0), 71);
    EXPECT_EQ(pixel(0, 100), 71);
    EXPECT_EQ(pixel(9, 100), 80);
    EXPECT_EQ(pixel(310, 100), 80);
    EXPECT_EQ(pixel(319, 100), 71);
    EXPECT_EQ(pixel(100, 189), 70);
    EXPECT_EQ(pixel(100, 186), 79);
    EXPECT_EQ(pixel(100, 199), 71);
}

TEST_F(cockpit_hud_fixture, corner_colour_follows_brightness_and_signal)
{
    struct row {
        uint8_t brightness;
        uint8_t signal;
        uint8_t colour;
        bool large;
    };
    const row rows[] = {
        {16, 0, 112, false}, {20, 0, 124, false}, {21, 0, 127, false}, {63, 0, 127, false},
        {16, 1, 96, true},   {15, 1, 127, true},  {10, 1, 127, true},  {40, 1, 96, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "brightness " << int(r.brightness) << " signal " << int(r.signal));
        fill_frame(0);
        expected.assign(FRAME_BYTES, 0);
        brightness = r.brightness;
        hud_corner_signal = r.signal;
        hud_corner_blink = 0;
        draw_hud(0, 180);
        expect_space_hud(r.brightness, r.colour, r.large, MENU_OFF_LINE, DEFAULT_BOTTOM);
        EXPECT_EQ(frame_differences(), 0);
        // Without blink the signal lights for one call only.
        EXPECT_EQ(hud_corner_signal, 0);
    }
}

TEST_F(cockpit_hud_fixture, blinking_lamps_alternate_every_ten_calls_until_cleared)
{
    hud_corner_signal = 1;
    hud_corner_blink = 1;
    for (int call = 1; call <= 25; ++call) {
        SCOPED_TRACE(call);
        fill_frame(0);
        expected.assign(FRAME_BYTES, 0);
        draw_hud(0, 180);
        // The phase turns on the 10th and the 20th call; the lamps are large
        // from the 10th to the 19th.
        const bool large = call >= 10 && call < 20;
        EXPECT_EQ(hud_corner_phase, large ? 1 : 0);
        expect_space_hud(16, 96, large, MENU_OFF_LINE, DEFAULT_BOTTOM);
        EXPECT_EQ(frame_differences(), 0);
    }
    EXPECT_EQ(hud_corner_signal, 1);
}

TEST_F(cockpit_hud_fixture, readings_glide_toward_their_targets_at_their_rates)
{
    hud_gravity = 0;
    hud_gravity_target = 1;
    hud_temperature_target = 42;
    hud_pressure_target = 0;
    hud_pulse_target = 218;
    draw_hud(0, 180);
    // A quarter, a twentieth, a fiftieth and a hundredth of the way.
    EXPECT_EQ(hud_gravity, 0.25f);
    EXPECT_EQ(hud_temperature, 23.0f);
    EXPECT_EQ(hud_pressure, 0.98f);
    EXPECT_EQ(hud_pulse, 119.0f);
    expect_space_hud(16, 112, false, MENU_OFF_LINE,
                     "GRAVITY 0.250 FG & TEMPERATURE +23.0@C & PRESSURE 0.980 ATM & PULSE 119 PPS");
    EXPECT_EQ(frame_differences(), 0);
}

TEST_F(cockpit_hud_fixture, temperature_shows_in_the_chosen_units)
{
    struct row {
        uint8_t units;
        float celsius;
        const char* shown;
    };
    const row rows[] = {
        {0, 25.0f, "+25.0@C"},
        {0, -40.5f, "-40.5@C"},
        // 26.85 as a float lies just above 26.85: 300.0000004 K.
        {1, 26.85f, "+300.0@K"},
        {1, -273.0f, "+0.1@K"},
        {2, 25.0f, "+77.0@F"},
        {2, -40.0f, "-40.0@F"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.shown);
        fill_frame(0);
        expected.assign(FRAME_BYTES, 0);
        temperature_units = r.units;
        hud_temperature = hud_temperature_target = r.celsius;
        draw_hud(0, 180);
        const std::string bottom =
            std::string("GRAVITY 1.000 FG & TEMPERATURE ") + r.shown + " & PRESSURE 1.000 ATM & PULSE 118 PPS";
        EXPECT_EQ(std::string(text_line), bottom);
        expect_space_hud(16, 112, false, MENU_OFF_LINE, bottom);
        EXPECT_EQ(frame_differences(), 0);
    }
}

TEST_F(cockpit_hud_fixture, top_line_shows_menu_keys_or_only_the_time_on_the_hidden_roof)
{
    const char* labels[4] = {"Fly to remote target", "find local", "ABCDEFGHIJKLMN", "x"};
    for (int n = 0; n < 4; ++n)
        std::memcpy(menu_item_labels + 27 * n, labels[n], std::strlen(labels[n]));
    active_menu = 1;
    draw_hud(0, 180);
    // Digits 6..9, a backslash, ten characters of each label, upper case.
    const std::string menu = "6\\FLY TO REM 7\\FIND LOCAL 8\\ABCDEFGHIJ 9\\X         ";
    ASSERT_EQ(menu.size(), 51u);
    expect_space_hud(16, 112, false, "EPOC 6011 & 1234.567.890 & " + menu, DEFAULT_BOTTOM);
    EXPECT_EQ(frame_differences(), 0);

    on_roof = 1;
    roof_hud_hidden = 1;
    fill_frame(0);
    expected.assign(FRAME_BYTES, 0);
    draw_hud(0, 180);
    expect_space_hud(16, 112, false, "EPOC 6011 & 1234.567.890", DEFAULT_BOTTOM);
    EXPECT_EQ(frame_differences(), 0);
}

TEST_F(cockpit_hud_fixture, game_time_is_split_into_triads_without_padding)
{
    struct row {
        double time;
        const char* shown;
    };
    const row rows[] = {{1234567890, "EPOC 6011 & 1234.567.890"},
                        {5000007.9, "EPOC 6011 & 5.0.7"},
                        {999, "EPOC 6011 & 0.0.999"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.shown);
        fill_frame(0);
        expected.assign(FRAME_BYTES, 0);
        game_time = r.time;
        on_roof = 1;
        roof_hud_hidden = 1;
        draw_hud(0, 180);
        expect_space_hud(16, 112, false, r.shown, DEFAULT_BOTTOM);
        EXPECT_EQ(frame_differences(), 0);
    }
}

TEST_F(cockpit_hud_fixture, readings_far_out_of_range_are_cut_at_80_characters)
{
    on_roof = 1;
    hud_temperature = hud_temperature_target = 1.5e7f;
    hud_gravity = hud_gravity_target = 1e20f;
    hud_pulse = hud_pulse_target = 1e30f;
    hud_pressure = hud_pressure_target = -1e25f;
    draw_hud(1, 180);
    EXPECT_EQ(std::strlen(text_line), 80u);
    EXPECT_EQ(std::string(text_line).substr(0, 30), "GRAVITY 100000002004087734272.");
    // Row 197 and everything under the text line but its first two columns
    // (where the last glyph may touch) keep the band.
    for (int x = 2; x < FRAME_WIDTH; ++x)
        EXPECT_EQ(pixel(x, 197), 16 + 64 - 7) << x;
}

TEST_F(cockpit_hud_fixture, surface_top_line_has_the_square_the_cell_and_the_compass)
{
    landing_longitude = 123;
    landing_latitude = 60;
    observer_x = 1638400 + 16384 * 2.5f;
    observer_z = 100;
    observer_yaw = 180;
    draw_hud(1, 150);
    // Cell: floor(1679360 / 16384) - 100 = 2; floor(100 / 16384) - 100 = -100.
    expect_bands(16, 150);
    expect_corners(112, false);
    expect_rect(254, 1, 5, 7, 64);
    expect_pixel(256, 8, 127);
    // 180 - 180 = 0: p = trunc(-54) + 158 = 104, so the tape starts at
    // character 26 drawn from x 200.
    expect_text(200, 2, std::string(compass_tape).substr(26, 28));
    expect_text(2, 2, "EPOC 6011 & 1234.567.890 & SQC 123.60:2.-100");
    expect_text(2, 192, DEFAULT_BOTTOM);
    EXPECT_EQ(frame_differences(), 0);
}

TEST_F(cockpit_hud_fixture, compass_tape_scrolls_by_single_pixels_and_never_leaves_the_tape)
{
    struct row {
        float yaw;
        int x;
        int first;
    };
    const row rows[] = {
        {180, 200, 26},                        // a = 0: p = 104
        {-180, 198, 26},                       // a = 360: p = 106
        {60, 200, 0},                          // a = 120: -0.67 truncates to 0
        {60.75f, 199, 39},                     // a = 119.25: p = -1 + 158 = 157
        {0, 200 - 2, 6},                       // a = 180: p = 26
        {-179.0f, 200 - 1, 26},                // a = 359: trunc(105.56) = 105
        {std::nanf(""), 200, 26},              // not a number: heading 0
        {180 + 360 * 1000.0f, 200, 26},        // many turns off: the same heading
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.yaw);
        fill_frame(0);
        expected.assign(FRAME_BYTES, 0);
        observer_yaw = r.yaw;
        observer_x = observer_z = 1638400;
        landing_longitude = 1;
        landing_latitude = 2;
        draw_hud(1, 180);
        expect_bands(16, 180);
        expect_corners(112, false);
        expect_rect(254, 1, 5, 7, 64);
        expect_pixel(256, 8, 127);
        expect_text(r.x, 2, std::string(compass_tape).substr(static_cast<size_t>(r.first), 28));
        expect_text(2, 2, "EPOC 6011 & 1234.567.890 & SQC 1.2:0.0");
        expect_text(2, 192, DEFAULT_BOTTOM);
        EXPECT_EQ(frame_differences(), 0);
    }
    // Far-off headings still draw 28 characters from within the tape.
    for (float yaw : {1e30f, -1e30f, 3.4e38f, -7.77e7f}) {
        observer_yaw = yaw;
        draw_hud(1, 180);
    }
}

// ---- Markers ----

struct marker_fixture : flight_fixture {
    void SetUp() override
    {
        flight_fixture::SetUp();
        put_ship(1000, 2000, 3000);
        fill_frame(0);
    }
    // The lit pixels of the frame as offsets from (158, 98).
    std::vector<std::pair<int, int>> lit(uint8_t colour) const
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            for (int x = 0; x < FRAME_WIDTH; ++x)
                if (frame[y * FRAME_WIDTH + x] != 0) {
                    EXPECT_EQ(frame[y * FRAME_WIDTH + x], colour);
                    out.emplace_back(x - 158, y - 98);
                }
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::pair<int, int>> sorted(std::vector<std::pair<int, int>> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
    // A glyph's shape wherever it landed: offsets from its first pixel in
    // row order. (A view straight along an axis can put the centre a hair
    // off the pixel grid.)
    static std::vector<std::pair<int, int>> shape(std::vector<std::pair<int, int>> v)
    {
        std::sort(v.begin(), v.end(), [](auto a, auto b) { return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first); });
        const auto first = v.empty() ? std::make_pair(0, 0) : v.front();
        for (auto& p : v)
            p = {p.first - first.first, p.second - first.second};
        return v;
    }
};

TEST_F(marker_fixture, target_bracket_is_sixteen_pixels_on_the_diagonals)
{
    draw_target_bracket(1000, 2000, 4000);
    std::vector<std::pair<int, int>> want;
    for (int k = 4; k <= 7; ++k)
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                want.emplace_back(sx * k, sy * k);
    EXPECT_EQ(lit(126), sorted(want));
}

TEST_F(marker_fixture, points_behind_near_or_on_the_bounds_draw_nothing)
{
    // Depth 1 and less, behind, and the screen-edge bounds themselves: with
    // depth 210 the offsets are the world offsets (projection 210).
    const double cases[][3] = {
        {0, 0, 1}, {0, 0, 0.5}, {0, 0, -1000}, {152, 0, 210}, {-148, 0, 210}, {0, 92, 210}, {0, -88, 210},
    };
    for (const auto& c : cases) {
        draw_target_bracket(1000 + c[0], 2000 + c[1], 3000 + c[2]);
        EXPECT_EQ(pixels_other_than(0), 0) << c[0] << " " << c[1] << " " << c[2];
    }
    // One pixel inside each bound is drawn.
    const double inside[][3] = {{151, 0, 210}, {-147, 0, 210}, {0, 91, 210}, {0, -87, 210}, {0, 0, 1.01}};
    for (const auto& c : inside) {
        fill_frame(0);
        draw_target_bracket(1000 + c[0], 2000 + c[1], 3000 + c[2]);
        EXPECT_EQ(pixels_other_than(0), 16) << c[0] << " " << c[1] << " " << c[2];
    }
}

TEST_F(marker_fixture, centre_pointer_circles_the_origin_and_marks_the_way_out)
{
    // Ship on the -z axis looking +z: the origin lies ahead, the way out
    // behind.
    put_ship(0, 0, -1000);
    draw_centre_pointer();
    EXPECT_EQ(lit(120), sorted({{0, 0}, {2, 0}, {-2, 0}, {-1, 2}, {0, 2}, {1, 2}, {-1, -2}, {0, -2}, {1, -2},
                                {2, 1}, {2, -1}, {-2, 1}, {-2, -1}}));
    fill_frame(0);
    put_ship(0, 0, 1000);
    draw_centre_pointer();
    EXPECT_EQ(lit(120), sorted({{1, 0}, {-1, 0}, {0, 1}, {0, -1}}));
}

TEST_F(marker_fixture, axis_pointers_draw_their_letters_ahead_and_behind)
{
    // Looking +z the large Z stands ahead.
    draw_z_axis_pointer();
    EXPECT_EQ(lit(120), sorted({{0, 0}, {1, -1}, {-1, 1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {-1, 2}, {0, 2},
                                {1, 2}, {2, 2}}));
    // Looking -z: the small Z.
    fill_frame(0);
    camera_yaw = 180;
    update_camera_trig();
    draw_z_axis_pointer();
    EXPECT_EQ(lit(120), sorted({{0, 0}, {-1, -1}, {0, -1}, {0, 1}, {1, 1}}));
    // Yaw -90 looks along +x: the large X; 90 along -x: the small X.
    fill_frame(0);
    camera_yaw = -90;
    update_camera_trig();
    draw_x_axis_pointer();
    EXPECT_EQ(shape(lit(120)), shape({{0, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2}}));
    fill_frame(0);
    camera_yaw = 90;
    update_camera_trig();
    draw_x_axis_pointer();
    EXPECT_EQ(shape(lit(120)), shape({{0, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}}));
    // Pitch -90 looks up (-y): the large Y; 90 down: the small Y.
    fill_frame(0);
    camera_yaw = 0;
    camera_pitch = -90;
    update_camera_trig();
    draw_y_axis_pointer();
    EXPECT_EQ(shape(lit(120)), shape({{0, 0}, {-1, -1}, {-2, -2}, {1, -1}, {2, -2}, {0, 1}, {0, 2}}));
    fill_frame(0);
    camera_pitch = 90;
    update_camera_trig();
    draw_y_axis_pointer();
    EXPECT_EQ(shape(lit(120)), shape({{0, 0}, {-1, -1}, {1, -1}, {0, 1}}));
}

TEST_F(marker_fixture, frame_of_four_bars_restores_camera_and_fill_mode)
{
    camera_x = 0;
    camera_y = 0;
    camera_z = -500;
    camera_yaw = camera_pitch = 0;
    update_camera_trig();
    push_fill_mode(1);
    set_fill_mode(3);
    // Bars of thickness 5 round a 200 x 100 box centred at (40, 20): on
    // screen 210 / 500 = 0.42 per unit round (158 + 16.8, 100 + 8.4).
    draw_3d_frame(40, 20, 100, 50, 5, 63);
    EXPECT_EQ(camera_x, 0);
    EXPECT_EQ(camera_y, 0);
    EXPECT_EQ(camera_z, -500);
    EXPECT_EQ(fill_mode, 3);
    auto lit_at = [](double wx, double wy) {
        return frame[static_cast<int>(std::lround(100 + wy * 0.42)) * FRAME_WIDTH +
                     static_cast<int>(std::lround(158 + wx * 0.42))] != 0;
    };
    EXPECT_TRUE(lit_at(40, 20 - 50));    // top bar
    EXPECT_TRUE(lit_at(40, 20 + 50));    // bottom bar
    EXPECT_TRUE(lit_at(40 - 100, 20));   // left bar
    EXPECT_TRUE(lit_at(40 + 100, 20));   // right bar
    EXPECT_FALSE(lit_at(40, 20));        // inside
    EXPECT_FALSE(lit_at(40, 20 - 70));   // outside the top bar
    EXPECT_FALSE(lit_at(40 + 120, 20));  // outside the right bar
    pop_fill_mode();
}

} // namespace
