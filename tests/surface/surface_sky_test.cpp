// The sky over the surface: where the sky cells read and land, the clamp
// before the sky map, the lightning's negative sky and palette flash, and
// which of the stars and the suns show through how much cloud.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <vector>

#include "engine/camera.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "flight/celestial.h"
#include "flight/space_view.h"
#include "sky_water_fixture.h"
#include "surface/surface_sky.h"
#include "surface/surface_water.h"

namespace {

struct surface_sky : sky_water_fixture {};

TEST_F(surface_sky, the_sky_cells_start_from_the_view_angles)
{
    // start = 360 trunc(pitch + 51) - (trunc(yaw) rem 360);
    // offset = (trunc(5 yaw) rem 5) - 320 (trunc(4 (pitch + 180)) rem 4)
    //          - 4 - 320 trunc(yaw / 72) - 639, kept in 16 bits.
    struct {
        float pitch, yaw;
        int32_t start;
        int32_t offset;
    } cases[] = {
        {0, 0, 18360, -643},
        // 61 rows, 100 columns back; 503 rem 5 = 3, 761 rem 4 = 1, 1 x 72.
        {10.3f, 100.7f, 21860, 3 - 320 - 4 - 320 - 639},
        // The lowest pitch: 3 rows before the horizon row, and further back
        // by the yaw; -900 rem 5 = 0, 502 rem 4 = 2, trunc(-2.5) = -2.
        {-54.3f, -180, -900, -640 - 4 + 640 - 639},
        {-54.3f, 180, -1260, -640 - 4 - 640 - 639},
        // The highest pitch and the farthest start; -899 rem 5 = -4.
        {52.9f, -179.9f, 37259, -4 - 960 - 4 + 640 - 639},
        // Just below the horizon row the start is already negative.
        {-51.5f, 10, -10, -4 - 320 * 2 - 639 + 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sky_source_start(c.pitch, c.yaw), c.start) << c.pitch << " " << c.yaw;
        EXPECT_EQ(sky_frame_offset(c.pitch, c.yaw), static_cast<uint16_t>(c.offset)) << c.pitch << " " << c.yaw;
    }
}

TEST_F(surface_sky, a_view_below_the_sky_map_reads_row_zero_and_stays_in_the_frame)
{
    // Row 0 carries its column, the rest of the map a value of its own, and
    // whatever lies just before and behind the map is junk that must never
    // show.
    for (int k = 0; k < 360; ++k)
        aux_map[k] = static_cast<uint8_t>(k % 50);
    std::memset(aux_map + 360, 60, 64800 - 360);
    std::memset(aux_map - 4, 0xEE, 4);
    std::memset(aux_map + 64800, 0xEE, 16);
    std::memset(frame_buffer + 64000, 0x77, 1540);
    for (float yaw : {-180.0f, 180.0f}) {
        std::memset(frame_buffer, 1, 64000);
        const int32_t start = sky_source_start(-54.3f, yaw);
        ASSERT_LT(start, 0);
        paint_sky(start, sky_frame_offset(-54.3f, yaw));
        for (int k = 0; k < 1540; ++k)
            ASSERT_EQ(frame_buffer[64000 + k], 0x77) << k;
        for (int k = 0; k < 64000; ++k)
            ASSERT_NE(frame_buffer[k], 0xEE) << yaw << " " << k;
        // Re-painted at the level offset, the cells show what they read:
        // before the map, row 0 in the same column.
        std::memset(frame_buffer, 1, 64000);
        paint_sky(start, static_cast<uint16_t>(-643));
        for (int r = 0; r < 47; ++r)
            for (int c = 0; c < 64; ++c) {
                const int32_t at = start + 360 * r + c;
                const uint8_t expected = at < 360 ? static_cast<uint8_t>((((at % 360) + 360) % 360) % 50) : 60;
                ASSERT_EQ(sky_cell_pixel(r, c), expected) << yaw << " " << r << " " << c;
            }
    }
}

TEST_F(surface_sky, from_a_start_inside_the_map_the_cells_show_the_map)
{
    for (int k = 0; k < 64800; ++k)
        aux_map[k] = static_cast<uint8_t>((k * 7) % 61);
    paint_sky(sky_source_start(0, 0), sky_frame_offset(0, 0));
    for (int r = 0; r < 47; r += 5)
        for (int c = 0; c < 64; c += 7)
            EXPECT_EQ(sky_cell_pixel(r, c), static_cast<uint8_t>(((18360 + 360 * r + c) * 7) % 61)) << r << " " << c;
}

// The palette a strike leaves: each entry of the palette then loaded times
// k / 63 in 16 bits, at most 63 (red by k, green and blue by k - red flash).
std::array<uint8_t, 768> flashed(const std::array<uint8_t, 768>& p, int k, int red_flash)
{
    std::array<uint8_t, 768> out{};
    for (int i = 0; i < 768; ++i) {
        const int factor = i % 3 == 0 ? k : k - red_flash;
        out[i] = static_cast<uint8_t>(std::min(63, p[i] * factor / 63));
    }
    return out;
}

TEST_F(surface_sky, a_strike_shows_one_negative_sky_frame_brightens_the_palette_then_reloads_it)
{
    observer_pitch = 0;
    observer_yaw = 0;
    for (int k = 0; k < 64800; ++k)
        aux_map[k] = static_cast<uint8_t>((k * 13) % 64);
    const std::vector<uint8_t> sky(aux_map, aux_map + 64800);
    std::array<uint8_t, 768> loaded{};
    for (int i = 0; i < 768; ++i) {
        surface_palette[i] = static_cast<uint8_t>((i * 5) % 64);
        loaded[i] = static_cast<uint8_t>((i * 11) % 64);
    }
    for (int red_flash : {0, 10}) {
        set_palette_range(loaded.data(), 0, 256, 63, 63, 63);
        surface_visit.red_flash = static_cast<int16_t>(red_flash);
        surface_visit.lightning_count = 0;
        surface_visit.lightning_restore = 0;
        // A roll of 0 in the frame before.
        surface_visit.lightning_draw = 0;
        library_srand(4321);
        reference_draws draws(4321);
        const int k = draws.below(64) + 64;
        sky_and_water_step();
        // The sky cells (from row 9 on) show 63 - v in the second bank; the
        // map is whole.
        for (int r = 1; r < 10; ++r)
            for (int c = 0; c < 64; c += 9)
                ASSERT_EQ(sky_cell_pixel(r, c), 0x40 | (63 - sky[18360 + 360 * r + c])) << r << " " << c;
        ASSERT_TRUE(std::equal(sky.begin(), sky.end(), aux_map));
        const auto expected = flashed(loaded, k, red_flash);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), palette_shadow)) << k;
        EXPECT_EQ(surface_visit.lightning_count, 1);
        EXPECT_EQ(surface_visit.lightning_restore, 1);
        // The next frame rolled no strike: the surface palette comes back
        // (red flash kept) and the sky is itself again.
        surface_visit.lightning_draw = 1;
        sky_and_water_step();
        std::array<uint8_t, 768> reloaded{};
        for (int i = 0; i < 768; ++i)
            reloaded[i] = static_cast<uint8_t>(i % 3 == 0 ? surface_palette[i]
                                                          : surface_palette[i] * (63 - red_flash) / 63);
        ASSERT_TRUE(std::equal(reloaded.begin(), reloaded.end(), palette_shadow));
        EXPECT_EQ(surface_visit.lightning_restore, 0);
        for (int r = 1; r < 10; ++r)
            ASSERT_EQ(sky_cell_pixel(r, 5), 0x40 | sky[18360 + 360 * r + 5]) << r;
        ASSERT_TRUE(std::equal(sky.begin(), sky.end(), aux_map));
    }
}

