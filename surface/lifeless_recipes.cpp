/*
 * Shapes one area for a lifeless planet type. Each recipe builds a base heightmap, adds hills or
 * craters to it, marks the ground texture with craters and random walks, then sets the rock
 * globals. The amounts scale with landing_terrain_level: most counts grow or shrink with it, and
 * some features appear only in a band of levels. Every recipe takes its numbers from random_below
 * in a fixed order, so for a given seed moving or adding a draw changes the whole area.
 * run_lifeless_recipe picks the recipe by type.
 */
#include "surface/lifeless_recipes.h"

#include <algorithm>

#include "engine/random.h"
#include "flight/planets_view.h"
#include "galaxy/surface_map.h"
#include "surface/area_maps.h"
#include "surface/surface_generator.h"
#include "surface/terrain_primitives.h"

namespace {

uint8_t* texture() { return ground_texture(); }

// Clamps first and narrows after, so out-of-range counts never wrap.
int16_t clamp16(int32_t v, int32_t lo, int32_t hi) { return static_cast<int16_t>(std::clamp(v, lo, hi)); }

// n streaks across the texture, each of random_below(max_steps) steps.
void streak_texture_walks(int32_t n, int16_t max_steps)
{
    // Each walk draws its own length just before carving, so n walks consume n length draws
    // interleaved with the walks' own.
    for (int32_t w = 0; w < n; ++w) {
        int16_t steps = random_below(max_steps);
        carve_random_walk(texture(), steps, -1, -1, GROUND_TEXTURE_SIDE);
    }
}

} // namespace

void dusty_recipe()
{
    const int32_t ltl = landing_terrain_level;
    int16_t s = random_below(5);
    // Three in five areas get range 25 with 4..7 passes, one gets range 5..9 with offset 1, and
    // one gets range 10 with 2 passes and offset 0..-4.
    if (s <= 2) {
        int16_t passes = static_cast<int16_t>(random_below(4) + 4);
        make_base_heightmap(25, passes, 0);
    } else if (s == 3) {
        int16_t range = static_cast<int16_t>(random_below(5) + 5);
        make_base_heightmap(range, 1, 1);
    } else {
        int16_t offset = random_below(5);
        make_base_heightmap(10, 2, static_cast<int8_t>(-offset));
    }

    // 32..79 minus the terrain level, held to 0..30. Level 0 always gives 30; at level 60 a draw
    // of 10 gives 0.
    int16_t craters = clamp16(random_below(48) + 32 - ltl, 0, 30);
    for (int16_t n = 0; n < craters; ++n) {
        int16_t depth = random_below(32);
        int16_t power = random_below(20);
        int16_t radius = random_below(50);
        int16_t z = random_below(200);
        int16_t x = random_below(200);
        // Radius 5..54, depth 0..0.31 and power 0.375..1.725. z is drawn before x.
        add_crater(heightmap(), x, z, static_cast<int16_t>(radius + 5), 127, static_cast<float>(depth * 0.01),
                   static_cast<float>((power + 5) * 0.075), HEIGHTMAP_SIDE);
    }

    // 64..111 minus the level, never below 0.
    int32_t rings = std::max(random_below(48) + 64 - ltl, 0);
    for (int32_t n = 0; n < rings; ++n) {
        int16_t x = random_below(200);
        int16_t z = random_below(200);
        int16_t r = static_cast<int16_t>(random_below(32) + 10);
        add_crater(texture(), x, z, r, 31, 0.35f, 1, GROUND_TEXTURE_SIDE);
        // Odd rings get a trench inside them toward the far corner: a shadow.
        if (r % 2 != 0)
            add_crater(texture(), static_cast<int16_t>(x + r / 3), static_cast<int16_t>(z + r / 3),
                       static_cast<int16_t>(-r), 31, 0.35f, 1, GROUND_TEXTURE_SIDE);
    }

    int16_t walks = random_below(100);
    streak_texture_walks(walks, 1000);

    int16_t a = random_below(2);
    int16_t b = random_below(2);
    // Gives 0 when b is 0, otherwise 15 or 31.
    rock_count_mask = static_cast<int16_t>((16 * a + 15) * b);
    rock_size = static_cast<float>(random_below(500) + 150);
    rock_height = static_cast<float>(random_below(300) + 100);
}

