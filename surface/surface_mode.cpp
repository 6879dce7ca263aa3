/*
 * Runs a visit to the local target's surface as a chain of area passes. planet_surface_loop calls
 * begin_surface_visit once, then repeats set_up_area, surface_frame_loop and end_area_pass until a
 * pass ends with pass_kind first_entry, and finally restore_space_after_surface. The passes share
 * surface_visit. set_up_area resets pass_kind to first_entry and clears pass_over, so a pass
 * counts as leaving unless test_area_edge or test_moving_sun sets another kind during the frames.
 * set_up_area seeds the generators, places the suns, builds palette and sky, draws life and
 * walkers, generates the ground and places observer and pod, in that order.
 */
#include "surface/surface_mode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/model_store.h"
#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "engine/video.h"
#include "engine/saved_state.h"
#include "flight/cockpit_hud.h"
#include "flight/observer.h"
#include "flight/planets_view.h"
#include "flight/space_view.h"
#include "galaxy/biomes.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"
#include "platform/platform.h"
#include "surface/critters.h"
#include "surface/surface_file.h"
#include "surface/surface_frame.h"
#include "surface/surface_keys.h"
#include "surface/surface_palette.h"
#include "surface/surface_generator.h"
#include "surface/terrain_renderer.h"

uint16_t surface_frame_dwords;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;
// The hull as the far-off speck of slot 1; start-up loads it at 0.000015.
constexpr float SPECK_SCALE = 1e-6f;
// 180 rows of 360 bytes. build_sky_map fills every byte with the sky level but scales only the
// first 120 rows, so rows 120 to 179 keep the full level.
constexpr size_t SKY_MAP_BYTES = 64800;

// Where the second sun stands, for its bearing from the local target.
double second_sun_bearing_x, second_sun_bearing_z;

double distance3(double ax, double ay, double az, double bx, double by, double bz)
{
    double dx = ax - bx, dy = ay - by, dz = az - bz;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Blocks until the clock moves past the tick read now, so each fade step below lasts one tick.
void wait_for_tick_change() { plat_wait_tick_after(clock_ticks()); }

} // namespace

// Saves the ship's position and starfield amplifier for end_area_pass to restore after a leaving
// pass, and zeroes them for the surface frames. It keeps the space palette for the first fade-out
// and derives gravity and vertical speed from the target's radius.
void begin_surface_visit()
{
    surface_state& s = surface_visit;
    // The whole state goes back to its defaults first; the lines below set only the fields that
    // differ from them.
    s = surface_state{};
    status_line_priority = 0;
    hopper_finder_mode = 0;
    hide_debris = 0;
    s.pass_kind = surface_pass::first_entry;
    departure_counter = 1;
    // 180 is the HUD bar's full height, so the bar starts fully out and at rest.
    s.hud_bar_position = 180;
    s.hud_bar_slide = 0;
    s.hud_bar_lowered = 1;
    s.boarding_step = 0;
    pod_parked = 0;
    pod_motion = 0;
    lander_state = -1;
    cruise_speed = 0;
    s.saved_stardrifter_x = static_cast<float>(stardrifter_x);
    s.saved_stardrifter_y = static_cast<float>(stardrifter_y);
    s.saved_stardrifter_z = static_cast<float>(stardrifter_z);
    stardrifter_x = stardrifter_y = stardrifter_z = 0;
    s.saved_starfield_amplifier = starfield_amplifier;
    starfield_amplifier = 0;
    std::memcpy(space_palette_copy, palette_shadow, sizeof space_palette_copy);
    // All three grow linearly with the radius: a radius of 1 gives gravity 2000, a HUD target of
    // 38.26 and a vertical speed of 10000.
    double r = body_radius[local_target];
    surface_gravity = static_cast<float>(r * 2000);
    hud_gravity_target = static_cast<float>(r * 38.26);
    s.vertical_speed = static_cast<float>(r * 10000);
    s.has_atmosphere = 1;
    s.red_flash = 0;
    s.quake_frames = 0;
    s.no_fog = 0;
    s.capture_interval = 1;
    s.wide_step = 0;
    s.snapshot_pending = 0;
}

