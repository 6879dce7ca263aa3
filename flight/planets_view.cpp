#include "flight/planets_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/model_store.h"
#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/status_line.h"
#include "engine/trig.h"
#include "flight/celestial.h"
#include "galaxy/game_clock.h"
#include "galaxy/map_stamps.h"
#include "galaxy/orbits.h"
#include "galaxy/star_physics.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"

std::array<float, MAX_BODIES> body_distance;
std::array<uint16_t, MAX_BODIES> body_draw_order;

// The first view after start-up makes the maps of the nearest pair.
int16_t map_pair_key = MAP_REBUILD_KEY;
int16_t map_rebuild_a = -1, map_rebuild_b = -1;


int16_t landing_night;
int16_t landing_night_margin;
int16_t landing_night_side;
std::array<uint8_t, 3> landing_light_rgb;
std::array<uint8_t, 3> landing_ground_rgb;
uint16_t landing_map_value;
float landing_humidity;
std::array<uint8_t, 2> landing_sky_level;

namespace {

// The picked body is the one whose star point lies nearest the screen
// centre; the search starts beyond any real distance.
constexpr double PICK_START_DISTANCE = 1000000000;

// Ring dots: a negative radius makes their brightness fall with depth so
// that they show only close by.
constexpr double RING_DOT_RADIUS = -0.042;

// Night-side shade of a disc: points whose longitude from the light lies
// below the threshold are darkened; the lit colour is intensity 63 of the
// second bank.
constexpr uint16_t DISC_SHADE_THRESHOLD = 130;
constexpr uint8_t DISC_SHADE_COLOUR = 127;

// Landing sites lie on rows 1..119 of the map, row 60 being the equator.
constexpr int16_t LANDING_LATITUDE_MIN = 1;
constexpr int16_t LANDING_LATITUDE_MAX = 119;

bool is_moon(int16_t body) { return body_parent[body] >= 0; }

// Bodies whose globe has an atmosphere rim: thick and thin atmospheres,
// felisian planets, native quartz and substellar bodies.
uint8_t has_atmosphere_rim(int8_t type)
{
    return type == 2 || type == 3 || type == 6 || type == 8 || type == 9;
}

// One-degree steps from a to b going east or west, whichever is fewer.
int16_t degrees_apart(int16_t a, int16_t b)
{
    int16_t d = narrow<int16_t>(std::abs(a - b) % 360);
    return std::min<int16_t>(d, narrow<int16_t>(360 - d));
}

// The screen position the star point of a body would have: what
// draw_star_point leaves in star_point_x/_y, worked out without drawing
// (behind the viewer the camera-space x and y stay undivided).
void star_point_position(double x, double y, double z, double& sx, double& sy)
{
    if (project_point_double(stardrifter_x, stardrifter_y, stardrifter_z, x, y, z)) {
        sx = 158.0 + projected_ratio_x;
        sy = 100.0 + projected_ratio_y;
    } else {
        sx = projected_ratio_x;
        sy = projected_ratio_y;
    }
}

// The two bodies whose maps the view keeps: the nearest, and the second
// nearest, or for a nearest moon the nearest planet beyond it.
void update_map_pair()
{
    const int16_t count = nearstar_body_count;
    if (count == 1) {
        if (map_pair_key != 0) {
            map_rebuild_a = 0;
            map_rebuild_b = -1;
        }
        map_pair_key = 0;
        return;
    }
    const int16_t a = narrow<int16_t>(body_draw_order[count - 1]);
    int16_t b = narrow<int16_t>(body_draw_order[count - 2]);
    if (is_moon(a)) {
        // A moon's planet is always in the system, so the walk finds one.
        for (int16_t k = narrow<int16_t>(count - 2); k >= 0; --k)
            if (!is_moon(narrow<int16_t>(body_draw_order[k]))) {
                b = narrow<int16_t>(body_draw_order[k]);
                break;
            }
    }
    const int16_t key = narrow<int16_t>(a * 80 - b);
    if (key != map_pair_key) {
        map_pair_key = key;
        map_rebuild_a = a;
        map_rebuild_b = b;
    }
}

} // namespace

