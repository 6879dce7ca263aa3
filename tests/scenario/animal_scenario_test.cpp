// Landings on pinned felisian areas with animals about the observer, the
// clock scripted frame by frame: the same frames every time, and the
// animals drawn and moving.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "galaxy/biomes.h"
#include "engine/random.h"
#include "galaxy/game_clock.h"
#include "platform/headless.h"
#include "surface/critters.h"
#include "surface/surface_generator.h"
#include "surface/surface_mode_fixture.h"

namespace {

struct animal_scenario : surface_fixture {
    void SetUp() override
    {
        surface_fixture::SetUp();
        std::memset(palette_shadow, 63, sizeof palette_shadow);
        clock_calls_this_second = clock_calls_last_second = 1;
        clock_last_second = 0;
        headless_set_clock({2026, 12, 12, 20, 0, 0});
        update_game_time();
        moving_sun = 0;
    }

    struct outcome {
        std::vector<std::vector<uint8_t>> screens;
        std::vector<float> start, end;
        int16_t count = 0;
    };

    // Lands, pins the area's terrain and animals, gathers the first animals
    // round the observer (none when `animals` is false) and runs 200 frames
    // with the clock stepping one second every 18 frames.
    outcome land(int16_t terrain, uint16_t seed, bool animals)
    {
        SetUp();
        body_type[planet] = 3;
        begin_surface_visit();
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        terrain_type = terrain;
        library_srand(seed);
        setup_critters();
        outcome o;
        o.count = critter_count;
        const int16_t near = std::min<int16_t>(critter_count, 12);
        for (int16_t k = 0; k < near; ++k) {
            const double a = k * 30 * 0.017453292519943295;
            critter_x[k] = static_cast<float>(observer_x + std::sin(a) * (9000 + 1500 * k));
            critter_z[k] = static_cast<float>(observer_z + std::cos(a) * (9000 + 1500 * k));
            critter_cell[k] = static_cast<uint16_t>(static_cast<int>(critter_z[k] / 16384) * 200 +
                                                    static_cast<int>(critter_x[k] / 16384));
            o.start.push_back(critter_x[k]);
            o.start.push_back(critter_z[k]);
        }
        if (!animals)
            critter_count = 0;
        const size_t first = headless_captures().size();
        for (int f = 0; f < 200; ++f) {
            const int s = f / 18;
            headless_set_clock({2026, 12, 12, 20, static_cast<uint8_t>(s / 60), static_cast<uint8_t>(s % 60)});
            surface_frame();
        }
        for (size_t k = first; k < headless_captures().size(); ++k)
            o.screens.emplace_back(headless_captures()[k].screen.begin(), headless_captures()[k].screen.end());
        for (int16_t k = 0; k < near; ++k) {
            o.end.push_back(critter_x[k]);
            o.end.push_back(critter_z[k]);
        }
        return o;
    }
};

TEST_F(animal_scenario, pinned_forest_and_plains_areas_draw_the_same_moving_animals_every_time)
{
    struct {
        int16_t terrain;
        uint16_t seed;
    } areas[] = {{TERRAIN_FOREST, 1}, {TERRAIN_PLAINS, 2}};
    for (const auto& area : areas) {
        SCOPED_TRACE(area.terrain);
        const outcome a = land(area.terrain, area.seed, true);
        const outcome b = land(area.terrain, area.seed, true);
        const outcome bare = land(area.terrain, area.seed, false);
        ASSERT_GT(a.count, 12);
        ASSERT_GT(a.screens.size(), 100u);
        EXPECT_TRUE(a.screens == b.screens);
        EXPECT_EQ(a.end, b.end);
        // Drawn: the same landing without them shows other pictures (a
        // picture is captured only when it differs from the one before).
        EXPECT_FALSE(a.screens == bare.screens);
        // Moving: most of the gathered animals are elsewhere by the end.
        int moved = 0;
        for (size_t i = 0; i < a.start.size(); i += 2)
            moved += a.start[i] != a.end[i] || a.start[i + 1] != a.end[i + 1];
        EXPECT_GE(moved, 6);
    }
}

} // namespace
