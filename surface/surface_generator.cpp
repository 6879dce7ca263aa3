/*
 * Builds one area's heightmap, object map and ground texture, plus the plant, rock, sea and
 * lighting looks, in a fixed order of steps. The order is: reset, planet-wide looks seeded by
 * planet_seed, a reseed with area_seed, then either the hot-surface override or the body-type
 * recipe, then furrows, slope-based object counts, the detail limit, bare sea cells, structures
 * and the light offset. Both random generators are reseeded together, so each step draws its
 * numbers in the same sequence. Adding, removing or moving any random_below call changes every
 * look drawn after it. The texture helpers at the end are shared with the recipes.
 */
#include "surface/surface_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/numbers.h"
#include "engine/random.h"
#include "flight/planets_view.h"
#include "flight/cockpit_hud.h"
#include "galaxy/biomes.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "surface/area_maps.h"
#include "surface/felisian_recipes.h"
#include "surface/lifeless_recipes.h"
#include "surface/structures.h"
#include "surface/surface_state.h"
#include "surface/terrain_primitives.h"

uint8_t ground_fill_mode;
float plant_spread;
uint8_t plant_trunk_colour;
uint8_t plant_trunk_fill;
uint8_t plant_leaf_fill;
float plant_height;
float plant_taper;
float plant_thickness;
float plant_root_height;
uint16_t plant_dot_spread;
uint8_t sea_swell, sea_wake, glass_plane;
uint8_t level0_cells_drawn = 1;
int16_t texture_scale = 32;
float rock_size, rock_height;
int16_t rock_count_mask;
uint8_t rock_fill_mode;
int16_t object_detail_limit = -1;
int16_t light_offset;
uint8_t sea_cells_bare;

