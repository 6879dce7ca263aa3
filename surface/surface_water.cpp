/*
 * Draws the level-0 plane and the water on it. draw_level0_plane refills the 256 x 128 effects
 * texture in support_data with a gradient. It then picks one of four looks: glass, felisian land,
 * felisian sea, or a plain map-coloured plane. The sea looks add a mirrored terrain pass, sparkles
 * and the sun's glint. wave_step must run before swell_rings_step, because it stores the swell_rx
 * and swell_rz offsets that the rings read. Swell and wake rings share surface_visit.rings: slots
 * 0-9 are swell, 10-24 are wake. Every drawing step leaves planet_map as the texture base.
 */
#include "surface/surface_water.h"

#include <cmath>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/texture_mapper.h"
#include "flight/celestial.h"
#include "flight/observer.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "surface/surface_generator.h"
#include "surface/surface_state.h"
#include "surface/terrain_renderer.h"

// Recomputed by every wave_step, with or without a sea, so swell_rings_step reads the offset from
// this frame's position.
double swell_rx, swell_rz;

namespace {

// The byte a sparkle, glint or trail step writes, within the texture.
uint8_t& effect_byte(uint32_t at) { return support_data[at]; }

// The level-0 quad, in arrays the textured rasteriser may write into.
void draw_level0_textured(uint8_t colour)
{
    float x[4], y[4], z[4];
    for (int k = 0; k < 4; ++k) {
        x[k] = LEVEL0_QUAD_X[k];
        y[k] = LEVEL0_QUAD_Y[k];
        z[k] = LEVEL0_QUAD_Z[k];
    }
    draw_textured_polygon(x, y, z, 4, colour);
}

// The flat rasteriser takes the constant corner arrays directly; only the textured one gets
// copies.
void draw_level0_flat(uint8_t colour) { draw_polygon(LEVEL0_QUAD_X, LEVEL0_QUAD_Y, LEVEL0_QUAD_Z, 4, colour); }

// Body type 3 counts as felisian; weather_step gates its weather on the same value.
bool felisian_body() { return body_type[local_target] == 3; }

bool land_terrain(int16_t t)
{
    return t == TERRAIN_PLAINS || t == TERRAIN_DESERT || t == TERRAIN_FOREST || t == TERRAIN_SHRUBLAND;
}

// Divided by 2 by day and by 4 at night in draw_level0_plane: a map value of 200 gives colour 100
// or 50.
uint8_t map_value_colour(uint16_t divisor) { return narrow<uint8_t>(landing_map_value / divisor); }

// A point of a ring at angle a (degrees) and radius r.
float ring_x(const surface_ring& ring, int32_t a, double r)
{
    return static_cast<float>(ring.centre_x + std::cos(a * DEG_TO_RAD) * r);
}
float ring_z(const surface_ring& ring, int32_t a, double r)
{
    return static_cast<float>(ring.centre_z + std::sin(a * DEG_TO_RAD) * r);
}

// One quad of a ring between radii r0 (its first and last vertices, raised
// by the crest) and r1, from angle a to a + 18.
void draw_ring_quad(const surface_ring& ring, int32_t a, double r0, double r1)
{
    // Only the r0 edge is offset by the crest, while the r1 edge stays on base_y, so each quad
    // slopes across the ring's width.
    const float top = ring.base_y - ring.crest;
    float x[4] = {ring_x(ring, a, r0), ring_x(ring, a, r1), ring_x(ring, a + 18, r1), ring_x(ring, a + 18, r0)};
    float y[4] = {top, ring.base_y, ring.base_y, top};
    float z[4] = {ring_z(ring, a, r0), ring_z(ring, a, r1), ring_z(ring, a + 18, r1), ring_z(ring, a + 18, r0)};
    draw_textured_polygon(x, y, z, 4, 128);
}

// Setting the repeat alone would not take effect: update_texture_scale recomputes the scale from
// it. The ring steps switch to 8 and back to 16.
void set_texture_repeat_v(int32_t repeat)
{
    texture_repeat_v = repeat;
    update_texture_scale();
}

} // namespace

void fill_effects_gradient()
{
    // With 256 dwords, each clear fills 1024 bytes (four rows). The 32 clears cover all 32768
    // bytes, and i / 2 gives each value 0..15 eight rows.
    const uint16_t saved = frame_dwords;
    frame_dwords = 256;
    for (uint32_t i = 0; i < 32; ++i)
        clear_frame(support_data + 1024 * i, static_cast<uint8_t>(i / 2));
    // Restored so that later full-frame clears use the caller's count again.
    frame_dwords = saved;
}