void thick_air_recipe()
{
    const int32_t ltl = landing_terrain_level;
    make_base_heightmap(10, 1, 0);

    // Grows with the level: level 40 gives 40..139 hills, radius 50..149 and height 10..59.
    int32_t hills = random_below(100) + ltl;
    for (int32_t n = 0; n < hills; ++n) {
        int16_t height = random_below(50);
        int16_t radius = random_below(100);
        int16_t z = random_below(200);
        int16_t x = random_below(200);
        add_hill(x, z, static_cast<uint16_t>(radius + 50), static_cast<float>(height + 10), 0, 1);
    }

    // Half the areas get pits and mounds sharing one depth of 0..0.18. Their centres run to 255,
    // past the 0..199 used elsewhere. The other half get streaks.
    if (random_below(2) == 0) {
        int16_t many = random_below(200);
        int16_t fewer = random_below(100);
        int32_t n = std::max(many + ltl - fewer, 0);
        int16_t depth_pick = random_below(10);
        float depth = static_cast<float>(depth_pick * 0.02);
        for (int32_t k = 0; k < n; ++k) {
            int16_t x = random_below(256);
            int16_t z = random_below(256);
            int16_t r = static_cast<int16_t>(random_below(8) + 8);
            if (random_below(2) != 0)
                add_crater(texture(), x, z, static_cast<int16_t>(-r), 31, depth, 1, GROUND_TEXTURE_SIDE);
            else
                add_crater(texture(), x, z, r, 31, depth, 1, GROUND_TEXTURE_SIDE);
        }
    } else {
        int32_t n = random_below(500) + ltl;
        int16_t m = random_below(2000);
        streak_texture_walks(n, m);
    }

    rock_size = static_cast<float>(random_below(500) + 500);
    // 7 or 15.
    rock_count_mask = static_cast<int16_t>(random_below(2) * 8 + 7);
    rock_height = static_cast<float>(random_below(150) + 50);
}

void creased_recipe()
{
    const int32_t ltl = landing_terrain_level;
    int16_t offset = random_below(5);
    int16_t passes = static_cast<int16_t>(random_below(3) + 3);
    // Range 15, 3..5 passes, offset 0..-4.
    make_base_heightmap(15, passes, static_cast<int8_t>(-offset));

    // Steep mesas cut flat at 30 to 50 per cent of their height.
    int16_t mesas = random_below(15);
    for (int16_t n = 0; n < mesas; ++n) {
        int16_t a = static_cast<int16_t>(random_below(15) + 7);
        double u1 = random_unit();
        double u2 = random_unit();
        // Height is 3.5..7 times the radius, cut at 30..50 per cent, never above 127. For a = 10
        // and both units 0.5: b = 52.5, c = 21.
        double b = a * (u1 * 3.5 + 3.5);
        double c = std::min(b * (u2 * 0.2 + 0.3), 127.0);
        int16_t z = random_below(200);
        int16_t x = random_below(200);
        add_hill(x, z, static_cast<uint16_t>(a), static_cast<float>(b), static_cast<float>(c), 0);
    }

    int16_t smooth_passes = static_cast<int16_t>(random_below(2) + 1);
    // Runs after the mesas, so their edges soften too.
    smooth_heightmap(smooth_passes);

    // None from level 64 on. Centres stay in 25..174.
    for (int32_t n = 0; n < 64 - ltl; ++n) {
        int16_t x = static_cast<int16_t>(random_below(150) + 25);
        int16_t z = static_cast<int16_t>(random_below(150) + 25);
        int16_t radius = static_cast<int16_t>(random_below(10) + 15);
        add_crater(texture(), x, z, static_cast<int16_t>(-radius), 31, 0.25f, 1, GROUND_TEXTURE_SIDE);
    }

    rock_size = static_cast<float>(random_below(200) + 100);
    rock_count_mask = static_cast<int16_t>(random_below(2) * 4 + 3);
    rock_height = static_cast<float>(random_below(200) + 100);
}

