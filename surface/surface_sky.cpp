/*
 * Paints the surface sky and what lies in it. sky_and_water_step runs the lightning step first; a
 * strike inverts the sky map in aux_map, draw_sky paints that map into frame_buffer as 5 by 5
 * cells placed by sky_cell_list, then inverts it back. Stars, suns, the level-0 plane and the
 * waves follow in that order. The starfield is drawn with the stardrifter position restored from
 * surface_visit for the call only.
 */
#include "surface/surface_sky.h"

#include <cstring>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "flight/celestial.h"
#include "flight/planets_view.h"
#include "flight/space_view.h"
#include "surface/surface_keys.h"
#include "surface/surface_state.h"
#include "surface/surface_water.h"

namespace {

// Holds 3670 little-endian 16-bit entries.
constexpr uint16_t SKY_CELL_LIST_BYTES = 7340;

uint8_t brightness_byte() { return static_cast<uint8_t>(surface_brightness); }

// update_camera_trig comes last so the trigonometry matches the new angles.
void camera_at(float x, float y, float z)
{
    camera_x = x;
    camera_y = y;
    camera_z = z;
    camera_pitch = observer_pitch;
    camera_yaw = observer_yaw;
    update_camera_trig();
}

// A sky byte for a read that may fall outside the map: before it, row 0 in
// the same column; past it, the last row.
uint8_t sky_byte_clamped(int32_t at)
{
    // Before the map, -5 reads column row - 5 of row 0; past it, column at % row of the last row.
    constexpr int32_t row = static_cast<int32_t>(SKY_MAP_ROW), size = static_cast<int32_t>(SKY_MAP_SIZE);
    if (at < 0)
        at = ((at % row) + row) % row;
    else if (at >= size)
        at = size - row + at % row;
    return aux_map[at];
}

// The sky cells walked as blit_sky_cells walks them, for a start that lies
// before the map.
void paint_sky_clamped(int32_t source_start, uint16_t frame_offset)
{
    int32_t cursor = source_start;
    for (uint32_t i = 0; i < SKY_CELL_LIST_BYTES / 2u; ++i) {
        const uint16_t entry = narrow<uint16_t>(sky_cell_list[2 * i] | sky_cell_list[2 * i + 1] << 8);
        // An entry of 64000 or more only moves the source on, so 64005 skips 5 sky bytes and draws
        // nothing.
        if (entry >= 64000) {
            cursor += entry - 64000;
            continue;
        }
        const uint8_t colour = sky_byte_clamped(cursor);
        ++cursor;
        // Any other entry is a cell's top-left, offset from frame_offset and wrapped to 16 bits.
        const uint32_t top_left = narrow<uint16_t>(frame_offset + entry);
        for (uint32_t row = 0; row < 5; ++row)
            for (uint32_t col = 0; col < 5; ++col) {
                const uint32_t at = top_left + row * FRAME_WIDTH + col;
                if (at < static_cast<uint32_t>(FRAME_BYTES))
                    frame_buffer[at] = colour;
            }
    }
}

} // namespace

int32_t sky_source_start(float pitch, float yaw)
{
    // Pitch 10 and yaw 100 give 360 × 61 − 100 = 21860; a pitch well below −51 gives a start below
    // zero.
    return 360 * trunc_to<int32_t>(static_cast<double>(pitch) + 51) - trunc_to<int32_t>(yaw) % 360;
}

uint16_t sky_frame_offset(float pitch, float yaw)
{
    // 16-bit arithmetic, wrapping like the word it is kept in.
    const int32_t a = trunc_to<int32_t>(5.0 * yaw) % 5;
    const int32_t b = trunc_to<int32_t>(4.0 * (static_cast<double>(pitch) + 180)) % 4;
    const int32_t c = trunc_to<int32_t>(yaw / 72.0);
    // Yaw 100.4 and pitch 10 give a 2, b 0 and c 1, so 2 − 0 − 4 − 320 − 639 = −961, kept as
    // 64575.
    return narrow<uint16_t>(static_cast<uint32_t>(a - 320 * b - 4 - 320 * c - 639));
}

void paint_sky(int32_t source_start, uint16_t frame_offset)
{
    // blit_sky_cells takes a 16-bit start, so a start below zero takes the clamped walk.
    if (source_start >= 0)
        blit_sky_cells(narrow<uint16_t>(source_start), frame_buffer, aux_map, sky_cell_list, SKY_CELL_LIST_BYTES,
                       frame_offset);
    else
        paint_sky_clamped(source_start, frame_offset);
}

void invert_strike_sky()
{
    // Each byte v becomes 63 − v, so 10 becomes 53 and a second call restores the map; byte 0 is
    // left alone.
    for (uint32_t i = 1; i <= LIGHTNING_SKY_BYTES; ++i)
        aux_map[i] = static_cast<uint8_t>(63 - aux_map[i]);
}

