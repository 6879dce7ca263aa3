/*
 * Paints one body's surface into planet_map and a 64-entry palette section, and paints the
 * nearstar's own surface into aux_map. generate_surface_map seeds the fast generator from the body
 * seed to draw the rotation period. It then derives h, which seeds the library generator and the
 * base noise, and hands off to one recipe per type that layers smoothing, discs, halos, crease
 * walks and cloud shapes onto planet_map and the cloud layer. Afterwards it rescales cells, merges
 * clouds, records the landing height, darkens the night side and loads and dims the palette.
 * Shapes repeat for a given seed; cloud drift and rotation also follow game_time.
 */
#include "galaxy/surface_map.h"

#include <cstring>

#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "galaxy/biomes.h"
#include "galaxy/game_clock.h"
#include "galaxy/map_stamps.h"
#include "galaxy/orbits.h"
#include "galaxy/star_system.h"

// Set to twice the map cell under the landing site. It is taken after the type 3 and 5 halving but
// before filter doubling and cloud merging.
int16_t landing_terrain_level;

// Column and row of the landing site; the site index is latitude * MAP_WIDTH + longitude.
int16_t landing_longitude, landing_latitude;
// Nonzero when landing_longitude and landing_latitude hold a site; landing_terrain_level is only
// updated then.
uint8_t landing_site_set;
// terrain_filter swaps a type 3 surface for the biome view; cloud_filter drops the clouds of every
// type whose surface is not cloud (2, 6 and 9).
uint8_t cloud_filter, terrain_filter;

// Red, green, blue and a variation per planet type, used by load_body_palette. Row 10 is never
// reached there, because generate_surface_map returns early for a companion star.
const std::array<std::array<uint8_t, 4>, 11> planet_rgb_by_type = {{
    {60, 30, 15, 20},
    {40, 50, 40, 25},
    {32, 32, 32, 32},
    {16, 32, 48, 40},
    {32, 40, 32, 20},
    {32, 32, 32, 32},
    {32, 32, 32, 32},
    {32, 40, 48, 24},
    {40, 40, 40, 30},
    {50, 25, 10, 20},
    {40, 40, 40, 40},
}};