void thin_air_recipe()
{
    const int32_t ltl = landing_terrain_level;
    if (random_below(2) != 0) {
        // Ranges 5..14 or 15..46, halved above level 48: 46 becomes 23.
        int16_t r = static_cast<int16_t>(random_below(10) + 5);
        if (ltl > 48)
            r = static_cast<int16_t>(r / 2);
        make_base_heightmap(r, 1, 0);
    } else {
        int16_t r = static_cast<int16_t>(random_below(32) + 15);
        if (ltl > 48)
            r = static_cast<int16_t>(r / 2);
        int16_t offset = random_below(24);
        make_base_heightmap(r, 1, static_cast<int8_t>(-offset));
    }

    // 0..67 minus the level, held to 1..10, so every area gets at least one crater.
    int16_t craters = clamp16(random_below(68) - ltl, 1, 10);
    for (int16_t n = 0; n < craters; ++n) {
        int16_t depth = random_below(5);
        int16_t power = random_below(10);
        int16_t radius = random_below(35);
        int16_t z = random_below(200);
        int16_t x = random_below(200);
        add_crater(heightmap(), x, z, static_cast<int16_t>(radius + 5), 127, static_cast<float>(depth * 0.015),
                   static_cast<float>((power + 10) * 0.27), HEIGHTMAP_SIDE);
    }

    rock_size = static_cast<float>(random_below(400) + 50);
    rock_height = static_cast<float>(random_below(250) + 50);
    // 1 or 31.
    rock_count_mask = static_cast<int16_t>(random_below(2) * 30 + 1);

    if (landing_map_value > 50)
        landing_sky_level[0] = static_cast<uint8_t>(std::min(landing_sky_level[0] * 2, 63));

    // One big crater round the middle of the area.
    if (ltl > 40 && ltl <= 50) {
        rock_size *= 2;
        rock_count_mask = static_cast<int16_t>(random_below(2) * 16 + 15);
        int16_t depth = random_below(5);
        int16_t power = random_below(5);
        int16_t radius = random_below(10);
        int16_t z = random_below(20);
        int16_t x = random_below(20);
        add_crater(heightmap(), static_cast<int16_t>(x + 90), static_cast<int16_t>(z + 90),
                   static_cast<int16_t>(radius + 100), 127, static_cast<float>(depth * 0.01),
                   static_cast<float>((power + 5) * 0.5), HEIGHTMAP_SIDE);
    }

    int16_t m = static_cast<int16_t>(random_below(1500) + 500);
    // The streak count grows with the level, 5 per level, each up to 500..1999 steps.
    streak_texture_walks(ltl * 5, m);
}

