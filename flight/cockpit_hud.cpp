/*
 * Draws the cockpit HUD: brightness-tinted border bands and corner squares, a top line with epoch,
 * game time and either landing coordinates with a compass tape or menu shortcuts, and a bottom
 * line of life readings that glide toward their targets. Both text lines are built in the shared
 * text_line buffer with append_text and drawn with draw_small_text_in_row, so each line must be
 * drawn before the next one overwrites the buffer. Navigation markers project points relative to
 * the stardrifter through marker_offset and stamp small pixel glyphs into frame. draw_3d_frame
 * draws four polygon bars by shifting the camera, then restores it.
 */
#include "flight/cockpit_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/small_text.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "flight/keyboard.h"
#include "flight/onboard_display.h"
#include "galaxy/game_clock.h"

// Shown reading and its target; draw_bottom_line moves each shown value part of the way toward its
// target on every call.
float hud_gravity = 1, hud_gravity_target = 1;
float hud_temperature = 22, hud_temperature_target = 22;
float hud_pressure = 1, hud_pressure_target = 1;
float hud_pulse = 118, hud_pulse_target = 118;

// When 1, the corners take the alert colour; with hud_corner_blink zero the signal is cleared
// after a single draw.
uint8_t hud_corner_signal;
uint8_t hud_corner_blink;
// Flips every CORNER_BLINK_CALLS draws, counted in hud_corner_counter; while blinking, the corners
// are large only in phase 1.
uint8_t hud_corner_phase;
int16_t hud_corner_counter;

// Each character is 4 pixels, so N to N is 40 characters or 160 pixels per turn; the repeat lets a
// shown window start anywhere in the first turn.
const char compass_tape[COMPASS_TAPE_LENGTH + 1] =
    "N....a....W....a....S....a....E....a....N....a....W....a....S....a..";

