// Surface maps of stars, planets and moons.
#pragma once

// Paints the nearstar's surface into aux_map.
void generate_star_surface_map();
