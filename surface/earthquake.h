// Earthquakes: the frame loop starts one and shakes the player frame by
// frame until its counter runs out.
#pragma once

#include <cstdint>

// One frame of a quake: the view trembles and the player is pushed about,
// less up a slope and more down one. Counts *frames down by one.
void quake_step(int16_t* frames);