TEST_F(surface_sky, strikes_are_counted_up_to_thirty)
{
    surface_visit.lightning_count = 29;
    for (int n = 0; n < 3; ++n) {
        surface_visit.lightning_draw = 0;
        lightning_palette_steps();
        invert_strike_sky();
    }
    EXPECT_EQ(surface_visit.lightning_count, 30);
}

// Counts the pixels a step changed in a frame that was all zero.
int changed_pixels()
{
    int n = 0;
    for (int k = 0; k < 64000; ++k)
        n += frame_buffer[k] != 0;
    return n;
}

TEST_F(surface_sky, stars_and_suns_show_through_thin_cloud_only)
{
    // Ship waiting where a look ahead finds stars.
    surface_visit.saved_stardrifter_x = 0;
    surface_visit.saved_stardrifter_y = 0;
    surface_visit.saved_stardrifter_z = 0;
    observer_pitch = 0;
    float star_yaw = 0;
    bool found = false;
    for (int y = -180; y < 180 && !found; y += 20) {
        std::memset(frame_buffer, 0, 64000);
        camera_pitch = 0;
        camera_yaw = static_cast<float>(y);
        update_camera_trig();
        draw_starfield(STARFIELD_RANGE_SURFACE);
        if (changed_pixels() > 0) {
            found = true;
            star_yaw = static_cast<float>(y);
        }
    }
    ASSERT_TRUE(found);
    // The suns straight ahead and 63 pixels to the right, far off.
    landing_night = 0;
    second_sun_night = 0;
    surface_visit.has_second_sun = 1;
    sun_x = 0, sun_y = 0, sun_z = 1e8f;
    second_sun_x = 3e7f, second_sun_y = 0, second_sun_z = 1e8f;
    sun_radius = second_sun_radius = 1e5f;
    struct {
        float humidity;
        uint8_t sky_level;
        bool stars, sun, second;
    } cases[] = {
        {1.9f, 31, true, true, true},  {2.0f, 31, false, true, false}, {2.4f, 0, false, true, false},
        {2.5f, 0, false, false, false}, {1.9f, 32, false, true, true},  {0, 63, false, true, true},
    };
    for (const auto& c : cases) {
        landing_humidity = c.humidity;
        landing_sky_level = {c.sky_level, c.sky_level};
        observer_yaw = star_yaw;
        std::memset(frame_buffer, 0, 64000);
        draw_surface_stars();
        EXPECT_EQ(changed_pixels() > 0, c.stars) << c.humidity << " " << int(c.sky_level);
        // The ship is back at the origin for the rest of the frame.
        EXPECT_EQ(stardrifter_x, 0);
        EXPECT_EQ(stardrifter_z, 0);
        observer_yaw = 0;
        std::memset(frame_buffer, 0, 64000);
        draw_suns();
        EXPECT_EQ((frame_buffer[100 * 320 + 158] & 63) > 0, c.sun) << c.humidity;
        EXPECT_EQ((frame_buffer[100 * 320 + 221] & 63) > 0, c.second) << c.humidity;
        // The view from row 9 on is in the second bank, the rows above not.
        EXPECT_EQ(frame_buffer[9 * 320] & 0xC0, 0x40);
        EXPECT_EQ(frame_buffer[8 * 320 + 319], 0);
    }
}

