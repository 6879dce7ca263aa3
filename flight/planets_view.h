// The planets view and the landing-site preparation.
#pragma once

#include <cstdint>

// The landing site on the local target's map: longitude 0..359, latitude
// 1..119 (60 is the equator).
extern int16_t landing_longitude, landing_latitude;

void prepare_landing_site(uint8_t no_draw);