namespace {

// A moving-sun pass keeps the observer where they stand, so it resets only the pod's climb hold
// and the crossfade. Waves, swells, rings, lightning, travel yaw and the turn rates reset only for
// other passes.
void reset_area_fields(surface_pass kind)
{
    surface_state& s = surface_visit;
    s.pod_climb_hold = 0;
    // -1 means no crossfade is running; set_up_area sets 0 for a moving-sun pass, and
    // test_moving_sun waits for -1 again.
    s.crossfade_weight = -1;
    if (kind == surface_pass::moving_sun)
        return;
    s.boarding_armed = 0;
    s.bounce_count = 0;
    s.fade_level = 1;
    s.red_flash = 0;
    s.wave_phase = 0;
    s.wave_bob = 0;
    s.swell_distance = 0;
    s.swell_hit = 0;
    s.wake_slot = 10;
    s.wake_interval = 5;
    s.ring_count = SURFACE_RING_COUNT;
    s.lightning_draw = 1;
    s.lightning_count = 0;
    s.lightning_restore = 0;
    s.travel_yaw = observer_yaw;
    observer_pitch_rate = 0;
    observer_yaw_rate = 0;
}

// Picks the main and second suns. The nearest companion star with a finite distance becomes the
// second sun. If the landing body orbits a companion star, that star becomes the main sun and the
// nearstar the second, overriding the first choice. The second sun's x and z are kept for
// place_second_sun's bearing.
void place_suns()
{
    surface_state& s = surface_visit;
    sun_distance = static_cast<float>(nearstar_distance);
    sun_radius = nearstar_radius;
    s.has_second_sun = 0;
    double bearing_x = 0, bearing_z = 0;
    int16_t companion = -1;
    for (int16_t i = 0; i < nearstar_planet_count && i < MAX_BODIES; ++i) {
        // Written as a negated comparison, so a NaN distance is skipped along with distances of
        // 1e9 and more.
        if (body_type[i] != PLANET_TYPE_COMPANION_STAR || !(body_distance[i] < 1e9f))
            continue;
        if (companion < 0 || body_distance[i] < body_distance[companion])
            companion = i;
    }
    if (companion >= 0) {
        second_sun_distance = body_distance[companion];
        second_sun_radius = static_cast<float>(body_radius[companion]);
        body_position(companion);
        bearing_x = body_pos_x;
        bearing_z = body_pos_z;
        double full = distance3(body_pos_x, body_pos_y, body_pos_z, nearstar_x, nearstar_y, nearstar_z);
        // The vertical offset divided by the full 3D distance lies between -1 and 1, so the
        // elevation stays within ±45 degrees.
        second_sun_elevation = static_cast<float>(std::atan((nearstar_y - body_pos_y) / full) / DEG);
        s.has_second_sun = 1;
    }
    int16_t parent = body_parent[local_target];
    // The parent index is bounds-checked before it indexes body_type.
    if (parent >= 0 && parent < MAX_BODIES && body_type[parent] == PLANET_TYPE_COMPANION_STAR) {
        sun_distance = body_distance[parent];
        sun_radius = static_cast<float>(body_radius[parent]);
        second_sun_distance = static_cast<float>(nearstar_distance);
        second_sun_radius = nearstar_radius;
        bearing_x = nearstar_x;
        bearing_z = nearstar_z;
        body_position(parent);
        double apart = distance3(body_pos_x, body_pos_y, body_pos_z, nearstar_x, nearstar_y, nearstar_z);
        second_sun_elevation = static_cast<float>(std::atan((body_pos_y - nearstar_y) / apart) / DEG);
        s.has_second_sun = 1;
    }
    second_sun_bearing_x = bearing_x;
    second_sun_bearing_z = bearing_z;
}

void init_rings()
{
    surface_state& s = surface_visit;
    ground_tilt_x = ground_tilt_y = ground_tilt_z = 0;
    // The rings are drawn from the last to the first, which fixes which ring takes which draws.
    // Each centre is 1000000 plus the difference of two draws, so it lies within 30000 of 1000000
    // on each axis.
    for (int i = SURFACE_RING_COUNT - 1; i >= 0; --i) {
        surface_ring& ring = s.rings[i];
        ring.base_y = 50;
        int16_t a = random_below(30000);
        int16_t b = random_below(30000);
        ring.centre_x = static_cast<float>(1000000 + a - b);
        a = random_below(30000);
        b = random_below(30000);
        ring.centre_z = static_cast<float>(1000000 + a - b);
        int16_t c = random_below(2500);
        // Each step of c takes 1000 off 2500000, so c = 500 gives a radius of 2000000.
        ring.radius = static_cast<float>(2500000 - c * 1000);
        int16_t d = random_below(500);
        ring.radial_speed = static_cast<float>(-500 - d);
        int16_t e = random_below(5000);
        ring.width = static_cast<float>(e + 1000);
        int16_t f = random_below(1500);
        ring.crest = static_cast<float>(f);
    }
    // Only the rings below SURFACE_SWELL_RINGS keep a radius; the rest start at 0.
    for (int i = SURFACE_SWELL_RINGS; i < SURFACE_RING_COUNT; ++i)
        s.rings[i].radius = 0;
}

// The position of a sun at distance d, hour angle h and polar angle p
// (degrees), on the side 'side' of the meridian.
void sun_position(float d, float h, double p, float side, float& x, float& y, float& z)
{
    // Heights grow negative upward (the pod starts at the ground minus its drop height), so h = 90
    // and p = 90 give x = 0, y = -d and z = 0: the sun straight overhead. The side flips x to the
    // other side of the meridian.
    double hr = static_cast<double>(h) * DEG, pr = p * DEG;
    x = static_cast<float>(-static_cast<double>(d) * std::cos(hr) * side);
    y = static_cast<float>(-static_cast<double>(d) * std::sin(hr) * std::sin(pr));
    z = static_cast<float>(static_cast<double>(d) * std::sin(hr) * std::cos(pr));
}

int16_t circular_distance(int16_t from, int16_t to)
{
    // The shortest arc between two longitudes, 0 to 180: from 350 to 10 gives 20, and so does from
    // 10 to 350 (340 folds to 20).
    int16_t d = static_cast<int16_t>(((to - from) % 360 + 360) % 360);
    return d > 180 ? static_cast<int16_t>(360 - d) : d;
}

void place_second_sun()
{
    body_position(local_target);
    int16_t b = bearing_to_point(second_sun_bearing_x, second_sun_bearing_z);
    // The second sun's night band starts 35 degrees past the longitude a and spans 130 degrees.
    // For a = 0 it runs from 35 to 165, and when start > end it wraps through 0.
    int16_t a = static_cast<int16_t>(((89 - b + body_rotation[local_target]) % 360 + 360) % 360);
    int16_t start = static_cast<int16_t>((a + 35) % 360);
    int16_t end = static_cast<int16_t>((start + 130) % 360);
    int16_t lon = landing_longitude;
    if (start < end)
        second_sun_night = lon >= start && lon < end;
    else
        second_sun_night = lon >= start || lon < end;
    // The nearer band edge chooses the side and margin. For start 35, end 165 and longitude 200:
    // ds = 165 and de = 35, so the side is -1, the margin 35 and the hour angle 35 × 0.7826 ≈
    // 27.4.
    int16_t ds = circular_distance(lon, start), de = circular_distance(lon, end);
    if (ds <= de) {
        second_sun_side = 1;
        second_sun_margin = ds;
    } else {
        second_sun_side = -1;
        second_sun_margin = de;
    }
    second_sun_hour_angle = static_cast<float>(second_sun_margin * 0.7826);
    double p = 90.0 - latitude_angle + second_sun_elevation;
    sun_position(second_sun_distance, second_sun_hour_angle, p, second_sun_side, second_sun_x, second_sun_y,
                 second_sun_z);
}

void adjust_humidity()
{
    // Each terrain scales the humidity by a random factor. With r from the draw, desert divides it
    // by 2 to 6, ice by 2 to 5 and shrubland by 1 to 3, while forest multiplies it by 1 to 3. The
    // result is clamped to 0..5.
    double r = fast_random_unit();
    switch (terrain_type) {
    case TERRAIN_DESERT: landing_humidity = static_cast<float>(landing_humidity / (4 * r + 2)); break;
    case TERRAIN_ICE: landing_humidity = static_cast<float>(landing_humidity / (3 * r + 2)); break;
    case TERRAIN_SHRUBLAND: landing_humidity = static_cast<float>(landing_humidity / (2 * r + 1)); break;
    case TERRAIN_FOREST: landing_humidity = static_cast<float>(landing_humidity * (2 * r + 1)); break;
    default: break;
    }
    if (landing_humidity < 0)
        landing_humidity = 0;
    if (landing_humidity > 5)
        landing_humidity = 5;
}

// Adding eight draws bunches the sum toward its middle, which the life and walker thresholds in
// set_up_area cut into bands.
int32_t sum_of_eight_draws()
{
    int32_t sum = 0;
    for (int k = 0; k < 8; ++k)
        sum += static_cast<int32_t>(fast_random(1023)) + 1;
    return sum;
}

void build_sky_map()
{
    // The map is filled before setup_surface_palette runs, and that call may lower
    // landing_sky_level[0] for type 5, so the map keeps the level as it stood before.
    std::memset(aux_map, landing_sky_level[0], SKY_MAP_BYTES);
    setup_surface_palette(surface_visit.has_atmosphere);
    for (int row = 0; row < 120; ++row) {
        for (int col = 0; col < 360; ++col) {
            uint8_t& v = aux_map[row * 360 + col];
            // Each row takes row/120 of the level: a level of 40 gives 20 at row 60, and 10 there
            // at night.
            double scaled = static_cast<double>(v) * row / 120;
            if (landing_night)
                scaled /= 2;
            v = trunc_to<uint8_t>(scaled);
        }
    }
}

// How far over the ground the pod starts its fall at a first entry.
constexpr float POD_DROP_HEIGHT = 320000;

// The first-entry placement: the pod falls from high above the centre.
void place_first_entry()
{
    observer_x = observer_z = AREA_CENTRE;
    observer_y =
        surface_height_at(trunc_to<int32_t>(observer_x), trunc_to<int32_t>(observer_z)) - POD_DROP_HEIGHT;
    // -1 marks the pod as falling from POD_DROP_HEIGHT; place_from_record sets 0 instead.
    surface_visit.boarding_step = -1;
}

// A saved height is kept from the ground up to the pod's drop height, the
// highest the game itself places anyone. Far higher, a fall in single
// precision never comes down (the steering stays locked while airborne, and
// Esc would save the height again); under the ground, the frame's readings
// would take the height before the snap to the ground. Out of that range the
// player stands on the ground under the saved place, where the snap puts
// anyone below it.
void keep_resumed_height_over_ground()
{
    const float ground = surface_height_at(trunc_to<int32_t>(observer_x), trunc_to<int32_t>(observer_z));
    // Upward is negative, so the accepted band runs from the ground itself up to POD_DROP_HEIGHT
    // above it; for ground 1000 that is -319000 to 1000.
    if (observer_y <= ground && observer_y >= ground - POD_DROP_HEIGHT)
        return;
    debug_log(0, "Surface.BIN: the height %g is out of the ground's reach; the player stands on the ground.",
              static_cast<double>(observer_y));
    observer_y = ground;
}

void place_from_record(const surface_bin_record& r)
{
    landing_longitude = r.landing_longitude;
    landing_latitude = r.landing_latitude;
    pod_position = r.pod_position;
    observer_x = r.observer_x;
    observer_y = r.observer_y;
    observer_z = r.observer_z;
    observer_pitch = r.observer_pitch;
    observer_yaw = r.observer_yaw;
    keep_resumed_height_over_ground();
    surface_visit.hud_bar_slide = r.hud_bar_slide;
    surface_visit.hud_bar_position = r.hud_bar_position;
    surface_visit.hud_bar_lowered = r.hud_bar_lowered;
    // pod_position holds the cell in [0] and [1] and the offset within it in [2] and [3]; the
    // pod's height is read from the freshly generated ground at that point.
    pod_height = trunc_to<int32_t>(surface_height_at(pod_position[0] * AREA_CELL + pod_position[2],
                                                     pod_position[1] * AREA_CELL + pod_position[3]));
    pod_parked = 1;
    pod_motion = 0;
    lander_state = -1;
    surface_visit.boarding_step = 0;
    departure_counter = 0;
    surface_visit.travel_yaw = observer_yaw;
}

void place_observer_and_pod(surface_pass kind)
{
    surface_state& s = surface_visit;
    // A resume first tries the saved record; any verdict other than good falls back to a
    // first-entry drop at the centre.
    if (surface_resume) {
        surface_bin_record record;
        if (read_surface_file(record) == surface_file_verdict::good) {
            place_from_record(record);
            return;
        }
        // A missing or damaged position: the pod comes down at the centre.
        place_first_entry();
    } else if (kind == surface_pass::first_entry) {
        place_first_entry();
    } else if (kind == surface_pass::edge_crossing) {
        // After an edge crossing the observer lands on the ground, or 30000 above it when the pod
        // is not parked. The pod's height is read again at the mirrored place test_area_edge gave
        // it.
        observer_y = surface_height_at(trunc_to<int32_t>(observer_x), trunc_to<int32_t>(observer_z));
        if (!pod_parked)
            observer_y -= 30000;
        pod_height = trunc_to<int32_t>(surface_height_at(pod_position[0] * AREA_CELL + pod_position[2],
                                                         pod_position[1] * AREA_CELL + pod_position[3]));
    }
    // A moving-sun pass keeps speed, sidestep and travel yaw, so the walk goes on across the pass.
    if (kind != surface_pass::moving_sun) {
        observer_sidestep = 0;
        observer_speed = 0;
        s.travel_yaw = observer_yaw;
    }
}

void fade_space_palette_out()
{
    // 17 steps from 64 down to 0 in fours, one tick each, end on full black.
    for (int k = 64; k >= 0; k -= 4) {
        uint8_t level = static_cast<uint8_t>(k);
        set_palette_range(space_palette_copy, 0, 256, level, level, level);
        wait_for_tick_change();
    }
}

void fade_surface_palette_out()
{
    for (int k = 64; k >= 0; k -= 4) {
        uint8_t level = static_cast<uint8_t>(k);
        set_palette_tinted(surface_palette, 0, 256, level, level, level, static_cast<uint8_t>(surface_brightness));
        wait_for_tick_change();
    }
}

} // namespace

