/*
 * Builds a felisian area's ground for its terrain type: felisian_recipe picks a recipe that shapes
 * the heightmap with hills or a base map, writes each cell's object kinds, fills the ground
 * texture and sets the rock looks, all through shared surface state. The random_below draws come
 * in a fixed order, so moving or adding one changes everything drawn after it. Every path, the
 * ocean's shallows and islands included, ends with exactly one call of felisian_closing_step.
 */
#include "surface/felisian_recipes.h"

#include "engine/numbers.h"
#include "engine/random.h"
#include "galaxy/biomes.h"
#include "galaxy/surface_map.h"
#include "surface/area_maps.h"
#include "surface/surface_generator.h"
#include "surface/surface_state.h"
#include "surface/terrain_primitives.h"

namespace {

constexpr uint8_t FOLD = 1;
// Heights 0 to 24 are band 0, 25 to 49 band 1, 50 to 74 band 2, and 75 and up band 3.
constexpr int32_t BAND_HEIGHT = 25;

// Rewrites the three kind fields of a cell, keeping its count bits.
void set_kinds(uint8_t& cell, uint8_t first, uint8_t second, uint8_t third)
{
    // Kinds go in bits 2-3, 4-5 and 6-7 and must each fit two bits, or they spill into the next
    // field or off the byte; a cell whose count bits read 3, given kinds 1, 2 and 3, becomes 3 | 4
    // | 32 | 192 = 231.
    cell = static_cast<uint8_t>((cell & OBJECT_COUNT_MASK) | (first << 2) | (second << 4) | (third << 6));
}

// Object slot 1..3 of a cell becomes kind, the rest of the byte stays.
void set_kind(uint8_t& cell, int32_t slot, uint8_t kind)
{
    // Slot 1 is set_kinds' first field and slot 3 its third.
    int32_t shift = 2 * slot;
    cell = static_cast<uint8_t>((cell & ~(3 << shift)) | (kind << shift));
}

// A hill anywhere on the area; the arguments are drawn height first, x last.
void scattered_hill(int16_t height_range)
{
    // Separate statements fix the draw order, which one call's argument evaluation would leave
    // unspecified; height is 1 to height_range, radius 1 to 200, z and x 0 to 199.
    int16_t height = static_cast<int16_t>(random_below(height_range) + 1);
    int16_t radius = static_cast<int16_t>(random_below(200) + 1);
    int16_t z = random_below(200);
    int16_t x = random_below(200);
    add_hill(x, z, static_cast<uint16_t>(radius), height, 0, FOLD);
}

void open_sea_rock_looks()
{
    rock_size = static_cast<float>(random_below(75) + 50);
    rock_height = static_cast<float>(random_below(25) + 30);
    // The mask is 31 two times in three, else 0.
    rock_count_mask = random_below(3) != 0 ? 31 : 0;
}

// Plants, trees and rocks by height band; a and b are the terrain's kinds.
void kinds_by_band(uint8_t a, uint8_t b)
{
    // Outside forests the first slot of the three lower bands holds a rock: on plains a height of
    // 60 is band 2, giving {rock, a, a}.
    const uint8_t low_first = terrain_type == TERRAIN_FOREST ? a : OBJECT_KIND_ROCK;
    const uint8_t rows[4][3] = {
        {low_first, OBJECT_KIND_PLANT, a},
        {low_first, b, a},
        {low_first, a, a},
        {a, a, a},
    };
    uint8_t* h = heightmap();
    uint8_t* objects = object_map();
    for (int32_t k = 0; k < HEIGHTMAP_BYTES; ++k) {
        int32_t band = h[k] / BAND_HEIGHT;
        const uint8_t* row = rows[band < 3 ? band : 3];
        set_kinds(objects[k], row[0], row[1], row[2]);
    }
}

// Small tufts all over the ground: short rays of changing value.
void draw_tufts()
{
    // 100 to 599 tufts, each drawing its six values in this order.
    int16_t count = static_cast<int16_t>(random_below(500) + 100);
    for (int16_t n = 0; n < count; ++n) {
        int16_t max_len = static_cast<int16_t>(random_below(15) + 6);
        int16_t rays = static_cast<int16_t>(random_below(25) + 6);
        int16_t delta = random_below(16);
        int16_t start = random_below(16);
        int16_t cz = random_below(256);
        int16_t cx = random_below(256);
        draw_radial_rays(ground_texture(), cx, cz, start, delta, rays, max_len, GROUND_TEXTURE_SIDE);
    }
}

// Heights gain 0..3 each; a cell near the top of the byte wraps, as the
// stored byte always has.
void roughen_heights()
{
    uint8_t* h = heightmap();
    for (int32_t k = 0; k < HEIGHTMAP_BYTES; ++k) {
        uint32_t bump = fast_random(3);
        h[k] = trunc_to<uint8_t>(h[k] + bump);
    }
}

} // namespace

