// The planets view: drawing order, the nearest map pair, the pick, the
// levels of detail, the landing cross and the landing-site environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/numbers.h"
#include "engine/random.h"
#include "flight_fixture.h"
#include "galaxy/map_stamps.h"
#include "galaxy/orbits.h"

namespace {

using planets_view = flight_fixture;

TEST_F(planets_view, bodies_are_ordered_farthest_first_and_the_nearest_pair_is_requested)
{
    // Four planets on the z axis at 1000..4000; the ship at z = 2600 is
    // 1600, 600, 400 and 1400 away from them.
    for (int k = 1; k <= 4; ++k)
        add_planet(1000.0 * k, 0, 0.01);
    put_ship(0, 0, 2600);
    draw_planets();

    const std::vector<uint16_t> order(body_draw_order.begin(), body_draw_order.begin() + 4);
    EXPECT_EQ(order, (std::vector<uint16_t>{0, 3, 1, 2}));
    EXPECT_FLOAT_EQ(body_distance[0], 1600);
    EXPECT_FLOAT_EQ(body_distance[2], 400);
    EXPECT_EQ(map_pair_key, 2 * 80 - 1);
    EXPECT_EQ(map_rebuild_a, 2);
    EXPECT_EQ(map_rebuild_b, 1);

    // The same pair next frame asks for nothing new.
    map_rebuild_a = map_rebuild_b = -1;
    draw_planets();
    EXPECT_EQ(map_rebuild_a, -1);
    EXPECT_EQ(map_rebuild_b, -1);

    // Approaching planet 3 makes it the nearest, with planet 2 second.
    put_ship(0, 0, 3800);
    draw_planets();
    EXPECT_EQ(map_pair_key, 3 * 80 - 2);
    EXPECT_EQ(map_rebuild_a, 3);
    EXPECT_EQ(map_rebuild_b, 2);
}

TEST_F(planets_view, a_nearest_moon_pairs_with_the_nearest_planet_beyond_the_moons)
{
    add_planet(1000, 0, 0.01);
    add_planet(3000, 0, 0.01);
    add_moon(1, 10, 0, 0.01);   // at z = 3010
    add_moon(1, 15, 0, 0.01);   // at z = 3015
    // From z = 3020: moon 3 at 5, moon 2 at 10, planet 1 at 20.
    put_ship(0, 0, 3020);
    draw_planets();
    EXPECT_EQ(body_draw_order[3], 3);
    EXPECT_EQ(body_draw_order[2], 2);
    EXPECT_EQ(map_pair_key, 3 * 80 - 1);
    EXPECT_EQ(map_rebuild_a, 3);
    EXPECT_EQ(map_rebuild_b, 1);
}

TEST_F(planets_view, a_single_body_keeps_key_zero_and_rebuilds_only_when_the_key_changes)
{
    add_planet(1000, 0, 0.01);
    put_ship(0, 0, 0);
    draw_planets();
    EXPECT_EQ(map_pair_key, 0);
    EXPECT_EQ(map_rebuild_a, 0);
    EXPECT_EQ(map_rebuild_b, -1);

    map_rebuild_a = -1;
    draw_planets();
    EXPECT_EQ(map_rebuild_a, -1);
}

TEST_F(planets_view, a_system_without_planets_or_bodies_draws_nothing_and_a_pick_finds_nothing)
{
    put_ship(0, 0, 0);
    local_target = 2;
    local_pick_pending = 1;
    fill_frame(64);
    map_pair_key = 77;
    draw_planets();
    EXPECT_EQ(local_target, -1);
    EXPECT_EQ(map_pair_key, 77);
    EXPECT_EQ(pixels_other_than(64), 0);

    // A planet count from a saved state with no body tables built yet.
    nearstar_planet_count = 90;
    nearstar_body_count = 0;
    draw_planets();
    EXPECT_EQ(map_pair_key, 77);
    EXPECT_EQ(pixels_other_than(64), 0);
}

TEST_F(planets_view, the_pick_takes_the_body_nearest_the_screen_centre)
{
    // Three planets at about the same depth, turned off the view axis by
    // 0.3, -0.05 and 0.2 radians: the smallest turn lies nearest the centre.
    add_planet(1000, 0.3, 0.01);
    add_planet(1000, -0.05, 0.01);
    add_planet(1000, 0.2, 0.01);
    put_ship(0, 0, -5000);
    local_pick_pending = 1;
    draw_planets();
    EXPECT_EQ(local_target, 1);

    // A companion star can be picked as well.
    body_type[1] = PLANET_TYPE_COMPANION_STAR;
    draw_planets();
    EXPECT_EQ(local_target, 1);

    // Without a pick the target stays as it is.
    local_pick_pending = 0;
    local_target = 0;
    draw_planets();
    EXPECT_EQ(local_target, 0);
}

TEST_F(planets_view, behind_the_viewer_the_pick_compares_the_undivided_camera_space_position)
{
    // Planet 0 lies 0.5 right of the view axis, planet 1 0.75 left: seen
    // ahead, planet 0 is nearer the centre.
    add_planet(1000, 0.0005, 0.01);
    add_planet(1000, -0.00075, 0.01);
    put_ship(0, 0, -5000);
    local_pick_pending = 1;
    draw_planets();
    EXPECT_EQ(local_target, 0);

    // Turned round, both lie behind and their camera-space x stays
    // undivided: x' = -210 dx gives -105 and 157.5 against the centre
    // column 158, so planet 1 is chosen.
    observer_yaw = 0;
    put_ship(0, 0, -5000);
    draw_planets();
    EXPECT_EQ(local_target, 1);
}

TEST_F(planets_view, the_pick_is_made_while_drawing_is_suppressed)
{
    add_planet(1000, 0.3, 0.01);
    add_planet(1000, -0.05, 0.01);
    put_ship(0, 0, -5000);
    local_pick_pending = 1;
    no_draw_mode = 1;
    fill_frame(64);
    draw_planets();
    EXPECT_EQ(local_target, 1);
    EXPECT_EQ(pixels_other_than(64), 0);
}

TEST_F(planets_view, exactly_100_radii_is_a_star_point_and_exactly_25_radii_a_shaded_disc)
{
    // Radius 0.5 at z = 1000: 100 radii is 50, 25 radii 12.5, all exact.
    // The globe point list in support_data is all zero, so every shade
    // point falls on the centre pixel.
    add_planet(1000, 0, 0.5);
    const int cx = 158, cy = 100;

    put_ship(0, 0, 950);
    fill_frame(64);
    draw_planets();
    // A star point: brightness trunc(64 - 0.384 x 50 + 1228.8 x 0.5) caps
    // at 63, added to intensity 0 up to 62; the cross's first ring gets 31.
    EXPECT_EQ(pixel(cx, cy), 64 + 62);
    EXPECT_EQ(pixel(cx + 1, cy), 64 + 31);

    put_ship(0, 0, 987.5);
    fill_frame(64);
    draw_planets();
    // The shade paints the lit colour 127 or the dark one (bank kept,
    // intensity 63 / 4) and no cross around it.
    EXPECT_TRUE(pixel(cx, cy) == 127 || pixel(cx, cy) == (0x40 | 15)) << int(pixel(cx, cy));
    EXPECT_EQ(pixel(cx + 1, cy), 64);
}

TEST_F(planets_view, a_body_behind_the_viewer_or_at_distance_zero_draws_nothing)
{
    add_planet(1000, 0, 0.5);
    fill_frame(64);
    put_ship(0, 0, 1000);   // inside the body: distance 0
    local_pick_pending = 1;
    draw_planets();
    EXPECT_EQ(local_target, 0);
    put_ship(0, 0, 1020);   // 20 beyond it, looking away
    draw_planets();
    EXPECT_EQ(pixels_other_than(64), 0);
}

// The landing cross, its coverage worked out cell by cell.
std::vector<int32_t> crossed_cells(int32_t site)
{
    std::vector<int32_t> cells;
    for (int32_t k = -180; k < 180; ++k)
        if (site + k > 0 && site + k < MAP_CELLS)
            cells.push_back(site + k);
    for (int32_t k = -60; k < 60; ++k)
        if (k != 0 && site + 360 * k > 0 && site + 360 * k < MAP_CELLS)
            cells.push_back(site + 360 * k);
    return cells;
}

TEST_F(planets_view, the_landing_cross_wraps_into_the_row_above_and_stops_at_the_map_edges)
{
    std::vector<uint8_t> map(MAP_CELLS, 7);

    // Longitude 0 on the equator: columns 180..359 of row 59 and 0..179 of
    // row 60, and the column 0 from row 0 (offset 0 is left alone) to 119.
    const int32_t site = 60 * 360 + 0;
    xor_landing_cross(map.data(), site);
    for (int col = 180; col < 360; ++col)
        EXPECT_EQ(map[59 * 360 + col], 7 ^ 0x1E) << col;
    for (int col = 0; col < 180; ++col)
        EXPECT_EQ(map[60 * 360 + col], 7 ^ 0x1E) << col;
    EXPECT_EQ(map[60 * 360 + 180], 7);
    EXPECT_EQ(map[59 * 360 + 179], 7);
    EXPECT_EQ(map[0], 7);
    EXPECT_EQ(map[1 * 360], 7 ^ 0x1E);
    EXPECT_EQ(map[119 * 360], 7 ^ 0x1E);
    EXPECT_EQ(map[120 * 360], 7);
    xor_landing_cross(map.data(), site);
    EXPECT_EQ(std::count(map.begin(), map.end(), 7), MAP_CELLS);

    // Latitude 1, longitude 5: the vertical bar reaches up to row 0 only.
    const int32_t top = 360 + 5;
    xor_landing_cross(map.data(), top);
    const std::vector<int32_t> cells = crossed_cells(top);
    EXPECT_EQ(map[5], 7 ^ 0x1E);
    EXPECT_EQ(map[60 * 360 + 5], 7 ^ 0x1E);
    EXPECT_EQ(map[61 * 360 + 5], 7);
    EXPECT_EQ(std::count(map.begin(), map.end(), 7 ^ 0x1E), static_cast<long>(cells.size()));
    for (int32_t c : cells)
        EXPECT_EQ(map[c], 7 ^ 0x1E) << c;
}

enum class light_rule { halved, green_blue_halved, unchanged, green_half_blue_third };

struct site_case {
    int16_t night_start, night_end, longitude;
    int16_t night, margin, side;
    light_rule rule;
    uint8_t sky0, sky1;
};

// Night range, site and what follows, worked out by hand.
const site_case site_cases[] = {
    // Deep in the night: 50 steps from the start, 80 from the end.
    {100, 230, 150, 1, 50, 1, light_rule::halved, 8, 10},
    // Two steps before the night ends.
    {100, 230, 228, 1, 2, -1, light_rule::green_blue_halved, 32, 16},
    // The end itself is day.
    {100, 230, 230, 0, 0, -1, light_rule::green_half_blue_third, 40, 13},
    // Noon side: 100 steps to the start, 130 the short way to the end.
    {100, 230, 0, 0, 100, 1, light_rule::unchanged, 48, 20},
    // A night range over longitude 0: 70 to the start, 60 to the end.
    {300, 70, 10, 1, 60, -1, light_rule::halved, 8, 10},
    {300, 70, 359, 1, 59, 1, light_rule::halved, 8, 10},
    // Equal steps both ways: the start wins.
    {0, 130, 245, 0, 115, 1, light_rule::unchanged, 48, 20},
    // Five steps from the start is still close to the edge.
    {100, 230, 95, 0, 5, 1, light_rule::green_half_blue_third, 40, 13},
    {100, 230, 94, 0, 6, 1, light_rule::unchanged, 48, 20},
};

TEST_F(planets_view, the_landing_site_environment_follows_night_range_seed_map_and_clouds)
{
    const int16_t planet = add_planet(1000, 0, 0.5);
    body_seed[planet] = 1000;
    body_orbit_squash[planet] = 0.5;
    landing_latitude = 40;
    for (const site_case& c : site_cases) {
        SCOPED_TRACE(c.longitude);
        body_night_start[planet] = c.night_start;
        body_night_end[planet] = c.night_end;
        landing_longitude = c.longitude;
        const int32_t site = 40 * 360 + c.longitude;
        planet_map[site] = 21;
        cloud_layer()[site / 2] = 14;
        palette_shadow[(192 + 21) * 3 + 0] = 10;
        palette_shadow[(192 + 21) * 3 + 1] = 20;
        palette_shadow[(192 + 21) * 3 + 2] = 30;

        derive_landing_environment(planet, planet_map);

        EXPECT_EQ(landing_night, c.night);
        EXPECT_EQ(landing_night_margin, c.margin);
        EXPECT_EQ(landing_night_side, c.side);
        // The light and the ground jitter come from the generator seeded
        // with trunc(1000 x 0.5 x 12345).
        fast_srand(6172500);
        const uint32_t r = 32 + fast_random(31);
        const uint32_t g = 48 + fast_random(15);
        const uint32_t b = 48 + fast_random(15);
        const uint32_t jr = fast_random(15), jg = fast_random(15), jb = fast_random(15);
        uint32_t er = r, eg = g, eb = b;
        switch (c.rule) {
        case light_rule::halved: er = r / 2, eg = g / 2, eb = b / 2; break;
        case light_rule::green_blue_halved: eg = g / 2, eb = b / 2; break;
        case light_rule::unchanged: break;
        case light_rule::green_half_blue_third: eg = g / 2, eb = b / 3; break;
        }
        EXPECT_EQ(landing_light_rgb, (std::array<uint8_t, 3>{uint8_t(er), uint8_t(eg), uint8_t(eb)}));
        EXPECT_EQ(landing_ground_rgb, (std::array<uint8_t, 3>{uint8_t(10 + jr), uint8_t(20 + jg), uint8_t(30 + jb)}));
        EXPECT_EQ(landing_map_value, 21);
        EXPECT_FLOAT_EQ(landing_humidity, 3.5f);
        EXPECT_EQ(landing_sky_level, (std::array<uint8_t, 2>{c.sky0, c.sky1}));
    }
}

TEST_F(planets_view, a_moon_site_takes_the_moon_palette_and_humidity_stops_at_five)
{
    add_planet(1000, 0, 0.5);
    const int16_t moon = add_moon(0, 10, 0, 0.1);
    landing_longitude = 200;
    landing_latitude = 100;
    const int32_t site = 100 * 360 + 200;
    aux_map[site] = 3;
    cloud_layer()[site / 2] = 31;
    palette_shadow[(128 + 3) * 3 + 0] = 40;
    palette_shadow[(128 + 3) * 3 + 1] = 41;
    palette_shadow[(128 + 3) * 3 + 2] = 42;
    derive_landing_environment(moon, aux_map);
    // Seed 1001 (the moon is body 1), squash 1: trunc(1001 x 12345).
    fast_srand(12357345);
    for (int k = 0; k < 3; ++k)
        (void)fast_random(k == 0 ? 31 : 15);
    const uint32_t jr = fast_random(15), jg = fast_random(15), jb = fast_random(15);
    EXPECT_EQ(landing_ground_rgb, (std::array<uint8_t, 3>{uint8_t(40 + jr), uint8_t(41 + jg), uint8_t(42 + jb)}));
    EXPECT_EQ(landing_map_value, 3);
    EXPECT_FLOAT_EQ(landing_humidity, 5.0f);
}

TEST_F(planets_view, the_ground_colour_is_the_bank_plus_the_map_byte_and_never_leaves_the_palette)
{
    const int16_t planet = add_planet(1000, 0, 0.5);
    const int16_t moon = add_moon(planet, 10, 0, 0.1);
    // Every palette entry's red is its own index / 4, so the entry read
    // shows in the colour.
    for (int e = 0; e < 256; ++e)
        palette_shadow[e * 3] = static_cast<uint8_t>(e / 4);
    struct {
        int16_t body;
        uint8_t value;
        int entry;
    } cases[] = {
        {planet, 21, 192 + 21},
        {moon, 21, 128 + 21},
        // A moon byte above 63 still fits: entry 128 + 100.
        {moon, 100, 228},
        // An inverted 63 (255) would lie past the palette; the entry is the
        // one the globe plots, 255 with the bank bits ORed in.
        {planet, 255, 255},
        {moon, 255, 255},
    };
    landing_longitude = 0;
    landing_latitude = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body << " " << int(c.value));
        uint8_t* map = c.body == moon ? aux_map : planet_map;
        map[60 * 360] = c.value;
        derive_landing_environment(c.body, map);
        EXPECT_EQ(landing_map_value, c.value);
        // The red jitter is the fourth draw after seeding.
        fast_srand(trunc_to<uint32_t>(body_seed[c.body] * body_orbit_squash[c.body] * 12345));
        const uint32_t light_r = fast_random(31);
        const uint32_t light_g = fast_random(15);
        const uint32_t light_b = fast_random(15);
        const uint32_t jitter = fast_random(15);
        (void)light_r, (void)light_g, (void)light_b;
        EXPECT_EQ(landing_ground_rgb[0], c.entry / 4 + jitter);
    }
}

