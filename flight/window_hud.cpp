/*
 * Draws the read-outs over the space view. The window HUD and the range box are made of 3D
 * letters, drawn one at a time through window_hud_draw_char. Each letter lands at the current
 * camera position, and the code moves that position between letters, so every caller first sets
 * the camera with put_camera or the camera globals. The data window is flat small text in a panel
 * whose width grows or shrinks by data_window_step on each call. Its pages share the text_line
 * buffer and the per-call character limit data_text_limit. Range names are rebuilt from the
 * star-label file only when range_list_changed is set.
 */
#include "flight/window_hud.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/game_files.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "flight/cockpit_hud.h"
#include "flight/cockpit_readings.h"
#include "flight/console.h"
#include "flight/main_loop.h"
#include "flight/onboard_display.h"
#include "flight/planets_view.h"
#include "flight/space_view.h"
#include "flight/target_labels.h"
#include "galaxy/orbits.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"

const char* const PLANET_TYPE_NAMES[11] = {
    "INTERNALLY HOT", "CRATERIZED NO ATMOSPHERE", "THICK ATMOSPHERE", "FELISIAN",
    "CREASED NO ATMOSPHERE", "THIN ATMOSPHERE", "LARGE NOT CONSISTENT", "ICY",
    "QUARTZ", "SUBSTELLAR OBJECT", "COMPANION STAR"};
std::array<std::array<char, PLANET_TYPE_NAME_BYTES>, 11> planet_type_name_copy;

uint8_t targets_list_shown;
char range_name_text[RANGE_NAME_SLOTS][RANGE_NAME_BYTES];
int16_t range_name_count;

int16_t data_window_size;
int16_t data_window_step;

window_hud_char_drawer window_hud_draw_char = draw_3d_char;