void scatter_sparkles(uint32_t seed)
{
    fast_srand(seed);
    // The count grows with wind of either sign: calm gives 100 sparkles, a wind of 2 gives 200.
    const int64_t n = trunc_i64(std::fabs(wind_speed * 50.0) + 100.0);
    for (int64_t k = 0; k < n; ++k) {
        const uint32_t at = fast_random(32767);
        const uint32_t value = fast_random(15);
        // Adding 16 lifts each sparkle above the gradient's 0..15.
        effect_byte(at) = static_cast<uint8_t>(value + 16);
    }
}

uint32_t sparkle_position_seed()
{
    // Shifting by 10 moves the seed only once per 1024 units: x 5000 and z 3000 give 4 + 2 = 6, so
    // still sparkles stay put while the observer stands still.
    return static_cast<uint32_t>((trunc_to<int32_t>(observer_x) >> 10) + (trunc_to<int32_t>(observer_z) >> 10));
}

void add_sun_glint()
{
    // Turns the glow's screen x into a texture column: x 158 gives 90, x 0 gives trunc(53.72) + 90
    // = 143, x 420 gives -89 + 90 = 1. A column of 0 or below, or 256 or above, draws no glint.
    const int32_t c = trunc_to<int32_t>(trunc_to<int32_t>(glow_screen_x - 158) * -0.34) + 90;
    if (!(0 < c && c < 256))
        return;
    // 250 glints in calm air, and more with wind of either sign.
    const int64_t n = trunc_i64(std::fabs(wind_speed * 25.0) + 250.0);
    for (int64_t k = 0; k < n; ++k) {
        const uint32_t row = fast_random(127);
        const uint32_t column = fast_random(63);
        const uint32_t value = fast_random(15);
        // A band up to 64 columns wide and 128 rows deep, starting at column c.
        const uint32_t at = static_cast<uint32_t>(c) + 256 * row + column;
        // The band's last rows reach up to 63 bytes past the texture, into
        // the buffer behind it: those writes are dropped, the draws kept.
        if (at < EFFECTS_TEXTURE_BYTES)
            effect_byte(at) = static_cast<uint8_t>(value + 16);
    }
}

// The first foam row is only read here, never written, so whatever stir_wake_trail puts there
// cascades down: a 200 becomes 100, 50, 25 … and is 0 eight rows lower.
void spread_foam()
{
    // Top row first, so each row takes the row above it as already halved.
    for (uint32_t i = EFFECTS_FOAM_START + EFFECTS_ROW; i < EFFECTS_TEXTURE_BYTES; ++i)
        effect_byte(i) = static_cast<uint8_t>(effect_byte(i - EFFECTS_ROW) >> 1);
}

void stir_wake_trail()
{
    // Seeds the first foam row (row 80) with fresh random values each call.
    for (uint32_t i = EFFECTS_FOAM_START; i < EFFECTS_FOAM_START + EFFECTS_ROW; ++i)
        effect_byte(i) = static_cast<uint8_t>(fast_random(63));
    // Index descends, so the byte a row below has already been updated when read. A 63 leaves 62,
    // 61 … in the rows above and fades out after 63 rows. Stopping at 1 keeps the unsigned counter
    // from wrapping, so byte 0 is never written.
    for (uint32_t i = EFFECTS_FOAM_START; i >= 1; --i) {
        const uint8_t below = effect_byte(i + EFFECTS_ROW);
        effect_byte(i) = below == 0 ? 0 : static_cast<uint8_t>(below - 1);
    }
}

void surface_mirror_pass()
{
    // camera_from_observer overwrites the whole camera; the level-0 camera is put back afterwards
    // and its trig recomputed.
    const float saved_x = camera_x, saved_y = camera_y, saved_z = camera_z;
    const float saved_pitch = camera_pitch, saved_yaw = camera_yaw, saved_roll = camera_roll;
    camera_from_observer();
    camera_x += ground_tilt_x;
    camera_y += ground_tilt_y + surface_visit.wave_bob;
    camera_z += ground_tilt_z;
    // While mirror_pass is set, draw_terrain draws with planet_map as texture and doubled texture
    // lines. Both settings are undone right after.
    mirror_pass = 1;
    texture_line_double = 1;
    texture_base = planet_map;
    // Shifting by 14 divides by AREA_CELL (16384): x 40000 lies in cell 2.
    camera_cell_x = static_cast<int16_t>(trunc_to<int32_t>(camera_x) >> 14);
    camera_cell_z = static_cast<int16_t>(trunc_to<int32_t>(camera_z) >> 14);
    draw_terrain(0);
    // Back to the effects texture, because the caller goes on to scatter sparkles and draw with
    // it.
    texture_base = support_data;
    texture_line_double = 0;
    camera_x = saved_x;
    camera_y = saved_y;
    camera_z = saved_z;
    camera_pitch = saved_pitch;
    camera_yaw = saved_yaw;
    camera_roll = saved_roll;
    update_camera_trig();
}