TEST_F(planets_view, a_landing_site_outside_the_map_is_brought_back_onto_it)
{
    struct {
        int16_t lon, lat, want_lon, want_lat;
    } cases[] = {{-5, 60, 0, 60}, {400, 60, 359, 60}, {10, 0, 10, 1}, {10, 500, 10, 119}, {200, -3000, 200, 1},
                 {359, 119, 359, 119}};
    for (const auto& c : cases) {
        landing_longitude = c.lon;
        landing_latitude = c.lat;
        clamp_landing_site();
        EXPECT_EQ(landing_longitude, c.want_lon);
        EXPECT_EQ(landing_latitude, c.want_lat);
    }
    // The derivation never reads off the map with such a site.
    const int16_t planet = add_planet(1000, 0, 0.5);
    landing_longitude = 32000;
    landing_latitude = 32000;
    derive_landing_environment(planet, planet_map);
    EXPECT_EQ(landing_longitude, 359);
    EXPECT_EQ(landing_latitude, 119);
    // Each site moved is reported once, as it was before the move.
    EXPECT_EQ(tree.read("ZEBdebug.log"),
              "landing site -5.60 outside the map, moved to 0.60\r\n"
              "landing site 400.60 outside the map, moved to 359.60\r\n"
              "landing site 10.0 outside the map, moved to 10.1\r\n"
              "landing site 10.500 outside the map, moved to 10.119\r\n"
              "landing site 200.-3000 outside the map, moved to 200.1\r\n"
              "landing site 32000.32000 outside the map, moved to 359.119\r\n");
}