namespace {

constexpr int32_t LABEL_CHARACTERS = 24;
constexpr float HUD_LINE_Z = -750;
constexpr float HUD_LETTER_X = -6, HUD_LETTER_Y = -15;
constexpr uint8_t HUD_BRIGHT = 127, HUD_MID = 120, HUD_DIM = 112, HUD_UNIT_DYAMS = 105;

// ---- Window HUD ----

void put_camera(float x, float y, float z)
{
    camera_x = x;
    camera_y = y;
    camera_z = z;
}

// Pulses the cursor: frame_tick_mark % 32 runs 0..31, so the colour steps from 127 down to 65 and
// jumps back. At tick 10 it is 107.
uint8_t cursor_colour() { return narrow<uint8_t>(HUD_BRIGHT - 2 * (frame_tick_mark % 32)); }

// A line of letters running left to right from the camera's place; the
// character at cursor (when typing) first gets an underscore.
void draw_letters(const char* text, int32_t count, float size, float advance, uint8_t colour, int32_t cursor = -1)
{
    // Each letter is drawn at the camera's place, then the camera moves by advance along x, so
    // camera_x ends up past the last letter. The underscore shares its letter's place and is drawn
    // with fade 0.
    for (int32_t k = 0; k < count; ++k) {
        if (k == cursor)
            window_hud_draw_char('_', HUD_LETTER_X, HUD_LETTER_Y, size, cursor_colour(), 0);
        window_hud_draw_char(static_cast<uint8_t>(text[k]), HUD_LETTER_X, HUD_LETTER_Y, size, colour, 1);
        camera_x -= advance;
    }
}

void draw_text_letters(const char* text, float size, float advance, uint8_t colour)
{
    draw_letters(text, static_cast<int32_t>(std::strlen(text)), size, advance, colour);
}

// A distance with its unit behind one blank.
void draw_distance_line(float y, double value, uint8_t colour, const char* unit, uint8_t unit_colour)
{
    char text[TEXT_LINE_BYTES];
    // Two decimals, e.g. 3.14159 gives "3.14"; snprintf keeps the text within the buffer.
    std::snprintf(text, sizeof text, "%01.2f", value);
    put_camera(450, y, HUD_LINE_Z);
    draw_text_letters(text, 5, 40, colour);
    // One letter's advance of blank between number and unit, since draw_text_letters left camera_x
    // just past the number.
    camera_x -= 40;
    draw_text_letters(unit, 5, 40, unit_colour);
}

void draw_remote_lines()
{
    // Shown while a remote pick is pending or any target kind is set, including the direct parsis
    // kind -1.
    if (!remote_pick_pending && remote_target_kind == 0)
        return;
    put_camera(450, 250, HUD_LINE_Z);
    // All 24 label characters are drawn, blanks included. The cursor is passed only while the star
    // label is being typed.
    draw_letters(remote_label_text.data(), LABEL_CHARACTERS, 5, 40, HUD_BRIGHT, star_label_input ? star_label_cursor : -1);
    const double d = stardrifter_distance_to(remote_target_x, remote_target_y, remote_target_z);
    draw_distance_line(-180, light_year_scale(d), HUD_BRIGHT, "L.Y.", HUD_DIM);
}

void draw_local_lines()
{
    if (local_target == -1)
        return;
    update_local_label();
    put_camera(450, 180, HUD_LINE_Z);
    draw_letters(local_label_text.data(), LABEL_CHARACTERS, 5, 40, HUD_DIM, body_label_input ? body_label_cursor : -1);
    // body_position fills body_pos_x/y/z, so it must run before the distance is measured from
    // them.
    body_position(local_target);
    const double d = stardrifter_distance_to(body_pos_x, body_pos_y, body_pos_z);
    // The distance is scaled by 0.01 for the DYAMS read-out, e.g. 2500 shows as 25.00.
    draw_distance_line(-250, 0.01 * d, HUD_MID, "DYAMS", HUD_UNIT_DYAMS);
}

void draw_boot_banner()
{
    // Blinks: drawn only while the countdown is nonzero and its last decimal digit is 0..4, e.g.
    // shown at 23 and hidden at 27.
    if (onboard_countdown == 0 || onboard_countdown % 10 >= 5)
        return;
    put_camera(300, 0, HUD_LINE_Z);
    draw_text_letters("SYSTEM RESET", 8, 60, HUD_BRIGHT);
}

// From the last letter back, so the text ends at a fixed right edge.
void draw_status_text()
{
    // Starts at a fixed x and steps camera_x up by 45 per letter, walking the text from its end.
    // strnlen keeps the length within the array even with no terminator.
    put_camera(-512, -275, HUD_LINE_Z);
    const size_t length = strnlen(status_line_long, sizeof status_line_long);
    for (size_t k = length; k-- > 0;) {
        window_hud_draw_char(static_cast<uint8_t>(status_line_long[k]), HUD_LETTER_X, HUD_LETTER_Y, 6, HUD_MID, 1);
        camera_x += 45;
    }
}

// ---- Targets in range ----

void run_range_scan()
{
    // While a scan runs, each call sets the status line and runs the next part of the collection.
    if (range_scan_active) {
        set_status_line("SCANNING..", 100);
        collect_targets_in_range();
    }
    // range_scan_ended is cleared when read, so the closing message is set once per scan.
    if (range_scan_ended) {
        range_scan_ended = 0;
        set_status_line(range_target_count > 0 ? "DONE!" : "NO TARGETS", 100);
    }
}

// The label of the star record at offset r; false when it cannot be read.
bool read_star_label(int32_t r, char* label)
{
    // The file is opened for each label and closed on every path after a successful open. A failed
    // seek or a short read gives false.
    FILE* file = game_file_open(STAR_LABELS_FILE);
    if (!file)
        return false;
    const bool ok = std::fseek(file, static_cast<long>(r) + STAR_LABEL_TEXT, SEEK_SET) == 0 &&
                    std::fread(label, 1, LABEL_LENGTH, file) == LABEL_LENGTH;
    std::fclose(file);
    return ok;
}

void rebuild_range_names()
{
    range_name_count = 0;
    // Reads from range_list_top (negatives count as 0) up to the stored count, capped at
    // TARGETS_IN_RANGE_MAX, stopping once three names are found.
    const int16_t last = std::min<int16_t>(range_target_count, TARGETS_IN_RANGE_MAX);
    for (int16_t i = std::max<int16_t>(range_list_top, 0); i < last && range_name_count < RANGE_NAMES_SHOWN; ++i) {
        const int32_t r = star_labels_find_star(range_target_cell_x[i], range_target_cell_y[i], range_target_cell_z[i]);
        char label[LABEL_LENGTH];
        // Stars with no label record or an unreadable label are skipped, so the next found name
        // takes their slot.
        if (r < 0 || !read_star_label(r, label))
            continue;
        char* slot = range_name_text[range_name_count];
        std::memcpy(slot, label, LABEL_LENGTH);
        // A blank after the label; this relies on LABEL_LENGTH being below RANGE_NAME_BYTES.
        slot[LABEL_LENGTH] = ' ';
        ++range_name_count;
    }
    // Cleared so that the file is read again only when the list next changes.
    range_list_changed = 0;
}

void draw_range_box()
{
    put_camera(175, 40, -500);
    draw_3d_frame(225, 48, 285, 96, 2, 90);
    const int16_t names = std::clamp<int16_t>(range_name_count, 0, RANGE_NAMES_SHOWN);
    for (int16_t k = 0; k < names; ++k) {
        // Rows are 55 apart: 48, -7 and -62 for the three names. The row at range_list_row gets a
        // highlight frame before its letters.
        camera_y = static_cast<float>(48 - 55 * k);
        camera_x = 210;
        if (k == range_list_row)
            draw_3d_frame(261, 0, 277, 30, 1, 120);
        // Every byte of the slot is drawn, since names carry no terminator.
        for (int32_t c = 0; c < RANGE_NAME_BYTES; ++c) {
            window_hud_draw_char(static_cast<uint8_t>(range_name_text[k][c]), -5, -10, 3.5f, 174, 1);
            camera_x -= 23;
        }
    }
}

// ---- Data window ----

constexpr int16_t DATA_TEXT_X = 14;
constexpr uint8_t DATA_TEXT_COLOUR = 191;

// Set by draw_data_windows from the window width before any page is drawn, and passed to every row
// as its limit.
int16_t data_text_limit;

void data_text(int16_t y, const char* text)
{
    draw_small_text_in_row(DATA_TEXT_X, y, data_text_limit, text, DATA_TEXT_COLOUR);
}

// Prints into text_line (bounded) and draws it.
template <typename... A>
void data_printf(int16_t y, const char* format, A... args)
{
    // text_line is shared by all page printing, so its contents last only until the next
    // data_printf or data_field.
    std::snprintf(text_line, TEXT_LINE_BYTES, format, args...);
    data_text(y, text_line);
}

// A number printed into text_line, fitted to its field and followed by its
// unit.
template <typename A>
void data_field(int16_t y, const char* format, A value, int16_t start, int16_t end, const char* unit = "")
{
    std::snprintf(text_line, TEXT_LINE_BYTES, format, value);
    // fit_number_field works on text_line between columns start and end, so the length is measured
    // afresh. The unit is then appended, still within TEXT_LINE_BYTES.
    fit_number_field(start, end);
    const size_t used = std::strlen(text_line);
    std::snprintf(text_line + used, TEXT_LINE_BYTES - used, "%s", unit);
    data_text(y, text_line);
}

void draw_label_text(int16_t y, const char* label)
{
    char text[LABEL_CHARACTERS + 1];
    // Labels are fixed 24-character fields without a terminator, so one is added to a local copy.
    std::memcpy(text, label, LABEL_CHARACTERS);
    text[LABEL_CHARACTERS] = 0;
    data_text(y, text);
}

void draw_star_mass_block(float radius, float mass)
{
    // Two strings share a row: blanks push RADIUS: to the right, and the next draw puts PRIMARY
    // MASS: at the left of the same row.
    data_text(97, "                 RADIUS:");
    data_text(97, "PRIMARY MASS:");
    data_field(103, "                %1.4f", static_cast<double>(radius), 16, 24);
    data_field(103, "%1.8f", static_cast<double>(mass), 0, 8, " BAL M");
    data_text(109, "              CENTIDYAMS");
}

void draw_temperature_triple(int16_t y, double t)
{
    // t is in Celsius and the other two scales are derived from it. At zero decimals, t = 20 gives
    // 293, 20 and 68.
    data_printf(y, "%1.0f@K&%1.0f@C&%1.0f@F", t + 273.15, t, t * 1.8 + 32);
}

void draw_remote_target_window()
{
    // Kind 0 means no target and -1 a direct parsis target; neither has star figures.
    if (remote_target_kind == 0) {
        data_text(87, "REMOTE TARGET NOT SET");
        return;
    }
    if (remote_target_kind == -1) {
        data_text(87, "DIRECT PARSIS TARGET");
        return;
    }
    const float mass = star_mass(remote_star_class, remote_star_radius, remote_target_x);
    const float t = star_surface_temperature(remote_star_class, remote_star_radius, mass);
    draw_label_text(87, remote_label_text.data());
    draw_star_mass_block(remote_star_radius, mass);
    data_text(116, "SURFACE TEMPERATURE:");
    draw_temperature_triple(122, t);
    const int16_t bodies = estimate_major_bodies(remote_target_x, remote_target_y, remote_target_z);
    data_printf(129, "MAJOR BODIES: %d EST.", static_cast<int>(bodies));
}

void format_rotation_text(char* out, size_t size, int16_t body)
{
    const int16_t count = std::clamp<int16_t>(nearstar_body_count, 0, MAX_BODIES);
    // Rotation is shown only for the body last in body_draw_order. The count is clamped so it
    // cannot index outside the array.
    const bool nearest = count > 0 && body_draw_order[count - 1] == static_cast<uint16_t>(body);
    if (!nearest) {
        std::snprintf(out, size, "TOO FAR TO ESTIMATE");
        return;
    }
    if (body_rotation_period[body] > 0) {
        // The period times 360 is split into three triads, e.g. 1000 gives 360000, shown as
        // 000:360:000.
        const int32_t v = body_rotation_period[body] * 360;
        std::snprintf(out, size, "TRIADS %03" PRId32 ":%03" PRId32 ":%03" PRId32, v / 1000000, (v / 1000) % 1000,
                      v % 1000);
        return;
    }
    // With no period yet, the text depends on whether the approach is fine or the target has been
    // reached.
    std::snprintf(out, size, (fine_approach || local_target_reached) ? "COMPUTING..." : "TOO FAR TO ESTIMATE");
}

void draw_local_target_window()
{
    if (local_target < 0 || local_target >= MAX_BODIES) {
        // Replaces the width-derived limit with 21 for this message.
        data_text_limit = 21;
        data_text(87, "LOCAL TARGET NOT SET");
        return;
    }
    const int16_t body = local_target;
    char text[TEXT_LINE_BYTES];
    draw_label_text(87, local_label_text.data());
    // Formatted before the branch, because both the companion-star page and the planet page show
    // it.
    format_revolution_text(text, sizeof text, orbital_period(body));
    if (body_type[body] == PLANET_TYPE_COMPANION_STAR) {
        const float radius = static_cast<float>(body_radius[body]);
        // A companion star uses star class 8, with its orbit radius where the remote page passes
        // the target's x.
        const float mass = star_mass(8, radius, body_orbit_radius[body]);
        const float t = star_surface_temperature(8, radius, mass);
        draw_star_mass_block(radius, mass);
        data_text(111, "SURF TEMP:");
        draw_temperature_triple(117, t);
        data_text(123, "PERIOD OF REVOLUTION:");
        data_text(129, text);
        return;
    }
    data_text(97, "PERIOD OF ROTATION:");
    char rotation[TEXT_LINE_BYTES];
    format_rotation_text(rotation, sizeof rotation, body);
    data_text(103, rotation);
    data_text(110, "PERIOD OF REVOLUTION:");
    data_text(116, text);
    const int8_t type = body_type[body];
    // Types outside 0..PLANET_TYPE_COUNT-1 show no name.
    const char* name = type >= 0 && type < PLANET_TYPE_COUNT ? planet_type_name_copy[type].data() : "";
    // The type name is padded right by 11 blanks, and RADIUS: is then drawn at the left of the
    // same row.
    data_printf(123, "           %s", name);
    data_text(123, "RADIUS:");
    data_field(129, "%1.4f", body_radius[body], 16, 24, " CENTIDYAMS");
}

int32_t lithium_estimate()
{
    // Seeded from the star's identity, so the same star gives the same draw on every call. Only
    // classes 5 and 6 draw; their estimate is at least 1, and other classes get 0. E.g. class 5 at
    // distance 100 with a draw of 30 gives 30 - 100/5 = 10.
    library_srand(trunc_to<uint16_t>(nearstar_identity));
    int32_t estimate = 0;
    const uint16_t star_class = nearstar_class;
    if (star_class == 5 || star_class == 6) {
        const double divisor = star_class == 5 ? 5 : 25;
        const int16_t draw = random_below(50);
        estimate = trunc_to<int32_t>(draw - nearstar_distance / divisor);
        estimate = std::max(estimate, 1);
    }
    return estimate;
}

// Continues the library sequence that the lithium estimate seeded.
double radiation_estimate()
{
    // Must follow lithium_estimate, which leaves the library generator seeded from the star. The
    // base then scales by the unlit fraction and inversely with distance.
    const int16_t first = random_below(10);
    const int16_t second = random_below(10);
    double r = 50 + first - second;
    r = r * (1 - star_eclipse_fraction) * 100 / nearstar_distance;
    constexpr double factor_by_class[11] = {1, 5, 18, 0.5, 10, 0.1, 0.01, 25, 1.5, 3, 0.25};
    const uint16_t star_class = nearstar_class;
    // Classes 0..10 take a factor from the table, class 11 depends on nearstar_rotation, and
    // classes above 11 keep r unscaled.
    if (star_class < 11)
        r *= factor_by_class[star_class];
    else if (star_class == 11)
        r *= nearstar_rotation < 90 ? random_below(50) + 75 : 50;
    // Reseeded from game_time, so the final jitter changes only as game_time does. E.g. up 30 and
    // down 10 scale r by 1.02.
    library_srand(trunc_to<uint16_t>(game_time));
    const int16_t up = random_below(100);
    const int16_t down = random_below(100);
    return r * (1 + 0.001 * up - 0.001 * down);
}

void draw_environment_window()
{
    double t = planet_temperature(nearstar_distance);
    // Below -269 Celsius, a random value offset from -269 is shown instead.
    if (t < -269)
        t = fast_random_unit() - 269;
    data_text(87, "EXTERNAL ENVIRONMENT");
    data_text(97, "                     SUN");
    // Rows 97..109 each hold two separately drawn fields: temperatures on the left and the sun's
    // distance in DYAMS on the right.
    data_field(97, "TEMP. %1.2f", t + 273.15, 6, 13, "@K");
    data_field(103, "                %1.2f", nearstar_distance / 100, 16, 24);
    data_field(103, "      %1.2f", t, 6, 13, "@C");
    data_text(109, "                   DYAMS");
    data_field(109, "      %1.2f", t * 1.8 + 32, 6, 13, "@F");
    // Taken before the radiation estimate, whose draws continue the sequence this call seeds.
    const int32_t lithium_mtpd = lithium_estimate();
    data_printf(119, "LI+ IONS: %" PRId32 " MTPD EST.", lithium_mtpd);
    data_printf(126, "RADIATION: %1.1f KR", radiation_estimate());
}

void draw_speed_window()
{
    data_text(87, "SPEED INFO");
    data_field(103, "%1.4f", speed_dyams / 100, 0, 16, " DYAMS/S");
    data_field(109, "%1.4f", speed_km / 1000, 0, 19, " KM/S");
    data_field(115, "%1.4f", speed_c, 0, 20, " * C");
    data_text(121, "1C IS THE SPEED OF LIGHT");
    // The number is padded right by 11 blanks, and the label drawn after it covers the left of the
    // row.
    data_field(127, "           %1.4f", speed_warp, 11, 24);
    data_text(127, "(TOS) WARP ");
}

} // namespace

