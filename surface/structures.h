// Artificial structures built into an area's heightmap: raised blocks, wall
// outlines, platforms with rows of posts, towers, crosses and domes, whose
// cells are marked with the object byte 64. A few star systems carry their
// own; elsewhere the planet's structure level decides.
#pragma once

#include <cstdint>

// 1 once any area of the run has drawn the highest structure level; never
// cleared during the run (the animals read it).
extern uint8_t settled_area;

// Kind codes of place_structures.
constexpr uint8_t STRUCTURE_BLOCK = 0;
constexpr uint8_t STRUCTURE_WALLS = 1;
constexpr uint8_t STRUCTURE_PLATFORM = 2;
constexpr uint8_t STRUCTURE_TOWER = 3;
constexpr uint8_t STRUCTURE_CROSS = 4;
constexpr uint8_t STRUCTURE_DOME = 5;

// How many structures of each kind place_structures has built since the
// counts were last cleared; the tests read the mix of kinds from it.
extern int32_t structures_built[6];

// Builds (a count drawn by terrain type) x factor structures, each of a kind
// picked from k1..k5. Only felisian terrain gets a count above 0.
void place_structures(uint8_t k1, uint8_t k2, uint8_t k3, uint8_t k4, uint8_t k5, uint16_t factor);

// The generator's structure step: the special star systems, else the
// planet's structure level. Reseeds both generators from the area seed.
void build_area_structures();
