/*
 * Builds artificial structures into the area's heightmap and object map. build_area_structures
 * seeds from area_seed, then checks for a few systems recognised by identity and target that place
 * fixed mixes of kinds. Otherwise it derives a level 0..6 from the planet seed and life level.
 * Level 3 scatters structure cells over one band of heights, and the other levels place drawn
 * kinds. Level 5 then also craters the whole area flat, and level 6 marks it settled. Each builder
 * raises cells and marks them OBJECT_STRUCTURE_CELL, and place_structures tallies builds per kind
 * in structures_built.
 */
#include "surface/structures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "galaxy/biomes.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "surface/area_maps.h"
#include "surface/surface_palette.h"
#include "surface/terrain_renderer.h"
#include "surface/surface_state.h"
#include "surface/terrain_primitives.h"

// Set to 1 only by settle_area.
uint8_t settled_area;
// Indexed by kind code; only kinds that place_structures built are counted.
int32_t structures_built[6];

namespace {

constexpr int8_t BODY_FELISIAN = 3;

// The three systems with structures of their own, recognised by the low 32
// bits of their scaled identity.
constexpr int32_t FIRST_SYSTEM_MARK = -37828;         // identity x 10^6
constexpr int32_t SECOND_SYSTEM_MARK = 1599551984;    // identity x 10^5
constexpr int32_t THIRD_SYSTEM_MARK = -11543634;      // identity x 10^8
// A fourth system is recognised by its identity as it stands.
constexpr double BANDED_SYSTEM_IDENTITY = -23616.967106998494;

uint8_t& height_at(int32_t i, int32_t j) { return heightmap()[heightmap_index(i, j)]; }
uint8_t& object_at(int32_t i, int32_t j) { return object_map()[heightmap_index(i, j)]; }

// Heights here are 8-bit and wrap: nothing clamps a structure on high ground.
void set_height(int32_t i, int32_t j, int32_t v) { height_at(i, j) = narrow<uint8_t>(v); }

// Restarts both generators from the area seed. Draws made before a call continue the earlier
// sequence, and draws after it repeat from the area seed's start.
void seed_area()
{
    fast_srand(static_cast<uint32_t>(area_seed));
    library_srand(static_cast<uint16_t>(area_seed));
}

int8_t local_body_type()
{
    // Out-of-range targets read as 0, which never matches BODY_FELISIAN.
    if (local_target < 0 || local_target >= MAX_BODIES)
        return 0;
    return body_type[static_cast<size_t>(local_target)];
}

// The low 32 bits of the 64-bit truncation, taken as signed.
int32_t identity_mark(double scale) { return trunc_to<int32_t>(nearstar_identity * scale); }

int32_t structure_count()
{
    switch (terrain_type) {
    case TERRAIN_OCEAN: {
        int32_t count = random_below(4);
        if (random_below(10) == 0) {
            int16_t times = random_below(2);
            // Ocean gives 0..3, and one time in ten that is doubled or tripled.
            count *= times + 2;
        }
        return count;
    }
    case TERRAIN_PLAINS: {
        int32_t count = random_below(8);
        if (random_below(5) == 0) {
            int16_t times = random_below(2);
            // Plains give 0..7, and one time in five that is tripled or quadrupled, up to 28.
            count *= times + 3;
        }
        return count;
    }
    case TERRAIN_DESERT:
        return random_below(3);
    case TERRAIN_ICE:
        return random_below(2);
    case TERRAIN_SHRUBLAND:
        return random_below(4);
    case TERRAIN_FOREST:
        return random_below(2);
    default:
        return 0;
    }
}

// Blocks and towers: a raised square, each cell one lower by chance.
void build_raised_square(int16_t elev, int16_t x, int16_t z, int16_t r)
{
    // The square spans x - r..x + r - 1, side 2r. Every cell stands at the average plus elev, one
    // in five of them one lower.
    int16_t base = average_height(x, z, r);
    for (int32_t j = z - r; j < z + r; ++j) {
        for (int32_t i = x - r; i < x + r; ++i) {
            int32_t v = base + elev;
            if (random_below(5) == 0)
                --v;
            set_height(i, j, v);
            object_at(i, j) = OBJECT_STRUCTURE_CELL;
        }
    }
}

void build_block()
{
    int16_t elev = static_cast<int16_t>(random_below(25) + 10);
    int16_t x = static_cast<int16_t>(random_below(160) + 20);
    int16_t z = static_cast<int16_t>(random_below(160) + 20);
    // Radius 1..3 gives a side of 2..6.
    int16_t r = static_cast<int16_t>(random_below(3) + 1);
    build_raised_square(elev, x, z, r);
}

void build_tower()
{
    int16_t elev = static_cast<int16_t>(random_below(10) + 10);
    int16_t x = static_cast<int16_t>(random_below(160) + 20);
    int16_t z = static_cast<int16_t>(random_below(160) + 20);
    // Radius 1..2 gives a side of 2 or 4.
    int16_t r = static_cast<int16_t>(random_below(2) + 1);
    build_raised_square(elev, x, z, r);
}

// Adds to a wall cell; a cell that gained nothing stays unmarked.
void raise_wall_cell(int32_t i, int32_t j, int32_t add)
{
    set_height(i, j, height_at(i, j) + add);
    if (add != 0)
        object_at(i, j) = OBJECT_STRUCTURE_CELL;
}

void build_walls()
{
    int16_t elev = random_below(8);
    int16_t x = static_cast<int16_t>(random_below(160) + 20);
    int16_t z = static_cast<int16_t>(random_below(160) + 20);
    int16_t r = static_cast<int16_t>(random_below(5) + 3);
    // Outline of side 2r, radius 3..7. The corner (x + r, z + r) is never raised, while (x - r, z
    // - r) is raised by both loops. With elev 0 and a zero draw a cell stays plain.
    for (int32_t i = x - r; i < x + r; ++i) {
        int16_t near_add = random_below(2);
        raise_wall_cell(i, z - r, elev + near_add);
        int16_t far_add = random_below(3);
        raise_wall_cell(i, z + r, elev + far_add);
    }
    for (int32_t j = z - r; j < z + r; ++j) {
        int16_t near_add = random_below(2);
        raise_wall_cell(x - r, j, elev + near_add);
        int16_t far_add = random_below(3);
        raise_wall_cell(x + r, j, elev + far_add);
    }
}

void set_post(int32_t i, int32_t j, int32_t v)
{
    set_height(i, j, v);
    object_at(i, j) = OBJECT_STRUCTURE_CELL;
}

void build_platform()
{
    int16_t elev = static_cast<int16_t>(random_below(10) + 5);
    int16_t x = static_cast<int16_t>(random_below(140) + 30);
    int16_t z = static_cast<int16_t>(random_below(140) + 30);
    int16_t r = static_cast<int16_t>(random_below(15) + 15);
    int16_t base = average_height(x, z, r);
    // The platform itself is only flattened to the average, not marked.
    for (int32_t j = z - r; j < z + r; ++j) {
        for (int32_t i = x - r; i < x + r; ++i)
            set_height(i, j, base);
    }
    int16_t h = static_cast<int16_t>(r / 2);
    // One in three times each pair of sides gets posts spaced 2..4 apart on the inner square of
    // half-size r / 2.
    if (random_below(3) == 0) {
        int16_t step = static_cast<int16_t>(random_below(3) + 2);
        for (int32_t i = x - h; i < x + h; i += step) {
            int16_t near_add = random_below(2);
            set_post(i, z - h, base + elev + near_add);
            int16_t far_add = random_below(3);
            set_post(i, z + h, base + elev + far_add);
        }
    }
    if (random_below(3) == 0) {
        int16_t step = static_cast<int16_t>(random_below(3) + 2);
        for (int32_t j = z - h; j < z + h; j += step) {
            int16_t near_add = random_below(2);
            set_post(x - h, j, base + elev + near_add);
            int16_t far_add = random_below(3);
            set_post(x + h, j, base + elev + far_add);
        }
    }
}

void build_cross()
{
    int16_t s = static_cast<int16_t>(random_below(3) + 1);
    int16_t x = static_cast<int16_t>(random_below(150) + 25);
    int16_t z = static_cast<int16_t>(random_below(150) + 25);
    int16_t r = static_cast<int16_t>(random_below(5) + 5);
    if (random_below(5) == 0)
        r = static_cast<int16_t>(r * 2);
    for (int32_t i = x - r; i < x + r; ++i) {
        // Rises toward the centre: with s = 2 and r = 5 the ends gain 2 and the centre 12. The
        // centre cell lies on both arms and so gains twice.
        set_height(i, z, height_at(i, z) + s * (r - std::abs(i - x) + 1));
        object_at(i, z) = OBJECT_STRUCTURE_CELL;
    }
    for (int32_t j = z - r; j < z + r; ++j) {
        set_height(x, j, height_at(x, j) + s * (r - std::abs(j - z) + 1));
        object_at(x, j) = OBJECT_STRUCTURE_CELL;
    }
}

void build_dome()
{
    int16_t elev = static_cast<int16_t>(random_below(10) + 10);
    int16_t x = static_cast<int16_t>(random_below(160) + 20);
    int16_t z = static_cast<int16_t>(random_below(160) + 20);
    int16_t r = static_cast<int16_t>(random_below(8) + 12);
    int16_t base = average_height(x, z, r);
    for (int32_t j = z - r; j < z + r; ++j) {
        for (int32_t i = x - r; i < x + r; ++i) {
            set_height(i, j, base + elev);
            object_at(i, j) = OBJECT_STRUCTURE_CELL;
        }
    }
    int16_t h = static_cast<int16_t>((2 * r) / 3);
    int16_t d = random_below(2);
    // Kept: every cell of the dome's square takes the object byte, so with
    // d = 0 the marks just set there are cleared again and the dome stands
    // in plain ground colour, ringed by the platform's marked edge.
    uint8_t mark = d == 1 ? OBJECT_STRUCTURE_CELL : 0;
    for (int32_t j = z - h; j < z + h; ++j) {
        for (int32_t i = x - h; i < x + h; ++i) {
            double dj = j - z;
            double di = i - x;
            // Distance from the centre is truncated to whole cells.
            int64_t e = trunc_i64(std::sqrt(dj * dj + di * di));
            // A cosine profile from 3 x elev at the centre down to 0 at distance h. With elev 10,
            // h 8 and e 4, v = 21 and the cell stands at base + 22. Corners past h keep the
            // platform height.
            int64_t v = trunc_i64(std::cos(static_cast<double>(e) * 1.5707963267949 / h) * (3.0 * elev));
            if (v > 0)
                set_height(i, j, static_cast<int32_t>(base + v + 1));
            object_at(i, j) = mark;
        }
    }
}

// Every cell of the square 112..136 x 103..127 at height 127, with two rows
// and four columns of it marked.
void build_walled_block()
{
    for (int32_t j = 103; j <= 127; ++j) {
        for (int32_t i = 112; i <= 136; ++i) {
            height_at(i, j) = 127;
            if (j == 104 || j == 105 || i == 114 || i == 115 || i == 131 || i == 132)
                object_at(i, j) = OBJECT_STRUCTURE_CELL;
        }
    }
}

// Returns true when this system has structures of its own here.
bool special_systems()
{
    // Each matching test places its mix, and later tests can still match and place more.
    bool placed = false;
    if (identity_mark(1000000.0) == FIRST_SYSTEM_MARK) {
        if (local_target == 3) {
            area_pressure = 1.0f;
            place_structures(0, 1, 1, 2, 2, 3);
            placed = true;
        } else if (local_body_type() == BODY_FELISIAN) {
            place_structures(3, 3, 3, 1, 4, 1);
            placed = true;
        }
    }
    if (identity_mark(100000.0) == SECOND_SYSTEM_MARK) {
        if (local_target == 2) {
            place_structures(0, 0, 0, 1, 1, 2);
            placed = true;
        } else if (local_target == 3) {
            place_structures(2, 2, 3, 3, 4, 2);
            placed = true;
        } else if (local_target == 6) {
            place_structures(3, 4, 4, 4, 4, 1);
            placed = true;
        }
    }
    if (identity_mark(100000000.0) == THIRD_SYSTEM_MARK && local_target == 3) {
        place_structures(2, 4, 5, 5, 5, 2);
        placed = true;
        // At this landing point the block is built after the placed structures, so it overwrites
        // them.
        if (landing_longitude == 18 && landing_latitude == 60)
            build_walled_block();
    }
    return placed;
}

// Compares the identity exactly.
bool banded_system() { return nearstar_identity == BANDED_SYSTEM_IDENTITY && local_target == 2; }

int16_t structure_level()
{
    // Seeded from the planet, so every area of a planet gets the same level.
    library_srand(static_cast<uint16_t>(planet_seed_base));
    fast_srand(static_cast<uint32_t>(planet_seed_base));
    // Discards 42 draws with rising bounds before the ones used.
    for (uint32_t i = 0; i < 42; ++i)
        fast_random(100 + i);
    int32_t s = 0;
    for (int k = 0; k < 8; ++k)
        s += static_cast<int32_t>(fast_random(1023)) + 1;
    s -= 4192;
    // Each 364 above 4192, less 3: a sum of 6000 gives 1808 / 364 = 4, then 1.
    int32_t k = s > 0 ? s / 364 : 0;
    k = std::max(k - 3, 0);
    // A life level of 7 or more overrides, but the cap of 6 below still applies.
    if (life_level >= 7 && life_level > k)
        k = life_level;
    k = std::min(k, 6);
    if (banded_system())
        k = 3;
    return static_cast<int16_t>(k);
}

// Level 3: structure cells scattered through one band of heights.
void scatter_structure_cells()
{
    // Band lo 0..99 and hi lo..lo + 99. Each cell in it is marked with chance (thr + 1) / mod,
    // where mod is 100..1098 and thr 0..198.
    int16_t lo = random_below(100);
    int16_t hi = static_cast<int16_t>(random_below(100) + lo);
    int16_t mod_a = random_below(500);
    int16_t mod_b = random_below(500);
    int16_t mod = static_cast<int16_t>(mod_a + mod_b + 100);
    int16_t thr_a = random_below(100);
    int16_t thr_b = random_below(100);
    int16_t thr = static_cast<int16_t>(thr_a + thr_b);
    if (banded_system()) {
        lo = 50;
        hi = 100;
        mod = 100;
        thr = 20;
    }
    // The band parameters came from the planet sequence; the per-cell draws restart from the area
    // seed.
    seed_area();
    uint8_t* h = heightmap();
    uint8_t* objects = object_map();
    for (int32_t i = 0; i < HEIGHTMAP_BYTES; ++i) {
        if (h[i] >= lo && h[i] < hi && random_below(mod) <= thr)
            objects[i] = OBJECT_STRUCTURE_CELL;
    }
}

// Levels 1, 2, 4, 5 and 6: five kind codes, each either new or a repeat of
// one already chosen, and a count factor growing with the level.
void place_drawn_structures(int16_t level)
{
    int16_t m = level <= 4 ? level : 3;
    uint8_t codes[5];
    for (int i = 0; i < 5; ++i) {
        // Position 0 always takes a fresh code. A later position that draws a smaller index copies
        // that earlier code: i = 3 drawing 1 gives codes[3] = codes[1].
        int16_t v = random_below(6);
        if (i > v)
            v = codes[v];
        codes[i] = static_cast<uint8_t>(v);
    }
    // Level 1 draws 0..4, level 4 draws 0..79, and levels 5 and 6 draw 0..44. A factor of 0 builds
    // nothing.
    int16_t factor = random_below(static_cast<int16_t>(5 * m * m));
    seed_area();
    place_structures(codes[0], codes[1], codes[2], codes[3], codes[4], static_cast<uint16_t>(factor));
}

// After level 5: the whole area becomes a plateau at 50 pitted by craters;
// structure marks already set stay.
void build_cratered_plateau()
{
    std::fill(heightmap(), heightmap() + HEIGHTMAP_BYTES, uint8_t{50});
    // Crater radii run lo..hi - 1 with lo 10..39. The object map is untouched.
    int16_t lo = static_cast<int16_t>(random_below(30) + 10);
    int16_t hi = static_cast<int16_t>(random_below(50) + lo);
    seed_area();
    for (int n = 0; n < 50; ++n) {
        int16_t depth = random_below(5);
        int16_t power = random_below(10);
        int16_t radius = random_below(static_cast<int16_t>(hi - lo));
        int16_t z = random_below(200);
        int16_t x = random_below(200);
        add_crater(heightmap(), x, z, static_cast<int16_t>(radius + lo), 127, static_cast<float>(depth * 0.015),
                   static_cast<float>((power + 10) * 0.27), HEIGHTMAP_SIDE);
    }
}

void settle_area()
{
    // Raises the life level to at least a draw of 1..5, never lowering it.
    int16_t v = static_cast<int16_t>(random_below(5) + 1);
    if (life_level < v)
        life_level = v;
    settled_area = 1;
}

} // namespace