namespace {

constexpr double DEGREES_TO_RADIANS = 3.14159265358979323846 / 180.0;

// Recipe parameters come from the fast generator, the stamps' own draws
// from the library generator.
inline int16_t F(int16_t n) { return fast_random_below(n); }
// F and L take their own seeds, so swapping one for the other changes every later draw of both.
inline int16_t L(int16_t n) { return random_below(n); }

// A centre row (drawn) that keeps a shape of this radius off the poles.
int16_t centre_row(int16_t radius)
{
    // The result lies in radius .. 177 - radius: radius 20 gives rows 20 to 157.
    int16_t row = F(static_cast<int16_t>(178 - 2 * radius));
    return static_cast<int16_t>(row + radius);
}

void smooth_4x4_passes(int32_t passes)
{
    // A count of zero or less runs no pass.
    for (int32_t k = 0; k < passes; ++k)
        map_smooth_4x4(planet_map);
}

// A column that drifts with the game clock: (clock ticks / divisor) mod
// 360, in 32-bit signed arithmetic (negative when the ticks wrap).
int32_t drifting_column(double ticks, int16_t divisor)
{
    // C++ division truncates toward zero, so negative ticks give a column from -359 to 0. Callers
    // scale game_time by 10 or 60 for faster drift.
    int32_t t = trunc_to<int32_t>(ticks);
    return t / divisor % 360;
}

void recipe_hot()
{
    // Cells at 28 or above are saturated between two smoothing runs, so the bright patches come
    // out with soft edges.
    smooth_4x4_passes(F(3) + 5);
    for (int32_t i = 0; i < MAP_CELLS; ++i)
        if (planet_map[i] >= 28)
            planet_map[i] = MAP_CELL_MAX;
    smooth_4x4_passes(F(5) + 5);
    int16_t halos = static_cast<int16_t>(F(26) + 5);
    for (int16_t k = 0; k < halos; ++k) {
        int16_t radius = static_cast<int16_t>(F(20) + 5);
        int16_t cx = F(360);
        int16_t cy = static_cast<int16_t>(F(130) + 25);
        // The strength lies between radius/2 + 2 and radius + 1; radius 10 gives 7 to 11.
        int16_t v = static_cast<int16_t>(F(static_cast<int16_t>(radius / 2)) + radius / 2 + 2);
        map_halo(cx, cy, radius, v);
    }
    // 100 to 199 walks of up to 99 steps each, all with a turn value of 360.
    int16_t walks = static_cast<int16_t>(F(100) + 100);
    int16_t shift = static_cast<int16_t>(F(3) + 1);
    for (int16_t k = 0; k < walks; ++k) {
        int16_t cx = F(360);
        int16_t cy = F(180);
        int16_t steps = F(100);
        map_crease_walk(cx, cy, steps, 360, shift, MAP_HEIGHT);
    }
    map_smooth_2x2(planet_map);
}

void recipe_dusty()
{
    // One chance in two of a smoothing pass before the 10 to 50 craters, and one in five of
    // inverting the result.
    if (F(2) != 0)
        map_smooth_4x4(planet_map);
    map_crater_field(static_cast<int16_t>(F(41) + 10));
    map_smooth_2x2(planet_map);
    if (F(5) == 0)
        map_invert();
}

void recipe_thick_atmosphere()
{
    int16_t bands = static_cast<int16_t>(F(25) + 5);
    for (int16_t k = 0; k < bands; ++k) {
        int16_t radius = static_cast<int16_t>(F(20) + 1);
        int16_t cy = centre_row(radius);
        // The kind comes from the library generator while every size comes from the fast one, so
        // each sequence advances independently.
        int16_t kind = L(2);
        if (kind == 0) {
            int16_t divisor = static_cast<int16_t>(F(3600) + 180);
            // Each drifting band gets its own divisor, 180 to 3779, so bands slide at different
            // speeds.
            int32_t cx = drifting_column(10 * game_time, divisor);
            int16_t v = static_cast<int16_t>(F(12) + 2);
            cloud_disc(cx, cy, radius, v);
        } else {
            int16_t v = static_cast<int16_t>(F(15) + 3);
            int16_t d = static_cast<int16_t>(F(v) + 1);
            // This darkens whole rows cy through cy + radius - 1, since both the start and the
            // length are multiples of MAP_WIDTH.
            map_darken_run(cy * MAP_WIDTH, radius * MAP_WIDTH, d);
        }
    }
    if (F(3) == 0)
        map_invert();
}

void recipe_felisian(uint16_t h)
{
    int16_t passes = static_cast<int16_t>(F(3) + 4);
    int16_t level_base = F(3);
    int16_t level_drop = F(5);
    // The sea level lies between 22 and 28.
    int32_t level = level_base + 26 - level_drop;
    smooth_4x4_passes(passes);
    // Sea below the level; land gets a noise of its own, and a cell that
    // saturates leaves the next one at 0 (sea).
    uint16_t w = h;
    // The same squaring hash used for the star surface, seeded by h, adds an even value from 0 to
    // 62 to each land cell.
    for (int32_t i = 0; i < 64000; ++i) {
        if (planet_map[i] < level) {
            planet_map[i] = 16;
            continue;
        }
        w = static_cast<uint16_t>(w + (64000 - i));
        int32_t p = static_cast<int32_t>(static_cast<int16_t>(w)) * static_cast<int16_t>(w);
        w = static_cast<uint16_t>(static_cast<uint32_t>(p) + (static_cast<uint32_t>(p) >> 16));
        uint8_t cell = static_cast<uint8_t>(planet_map[i] + (w & 0x3E));
        if (cell >= MAP_CELL_MAX) {
            cell = MAP_CELL_MAX;
            // On the next pass this 0 falls below the level, so that cell is rewritten to 16 like
            // the rest of the sea.
            planet_map[i + 1] = 0;
        }
        planet_map[i] = cell;
    }
    int16_t swirls = static_cast<int16_t>(F(40) + 20);
    for (int16_t k = 0; k < swirls; ++k) {
        int16_t v = static_cast<int16_t>(F(5) + 1);
        int16_t radius = static_cast<int16_t>(F(10) + 10);
        int16_t cy;
        // Two swirls in three are centred anywhere from radius + 2 to 173 - radius. The rest fall
        // near row 60, between 51 and 69.
        if (F(3) != 0) {
            cy = static_cast<int16_t>(F(static_cast<int16_t>(172 - 2 * radius)) + radius + 2);
        } else {
            int16_t up = F(10);
            int16_t down = F(10);
            cy = static_cast<int16_t>(up + 60 - down);
        }
        int16_t divisor = static_cast<int16_t>(F(360) + 180);
        int32_t cx = drifting_column(game_time, divisor);
        int16_t period = static_cast<int16_t>(F(5) + 7);
        int16_t angle = F(360);
        // The angle is drawn in whole degrees and passed in radians.
        cloud_swirl(cx, cy, radius, period, static_cast<float>(angle * DEGREES_TO_RADIANS), v);
    }
}

void recipe_rocky()
{
    map_smooth_4x4(planet_map);
    if (F(2) != 0)
        map_smooth_4x4(planet_map);
    // Cells of exactly 32 become a crease: dark, a bright cell after, a
    // dark one below.
    for (int32_t i = 0; i < 64000; ++i)
        if (planet_map[i] == 32) {
            planet_map[i] = 1;
            planet_map[i + 1] = MAP_CELL_MAX;
            planet_map[i + MAP_WIDTH] = 1;
        }
    int16_t walks = F(30);
    // The walk count is either 0 to 20 or, from draws 21 to 29, 210 to 290.
    if (walks > 20)
        walks = static_cast<int16_t>(walks * 10);
    int16_t shift = static_cast<int16_t>(F(3) + 1);
    int16_t turn = static_cast<int16_t>(F(300) + 200);
    for (int16_t k = 0; k < walks; ++k) {
        int16_t cx = F(360);
        int16_t cy = F(180);
        int16_t steps = static_cast<int16_t>(F(100) + 50);
        map_crease_walk(cx, cy, steps, turn, shift, MAP_HEIGHT);
    }
    map_crater_field(static_cast<int16_t>(F(25) + 1));
    map_smooth_2x2(planet_map);
    if (F(2) != 0)
        map_smooth_2x2(planet_map);
}

void recipe_thin_atmosphere()
{
    smooth_4x4_passes(F(3) + 4);
    int16_t c = static_cast<int16_t>(F(3) + 25);
    int16_t b_draw = F(350);
    double b = b_draw / 100.0 + 4;
    int16_t a_draw = F(200);
    double a = a_draw / 900.0 + 0.6;
    // a lies in 0.6 to about 0.82, b in 4 to 7.49 and c in 25 to 27.
    map_contrast(a, b, c);
    // The band value is -20, -40 or -60.
    int16_t band = static_cast<int16_t>(-20 * (F(3) + 1));
    int16_t spread = static_cast<int16_t>(F(3) + 5);
    map_band_noise(spread, band);
    int16_t halos = static_cast<int16_t>(F(5) + 5);
    for (int16_t k = 0; k < halos; ++k) {
        int16_t radius = static_cast<int16_t>(F(10) + 5);
        int16_t cx = F(360);
        int16_t cy = static_cast<int16_t>(F(145) + 15);
        int16_t v = static_cast<int16_t>(F(static_cast<int16_t>(radius / 2)) + 2);
        map_halo(cx, cy, radius, v);
    }
    int16_t discs = static_cast<int16_t>(F(5) + 5);
    for (int16_t k = 0; k < discs; ++k) {
        int16_t radius = static_cast<int16_t>(F(30) + 1);
        int16_t cy = centre_row(radius);
        int16_t divisor = static_cast<int16_t>(F(3600) + 360);
        int32_t cx = drifting_column(60 * game_time, divisor);
        int16_t v = static_cast<int16_t>(F(2) + 1);
        map_disc(cx, cy, radius, v);
    }
    // Bright speckles near both poles.
    for (int32_t k = 0; k < 10000; ++k) {
        int16_t v = static_cast<int16_t>(F(10) + 10);
        int16_t north_column = F(360);
        int16_t north_row = F(10);
        map_add_capped(north_row * MAP_WIDTH + north_column, v);
        int16_t south_column = F(360);
        int16_t south_row = static_cast<int16_t>(125 - F(10));
        map_add_capped(south_row * MAP_WIDTH + south_column, v);
    }
    if (F(2) != 0)
        map_smooth_4x4(planet_map);
    else
        map_smooth_2x2(planet_map);
}

void recipe_dense_clouds()
{
    smooth_4x4_passes(F(5) + 3);
    int16_t bands = static_cast<int16_t>(F(100) + 50);
    for (int16_t k = 0; k < bands; ++k) {
        int16_t radius = static_cast<int16_t>(F(10) + 1);
        int16_t cy = centre_row(radius);
        // Seven bands in eight darken rows; the others draw a sine line at frequency 0.17 to 0.47.
        if (F(8) != 0) {
            int16_t v = static_cast<int16_t>(F(5) + 2);
            int16_t d = static_cast<int16_t>(F(v) + 1);
            map_darken_run(cy * MAP_WIDTH, radius * MAP_WIDTH, d);
        } else {
            int16_t f = static_cast<int16_t>(F(10) + 5);
            map_sine_line(cy, radius / 4 + 1, f / 30.0);
        }
    }
    int16_t discs = static_cast<int16_t>(F(100) + 50);
    for (int16_t k = 0; k < discs; ++k) {
        int16_t radius = static_cast<int16_t>(F(15) + 1);
        int16_t cy = centre_row(radius);
        int16_t divisor = static_cast<int16_t>(F(8000) + 360);
        int32_t cx = drifting_column(60 * game_time, divisor);
        int16_t v = static_cast<int16_t>(F(2) + 1);
        // Nine discs in ten shrink to radius/2 + 1; the rest keep their radius and triple their
        // strength.
        if (F(10) != 0)
            radius = static_cast<int16_t>(radius / 2 + 1);
        else
            v = static_cast<int16_t>(3 * v);
        cloud_disc(cx, cy, radius, v);
    }
    map_smooth_2x2(planet_map);
    if (F(3) == 0)
        map_invert();
}

void recipe_icy()
{
    smooth_4x4_passes(F(5) + 5);
    int16_t walks = static_cast<int16_t>(F(50) + 10);
    int16_t turn = static_cast<int16_t>(F(20) + 5);
    int16_t shift = static_cast<int16_t>(F(2) + 1);
    for (int16_t k = 0; k < walks; ++k) {
        int16_t cx = F(360);
        int16_t cy = F(180);
        int16_t steps = F(300);
        map_crease_walk(cx, cy, steps, turn, shift, MAP_HEIGHT);
    }
    if (F(2) != 0)
        map_smooth_2x2(planet_map);
    map_band_noise(static_cast<int16_t>(F(10) + 1), 1);
    if (F(2) != 0)
        map_invert();
}

void recipe_quartz()
{
    int16_t passes = static_cast<int16_t>(F(10) + 1);
    for (int16_t k = 0; k < passes; ++k)
        map_smooth_2x2(planet_map);
    int16_t discs = static_cast<int16_t>(F(50) + 100);
    for (int16_t k = 0; k < discs; ++k) {
        int16_t radius = static_cast<int16_t>(F(5) + 1);
        int16_t v = static_cast<int16_t>(F(5) + 1);
        int16_t cx = F(360);
        int16_t cy = centre_row(radius);
        map_disc(cx, cy, radius, v);
    }
    if (F(2) != 0)
        map_invert();
}

void recipe_substellar()
{
    // The substellar type ignores the base noise: a flat level of 31 under a fully saturated cloud
    // layer.
    clear_frame(planet_map, 31);
    std::memset(cloud_layer(), CLOUD_CELL_MAX, CLOUD_CELLS);
}

void paint_recipe(int16_t type, uint16_t h)
{
    // Only types 0 to 9 have a recipe. Any other type keeps just the base noise.
    switch (type) {
    case 0: recipe_hot(); break;
    case 1: recipe_dusty(); break;
    case 2: recipe_thick_atmosphere(); break;
    case 3: recipe_felisian(h); break;
    case 4: recipe_rocky(); break;
    case 5: recipe_thin_atmosphere(); break;
    case 6: recipe_dense_clouds(); break;
    case 7: recipe_icy(); break;
    case 8: recipe_quartz(); break;
    case 9: recipe_substellar(); break;
    default: break;
    }
}

void load_filter_palette(uint8_t base)
{
    // The section is 8 + 6 + 50 = 64 entries, matching the length set_palette_range loads.
    palette_ramp(palette_shadow, base, 8, 0, 0, 0, 32, 32, 32);
    // Grey, then the colours of the filter codes 9..13: ocean, forest,
    // plains, shrubland, desert. Ice (14) opens the grey-to-white ramp.
    static const uint8_t biome_rgb[6][3] = {
        {32, 32, 32}, {0, 16, 48}, {0, 52, 0}, {24, 48, 16}, {48, 40, 16}, {52, 52, 8},
    };
    for (int k = 0; k < 6; ++k)
        for (int c = 0; c < 3; ++c)
            palette_shadow[3 * (base + 8 + k) + c] = biome_rgb[k][c];
    palette_ramp(palette_shadow, static_cast<uint16_t>(base + 14), 50, 32, 32, 32, 63, 63, 63);
}

void load_body_palette(int16_t type, uint8_t base)
{
    const std::array<uint8_t, 4>& rgb = planet_rgb_by_type[static_cast<size_t>(type)];
    int16_t variation = rgb[3];
    int32_t base_colour[3];
    for (int k = 0; k < 3; ++k)
        base_colour[k] = (2 * rgb[k] + nearstar_rgb[k]) >> 1;
    // Three colours, each component drawn up and down, at a quarter,
    // three quarters and five quarters of their brightness.
    static const float scale[3] = {0.25f, 0.75f, 1.25f};
    float colour[3][3];
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) {
            // up - down lies between -(variation - 1) and variation - 1. These are library draws,
            // taken after the recipe's.
            int16_t up = L(variation);
            int16_t down = L(variation);
            colour[j][k] = static_cast<float>(base_colour[k] + up - down) * scale[j];
        }
    // The four 16-entry ramps run black, colour 0, colour 1, colour 2, then 64 grey, filling the
    // 64-entry section.
    palette_ramp(palette_shadow, base, 16, 0, 0, 0, colour[0][0], colour[0][1], colour[0][2]);
    palette_ramp(palette_shadow, static_cast<uint16_t>(base + 16), 16, colour[0][0], colour[0][1], colour[0][2],
                 colour[1][0], colour[1][1], colour[1][2]);
    palette_ramp(palette_shadow, static_cast<uint16_t>(base + 32), 16, colour[1][0], colour[1][1], colour[1][2],
                 colour[2][0], colour[2][1], colour[2][2]);
    palette_ramp(palette_shadow, static_cast<uint16_t>(base + 48), 16, colour[2][0], colour[2][1], colour[2][2], 64,
                 64, 64);
}

} // namespace

