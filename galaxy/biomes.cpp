/*
 * Decides the biome at each place of a felisian planet and names terrain types. classify_terrain
 * seeds both random generators from planet_seed_of and redraws the band widths only when that seed
 * differs from the cached one. It then reseeds from a location seed built by polar_adjusted_seed
 * and surface_location_seed. The biome comes from comparing the map value with cumulative bands,
 * followed by ice tests by polar angle. Every call reseeds, so the same inputs and body data give
 * the same biome, but the generators are left changed for the caller. paint_terrain_filter_map
 * applies this over a map in place.
 */
#include "galaxy/biomes.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "engine/numbers.h"
#include "engine/random.h"
#include "galaxy/map_stamps.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"

int32_t tree_count;
double biome_ice_level;
int32_t biome_ocean_band;
int32_t biome_forest_band;
int32_t biome_plains_band;
int32_t biome_shrub_band;
int32_t biome_cache_seed;
char terrain_name_text[TERRAIN_NAME_LENGTH];

namespace {

// The bands hold nothing until a first planet has been classified, even
// for a planet whose seed happens to be 0.
bool biome_bands_drawn = false;

// The one world whose poles reach the equator: body 3 of this star.
constexpr uint64_t ICE_WORLD_IDENTITY_BITS = 0x409F7D6F490600E4ull;
// Compared by the exact bit pattern of nearstar_identity, so only an identical value matches.
constexpr int16_t ICE_WORLD_BODY = 3;

// Sum of eight draws of 1..1024: mean 4100, so S / 4096 is about 1.
double band_sum()
{
    int32_t s = 0;
    for (int k = 0; k < 8; ++k) {
        uint32_t d = fast_random(0x3FF);
        s += static_cast<int32_t>(d) + 1;
    }
    // Ranges from 8/4096 up to 2.0; e.g. a sum of 4096 gives 1.0.
    return s / 4096.0;
}

void draw_biome_bands(int16_t body)
{
    // Drawn right after seeding from the planet seed, in a fixed order, so the widths depend only
    // on that seed. E.g. an ocean sum of 1.0 gives a band of 25.
    biome_ice_level = band_sum();
    biome_ocean_band = trunc_to<int32_t>(band_sum() * 25);
    biome_forest_band = trunc_to<int32_t>(band_sum() * 5);
    biome_plains_band = trunc_to<int32_t>(band_sum() * 10);
    biome_shrub_band = trunc_to<int32_t>(band_sum() * 10);
    if (body == ICE_WORLD_BODY && std::bit_cast<uint64_t>(nearstar_identity) == ICE_WORLD_IDENTITY_BITS)
        biome_ice_level = 0;
    biome_bands_drawn = true;
}

// Degrees from the equator row 60: row 60 gives 0, row 30 gives 45, and rows 0 and 120 give 90.
inline float polar_angle(int16_t row) { return static_cast<float>(std::abs(row - 60) * 1.5); }

} // namespace

int32_t planet_seed_of(int16_t body)
{
    // Bodies out of range get seed 0. E.g. radius 1, orbit radius 2 and angle 0.5 give 3.5 * 4112
    // = 14392.
    if (body < 0 || body >= MAX_BODIES)
        return 0;
    double sum = body_radius[body] + body_orbit_radius[body] + body_orbit_angle[body];
    return trunc_to<int32_t>(sum * 4112);
}

int32_t polar_adjusted_seed(int32_t seed, int16_t row, int16_t longitude)
{
    float polar = polar_angle(row);
    library_srand(static_cast<uint16_t>(static_cast<uint16_t>(seed) + longitude));
    int16_t jitter = random_below(5);
    // E.g. seed 14392 gives 14392 % 15 = 7, so q is 32 plus the jitter. At row 0 (polar 90) the
    // seed becomes 14393; at row 60 it stays. A negative seed gives a negative remainder and a
    // smaller q.
    int32_t q = seed % 15 + jitter + 25;
    if (q < polar)
        return static_cast<int32_t>(static_cast<uint32_t>(seed) + 1u);
    return seed;
}

int32_t surface_location_seed(int32_t seed, uint16_t a, int8_t b)
{
    // 16-bit arithmetic with the latitude sign-extended from its byte.
    uint16_t lat = static_cast<uint16_t>(static_cast<int16_t>(b));
    int16_t t = static_cast<int16_t>(lat + a * 119u - 1u);
    int16_t m = static_cast<int16_t>((a & lat & 1) + ((lat & 2) | (a & 2)) + ((lat & 3) ^ (a & 3)) + (a & lat & 4) +
                                     ((lat & 5) | (a & 5)) + ((lat & 6) ^ (a & 6)));
    uint32_t sum = static_cast<uint32_t>(seed) * 42840u + static_cast<uint32_t>(static_cast<int32_t>(t)) +
                   static_cast<uint32_t>(static_cast<int32_t>(m));
    // The shift always leaves the low 6 bits zero. The seed product wraps in 32 bits.
    return static_cast<int32_t>(sum << 6);
}

