/*
 * Draws the frame in space and keeps its palette in step with the nearstar. draw_space_scene
 * paints everything up to the star, filter_space_view smooths, tints and adds the starfield, and
 * draw_space_markers overlays the targets and pointers. present_space_frame copies the frame to
 * the screen, then runs the fade-in, the palette update and the star-surface animation.
 * star_globe_away ties scene and presentation together: it is set whenever the star is drawn as a
 * point, makes the next close view rebuild the star map, and pauses the surface animation
 * meanwhile.
 */
#include "flight/space_view.h"

#include <algorithm>
#include <cmath>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/status_line.h"
#include "engine/video.h"
#include "flight/celestial.h"
#include "flight/planets_view.h"
#include "flight/keyboard.h"
#include "flight/cockpit_hud.h"
#include "flight/vimana_flight.h"
#include "galaxy/game_clock.h"
#include "galaxy/map_stamps.h"
#include "galaxy/orbits.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"
#include "platform/platform.h"

uint8_t star_globe_away = 0;
int16_t space_fade_level = 64;
uint8_t space_palette_copy[768];
std::array<int32_t, 3> space_high_colour = {0, 0, 0};
std::array<int32_t, 3> space_mid_colour = {0, 0, 0};
// Set after the current colours have matched their targets for one call, which writes the palette
// a last time; later calls skip the writes until a target changes.
uint8_t space_palette_settled = 0;
int16_t nearstar_rotation = 0;

// Indexed by star_class_index; row 9 is never read, because that class draws its middle colour
// from the star's identity.
const std::array<std::array<uint8_t, 3>, 12> space_mid_colour_by_class = {{
    {64, 54, 28},
    {36, 50, 64},
    {24, 32, 48},
    {64, 24, 12},
    {64, 40, 32},
    {28, 20, 12},
    {32, 32, 32},
    {32, 44, 64},
    {64, 60, 32},
    {0, 0, 0}, // drawn from the star's identity
    {32, 26, 22},
    {36, 48, 64},
}};