// One time in five rock_fill_mode becomes 1; otherwise it is left as it was.
void felisian_closing_step()
{
    if (random_below(5) == 0)
        rock_fill_mode = 1;
}

void felisian_vegetation(uint8_t ocean_island)
{
    // Plains and ocean islands use 2 and 1, forests 2 and 2, shrubland 1 and 1.
    uint8_t a = 2, b = 1;
    if (terrain_type == TERRAIN_FOREST)
        a = b = 2;
    else if (terrain_type == TERRAIN_SHRUBLAND)
        a = b = 1;
    kinds_by_band(a, b);

    texture_scale = 128;
    fill_texture_noise(static_cast<int16_t>(random_below(15) + 2));
    draw_tufts();

    // With ocean_island 0 the || stops before random_below(5), so land takes no draw here; an
    // island takes one and is roughened one time in five.
    if (!ocean_island || random_below(5) == 0)
        roughen_heights();

    rock_size = static_cast<float>(random_below(200) + 100);
    rock_height = static_cast<float>(random_below(200) + 100);
    // The mask is 3 or 7.
    rock_count_mask = static_cast<int16_t>(random_below(2) * 4 + 3);

    if (ocean_island)
        sea_cells_bare = 1;
    else
        level0_cells_drawn = 1;
    felisian_closing_step();
}

void felisian_land_recipe(uint8_t ocean_island)
{
    // Gentle ground gets 5 to 54 hills at most 30 high; otherwise 10 to 34 hills up to 100 high.
    int16_t gentle = random_below(2);
    int16_t hills;
    int16_t height_range;
    if (gentle == 1) {
        hills = static_cast<int16_t>(random_below(50) + 5);
        height_range = 30;
    } else {
        hills = static_cast<int16_t>(random_below(25) + 10);
        height_range = 100;
    }
    for (int16_t n = 0; n < hills; ++n)
        scattered_hill(height_range);
    felisian_vegetation(ocean_island);
}

void ocean_recipe()
{
    sea_swell = sea_wake = 1;
    if (landing_terrain_level > 20) {
        // Shallows: land, its coast bared like an island's.
        sea_swell = 0;
        felisian_land_recipe(1);
        return;
    }
    // Levels 17 to 20: half the time a low base map (range 10, 0 or 1 passes, offset -5) and no
    // swell.
    if (landing_terrain_level > 16) {
        int16_t floor = random_below(2);
        if (floor != 0) {
            int16_t passes = random_below(2);
            make_base_heightmap(10, passes, -5);
            sea_swell = 0;
        }
    }
    // One time in three an island: a low hill 1 to 10 high, centred 0 to 14 cells off the main
    // hill's centre in x and z, then the main hill 1 to 100 high at a centre of 50 to 149, then
    // island vegetation.
    if (random_below(3) == 0) {
        int16_t cx = static_cast<int16_t>(random_below(100) + 50);
        int16_t cz = static_cast<int16_t>(random_below(100) + 50);
        int16_t low_height = static_cast<int16_t>(random_below(10) + 1);
        int16_t low_radius = static_cast<int16_t>(random_below(100) + 25);
        int16_t z_offset = random_below(15);
        int16_t x_offset = random_below(15);
        add_hill(static_cast<int16_t>(cx + x_offset), static_cast<int16_t>(cz + z_offset),
                 static_cast<uint16_t>(low_radius), low_height, 0, FOLD);
        int16_t height = static_cast<int16_t>(random_below(100) + 1);
        int16_t radius = static_cast<int16_t>(random_below(100) + 25);
        add_hill(cx, cz, static_cast<uint16_t>(radius), height, 0, FOLD);
        felisian_vegetation(1);
        return;
    }
    // Open sea: texture, rock looks and bare sea cells only.
    texture_scale = 128;
    fill_texture_noise(static_cast<int16_t>(random_below(30) + 2));
    open_sea_rock_looks();
    sea_cells_bare = 1;
    felisian_closing_step();
}