namespace {

constexpr int8_t BODY_FELISIAN = 3;
constexpr int32_t ROW = HEIGHTMAP_SIDE;

// An out-of-range local_target counts as body type 0, so it takes the non-Felisian path.
int8_t local_body_type()
{
    if (local_target < 0 || local_target >= MAX_BODIES)
        return 0;
    return body_type[static_cast<size_t>(local_target)];
}

// Both generators start from one seed; the library one takes only the low 16 bits.
void seed_both(int32_t seed)
{
    fast_srand(static_cast<uint32_t>(seed));
    library_srand(static_cast<uint16_t>(seed));
}

// Only picks 7, 8 and 9 give a fill (1, 2 or 4), so the caller's range decides how rare a fill is.
uint8_t plant_fill_of(int16_t pick)
{
    switch (pick) {
    case 7:
        return 1;
    case 8:
        return 2;
    case 9:
        return 4;
    default:
        return 0;
    }
}

// Step 1. The whole texture is reset, its last byte too: left alone it would
// keep whatever space left there and the area would depend on history.
void reset_area()
{
    sea_swell = sea_wake = 0;
    texture_scale = 32;
    rock_fill_mode = 0;
    level0_cells_drawn = 1;
    // Only the lava step and the sea recipes set it; it must not carry over
    // from the previous area.
    sea_cells_bare = 0;
    std::memset(ground_texture(), GROUND_TEXEL_PLAIN, GROUND_TEXTURE_BYTES);
    std::memset(heightmap(), 0, HEIGHTMAP_BYTES);
    std::memset(object_map(), 0, HEIGHTMAP_BYTES);
}

// Step 2: the looks every area of the planet shares.
void planet_wide_looks()
{
    seed_both(planet_seed);
    ground_fill_mode = 0;
    // `a` and `d` are always drawn, even when unused, which keeps later draws in step. When the
    // test passes, the fill is 2 for a=0 or 4 for a=1.
    int16_t a = random_below(2);
    int16_t d = random_below(100);
    bool polar_felisian = local_body_type() == BODY_FELISIAN && latitude_angle > 75;
    if (d >= 98 || (d >= 46 && d <= 54 && polar_felisian))
        ground_fill_mode = static_cast<uint8_t>(2 * a + 2);

    // Above 45 degrees latitude the spread falls in 0.1 to 1.0; elsewhere it falls in 0.75 to
    // 1.75.
    if (latitude_angle > 45)
        plant_spread = static_cast<float>(random_unit() * 0.9 + 0.1);
    else
        plant_spread = static_cast<float>(random_unit() + 0.75);

    static constexpr uint8_t trunk_colours[3] = {0, 128, 192};
    plant_trunk_colour = trunk_colours[random_below(3)];
    plant_trunk_fill = plant_fill_of(random_below(30));
    plant_leaf_fill = plant_fill_of(random_below(15));

    // The height ranges from 1500 to 6000. For example, u1=0.5 and u2=0.2 give 4500−300=4200,
    // which is above 4096, so plant_dot_spread becomes 8191.
    double u1 = random_unit();
    double u2 = random_unit();
    plant_height = static_cast<float>((u1 * 3000 + 3000) - u2 * 1500);
    u1 = random_unit();
    u2 = random_unit();
    plant_taper = static_cast<float>((u1 * 0.5 + 0.75) - u2 * 0.5);
    plant_thickness = static_cast<float>(random_unit() * 0.15 + 0.05);
    plant_root_height = static_cast<float>(random_unit() + 0.05);
    plant_dot_spread = plant_height > 4096 ? 8191 : 4095;

    // random_below(4) is drawn only on this branch. A result of 0 keeps the earlier fill mode
    // instead of grass.
    if (local_body_type() == BODY_FELISIAN && terrain_type != TERRAIN_DESERT && terrain_type != TERRAIN_ICE) {
        if (random_below(4) != 0)
            ground_fill_mode = GROUND_FILL_GRASS;
    }
}

void draw_rock_looks()
{
    rock_size = static_cast<float>(random_below(75) + 50);
    rock_height = static_cast<float>(random_below(25) + 30);
    // Rocks keep the 31 mask unless the draw is 0.
    rock_count_mask = random_below(3) != 0 ? 31 : 0;
}

// R(250) streaks across the texture, each a walk drifting left or straight.
void streak_texture()
{
    int16_t walks = random_below(250);
    for (int16_t w = 0; w < walks; ++w) {
        // Each walk drifts by dx of 0 or −1 and runs 100 to 299 steps.
        int16_t dx = static_cast<int16_t>(-random_below(2));
        int16_t steps = static_cast<int16_t>(random_below(200) + 100);
        carve_random_walk(ground_texture(), steps, dx, 0, GROUND_TEXTURE_SIDE);
    }
}

void lava_setup()
{
    // Cells wholly at level 0 are left out, so the swelling, waking level-0 plane shows, and those
    // cells lose their objects in step 9.
    level0_cells_drawn = 0;
    sea_swell = sea_wake = 1;
    sea_cells_bare = 1;
    texture_scale = 128;
    fill_texture_noise(static_cast<int16_t>(random_below(30) + 2));
    draw_rock_looks();
}

bool hot_override_runs()
{
    // kestro follows the player's choice; the programs with a model built in
    // glassify with the new one and never with the old one.
    return active_temperature_model() != TEMPERATURE_MODEL_OLD;
}

// Step 4. True when the surface is hot enough to replace the recipe. The
// temperature is the HUD's, which follows game time: the same area can melt
// or set as the planet moves.
bool hot_surface_override(double t)
{
    if (!hot_override_runs())
        return false;
    if (t > 5000) {
        make_base_heightmap(25, 4, -20);
        terrain_type = TERRAIN_ALLLAVA;
        lava_setup();
        return true;
    }
    // The depth argument deepens with temperature. For example, t=4000 gives f=0.5 and an argument
    // of −(5+10)=−15, while t=2000 in the band below gives −5.
    if (t > 3000) {
        double f = (t - 3000) / 2000;
        make_base_heightmap(25, 4, static_cast<int8_t>(-(trunc_i64(10 * f) + 10)));
        terrain_type = TERRAIN_LAVA;
        lava_setup();
        return true;
    }
    if (t > 1000) {
        double f = (t - 1000) / 2000;
        draw_rock_looks();
        make_base_heightmap(15, 4, static_cast<int8_t>(-trunc_i64(10 * f)));
        level0_cells_drawn = 0;
        // This is the only place that sets glass_plane; generate_surface clears it beforehand.
        glass_plane = 1;
        terrain_type = TERRAIN_GLASSIFIED;
        texture_scale = 32;
        fill_texture_noise(static_cast<int16_t>(random_below(16) + 16));
        int16_t passes = static_cast<int16_t>(random_below(3) + 1);
        for (int16_t p = 0; p < passes; ++p)
            smooth_texture_pass();
        texture_scale = static_cast<int16_t>(random_below(48) + 16);
        streak_texture();
        return true;
    }
    return false;
}

// Step 5.
void run_recipe()
{
    int8_t type = local_body_type();
    if (type == BODY_FELISIAN) {
        felisian_recipe();
        return;
    }
    // The Felisian recipe sets terrain_type itself; the others get TERRAIN_PLANET_TYPE offset by
    // the body type.
    terrain_type = static_cast<int16_t>(TERRAIN_PLANET_TYPE + type);
    run_lifeless_recipe(type);
}

// Step 6: up to four furrows, then one five-point pass over the inner rows.
void cut_furrows()
{
    int16_t n = random_below(5);
    // A draw of 0 skips the smoothing pass as well as the furrows.
    if (n <= 0)
        return;
    for (int16_t f = 0; f < n; ++f) {
        int16_t steps = random_below(500);
        cut_random_furrow(heightmap(), steps, -1, -1, HEIGHTMAP_SIDE);
    }
    // The pass starts one row in, so i−ROW is valid. Integer division truncates, so the pass can
    // only keep or lower the mean, never round it up.
    uint8_t* h = heightmap();
    // Left and upper neighbours are already smoothed in this pass.
    for (int32_t i = ROW; i <= 38799; ++i)
        h[i] = static_cast<uint8_t>((h[i] + h[i - 1] + h[i + 1] + h[i - ROW] + h[i + ROW]) / 5);
}

} // namespace

