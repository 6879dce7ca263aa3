// The planets view: the nearstar's planets and moons drawn into the cockpit
// view from the farthest to the nearest, the surface maps of the two nearest
// bodies kept current, the local-target pick, the landing cross on the
// target's globe, and the landing-site preparation that derives what the
// planet surface reads about the site.
#pragma once

#include <array>
#include <cstdint>

#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"

// Storing this key forces the next view to rebuild the nearest pair's maps.
// 53191 read as a signed 16-bit value; a real key lies in -79..6320.
constexpr int16_t MAP_REBUILD_KEY = static_cast<int16_t>(53191 - 65536);

// Apparent-size thresholds, in body radii: rings, shaded disc, globe.
constexpr double RING_DETAIL_RADII = 250;
constexpr double DISC_DETAIL_RADII = 100;
constexpr double GLOBE_DETAIL_RADII = 25;

// Colour banks of the body maps: planets use palette entries 192..255,
// moons 128..191.
constexpr uint8_t PLANET_MAP_BANK = 0xC0;
constexpr uint8_t MOON_MAP_BANK = 0x80;

// The landing cross is XORed into the map and XORed out again after the
// globe is drawn.
constexpr uint8_t LANDING_CROSS_XOR = 0x1E;

// Each body's distance from the stardrifter and the bodies farthest first,
// as the last view computed them.
extern std::array<float, MAX_BODIES> body_distance;
extern std::array<uint16_t, MAX_BODIES> body_draw_order;

// nearest * 80 - other for the pair whose maps were last requested; the
// bodies whose maps are still to be made, -1 for none.
extern int16_t map_pair_key;
extern int16_t map_rebuild_a, map_rebuild_b;

// The landing site and the view filters are declared with the surface maps
// (galaxy/surface_map.h), which read them.

// The landing-site environment, derived for the local target within 25
// radii while landing_site_set is 1; the surface reads it.
extern int16_t landing_night;          // 1 when the site lies in the night range
extern int16_t landing_night_margin;   // whole degrees to the nearer night edge
extern int16_t landing_night_side;     // +1 nearer edge is the night start, -1 the end
extern std::array<uint8_t, 3> landing_light_rgb;    // sunlight, 6-bit levels
extern std::array<uint8_t, 3> landing_ground_rgb;   // map colour under the site, plus 0..15
extern uint16_t landing_map_value;                  // raw map byte under the site
extern float landing_humidity;                      // cloud over the site / 4, at most 5
extern std::array<uint8_t, 2> landing_sky_level;

void draw_planets();
// 180 degrees of body i's ring from angle start, with reduction layers fewer.
void draw_ring_half(int16_t body, double x, double y, double z, int16_t start, int16_t reduction);
// False, with a debug-log line, when there is no local target in the
// system to land on: the caller stays in space.
bool prepare_landing_site(uint8_t no_draw);

// The seed of a body's surface map.
double body_map_seed(int16_t body);
// Derives the landing-site environment from the map of body (planet_map
// points at it) and the cloud layer.
void derive_landing_environment(int16_t body, const uint8_t* map);
// XORs the landing cross centred on map offset site into the map; a second
// call removes it.
void xor_landing_cross(uint8_t* map, int32_t site);
// Keeps the landing site on the map: a longitude or latitude from outside
// (a saved file) is brought into range, with a line in the debug log.
void clamp_landing_site();