void clamp_landing_site()
{
    const int16_t lon = std::clamp<int16_t>(landing_longitude, 0, MAP_WIDTH - 1);
    const int16_t lat = std::clamp<int16_t>(landing_latitude, LANDING_LATITUDE_MIN, LANDING_LATITUDE_MAX);
    if (lon != landing_longitude || lat != landing_latitude) {
        debug_log(0, "landing site %d.%d outside the map, moved to %d.%d", landing_longitude,
                  landing_latitude, lon, lat);
        landing_longitude = lon;
        landing_latitude = lat;
    }
}

double body_map_seed(int16_t body)
{
    const int8_t type = body_type[body];
    const double f = type != 0 ? type * 1000000.0 : body * 2000000.0;
    if (is_moon(body))
        return f * nearstar_radius * body_orbit_angle[body];
    return f * body_seed[body] * body_orbit_tilt[body] * body_orbit_squash[body] * body_orbit_angle[body];
}

void derive_landing_environment(int16_t body, const uint8_t* map)
{
    clamp_landing_site();
    const int16_t lon = landing_longitude;
    const int32_t site = landing_latitude * MAP_WIDTH + lon;

    const int16_t night_start = body_night_start[body];
    const int16_t night_end = body_night_end[body];
    bool night;
    if (night_start <= night_end)
        night = night_start <= lon && lon < night_end;
    else
        night = lon >= night_start || lon < night_end;
    landing_night = night ? 1 : 0;

    const int16_t to_end = degrees_apart(lon, night_end);
    const int16_t to_start = degrees_apart(lon, night_start);
    if (to_start <= to_end) {
        landing_night_side = 1;
        landing_night_margin = to_start;
    } else {
        landing_night_side = -1;
        landing_night_margin = to_end;
    }

    fast_srand(trunc_to<uint32_t>(body_seed[body] * body_orbit_squash[body] * 12345));
    const uint32_t light_red = fast_random(31);
    const uint32_t light_green = fast_random(15);
    const uint32_t light_blue = fast_random(15);
    landing_light_rgb = {narrow<uint8_t>(32 + light_red), narrow<uint8_t>(48 + light_green),
                         narrow<uint8_t>(48 + light_blue)};

    // The palette entry is the bank plus the map byte. A byte can read 255
    // (an inverted 63), which would take the sum past the palette; the bank
    // bits ORed in give the same entry whenever the sum fits, and otherwise
    // the colour the globe plots for that byte.
    const uint8_t value = map[site];
    const uint8_t entry = (is_moon(body) ? MOON_MAP_BANK : PLANET_MAP_BANK) | value;
    for (int c = 0; c < 3; ++c) {
        const uint32_t jitter = fast_random(15);
        landing_ground_rgb[c] = narrow<uint8_t>(palette_shadow[entry * 3 + c] + jitter);
    }
    landing_map_value = value;

    landing_humidity = std::min(cloud_layer()[site / 2] * 0.25f, 5.0f);

    const bool close_to_edge = landing_night_margin <= 5;
    if (night && !close_to_edge) {
        for (uint8_t& c : landing_light_rgb)
            c = narrow<uint8_t>(c / 2);
        landing_sky_level = {8, 10};
    } else if (night) {
        landing_light_rgb[1] = narrow<uint8_t>(landing_light_rgb[1] / 2);
        landing_light_rgb[2] = narrow<uint8_t>(landing_light_rgb[2] / 2);
        landing_sky_level = {32, 16};
    } else if (!close_to_edge) {
        landing_sky_level = {48, 20};
    } else {
        landing_light_rgb[1] = narrow<uint8_t>(landing_light_rgb[1] / 2);
        landing_light_rgb[2] = narrow<uint8_t>(landing_light_rgb[2] / 3);
        landing_sky_level = {40, 13};
    }
}

void xor_landing_cross(uint8_t* map, int32_t site)
{
    // The horizontal bar runs on linearly into the neighbouring rows at its
    // ends; offset 0 is never touched.
    for (int32_t k = -180; k < 180; ++k) {
        const int32_t offset = site + k;
        if (offset > 0 && offset < MAP_CELLS)
            map[offset] ^= LANDING_CROSS_XOR;
    }
    for (int32_t k = -60; k < 60; ++k) {
        const int32_t offset = site + MAP_WIDTH * k;
        if (k != 0 && offset > 0 && offset < MAP_CELLS)
            map[offset] ^= LANDING_CROSS_XOR;
    }
}