// Step 7: steeper cells carry fewer objects.
void count_objects_by_slope()
{
    uint8_t* h = heightmap();
    uint8_t* objects = object_map();
    tree_count = 0;
    int32_t ice_bonus = 0;
    if (terrain_type == TERRAIN_ICE) {
        // At landing_latitude 0, t = (60−45)·2 = 30, giving a bonus of 900. That pushes every cell
        // past 20, so each cell gets one object with chance 10 in s. At latitude 60, t is negative
        // and there is no bonus.
        int32_t t = (std::abs(landing_latitude - 60) - 45) * 2;
        if (t > 1)
            ice_bonus = t * t;
    }
    for (int32_t i = 0; i < HEIGHTMAP_BYTES; ++i) {
        // Beyond the last row (and the last cell) the cell stands in for its
        // missing neighbour.
        int32_t right = i + 1 < HEIGHTMAP_BYTES ? h[i + 1] : h[i];
        int32_t below = i + ROW < HEIGHTMAP_BYTES ? h[i + ROW] : h[i];
        // For example, height 100 with right 104 and below 98 gives s=6. A forest halves this to
        // 3; shrubland raises it to 9.
        int32_t s = std::abs(h[i] - right) + std::abs(h[i] - below);
        if (terrain_type == TERRAIN_FOREST)
            s = static_cast<int32_t>(trunc_i64(s * 0.5));
        else if (terrain_type == TERRAIN_SHRUBLAND)
            s = static_cast<int32_t>(trunc_i64(s * 1.5));
        s += ice_bonus;
        int32_t count;
        if (s < 10)
            count = random_below(4);
        else if (s < 15)
            count = random_below(3);
        else if (s < 20)
            count = random_below(2);
        else
            count = random_below(static_cast<int16_t>(s)) < 10 ? 1 : 0;
        // In a forest, counts 0 to 2 rise by one and 3 stays, so every cell carries at least one
        // object.
        if (terrain_type == TERRAIN_FOREST && count < 3)
            ++count;
        // Only the count bits are replaced; the kind bits already in the cell stay.
        objects[i] = static_cast<uint8_t>((objects[i] & ~OBJECT_COUNT_MASK) | count);
        // Object slot k keeps its kind in the two bits starting at bit 2+2k. Only slots up to the
        // cell's new count are checked for trees.
        for (int32_t k = 0; k < count; ++k) {
            if (((objects[i] >> (2 + 2 * k)) & 3) == OBJECT_KIND_TREE)
                ++tree_count;
        }
    }
}

