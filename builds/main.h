// The program's entry: start-up, the frame loop, shut-down. It sits above
// space and surface alike: it resumes a visit on the surface before the
// loop in space starts.
#pragma once

#include <array>
#include <cstdint>

// Row offsets of the 200-wide grids of the surface.
extern std::array<uint16_t, 200> grid_row_offset;
extern uint8_t* grid_b_alias;

// Exit statuses besides 0 (the game saved at the end): a start that was
// refused or failed, and a run that ended without its game saved (the save
// at the end failed, or the saved game it could not use was kept, or a quit
// on foot could not save the position).
constexpr int KESTRO_EXIT_START_FAILED = 1;
constexpr int KESTRO_EXIT_NOT_SAVED = 2;

// Whether a run by root on another user's tree may become that user: the
// programs only, never a test that runs the game inside its own process.
extern bool kestro_may_change_user;

// Runs the whole program; returns its exit status.
int kestro_main();
