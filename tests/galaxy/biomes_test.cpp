#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/arena.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "galaxy/map_stamps.h"
#include "galaxy/star_system.h"
#include "surface/surface_mode.h"

namespace {

// (1.5 + 100.25 + 0.125) * 4112 = 101.875 * 4112 = 418910.
constexpr int32_t SEED_418910 = 418910;

struct biome_fixture : ::testing::Test {
    void SetUp() override
    {
        nearstar_body_count = 5;
        nearstar_identity = 12.5;
        for (int16_t b = 0; b < 5; ++b) {
            body_radius[b] = 1.5;
            body_orbit_radius[b] = 100.25 + b;
            body_orbit_angle[b] = 0.125;
            body_type[b] = 3;
            body_parent[b] = -1;
        }
    }
    // The band widths by a second derivation: eight draws of 1..1024 per
    // band after seeding the fast generator with the planet seed.
    struct bands {
        double ice;
        int32_t ocean, forest, plains, shrub;
    };
    static bands bands_for(int32_t p)
    {
        fast_srand(static_cast<uint32_t>(p));
        double s[5];
        for (double& v : s) {
            int32_t sum = 0;
            for (int k = 0; k < 8; ++k)
                sum += static_cast<int32_t>(fast_random(0x3FF)) + 1;
            v = sum / 4096.0;
        }
        return {s[0], trunc_to<int32_t>(s[1] * 25), trunc_to<int32_t>(s[2] * 5), trunc_to<int32_t>(s[3] * 10),
                trunc_to<int32_t>(s[4] * 10)};
    }
};

using biome_test = biome_fixture;

TEST_F(biome_test, planet_seed_truncates_the_sum_times_4112)
{
    EXPECT_EQ(planet_seed_of(0), SEED_418910);
    EXPECT_EQ(planet_seed_of(1), SEED_418910 + 4112);
    body_orbit_angle[2] = -200.5; // (1.5 + 102.25 - 200.5) * 4112 = -96.75 * 4112
    EXPECT_EQ(planet_seed_of(2), -397836);
}

TEST_F(biome_test, area_seeds)
{
    struct seed_case {
        int32_t seed;
        uint16_t longitude;
        int8_t latitude;
        int32_t expected;
    };
    const seed_case cases[] = {
        // t = 60 - 1 = 59; m = 0 + 0 + 0 + 0 + (60 & 5) + (60 & 6) = 8;
        // (42840 + 59 + 8) << 6.
        {1, 0, 60, 2746048},
        // t = -1 + 119 - 1 = 117; m = 1 + 2 + 2 + 0 + 5 + 6 = 16.
        {0, 1, -1, 8512},
        // t = 119 + 42721 - 1 = 42839, -22697 in 16 bits; m = 12;
        // 42840000 - 22697 + 12 = 42817315, << 6 wraps to -1554659136.
        {1000, 359, 119, -1554659136},
        // Row 130 as a signed byte is -126: t = -127, m = 6: -121 << 6.
        {0, 0, static_cast<int8_t>(130), -7744},
        // Row 127 keeps its value: t = 126, m = 0 + 2 + 3 + 0 + 5 + 6 = 16.
        {0, 0, 127, (126 + 16) * 64},
    };
    for (const seed_case& c : cases)
        EXPECT_EQ(surface_location_seed(c.seed, c.longitude, c.latitude), c.expected)
            << c.seed << " " << c.longitude << " " << int(c.latitude);
}

TEST_F(biome_test, polar_areas_take_the_next_seed)
{
    struct polar_case {
        int32_t seed;
        int16_t row;
        bool next;
    };
    // 418910 mod 15 = 5: q = 30..34. -418910 mod 15 = -5: q = 20..24.
    const polar_case cases[] = {
        {SEED_418910, 0, true},    // polar 90
        {SEED_418910, 30, true},   // polar 45 > 34
        {SEED_418910, 40, false},  // polar 30 <= 30
        {SEED_418910, 43, false},  // polar 25.5
        {SEED_418910, 60, false},  // equator
        {-SEED_418910, 43, true},  // polar 25.5 > 24
        {-SEED_418910, 47, false}, // polar 19.5 < 20
    };
    for (const polar_case& c : cases)
        EXPECT_EQ(polar_adjusted_seed(c.seed, c.row, 17), c.next ? c.seed + 1 : c.seed) << c.seed << " " << c.row;

    // On the boundary: q = 5 + random_below(5) + 25 after srand(P + longitude)
    // (low 16 bits); a longitude whose q is a multiple of 3 puts polar = q
    // exactly on a whole row (q / 1.5 rows from the equator): not below q,
    // so the seed stays; one row further it moves on.
    int16_t longitude = 0;
    int32_t q = 0;
    for (;; ++longitude) {
        library_srand(static_cast<uint16_t>(SEED_418910 + longitude));
        q = 5 + random_below(5) + 25;
        if (q % 3 == 0)
            break;
    }
    const int16_t rows = static_cast<int16_t>(q * 2 / 3);
    for (int16_t sign : {int16_t(-1), int16_t(1)}) {
        EXPECT_EQ(polar_adjusted_seed(SEED_418910, static_cast<int16_t>(60 + sign * rows), longitude), SEED_418910)
            << "q " << q;
        EXPECT_EQ(polar_adjusted_seed(SEED_418910, static_cast<int16_t>(60 + sign * (rows + 1)), longitude),
                  SEED_418910 + 1)
            << "q " << q;
    }
}

TEST_F(biome_test, map_values_fall_into_bands_at_the_equator)
{
    bands b = bands_for(SEED_418910);
    ASSERT_GT(b.forest, 0);
    ASSERT_GT(b.plains, 0);
    ASSERT_GT(b.shrub, 0);
    ASSERT_GT(b.ice * 60, 10); // no ice gamble at polar 0
    int32_t o = b.ocean, f = o + b.forest, p = f + b.plains, s = p + b.shrub;
    struct value_case {
        int32_t value;
        int16_t code;
    };
    const value_case cases[] = {
        {0, TERRAIN_OCEAN},          {o - 1, TERRAIN_OCEAN},     {o, TERRAIN_FOREST},
        {f - 1, TERRAIN_FOREST},     {f, TERRAIN_PLAINS},        {p, TERRAIN_SHRUBLAND},
        {s - 1, TERRAIN_SHRUBLAND},  {s, TERRAIN_DESERT},        {124, TERRAIN_DESERT},
    };
    for (const value_case& c : cases)
        EXPECT_EQ(classify_terrain(static_cast<int16_t>(c.value), 0, nullptr, 60, 200, 0), c.code) << c.value;
    EXPECT_EQ(biome_cache_seed, SEED_418910);
    EXPECT_EQ(biome_ocean_band, b.ocean);
    EXPECT_EQ(biome_ice_level, b.ice);
}

TEST_F(biome_test, classification_leaves_both_generators_on_the_area_seed)
{
    classify_terrain(40, 0, nullptr, 60, 200, 0);
    // Equator: no polar adjustment, no ice draws; one or two omen draws.
    int32_t area = surface_location_seed(SEED_418910, 200, 60);
    library_srand(static_cast<uint16_t>(area));
    int16_t omen = random_below(100);
    if (omen <= 5)
        random_below(4);
    uint32_t expected_library = library_random_state;
    fast_srand(static_cast<uint32_t>(area));
    uint32_t expected_fast = fast_random_seed;
    classify_terrain(40, 0, nullptr, 60, 200, 0);
    EXPECT_EQ(library_random_state, expected_library);
    EXPECT_EQ(fast_random_seed, expected_fast);
}

TEST_F(biome_test, poles_are_ice_and_the_cold_world_freezes_further)
{
    bands b = bands_for(SEED_418910);
    int32_t ice = trunc_to<int32_t>(b.ice * 60);
    if (ice + 20 < 90) {
        EXPECT_EQ(classify_terrain(0, 0, nullptr, 0, 10, 0), TERRAIN_ICE);
        EXPECT_EQ(classify_terrain(124, 0, nullptr, 120, 10, 0), TERRAIN_ICE);
    }
    // Body 3 of the star at identity 2015.3586769998592: ice level 0, so
    // any polar angle above 20 is ice without a draw (row 40: 30).
    nearstar_identity = std::bit_cast<double>(0x409F7D6F490600E4ull);
    EXPECT_EQ(classify_terrain(124, 3, nullptr, 40, 10, 0), TERRAIN_ICE);
    EXPECT_EQ(biome_ice_level, 0.0);
    // The same body elsewhere, or another body there, is not that world.
    EXPECT_EQ(classify_terrain(124, 2, nullptr, 60, 10, 0), TERRAIN_DESERT);
    EXPECT_GT(biome_ice_level, 0.0);
}

TEST_F(biome_test, ice_comes_in_stages_toward_the_poles)
{
    // Step by step from the description: the area seed from the polar-
    // adjusted planet seed, the omen draw (and its second draw), then the
    // ice stages in order, each drawn only when its bound lies below polar.
    // Five planets, so that the ice levels fall differently against the
    // polar angles' steps of 1.5.
    int icy = 0, staged_icy = 0, staged_not = 0;
    for (int16_t body = 0; body < 5; ++body) {
        const int32_t P = planet_seed_of(body);
        const int32_t I = trunc_to<int32_t>(bands_for(P).ice * 60);
        for (int16_t longitude = 0; longitude < 360; longitude += 9)
            for (int16_t row = 0; row <= 120; ++row) {
                const float polar = static_cast<float>(std::abs(row - 60) * 1.5f);
                const int32_t area = surface_location_seed(polar_adjusted_seed(P, row, longitude), longitude,
                                                           static_cast<int8_t>(row));
                library_srand(static_cast<uint16_t>(area));
                if (random_below(100) <= 5)
                    random_below(4);
                bool ice = I + 20 < polar;
                const bool staged = !ice && I - 10 < polar;
                struct stage {
                    int32_t bound;
                    int16_t n;
                    bool on_zero;
                } stages[] = {{I - 10, 6, true}, {I - 5, 5, true},  {I, 4, true},
                              {I + 5, 3, true},  {I + 10, 2, true}, {I + 15, 3, false}};
                for (const stage& st : stages) {
                    if (ice || !(st.bound < polar))
                        continue;
                    const int16_t draw = random_below(st.n);
                    ice = st.on_zero ? draw == 0 : draw > 0;
                }
                icy += ice;
                if (staged)
                    (ice ? staged_icy : staged_not) += 1;
                ASSERT_EQ(classify_terrain(124, body, nullptr, row, longitude, 0), ice ? TERRAIN_ICE : TERRAIN_DESERT)
                    << "body " << body << " row " << row << " longitude " << longitude << " ice level " << I;
            }
    }
    // The stages were really drawn both ways.
    EXPECT_GT(staged_icy, 0);
    EXPECT_GT(staged_not, 0);
    EXPECT_GT(icy, staged_icy);
}

TEST_F(biome_test, the_filter_map_paints_rows_0_to_120_by_biome)
{
    arena_reset();
    planet_map = arena_allocate(arena_buffer::planet_map);
    // Map values: 0 everywhere (ocean), 124 in row 60's columns 100..109
    // (desert), 77 in rows 121.. (kept).
    std::memset(planet_map, 0, MAP_CELLS);
    std::memset(planet_map + 60 * 360 + 100, 124, 10);
    std::memset(planet_map + 121 * 360, 77, MAP_CELLS - 121 * 360);
    bands b = bands_for(planet_seed_of(1));
    ASSERT_GT(b.ocean, 0);
    paint_terrain_filter_map(1, 1, planet_map);
    EXPECT_EQ(planet_map[60 * 360 + 99], 9);   // ocean
    EXPECT_EQ(planet_map[60 * 360 + 100], 13); // desert
    EXPECT_EQ(planet_map[60 * 360 + 110], 9);
    EXPECT_EQ(planet_map[121 * 360], 77);
    EXPECT_EQ(planet_map[MAP_CELLS - 1], 77);
    if (trunc_to<int32_t>(b.ice * 60) + 20 < 90) {
        EXPECT_EQ(planet_map[0], 14); // ice at the pole
        EXPECT_EQ(planet_map[120 * 360 + 359], 14);
    }
    // Disabled: the map stays, both generators are seeded from the planet.
    std::vector<uint8_t> before(planet_map, planet_map + MAP_CELLS);
    paint_terrain_filter_map(0, 1, planet_map);
    EXPECT_EQ(0, std::memcmp(before.data(), planet_map, MAP_CELLS));
    EXPECT_EQ(library_random_state, static_cast<uint16_t>(planet_seed_of(1)));
    EXPECT_EQ(fast_random_seed, static_cast<uint32_t>(planet_seed_of(1)) | 3u);
}

TEST_F(biome_test, type_names)
{
    struct name_case {
        int8_t type;
        const char* name;
    };
    const name_case cases[] = {
        {1, "OCEAN"},       {2, "PLAINS"},      {3, "DESERT"},           {5, "GLASSIFIED"},
        {6, "LAVA"},        {7, "ALLLAVA"},     {8, "MOUNTAIN"},         {9, "MOUNTAINTOP"},
        {10, "SHRUBLAND"},  {11, "RAINFOREST"}, {12, "JUNGLE"},          {13, "FOREST"},
        {14, "FORESTBORDER"}, {16, "UNSTABLE"}, {17, "DUSTY"},           {18, "THICK ATMOSPHERE"},
        {19, "FELISIAN"},   {20, "ROCKY"},      {21, "THIN ATMOSPHERE"}, {22, "NOT CONSISTANT"},
        {23, "ICY NO ATMOSPHERE"}, {24, "QUARTZ"}, {25, "SUBSTELLAR"},   {26, "COMPANION STAR"},
    };
    for (const name_case& c : cases) {
        terrain_type_name(c.type, 0);
        EXPECT_STREQ(terrain_name_text, c.name) << int(c.type);
    }
    // Codes without a name leave the buffer as it was.
    for (int8_t t : {int8_t(0), int8_t(15), int8_t(27), int8_t(-1)}) {
        std::strcpy(terrain_name_text, "KEPT");
        terrain_type_name(t, 1);
        EXPECT_STREQ(terrain_name_text, "KEPT") << int(t);
    }
}

TEST_F(biome_test, ice_names_by_latitude_and_trees)
{
    struct ice_case {
        int16_t latitude;
        int16_t from_space;
        int32_t trees;
        const char* name;
    };
    const ice_case cases[] = {
        {2, 1, 0, "ICE CAP"},          {118, 0, 40000, "ICE CAP"},   {3, 1, 0, "MAYBE TAIGA"},
        {117, 1, 0, "MAYBE TAIGA"},    {60, 0, 30001, "VERY DENSE TAIGA"}, {60, 0, 30000, "DENSE TAIGA"},
        {60, 0, 20000, "TAIGA"},       {60, 0, 8000, "SPARSE TAIGA"}, {60, 0, 1000, "TUNDRA"},
        {60, 0, 500, "TUNDRA"},        {60, 0, 499, "ICY"},
    };
    for (const ice_case& c : cases) {
        landing_latitude = c.latitude;
        tree_count = c.trees;
        terrain_type_name(TERRAIN_ICE, c.from_space);
        EXPECT_STREQ(terrain_name_text, c.name) << c.latitude << " " << c.trees;
    }
}

} // namespace