namespace {

constexpr int16_t SMALL_GLYPH_ADVANCE = 4;
constexpr int16_t HUD_BAND_WIDTH = 10;
constexpr int32_t CORNER_BLINK_CALLS = 10;
constexpr int32_t MENU_LABEL_SHOWN = 10;
constexpr int32_t MENU_LABEL_BYTES = 27;

// Appends to text_line without ever passing its 80 characters.
void append_text(const char* text)
{
    const size_t used = std::strlen(text_line);
    // A full line is left as it is; otherwise snprintf cuts the text to the remaining room and
    // keeps the terminator.
    if (used >= TEXT_LINE_BYTES - 1)
        return;
    std::snprintf(text_line + used, TEXT_LINE_BYTES - used, "%s", text);
}

void draw_bands(uint8_t b, int16_t bar_y)
{
    // Four lines, 300 wide, on rows bar_y+9 down to bar_y+6, with colours b+54, b+57, b+60 and
    // b+63.
    for (int16_t i = 0; i < 4; ++i)
        fill_rect(frame, 10, narrow<int16_t>(bar_y + 9 - i), 0, 0, 300, 1, narrow<uint8_t>(b + 54 + 3 * i));
    // A 10-pixel border on all four sides, colour b+64 at the inner edge fading to b+55 at the
    // screen edge.
    for (int16_t i = 0; i < HUD_BAND_WIDTH; ++i) {
        const uint8_t colour = narrow<uint8_t>(b + 64 - i);
        fill_rect(frame, 0, narrow<int16_t>(9 - i), 0, 0, FRAME_WIDTH, 1, colour);
        fill_rect(frame, 0, narrow<int16_t>(190 + i), 0, 0, FRAME_WIDTH, 1, colour);
        fill_rect(frame, narrow<int16_t>(9 - i), 10, 0, 0, 1, 180, colour);
        fill_rect(frame, narrow<int16_t>(310 + i), 10, 0, 0, 1, 180, colour);
    }
}

void draw_corner_squares(uint8_t b)
{
    // Example: b=10 gives 94. An alert turns a tint of 111 or less into 127, and a brighter tint
    // into 96, so it always stands out.
    uint8_t c = narrow<uint8_t>(std::min(127, 3 * b + 64));
    const bool signal = hud_corner_signal == 1;
    if (signal) {
        c = c <= 111 ? 127 : 96;
        if (hud_corner_blink == 0)
            hud_corner_signal = 0;
    }
    hud_corner_counter = narrow<int16_t>(hud_corner_counter + 1);
    if (hud_corner_counter >= CORNER_BLINK_CALLS) {
        hud_corner_phase = hud_corner_phase ? 0 : 1;
        hud_corner_counter = 0;
    }
    const bool large = signal && (hud_corner_blink == 0 || hud_corner_phase == 1);
    struct corner {
        int16_t large_x, large_y, small_x, small_y;
    };
    constexpr corner corners[4] = {{9, 9, 9, 9}, {307, 9, 308, 9}, {9, 187, 9, 188}, {307, 187, 308, 188}};
    for (const corner& k : corners) {
        if (large)
            fill_rect(frame, k.large_x, k.large_y, 0, 0, 5, 5, c);
        else
            fill_rect(frame, k.small_x, k.small_y, 0, 0, 4, 4, c);
        // The blur runs at the small square's position whichever size was drawn.
        blur_disc(frame, k.small_x, k.small_y, 5, 1);
    }
}

void append_number(double value) { append_text(number_text(value)); }

// The heading as a place on the compass tape: whole pixels from the tape's
// start, 0..157.
int32_t compass_pixel(float yaw)
{
    // Example: yaw 90 gives a=90, then p=trunc(40-54)=-14, which wraps to 144.
    double a = 180.0 - static_cast<double>(yaw);
    if (a < 0)
        a += 360;
    if (a > 360)
        a -= 360;
    // A yaw from a damaged surface file can lie many turns away.
    if (!(a >= 0 && a <= 360)) {
        // Non-finite yaws fall back to heading pixel 0 rather than reaching the integer
        // conversion.
        a = std::isfinite(a) ? std::fmod(a, 360.0) : 0.0;
        if (a < 0)
            a += 360;
    }
    int32_t p = trunc_to<int32_t>(a * 160 / 360 - 54);
    if (p < 0)
        p += 158;
    return std::clamp<int32_t>(p, 0, (COMPASS_TAPE_LENGTH - COMPASS_TAPE_SHOWN) * 4 + 3);
}

void build_surface_part()
{
    append_text(" & SQC ");
    append_number(landing_longitude);
    append_text(".");
    append_number(landing_latitude);
    append_text(":");
    // Whole 16384-unit cells offset by 100: observer_x 1654784 is cell 101, shown as 1.
    append_number(std::floor(static_cast<double>(trunc_i64(observer_x)) / 16384) - 100);
    append_text(".");
    append_number(std::floor(static_cast<double>(trunc_i64(observer_z)) / 16384) - 100);
}

void draw_compass()
{
    fill_rect(frame, 254, 1, 0, 0, 5, 7, 64);
    // The pointer pixel below the marker box at column 256.
    frame[8 * FRAME_WIDTH + 256] = 127;
    const int32_t p = compass_pixel(observer_yaw);
    // p/4 picks the first character and p%4 shifts the text left by that many pixels; p=144 starts
    // at character 36 drawn at x=200.
    draw_small_text(narrow<int16_t>(200 - p % 4), 2, COMPASS_TAPE_SHOWN, compass_tape + p / 4, HUD_TEXT_COLOUR);
}

void build_menu_part()
{
    append_text(" & ");
    // Menu 4 shows the fixed top-level list instead of the item labels.
    if (active_menu == 4) {
        append_text("1\\FLIGHTCTR 2\\DEVICES 3\\PREFS 4\\SCREEN OFF 5\\EXTENDED");
        return;
    }
    char groups[64];
    size_t used = 0;
    for (int32_t n = 1; n <= 4; ++n) {
        if (n > 1)
            groups[used++] = ' ';
        // Groups are numbered 6 to 9; at most 51 bytes plus the terminator are used, inside the
        // 64-byte buffer.
        groups[used++] = narrow<char>('0' + 5 + n);
        groups[used++] = '\\';
        for (int32_t k = 0; k < MENU_LABEL_SHOWN; ++k) {
            const auto byte = static_cast<uint8_t>(menu_item_labels[(n - 1) * MENU_LABEL_BYTES + k]);
            // A label byte that is no letter would end or garble the line.
            groups[used++] = byte < 32 ? ' ' : static_cast<char>(byte);
        }
    }
    groups[used] = 0;
    append_text(groups);
    // Uppercases the whole line; the earlier parts are digits and symbols, so only the labels
    // change.
    for (char* c = text_line; *c; ++c)
        if (*c >= 'a' && *c <= 'z')
            *c = narrow<char>(*c - 32);
}

void draw_top_line(uint8_t on_surface)
{
    // Restarts text_line, discarding the previous line.
    std::snprintf(text_line, TEXT_LINE_BYTES, "EPOC %d & ", static_cast<int>(epoc));
    const int32_t t = trunc_to<int32_t>(game_time);
    // Example: t=12345678 reads 12.345.678.
    append_number(t / 1000000);
    append_text(".");
    append_number((t % 1000000) / 1000);
    append_text(".");
    append_number(t % 1000);
    if (on_surface) {
        build_surface_part();
        draw_compass();
    } else if (!(on_roof && roof_hud_hidden)) {
        build_menu_part();
    }
    draw_small_text_in_row(2, 2, 0, text_line, HUD_TEXT_COLOUR);
}

float glide(float shown, float target, double rate)
{
    // Closes the given fraction of the remaining gap: gravity from 1 toward 2 at 0.25 reads 1.25,
    // then 1.4375.
    return static_cast<float>(shown + (static_cast<double>(target) - shown) * rate);
}

void draw_bottom_line()
{
    hud_gravity = glide(hud_gravity, hud_gravity_target, 0.25);
    hud_temperature = glide(hud_temperature, hud_temperature_target, 0.05);
    hud_pressure = glide(hud_pressure, hud_pressure_target, 0.02);
    hud_pulse = glide(hud_pulse, hud_pulse_target, 0.01);
    double temperature = hud_temperature;
    const char* format = "GRAVITY %2.3f FG & TEMPERATURE %+3.1f@C & PRESSURE %2.3f ATM & PULSE %3.0f PPS";
    // Units 1 give Kelvin and 2 Fahrenheit; any other value stays Celsius. Example: 22 reads
    // 295.15 K or 71.6 F.
    if (temperature_units == 1) {
        temperature += 273.15;
        format = "GRAVITY %2.3f FG & TEMPERATURE %+3.1f@K & PRESSURE %2.3f ATM & PULSE %3.0f PPS";
    } else if (temperature_units == 2) {
        temperature = temperature * 1.8 + 32;
        format = "GRAVITY %2.3f FG & TEMPERATURE %+3.1f@F & PRESSURE %2.3f ATM & PULSE %3.0f PPS";
    }
    std::snprintf(text_line, TEXT_LINE_BYTES, format, static_cast<double>(hud_gravity), temperature,
                  static_cast<double>(hud_pressure), static_cast<double>(hud_pulse));
    draw_small_text_in_row(2, 192, 0, text_line, HUD_TEXT_COLOUR);
}

// The markers' projection: the point relative to the stardrifter, two rows
// above the projection centre (level with the starfield's stars). The frame
// offset of the marker's centre, or -1 when it is not drawn.
int32_t marker_offset(double dx, double dy, double dz)
{
    // Rotates by yaw, then by pitch, giving depth along the view and screen x and y before
    // division.
    const double x = dx * cam_cos_yaw_d + dz * cam_sin_yaw_d;
    const double z1 = dz * cam_cos_yaw - dx * cam_sin_yaw;
    const double depth = z1 * cam_cos_pitch + dy * cam_sin_pitch;
    const double y = dy * cam_cos_pitch_d - z1 * cam_sin_pitch_d;
    // The negated test also rejects NaN, besides points behind or within one unit of the viewer.
    if (!(depth > 1))
        return -1;
    const double sx = 158 + x / depth;
    const double sy = 98 + y / depth;
    // The 10-pixel margin is wider than any glyph's reach of 7, so stamped pixels stay inside
    // frame.
    if (!(sx > 10 && sx < 310 && sy > 10 && sy < 190))
        return -1;
    // The row is truncated before the multiply and the column afterwards.
    return trunc_to<int32_t>(320.0 * static_cast<double>(trunc_i64(sy)) + sx);
}

struct glyph_pixel {
    int8_t dx, dy;
};

template <size_t N>
void put_glyph(int32_t centre, const glyph_pixel (&pixels)[N], uint8_t colour)
{
    // -1 from marker_offset means the point is off screen or behind, so nothing is drawn.
    if (centre < 0)
        return;
    for (const glyph_pixel& p : pixels)
        frame[centre + p.dx + p.dy * FRAME_WIDTH] = colour;
}

template <size_t N>
void put_glyph_at_offset(double ox, double oy, double oz, const glyph_pixel (&pixels)[N])
{
    put_glyph(marker_offset(ox, oy, oz), pixels, NAV_POINTER_COLOUR);
}

} // namespace