void draw_ring_half(int16_t body, double x, double y, double z, int16_t start, int16_t reduction)
{
    double r = body_ring_radius[body];
    const double tilt = body_ring_tilt[body];
    double lift = tilt * 0.1 * r;
    const double dr = 0.0075 * r;
    fast_srand(trunc_to<uint32_t>(body + 10000 * r));
    const uint32_t layer_draw = fast_random(31);
    const uint32_t dot_draw = fast_random(3);
    int32_t layers = static_cast<int32_t>(layer_draw) + 1 - reduction;
    const int32_t dots = static_cast<int32_t>(dot_draw) + 1;

    while (layers > 0) {
        int32_t step;
        if (fast_random(7) == 0) {
            step = static_cast<int32_t>(fast_random(3)) + 1;
            star_point_cross = 0;
        } else {
            step = static_cast<int32_t>(fast_random(7)) + 1;
            star_point_cross = 1;
        }
        int32_t a = start - start % step;
        if (a < 0)
            a += 360;
        const uint32_t mode_a = fast_random(1);
        const uint32_t mode_b = fast_random(1);
        star_point_mode = narrow<uint8_t>(mode_a + mode_b);

        int32_t acc = step;
        while (acc + step < 180) {
            const int32_t s = step + static_cast<int32_t>(fast_random(1));
            acc += s;
            a += s;
            if (a > 360)
                a -= 360;
            double px = x + sin_table[a] * r;
            const double py = y - sin_table[a] * lift;
            double pz = z + cos_table[a] * r;
            for (int32_t d = 0; d < dots; ++d) {
                const double drift_z = fast_random_unit();
                pz += dr - drift_z * dr;
                const double drift_x = fast_random_unit();
                px += dr - drift_x * dr;
                draw_star_point(px, py, pz, RING_DOT_RADIUS, 0);
            }
        }

        r += dr;
        if (fast_random(7) == 0)
            r += 5 * dr;
        lift = tilt * 0.1 * r;
        --layers;
    }
    star_point_mode = 0;
    star_point_cross = 1;
}

