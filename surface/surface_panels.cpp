/*
 * Draws the panels laid over the surface view, choosing them in draw_surface_panels from the flags
 * of surface_visit. Every line of text is formatted into the shared text_line buffer and drawn at
 * once, so each helper overwrites what the one before it left there. The moviemaker panel looks
 * for its deck on disk only while movie_deck_state is 0, then keeps the answer: 1 for a new deck,
 * 2 for one that exists.
 */
#include "surface/surface_panels.h"

#include <cstdio>
#include <cstring>

#include "engine/frame.h"
#include "engine/game_files.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "flight/help_screen.h"
#include "flight/observer.h"
#include "flight/snapshot.h"
#include "galaxy/biomes.h"
#include "surface/surface_keys.h"
#include "surface/surface_state.h"
#include "surface/surface_weather.h"
#include "surface/terrain_renderer.h"

namespace {

constexpr uint8_t PANEL_COLOUR = 72;
constexpr uint8_t PANEL_TEXT_COLOUR = 191;
constexpr uint8_t PANEL_RULE_COLOUR = 90;
constexpr uint8_t WARNING_COLOUR = 85;
constexpr uint8_t RECORDING_COLOUR = 82;
// Each data line ends at this column.
constexpr int16_t DATA_COLUMNS = 34;

void box(int16_t x, int16_t y, int16_t x2, int16_t y2, uint8_t colour)
{
    fill_rect(frame, x, y, x2, y2, 0, 0, colour);
}

void text(int16_t x, int16_t y, const char* t) { draw_small_text(x, y, 0, t, PANEL_TEXT_COLOUR); }

// The value goes in by %2f with six decimals, so 12.5 becomes 12.500000, before fit_number_field
// works on the line with DATA_COLUMNS as both its bounds.
void data_line(int16_t y, const char* label, double value)
{
    std::snprintf(text_line, sizeof text_line, "%s%2f", label, value);
    fit_number_field(DATA_COLUMNS, DATA_COLUMNS);
    text(14, y, text_line);
}

// Right-aligns the terrain's name over the padded label: a 10-character name fills columns 24 to
// 33, over the label's trailing spaces, and a name over 34 characters keeps its first 34.
void terrain_line(uint8_t terrain_type)
{
    terrain_type_name(static_cast<int8_t>(terrain_type), 0);
    std::snprintf(text_line, sizeof text_line, "%-*s", DATA_COLUMNS, "TERRAIN TYPE                  ");
    size_t length = strnlen(terrain_name_text, TERRAIN_NAME_LENGTH);
    if (length > static_cast<size_t>(DATA_COLUMNS))
        length = DATA_COLUMNS;
    std::memcpy(text_line + DATA_COLUMNS - length, terrain_name_text, length);
    text_line[DATA_COLUMNS] = 0;
    text(14, 53, text_line);
}

// A deck whose first frame cannot be opened is a new deck.
void probe_movie_deck(int16_t deck)
{
    char name[40];
    // The deck number takes three digits, so deck 7 is looked for in folder 007.
    std::snprintf(name, sizeof name, "..\\MOVIES\\%03i\\00000001.BMP", deck);
    FILE* f = game_file_open(name);
    if (!f) {
        movie_deck_state = 1;
        return;
    }
    movie_deck_state = 2;
    std::fclose(f);
}

} // namespace

void draw_vision_panel()
{
    const vision_filter_set& v = vision_filters;
    box(240, 180, 305, 187, PANEL_COLOUR);
    // The first filter set wins, in the order written; with none set the panel reads NORMAL.
    const char* name = v.infrared      ? "INFRARED"
                       : v.ultracolour ? "ULTRACOLOUR"
                       : v.oceanvision ? "OCEANVISION"
                       : v.plantvision ? "PLANTVISION"
                                       : "NORMAL";
    text(241, 181, name);
    // Brightness is shown as its distance from 63: 63 reads 0 and 40 reads -23.
    std::snprintf(text_line, sizeof text_line, "%3i", surface_brightness - 63);
    text(292, 181, text_line);
}