TEST_F(planets_view, the_ring_draws_dots_only_close_by_and_leaves_the_star_point_rules_as_they_were)
{
    // A ringed planet seen from 10 radii: the ring dots brighten pixels of
    // the second bank around the body, and the rules return to add / cross.
    const int16_t planet = add_planet(1000, 0, 0.5);
    body_ring_radius[planet] = 1.5;
    body_ring_tilt[planet] = 1;
    put_ship(0, -1, 995);
    no_draw_mode = 0;
    fill_frame(64);
    draw_ring_half(planet, 0, 0, 1000, 0, 0);
    EXPECT_GT(pixels_other_than(64), 0);
    EXPECT_EQ(star_point_mode, 0);
    EXPECT_EQ(star_point_cross, 1);

    // From far away the dots are too faint to show.
    put_ship(0, 0, -10000);
    fill_frame(64);
    draw_ring_half(planet, 0, 0, 1000, 0, 0);
    EXPECT_EQ(pixels_other_than(64), 0);
}

} // namespace

namespace {

// The generator state after the ring's draws, replayed from the ring's
// recipe: seed, layers, dots; per layer the step choice, two mode draws,
// one draw per ring point and two per dot, then the widening draw.
uint32_t ring_draws_replayed(int16_t body, double ring_radius, int16_t reduction)
{
    fast_srand(trunc_to<uint32_t>(body + 10000 * ring_radius));
    const uint32_t layer_draw = fast_random(31);
    const uint32_t dot_draw = fast_random(3);
    int32_t layers = static_cast<int32_t>(layer_draw) + 1 - reduction;
    const int32_t dots = static_cast<int32_t>(dot_draw) + 1;
    for (; layers > 0; --layers) {
        int32_t step;
        if (fast_random(7) == 0)
            step = static_cast<int32_t>(fast_random(3)) + 1;
        else
            step = static_cast<int32_t>(fast_random(7)) + 1;
        (void)fast_random(1);
        (void)fast_random(1);
        for (int32_t acc = step; acc + step < 180;) {
            acc += step + static_cast<int32_t>(fast_random(1));
            for (int32_t d = 0; d < 2 * dots; ++d)
                (void)fast_random(0x7FFF);
        }
        (void)fast_random(7);
    }
    return fast_random_seed;
}

} // namespace