void draw_planets()
{
    double best_pick = PICK_START_DISTANCE;
    if (local_pick_pending)
        local_target = -1;
    if (nearstar_planet_count == 0)
        return;
    // The planet count is saved with the game state while the body tables
    // are rebuilt from the star; until they agree there is nothing to draw.
    const int16_t count = std::min<int16_t>(nearstar_body_count, MAX_BODIES);
    if (count < 1)
        return;

    for (int16_t i = 0; i < count; ++i) {
        body_position(i);
        body_draw_order[i] = static_cast<uint16_t>(i);
        const double dx = body_pos_x - stardrifter_x;
        const double dy = body_pos_y - stardrifter_y;
        const double dz = body_pos_z - stardrifter_z;
        body_distance[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    sort_by_distance(body_draw_order.data(), body_distance.data(), 0, narrow<int16_t>(count - 1));

    update_map_pair();

    uint8_t* const planet_map_block = planet_map;
    for (int16_t k = 0; k < count; ++k) {
        const int16_t i = narrow<int16_t>(body_draw_order[k]);
        const double dist = body_distance[i];
        body_position(i);
        const double x = body_pos_x, y = body_pos_y, z = body_pos_z;
        const double radius = body_radius[i];

        const uint8_t bank = is_moon(i) ? MOON_MAP_BANK : PLANET_MAP_BANK;
        planet_map = is_moon(i) ? aux_map : planet_map_block;

        const bool near250 = radius * RING_DETAIL_RADII > dist;
        int16_t reduction = 0;
        bool near100 = false, near25 = false;
        if (near250) {
            reduction = trunc_to<int16_t>(dist / radius * 0.05);
            near100 = radius * DISC_DETAIL_RADII > dist;
            if (near100)
                near25 = radius * GLOBE_DETAIL_RADII > dist;
        }

        if (!near100 || local_pick_pending) {
            double sx, sy;
            if (!no_draw_mode) {
                draw_star_point(x, y, z, radius, 0);
                sx = star_point_x;
                sy = star_point_y;
            } else {
                star_point_position(x, y, z, sx, sy);
            }
            if (local_pick_pending) {
                const double d = (sx - 158) * (sx - 158) + (sy - 100) * (sy - 100);
                if (d < best_pick) {
                    best_pick = d;
                    local_target = narrow<int8_t>(i);
                }
            }
        }

        if (body_type[i] == PLANET_TYPE_COMPANION_STAR)
            continue;

        const bool has_ring = body_ring_radius[i] != 0;
        int16_t start = 0;
        if (near250) {
            star_point_bank = near25 ? 0xC0 : 0x40;
            start = narrow<int16_t>(359 - bearing_to_point(stardrifter_x, stardrifter_z));
            if (has_ring && !no_draw_mode) {
                int16_t far_start = narrow<int16_t>(start + 180);
                if (far_start >= 360)
                    far_start = narrow<int16_t>(far_start - 360);
                draw_ring_half(i, x, y, z, far_start, reduction);
            }
        }

        if (near25) {
            if (i == map_rebuild_a || i == map_rebuild_b) {
                generate_surface_map(i, body_type[i], body_map_seed(i), bank);
                if (map_rebuild_a == i)
                    map_rebuild_a = -1;
                if (map_rebuild_b == i)
                    map_rebuild_b = -1;
            }
            const bool crossed = i == local_target && landing_site_set == 1;
            int32_t site = 0;
            if (crossed) {
                derive_landing_environment(i, planet_map);
                site = landing_latitude * MAP_WIDTH + landing_longitude;
                xor_landing_cross(planet_map, site);
            }
            globe_atmosphere_rim = has_atmosphere_rim(body_type[i]);
            if (!no_draw_mode)
                draw_globe(narrow<int16_t>(start + body_rotation[i]), frame, planet_map, support_data,
                           GLOBE_POINT_LIST_SIZE, x, y, z, static_cast<float>(radius), bank, 0);
            if (crossed)
                xor_landing_cross(planet_map, site);
        } else if (near100) {
            int16_t light = narrow<int16_t>(124 - light_bearing(i));
            while (light < 0)
                light = narrow<int16_t>(light + 360);
            if (!no_draw_mode)
                draw_globe_shade(start, frame, support_data, GLOBE_POINT_LIST_SIZE, x, y, z,
                                 static_cast<float>(radius), light, DISC_SHADE_THRESHOLD, DISC_SHADE_COLOUR);
        }

        if (near250 && has_ring && !no_draw_mode) {
            draw_ring_half(i, x, y, z, start, reduction);
            if (!near100)
                draw_star_point(x, y, z, radius, 0);
        }
    }
    planet_map = planet_map_block;
}

bool prepare_landing_site(uint8_t no_draw)
{
    // The local target comes from the game-state file or the console; a
    // body that is not in the system cannot be landed on, and the caller
    // must not enter the surface.
    if (local_target < 0 || local_target >= nearstar_body_count) {
        debug_log(0, "landing site not prepared: no body %d in the system", local_target);
        return false;
    }
    clamp_landing_site();

    no_draw_mode = no_draw;
    if (no_draw) {
        cloud_filter = 0;
        terrain_filter = 0;
    }
    update_game_time();
    body_position(local_target);
    stardrifter_x = body_pos_x;
    stardrifter_y = body_pos_y;
    stardrifter_z = body_pos_z;

    const double dx = stardrifter_x - nearstar_x;
    const double dy = stardrifter_y - nearstar_y;
    const double dz = stardrifter_z - nearstar_z;
    nearstar_distance = std::sqrt(dx * dx + dy * dy + dz * dz) + 1;

    camera_from_stardrifter();
    map_pair_key = MAP_REBUILD_KEY;
    map_rebuild_a = map_rebuild_b = -1;
    landing_site_set = 1;
    // A body pick still pending (it is kept in the game state) would let
    // the view pick whichever body lies nearest the screen's centre and
    // land there: the preparation picks nothing, and the pick stays pending.
    const uint8_t pick_pending = local_pick_pending;
    local_pick_pending = 0;
    draw_planets();
    local_pick_pending = pick_pending;
    landing_site_set = 0;
    no_draw_mode = 0;
    terrain_filter = 0;
    return true;
}