void draw_level0_plane()
{
    fill_effects_gradient();
    texture_base = support_data;
    // Only the height and the pitch follow the observer. x, z and yaw stay 0, so the ±2,000,000
    // quad sits centred under the view wherever the observer stands.
    camera_x = 0;
    camera_y = observer_y - 10000;
    camera_z = 0;
    camera_pitch = observer_pitch + 12;
    camera_yaw = 0;
    update_camera_trig();
    const bool night = landing_night != 0;
    // Glass plane first. Then felisian land terrains get a solid colour by terrain, other felisian
    // terrain gets the sea, and everything else gets a plane coloured from the map value.
    if (glass_plane) {
        texture_half_width = 1;
        if (night)
            draw_level0_flat(map_value_colour(4));
        else
            draw_level0_textured(map_value_colour(2));
        if (!sea_swell)
            surface_mirror_pass();
        scatter_sparkles(sparkle_position_seed());
        if (!night)
            add_sun_glint();
        texture_half_width = 0;
    } else if (felisian_body() && land_terrain(terrain_type)) {
        uint8_t colour;
        if (terrain_type == TERRAIN_DESERT)
            colour = night ? 128 : 160;
        else if (terrain_type == TERRAIN_SHRUBLAND)
            colour = night ? 16 : 64;
        else
            colour = night ? 0 : 32;
        draw_level0_textured(colour);
    } else if (felisian_body()) {
        texture_half_width = 1;
        if (night)
            draw_level0_flat(128);
        else
            draw_level0_textured(144);
        if (!sea_swell)
            surface_mirror_pass();
        // Ice seeds by position, so its sparkles stay put. Other seas seed from the clock as well,
        // so their sparkles move every tick.
        if (terrain_type == TERRAIN_ICE)
            scatter_sparkles(sparkle_position_seed());
        else
            scatter_sparkles(trunc_to<uint32_t>(static_cast<double>(clock_ticks()) * 3 + observer_x + observer_z));
        if (!night)
            add_sun_glint();
        // A second pass of the same quad, colour 0 in fill mode 1, once the effects texture is
        // complete; mode 0 is restored for later draws.
        set_fill_mode(1);
        draw_level0_textured(0);
        set_fill_mode(0);
        texture_half_width = 0;
    } else {
        draw_level0_textured(map_value_colour(night ? 4 : 2));
    }
    texture_base = planet_map;
}

void wave_step()
{
    surface_state& s = surface_visit;
    // At 0.1 per frame the sine completes a cycle about every 63 frames.
    s.wave_phase = static_cast<float>(s.wave_phase + 0.1);
    swell_rx = static_cast<double>(observer_x) - SWELL_CENTRE;
    swell_rz = static_cast<double>(observer_z) - SWELL_CENTRE;
    if (sea_swell || sea_wake) {
        // The bob applies only while ground_y is 0, that is, over level 0; anywhere else it is
        // cleared.
        if (s.ground_y == 0) {
            if (sea_swell) {
                // The swell's amplitude grows with distance from the centre. At 500,000 units in
                // calm air a = 5, adding -10..0 on top of the -150..-50 of the basic bob.
                const double a = std::sqrt(swell_rx * swell_rx + swell_rz * swell_rz) /
                                 (100000.0 - wind_speed * 1000.0);
                s.wave_bob = static_cast<float>(a * std::sin(s.wave_phase) - a);
            } else {
                s.wave_bob = 0;
            }
            s.wave_bob = static_cast<float>(s.wave_bob + std::sin(s.wave_phase) * 50.0 - 100.0);
        } else {
            s.wave_bob = 0;
        }
    }
    // The rocking feeds the pitch rate only when the player is on foot, looking within ±40,
    // bobbing and not airborne.
    if (pod_parked && observer_pitch > -40 && observer_pitch < 40 && s.wave_bob != 0 && airborne == 0)
        observer_pitch_rate = static_cast<float>(observer_pitch_rate + std::sin(s.wave_phase) / 3.0);
}

