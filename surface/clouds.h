// The sky map and its clouds. The sky is a 360 x 180 map of intensities
// 0..63 (columns are degrees of azimuth, rows elevation) kept in aux_map;
// the surface mode fills it with the site's sky level, the palette step
// adds the clouds, and the sky painter shows it through the sky ramp.
#pragma once

#include <cstdint>

#include "engine/arena.h"

constexpr int32_t SKY_MAP_CELLS = 360 * 180;

inline uint8_t* sky_map() { return aux_map; }

// Overcast: the whole sky map becomes noise from a 16-bit squaring
// sequence, then smoothed.
void make_cloud_noise();
// Up to count + landing_map_value - 1 soft blobs, then passes 4x4 smoothings.
void add_cloud_blobs(uint16_t count, uint16_t passes);
