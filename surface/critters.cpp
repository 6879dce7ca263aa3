/*
 * Builds a felisian area's animals on entry. setup_critters leaves critter_count at 0 unless the
 * target body is felisian and the terrain yields a count; otherwise it draws every animal's size,
 * the terrain's per-kind limits (scaled in the cold) and each kind. place_critters then reseeds
 * from game time to draw positions, headings, speeds and subtypes, and load_critter_models fills
 * model store slots 0 to 3. All of this works on the parallel critter_* tables, where only indices
 * below critter_count are live. Kinds must be drawn before placement, which reads them and turns
 * the set-up kinds 6 and 7 into walkers.
 */
#include "surface/critters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/model_store.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "engine/texture_mapper.h"
#include "galaxy/biomes.h"
#include "galaxy/star_system.h"
#include "surface/area_maps.h"
#include "surface/critter_poses.h"
#include "surface/surface_palette.h"
#include "surface/surface_state.h"
#include "surface/terrain_renderer.h"

// Parallel tables indexed by animal number; entries from critter_count up are not cleared.
int8_t critter_kind[CRITTER_TABLE_SIZE];
float critter_size[CRITTER_TABLE_SIZE];
float critter_x[CRITTER_TABLE_SIZE];
float critter_altitude[CRITTER_TABLE_SIZE];
float critter_z[CRITTER_TABLE_SIZE];
float critter_heading[CRITTER_TABLE_SIZE];
float critter_speed[CRITTER_TABLE_SIZE];
float critter_target_altitude[CRITTER_TABLE_SIZE];
float critter_target_speed[CRITTER_TABLE_SIZE];
float critter_target_heading[CRITTER_TABLE_SIZE];
// Reset to 0 for every animal at placement.
int8_t critter_capture[CRITTER_TABLE_SIZE];
// Heightmap index of the cell under the animal, from cell_of.
uint16_t critter_cell[CRITTER_TABLE_SIZE];
// 0 to 2 for a walker drawn as CRITTER_WALKER, 3 for one from CRITTER_SETUP_UPRIGHT, 4 for one
// from CRITTER_SETUP_WALKER4, and 0 for every other kind.
uint8_t critter_subtype[CRITTER_TABLE_SIZE];
int16_t critter_count;