namespace {

constexpr int16_t STAR_CLASS_DARK_DWARF = 5;
constexpr int16_t STAR_CLASS_GREY_GIANT = 6;
constexpr int16_t STAR_CLASS_MULTIPLE = 8;
constexpr int16_t STAR_CLASS_GAS_CLOUDS = 9;
constexpr int16_t STAR_CLASS_RUNAWAY = 10;
constexpr int16_t STAR_CLASS_PULSAR = 11;
constexpr uint8_t LOCAL_MARKER_COLOUR = 126;

// The first byte of row 9, so clears, blurs and tints leave the HUD band above untouched.
uint8_t* space_view_start() { return frame_buffer + SPACE_VIEW_FIRST_BYTE; }

double distance_to(double x, double y, double z)
{
    double dx = stardrifter_x - x, dy = stardrifter_y - y, dz = stardrifter_z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void draw_companion_stars()
{
    // Clamped so that a planet count out of range cannot index past the body arrays.
    const int16_t planets = std::clamp<int16_t>(nearstar_planet_count, 0, MAX_BODIES);
    for (int16_t i = 0; i < planets; ++i) {
        if (body_type[i] != PLANET_TYPE_COMPANION_STAR)
            continue;
        body_position(i);
        const double s = body_distance[i];
        const double r = body_radius[i];
        // Seeded from the companion's index and the system position, so each companion keeps the
        // same glow spread from frame to frame.
        fast_srand(trunc_to<uint32_t>(i + nearstar_x));
        const double spread = fast_random_unit();
        draw_glow(frame_buffer, body_pos_x, body_pos_y, body_pos_z, static_cast<float>(3 * r),
                  static_cast<float>(0.15 - 0.3 * spread));
        // Flares only between 5 and 1000 radii. Example: r 2 and s 100 give a flare size of
        // 10*2/100 = 0.2, shrinking as the ship moves away.
        if (5 * r < s && s < 1000 * r)
            draw_flare(stardrifter_x, stardrifter_y, stardrifter_z, body_pos_x, body_pos_y, body_pos_z, 10 * r / s,
                       trunc_to<uint16_t>(1 + 0.001 * s), 1, 0, 3, 0);
    }
}

bool nearstar_flares()
{
    if (nearstar_class == STAR_CLASS_DARK_DWARF || nearstar_class == STAR_CLASS_GREY_GIANT ||
        nearstar_class == STAR_CLASS_RUNAWAY)
        return false;
    // The pulsar flashes during a quarter of each turn.
    return !(nearstar_class == STAR_CLASS_PULSAR && nearstar_rotation >= 90);
}

// With a variation, the stored turn advances by it, wrapped to 0..359. Without one, the turn
// follows the clock, one degree per 360 ticks, and nearstar_rotation is left unchanged.
int16_t next_globe_rotation()
{
    if (nearstar_variation != 0) {
        nearstar_rotation = narrow<int16_t>((static_cast<int32_t>(nearstar_rotation) + nearstar_variation) % 360);
        return nearstar_rotation;
    }
    return narrow<int16_t>((clock_ticks() / 360) % 360);
}

} // namespace

void draw_space_scene()
{
    const double R = nearstar_radius;
    // The added 1 keeps d above zero, so the ratios d / R below never start from zero distance.
    const double d = distance_to(nearstar_x, nearstar_y, nearstar_z) + 1;

    if (!vimana_active)
        clear_frame(space_view_start(), 0);
    else
        darken_frame(frame_buffer, SPACE_VIEW_FIRST_PARAGRAPH, 8);
    camera_from_stardrifter();

    // The floor under the globe's map colours: the nearer, the brighter.
    fast_srand(trunc_to<uint32_t>(nearstar_z));
    // Seeded from the star's z, so each star keeps the same floor k from frame to frame.
    const double k = fast_random(31) + 29;
    // Example: at 3 radii v = 36, raised to k when k is larger; from about 5.25 radii on, v
    // reaches the cap of 63.
    double v = 12 * d / R;
    if (v < k)
        v = k;
    if (v > 63)
        v = 63;

    if (d < 100 * R)
        draw_glow(frame_buffer, nearstar_x, nearstar_y, nearstar_z, static_cast<float>(3 * R), 0.3f);
    draw_companion_stars();
    // The lower flare bound of 5 radii never limits here, because this branch already requires
    // more than 6 radii.
    if (d > 6 * R) {
        if (nearstar_flares() && 5 * R < d && d < 1000 * R)
            draw_flare(stardrifter_x, stardrifter_y, stardrifter_z, nearstar_x, nearstar_y, nearstar_z, 10 * R / d,
                       trunc_to<uint16_t>(1 + 0.001 * d), 1, 0, 3, 0);
        blur_frame(space_view_start());
    }
    tint_frame(space_view_start(), 0x40);

    // Close enough for a globe. The return skips the far star point and leaves star_globe_away
    // clear, so the surface animation keeps running.
    if (d < 8 * R) {
        if (star_globe_away) {
            star_globe_away = 0;
            generate_star_surface_map();
        }
        globe_atmosphere_rim = 0;
        const int16_t rotation = next_globe_rotation();
        draw_globe(rotation, frame_buffer, aux_map, support_data, GLOBE_POINT_LIST_SIZE, nearstar_x, nearstar_y,
                   nearstar_z, nearstar_radius, 0x40, trunc_to<uint8_t>(v));
        return;
    }
    star_globe_away = 1;
    if (100 * R < d && d < 1550 * R) {
        // Brightness rises as the ship nears. Example: at 200 radii, (1600 - 200) / 100 = 14 gives
        // colour 62; at 1500 radii it gives 49.
        const uint8_t c = narrow<uint8_t>(48 + std::max<int64_t>(0, trunc_i64((1600 * R - d) / (100 * R))));
        for (int i = 0; i < 3; ++i)
            draw_star_point(nearstar_x, nearstar_y, nearstar_z, 0, c);
    }
}

void filter_space_view()
{
    if (antialiasing) {
        // Two rows fewer: the shift reads two rows below what it writes.
        frame_dwords = narrow<uint16_t>(frame_dwords - 240);
        // Applied twice for a stronger smoothing. frame_dwords is restored afterwards, so later
        // copies cover the full count again.
        smooth_shift_up(frame_buffer, 200);
        smooth_shift_up(frame_buffer, 200);
        frame_dwords = narrow<uint16_t>(frame_dwords + 240);
    }
    if (light_scaling)
        tint_frame(space_view_start(), 0x00);
    if (advanced_light_scaling)
        tint_frame(space_view_start(), 0x40);
    camera_from_stardrifter();
    draw_starfield(STARFIELD_RANGE_SPACE);
}

void draw_space_markers(double remote_distance)
{
    // The cross shows while the target is not yet reached, or while a pick is pending.
    if (local_target != -1 && (local_target_reached == 0 || local_pick_pending)) {
        body_position(local_target);
        if (draw_star_point(body_pos_x, body_pos_y, body_pos_z, 0, 1)) {
            // A cross with an empty centre, two rows above the point.
            const int32_t p = static_cast<int32_t>(star_point_offset) - 640;
            // Arms run from 4 to 7 pixels out, so the three pixels nearest the point on each side
            // stay clear.
            for (int32_t t = 4; t <= 7; ++t) {
                frame_buffer[p - t] = LOCAL_MARKER_COLOUR;
                frame_buffer[p + t] = LOCAL_MARKER_COLOUR;
                frame_buffer[p - t * FRAME_WIDTH] = LOCAL_MARKER_COLOUR;
                frame_buffer[p + t * FRAME_WIDTH] = LOCAL_MARKER_COLOUR;
            }
        }
    }
    // The remote target is bracketed only while a pick is pending or it is farther than 10000.
    if (remote_pick_pending || remote_distance > 10000)
        draw_target_bracket(remote_target_x, remote_target_y, remote_target_z);
    if (centre_pointer)
        draw_centre_pointer();
    if (x_axis_pointer)
        draw_x_axis_pointer();
    if (y_axis_pointer)
        draw_y_axis_pointer();
    if (z_axis_pointer)
        draw_z_axis_pointer();
}

void update_space_palette()
{
    std::array<int32_t, 3> high = SPACE_FAR_HIGH_COLOUR;
    std::array<int32_t, 3> mid = SPACE_FAR_MID_COLOUR;
    // Beyond 1000 radii the far default colours stay the targets.
    if (nearstar_distance < 1000 * static_cast<double>(nearstar_radius)) {
        uint16_t k = star_class_index(nearstar_class);
        std::array<uint8_t, 3> bright = nearstar_rgb;
        if (k == STAR_CLASS_MULTIPLE) {
            // A possible multiple system shows the colours of another class,
            // always the same one for the same star.
            fast_srand(trunc_to<uint32_t>(nearstar_identity));
            const uint32_t seed = fast_random(0x7FFF);
            library_srand(narrow<uint16_t>(seed));
            k = narrow<uint16_t>(random_below(12));
            bright = star_rgb_by_class[k];
        }
        if (k == STAR_CLASS_GAS_CLOUDS) {
            fast_srand(trunc_to<uint32_t>(nearstar_identity));
            const uint32_t red = fast_random(31);
            const uint32_t green = fast_random(31);
            const uint32_t blue = fast_random(31);
            mid = {static_cast<int32_t>(32 + red), static_cast<int32_t>(32 + green), static_cast<int32_t>(16 + blue)};
        } else {
            const auto& m = space_mid_colour_by_class[k];
            mid = {m[0], m[1], m[2]};
        }
        high = {bright[0], bright[1], bright[2]};
        // Far from the star the colours wash out to grey 44.
        double f = 6.4 * nearstar_distance / nearstar_radius;
        if (f > 44)
            f = 44;
        for (int c = 0; c < 3; ++c) {
            if (high[c] < f)
                high[c] = trunc_to<int32_t>(f);
            if (mid[c] < f)
                mid[c] = trunc_to<int32_t>(f);
        }
    }

    // Reaching the targets still allows one more palette write, which marks the state as settled;
    // later calls return early until a target moves.
    if (high == space_high_colour && mid == space_mid_colour) {
        if (space_palette_settled)
            return;
        space_palette_settled = 1;
    } else {
        space_palette_settled = 0;
    }
    for (int c = 0; c < 3; ++c) {
        // Each channel moves at most one unit per call toward its target, so the colours change
        // gradually.
        space_high_colour[c] += (high[c] > space_high_colour[c]) - (high[c] < space_high_colour[c]);
        space_mid_colour[c] += (mid[c] > space_mid_colour[c]) - (mid[c] < space_mid_colour[c]);
    }
    const auto& m = space_mid_colour;
    const auto& h = space_high_colour;
    // Entries 64..87 ramp from black to the middle colour, 88..103 from middle to high, and
    // 104..127 from high to a fixed pale blue. The final call then sends entries 64..127 to the
    // screen.
    palette_ramp(palette_shadow, 64, 24, 0, 0, 0, static_cast<float>(m[0]), static_cast<float>(m[1]),
                 static_cast<float>(m[2]));
    palette_ramp(palette_shadow, 88, 16, static_cast<float>(m[0]), static_cast<float>(m[1]),
                 static_cast<float>(m[2]), static_cast<float>(h[0]), static_cast<float>(h[1]),
                 static_cast<float>(h[2]));
    palette_ramp(palette_shadow, 104, 24, static_cast<float>(h[0]), static_cast<float>(h[1]),
                 static_cast<float>(h[2]), 64, 70, 76);
    set_palette_range(palette_shadow + 3 * 64, 64, 64, 63, 63, 63);
}

void animate_star_surface()
{
    // Each byte cycles through its intensities and keeps its top bits.
    for (int32_t i = 0; i < MAP_CELLS; ++i) {
        const uint8_t b = aux_map[i];
        // Example: 0x7F becomes 0x40, because the low bits wrap from 63 to 0 while the top bits
        // 0x40 stay.
        aux_map[i] = narrow<uint8_t>(((b + 1) & 63) + (b & 0xC0));
    }
}

void present_space_frame()
{
    // The copy needs the full frame count; the view count is restored afterwards for the next
    // frame's drawing.
    frame_dwords = FRAME_DWORDS_FULL;
    // 13 is what the return from a surface leaves: present at once.
    if (screen_hold == 13)
        screen_hold = 0;
    // A hold of 1..9 counts down one frame at a time without presenting. Other non-zero values,
    // except 13, hold the screen as it is.
    if (screen_hold == 0) {
        copy_frame(video_memory, frame_buffer);
    } else if (screen_hold > 0 && screen_hold < 10) {
        --screen_hold;
    }
    frame_dwords = FRAME_DWORDS_VIEW;

    // Sixteen steps from level 1 to 61, each waiting one tick; the fade then ends at 65.
    if (space_fade_level == 1) {
        for (int32_t level = 1; level <= 63; level += 4) {
            const uint8_t factor = narrow<uint8_t>(level);
            set_palette_range(space_palette_copy, 0, 256, factor, factor, factor);
            plat_wait_tick_after(plat_tick_count());
        }
        space_fade_level = 65;
    }
    // Checked after the fade, so a fade requested this frame starts at the next presentation.
    if (space_fade_level == 0)
        space_fade_level = 1;

    update_space_palette();
    if (!star_globe_away)
        animate_star_surface();
}