TEST_F(surface_sky, airless_suns_glow_smaller_with_a_hard_core)
{
    landing_night = 0;
    landing_humidity = 0;
    observer_pitch = 0;
    observer_yaw = 0;
    sun_x = 0, sun_y = 0, sun_z = 1e8f;
    // Radius 4e5: with air s = 0.016, glow radius 3.1 pixels; without air
    // s = 0.012, radius 2.7 with a core of half of it.
    sun_radius = 4e5f;
    surface_visit.has_second_sun = 0;
    int widest[2] = {0, 0};
    for (uint8_t air : {0, 1}) {
        surface_visit.has_atmosphere = air;
        std::memset(frame_buffer, 0, 64000);
        draw_suns();
        int lit = 0;
        for (int x = 140; x < 180; ++x)
            lit += (frame_buffer[100 * 320 + x] & 63) > 0;
        widest[air] = lit;
    }
    EXPECT_GT(widest[1], widest[0]);
}

// Flares show only over the sky's bank: the frame is all sky, value 70.
constexpr uint8_t SKY = 70;

int changed_from_sky(const std::vector<uint8_t>& f)
{
    return static_cast<int>(std::count_if(f.begin(), f.end(), [](uint8_t v) { return v != SKY; }));
}

// Runs the frame step's flares over an all-sky frame: exactly the expected
// flare where one is due, nothing at all otherwise.
void expect_flares(const std::vector<uint8_t>& flare, bool due)
{
    ASSERT_GT(changed_from_sky(flare), 0);
    std::memset(frame_buffer, SKY, 64000);
    camera_pitch = camera_yaw = 0;
    draw_sun_flares();
    const std::vector<uint8_t> drawn(frame_buffer, frame_buffer + 64000);
    if (due)
        EXPECT_TRUE(drawn == flare);
    else
        EXPECT_EQ(changed_from_sky(drawn), 0);
}

// The flare of one sun as the frame step must draw it: from the origin, its
// size 10 radii over the distance, its ray step 1 + distance x 0.002.
std::vector<uint8_t> expected_flare(float x, float y, float z, float radius, float distance, uint8_t ghosts)
{
    std::memset(frame_buffer, SKY, 64000);
    camera_pitch = observer_pitch;
    camera_yaw = observer_yaw;
    update_camera_trig();
    const double size = 10.0 * radius / distance;
    const auto step = static_cast<uint16_t>(std::floor(1 + static_cast<double>(distance) * 0.002));
    draw_flare(0, 0, 0, x, y, z, size, step, ghosts, 2, 1, 1);
    return std::vector<uint8_t>(frame_buffer, frame_buffer + 64000);
}