void format_revolution_text(char* out, size_t size, float p)
{
    const int64_t e = trunc_i64(static_cast<double>(p) * 1e-9);
    const int64_t a = trunc_i64(static_cast<double>(p) * 1e-6) % 1000;
    const int64_t b = trunc_i64(static_cast<double>(p) * 0.001) % 1000;
    const int64_t c = trunc_i64(static_cast<double>(p)) % 1000;
    if (e < 2)
        std::snprintf(out, size, "%" PRId64 " EPOCS, %03" PRId64 ":%03" PRId64 ":%03" PRId64, e, a, b, c);
    else if (e < 2047)
        std::snprintf(out, size, "%" PRId64 " EPOCS, %03" PRId64 ":%03" PRId64 ":???", e, a, b);
    else
        std::snprintf(out, size, "%" PRId64 " EPOCS, %03" PRId64 ":???:???", e, a);
}

void draw_window_hud()
{
    // Pitch and yaw are zeroed and the trig refreshed, so the letters face straight on whatever
    // the view was.
    camera_pitch = 0;
    camera_yaw = 0;
    update_camera_trig();
    // Target lines and the reset banner appear only at panel -1 or on the roof; the status text
    // always appears.
    if (goes_panel == -1 || on_roof) {
        draw_remote_lines();
        draw_local_lines();
        draw_boot_banner();
    }
    draw_status_text();
}

