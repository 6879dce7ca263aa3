/*
 * Draws the help overlay into the frame: a black panel, a heading band and a list band, then one
 * of two fixed tables of shortcut lines, chosen by whether the player is on a planet surface. Each
 * table entry pairs a pixel row with a line of text, and every line starts at the same column in
 * the small font.
 */
#include "flight/help_screen.h"

#include "engine/frame.h"
#include "engine/small_text.h"

namespace {

// One help line and the pixel row its text is drawn at; rows step by about six, with wider gaps
// between groups.
struct help_line {
    int16_t row;
    const char* text;
};

// The x pixel every line starts at, a few pixels inside the bands' left edge at 11.
constexpr int16_t HELP_TEXT_COLUMN = 14;
// The small font subtracts what lies under a lit pixel: 119 on the heading
// band, 79 on the list area.
constexpr uint8_t HELP_TEXT_COLOUR = 191;

// Each line holds two entries, the second from character 44.
constexpr help_line space_help[] = {
    {37, "SHORTCUT KEYS (WHEN IN SPACE):"},
    {47, "R - SET REMOTE TGT                          V - VIMANA FLIGHT"},
    {53, "Q - REMOTE TGT DATA                         W - LOCAL TGT DATA"},
    {59, "L - SET/APPRCH/REMOVE LOCAL TGT             E - ENVIRONMENT DATA"},
    {65, "TAB - CHANGE ANTIALIASING                   I - CHANGE INTERNL LIGHT"},
    {71, "S - SCOPE FOR LITHIUM                       H - SEND HELP REQUEST"},
    {78, "/ - LIGHT SCALING, SHIFT / - ADV LIGHTSC.   BACKSLASH - ROOF-HUD"},
    {84, "X - TERRAIN FILTER (FOR FELISIAN PLANETS)   C - CLOUD FILTER"},
    {90, "B OR DELETE - RAW SNAPSHOT                  Z - SPEED INFO"},
};

// Longer than the space set: its rows run from 37 to 149, where those of space end at 90.
constexpr help_line surface_help[] = {
    {37, "SURFACE SHORTCUT KEYS:"},
    {48, "F - ANTIFOG (THICK ATMOSPHERE ONLY)         "},
    {54, "I - INFRARED                                U - ULTRACOLOUR"},
    {60, "P - PLANT-VISION                            O - OCEAN-VISION"},
    {66, ", - FAST MOVING                             . - EVEN FASTER MOVING"},
    {72, "SPACE - JETPACK                             L - LAND ON SURFACE"},
    {78, "F2 - ADVANCED DATA                          F3 - MOVIEMAKER"},
    {84, "CTRL + - INCREASE BRIGHTNESS                CTRL - - DECREASE BRIGHTNESS"},
    {90, "CTRL ASTERISK - RESET BRIGHTNESS            B OR DELETE - RAW SNAPSHOT"},
    {96, "M OR STAR (ASTERISK) - SNAPSHOT             N OR / - WIDE SNAPSHOT"},
    {102, "H - HIGHLIGHT ANIMALS                       D - HIDE/SHOW DEBRIS"},
    {108, "A - CALL LANDER                             Z - CANCEL CALLING LANDER"},
    {114, "LEFT ARROW - SLIDE LEFT                     RIGHT ARROW - SLIDE RIGHT"},
    {120, "DOWN ARROW - STOP SLIDING                   UP ARROW - TOGGLE MOUSELOOK"},
    {127, "V - HIDE/SHOW VERTICAL PODLOCATOR-LINE      J - JUMP"},
    {137, "  IF IN LANDER:"},
    {143, "Q - RETURN TO STARDRIFTER                   A - HOVER ABOVE SURFACE"},
    {149, "Z - LAND ON SURFACE                         G - HIDE/SHOW GRASS"},
};

} // namespace

void draw_help_screen(uint8_t on_surface)
{
    // Far edges are exclusive: the black panel covers columns 5..314, rows 5..194.
    fill_rect(frame, 5, 5, 315, 195, 0, 0, 0);
    // The heading band, columns 11..309 and rows 35..43; the first entry of each table (row 37)
    // lies on it, and the 119 above is 191 - 72.
    fill_rect(frame, 11, 35, 310, 44, 0, 0, 72);
    // The list band, rows 45..167, where the remaining entries lie; its 79 is 191 - 112.
    fill_rect(frame, 11, 45, 310, 168, 0, 0, 112);
    // Any nonzero value picks the surface table; no table's rows overlap, so the drawing order
    // does not matter.
    if (on_surface)
        for (const help_line& line : surface_help)
            draw_small_text(HELP_TEXT_COLUMN, line.row, 0, line.text, HELP_TEXT_COLOUR);
    else
        for (const help_line& line : space_help)
            draw_small_text(HELP_TEXT_COLUMN, line.row, 0, line.text, HELP_TEXT_COLOUR);
}
