// The animals of a felisian area: how many there are and of which kinds,
// where they start, and their three models in the model store (set up at
// every area entry); then, while the terrain is drawn, each one steered,
// moved and drawn with the cell it stands in, and the hopper finder's
// brackets and labels at the end of every terrain pass.
#pragma once

#include <cstdint>

constexpr int CRITTER_TABLE_SIZE = 100;

// critter_kind values. Kinds 6 and 7 exist only during set-up.
constexpr int8_t CRITTER_FLIER = 1;
constexpr int8_t CRITTER_INERT = 4;      // takes a slot and moves, never drawn or marked
constexpr int8_t CRITTER_WALKER = 5;
constexpr int8_t CRITTER_SETUP_UPRIGHT = 6;  // becomes a walker of subtype 3
constexpr int8_t CRITTER_SETUP_WALKER4 = 7;  // becomes a walker of subtype 4

// Model store slots.
constexpr int16_t FLIER_SLOT = 0;
constexpr int16_t WALKER_SLOT = 1;
constexpr int16_t WALKER4_SLOT = 2;
constexpr int16_t CRITTER_WORK_SLOT = 3;

// The area is 200 cells of 16384 units in x and z.
constexpr float CRITTER_AREA_SIDE = 3276800.0f;

extern int8_t critter_kind[CRITTER_TABLE_SIZE];
extern float critter_size[CRITTER_TABLE_SIZE];
extern float critter_x[CRITTER_TABLE_SIZE];
extern float critter_altitude[CRITTER_TABLE_SIZE];
extern float critter_z[CRITTER_TABLE_SIZE];
extern float critter_heading[CRITTER_TABLE_SIZE];
extern float critter_speed[CRITTER_TABLE_SIZE];
extern float critter_target_altitude[CRITTER_TABLE_SIZE];
extern float critter_target_speed[CRITTER_TABLE_SIZE];
extern float critter_target_heading[CRITTER_TABLE_SIZE];
extern int8_t critter_capture[CRITTER_TABLE_SIZE];
// Heightmap indices reach 39999: unsigned, never a signed 16-bit value.
extern uint16_t critter_cell[CRITTER_TABLE_SIZE];
extern uint8_t critter_subtype[CRITTER_TABLE_SIZE];
extern int16_t critter_count;

// Decides the area's animals and loads their models (nothing at all on a
// body that is not felisian).
void setup_critters();

// critter1's model as loaded in slot 2 turned into the walkers'
// orientation (forward +z, down +y).
void turn_walker4_upright();

// The animal clock: 18 steps per second of game time. About 2.4e10 steps
// have passed by now, so it is held in 64 bits.
int64_t critter_clock();

// One animal, one frame: steered, eased, moved, caught or brought back
// near the observer, its cell updated, then drawn.
void update_and_draw_critter(int16_t k);
// The hopper finder's squares, diamonds and labels.
void draw_critter_markers();

// Posing one animal in the work slot, as the update draws it; also used by
// the pack tool's previews. The model of the animal's kind and subtype is
// copied into the work slot first. `clock`: the animal clock; `folded`: a
// flier low on the ground, its wings folded.
void pose_flier(int16_t k, int64_t clock, bool folded);
// `fraction`: the sub-second part of game time; `slope` in degrees. `y`
// comes in as the walker's ground point and goes out as its draw point:
// raised so that the lowest point stands on the ground, and by the gait's
// bob (a swimming walker keeps it). False when there is no model to draw
// (critter1 missing).
bool pose_walker(int16_t k, double fraction, double slope, bool swimming, double& y);
// The label the hopper finder shows for animal k at distance d (thousands),
// cut to fit `size` bytes with its terminator.
void critter_label(int16_t k, int32_t d, char* out, int size);