void icy_recipe()
{
    const int32_t ltl = landing_terrain_level;
    // Below terrain level 96 every draw lies under the offset and the base is
    // flat 0. From 96 on the range is negative: its negative draws keep low
    // bytes of 252..255, which stand above the offset as single-cell pillars.
    int16_t offset = static_cast<int16_t>(random_below(100) + 20);
    make_base_heightmap(static_cast<int16_t>(10 - ltl / 8), 0, static_cast<int8_t>(offset));

    // walks comes to 11..ltl + 10, so higher levels carve more of the heightmap.
    int16_t spared = random_below(static_cast<int16_t>(ltl));
    int32_t walks = ltl - spared + 10;
    for (int32_t n = 0; n < walks; ++n) {
        int16_t steps = random_below(500);
        carve_random_walk(heightmap(), steps, -1, -1, HEIGHTMAP_SIDE);
    }

    int16_t many = random_below(200);
    int16_t fewer = random_below(100);
    int32_t pits = std::max(many + ltl - fewer, 0);
    for (int32_t n = 0; n < pits; ++n) {
        // Pits stay in 32..223 with radius 16..31.
        int16_t x = static_cast<int16_t>(random_below(192) + 32);
        int16_t z = static_cast<int16_t>(random_below(192) + 32);
        int16_t radius = static_cast<int16_t>(random_below(16) + 16);
        add_crater(texture(), x, z, static_cast<int16_t>(-radius), 31, 0.15f, 1, GROUND_TEXTURE_SIDE);
    }

    int16_t more = random_below(100);
    int16_t less = random_below(50);
    // Each step of dx and dz is 0 or -1. The crack count is half of many + level - fewer, taken
    // after the floor at 0.
    int32_t cracks = std::max(more + ltl - less, 0) / 2;
    for (int32_t n = 0; n < cracks; ++n) {
        int16_t dz = static_cast<int16_t>(-random_below(2));
        int16_t dx = static_cast<int16_t>(-random_below(2));
        int16_t steps = random_below(100);
        carve_random_walk(texture(), steps, dx, dz, GROUND_TEXTURE_SIDE);
    }

    rock_size = static_cast<float>(random_below(400) + 50);
    rock_height = static_cast<float>(random_below(200) + 50);
    rock_count_mask = static_cast<int16_t>(random_below(2) * 4 + 3);
}

void quartz_recipe()
{
    const int32_t ltl = landing_terrain_level;
    // Below level 20: 81..100 spires, radius 2..6 and height 1..300, cut at 127, then softened by
    // 2..4 smoothing passes.
    if (ltl < 20) {
        // Thin crystal spires.
        for (int32_t n = 0; n < 100 - ltl; ++n) {
            int16_t h = random_below(300);
            int16_t radius = random_below(5);
            int16_t z = random_below(150);
            int16_t x = random_below(150);
            add_hill(static_cast<int16_t>(x + 25), static_cast<int16_t>(z + 25), static_cast<uint16_t>(radius + 2),
                     static_cast<float>(h + 1), 127, 0);
        }
        int16_t passes = static_cast<int16_t>(random_below(3) + 2);
        smooth_heightmap(passes);
    }

    // (100 - level) x 2 small hills, none from level 100 on.
    int32_t hills = ltl >= 100 ? 0 : (100 - ltl) * 2;
    for (int32_t n = 0; n < hills; ++n) {
        int16_t height = random_below(25);
        int16_t radius = random_below(25);
        int16_t z = random_below(200);
        int16_t x = random_below(200);
        add_hill(x, z, static_cast<uint16_t>(radius + 1), static_cast<float>(height + 1), 0, 1);
    }

    rock_fill_mode = 1;
    rock_size = static_cast<float>(random_below(300) + 50);
    rock_height = static_cast<float>(random_below(300) + 50);
    rock_count_mask = static_cast<int16_t>(random_below(2) * 8 + 7);

    // Above level 40 the rocks halve, stand as tall as they are wide, use mask 3 or 7, and the
    // ground gets 1..10 more smoothing passes.
    if (ltl > 40) {
        rock_size /= 2;
        rock_height = rock_size;
        rock_count_mask = static_cast<int16_t>(random_below(2) * 4 + 3);
        int16_t passes = static_cast<int16_t>(random_below(10) + 1);
        smooth_heightmap(passes);
    }

    frost_texture(random_below(2) == 0 ? 1 : 0);

    // The last draw only ever sets the fill mode it already has.
    if (random_below(5) == 0)
        rock_fill_mode = 1;
}

void run_lifeless_recipe(int8_t planet_type)
{
    switch (planet_type) {
    case 1: dusty_recipe(); break;
    case 2: thick_air_recipe(); break;
    case 4: creased_recipe(); break;
    case 5: thin_air_recipe(); break;
    case 7: icy_recipe(); break;
    case 8: quartz_recipe(); break;
    default: break;
    }
}