void draw_surface_data_panel(float ground_y, uint8_t terrain_type)
{
    box(13, 11, 153, 61, PANEL_COLOUR);
    if (jetpack_flight) {
        data_line(12, "HORIZONTAL SPEED           ", observer_speed);
        data_line(19, "HORIZONTAL INCREASE        ", cruise_speed);
    } else {
        data_line(12, "WALKING SPEED              ", observer_speed);
        data_line(19, "SLIDING SPEED              ", observer_key_sidestep);
    }
    // Heights grow as y falls, so the lines are negated, in thousands: ground_y -2000 and
    // observer_y -5000 read 3, 5 and 2.
    data_line(30, "POSITION ABOVE SURFACE     ", (static_cast<double>(ground_y) - observer_y) / 1000);
    data_line(37, "POSITION ABOVE SEALEVEL    ", -observer_y / 1000);
    data_line(45, "SURFACE HEIGHT             ", -ground_y / 1000);
    terrain_line(terrain_type);
}

void draw_moviemaker_panel(int16_t capture_interval, uint8_t no_flash, int32_t start_tick, int32_t frames,
                           int16_t deck)
{
    // Later calls reuse the answer of the probe.
    if (movie_deck_state == 0)
        probe_movie_deck(deck);
    box(13, 131, 175, 180, PANEL_COLOUR);
    box(13, 138, 175, 139, PANEL_RULE_COLOUR);
    std::snprintf(text_line, sizeof text_line, "MOVIEDECK %3i                 (CTRL +/-)", deck);
    text(14, 141, text_line);
    std::snprintf(text_line, sizeof text_line, "CAPTURE EVERY %3i FRAMES           (+/-)", capture_interval);
    text(14, 148, text_line);
    text(14, 155, no_flash == 1 ? "NO FLASH WHEN SCREENCAPTURE          (F)"
                                : "BLACK FLASH WHEN SCREENCAPTURE       (F)");
    const bool black_screen = capture_interval == 1 && no_flash == 0;
    if (black_screen || movie_deck_state == 2) {
        box(14, 161, 174, 168, WARNING_COLOUR);
        text(15, 162, "WARNING:");
        if (black_screen)
            text(51, 162, "BLACK SCREEN!");
        if (movie_deck_state == 2)
            text(106, 162, "MOVIEDECK EXISTS!");
    }
    if (!movie_recording) {
        text(14, 169, "START RECORDING                  (ENTER)");
    } else {
        box(15, 132, 130, 137, RECORDING_COLOUR);
        text(14, 169, "STOP RECORDING                   (ENTER)");
        // Ticks become whole seconds at 18 per second: 90 ticks and 150 frames give FPS: 30.00.
        int32_t seconds = (frame_tick_mark - start_tick) / 18;
        // No rate is shown in the first 18 ticks, which also keeps the division off zero.
        if (seconds != 0) {
            box(131, 131, 132, 138, PANEL_RULE_COLOUR);
            std::snprintf(text_line, sizeof text_line, "FPS: %2.2f",
                          static_cast<double>(frames) / static_cast<double>(seconds));
            text(133, 132, text_line);
        }
    }
    // Drawn last so the title stays over the recording strip.
    text(14, 132, "  KESTRO MOVIEMAKER");
}

void draw_surface_panels()
{
    const surface_state& s = surface_visit;
    if (s.help_shown)
        draw_help_screen(1);
    if (s.data_panel_shown)
        draw_surface_data_panel(s.ground_y, static_cast<uint8_t>(terrain_type));
    if (s.moviemaker_shown)
        draw_moviemaker_panel(s.capture_interval, movie_no_flash, movie_start_tick, movie_frame_count, movie_deck);
    if (s.vision_panel_shown)
        draw_vision_panel();
}