TEST_F(planets_view, the_ring_makes_its_draws_in_the_recipes_order_and_number)
{
    const int16_t planet = add_planet(1000, 0, 0.5);
    body_ring_radius[planet] = 1.5;
    body_ring_tilt[planet] = 1;
    put_ship(0, -1, 995);
    struct {
        int16_t start, reduction;
    } cases[] = {{0, 0}, {359, 0}, {95, 7}, {200, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.reduction);
        fast_srand(1);
        draw_ring_half(planet, 0, 0, 1000, c.start, c.reduction);
        const uint32_t after_ring = fast_random_seed;
        EXPECT_EQ(after_ring, ring_draws_replayed(planet, 1.5, c.reduction));
    }
}

TEST_F(planets_view, map_seeds_multiply_the_type_factor_into_the_bodys_orbit)
{
    const int16_t p0 = add_planet(1000, 3, 0.5, 1);
    body_seed[p0] = 1000;
    body_orbit_tilt[p0] = 2;
    body_orbit_squash[p0] = 0.5;
    const int16_t p1 = add_planet(2000, 0.25, 0.5, 0);
    body_seed[p1] = 8;
    body_orbit_tilt[p1] = 4;
    body_orbit_squash[p1] = 2;
    const int16_t m2 = add_moon(p0, 10, 0.5, 0.1, 5);
    const int16_t m3 = add_moon(p0, 20, 1.5, 0.1, 0);
    nearstar_radius = 3;
    // Planets: type x 1000000 x seed x tilt x squash x angle; type 0 takes
    // body x 2000000. Moons: the factor x the nearstar's radius x angle.
    EXPECT_DOUBLE_EQ(body_map_seed(p0), 1000000.0 * 1000 * 2 * 0.5 * 3);
    EXPECT_DOUBLE_EQ(body_map_seed(p1), 2000000.0 * 8 * 4 * 2 * 0.25);
    EXPECT_DOUBLE_EQ(body_map_seed(m2), 5000000.0 * 3 * 0.5);
    EXPECT_DOUBLE_EQ(body_map_seed(m3), 6000000.0 * 3 * 1.5);
}