void restore_space_after_surface()
{
    // Slot 0 holds the ship at scale 15 and slot 1 the far-off speck. The star map and font masks
    // are rebuilt, and map_pair_key forces the body maps to be rebuilt as well.
    pv_reset();
    pv_load_support(0, STARDRIFTER_MODEL_OFFSET, 15, 15, 15, 0, 0, 0, 0, 1);
    pv_load_support(1, STARDRIFTER_MODEL_OFFSET, SPECK_SCALE, SPECK_SCALE, SPECK_SCALE, 0, 0, 0.00305f, 0, 1);
    load_support_blocks();
    generate_star_surface_map();
    load_font_masks();
    map_pair_key = MAP_REBUILD_KEY;
}

uint8_t surface_abandoned;
uint8_t surface_position_unsaved;
void (*area_climate_hook)() = nullptr;

void set_up_area()
{
    surface_state& s = surface_visit;
    surface_pass kind = s.pass_kind;
    bool fresh = kind != surface_pass::moving_sun;
    // 1.
    fast_srand(static_cast<uint32_t>(clock_ticks()));
    uint32_t delay = fast_random(63);
    s.reentry_time = static_cast<double>(delay) + game_time + 20;
    // 2.
    reset_area_fields(kind);
    // 3. The ground under the observer is taken after the placement, once
    // the new area exists.
    // 4.
    body_position(local_target);
    // The added 1 keeps the distance at 1 or more.
    nearstar_distance = distance3(body_pos_x, body_pos_y, body_pos_z, nearstar_x, nearstar_y, nearstar_z) + 1;
    stardrifter_x = stardrifter_y = stardrifter_z = 0;
    surface_frame_dwords = frame_dwords;
    // 5.
    place_suns();
    // 6.
    if (kind == surface_pass::first_entry)
        fade_space_palette_out();
    // 7.
    if (fresh)
        init_rings();
    // 8.
    latitude_angle = static_cast<float>(std::abs(landing_latitude - 60) * 1.5);
    sun_hour_angle = static_cast<float>(landing_night_margin * 0.7826);
    sun_position(sun_distance, sun_hour_angle, 90.0 - latitude_angle, landing_night_side, sun_x, sun_y, sun_z);
    // 9.
    if (s.has_second_sun)
        place_second_sun();
    // 10.
    double u = random_unit();
    // The direction spans a full turn. The gust and strength are differences of two draws, so they
    // centre on 0 within ±0.5 and ±50.
    wind_direction = static_cast<float>(u * 2 * PI);
    u = random_unit();
    double v = random_unit();
    wind_gust = static_cast<float>(u * 0.5 - v * 0.5);
    u = random_unit();
    v = random_unit();
    wind_strength = static_cast<float>(u * 50 - v * 50);
    // 11.
    planet_seed = planet_seed_base = planet_seed_of(local_target);
    if (body_type[local_target] == 3)
        planet_seed = polar_adjusted_seed(planet_seed, landing_latitude, landing_longitude);
    area_seed = surface_location_seed(planet_seed, static_cast<uint16_t>(landing_longitude),
                                      static_cast<int8_t>(landing_latitude));
    // 12.
    int8_t type = body_type[local_target];
    if (type == 3) {
        terrain_type = classify_terrain(landing_terrain_level, local_target, nullptr, landing_latitude,
                                        landing_longitude, 0);
        // Reseeding with the area seed makes the humidity the same on every visit to this area.
        fast_srand(static_cast<uint32_t>(area_seed));
        library_srand(static_cast<uint16_t>(area_seed));
        adjust_humidity();
    } else {
        // A lifeless world gets its terrain from the generator, later; the
        // life level below reads it first and must not take what an earlier
        // felisian area left there. 16 + type is what the generator gives
        // it, and like the hot ground's 5, 6 and 7, which the generator may
        // put in its place, it takes nothing off the life level.
        terrain_type = static_cast<int16_t>(TERRAIN_PLANET_TYPE + type);
        if (type == 1 || type == 4 || type == 7) {
            landing_sky_level[0] = 0;
            s.has_atmosphere = 0;
        } else if (type == 2) {
            // With landing_night at 1, a type 2 sky drops from 63 to 32.
            landing_sky_level[0] = static_cast<uint8_t>(63 - 31 * landing_night);
        }
    }
    // 13.
    if (kind == surface_pass::moving_sun) {
        // The palette shown so far is kept as the previous one and set at full level, and
        // fade_level 67 with weight 0 starts a crossfade toward the palette build_sky_map makes
        // next.
        std::memcpy(surface_palette_previous, surface_palette, sizeof surface_palette_previous);
        set_palette_tinted(surface_palette_previous, 0, 256, 63, 63, 63, static_cast<uint8_t>(surface_brightness));
        s.fade_level = 67;
        s.crossfade_weight = 0;
        s.palette_request = 1;
    } else {
        s.crossfade_weight = -1;
    }
    // 14.
    build_sky_map();
    if (area_climate_hook)
        area_climate_hook();
    // 15.
    library_srand(static_cast<uint16_t>(planet_seed_base));
    fast_srand(static_cast<uint32_t>(planet_seed_base));
    // A sum of 6012 gives 1820 over the threshold and 1820 / 364 = 5; on desert that drops to 1.
    // Any sum up to 4192 gives 0.
    int32_t life = sum_of_eight_draws() - 4192;
    life_level = life > 0 ? static_cast<int16_t>(std::min(life / 364, 20)) : 0;
    if (life_level > 0) {
        switch (terrain_type) {
        case TERRAIN_OCEAN: life_level = static_cast<int16_t>(life_level - 3); break;
        case TERRAIN_PLAINS: life_level = static_cast<int16_t>(life_level - 1); break;
        case TERRAIN_DESERT: life_level = static_cast<int16_t>(life_level - 4); break;
        case TERRAIN_ICE: life_level = static_cast<int16_t>(life_level - 4); break;
        case TERRAIN_SHRUBLAND: life_level = static_cast<int16_t>(life_level - 2); break;
        default: break;
        }
        if (life_level < 0)
            life_level = 0;
    }
    // 16.
    int32_t walkers = sum_of_eight_draws();
    walker_variant_scale = 1;
    // Sums below 2048 give variant 1 and below 4096 give variant 2. Below 6144 variant 0 is
    // scaled: 5120 gives 0.5. Anything higher gives variant 3.
    if (walkers < 2048) {
        walker_variant = 1;
    } else if (walkers < 4096) {
        walker_variant = 2;
    } else if (walkers < 6144) {
        walker_variant = 0;
        walker_variant_scale = static_cast<float>((walkers - 4096) / 2048.0);
    } else {
        walker_variant = 3;
    }
    // 17.
    generate_surface();
    // The generator brings the grass back; the player's choice holds.
    apply_degrassify();
    // Critters are set up anew only when the observer has arrived by a fresh pass; a moving-sun
    // pass keeps the ones already there.
    if (fresh)
        setup_critters();
    // 18.
    surface_quit = 0;
    // The placement comes after generate_surface because it reads heights from the new area's
    // ground.
    place_observer_and_pod(kind);
    s.ground_y = surface_height_at(trunc_to<int32_t>(observer_x), trunc_to<int32_t>(observer_z));
    // 19.
    s.pass_kind = surface_pass::first_entry;
    s.pass_over = 0;
    // Reseeded from the clock, so the frames' library draws differ from run to run.
    library_srand(static_cast<uint16_t>(clock_ticks()));
}

