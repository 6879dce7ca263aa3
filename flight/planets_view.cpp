// PLACEHOLDER until the planets view is built: no body is drawn and no
// landing site is prepared.
#include "flight/planets_view.h"

void prepare_landing_site(uint8_t) {}
void draw_planets() {}

int16_t landing_longitude, landing_latitude;
uint8_t landing_site_set;
int16_t map_pair_key;
std::array<double, MAX_BODIES> body_distance;
uint8_t cloud_filter, terrain_filter;