void place_structures(uint8_t k1, uint8_t k2, uint8_t k3, uint8_t k4, uint8_t k5, uint16_t factor)
{
    const uint8_t kinds[5] = {k1, k2, k3, k4, k5};
    // 16-bit, as the count the structures are built by.
    uint16_t count = narrow<uint16_t>(structure_count() * factor);
    for (uint16_t n = 0; n < count; ++n) {
        // Picks one of the five slots, so a kind given in several slots is built more often.
        int16_t t = random_below(5);
        uint8_t kind = kinds[t];
        switch (kind) {
        case STRUCTURE_BLOCK: build_block(); break;
        case STRUCTURE_WALLS: build_walls(); break;
        case STRUCTURE_PLATFORM: build_platform(); break;
        case STRUCTURE_TOWER: build_tower(); break;
        case STRUCTURE_CROSS: build_cross(); break;
        case STRUCTURE_DOME: build_dome(); break;
        // A kind matched by no case builds nothing and is not tallied.
        default: continue;
        }
        ++structures_built[kind];
    }
}

void build_area_structures()
{
    seed_area();
    if (special_systems()) {
        // Systems with their own structures end with life level 0.
        life_level = 0;
        return;
    }
    int16_t k = structure_level();
    while (k > 0) {
        switch (k) {
        case 3:
            scatter_structure_cells();
            k = 0;
            break;
        case 15:
            build_cratered_plateau();
            k = 0;
            break;
        case 16:
            settle_area();
            k = 0;
            break;
        default:
            place_drawn_structures(k);
            // Level 5 goes on as 15 to the plateau and 6 as 16 to settling. Lower levels stop
            // after one placement, and level 0 builds nothing.
            k = static_cast<int16_t>(k > 4 ? k + 10 : 0);
            break;
        }
    }
}