namespace {

// The only body_type value that gets animals; any other body, or no target at all, gets none.
constexpr int8_t FELISIAN_BODY = 3;
constexpr const char* WALKER4_MODEL_FILE = "..\\data\\critter1.qxc";

// The four limits of step "kinds": fliers, inert animals, walkers,
// critter1 walkers.
struct kind_limits {
    // Each is the highest u that draw_kind accepts for that kind, inclusively: a limit of 5
    // accepts u from 0 to 5, 6 of its 18 values, and a field the terrain leaves at 0 still accepts
    // u == 0.
    int32_t flier, inert, walker, walker4;
};

// The area's animal count from the generator's sequence; false for the
// terrains that hold no animals.
bool draw_critter_count(int16_t terrain, int32_t& count)
{
    // The largest count is the ocean's random_below(80) + 20, at most 99, which fits the 100 slots
    // of CRITTER_TABLE_SIZE.
    switch (terrain) {
    case TERRAIN_OCEAN: count = random_below(80) + 20; return true;
    case TERRAIN_PLAINS: count = random_below(50) + 50; return true;
    case TERRAIN_DESERT: count = random_below(20) + 10; return true;
    case TERRAIN_ICE: count = random_below(50) + 10; return true;
    case TERRAIN_SHRUBLAND: count = random_below(71) + 16; return true;
    case TERRAIN_FOREST: count = random_below(71) + 28; return true;
    default: return false;
    }
}

// Fields are drawn in the order flier, inert, walker, walker4, skipping those the terrain leaves
// at 0, so ocean and ice take two draws and the others four.
kind_limits draw_kind_limits(int16_t terrain)
{
    kind_limits l{};
    switch (terrain) {
    case TERRAIN_OCEAN:
        l.flier = random_below(9) + 1;
        l.inert = random_below(4) + 5;
        break;
    case TERRAIN_PLAINS:
        l.flier = random_below(9) + 5;
        l.inert = random_below(3) + 3;
        l.walker = random_below(4) + 5;
        l.walker4 = random_below(2) + 1;
        break;
    case TERRAIN_DESERT:
        l.flier = random_below(2) + 1;
        l.inert = random_below(9) + 9;
        l.walker = random_below(2) + 1;
        l.walker4 = random_below(5) + 5;
        break;
    case TERRAIN_ICE:
        l.flier = random_below(2) + 2;
        l.walker = random_below(2);
        break;
    case TERRAIN_SHRUBLAND:
        l.flier = random_below(5) + 3;
        l.inert = random_below(4) + 2;
        l.walker = random_below(5) + 3;
        l.walker4 = random_below(4) + 2;
        break;
    case TERRAIN_FOREST:
        // The two draws of random_below(1) are 0 but still take their turn.
        l.flier = random_below(11) + 7;
        l.inert = random_below(1);
        l.walker = random_below(8) + 7;
        l.walker4 = random_below(1);
        break;
    default: break;
    }
    return l;
}

int32_t cold_scaled(int32_t limit, double factor) { return trunc_to<int32_t>(limit * factor); }

int8_t draw_kind(const kind_limits& l)
{
    // Draws a group t from 0 to life_level + 3, folding every t of 4 or more into 4, then a u of 0
    // to 17 (0 to 19 for group 4), and returns the group's kind when u is within its limit;
    // otherwise it draws again. Every retry takes two more draws and shifts those that follow.
    for (;;) {
        int16_t t = random_below(static_cast<int16_t>(life_level + 4));
        int16_t u;
        if (t >= 4) {
            t = 4;
            u = random_below(20);
        } else {
            u = random_below(18);
        }
        if (t == 0 && u <= l.flier)
            return CRITTER_FLIER;
        if (t == 1 && u <= l.inert)
            return CRITTER_INERT;
        if (t == 2 && u <= l.walker)
            return CRITTER_WALKER;
        if (t == 3 && u <= l.walker4)
            return CRITTER_SETUP_WALKER4;
        // With life_level 2, a t of 4 or 5 becomes 4 and an upright walker is accepted for u 0 to
        // 2, 3 of 20 values.
        if (t == 4 && u <= life_level)
            return CRITTER_SETUP_UPRIGHT;
    }
}

uint16_t cell_of(double x, double z)
{
    // The clamp puts a coordinate at or past the far edge, or a negative one, on the border cell.
    int32_t cx = std::clamp(trunc_to<int32_t>(x / CELL_WIDTH), 0, HEIGHTMAP_SIDE - 1);
    int32_t cz = std::clamp(trunc_to<int32_t>(z / CELL_WIDTH), 0, HEIGHTMAP_SIDE - 1);
    return static_cast<uint16_t>(heightmap_index(cx, cz));
}

void place_critters()
{
    // Reseeded from the low 16 bits of game time, so placement follows game time, unlike the sizes
    // and kinds drawn before it.
    library_srand(static_cast<uint16_t>(trunc_i64(game_time)));
    for (int16_t k = 0; k < critter_count; ++k) {
        critter_x[k] = static_cast<float>(random_unit() * CRITTER_AREA_SIDE);
        critter_z[k] = static_cast<float>(random_unit() * CRITTER_AREA_SIDE);
        // Only fliers draw an altitude.
        critter_altitude[k] = critter_kind[k] == CRITTER_FLIER ? static_cast<float>(random_unit() * 25000) : 0.0f;
        critter_heading[k] = static_cast<float>(random_unit() * 360);
        critter_speed[k] = static_cast<float>(random_unit() * 100);
        // Targets start equal to the current values.
        critter_target_altitude[k] = critter_altitude[k];
        critter_target_speed[k] = critter_speed[k];
        critter_target_heading[k] = critter_heading[k];
        critter_capture[k] = 0;
        critter_cell[k] = cell_of(critter_x[k], critter_z[k]);
        // After this, critter_kind holds only 1, 4 or 5.
        if (critter_kind[k] == CRITTER_SETUP_UPRIGHT) {
            critter_kind[k] = CRITTER_WALKER;
            critter_subtype[k] = 3;
        } else if (critter_kind[k] == CRITTER_SETUP_WALKER4) {
            critter_kind[k] = CRITTER_WALKER;
            critter_subtype[k] = 4;
        } else if (critter_kind[k] == CRITTER_WALKER) {
            critter_subtype[k] = static_cast<uint8_t>(random_below(3));
        } else {
            critter_subtype[k] = 0;
        }
    }
}

// One colour bank from the fast sequence seeded in load_critter_models.
uint8_t colour_bank() { return static_cast<uint8_t>(fast_random(192)); }

void load_critter_models()
{
    // The store is cleared before any slot is loaded, and the fast sequence is seeded from the
    // planet for the colour banks.
    pv_reset();
    fast_srand(static_cast<uint32_t>(planet_seed));

    // Walker scale: z from 0.75 to 1.25, y from 0.5 to 1.0.
    float sz = static_cast<float>(0.75 + 0.5 * random_unit());
    float sy = static_cast<float>(0.5 + 0.5 * random_unit());
    pv_load_support(WALKER_SLOT, WALKER_MODEL_OFFSET, 1, sy, sz, 0, 0, 0, colour_bank(), 1);
    // The area's own variety of walker: four vertices of the back moved.
    float ax = static_cast<float>(45 - 90 * random_unit());
    float vz = static_cast<float>(2 * random_unit());
    float vy = static_cast<float>(2 * random_unit());
    float vx = static_cast<float>(2 * random_unit());
    pv_rotate(WALKER_SLOT, -1, -1, vx, vy, vz, ax, 0, 0, walker_variation_list);
    // Made after the variation, and from the walker, whose polygon count the critter1 check below
    // compares against.
    pv_make_work_slot(CRITTER_WORK_SLOT, WALKER_SLOT);

    // Flier scale: z from 0.75 to 1.75, y from 0.3 to 1.3.
    sz = static_cast<float>(0.75 + random_unit());
    sy = static_cast<float>(0.3 + random_unit());
    pv_load_support(FLIER_SLOT, FLIER_MODEL_OFFSET, 1, sy, sz, 0, 0, 0, colour_bank(), 1);

    sz = static_cast<float>(0.75 + 0.5 * random_unit());
    sy = static_cast<float>(0.5 + 0.5 * random_unit());
    pv_load_file(WALKER4_SLOT, WALKER4_MODEL_FILE, 1, sy, sz, 0, 0, 0, colour_bank(), 1);
    // It is posed in the work slot, sized for the walker: a larger model
    // would be refused by every copy, every frame.
    const pv_slot& w4 = pv_slots[WALKER4_SLOT];
    // A loaded critter1 with more polygons than the walker is unloaded, leaving slot 2 empty, the
    // case in which pose_walker returns false.
    if (w4.size != 0 && w4.polygon_count > pv_slots[WALKER_SLOT].polygon_count) {
        debug_log(0, "Model data refused: %s has %u polygons, more than the walker's %u.", WALKER4_MODEL_FILE,
                  w4.polygon_count, pv_slots[WALKER_SLOT].polygon_count);
        pv_unload(WALKER4_SLOT);
    }
    turn_walker4_upright();
}

} // namespace

