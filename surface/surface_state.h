// What the surface mode keeps while the player is on a planet: the globals
// that the area set-up leaves for the generator, the renderer, the frame
// loop, the pod and the sky, and the per-visit record `surface_state`.
#pragma once

#include <array>
#include <cstdint>

// An area spans 200 x 200 heightmap cells of 16384 units.
constexpr int32_t AREA_CELL = 16384;
constexpr int32_t AREA_SIZE = 200 * AREA_CELL;
constexpr float AREA_CENTRE = 1638400.0f;
// Beyond this distance from the centre in x or z the neighbouring area is
// entered.
constexpr float AREA_EDGE = 1300000.0f;

// How far the view tilts on the surface, in degrees (positive looks down).
constexpr double SURFACE_PITCH_LOW = -54.3, SURFACE_PITCH_HIGH = 52.9;

// How the previous area pass ended, which decides how the next one starts.
enum class surface_pass : uint8_t {
    first_entry = 0, // a landing or a resume; also "leaving" at the end of a pass
    edge_crossing = 1,
    moving_sun = 2,
};

// Set by main before the call: 1 resumes from the surface position file.
extern uint8_t surface_resume;
// 1 when the player quit on foot and the position file was written.
extern uint8_t surface_quit;

extern float surface_gravity;

// The suns as seen from the area.
extern float sun_distance, sun_radius, second_sun_distance, second_sun_radius;
extern float latitude_angle, sun_hour_angle; // degrees
extern float sun_x, sun_y, sun_z;
extern int16_t second_sun_margin, second_sun_night, second_sun_side;
extern float second_sun_elevation, second_sun_hour_angle; // degrees
extern float second_sun_x, second_sun_y, second_sun_z;

// wind_speed carries over from area to area; the rest is drawn per area.
extern float wind_strength, wind_gust, wind_direction, wind_speed;

// The seeds everything in an area follows from: the planet's (polar areas
// of a felisian planet take the next one), the planet's unchanged, the area's.
extern int32_t planet_seed, planet_seed_base, area_seed;
extern int16_t terrain_type;
extern int16_t life_level;
extern int16_t walker_variant;
extern float walker_variant_scale;

// The camera's offset along the smoothed ground normal.
extern float ground_tilt_x, ground_tilt_y, ground_tilt_z;

// The pod (or lander).
extern int16_t departure_counter;
extern uint8_t pod_parked;  // 1: parked, the player on foot
extern uint8_t pod_motion;  // parked: 0 idle, 1 called, 2 landing
extern int8_t lander_state; // aboard: -1 landing, 0 hovering, 1 leaving
// Cell x, cell z (heightmap column and row), offset x and offset z within
// the cell (0..16383).
extern std::array<int32_t, 4> pod_position;
extern int32_t pod_height;

// The surface's palette and its copy for the moving-sun cross-fade (the
// space palette kept on entry is space_palette_copy of the space view).
extern uint8_t surface_palette[768];
extern uint8_t surface_palette_previous[768];

// The observer's x and z before this frame's movement.
extern float previous_observer_x, previous_observer_z;
// More than 200 above the ground; in jetpack flight since the last thrust.
extern uint8_t airborne, jetpack_flight;

// One water ring: rings 0-9 are swell rings, 10-24 wake rings.
struct surface_ring {
    float base_y;
    float centre_x;
    float centre_z;
    float radius;
    float crest;
    float width;
    float radial_speed;
};

constexpr int SURFACE_RING_COUNT = 25;
constexpr int SURFACE_SWELL_RINGS = 10;

// The state of one surface visit: set when the mode starts, and partly reset
// at every area entry.
struct surface_state {
    float saved_stardrifter_x, saved_stardrifter_y, saved_stardrifter_z;
    uint8_t saved_starfield_amplifier;
    int16_t hud_bar_position;
    int16_t hud_bar_slide; // -5, 0 or +5 per frame
    uint8_t hud_bar_lowered;
    int16_t boarding_step;
    uint8_t boarding_armed;
    int16_t bounce_count;
    float vertical_speed; // positive = down
    uint8_t pod_climb_hold;
    int16_t fade_level;
    int16_t crossfade_weight;
    uint8_t palette_request;
    uint8_t has_atmosphere;
    uint8_t has_second_sun;
    double reentry_time;
    float travel_yaw;
    float ground_y;
    float previous_speed, previous_sidestep;
    int16_t red_flash;
    int16_t quake_frames;
    float wave_phase, wave_bob;
    float swell_distance;
    int16_t swell_hit;
    int16_t wake_slot;
    int16_t wake_interval;
    int16_t ring_count;
    std::array<surface_ring, SURFACE_RING_COUNT> rings;
    uint8_t lightning_draw;
    int8_t lightning_count;
    uint8_t lightning_restore;
    uint8_t no_fog;
    uint8_t help_shown, data_panel_shown, moviemaker_shown, vision_panel_shown;
    int16_t capture_interval;
    int16_t capture_countdown;
    int8_t wide_step;
    uint8_t snapshot_pending;
    // The kind of the next area pass; a pass ends when pass_over is set, and
    // first_entry then means leaving.
    surface_pass pass_kind;
    uint8_t pass_over;
};

// The visit in progress. Set afresh when the mode starts; its fields mean
// nothing outside a visit.
extern surface_state surface_visit;