TEST_F(surface_sky, sun_flares_need_a_clear_day_a_flaring_star_and_a_middle_distance)
{
    observer_pitch = -3;
    observer_yaw = 4;
    landing_night = 0;
    second_sun_night = 0;
    nearstar_class = 0;
    nearstar_rotation = 0;
    surface_visit.hud_bar_lowered = 0;
    // Both suns nearly straight ahead; the second sun a little to the left.
    sun_x = 0, sun_y = 0, sun_z = 5000;
    second_sun_x = -900, second_sun_y = 100, second_sun_z = 5000;
    // The first sun: radius 10, the flare range 100 <= distance < 10000.
    struct sun_case {
        const char* what;
        int16_t night;
        float humidity;
        int8_t star_class;
        int16_t rotation;
        float distance;
        uint8_t ghosts;
        bool flare;
    };
    const sun_case cases[] = {
        {"clear day", 0, 0, 0, 0, 5000, 0, true},
        {"ghosts with the bar lowered", 0, 0, 0, 0, 5000, 1, true},
        {"night", 1, 0, 0, 0, 5000, 0, false},
        // The limits are compared as written, in double: the float next
        // below 1.2 flares, 1.2f (a little above 1.2) does not.
        {"humidity just below 1.2", 0, std::nextafter(1.2f, 0.0f), 0, 0, 5000, 0, true},
        {"humidity 1.2", 0, 1.2f, 0, 0, 5000, 0, false},
        {"class 5", 0, 0, 5, 0, 5000, 0, false},
        {"class 6", 0, 0, 6, 0, 5000, 0, false},
        {"class 10", 0, 0, 10, 0, 5000, 0, false},
        {"class 4", 0, 0, 4, 0, 5000, 0, true},
        {"class 11 turned 89", 0, 0, 11, 89, 5000, 0, true},
        {"class 11 turned 90", 0, 0, 11, 90, 5000, 0, false},
        {"ten radii away", 0, 0, 0, 0, 100, 0, true},
        {"just inside ten radii", 0, 0, 0, 0, 99.99f, 0, false},
        {"just inside a thousand radii", 0, 0, 0, 0, 9999, 0, true},
        {"a thousand radii away", 0, 0, 0, 0, 10000, 0, false},
    };
    surface_visit.has_second_sun = 0;
    sun_radius = 10;
    for (const sun_case& c : cases) {
        SCOPED_TRACE(c.what);
        landing_night = c.night;
        landing_humidity = c.humidity;
        nearstar_class = c.star_class;
        nearstar_rotation = c.rotation;
        sun_distance = c.distance;
        surface_visit.hud_bar_lowered = c.ghosts;
        expect_flares(expected_flare(sun_x, sun_y, sun_z, 10, c.distance, c.ghosts), c.flare);
    }

    // The second sun: radius 20, no class test, its own humidity limit 2.1;
    // the first sun stays dark at night.
    struct second_case {
        const char* what;
        int16_t night;
        float humidity;
        int8_t star_class;
        float distance;
        bool flare;
    };
    const second_case seconds[] = {
        {"clear day", 0, 0, 0, 3000, true},          {"class 5 still flares", 0, 0, 5, 3000, true},
        // 2.1f lies a little below 2.1 and still flares; the next float up
        // does not.
        {"humidity 2.1f", 0, 2.1f, 0, 3000, true},
        {"humidity just above 2.1", 0, std::nextafter(2.1f, 3.0f), 0, 3000, false},
        {"second sun's night", 1, 0, 0, 3000, false}, {"ten radii away", 0, 0, 0, 200, true},
        {"just inside ten radii", 0, 0, 0, 199.9f, false}, {"a thousand radii away", 0, 0, 0, 20000, false},
    };
    landing_night = 1;
    nearstar_rotation = 0;
    surface_visit.hud_bar_lowered = 0;
    surface_visit.has_second_sun = 1;
    second_sun_radius = 20;
    for (const second_case& c : seconds) {
        SCOPED_TRACE(c.what);
        second_sun_night = c.night;
        landing_humidity = c.humidity;
        nearstar_class = c.star_class;
        second_sun_distance = c.distance;
        expect_flares(expected_flare(second_sun_x, second_sun_y, second_sun_z, 20, c.distance, 0), c.flare);
    }
}

} // namespace