void turn_walker4_upright()
{
    // Two turns in this order, -90 on the first angle and then 90 on the second; swapping them
    // gives another orientation, since rotations do not commute.
    pv_rotate(WALKER4_SLOT, -1, -1, 1, 1, 1, -90, 0, 0, nullptr);
    pv_rotate(WALKER4_SLOT, -1, -1, 1, 1, 1, 0, 90, 0, nullptr);
}

void setup_critters()
{
    // local_target is tested first, so a negative value never indexes body_type.
    if (local_target < 0 || body_type[static_cast<size_t>(local_target)] != FELISIAN_BODY) {
        critter_count = 0;
        return;
    }
    int32_t count = 0;
    if (!draw_critter_count(terrain_type, count)) {
        // Glass and lava hold no animals.
        critter_count = 0;
        return;
    }
    critter_count = static_cast<int16_t>(count);

    // Sizes (5 to 15), then limits, then kinds, all drawn after this reseed in this order.
    library_srand(static_cast<uint16_t>(planet_seed));
    for (int16_t k = 0; k < critter_count; ++k)
        critter_size[k] = static_cast<float>(random_unit() * 10 + 5);

    kind_limits limits = draw_kind_limits(terrain_type);
    if (area_temperature < 0) {
        // At -123.15 degrees the factor is 0.75, and a walker limit of 8 becomes 6; from -73.15 up
        // to 0 it is above 1, so -20 gives 1.266 and a flier limit of 9 becomes 11. walker4 is
        // never scaled.
        double factor = (area_temperature + 273.15) / 200;
        limits.flier = cold_scaled(limits.flier, factor);
        limits.inert = cold_scaled(limits.inert, factor);
        limits.walker = cold_scaled(limits.walker, factor);
    }
    for (int16_t k = 0; k < critter_count; ++k)
        critter_kind[k] = draw_kind(limits);

    // Must follow the kind draws, which it reads and rewrites.
    place_critters();
    load_critter_models();
}