void draw_targets_in_range()
{
    // The scan status runs even while the list is hidden.
    run_range_scan();
    if (!targets_list_shown)
        return;
    // Names are read from the file only after the list changes, not on every call.
    if (range_list_changed)
        rebuild_range_names();
    draw_range_box();
}

void draw_data_windows()
{
    if (data_window_size != 0) {
        const int16_t width = narrow<int16_t>(data_window_size + 1);
        fill_rect(frame, 11, 85, 0, 0, width, 9, 72);
        fill_rect(frame, 11, 95, 0, 0, width, 40, 112);
        // Characters per row come from the width, e.g. size 100 gives 24. Below size 8 no page
        // text is drawn.
        const int16_t n = narrow<int16_t>(data_window_size / 4 - 1);
        data_text_limit = n;
        if (n > 0) {
            // Pages 1, 2, 3 and 5 have text; any other page shows only the background.
            switch (data_window) {
            case 1:
                draw_remote_target_window();
                break;
            case 2:
                draw_local_target_window();
                break;
            case 3:
                draw_environment_window();
                break;
            case 5:
                draw_speed_window();
                break;
            default:
                break;
            }
        }
    }
    // The size moves after drawing, so each call draws the previous size. It stops at 100. Going
    // below 0 clamps it to 0 and clears data_window, e.g. 1 - 2 = -1 closes the window.
    int32_t size = data_window_size + data_window_step;
    size = std::min<int32_t>(size, DATA_WINDOW_FULL);
    if (size < 0) {
        size = 0;
        data_window = 0;
    }
    data_window_size = narrow<int16_t>(size);
}