uint8_t lightning_palette_steps()
{
    surface_state& s = surface_visit;
    const uint8_t rest = static_cast<uint8_t>(63 - s.red_flash);
    // A flash loaded by the call before is undone first: full red, green and blue lowered by
    // red_flash.
    if (s.lightning_restore) {
        set_palette_tinted(surface_palette, 0, 256, 63, rest, rest, brightness_byte());
        s.lightning_restore = 0;
    }
    // While lightning_draw is nonzero nothing strikes; otherwise every call strikes, counting
    // strikes up to 30.
    if (s.lightning_draw != 0)
        return 0;
    if (s.lightning_count < 30)
        s.lightning_count = static_cast<int8_t>(s.lightning_count + 1);
    invert_strike_sky();
    // k lies in 64 to 127; with red_flash 10 and k 100 the tint is 100, 90, 90.
    const uint8_t k = static_cast<uint8_t>(random_below(64) + 64);
    const uint8_t k_rest = static_cast<uint8_t>(k - s.red_flash);
    // The palette now loaded, brightened by k / 63 (the load copies its
    // source with a move, so the shadow may be its own source).
    set_palette_tinted(palette_shadow, 0, 256, k, k_rest, k_rest, brightness_byte());
    s.lightning_restore = 1;
    return 1;
}

void draw_sky(uint8_t strike)
{
    paint_sky(sky_source_start(observer_pitch, observer_yaw), sky_frame_offset(observer_pitch, observer_yaw));
    // Only this frame shows the negative sky.
    if (strike)
        invert_strike_sky();
}

void draw_surface_stars()
{
    // Stars show only under a dark sky level and low humidity.
    if (!(landing_sky_level[0] < 32 && landing_humidity < 2))
        return;
    // The starfield is laid out around the ship, which waits in orbit while
    // the frame loop keeps it at the origin.
    const surface_state& s = surface_visit;
    stardrifter_x = s.saved_stardrifter_x;
    stardrifter_y = s.saved_stardrifter_y;
    stardrifter_z = s.saved_stardrifter_z;
    camera_at(s.saved_stardrifter_x, s.saved_stardrifter_y, s.saved_stardrifter_z);
    draw_starfield(STARFIELD_RANGE_SURFACE);
    stardrifter_x = stardrifter_y = stardrifter_z = 0;
}

void draw_suns()
{
    const surface_state& s = surface_visit;
    camera_at(0, 0, 0);
    // With an atmosphere a sun glows at four radii, without one at three; the second sun has the
    // lower humidity limit, 2 against 2.5.
    if (landing_night == 0 && landing_humidity < 2.5) {
        if (s.has_atmosphere)
            add_glow(frame_buffer, sun_x, sun_y, sun_z, 4 * sun_radius, 0);
        else
            add_glow(frame_buffer, sun_x, sun_y, sun_z, 3 * sun_radius, 0.5f);
    }
    if (s.has_second_sun && second_sun_night == 0 && landing_humidity < 2) {
        if (s.has_atmosphere)
            add_glow(frame_buffer, second_sun_x, second_sun_y, second_sun_z, 4 * second_sun_radius, 0);
        else
            add_glow(frame_buffer, second_sun_x, second_sun_y, second_sun_z, 3 * second_sun_radius, 0.5f);
    }
    tint_frame(frame_buffer + 9 * FRAME_WIDTH, 0x40);
}

namespace {

// With radius 5, a distance of 50 is in range and 5000 is not.
bool flare_in_range(float distance, float radius) { return 10 * radius <= distance && distance < 1000 * radius; }

void flare(float x, float y, float z, float radius, float distance)
{
    // Size falls from 1 at ten radii to near 0.01 at a thousand; step rises by one per 500 units,
    // so distance 2000 gives 5.
    const double size = 10.0 * radius / distance;
    const uint16_t step = trunc_to<uint16_t>(1 + static_cast<double>(distance) * 0.002);
    draw_flare(0, 0, 0, x, y, z, size, step, surface_visit.hud_bar_lowered, 2, 1, 1);
}

} // namespace

void draw_sun_flares()
{
    const surface_state& s = surface_visit;
    camera_pitch = observer_pitch;
    camera_yaw = observer_yaw;
    update_camera_trig();
    // Only the first sun is held back by the star's class.
    const bool flareless_class = nearstar_class == 5 || nearstar_class == 6 || nearstar_class == 10 ||
                                 (nearstar_class == 11 && nearstar_rotation >= 90);
    if (landing_night == 0 && landing_humidity < 1.2 && !flareless_class && flare_in_range(sun_distance, sun_radius))
        flare(sun_x, sun_y, sun_z, sun_radius, sun_distance);
    if (s.has_second_sun && second_sun_night == 0 && landing_humidity < 2.1 &&
        flare_in_range(second_sun_distance, second_sun_radius))
        flare(second_sun_x, second_sun_y, second_sun_z, second_sun_radius, second_sun_distance);
}

void sky_and_water_step()
{
    // The strike is decided before painting, so this frame paints the inverted map.
    const uint8_t strike = lightning_palette_steps();
    draw_sky(strike);
    draw_surface_stars();
    draw_suns();
    draw_level0_plane();
    wave_step();
}
