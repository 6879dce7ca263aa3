// An area comes out the same whichever way the player arrives: a landing
// after the ship's readings in space, a resume after start-up, a first and a
// later entry within one visit, a fresh start and a visit to another world
// before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/build_variant.h"
#include "engine/saved_state.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "galaxy/star_physics.h"
#include "platform/headless.h"
#include "surface/critters.h"
#include "surface/structures.h"
#include "surface/surface_mode_fixture.h"

namespace {

constexpr int32_t MAP_BYTES = 40000;
constexpr int32_t TEXTURE_BYTES = 65536;
constexpr uint8_t STRUCTURE_CELL = 64;

// What one entry built: the climate, the colours, the sky, the ground, its
// looks and its animals (their kinds thin out with the cold).
struct built_area {
    float temperature;
    int16_t terrain, life;
    uint8_t settled;
    std::vector<uint8_t> palette, sky, heights, objects, texture;
    std::vector<int32_t> looks;
    std::vector<int8_t> animals;
};

built_area capture_area()
{
    return {hud_temperature_target,
            terrain_type,
            life_level,
            settled_area,
            std::vector<uint8_t>(surface_palette, surface_palette + 768),
            std::vector<uint8_t>(aux_map, aux_map + 64800),
            std::vector<uint8_t>(grid_a, grid_a + MAP_BYTES),
            std::vector<uint8_t>(grid_b, grid_b + MAP_BYTES),
            std::vector<uint8_t>(planet_map, planet_map + TEXTURE_BYTES),
            {texture_scale, ground_fill_mode, rock_count_mask, light_offset, object_detail_limit, walker_variant},
            std::vector<int8_t>(critter_kind, critter_kind + critter_count)};
}

void expect_same_area(const built_area& a, const built_area& b)
{
    EXPECT_EQ(a.temperature, b.temperature);
    EXPECT_EQ(a.terrain, b.terrain);
    EXPECT_EQ(a.life, b.life);
    EXPECT_EQ(a.settled, b.settled);
    EXPECT_TRUE(a.palette == b.palette) << "palette";
    EXPECT_TRUE(a.sky == b.sky) << "sky";
    EXPECT_TRUE(a.heights == b.heights) << "heightmap";
    EXPECT_TRUE(a.objects == b.objects) << "objects";
    EXPECT_TRUE(a.texture == b.texture) << "ground texture";
    EXPECT_EQ(a.looks, b.looks);
    EXPECT_EQ(a.animals, b.animals);
}

int32_t structure_cells(const built_area& a)
{
    int32_t n = 0;
    for (uint8_t v : a.objects)
        n += v == STRUCTURE_CELL;
    return n;
}

struct area_arrival : surface_fixture {
    void SetUp() override
    {
        surface_fixture::SetUp();
        build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        temperature_model = TEMPERATURE_MODEL_NEW;
        headless_set_clock({2003, 7, 9, 12, 30, 0});
        // A planet's surface map takes its colours from its bank of the
        // palette; the map generator writes them, whatever stood there.
        std::memset(palette_shadow, 63, sizeof palette_shadow);
        moving_sun = 0;
        settled_area = 0;
        pin_clock();
    }

    // Every reading of the clock in one test gives the same game time, to
    // the whole second: the clock's calls are counted afresh.
    static void pin_clock()
    {
        clock_last_second = -1;
        clock_calls_this_second = clock_calls_last_second = 1;
        update_game_time();
    }

    // Main's way into the surface: the landing site prepared, the mode
    // started, the first area built.
    static built_area enter(uint8_t resume)
    {
        pin_clock();
        EXPECT_TRUE(prepare_landing_site(1));
        surface_resume = resume;
        begin_surface_visit();
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        return capture_area();
    }

    // A landing: the space loop has taken its readings frame after frame.
    static built_area land()
    {
        pin_clock();
        update_cockpit_readings();
        return enter(0);
    }

    // A resume: start-up made the system afresh (its star values unknown)
    // and a position file waits.
    built_area resume()
    {
        nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;
        write_position_file(position_record(AREA_CENTRE, -1000, AREA_CENTRE, 0));
        return enter(1);
    }