void draw_small_text_in_row(int16_t x, int16_t y, int16_t limit, const char* text, uint8_t colour)
{
    // Rows past FRAME_HEIGHT-6 cannot hold a glyph's height.
    if (x < 0 || y < 0 || y > FRAME_HEIGHT - 6 || x >= FRAME_WIDTH)
        return;
    // A glyph that starts on the row is drawn whole: its last columns may
    // touch the start of the next row, as an 80-character line does.
    const int16_t fits = narrow<int16_t>((FRAME_WIDTH - 1 - x) / SMALL_GLYPH_ADVANCE + 1);
    const int16_t shown = limit > 0 ? std::min(limit, fits) : fits;
    draw_small_text(x, y, shown, text, colour);
}

void draw_hud(uint8_t on_surface, int16_t bar_y)
{
    // Bands first, so the corner squares and their blur lie over them and the text over both.
    draw_bands(brightness, bar_y);
    draw_corner_squares(brightness);
    draw_top_line(on_surface);
    draw_bottom_line();
}

void draw_3d_frame(float x, float y, float w, float h, float t, uint8_t colour)
{
    // Each bar is a flat quad at z=0 placed by moving the camera the opposite way; push and pop
    // must pair.
    push_fill_mode(4);
    const float saved_x = camera_x, saved_y = camera_y;
    {
        // Top and bottom bars centred at y-h and y+h, 2(w+t) long and 2t thick, covering the
        // corners.
        const float qx[4] = {-w - t, w + t, w + t, -w - t};
        const float qy[4] = {-t, -t, t, t};
        const float qz[4] = {0, 0, 0, 0};
        camera_x = saved_x - x;
        camera_y = saved_y - y - h;
        draw_polygon(qx, qy, qz, 4, colour);
        camera_y = saved_y - y + h;
        draw_polygon(qx, qy, qz, 4, colour);
    }
    {
        // Side bars centred at x-w and x+w, 2(h+t) tall.
        const float qx[4] = {-t, t, t, -t};
        const float qy[4] = {-h - t, -h - t, h + t, h + t};
        const float qz[4] = {0, 0, 0, 0};
        camera_y = saved_y - y;
        camera_x = saved_x - x - w;
        draw_polygon(qx, qy, qz, 4, colour);
        camera_x = saved_x - x + w;
        draw_polygon(qx, qy, qz, 4, colour);
    }
    // Restoring the camera keeps later drawing unaffected by the bar offsets.
    camera_x = saved_x;
    camera_y = saved_y;
    pop_fill_mode();
}