void swell_rings_step()
{
    if (!sea_swell)
        return;
    surface_state& s = surface_visit;
    // The distance is kept as a float, and the hit and drawing tests read
    // it back rounded: near 1.5 million units that is to the eighth.
    s.swell_distance = static_cast<float>(std::sqrt(swell_rx * swell_rx + swell_rz * swell_rz));
    const double d = s.swell_distance;
    spread_foam();
    set_texture_repeat_v(8);
    push_fill_mode(2);
    texture_half_width = 1;
    // Each ring is tested and advanced in turn, from slot 9 down to 0.
    for (int i = SURFACE_SWELL_RINGS - 1; i >= 0; --i) {
        surface_ring& ring = s.rings[static_cast<size_t>(i)];
        // A spent ring respawns at 1,500,000 and shrinks toward the centre. In calm air it moves
        // 500 per frame and its crest is 500 plus a random value below 1500.
        if (ring.radius <= 0) {
            const int16_t crest = random_below(1500);
            ring.crest = static_cast<float>(crest + wind_speed * 100.0 + 500);
            ring.radial_speed = static_cast<float>((wind_speed + 50.0) * -10);
            ring.radius = 1500000;
        } else if (pod_parked && s.boarding_step == 0 && (observer_y > -50 || s.swell_hit != 0)) {
            if (s.swell_hit != 0) {
                // The swell carries the floater toward its centre.
                const double pull = 1 - ring.radial_speed / 2000000.0;
                observer_x = static_cast<float>(swell_rx / pull + SWELL_CENTRE);
                observer_z = static_cast<float>(swell_rz / pull + SWELL_CENTRE);
                const int16_t tilt = random_below(5);
                // A random value 0..4 scales the pitch by up to 0.8%.
                observer_pitch = static_cast<float>(observer_pitch * (1 + tilt * 0.002));
            }
            // A hit counts when the observer is within three widths of the ring, plus twice its
            // per-frame travel (1000 in calm air).
            if (std::fabs(d - ring.radius) - 3.0 * ring.width <= std::fabs(2.0 * ring.radial_speed)) {
                const int16_t hit = random_below(3);
                s.swell_hit = static_cast<int16_t>(hit + 1);
            }
        }
        // Drawn only while height plus distance from the ring is within half its radius: a ring at
        // 1,000,000 shows within 500,000.
        if (std::fabs(observer_y) + std::fabs(d - ring.radius) <= ring.radius * 0.5) {
            const double inner = static_cast<double>(ring.radius) - ring.width, outer = ring.radius;
            for (int32_t a = 0; a < 360; a += 18)
                draw_ring_quad(ring, a, inner, outer);
            // A second set offset by 9 degrees staggers the 20 quads of the first by half a quad.
            for (int32_t a = 9; a < 360; a += 18)
                draw_ring_quad(ring, a, inner, outer);
        }
        // The ring advances whether or not it was drawn or hit.
        ring.radius += ring.radial_speed;
    }
    push_fill_mode(0);
    texture_half_width = 0;
    set_texture_repeat_v(16);
    texture_base = planet_map;
}

void wake_rings_step()
{
    if (!sea_wake)
        return;
    surface_state& s = surface_visit;
    texture_base = support_data;
    set_texture_repeat_v(8);
    push_fill_mode(2);
    texture_half_width = 1;
    if (std::fabs(observer_speed) > 200 && observer_y > -50)
        stir_wake_trail();
    spread_foam();
    for (int i = SURFACE_RING_COUNT - 1; i >= SURFACE_SWELL_RINGS; --i) {
        surface_ring& ring = s.rings[static_cast<size_t>(i)];
        // A wake dies once its radius passes 100 times its crest: a crest of 300 ends it past
        // 30,000. The crest also shrinks every frame, so it dies sooner.
        if (ring.crest * 100.0 < ring.radius)
            ring.radius = 0;
        if (ring.radius <= 0)
            continue;
        // Wakes span from the radius outward, while swell rings span inward.
        const double outer = static_cast<double>(ring.radius) + ring.width, inner = ring.radius;
        for (int32_t a = 0; a < 360; a += 18) {
            // Wakes stop at the coast: only quads whose outer corner lies on
            // the level-0 plane are drawn.
            const int32_t x = trunc_to<int32_t>(ring_x(ring, a, outer));
            const int32_t z = trunc_to<int32_t>(ring_z(ring, a, outer));
            if (surface_height_at(x, z) == 0)
                draw_ring_quad(ring, a, outer, inner);
        }
        ring.radius += ring.radial_speed;
        // Dividing by 1.025 shrinks the crest by about 2.4% a frame: 300 becomes 292.7.
        ring.crest = static_cast<float>(ring.crest / 1.025);
    }
    push_fill_mode(0);
    texture_half_width = 0;
    set_texture_repeat_v(16);
    texture_base = planet_map;
}
