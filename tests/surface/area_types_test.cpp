// Whole areas of each lifeless planet type and of the hot surfaces: the same
// area at every landing, whatever the buffers held, with each type's marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/build_variant.h"
#include "engine/saved_state.h"
#include "flight/cockpit_hud.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "surface/area_maps.h"
#include "surface/structures.h"
#include "surface/surface_fixture.h"
#include "surface/surface_generator.h"
#include "surface/surface_state.h"

namespace {

struct area_types_test : surface_maps_test {
    // The inputs of one landing; everything the generator may change is set
    // again before each landing, as the surface mode derives it afresh.
    int8_t type = 4;
    int16_t ltl = 40;
    float celsius = 20;
    int32_t planet_base_override = 1;
    double identity_override = 1234.5;
    int16_t life_before = 0;
    void land()
    {
        build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        temperature_model = TEMPERATURE_MODEL_NEW;
        nearstar_identity = identity_override;
        local_target = 2;
        body_type.fill(0);
        body_type[2] = type;
        // By default a planet of structure level 0, so that the recipe's own
        // ground shows.
        planet_seed = planet_seed_base = planet_base_override;
        area_seed = -77001;
        terrain_type = 0;
        life_level = life_before;
        settled_area = 0;
        latitude_angle = 30;
        landing_latitude = 40;
        landing_longitude = 100;
        landing_terrain_level = ltl;
        landing_map_value = 60;
        landing_sky_level = {20, 7};
        hud_temperature_target = celsius;
        sun_distance = 1000;
        sun_x = -900;
        sun_z = 100;
        generate_surface();
    }
    static void junk()
    {
        std::memset(grid_a, 0xA5, 40000);
        std::memset(grid_b, 0x5A, 40000);
        std::memset(planet_map, 0xC3, 65536);
        rock_size = rock_height = rock_count_mask = 999;
        rock_fill_mode = 7;
        texture_scale = 77;
        sea_cells_bare = sea_swell = sea_wake = glass_plane = 1;
        level0_cells_drawn = 0;
        tree_count = 123456;
    }