void draw_target_bracket(double x, double y, double z)
{
    static constexpr glyph_pixel bracket[16] = {
        {4, 4},   {5, 5},   {6, 6},   {7, 7},   {-4, 4},   {-5, 5},   {-6, 6},   {-7, 7},
        {4, -4},  {5, -5},  {6, -6},  {7, -7},  {-4, -4},  {-5, -5},  {-6, -6},  {-7, -7},
    };
    // The bracket's four diagonal arms start 4 pixels from the projected point, leaving it clear.
    put_glyph(marker_offset(x - stardrifter_x, y - stardrifter_y, z - stardrifter_z), bracket,
              TARGET_BRACKET_COLOUR);
}

void draw_centre_pointer()
{
    static constexpr glyph_pixel circled_dot[13] = {
        {0, 0}, {2, 0}, {-2, 0}, {-1, 2}, {0, 2}, {1, 2}, {-1, -2}, {0, -2}, {1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1},
    };
    static constexpr glyph_pixel plus[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // The galactic centre, then the way away from it: twice the ship's
    // position, seen from the ship.
    put_glyph_at_offset(-stardrifter_x, -stardrifter_y, -stardrifter_z, circled_dot);
    put_glyph_at_offset(stardrifter_x, stardrifter_y, stardrifter_z, plus);
}

void draw_z_axis_pointer()
{
    static constexpr glyph_pixel large_z[11] = {
        {0, 0}, {1, -1}, {-1, 1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2},
    };
    static constexpr glyph_pixel small_z[5] = {{0, 0}, {-1, -1}, {0, -1}, {0, 1}, {1, 1}};
    // The large glyph marks the positive end of the axis and the small glyph the negative end.
    put_glyph_at_offset(0, 0, NAV_POINTER_OFFSET, large_z);
    put_glyph_at_offset(0, 0, -NAV_POINTER_OFFSET, small_z);
}

void draw_x_axis_pointer()
{
    static constexpr glyph_pixel large_x[9] = {
        {0, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2},
    };
    static constexpr glyph_pixel small_x[5] = {{0, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    put_glyph_at_offset(NAV_POINTER_OFFSET, 0, 0, large_x);
    put_glyph_at_offset(-NAV_POINTER_OFFSET, 0, 0, small_x);
}

void draw_y_axis_pointer()
{
    static constexpr glyph_pixel large_y[7] = {{0, 0}, {-1, -1}, {-2, -2}, {1, -1}, {2, -2}, {0, 1}, {0, 2}};
    static constexpr glyph_pixel small_y[4] = {{0, 0}, {-1, -1}, {1, -1}, {0, 1}};
    // Upward is -y.
    put_glyph_at_offset(0, -NAV_POINTER_OFFSET, 0, large_y);
    put_glyph_at_offset(0, NAV_POINTER_OFFSET, 0, small_y);
}