bool test_area_edge()
{
    // ex and ez become ±1 on each axis where the observer is more than AREA_EDGE from the centre;
    // both crossing at once moves the landing diagonally.
    double dx = static_cast<double>(observer_x) - AREA_CENTRE, dz = static_cast<double>(observer_z) - AREA_CENTRE;
    int ex = dx > AREA_EDGE ? 1 : dx < -AREA_EDGE ? -1 : 0;
    int ez = dz > AREA_EDGE ? 1 : dz < -AREA_EDGE ? -1 : 0;
    if (ex == 0 && ez == 0)
        return false;
    landing_latitude = static_cast<int16_t>(landing_latitude + ez);
    landing_longitude = static_cast<int16_t>(landing_longitude + ex);
    // Latitude stays within 1..119. Going past it undoes the latitude step and turns the longitude
    // half round, and it flips the z offset and the yaw, so the observer walks back from the
    // pole's far side. A yaw of 90 becomes 270, then -90.
    if (landing_latitude < 1 || landing_latitude > 119) {
        // Over the pole: on the far side of it, facing back the way we came.
        landing_latitude = static_cast<int16_t>(landing_latitude - ez);
        landing_longitude = static_cast<int16_t>(landing_longitude + 180);
        ez = -ez;
        dz = -dz;
        observer_yaw += 180;
        if (observer_yaw > 180)
            observer_yaw -= 360;
    }
    landing_longitude = static_cast<int16_t>((landing_longitude % 360 + 360) % 360);
    double pod_x = observer_x, pod_z = observer_z;
    if (ex != 0) {
        // The observer reappears mirrored at 0.98 of the offset and the pod at 1.1: for dx = 1000
        // they stand 980 and 1100 on the other side of the centre.
        observer_x = static_cast<float>(AREA_CENTRE - 0.98 * dx);
        pod_x = AREA_CENTRE - 1.1 * dx;
    }
    if (ez != 0) {
        observer_z = static_cast<float>(AREA_CENTRE - 0.98 * dz);
        pod_z = AREA_CENTRE - 1.1 * dz;
    }
    // A step far past the edge would mirror the observer past the opposite
    // edge, and the next frame would cross straight back: the observer
    // stops at that edge, inside. The pod, meant to lie beyond it, is only
    // kept on the heightmap's inner cells.
    observer_x = std::clamp(observer_x, AREA_CENTRE - AREA_EDGE, AREA_CENTRE + AREA_EDGE);
    observer_z = std::clamp(observer_z, AREA_CENTRE - AREA_EDGE, AREA_CENTRE + AREA_EDGE);
    constexpr float LOW = AREA_CELL, HIGH = AREA_SIZE - AREA_CELL - 1;
    pod_x = std::clamp<double>(pod_x, LOW, HIGH);
    pod_z = std::clamp<double>(pod_z, LOW, HIGH);
    int32_t px = trunc_to<int32_t>(pod_x), pz = trunc_to<int32_t>(pod_z);
    // The shift by 14 gives the cell and the remainder after AREA_CELL gives the offset, the form
    // place_observer_and_pod reads back.
    pod_position[0] = px >> 14;
    pod_position[1] = pz >> 14;
    pod_position[2] = px - pod_position[0] * AREA_CELL;
    pod_position[3] = pz - pod_position[1] * AREA_CELL;
    if (pod_parked)
        pod_motion = 1;
    surface_visit.pass_kind = surface_pass::edge_crossing;
    surface_visit.pass_over = 1;
    // Clearing surface_resume makes the next set_up_area place the observer by the crossing
    // instead of rereading the saved file.
    surface_resume = 0;
    return true;
}