    struct area {
        std::vector<uint8_t> heights, objects, texture;
        int16_t terrain, scale;
        float size, height;
        int16_t mask, detail, light, life;
        uint8_t rock_fill, ground_fill, level0, swell, wake, glass, bare, sky;
        int32_t trees;
        bool operator==(const area&) const = default;
    };
    static area snapshot()
    {
        return {std::vector<uint8_t>(grid_a, grid_a + 40000),
                std::vector<uint8_t>(grid_b, grid_b + 40000),
                std::vector<uint8_t>(planet_map, planet_map + 65536),
                terrain_type,
                texture_scale,
                rock_size,
                rock_height,
                rock_count_mask,
                object_detail_limit,
                light_offset,
                life_level,
                rock_fill_mode,
                ground_fill_mode,
                level0_cells_drawn,
                sea_swell,
                sea_wake,
                glass_plane,
                sea_cells_bare,
                landing_sky_level[0],
                tree_count};
    }
};

int32_t count_above(const uint8_t* map, int32_t n, uint8_t v)
{
    return static_cast<int32_t>(std::count_if(map, map + n, [v](uint8_t b) { return b > v; }));
}

TEST_F(area_types_test, every_type_gives_the_same_area_at_each_landing_with_its_own_marks)
{
    static const std::set<uint8_t> halvings = {0, 1, 2, 4, 8, 16};
    struct row {
        int8_t type;
        int16_t ltl;
        float kelvin;
        int16_t terrain;
        std::function<void(const std::string&)> marks;
    };
    const std::vector<row> rows = {
        {1, 112, 290, 17,
         [](const std::string& at) {
             // No rings: only plain texels and their halvings.
             for (int32_t k = 0; k < 65536; ++k)
                 ASSERT_TRUE(halvings.count(planet_map[k])) << at << " texel " << k;
         }},
        {1, 20, 290, 17,
         [](const std::string& at) {
             // At least 44 rings whose walls rise 3.5 or more above 16.
             EXPECT_GT(count_above(planet_map, 65536, 16), 1000) << at;
         }},
        {2, 40, 290, 18, [](const std::string&) {}},
        {4, 70, 290, 20,
         [](const std::string& at) {
             // No pits at 64 or more, and this type draws no streaks.
             EXPECT_TRUE(std::all_of(planet_map, planet_map + 65536, [](uint8_t t) { return t == 16; })) << at;
         }},
        {4, 30, 290, 20,
         [](const std::string& at) {
             EXPECT_GT(std::count_if(planet_map, planet_map + 65536, [](uint8_t t) { return t < 16; }), 1000)
                 << at;
         }},
        {5, 45, 290, 21,
         [](const std::string& at) {
             // The central crater's doubled rocks and redrawn mask.
             EXPECT_TRUE(rock_count_mask == 15 || rock_count_mask == 31) << at;
             EXPECT_EQ(std::fmod(rock_size, 2.0f), 0.0f) << at;
             // The bright site doubled the sky level.
             EXPECT_EQ(landing_sky_level[0], 40) << at;
         }},
        {7, 100, 250, 23,
         [](const std::string& at) {
             // Pillars at the offset less one, at most 118.
             EXPECT_GT(count_above(grid_a, 40000, 0), 10000) << at;
         }},
        {8, 10, 250, 24,
         [](const std::string& at) {
             EXPECT_GE(*std::max_element(grid_a, grid_a + 40000), 100) << at;
             EXPECT_EQ(rock_fill_mode, 1) << at;
         }},
        {8, 110, 250, 24,
         [](const std::string& at) {
             // Halved rocks of equal height and size.
             EXPECT_EQ(rock_height, rock_size) << at;
         }},
        // The hot surfaces override the recipe of any type.
        {1, 40, 1001, TERRAIN_GLASSIFIED,
         [](const std::string& at) {
             EXPECT_EQ(glass_plane, 1) << at;
             EXPECT_EQ(level0_cells_drawn, 0) << at;
         }},
        {7, 40, 3001, TERRAIN_LAVA,
         [](const std::string& at) {
             EXPECT_EQ(sea_swell, 1) << at;
             EXPECT_EQ(texture_scale, 128) << at;
         }},
        {8, 40, 5001, TERRAIN_ALLLAVA,
         [](const std::string& at) {
             EXPECT_EQ(sea_cells_bare, 1) << at;
             for (int32_t k = 0; k < 40000; ++k) {
                 if (grid_a[k] == 0) {
                     ASSERT_EQ(grid_b[k] & 3, 0) << at << " cell " << k;
                 }
             }
         }},
    };
    for (const row& r : rows) {
        std::string at = "type " + std::to_string(r.type) + " level " + std::to_string(r.ltl) + " at " +
                         std::to_string(r.kelvin) + " K";
        type = r.type;
        ltl = r.ltl;
        celsius = static_cast<float>(r.kelvin - 273.15);
        land();
        area first = snapshot();
        EXPECT_EQ(terrain_type, r.terrain) << at;
        r.marks(at);
        land();
        EXPECT_TRUE(snapshot() == first) << at << ", landing again";
        junk();
        land();
        EXPECT_TRUE(snapshot() == first) << at << ", landing over junk";
    }
}

TEST_F(area_types_test, structures_come_after_the_object_counts_and_follow_the_planet)
{
    // Planet seeds of structure level 3 (band 0..91) and 5, worked out apart
    // from the code: level 3 marks cells over the counts just drawn, level 5
    // lays the plateau at 50 over the recipe's relief and the furrows.
    type = 4;
    ltl = 40;
    celsius = 20;
    land();
    ASSERT_EQ(std::count(grid_b, grid_b + 40000, uint8_t{64}), 0);

    planet_base_override = 1988;
    land();
    EXPECT_GT(std::count(grid_b, grid_b + 40000, uint8_t{64}), 0);

    planet_base_override = 84628;
    land();
    EXPECT_GE(*std::min_element(grid_a, grid_a + 40000), 50);
    EXPECT_EQ(std::count(grid_b, grid_b + 40000, uint8_t{64}), 0);
    // The counts of step 7 are still there.
    EXPECT_GT(std::count_if(grid_b, grid_b + 40000, [](uint8_t o) { return (o & 3) != 0; }), 10000);

    // A system with structures of its own: life is gone from the area.
    planet_base_override = 1;
    identity_override = 15995.519845;
    life_before = 4;
    land();
    EXPECT_EQ(life_level, 0);
}

} // namespace
