#include <cstring>
#include <set>

#include "galaxy/star_physics.h"
#include "support/space_fixture.h"

namespace {

using space_view = space_fixture;

size_t uploads() { return headless_dac_uploads().size(); }

TEST_F(space_view, the_palette_fades_in_from_black_one_step_a_frame)
{
    nearstar_distance = 1e12;  // far from any star
    update_space_palette();
    EXPECT_EQ(space_mid_colour, (std::array<int32_t, 3>{1, 1, 1}));
    for (int i = 1; i < 40; ++i)
        update_space_palette();
    EXPECT_EQ(space_mid_colour, (std::array<int32_t, 3>{24, 32, 40}));
    EXPECT_EQ(space_high_colour, (std::array<int32_t, 3>{40, 40, 40}));
    for (int i = 40; i < 64; ++i)
        update_space_palette();
    EXPECT_EQ(space_high_colour, SPACE_FAR_HIGH_COLOUR);
    EXPECT_EQ(space_palette_settled, 0);
    // The ramps: black up to the middle colour at 88, on to the bright one
    // at 104 (64 shown as 63), then toward (64, 70, 76).
    const uint8_t* p = palette_shadow;
    EXPECT_EQ(p[3 * 64], 0);
    EXPECT_EQ(p[3 * 88], 24);
    EXPECT_EQ(p[3 * 88 + 2], 40);
    EXPECT_EQ(p[3 * 104], 48);
    EXPECT_EQ(p[3 * 104 + 2], 63);
    // Settled: uploaded once more, then no more.
    size_t before = uploads();
    update_space_palette();
    EXPECT_EQ(space_palette_settled, 1);
    EXPECT_EQ(uploads(), before + 1);
    EXPECT_EQ(headless_dac_uploads().back().size(), 3u * 128);
    update_space_palette();
    update_space_palette();
    EXPECT_EQ(uploads(), before + 1);
}

TEST_F(space_view, near_a_star_the_colours_take_its_hue_washed_out_with_distance)
{
    nearstar_class = 3;
    nearstar_rgb = {63, 30, 20};
    nearstar_radius = 10;
    // f = 6.4 * 50 / 10 = 32: components below 32 are raised to it.
    nearstar_distance = 50;
    for (int i = 0; i < 70; ++i)
        update_space_palette();
    EXPECT_EQ(space_high_colour, (std::array<int32_t, 3>{63, 32, 32}));
    EXPECT_EQ(space_mid_colour, (std::array<int32_t, 3>{64, 32, 32}));  // class 3: (64, 24, 12)
    // Farther out, f stops at 44.
    nearstar_distance = 5000;
    for (int i = 0; i < 70; ++i)
        update_space_palette();
    EXPECT_EQ(space_high_colour, (std::array<int32_t, 3>{63, 44, 44}));
}

TEST_F(space_view, a_possible_multiple_system_shows_another_class_and_always_the_same)
{
    nearstar_class = 8;
    nearstar_rgb = {63, 32, 16};
    nearstar_radius = 10;
    nearstar_distance = 1;  // f = 0.64: no wash-out
    std::set<std::array<int32_t, 3>> class_colours;
    for (const auto& c : star_rgb_by_class)
        class_colours.insert({c[0], c[1], c[2]});
    std::array<int32_t, 3> first_high{};
    for (double identity : {123456.0, 987654321.0, -4242.0}) {
        nearstar_identity = identity;
        for (int run = 0; run < 2; ++run) {
            space_high_colour = space_mid_colour = {0, 0, 0};
            for (int i = 0; i < 70; ++i)
                update_space_palette();
            EXPECT_TRUE(class_colours.count(space_high_colour)) << identity;
            if (run == 0)
                first_high = space_high_colour;
            else
                EXPECT_EQ(space_high_colour, first_high) << identity;
        }
    }
}

TEST_F(space_view, a_gas_cloud_star_draws_its_middle_colour_from_its_identity)
{
    // A second derivation of the program's own generator: the seed squared,
    // the low byte of the low half raised by the low byte of the high half.
    uint32_t seed = 123456u | 3u;
    auto draw = [&seed](uint32_t mask) {
        const uint64_t product = static_cast<uint64_t>(seed) * seed;
        uint32_t lo = static_cast<uint32_t>(product);
        const uint32_t hi = static_cast<uint32_t>(product >> 32);
        lo = (lo & ~0xFFu) | ((lo + hi) & 0xFFu);
        seed += lo;
        return lo & mask;
    };
    const uint32_t red = draw(31);
    const uint32_t green = draw(31);
    const uint32_t blue = draw(31);
    const std::array<int32_t, 3> expected = {static_cast<int32_t>(32 + red), static_cast<int32_t>(32 + green),
                                             static_cast<int32_t>(16 + blue)};

    nearstar_class = 9;
    nearstar_identity = 123456.0;
    nearstar_rgb = {50, 40, 30};
    nearstar_radius = 10;
    nearstar_distance = 1;  // f = 0.64: no wash-out
    for (int i = 0; i < 70; ++i)
        update_space_palette();
    EXPECT_EQ(space_mid_colour, expected);
    EXPECT_EQ(space_high_colour, (std::array<int32_t, 3>{50, 40, 30}));
}

TEST_F(space_view, a_possible_multiple_system_takes_the_class_its_identity_draws)
{
    // Second derivations of both generators: the program's own (seeded
    // with the identity) gives the library generator's seed, whose first
    // draw below 12 is the class shown.
    const double identities[] = {123456.0, 987654321.0, 5.0e6, 77.0};
    // Middle colours by class (class 9 is drawn per star and left out).
    const int32_t mid_by_class[12][3] = {{64, 54, 28}, {36, 50, 64}, {24, 32, 48}, {64, 24, 12},
                                         {64, 40, 32}, {28, 20, 12}, {32, 32, 32}, {32, 44, 64},
                                         {64, 60, 32}, {-1, -1, -1}, {32, 26, 22}, {36, 48, 64}};
    int checked = 0;
    for (double identity : identities) {
        uint32_t seed = static_cast<uint32_t>(static_cast<int64_t>(identity)) | 3u;
        const uint64_t product = static_cast<uint64_t>(seed) * seed;
        uint32_t lo = static_cast<uint32_t>(product);
        lo = (lo & ~0xFFu) | ((lo + static_cast<uint32_t>(product >> 32)) & 0xFFu);
        const uint32_t library_state = (lo & 0x7FFFu) * 0x015A4E35u + 1u;
        const int32_t first_rand = static_cast<int32_t>((library_state >> 16) & 0x7FFFu);
        const int k = first_rand * 12 / 32768;
        if (k == 9)
            continue;
        ++checked;

        nearstar_class = 8;
        nearstar_identity = identity;
        nearstar_rgb = {1, 2, 3};
        nearstar_radius = 10;
        nearstar_distance = 1;  // f = 0.64: no wash-out
        space_high_colour = space_mid_colour = {0, 0, 0};
        for (int i = 0; i < 70; ++i)
            update_space_palette();
        const auto& bright = star_rgb_by_class[static_cast<size_t>(k)];
        EXPECT_EQ(space_high_colour, (std::array<int32_t, 3>{bright[0], bright[1], bright[2]})) << identity;
        EXPECT_EQ(space_mid_colour, (std::array<int32_t, 3>{mid_by_class[k][0], mid_by_class[k][1], mid_by_class[k][2]}))
            << identity;
    }
    EXPECT_GE(checked, 2);
}

TEST_F(space_view, presentation_follows_the_screen_hold)
{
    struct row {
        int16_t hold, after;
        bool shown;
    };
    const row rows[] = {{12, 12, false}, {10, 10, false}, {9, 8, false}, {1, 0, false}, {13, 0, true}, {0, 0, true}};
    for (const row& r : rows) {
        std::memset(video_memory, 0, FRAME_BYTES);
        std::memset(frame_buffer, 77, FRAME_BYTES);
        screen_hold = r.hold;
        present_space_frame();
        EXPECT_EQ(screen_hold, r.after) << r.hold;
        EXPECT_EQ(video_memory[FRAME_BYTES - 1], r.shown ? 77 : 0) << r.hold;
        EXPECT_EQ(frame_dwords, FRAME_DWORDS_VIEW);
    }
}

TEST_F(space_view, the_star_surface_cycles_its_intensities_and_keeps_the_bank)
{
    const uint8_t before[] = {0x00, 0x3E, 0x3F, 0x40, 0x7F, 0xC5, 0xFF};
    const uint8_t after[] = {0x01, 0x3F, 0x00, 0x41, 0x40, 0xC6, 0xC0};
    std::memcpy(aux_map, before, sizeof before);
    aux_map[64799] = 0x3F;
    animate_star_surface();
    for (size_t i = 0; i < sizeof before; ++i)
        EXPECT_EQ(aux_map[i], after[i]) << i;
    EXPECT_EQ(aux_map[64799], 0);
    EXPECT_EQ(aux_map[64800], 0);  // past the map: untouched
}

struct scene : space_fixture {
    // The nearstar straight ahead of the ship (camera yaw 0) at d radii.
    void star_ahead(double radii)
    {
        observer_yaw = -180;
        observer_pitch = 0;
        nearstar_radius = 10;
        nearstar_x = stardrifter_x;
        nearstar_y = stardrifter_y;
        nearstar_z = stardrifter_z + radii * nearstar_radius;
    }
    int lit_pixels()
    {
        int n = 0;
        for (int i = SPACE_VIEW_FIRST_BYTE; i < 182 * 320; ++i)
            n += frame_buffer[i] != 64;
        return n;
    }
};

TEST_F(scene, a_pulsar_flares_only_during_the_first_quarter_of_its_turn)
{
    nearstar_class = 11;
    star_ahead(20);
    nearstar_rotation = 30;
    draw_space_scene();
    EXPECT_GT(lit_pixels(), 0);
    nearstar_rotation = 90;
    draw_space_scene();
    // A glow is drawn inside 100 radii; without the flare the frame still
    // holds it, but fewer pixels.
    const int without = lit_pixels();
    nearstar_rotation = 30;
    draw_space_scene();
    EXPECT_GT(lit_pixels(), without);
}

TEST_F(scene, the_globe_is_drawn_within_eight_radii_and_a_point_far_away)
{
    std::memset(aux_map, 20, 64800);
    for (int i = 0; i < 11293; ++i) {
        support_data[2 * i] = static_cast<uint8_t>(i % 40 - 20);
        support_data[2 * i + 1] = static_cast<uint8_t>(i / 40 % 40 - 20);
    }
    star_ahead(5);
    star_globe_away = 1;
    draw_space_scene();
    EXPECT_EQ(star_globe_away, 0);
    // The floor: d = 50 + 1, 12 d / R = 61.2 (above any k of 29..60).
    EXPECT_EQ(frame_buffer[100 * 320 + 158], 0x40 | 61);

    star_ahead(200);
    draw_space_scene();
    EXPECT_EQ(star_globe_away, 1);
    // Three star points of 48 + trunc((16000 - 2001) / 1000) = 61 on the
    // cleared, tinted frame: the centre reaches 62.
    EXPECT_EQ(frame_buffer[100 * 320 + 158], 64 + 62);
}

TEST_F(scene, vimana_flight_darkens_instead_of_clearing)
{
    star_ahead(5000);
    std::memset(frame_buffer, 64 + 40, FRAME_BYTES);
    vimana_active = 1;
    draw_space_scene();
    // 40 - 8, moved back to bank 0 and tinted into bank 1 again.
    EXPECT_EQ(frame_buffer[50 * 320 + 20], 64 + 32);
    vimana_active = 0;
    draw_space_scene();
    EXPECT_EQ(frame_buffer[50 * 320 + 20], 64);
}

TEST_F(scene, the_local_target_is_marked_by_a_cross_two_rows_above_its_point)
{
    // One planet on a circle of radius 1000, at game time 0 straight ahead
    // of the ship: the star 1000 ahead, the planet 1000 beyond it.
    star_ahead(100);
    nearstar_planet_count = nearstar_body_count = 1;
    body_type[0] = 3;
    body_parent[0] = -1;
    body_radius[0] = 1;
    body_orbit_radius[0] = 1000;
    body_orbit_tilt[0] = 0;
    body_orbit_angle[0] = 0;
    body_orbit_squash[0] = 1;
    nearstar_orbit_mass = 1;
    game_time = 0;
    local_target = 0;
    camera_from_stardrifter();

    struct row {
        uint8_t reached, pick;
        bool marked;
    };
    const row rows[] = {{0, 0, true}, {1, 1, true}, {1, 0, false}};
    for (const row& r : rows) {
        local_target_reached = r.reached;
        local_pick_pending = r.pick;
        std::memset(frame_buffer, 64, FRAME_BYTES);
        draw_space_markers(0);
        // The point at (158, 100) with brightness 1 brightens nothing; the
        // cross is centred on (158, 98) with an empty middle of radius 3.
        std::set<int> expected;
        if (r.marked) {
            const int p = 98 * 320 + 158;
            for (int t = 4; t <= 7; ++t)
                expected.insert({p - t, p + t, p - 320 * t, p + 320 * t});
        }
        std::set<int> marked;
        for (int i = 0; i < FRAME_BYTES; ++i) {
            if (frame_buffer[i] != 64) {
                EXPECT_EQ(frame_buffer[i], 126) << i;
                marked.insert(i);
            }
        }
        EXPECT_EQ(marked, expected) << int(r.reached) << " " << int(r.pick);
    }
}

} // namespace