int16_t classify_terrain(int16_t value, int16_t body, const uint8_t* map, int16_t row, int16_t longitude,
                         uint16_t index)
{
    int32_t v = value;
    if (value <= -1)
        v = (map && index < MAP_CELLS) ? map[index] : 0;
    float polar = polar_angle(row);
    int32_t p = planet_seed_of(body);
    fast_srand(static_cast<uint32_t>(p));
    library_srand(static_cast<uint16_t>(p));
    // Redrawn on the first call and whenever the planet seed changes; otherwise the cached bands
    // are kept.
    if (!biome_bands_drawn || p != biome_cache_seed)
        draw_biome_bands(body);
    int32_t adjusted = polar_adjusted_seed(p, row, longitude);
    int32_t area = surface_location_seed(adjusted, static_cast<uint16_t>(longitude), static_cast<int8_t>(row));
    fast_srand(static_cast<uint32_t>(area));
    library_srand(static_cast<uint16_t>(area));
    // Two draws whose values nothing uses; they move the sequence on.
    int16_t omen = random_below(100);
    if (omen <= 5) {
        int16_t unused = random_below(4);
        (void)unused;
    }

    int16_t code;
    // Bands are cumulative: e.g. widths 25, 5, 10, 10 make 0..24 ocean, 25..29 forest, 30..39
    // plains, 40..49 shrubland, and 50 up desert.
    int32_t bound = biome_ocean_band;
    if (v < bound) {
        code = TERRAIN_OCEAN;
    } else if (v < (bound += biome_forest_band)) {
        code = TERRAIN_FOREST;
    } else if (v < (bound += biome_plains_band)) {
        code = TERRAIN_PLAINS;
    } else if (v < (bound += biome_shrub_band)) {
        code = TERRAIN_SHRUBLAND;
    } else {
        code = TERRAIN_DESERT;
    }

    // Ice: certain far enough from the ice level, a gamble near it. Every
    // test whose bound lies below the polar angle is made, in this order.
    int32_t ice = trunc_to<int32_t>(biome_ice_level * 60);
    // ice is the level in degrees, e.g. level 1.0 gives 60. Each gamble draws only when its bound
    // lies below the polar angle, so more draws happen nearer the poles. No later test turns ice
    // back. With the ice world's level 0, every row whose polar angle exceeds 20 is ice.
    if (ice + 20 < polar)
        code = TERRAIN_ICE;
    if (ice - 10 < polar && random_below(6) == 0)
        code = TERRAIN_ICE;
    if (ice - 5 < polar && random_below(5) == 0)
        code = TERRAIN_ICE;
    if (ice < polar && random_below(4) == 0)
        code = TERRAIN_ICE;
    if (ice + 5 < polar && random_below(3) == 0)
        code = TERRAIN_ICE;
    if (ice + 10 < polar && random_below(2) == 0)
        code = TERRAIN_ICE;
    if (ice + 15 < polar && random_below(3) > 0)
        code = TERRAIN_ICE;

    // Cached after classifying, so the next call for the same planet keeps its bands.
    biome_cache_seed = p;
    return code;
}

void paint_terrain_filter_map(int16_t enable, int16_t body, uint8_t* map)
{
    int32_t p = planet_seed_of(body);
    // Seeded even when enable is 0, leaving both generators at the planet seed.
    fast_srand(static_cast<uint32_t>(p));
    library_srand(static_cast<uint16_t>(p));
    if (enable == 0)
        return;
    // Filter palette entries 9..14 (the generator's filter palette).
    for (int16_t row = 0; row <= 120; ++row)
        for (int16_t column = 0; column < MAP_WIDTH; ++column) {
            // Rows 0..120 inclusive. Each cell is read by classify_terrain just before it is
            // overwritten, and later cells are still unread originals.
            uint16_t index = static_cast<uint16_t>(row * MAP_WIDTH + column);
            int16_t c = classify_terrain(-1, body, map, row, column, index);
            uint8_t filter = 1;
            switch (c) {
            case TERRAIN_OCEAN: filter = 1; break;
            case TERRAIN_FOREST: filter = 2; break;
            case TERRAIN_PLAINS: filter = 3; break;
            case TERRAIN_SHRUBLAND: filter = 4; break;
            case TERRAIN_DESERT: filter = 5; break;
            case TERRAIN_ICE: filter = 6; break;
            default: break;
            }
            // Codes 9..14; a code outside the switch keeps filter 1 and writes 9.
            map[index] = static_cast<uint8_t>(filter + 8);
        }
}

void terrain_type_name(int8_t type, int16_t from_space)
{
    static const char* const names[27] = {
        nullptr,      "OCEAN",     "PLAINS",     "DESERT",           nullptr,   "GLASSIFIED",
        "LAVA",       "ALLLAVA",   "MOUNTAIN",   "MOUNTAINTOP",      "SHRUBLAND", "RAINFOREST",
        "JUNGLE",     "FOREST",    "FORESTBORDER", nullptr,          "UNSTABLE", "DUSTY",
        "THICK ATMOSPHERE", "FELISIAN", "ROCKY", "THIN ATMOSPHERE", "NOT CONSISTANT", "ICY NO ATMOSPHERE",
        "QUARTZ",     "SUBSTELLAR", "COMPANION STAR",
    };
    // Types outside 1..26 and the null entries leave terrain_name_text unchanged.
    if (type < 1 || type > 26)
        return;
    const char* name = names[type];
    if (type == TERRAIN_ICE) {
        // Latitudes up to 2 or from 118 give ICE CAP. Otherwise the name is MAYBE TAIGA from
        // space, and on the ground it is chosen by tree_count, e.g. 9000 trees give TAIGA.
        if (60 - std::abs(landing_latitude - 60) <= 2)
            name = "ICE CAP";
        else if (from_space)
            name = "MAYBE TAIGA";
        else if (tree_count > 30000)
            name = "VERY DENSE TAIGA";
        else if (tree_count > 20000)
            name = "DENSE TAIGA";
        else if (tree_count > 8000)
            name = "TAIGA";
        else if (tree_count > 1000)
            name = "SPARSE TAIGA";
        else if (tree_count >= 500)
            name = "TUNDRA";
        else
            name = "ICY";
    }
    if (!name)
        return;
    // Cut to fit the buffer, terminator included.
    std::snprintf(terrain_name_text, sizeof terrain_name_text, "%s", name);
}