TEST_F(planets_view, a_ringed_disc_draws_far_ring_half_then_shade_then_near_half)
{
    // Radius 0.5 seen from about 14.2 (between 25 and 100 radii): a shaded
    // disc with its ring, reduction trunc(14.2 / 0.5 x 0.05) = 1.
    const int16_t planet = add_planet(1000, 0, 0.5);
    body_ring_radius[planet] = 1.5;
    body_ring_tilt[planet] = 1;
    put_ship(2, -1, 986);

    // The same steps by hand: the far half starts opposite the bearing
    // from the body to the ship, the shade's light 124 degrees from the
    // bearing of the light, then the near half.
    fill_frame(64);
    body_position(planet);
    const double x = body_pos_x, y = body_pos_y, z = body_pos_z;
    const int16_t start = static_cast<int16_t>(359 - bearing_to_point(2, 986));
    const int16_t far_start = static_cast<int16_t>((start + 180) % 360);
    int16_t light = static_cast<int16_t>(124 - light_bearing(planet));
    if (light < 0)
        light = static_cast<int16_t>(light + 360);
    star_point_bank = 0x40;
    draw_ring_half(planet, x, y, z, far_start, 1);
    draw_globe_shade(start, frame, support_data, GLOBE_POINT_LIST_SIZE, x, y, z, 0.5f, light, 130, 127);
    draw_ring_half(planet, x, y, z, start, 1);
    const std::vector<uint8_t> expected(frame, frame + FRAME_BYTES);
    ASSERT_GT(pixels_other_than(64), 1);   // the ring dots are in view

    fill_frame(64);
    star_point_bank = 0xC0;
    draw_planets();
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + FRAME_BYTES), expected);
    EXPECT_EQ(star_point_bank, 0x40);
    // Nothing else draws from the generator: its state is the near half's,
    // whose layer count the reduction lowers.
    const uint32_t after_view = fast_random_seed;
    EXPECT_EQ(after_view, ring_draws_replayed(planet, 1.5, 1));
}

