// Pictures of each animal as the game poses it.
#pragma once

#include <string>

#include "tools/pack_content.h"

// The models loaded into the model store and posed by the game's own
// routines, each seen from three sides: the walker's four bodies standing
// and mid-stride, critter1 (after its load turns) walking in each of its
// four variants, the flier folded on the ground and mid-flap. False when a
// model cannot be loaded or a picture cannot be written.
bool write_animal_previews(const pack_sources& sources, const std::string& directory);