    // On foot across the east edge into the next area, and back across its
    // west edge into this one.
    static built_area walk_out_and_back()
    {
        const int16_t longitude = landing_longitude;
        observer_z = AREA_CENTRE;
        for (float beyond : {AREA_CENTRE + AREA_EDGE + 5000.0f, AREA_CENTRE - AREA_EDGE - 5000.0f}) {
            observer_x = beyond;
            EXPECT_TRUE(test_area_edge());
            pin_clock();
            end_area_pass();
            set_up_area();
        }
        EXPECT_EQ(landing_longitude, longitude);
        return capture_area();
    }
};

// A class 8 or 9 star draws a variation of its mass from the fast generator.
// A landing finds that worked out by the readings in space, a resume does
// not; either way the climate's own draws (the latitude term, the felisian
// walk into the terrain's range) and what the ground makes of the
// temperature must come out the same.
TEST_F(area_arrival, a_landing_and_a_resume_on_a_star_of_varying_mass_build_the_same_area)
{
    // The star's mass varies by the same draws in every case (its seed is
    // its x); the orbits put the planet where the climate's draws show.
    struct {
        const char* what;
        uint16_t star_class;
        float star_radius;
        int8_t type;
        double orbit;
        int16_t ground; // the hot ground's terrain, 16 + type when not hot
    } cases[] = {
        {"class 8, felisian", 8, 5, 3, 30, -1},
        {"class 8, quartz", 8, 5, 8, 40, TERRAIN_PLANET_TYPE + 8},
        {"class 8, quartz, molten", 8, 8, 8, 57, TERRAIN_LAVA},
        {"class 9, felisian", 9, 5, 3, 28, -1},
        {"class 9, quartz", 9, 5, 8, 30, TERRAIN_PLANET_TYPE + 8},
        {"class 9, quartz, glassy", 9, 12, 8, 175.5, TERRAIN_GLASSIFIED},
        {"class 9, quartz, molten", 9, 12, 8, 145, TERRAIN_LAVA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // A system made afresh: its star values are not known yet.
        nearstar_class = c.star_class;
        nearstar_radius = c.star_radius;
        nearstar_x = 31234.5;
        nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;
        body_type[planet] = c.type;
        body_orbit_radius[planet] = c.orbit;
        // The ship beside the planet, as before a landing.
        body_position(planet);
        put_ship(body_pos_x + 1, body_pos_y, body_pos_z);
        nearstar_distance = std::sqrt(stardrifter_x * stardrifter_x + stardrifter_z * stardrifter_z) + 1;

        const built_area landed = land();
        const built_area resumed = resume();
        const built_area again = walk_out_and_back();
        expect_same_area(landed, resumed);
        expect_same_area(resumed, again);
        if (c.ground != -1) {
            // On hot ground the heightmap itself follows the temperature.
            EXPECT_EQ(landed.terrain, c.ground);
        }
    }
}

// The life level reads the terrain before a lifeless world's generator names
// it: a felisian area visited before must not change it, whatever it turned
// out to be, whichever landable lifeless type comes next, and whether or not
// that world's ground is hot enough to take a terrain of its own. On such a
// world the terrain takes nothing off, so the level is that of the planet's
// seed alone, and the area is the one a fresh start builds.
TEST_F(area_arrival, the_life_level_and_structures_of_a_lifeless_world_ignore_the_area_before)
{
    // (1 + 6585 + 0.0711) x 4112 = 27081924.36: planet seed base 27081924.
    // The seed adds radius, orbit and angle, so nearer orbits keep it when
    // the angle takes up the difference.
    const int32_t base = 27081924;
    const double seed_sum = 1 + 6585 + 0.0711;

    // The life level from that seed: eight draws of F(1023) + 1, less 4192,
    // over 364; no terrain cut on a lifeless world.
    fast_srand(static_cast<uint32_t>(base));
    int32_t sum = -4192;
    for (int k = 0; k < 8; ++k)
        sum += static_cast<int32_t>(fast_random(1023)) + 1;
    const int16_t expected_life = static_cast<int16_t>(sum > 0 ? std::min(sum / 364, 20) : 0);
    ASSERT_GE(expected_life, 7);

    // What the felisian area before turned out to be: every terrain that
    // takes something off the life level. Ice needs a polar area.
    struct left_over {
        int16_t terrain_level, latitude;
        int16_t terrain;
    };
    const left_over before[] = {
        {0, 60, TERRAIN_OCEAN},    {40, 60, TERRAIN_PLAINS}, {48, 60, TERRAIN_SHRUBLAND},
        {250, 60, TERRAIN_DESERT}, {250, 119, TERRAIN_ICE},
    };

    // Far out the ground is the type's own, 16 + type; near the large star
    // it glassifies or melts, and the generator names it 5, 6 or 7 instead.
    struct world {
        double orbit;
        bool hot;
    };
    const world worlds[] = {{6585, false}, {175.5, true}, {150, true}};
    bool hot_seen[3] = {false, false, false};

    for (int8_t type : {1, 2, 4, 5, 7, 8})
        for (const world& w : worlds) {
            SCOPED_TRACE(testing::Message() << "planet type " << int(type) << ", orbit " << w.orbit);
            SetUp();
            nearstar_class = 9;
            nearstar_radius = 12;
            nearstar_mass_cache = nearstar_temperature_cache = nearstar_luminosity_cache = -1;
            body_type[planet] = 3;
            const int16_t felisian = planet;
            const int16_t lifeless = add_planet(w.orbit, seed_sum - 1 - w.orbit, 1, type);

            // A fresh start: nothing has touched the terrain yet.
            local_target = lifeless;
            const built_area fresh = enter(0);
            ASSERT_EQ(planet_seed_base, base);
            if (w.hot) {
                ASSERT_TRUE(fresh.terrain >= TERRAIN_GLASSIFIED && fresh.terrain <= TERRAIN_ALLLAVA) << fresh.terrain;
                hot_seen[fresh.terrain - TERRAIN_GLASSIFIED] = true;
            } else {
                ASSERT_EQ(fresh.terrain, TERRAIN_PLANET_TYPE + type);
            }
            EXPECT_EQ(fresh.life, expected_life);
            // Seven or more makes the structure level 6: drawn structures,
            // which lifeless ground never takes, and then a settled area.
            EXPECT_EQ(fresh.settled, 1);
            EXPECT_EQ(structure_cells(fresh), 0);

            for (const left_over& b : before) {
                SCOPED_TRACE(testing::Message() << "after terrain " << b.terrain);
                local_target = felisian;
                landing_terrain_level = b.terrain_level;
                landing_latitude = b.latitude;
                begin_surface_visit();
                surface_visit.pass_kind = surface_pass::first_entry;
                set_up_area();
                ASSERT_EQ(terrain_type, b.terrain);
                end_area_pass();

                settled_area = 0;
                landing_latitude = 60;
                local_target = lifeless;
                const built_area after = enter(0);
                expect_same_area(fresh, after);
            }
        }
    // Glassified, molten and all-lava ground each came up.
    EXPECT_TRUE(hot_seen[0] && hot_seen[1] && hot_seen[2]);
}

} // namespace