TEST_F(planets_view, the_globe_shows_the_landing_cross_and_the_site_is_read_before_it)
{
    // A planet 20 radii away: a globe. The key of a single body is already
    // stored, so its map (all 5) is kept as it is.
    const int16_t planet = add_planet(1000, 0, 0.5);
    put_ship(0, 0, 990);
    map_pair_key = 0;
    std::memset(planet_map, 5, MAP_CELLS);
    // With the all-zero point list every globe point lands on the centre
    // pixel, reading the map from the rotation on: the last of the 11293
    // points shows map cell start + 11292.
    body_position(planet);
    const int32_t start = 359 - bearing_to_point(0, 990);
    const int32_t last_cell = start + GLOBE_POINT_LIST_SIZE / 2 - 1;
    local_target = planet;
    landing_site_set = 1;

    // The site on that very cell, then 179 cells before it (the bar's
    // east end), then 181 before (just past it).
    struct {
        int32_t site;
        uint8_t shown;
    } cases[] = {{last_cell, 0xC0 | (5 ^ 0x1E)}, {last_cell - 179, 0xC0 | (5 ^ 0x1E)}, {last_cell - 181, 0xC0 | 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        landing_latitude = static_cast<int16_t>(c.site / 360);
        landing_longitude = static_cast<int16_t>(c.site % 360);
        fill_frame(0);
        draw_planets();
        EXPECT_EQ(pixel(158, 100), c.shown);
        EXPECT_EQ(std::count(planet_map, planet_map + MAP_CELLS, 5), MAP_CELLS);
        EXPECT_EQ(landing_map_value, 5);
    }
}

TEST_F(planets_view, a_moons_map_is_made_in_its_own_block_and_the_planet_map_pointer_comes_back)
{
    // The moon 10 from its planet, the ship 2 from the moon: the moon is
    // within 25 radii, its planet (radius 0.2, 8 away) is not.
    const int16_t planet = add_planet(1000, 0, 0.2);
    const int16_t moon = add_moon(planet, 10, 0, 0.2);
    put_ship(0, 0, 1008);
    uint8_t* const planet_block = planet_map;
    std::memset(planet_map, 7, MAP_CELLS);
    std::memset(aux_map, 7, MAP_CELLS);
    draw_planets();
    EXPECT_EQ(map_rebuild_a, -1);      // the moon's map was made
    EXPECT_EQ(map_rebuild_b, planet);  // the planet's waits
    EXPECT_EQ(planet_map, planet_block);
    EXPECT_EQ(std::count(planet_map, planet_map + MAP_CELLS, 7), MAP_CELLS);
    EXPECT_LT(std::count(aux_map, aux_map + MAP_CELLS, 7), MAP_CELLS);
    EXPECT_GT(body_rotation_period[moon], 0);
}