void generate_surface_map(int16_t body, int16_t type, double seed, uint8_t palette_base)
{
    // A companion star has no surface map and its rotation fields are left untouched.
    if (type == PLANET_TYPE_COMPANION_STAR)
        return;
    // Out-of-range bodies and types (from outside input) paint nothing.
    if (body < 0 || body >= MAX_BODIES || type < 0 || type >= PLANET_TYPE_COUNT)
        return;
    uint8_t* map = planet_map;
    bool filtered = type == 3 && terrain_filter;

    // Rotation: one degree per period seconds, wrapping every 65536 periods.
    fast_srand(trunc_to<uint32_t>(seed + 4112));
    int16_t slow = F(50);
    int16_t medium = F(25);
    int16_t fine = F(250);
    // The period ranges from 51 (all draws 0) to 500 + 240 + 249 + 41 = 1030.
    int16_t period = static_cast<int16_t>((slow + 1) * 10 + medium * 10 + fine + 41);
    body_rotation_period[body] = period;
    int16_t turns = trunc_to<int16_t>(game_time / period);
    body_rotation[body] = static_cast<int16_t>(turns % 360);

    // The longitude where the day side begins.
    int16_t g = static_cast<int16_t>((89 - light_bearing(body) + body_rotation[body]) % 360);
    if (g < 0)
        g = static_cast<int16_t>(g + 360);

    // A second seed, derived from the body seed, feeds h. Both the base noise and the library
    // sequence follow from h.
    fast_srand(trunc_to<uint32_t>(seed * 10));
    uint16_t h = static_cast<uint16_t>(fast_random(0xFFFF));
    library_srand(h);

    // Base noise.
    int16_t s = L(8);
    uint32_t w = h;
    for (int32_t i = 0; i < MAP_CELLS; ++i) {
        w += static_cast<uint32_t>(MAP_CELLS - i);
        w *= w;
        w -= h;
        w = (w >> 16) + (w & 0xFFFF);
        map[i] = static_cast<uint8_t>((w >> s) & 0x3E);
    }

    std::memset(cloud_layer(), 0, CLOUD_CELLS);
    // Reseeding with h makes the recipe's library draws restart from the sequence that gave s.
    library_srand(h);
    uint16_t saved_dwords = frame_dwords;
    // The map operations work over frame_dwords, so it is set to the map size for the painting and
    // restored before returning. The early returns happen before it is changed.
    frame_dwords = FRAME_DWORDS_MAPS;

    paint_recipe(type, h);

    // Types 3 and 5 are halved. When the terrain filter is on, type 3 is doubled back after the
    // landing height is read.
    if (type == 3 || type == 5)
        for (int32_t i = 0; i < MAP_CELLS; ++i)
            map[i] = static_cast<uint8_t>(map[i] >> 1);
    if (type == 3) {
        if (F(2) != 0)
            map_smooth_2x2(map);
        else
            map_smooth_4x4(map);
    }
    if (body == local_target && landing_site_set) {
        int32_t site = landing_latitude * MAP_WIDTH + landing_longitude;
        // A site outside the map leaves the previous landing_terrain_level unchanged.
        if (site >= 0 && site < MAP_CELLS)
            landing_terrain_level = static_cast<int16_t>(2 * map[site]);
    }
    if (filtered)
        for (int32_t i = 0; i < MAP_CELLS; ++i)
            map[i] = static_cast<uint8_t>(map[i] * 2);

    // Clouds; the cloud filter leaves the types whose surface is cloud.
    bool cloud_surface = type == 2 || type == 6 || type == 9;
    // Clouds are skipped for the terrain-filter view, and for non-cloud types when cloud_filter is
    // set.
    if (!filtered && !(cloud_filter && !cloud_surface)) {
        const uint8_t* clouds = cloud_layer();
        // Each cloud cell covers two neighbouring map cells, 2c and 2c + 1.
        for (int32_t c = 0; c < CLOUD_CELLS; ++c)
            for (int32_t i = 2 * c; i <= 2 * c + 1; ++i) {
                uint8_t sum = static_cast<uint8_t>(map[i] + clouds[c]);
                map[i] = sum >= MAP_CELL_MAX ? MAP_CELL_MAX : sum;
            }
    }
    if (filtered)
        paint_terrain_filter_map(1, body, map);

    bool blurred = false;
    if (type == 2) {
        // One type 2 map in three is blurred. That map then gets a single 4x4 pass below instead
        // of 3 to 7.
        int16_t blur = L(3);
        if (blur == 0) {
            blur_frame(map);
            blurred = true;
        }
    }

    // With g = 300, night runs from 335 to 105, wrapping past 359.
    int16_t night_start = static_cast<int16_t>(g + 35);
    if (night_start >= 360)
        night_start = static_cast<int16_t>(night_start - 360);
    int16_t night_end = static_cast<int16_t>(night_start + 130);
    if (night_end >= 360)
        night_end = static_cast<int16_t>(night_end - 360);
    body_night_start[body] = night_start;
    body_night_end[body] = night_end;

    if (!filtered) {
        // 130 darkened columns per row from column g + 35 on, running on
        // into the next row past column 359.
        int32_t start = g + 35;
        // With g = 300 the first run covers columns 335 to 359 of row 0 and 0 to 104 of row 1,
        // matching night_start and night_end. Cells drop to a quarter.
        for (int32_t row = 0; row < 179; ++row, start += MAP_WIDTH)
            for (int32_t i = start; i < start + 130; ++i)
                map[i] = static_cast<uint8_t>(map[i] >> 2);
    }

    if (type == 2) {
        if (blurred)
            map_smooth_4x4(map);
        else
            smooth_4x4_passes(F(5) + 3);
    } else if (type == 6) {
        for (int k = 0; k < 3; ++k)
            if (F(2) != 0)
                map_smooth_4x4(map);
    } else if (type == 9) {
        smooth_4x4_passes(6);
    }

    // The palette section: 64 entries from the base, dimmer for planets
    // far out.
    // A section that would run past entry 255 is not loaded.
    if (palette_base != MAP_NO_PALETTE && palette_base <= 256 - 64) {
        if (filtered)
            load_filter_palette(palette_base);
        else
            load_body_palette(type, palette_base);
        int16_t q = body_parent[body] >= 0 ? body_parent[body] : body;
        // Moons take their planet's factor. Planets 0 to 4 get full brightness 64; planet 10 gets
        // 64 - 4 * 6 = 40.
        uint8_t factor = static_cast<uint8_t>(q <= 4 ? 64 : 64 - 4 * (q - 4));
        set_palette_range(palette_shadow + 3 * palette_base, palette_base, 64, factor, factor, factor);
    }

    frame_dwords = saved_dwords;
}

