// PLACEHOLDER until the surface-map generator is built: the star surface is
// not painted.
#include "galaxy/surface_map.h"

void generate_star_surface_map() {}
