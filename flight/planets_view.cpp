// PLACEHOLDER until the planets view is built: no landing site is prepared.
#include "flight/planets_view.h"

void prepare_landing_site(uint8_t) {}

int16_t landing_longitude, landing_latitude;
uint8_t landing_site_set;
uint8_t cloud_filter, terrain_filter;