// Step 8: dense forests lower the detail level up to which objects are drawn.
void set_object_detail_limit()
{
    if (tree_count < 1650)
        object_detail_limit = -1;
    else if (tree_count > 105600)
        object_detail_limit = 2;
    else
        object_detail_limit = static_cast<int16_t>(trunc_i64(10 - std::sqrt(tree_count / 1650.0)));
}

// Step 9.
void clear_bare_sea_cells()
{
    if (!sea_cells_bare)
        return;
    uint8_t* h = heightmap();
    uint8_t* objects = object_map();
    for (int32_t i = 0; i < HEIGHTMAP_BYTES; ++i) {
        if (h[i] == 0)
            objects[i] = static_cast<uint8_t>(objects[i] & ~OBJECT_COUNT_MASK);
    }
}

// Step 11.
void set_light_offset()
{
    light_offset = 0;
    // A sun more than a third of its distance off the x axis points the offset one column toward
    // it. The z test adds one row, so both together pick a diagonal neighbour.
    if (std::fabs(sun_x) > 0.33 * sun_distance)
        light_offset = static_cast<int16_t>(light_offset + (sun_x > 0 ? 1 : -1));
    if (std::fabs(sun_z) > 0.33 * sun_distance)
        light_offset = static_cast<int16_t>(light_offset + (sun_z > 0 ? ROW : -ROW));
}

void fill_texture_noise(int16_t k)
{
    // Bytes run from the top down to 1, and byte 0 is never written.
    for (int32_t i = GROUND_TEXTURE_BYTES - 1; i >= 1; --i)
        ground_texel(static_cast<uint16_t>(i)) = static_cast<uint8_t>(random_below(k));
}

void smooth_texture_pass()
{
    uint8_t* t = ground_texture();
    // Running downward, t[i+1], t[i+256] and t[i+257] are already smoothed. i starts at 65278 so
    // that i+257 stays at 65535.
    for (int32_t i = 65278; i >= 1; --i)
        t[i] = static_cast<uint8_t>((t[i] + t[i + 1] + t[i + 256] + t[i + 257]) >> 2);
}

void blend_texture_seam()
{
    uint8_t* t = ground_texture();
    // Byte 65535−i mixes with its neighbour below and with bytes i and i+1. For example, i=1 mixes
    // bytes 65534, 65533, 1 and 2.
    for (int32_t i = 2056; i >= 1; --i)
        t[65535 - i] = static_cast<uint8_t>((t[65535 - i] + t[65534 - i] + t[i] + t[i + 1]) >> 2);
}

void frost_texture(uint8_t streaks)
{
    texture_scale = 32;
    fill_texture_noise(static_cast<int16_t>(random_below(16) + 16));
    int16_t passes = static_cast<int16_t>(random_below(3) + 1);
    for (int16_t p = 0; p < passes; ++p)
        smooth_texture_pass();
    blend_texture_seam();
    // A second blend mixes the seam further.
    blend_texture_seam();
    if (streaks) {
        texture_scale = static_cast<int16_t>(random_below(48) + 16);
        streak_texture();
    }
}

void generate_surface()
{
    // The reset must come first, because the recipes and counts build on zeroed maps and a plain
    // texture.
    reset_area();
    planet_wide_looks();

    seed_both(area_seed);
    glass_plane = 0;
    // The HUD temperature plus 273.15 gives the kelvin thresholds of step 4.
    double t = hud_temperature_target + 273.15;
    if (!hot_surface_override(t))
        run_recipe();

    // Furrows come before the slope counts because the counts read the final heights. The detail
    // limit reads tree_count, and step 9 overrides the counts, so both must follow.
    cut_furrows();
    count_objects_by_slope();
    set_object_detail_limit();
    clear_bare_sea_cells();
    build_area_structures(); // step 10
    set_light_offset();
}
