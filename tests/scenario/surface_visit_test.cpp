// Whole surface visits on the headless backend: the palette fades, the
// pod's fall, walking over an area's edge, Esc on foot and the resume, and
// quit requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/numbers.h"
#include "galaxy/game_clock.h"
#include "surface/surface_generator.h"
#include "platform/headless.h"
#include "surface/surface_file.h"
#include "surface/surface_mode_fixture.h"

namespace {

constexpr int32_t MAP_BYTES = 40000;

struct surface_visit_scenario : surface_fixture {
    void SetUp() override
    {
        surface_fixture::SetUp();
        // A plain space palette: every component 63, so that an upload's
        // entry 127 shows the fade factor. On the surface entry 127 is the
        // top of the sky ramp, which this bright a site saturates: the
        // type-2 sky's light key is at least 0.625 - 0.15 + 0.3, times 64
        // and 63 / 24.
        std::memset(palette_shadow, 63, sizeof palette_shadow);
        landing_ground_rgb = {40, 40, 40};
        pod_parked = 0;
        // The pod that falls, bounces and parks within a few seconds.
        flying_lander = 0;
        // The game clock as the main loop leaves it. The headless clock
        // stands still, which makes the clock's sub-second steps run away:
        // the sun stays put here (its re-entry has tests of its own).
        // The clock's call counters as at start, so that every landing
        // shows the same game time on the HUD.
        clock_calls_this_second = clock_calls_last_second = 1;
        clock_last_second = 0;
        update_game_time();
        moving_sun = 0;
    }
    // Red of entry 127 in every DAC upload since mark.
    static std::vector<int> uploaded_levels(size_t mark)
    {
        std::vector<int> levels;
        const auto& uploads = headless_dac_uploads();
        for (size_t k = mark; k < uploads.size(); ++k)
            if (uploads[k].size() == 768)
                levels.push_back(uploads[k][127 * 3]);
        return levels;
    }
};

TEST_F(surface_visit_scenario, a_landing_fades_space_out_and_the_surface_in_one_tick_a_step)
{
    // The pod falls from 320000 above the ground (about 37 frames at 5000
    // a frame plus 160 a frame) and bounces a few times; well after it
    // parks, Esc quits on foot.
    headless_key(200, KEY_ESC);
    const size_t mark = headless_dac_uploads().size();
    const size_t captures = headless_captures().size();
    planet_surface_loop();
    EXPECT_EQ(surface_quit, 1);
    EXPECT_EQ(pod_parked, 1);

    const std::vector<int> expected = {63, 60, 56, 52, 48, 44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 4, 0,
                                       1,  5,  9,  13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57, 61, 63};
    EXPECT_EQ(uploaded_levels(mark), expected);
    // Each fade-out step is shown for one tick of its own.
    const auto& shots = headless_captures();
    size_t first = captures;
    while (first < shots.size() && shots[first].dac[127 * 3] != 63)
        ++first;
    ASSERT_LE(first + 17, shots.size());
    for (size_t k = 1; k < 17; ++k) {
        EXPECT_EQ(shots[first + k].dac[127 * 3], expected[k]) << k;
        EXPECT_EQ(shots[first + k].tick, shots[first + k - 1].tick + 1) << k;
    }
    // Esc leaves no fade-out behind it, and the file holds the position.
    EXPECT_EQ(tree.read("data/Surface.BIN").size(), 45u);
}

// An area comes out the same from a fresh start and around whatever the
// buffers held before: maps, looks and the frames drawn of it.
TEST_F(surface_visit_scenario, a_landing_gives_the_same_area_and_frames_every_time)
{
    struct outcome {
        std::vector<uint8_t> heights, objects, texture;
        std::vector<int32_t> looks;
        float rock_size, rock_height;
        std::vector<std::vector<uint8_t>> screens;
    };
    auto land = [this](int junk) {
        SetUp();
        if (junk) {
            for (int k = 0; k < MAP_BYTES; ++k) {
                grid_a[k] = static_cast<uint8_t>(k * 31 + 7);
                grid_b[k] = static_cast<uint8_t>(k * 17 + 3);
            }
            for (int k = 0; k < 65536; ++k)
                planet_map[k] = static_cast<uint8_t>(k * 13 + 1);
        }
        body_type[planet] = 3;
        for (int f = 45; f < 70; ++f)
            headless_mouse(f, 7, -3, 0);
        begin_surface_visit();
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        outcome o;
        o.heights.assign(grid_a, grid_a + MAP_BYTES);
        o.objects.assign(grid_b, grid_b + MAP_BYTES);
        o.texture.assign(planet_map, planet_map + 65536);
        o.looks = {planet_seed, area_seed,        terrain_type, life_level,        walker_variant,
                   texture_scale, ground_fill_mode, light_offset, object_detail_limit};
        o.rock_size = rock_size;
        o.rock_height = rock_height;
        const size_t first = headless_captures().size();
        for (int k = 0; k < 60; ++k)
            surface_frame();
        for (size_t k = first; k < headless_captures().size(); ++k)
            o.screens.emplace_back(headless_captures()[k].screen.begin(), headless_captures()[k].screen.end());
        return o;
    };
    const outcome a = land(0);
    const outcome b = land(0);
    const outcome c = land(1);
    EXPECT_EQ(a.looks, b.looks);
    EXPECT_EQ(a.looks, c.looks);
    EXPECT_TRUE(a.rock_size == b.rock_size && a.rock_size == c.rock_size);
    EXPECT_TRUE(a.rock_height == b.rock_height && a.rock_height == c.rock_height);
    EXPECT_TRUE(a.heights == b.heights && a.heights == c.heights);
    EXPECT_TRUE(a.objects == b.objects && a.objects == c.objects);
    EXPECT_TRUE(a.texture == b.texture && a.texture == c.texture);
    ASSERT_GT(a.screens.size(), 30u);
    EXPECT_TRUE(a.screens == b.screens);
    EXPECT_TRUE(a.screens == c.screens);
}

TEST_F(surface_visit_scenario, leaving_after_the_fade_in_fades_the_surface_out)
{
    // The local target is lost on foot: a leaving pass, faded out.
    headless_key(200, KEY_ESC);
    surface_resume = 0;
    const size_t mark = headless_dac_uploads().size();
    // Lose the lock once the surface is shown: run frames by hand.
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    for (int k = 0; k < 30; ++k)
        surface_frame();
    local_target = -1;
    surface_frame();
    EXPECT_EQ(surface_visit.pass_over, 1);
    EXPECT_EQ(surface_visit.pass_kind, surface_pass::first_entry);
    EXPECT_STREQ(status_line_long, "LOST PLANET LOCK!");
    const size_t before_end = headless_dac_uploads().size();
    end_area_pass();
    std::vector<int> out = uploaded_levels(before_end);
    const std::vector<int> expected = {63, 60, 56, 52, 48, 44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 4, 0};
    EXPECT_EQ(out, expected);
    EXPECT_GT(before_end, mark);
}

TEST_F(surface_visit_scenario, walking_east_over_the_edge_enters_the_next_longitude)
{
    // Facing east (+x) once parked; the mouse pushed forward hard.
    observer_yaw = -90;
    for (int f = 60; f < 400; ++f)
        headless_mouse(f, 0, -1000, 0);
    headless_key(400, KEY_ESC);
    landing_longitude = 359;
    std::vector<uint8_t> heights_seen;
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    const int32_t first_seed = area_seed;
    // No slope push-back, so that the hills do not stop the walk.
    hud_gravity_target = 0;
    surface_frame_loop();
    ASSERT_EQ(surface_visit.pass_kind, surface_pass::edge_crossing);
    EXPECT_EQ(landing_longitude, 0);
    EXPECT_EQ(landing_latitude, 60);
    // Just inside the west edge, the pod behind the crossing line and
    // called.
    EXPECT_LT(observer_x, 1638400 - 1274000);
    EXPECT_GT(observer_x, 0);
    EXPECT_EQ(pod_motion, 1);
    EXPECT_LT(pod_position[0] * 16384 + pod_position[2], observer_x);
    end_area_pass();
    set_up_area();
    const int32_t crossed_seed = area_seed;
    const int32_t crossed_life = life_level;
    std::vector<uint8_t> crossed_heights(grid_a, grid_a + MAP_BYTES);
    std::vector<uint8_t> crossed_objects(grid_b, grid_b + MAP_BYTES);
    std::vector<uint8_t> crossed_texture(planet_map, planet_map + 65536);
    EXPECT_NE(crossed_seed, first_seed);

    // Landing at longitude 0 makes the same area.
    landing_longitude = 0;
    prepare_landing_site(1);
    begin_surface_visit();
    surface_visit.pass_kind = surface_pass::first_entry;
    set_up_area();
    EXPECT_EQ(area_seed, crossed_seed);
    EXPECT_EQ(life_level, crossed_life);
    EXPECT_EQ(std::vector<uint8_t>(grid_a, grid_a + MAP_BYTES), crossed_heights);
    EXPECT_EQ(std::vector<uint8_t>(grid_b, grid_b + MAP_BYTES), crossed_objects);
    EXPECT_EQ(std::vector<uint8_t>(planet_map, planet_map + 65536), crossed_texture);
}

// One step far past an edge: the overshoot the mirror cannot take (more than
// 26531 past, where 0.98 of it reaches past the far edge), up to a step from
// the centre that ends off the heightmap. Each must end in the neighbour
// after one crossing and one new area, however many frames follow.
TEST_F(surface_visit_scenario, a_step_far_past_an_edge_ends_inside_the_neighbour_after_one_crossing)
{
    constexpr float C = 1638400.0f, EDGE = 1300000.0f;
    struct {
        const char* what;
        float yaw;             // the heading of the step
        float along_x, along_z; // its direction
        int16_t longitude, latitude;
    } edges[] = {
        {"east", -90, 1, 0, 101, 60},
        {"west", 90, -1, 0, 99, 60},
        {"north", 0, 0, 1, 100, 61},
        {"south", 180, 0, -1, 100, 59},
    };
    for (const auto& e : edges) {
        // From 10000 inside the edge, 40000 on; from the centre, 2000000.
        for (float start : {EDGE - 10000, 0.0f}) {
            const float step = start == 0 ? 2000000.0f : 40000.0f;
            SCOPED_TRACE(std::string(e.what) + (start == 0 ? " from the centre" : " from near the edge"));
            SetUp();
            begin_surface_visit();
            surface_visit.pass_kind = surface_pass::first_entry;
            set_up_area();
            hud_gravity_target = 0; // no slope push-back to stop the step
            // On foot, standing still, the step ahead.
            pod_parked = 1;
            surface_visit.boarding_step = 0;
            observer_x = C + e.along_x * start;
            observer_z = C + e.along_z * start;
            observer_y = surface_visit.ground_y =
                surface_height_at(trunc_to<int32_t>(observer_x), trunc_to<int32_t>(observer_z));
            observer_yaw = surface_visit.travel_yaw = e.yaw;
            observer_speed = step;

            // The visit's own loop, frame by frame: every crossing ends the
            // pass and generates the next area.
            int crossings = 0;
            for (int f = 0; f < 40; ++f) {
                surface_frame();
                if (!surface_visit.pass_over)
                    continue;
                ASSERT_EQ(surface_visit.pass_kind, surface_pass::edge_crossing);
                if (++crossings > 3) {
                    ADD_FAILURE() << "crossing back and forth";
                    break;
                }
                end_area_pass();
                set_up_area();
                EXPECT_LE(std::fabs(observer_x - C), EDGE);
                EXPECT_LE(std::fabs(observer_z - C), EDGE);
            }
            EXPECT_EQ(crossings, 1);
            EXPECT_EQ(landing_longitude, e.longitude);
            EXPECT_EQ(landing_latitude, e.latitude);
            // Inside the neighbour, at the edge it was entered by.
            EXPECT_LE(std::fabs(observer_x - C), EDGE);
            EXPECT_LE(std::fabs(observer_z - C), EDGE);
            const float entered = e.along_x != 0 ? (observer_x - C) * e.along_x : (observer_z - C) * e.along_z;
            EXPECT_LT(entered, -EDGE + 30000);
        }
    }
}

TEST_F(surface_visit_scenario, escape_on_foot_saves_the_place_that_the_next_visit_resumes)
{
    observer_yaw = 33;
    for (int f = 60; f < 70; ++f)
        headless_mouse(f, 30, -40, 0);
    headless_key(200, KEY_ESC);
    planet_surface_loop();
    ASSERT_EQ(surface_quit, 1);
    surface_bin_record saved;
    ASSERT_EQ(read_surface_file(saved), surface_file_verdict::good);
    const std::array<int32_t, 4> pod = saved.pod_position;
    // It turned from where it looked.
    EXPECT_NE(saved.observer_yaw, 33.0f);

    // The next visit resumes: Esc in its first frame writes back what it
    // found.
    observer_x = observer_y = observer_z = observer_yaw = observer_pitch = 0;
    pod_position = {0, 0, 0, 0};
    // A fresh start: nothing moves yet.
    observer_speed = observer_sidestep = observer_yaw_rate = observer_pitch_rate = 0;
    surface_resume = 1;
    headless_key(headless_captures().back().tick + 20, KEY_ESC);
    planet_surface_loop();
    ASSERT_EQ(surface_quit, 1);
    EXPECT_EQ(pod_position, pod);
    surface_bin_record again;
    ASSERT_EQ(read_surface_file(again), surface_file_verdict::good);
    EXPECT_EQ(again.observer_x, saved.observer_x);
    EXPECT_EQ(again.observer_z, saved.observer_z);
    EXPECT_EQ(again.observer_yaw, saved.observer_yaw);
    EXPECT_EQ(again.observer_pitch, saved.observer_pitch);
    // The pod's height came from the ground under it.
    const float under_pod = surface_height_at(pod[0] * 16384 + pod[2], pod[1] * 16384 + pod[3]);
    EXPECT_EQ(pod_height, static_cast<int32_t>(std::trunc(under_pod)));
}

// A quit on foot at the moment a frame has left the view or the player past
// a limit: the steps after the turning step (the swell, an earthquake, a
// panorama, F12) move the view again, and those after the edge step (an
// earthquake) move the player. Whatever the frame left is saved as it is,
// and the next start resumes there: the pitch at its limit, the yaw wrapped
// into -180..180, the player on the area's edge, everything else as saved.
struct pushed_case {
    const char* what;
    int8_t body;           // planet type of the local target
    int16_t terrain_level; // 0 on a felisian body: open ocean with swell
    void (*prepare)(int32_t now);
    bool (*pushed)();      // the frame left a value where this case wants it
};

constexpr float CENTRE = 1638400.0f, EDGE = 1300000.0f;

void quake() { surface_visit.quake_frames = 300; }
void stand_at(float x, float z)
{
    observer_x = x;
    observer_z = z;
    observer_y = surface_visit.ground_y = surface_height_at(trunc_to<int32_t>(x), trunc_to<int32_t>(z));
}
// The right button held and the mouse pushed forward (down) or back (up).
void look(int32_t now, int16_t dy)
{
    for (int32_t f = now + 1; f < now + 400; ++f)
        headless_mouse(f, 0, dy, MOUSE_RIGHT);
}

const pushed_case PUSHED_CASES[] = {
    {"looking fully down on land", 2, 40, [](int32_t now) { look(now, -40); },
     [] { return observer_pitch == 52.9f; }},
    {"looking fully up on land", 2, 40, [](int32_t now) { look(now, 40); },
     [] { return observer_pitch == -54.3f; }},
    {"looking fully down on the ocean's swell", 3, 0, [](int32_t now) { look(now, -40); },
     [] { return observer_pitch > 52.9f; }},
    {"looking fully up on the ocean's swell", 3, 0, [](int32_t now) { look(now, 40); },
     [] { return observer_pitch < -54.3f; }},
    {"looking fully down in an earthquake", 5, 40,
     [](int32_t now) {
         quake();
         look(now, -40);
     },
     [] { return observer_pitch > 52.9f; }},
    {"looking fully up in an earthquake", 5, 40,
     [](int32_t now) {
         quake();
         look(now, 40);
     },
     [] { return observer_pitch < -54.3f; }},
    {"facing yaw 180 in an earthquake", 8, 40,
     [](int32_t) {
         quake();
         observer_yaw = 180;
     },
     [] { return observer_yaw > 180; }},
    {"facing yaw -180 in an earthquake", 8, 40,
     [](int32_t) {
         quake();
         observer_yaw = -180;
     },
     [] { return observer_yaw < -180; }},
    {"the last part of a wide panorama", 2, 40,
     [](int32_t now) {
         observer_yaw = -150;
         headless_key(now + 2, 'n');
     },
     [] { return observer_yaw > 180; }},
    {"sixteen F12 presses at yaw 179", 2, 40,
     [](int32_t now) {
         observer_yaw = 179;
         for (int k = 0; k < 16; ++k)
             headless_extended_key(now + 2, 0x86);
     },
     [] { return observer_yaw > 250; }},
    {"standing at the east edge in an earthquake", 5, 40,
     [](int32_t) {
         quake();
         stand_at(CENTRE + EDGE - 100, CENTRE);
     },
     [] { return observer_x > CENTRE + EDGE; }},
    {"standing at the south edge in an earthquake", 5, 40,
     [](int32_t) {
         quake();
         stand_at(CENTRE + 1000, CENTRE - EDGE + 100);
     },
     [] { return observer_z < CENTRE - EDGE; }},
    {"the HUD bar half way up", 2, 40, [](int32_t now) { headless_extended_key(now + 2, SCAN_PAGE_UP); },
     [] { return surface_visit.hud_bar_position == 90; }},
};

TEST_F(surface_visit_scenario, a_quit_on_foot_wherever_a_frame_left_the_player_resumes_there)
{
    for (const pushed_case& c : PUSHED_CASES) {
        SCOPED_TRACE(c.what);
        SetUp();
        debug_log_reset();
        std::filesystem::remove(tree.path("ZEBdebug.log"));
        body_type[planet] = c.body;
        landing_terrain_level = c.terrain_level;
        // The area set-up adjusts these in place; the resume starts from
        // what the landing started from, as a new run's landing site does.
        const float humidity = landing_humidity;
        const auto sky = landing_sky_level;
        begin_surface_visit();
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        // Walking would stop on the hills; the pod parks within seconds.
        hud_gravity_target = 0;
        for (int f = 0; f < 400 && !pod_parked; ++f)
            surface_frame();
        ASSERT_EQ(pod_parked, 1);
        ASSERT_EQ(surface_visit.pass_over, 0);
        const int32_t now = clock_ticks();
        c.prepare(now);
        // A quit (Esc or a signal, whichever the frame meets first) as soon
        // as the frame leaves the value where the case wants it.
        static bool (*pushed)();
        pushed = c.pushed;
        headless_quit_when([] { return pod_parked && pushed(); });
        for (int f = 0; f < 600 && !surface_visit.pass_over; ++f)
            surface_frame();
        ASSERT_EQ(surface_quit, 1);
        ASSERT_EQ(surface_visit.pass_kind, surface_pass::first_entry);
        const std::string bytes = tree.read("data/Surface.BIN");
        ASSERT_EQ(bytes.size(), SURFACE_FILE_BYTES);
        const surface_bin_record saved = decode_surface_record(reinterpret_cast<const uint8_t*>(bytes.data()));
        // What was saved is what the case pushed (not a frame later or
        // earlier, when it may have been back within the limits).
        observer_x = saved.observer_x;
        observer_z = saved.observer_z;
        observer_pitch = saved.observer_pitch;
        observer_yaw = saved.observer_yaw;
        surface_visit.hud_bar_position = saved.hud_bar_position;
        ASSERT_TRUE(c.pushed());

        // The next start resumes on foot where the player stood.
        landing_humidity = humidity;
        landing_sky_level = sky;
        observer_x = observer_y = observer_z = observer_pitch = observer_yaw = 0;
        pod_position = {0, 0, 0, 0};
        surface_resume = 1;
        begin_surface_visit();
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        EXPECT_EQ(tree.read("ZEBdebug.log").find("not used"), std::string::npos) << tree.read("ZEBdebug.log");
        EXPECT_EQ(pod_parked, 1);
        EXPECT_EQ(surface_visit.boarding_step, 0);
        EXPECT_EQ(pod_position, saved.pod_position);
        const float x = std::clamp(saved.observer_x, CENTRE - EDGE, CENTRE + EDGE);
        const float z = std::clamp(saved.observer_z, CENTRE - EDGE, CENTRE + EDGE);
        EXPECT_EQ(observer_x, x);
        EXPECT_EQ(observer_z, z);
        // Brought back to the edge, a player who stood on the ground there
        // stands on the ground at the edge (y grows downward).
        EXPECT_EQ(observer_y, std::min(saved.observer_y, surface_height_at(trunc_to<int32_t>(x), trunc_to<int32_t>(z))));
        EXPECT_EQ(observer_pitch, std::clamp(saved.observer_pitch, -54.3f, 52.9f));
        const float yaw = saved.observer_yaw > 180 ? saved.observer_yaw - 360
                          : saved.observer_yaw < -180 ? saved.observer_yaw + 360
                                                      : saved.observer_yaw;
        EXPECT_EQ(observer_yaw, yaw);
        EXPECT_EQ(surface_visit.hud_bar_slide, saved.hud_bar_slide);
        EXPECT_EQ(surface_visit.hud_bar_position, saved.hud_bar_position);
        EXPECT_EQ(surface_visit.hud_bar_lowered, saved.hud_bar_lowered);
        headless_quit_when(nullptr);
    }
}

// A saved height no fall can leave (far above) or far under the ground: the
// resumed player stands on the ground, walks, reads finite values on the HUD,
// and Esc saves a height the next start resumes as it is.
TEST_F(surface_visit_scenario, a_resume_from_a_height_out_of_reach_walks_on_the_ground_and_saves_it)
{
    for (float height : {-1e30f, 3e38f}) {
        SCOPED_TRACE(height);
        SetUp();
        write_position_file(position_record(1500000, height, 1500000, 0));
        // Once the surface is shown, the mouse pushed gently forward, slowly
        // enough to climb the hill ahead; then Esc.
        for (int f = 20; f < 70; ++f)
            headless_mouse(f, 0, -4, 0);
        headless_key(80, KEY_ESC);
        surface_resume = 1;
        planet_surface_loop();
        ASSERT_EQ(surface_quit, 1);
        EXPECT_TRUE(std::isfinite(hud_pressure));
        EXPECT_TRUE(std::isfinite(hud_temperature));

        surface_bin_record saved;
        ASSERT_EQ(read_surface_file(saved), surface_file_verdict::good);
        // It walked ahead (+z at yaw 0), and stands on the ground there.
        EXPECT_EQ(saved.observer_x, 1500000.0f);
        EXPECT_GT(saved.observer_z, 1500000.0f + 1000);
        EXPECT_EQ(saved.observer_y,
                  surface_height_at(trunc_to<int32_t>(saved.observer_x), trunc_to<int32_t>(saved.observer_z)));
    }
}

TEST_F(surface_visit_scenario, a_quit_request_ends_the_visit_within_a_frame)
{
    // On foot: as Esc, the position saved.
    headless_quit_at(200);
    planet_surface_loop();
    EXPECT_EQ(surface_quit, 1);
    EXPECT_TRUE(tree.exists("data/Surface.BIN"));
    EXPECT_EQ(observer_z, -3100.0f);
}

TEST_F(surface_visit_scenario, a_quit_request_aboard_leaves_without_fading)
{
    headless_quit_at(25);
    const size_t mark = headless_dac_uploads().size();
    planet_surface_loop();
    EXPECT_EQ(surface_quit, 0);
    EXPECT_FALSE(tree.exists("data/Surface.BIN"));
    EXPECT_EQ(observer_z, -3100.0f);
    EXPECT_EQ(observer_speed, 100.0f);
    // The fade-out of space (17) and a few fade-in steps; nothing after.
    std::vector<int> levels = uploaded_levels(mark);
    ASSERT_GE(levels.size(), 17u);
    EXPECT_NE(levels.back(), 0);
    EXPECT_LE(levels.size(), 17u + 17u);
}

} // namespace