void test_moving_sun()
{
    surface_state& s = surface_visit;
    if (s.pass_over)
        return;
    // Runs only while no other pass end is pending, no crossfade is running, the palette is at
    // full level (67) and the game time has passed reentry_time.
    if (moving_sun && s.crossfade_weight == -1 && s.fade_level == 67 && game_time > s.reentry_time) {
        s.pass_kind = surface_pass::moving_sun;
        s.pass_over = 1;
        surface_resume = 0;
    }
}

void end_pass_leaving()
{
    surface_visit.pass_kind = surface_pass::first_entry;
    surface_visit.pass_over = 1;
}

bool quit_on_foot()
{
    // The file is written before anything else; on failure surface_quit stays clear and the frames
    // go on.
    if (!write_surface_file()) {
        set_status_line("CANNOT SAVE POSITION", 100);
        return false;
    }
    surface_quit = 1;
    end_pass_leaving();
    return true;
}

void end_area_pass()
{
    surface_state& s = surface_visit;
    surface_pass kind = s.pass_kind;
    // 1.
    if (!surface_quit && !surface_abandoned) {
        // No fade runs after a quit or an abandoned visit. A leaving pass still fading in jumps to
        // the full palette. A crossing at full level fades out, and a moving-sun pass never fades.
        if (kind == surface_pass::first_entry && s.fade_level < 67) {
            set_palette_tinted(surface_palette, 0, 256, 63, 63, 63, static_cast<uint8_t>(surface_brightness));
            s.fade_level = 67;
        } else if (kind != surface_pass::moving_sun && s.fade_level == 67) {
            fade_surface_palette_out();
        }
    }
    // 2.
    if (kind != surface_pass::moving_sun) {
        // A moving-sun pass leaves the screen as it is, since its crossfade starts from the
        // palette on show.
        clear_frame(frame_buffer, 0);
        clear_frame(video_memory, 0);
    }
    // 3.
    if (kind == surface_pass::first_entry) {
        // After leaving, the ship's saved position and amplifier return, and the observer sits
        // back in the cabin at 0, 0, -3100 at speed 100.
        stardrifter_x = s.saved_stardrifter_x;
        stardrifter_y = s.saved_stardrifter_y;
        stardrifter_z = s.saved_stardrifter_z;
        starfield_amplifier = s.saved_starfield_amplifier;
        observer_x = 0;
        observer_y = 0;
        observer_z = -3100;
        observer_pitch = 0;
        observer_yaw = 0;
        observer_pitch_rate = 0;
        observer_yaw_rate = 0;
        observer_speed = 100;
        observer_sidestep = 0;
    }
    // 4.
    prepare_landing_site(1);
}

void planet_surface_loop()
{
    surface_abandoned = 0;
    // An out-of-range target skips the visit: the palette copy is still taken and no quit is
    // flagged.
    if (local_target < 0 || local_target >= nearstar_body_count) {
        // Nothing to land on: straight back aboard.
        std::memcpy(space_palette_copy, palette_shadow, sizeof space_palette_copy);
        surface_quit = 0;
        debug_log(0, "The surface was entered without a local target.");
        return;
    }
    begin_surface_visit();
    for (;;) {
        set_up_area();
        surface_frame_loop();
        end_area_pass();
        if (surface_visit.pass_kind == surface_pass::first_entry)
            break;
    }
    restore_space_after_surface();
}