void generate_star_surface_map()
{
    // Without aux_map allocated there is no star surface and no generator is reseeded.
    if (!aux_map)
        return;
    // The noise seed comes only from nearstar_identity, so a star's surface repeats on every
    // visit.
    uint16_t a = trunc_to<uint16_t>(nearstar_identity * 12345);
    uint16_t w = a;
    for (int32_t i = 0; i < MAP_CELLS; ++i) {
        w = static_cast<uint16_t>(w + (MAP_CELLS - i));
        int32_t p = static_cast<int32_t>(static_cast<int16_t>(w)) * static_cast<int16_t>(w);
        w = static_cast<uint16_t>(static_cast<uint32_t>(p) + (static_cast<uint32_t>(p) >> 16));
        aux_map[i] = static_cast<uint8_t>(w & 0x3E);
    }
    fast_srand(a);
    uint32_t passes = fast_random(3);
    // Classes 11, 7 and 2 get 2 to 4 extra passes, up to 6 in all; other classes get 0 to 2.
    if (nearstar_class == 11 || nearstar_class == 7 || nearstar_class == 2)
        passes += fast_random(3) + 2;
    // With the frame_dwords of the moment: the rows past the smoothed range
    // keep the raw noise.
    for (uint32_t k = 0; k < passes; ++k)
        map_smooth_4x4(aux_map);
}