void desert_recipe()
{
    int16_t s = random_below(100);
    // s = 37 gives range 87 and (37 >> 4) + 5 = 7 passes; passes run from 5 to 11.
    make_base_heightmap(static_cast<int16_t>(s + 50), static_cast<int16_t>((s >> 4) + 5), 0);

    // Kind 0 here is a desert plant, kind 3 nothing.
    static constexpr uint8_t rows[4][3] = {{3, 3, 0}, {3, 0, 3}, {0, 3, 0}, {0, 0, 0}};
    uint8_t* h = heightmap();
    uint8_t* objects = object_map();
    // Low ground gets one plant, in the third slot, and plants spread upward until band 3, where
    // all three slots are plants.
    for (int32_t k = 0; k < HEIGHTMAP_BYTES; ++k) {
        int32_t band = h[k] / BAND_HEIGHT;
        const uint8_t* row = rows[band < 3 ? band : 3];
        set_kinds(objects[k], row[0], row[1], row[2]);
    }

    texture_scale = 128;
    fill_texture_noise(32);
    // Two smoothing passes, then three seam blends.
    smooth_texture_pass();
    smooth_texture_pass();
    blend_texture_seam();
    blend_texture_seam();
    blend_texture_seam();

    rock_count_mask = 0;
    level0_cells_drawn = 1;
    felisian_closing_step();
}

void ice_recipe()
{
    uint8_t streaks = 0;
    int16_t variant = random_below(4);
    if (variant == 0) {
        make_base_heightmap(15, 5, 0);
    } else if (variant == 1) {
        int16_t passes = static_cast<int16_t>(random_below(2) + 1);
        int16_t range = static_cast<int16_t>(random_below(10) + 10);
        make_base_heightmap(range, passes, 0);
        streaks = 1;
    } else if (variant == 2) {
        int16_t hills = static_cast<int16_t>(random_below(50) + 50);
        for (int16_t n = 0; n < hills; ++n)
            scattered_hill(75);
    } else {
        // The offset runs from -20 to -59.
        int16_t offset = static_cast<int16_t>(-(random_below(40) + 20));
        int16_t passes = static_cast<int16_t>(random_below(3) + 3);
        int16_t range = static_cast<int16_t>(random_below(50) + 50);
        make_base_heightmap(range, passes, static_cast<int8_t>(offset));
        streaks = 1;
    }

    rock_size = static_cast<float>(random_below(500) + 200);
    rock_height = static_cast<float>(random_below(250) + 150);
    // The mask is 0 or 2.
    rock_count_mask = static_cast<int16_t>(random_below(2) * 2);

    // Trees on everything above the ice plane; a second tree near the
    // equator. Cells at level 0 keep rocks.
    int32_t from_equator = landing_latitude - 60;
    if (from_equator < 0)
        from_equator = -from_equator;
    // The second tree grows where |landing_latitude - 60| is under 52, latitudes 9 to 111:
    // latitude 100 gives 40 and gets one. Slot 3 is left as it was.
    bool second_tree = from_equator < 52;
    uint8_t* h = heightmap();
    uint8_t* objects = object_map();
    for (int32_t k = 0; k < HEIGHTMAP_BYTES; ++k) {
        // Cells at height 0 keep their whole object byte.
        if (h[k] == 0)
            continue;
        set_kind(objects[k], 1, OBJECT_KIND_TREE);
        if (second_tree)
            set_kind(objects[k], 2, OBJECT_KIND_TREE);
    }

    // streaks is set by variants 1 and 3 only.
    frost_texture(streaks);
    felisian_closing_step();
}

void felisian_recipe()
{
    // Cleared first because only the desert and land-vegetation paths set it back to 1.
    level0_cells_drawn = 0;
    switch (terrain_type) {
    case TERRAIN_OCEAN: ocean_recipe(); break;
    case TERRAIN_PLAINS:
    case TERRAIN_SHRUBLAND:
    case TERRAIN_FOREST: felisian_land_recipe(0); break;
    case TERRAIN_DESERT: desert_recipe(); break;
    case TERRAIN_ICE: ice_recipe(); break;
    // Other terrains get only the closing step.
    default: felisian_closing_step(); break;
    }
}
