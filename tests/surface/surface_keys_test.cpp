// The surface keys: one row per key and state with every global the keys
// touch, the status text and its priority; Esc's three cases; the HUD bar
// slide; the grass mapping after a key and after an area's generation.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/saved_state.h"
#include "flight/cockpit_hud.h"
#include "flight/snapshot.h"
#include "platform/headless.h"
#include "surface/surface_generator.h"
#include "surface/surface_keys.h"
#include "surface/surface_weather.h"
#include "surface/terrain_renderer.h"
#include "surface_mode_fixture.h"

namespace {

// What the keys may change, read in one go so that a row also catches a
// change nobody asked for.
struct key_globals {
    // The defaulted == compares these floats exactly, so a row must give the exact result, such as
    // -45 or -20.
    float cruise, key_sidestep, yaw, vertical_speed;
    int16_t surface_brightness, finder, capture_interval, hud_bar_slide, boarding_step, departure_counter;
    uint8_t brightness, mouselook, hide_pod_locator, hide_debris, degrassify, ground_fill_mode;
    uint8_t infrared, ultracolour, oceanvision, plantvision, no_fog;
    uint8_t help, data, movie, vision;
    int8_t wide_step, lander_state;
    uint8_t snapshot_pending, hud_bar_lowered, palette_request;
    uint8_t recording, deck_state, no_flash;
    int16_t deck;
    int32_t frame_number, frame_count, start_tick;
    uint8_t pod_motion, airborne, jetpack, corner_signal, corner_blink;
    // A copy of status_line_long, so comparisons look at the text rather than a pointer.
    std::string status;
    // The priority the status text was set with; one row shows a priority-25 message failing to
    // replace one of 100.
    int16_t priority;

    bool operator==(const key_globals&) const = default;
};

// Builds the struct by aggregate initialisation, so the values must follow the field order
// exactly. A value out of place lands silently in a neighbouring field of a compatible type.
key_globals read_globals()
{
    const surface_state& s = surface_visit;
    const vision_filter_set& v = vision_filters;
    return key_globals{cruise_speed,
                       observer_key_sidestep,
                       observer_yaw,
                       s.vertical_speed,
                       surface_brightness,
                       hopper_finder_mode,
                       s.capture_interval,
                       s.hud_bar_slide,
                       s.boarding_step,
                       departure_counter,
                       brightness,
                       mouselook,
                       hide_pod_locator,
                       hide_debris,
                       degrassify,
                       ground_fill_mode,
                       v.infrared,
                       v.ultracolour,
                       v.oceanvision,
                       v.plantvision,
                       s.no_fog,
                       s.help_shown,
                       s.data_panel_shown,
                       s.moviemaker_shown,
                       s.vision_panel_shown,
                       s.wide_step,
                       lander_state,
                       s.snapshot_pending,
                       s.hud_bar_lowered,
                       s.palette_request,
                       movie_recording,
                       movie_deck_state,
                       movie_no_flash,
                       movie_deck,
                       movie_frame_number,
                       movie_frame_count,
                       movie_start_tick,
                       pod_motion,
                       airborne,
                       jetpack_flight,
                       hud_corner_signal,
                       hud_corner_blink,
                       status_line_long,
                       status_line_priority};
}

// gtest finds this overload by argument-dependent lookup and uses it to print both sides of a
// failed comparison. The unary + turns the 8-bit fields into numbers so they do not print as
// characters.
void PrintTo(const key_globals& g, std::ostream* os)
{
    *os << "cruise " << g.cruise << " sidestep " << g.key_sidestep << " yaw " << g.yaw << " vspeed "
        << g.vertical_speed << " sbright " << g.surface_brightness << " finder " << g.finder << " interval "
        << g.capture_interval << " slide " << g.hud_bar_slide << " boarding " << g.boarding_step << " counter "
        << g.departure_counter << " bright " << +g.brightness << " mouselook " << +g.mouselook << " locator "
        << +g.hide_pod_locator << " debris " << +g.hide_debris << " degrass " << +g.degrassify << " fill "
        << +g.ground_fill_mode << " ir/uc/ov/pv " << +g.infrared << +g.ultracolour << +g.oceanvision
        << +g.plantvision << " nofog " << +g.no_fog << " panels " << +g.help << +g.data << +g.movie << +g.vision
        << " wide " << +g.wide_step << " lander " << +g.lander_state << " pending " << +g.snapshot_pending
        << " lowered " << +g.hud_bar_lowered << " palreq " << +g.palette_request << " rec " << +g.recording
        << " deckstate " << +g.deck_state << " noflash " << +g.no_flash << " deck " << g.deck << " frameno "
        << g.frame_number << " frames " << g.frame_count << " start " << g.start_tick << " podmotion "
        << +g.pod_motion << " airborne " << +g.airborne << " jetpack " << +g.jetpack << " corner "
        << +g.corner_signal << +g.corner_blink << " status '" << g.status << "' " << g.priority;
}

// Extended keys are written as 0x100 + their scan code.
constexpr int X = 0x100;
constexpr int F1 = X + 0x3B, F2 = X + 0x3C, F3 = X + 0x3D, F4 = X + 0x3E, F12 = X + 0x86;
constexpr int PGUP = X + 0x49, PGDN = X + 0x51, LEFT = X + 0x4B, RIGHT = X + 0x4D, UP = X + 0x48, DOWN = X + 0x50;
constexpr int CTRL_PLUS = X + 0x90, CTRL_MINUS = X + 0x8E, CTRL_STAR = X + 0x96;

// One table row. given runs after SetUp to set the starting state and may be empty. The keys are
// queued in order and read by a single surface_keys call. expect edits the values read before the
// keys into the values wanted after them.
struct key_row {
    const char* name;
    std::function<void()> given;
    std::vector<int> keys;
    std::function<void(key_globals&)> expect;
};

// Writes the status text and priority a key should leave; most messages use 25, the mouselook ones
// 50.
void say(key_globals& g, const char* text, int16_t priority = 25)
{
    g.status = text;
    g.priority = priority;
}

struct surface_keys_test : surface_fixture {
    void SetUp() override
    {
        // surface_fixture's SetUp runs first; the values below give every row the same known
        // start.
        surface_fixture::SetUp();
        brightness = 40;
        mouselook = 0;
        hide_pod_locator = hide_debris = degrassify = 0;
        ground_fill_mode = GROUND_FILL_GRASS;
        vision_filters = vision_filter_set{};
        hopper_finder_mode = 0;
        movie_recording = movie_no_flash = 0;
        movie_deck = 1;
        movie_deck_state = 0;
        movie_frame_number = movie_frame_count = movie_start_tick = 0;
        // Enter copies this tick into movie_start_tick when recording starts, as a row checks.
        frame_tick_mark = 1234;
        departure_counter = 0;
        lander_state = -1;
        surface_visit.capture_interval = 1;
        // A placeholder text, so a row that expects no message fails if any key writes one.
        std::strcpy(status_line_long, "IDLE");
    }

    // Every key is queued before surface_keys runs once, so that one call must read several keys
    // in order. Extended keys go in as their scan code, all others as the character.
    static void press(const std::vector<int>& keys)
    {
        for (int k : keys) {
            if (k >= X) {
                headless_extended_key(0, static_cast<uint8_t>(k - X));
            } else {
                headless_key(0, static_cast<uint8_t>(k));
            }
        }
        surface_keys();
    }

    void run(const std::vector<key_row>& rows)
    {
        for (const key_row& row : rows) {
            // SetUp runs again for every row so that no row sees another's changes; for the first
            // row gtest has already run it once.
            SetUp();
            if (row.given)
                row.given();
            // Read after given, so expect needs to name only the fields the keys should change;
            // the whole-struct comparison catches any other change.
            key_globals expected = read_globals();
            row.expect(expected);
            press(row.keys);
            EXPECT_EQ(read_globals(), expected) << row.name;
            // surface_keys must have read every queued key; Esc, which can stop the reading early,
            // is tested separately below.
            EXPECT_FALSE(key_waiting()) << row.name << ": a key was left unread";
        }
    }
};

// Clearing pod_parked puts the observer aboard; rows without it are the on-foot cases.
void aboard() { pod_parked = 0; }
void with_panel() { surface_visit.moviemaker_shown = 1; }
void recording() { movie_recording = 1; }
// wide_step 1 stands for a panorama in progress, during which the picture keys change nothing.
void panorama() { surface_visit.wide_step = 1; }

// Left and Right move the sidestep by 10 per press, clamped to ±1000. Down keeps nine tenths of it
// (-50 gives -45) and snaps to 0 once that falls below 10 (11 gives 9.9, so 0). Up cycles
// mouselook 0, 1, 2, 0 with priority-50 messages. F12 negates the finder mode to hide it, sets yaw
// 5 and asks for a snapshot.
TEST_F(surface_keys_test, extended_keys_act_as_the_table_says)
{
    // Ctrl+ and Ctrl- keep the surface brightness within 13..113 and request a palette even at a
    // limit; Ctrl* sets 63. With the moviemaker panel they step the deck within 1..999 instead,
    // clearing deck state and frame number, and while recording they do nothing. F1 and F2 hide
    // the other panels they replace.
    run({
        {"PgUp", nullptr, {PGUP}, [](key_globals& g) { g.hud_bar_slide = -5, g.hud_bar_lowered = 0; }},
        {"PgDn", [] { surface_visit.hud_bar_lowered = 0; }, {PGDN}, [](key_globals& g) { g.hud_bar_slide = 5; }},
        {"Left three times", nullptr, {LEFT, LEFT, LEFT}, [](key_globals& g) { g.key_sidestep = -30; }},
        {"Left stops at -1000", [] { observer_key_sidestep = -995; }, {LEFT}, [](key_globals& g) { g.key_sidestep = -1000; }},
        {"Right stops at 1000", [] { observer_key_sidestep = 995; }, {RIGHT, RIGHT}, [](key_globals& g) { g.key_sidestep = 1000; }},
        {"Down slows by a tenth", [] { observer_key_sidestep = -50; }, {DOWN}, [](key_globals& g) { g.key_sidestep = -45; }},
        {"Down below 10 stops", [] { observer_key_sidestep = 11; }, {DOWN}, [](key_globals& g) { g.key_sidestep = 0; }},
        {"Up from 0", nullptr, {UP}, [](key_globals& g) { g.mouselook = 1, say(g, "MOUSELOOK ENABLED", 50); }},
        {"Up from 1", [] { mouselook = 1; }, {UP}, [](key_globals& g) { g.mouselook = 2, say(g, "INVERTED Y AXIS", 50); }},
        {"Up from 2", [] { mouselook = 2; }, {UP}, [](key_globals& g) { g.mouselook = 0, say(g, "MOUSELOOK DISABLED", 50); }},
        {"F12", [] { hopper_finder_mode = 2; }, {F12},
         [](key_globals& g) { g.finder = -2, g.yaw = 5, g.snapshot_pending = 1; }},
        {"F12 during a panorama", [] { hopper_finder_mode = -2, panorama(); }, {F12}, [](key_globals&) {}},
        {"F1 hides the other panels",
         [] { surface_visit.data_panel_shown = surface_visit.moviemaker_shown = surface_visit.vision_panel_shown = 1; },
         {F1}, [](key_globals& g) { g.help = 1, g.data = g.movie = g.vision = 0; }},
        {"F1 with the help shown", [] { surface_visit.help_shown = 1; }, {F1}, [](key_globals& g) { g.help = 0; }},
        {"F2 hides the help", [] { surface_visit.help_shown = 1; }, {F2}, [](key_globals& g) { g.data = 1, g.help = 0; }},
        {"F3 and F4 together", nullptr, {F3, F4}, [](key_globals& g) { g.movie = 1, g.vision = 1; }},
        {"F4 twice", nullptr, {F4, F4}, [](key_globals&) {}},
        {"Ctrl+ brightens", nullptr, {CTRL_PLUS}, [](key_globals& g) { g.surface_brightness = 64, g.palette_request = 2; }},
        {"Ctrl+ stops at 113", [] { surface_brightness = 113; }, {CTRL_PLUS}, [](key_globals& g) { g.palette_request = 2; }},
        {"Ctrl- stops at 13", [] { surface_brightness = 14; }, {CTRL_MINUS, CTRL_MINUS},
         [](key_globals& g) { g.surface_brightness = 13, g.palette_request = 2; }},
        {"Ctrl+ with the moviemaker changes the deck",
         [] { with_panel(), movie_deck = 5, movie_deck_state = 2, movie_frame_number = 7; }, {CTRL_PLUS},
         [](key_globals& g) { g.deck = 6, g.deck_state = 0, g.frame_number = 0; }},
        {"Ctrl- with the moviemaker stops at deck 1", [] { with_panel(), movie_deck_state = 1; }, {CTRL_MINUS},
         [](key_globals& g) { g.deck_state = 0; }},
        {"Ctrl+ at deck 999", [] { with_panel(), movie_deck = 999; }, {CTRL_PLUS}, [](key_globals&) {}},
        {"Ctrl+ with the moviemaker while recording", [] { with_panel(), recording(), movie_deck_state = 2; },
         {CTRL_PLUS}, [](key_globals&) {}},
        {"Ctrl*", [] { surface_brightness = 90; }, {CTRL_STAR},
         [](key_globals& g) { g.surface_brightness = 63, g.palette_request = 2; }},
        {"unknown extended code", nullptr, {X + 0x10, X + 0x47}, [](key_globals&) {}},
    });
}

// The HUD brightness moves by 1 within 10..63. With the moviemaker panel, + and - move the capture
// interval within 1..999 instead, and while recording they change nothing. Enter starts recording
// only from that panel, clearing the counters, stamping the start tick and closing the panel. It
// stops recording from anywhere and leaves the frame count. f toggles no_flash on the panel when
// not recording; elsewhere it toggles the fog, and turning fog off switches every vision filter
// off.
TEST_F(surface_keys_test, character_keys_act_as_the_table_says)
{
    // The filters i, u, p and o exclude each other: turning one on clears the other three, and
    // turning it off says NORMAL. h cycles the finder 0, 1, 2, 3, 0, and from a negative mode goes
    // to 0. A digit n sets cruise to n * 10, comma to 250 and period to 500, each stopping at 0
    // when already at that speed. g toggles degrassify: on maps the grass fill to 16, off maps 16
    // to 8, and a fill such as 4 stays. Any key applies the mapping.
    run({
        {"+ brightens the HUD", nullptr, {'+'}, [](key_globals& g) { g.brightness = 41; }},
        {"+ stops at 63", [] { brightness = 62; }, {'+', '+'}, [](key_globals& g) { g.brightness = 63; }},
        {"- stops at 10", [] { brightness = 11; }, {'-', '-'}, [](key_globals& g) { g.brightness = 10; }},
        {"+ with the moviemaker", [] { with_panel(), surface_visit.capture_interval = 3; }, {'+'},
         [](key_globals& g) { g.capture_interval = 4; }},
        {"+ stops at 999", [] { with_panel(), surface_visit.capture_interval = 999; }, {'+'}, [](key_globals&) {}},
        {"- stops at 1", [] { with_panel(); }, {'-'}, [](key_globals&) {}},
        {"+ with the moviemaker while recording", [] { with_panel(), recording(); }, {'+', '-'}, [](key_globals&) {}},
        {"Enter starts from the moviemaker",
         [] { with_panel(), movie_frame_count = 5, movie_frame_number = 9; }, {KEY_ENTER},
         [](key_globals& g) { g.recording = 1, g.frame_count = 0, g.start_tick = 1234, g.movie = 0, g.frame_number = 0; }},
        {"Enter without the moviemaker", nullptr, {KEY_ENTER}, [](key_globals&) {}},
        {"Enter stops from anywhere", [] { recording(), movie_frame_count = 5; }, {KEY_ENTER},
         [](key_globals& g) { g.recording = 0; }},
        {"f with the moviemaker", [] { with_panel(); }, {'f'}, [](key_globals& g) { g.no_flash = 1; }},
        {"f with the moviemaker while recording", [] { with_panel(), recording(); }, {'f'}, [](key_globals&) {}},
        {"f turns the fog off and the filters too", [] { vision_filters = {1, 1, 1, 1}; }, {'f'},
         [](key_globals& g) {
             g.no_fog = 1, g.infrared = g.ultracolour = g.oceanvision = g.plantvision = 0;
             say(g, "NO FOGGING ON");
         }},
        {"f turns the fog on", [] { surface_visit.no_fog = 1; }, {'f'},
         [](key_globals& g) { g.no_fog = 0, say(g, "NO FOGGING OFF"); }},
        {"Q aboard", [] { aboard(); }, {'Q'},
         [](key_globals& g) {
             // Q aboard starts boarding with a departure countdown of 33, while q on foot does
             // nothing; a hovers at lander state 0 and Z lands at -1. On foot, A calls the pod
             // (pod_motion 1) and z stops it (2).
             g.lander_state = 1, g.boarding_step = 1, g.departure_counter = 33;
             say(g, "GOING BACK TO STARDRIFTER..");
         }},
        {"q on foot", nullptr, {'q'}, [](key_globals&) {}},
        {"A on foot", nullptr, {'A'}, [](key_globals& g) { g.pod_motion = 1, say(g, "CALLING THE LANDING POD.."); }},
        {"a aboard", [] { aboard(); }, {'a'}, [](key_globals& g) { g.lander_state = 0, say(g, "HOVERING.."); }},
        {"z on foot", [] { pod_motion = 1; }, {'z'},
         [](key_globals& g) { g.pod_motion = 2, say(g, "LANDING POD STOPPING AND LANDING.."); }},
        {"Z aboard", [] { aboard(), lander_state = 0; }, {'Z'},
         [](key_globals& g) { g.lander_state = -1, say(g, "LANDING.."); }},
        {"g on grass", nullptr, {'g'},
         [](key_globals& g) { g.degrassify = 1, g.ground_fill_mode = 16, say(g, "DEGRASSIFYING ON"); }},
        {"g back", [] { degrassify = 1, ground_fill_mode = 16; }, {'g'},
         [](key_globals& g) { g.degrassify = 0, g.ground_fill_mode = 8, say(g, "DEGRASSIFYING OFF"); }},
        {"g on other ground", [] { ground_fill_mode = 4; }, {'g'},
         [](key_globals& g) { g.degrassify = 1, say(g, "DEGRASSIFYING ON"); }},
        {"any key maps new grass", [] { degrassify = 1; }, {'x'}, [](key_globals& g) { g.ground_fill_mode = 16; }},
        {"*", [] { hopper_finder_mode = 3; }, {'*'}, [](key_globals& g) { g.finder = -3, g.snapshot_pending = 1; }},
        {"m twice takes one picture and keeps the finder hidden", [] { hopper_finder_mode = 3; }, {'m', 'm'},
         [](key_globals& g) { g.finder = -3, g.snapshot_pending = 1; }},
        {"* during a panorama", [] { hopper_finder_mode = -3, panorama(); }, {'*', 'm'}, [](key_globals&) {}},
        {"/", [] { hopper_finder_mode = 1; }, {'/'}, [](key_globals& g) { g.finder = -1, g.wide_step = -1; }},
        {"/ twice starts one panorama", [] { hopper_finder_mode = 1; }, {'/', 'n'},
         [](key_globals& g) { g.finder = -1, g.wide_step = -1; }},
        {"/ during a panorama", [] { hopper_finder_mode = -1, surface_visit.wide_step = 2; }, {'/'}, [](key_globals&) {}},
        {"3", nullptr, {'3'}, [](key_globals& g) { g.cruise = 30; }},
        {"3 at 30", [] { cruise_speed = 30; }, {'3'}, [](key_globals& g) { g.cruise = 0; }},
        {"9 at 500", [] { cruise_speed = 500; }, {'9'}, [](key_globals& g) { g.cruise = 90; }},
        {", twice", nullptr, {','}, [](key_globals& g) { g.cruise = 250; }},
        {", at 250", [] { cruise_speed = 250; }, {','}, [](key_globals& g) { g.cruise = 0; }},
        {". then .", nullptr, {'.', '.'}, [](key_globals& g) { g.cruise = 0; }},
        {".", [] { cruise_speed = 40; }, {'.'}, [](key_globals& g) { g.cruise = 500; }},
        {"0", [] { cruise_speed = 500; }, {'0'}, [](key_globals& g) { g.cruise = 0; }},
        {"j on the ground", [] { surface_visit.vertical_speed = 7; }, {'j'},
         [](key_globals& g) { g.vertical_speed = -500, g.airborne = 1; }},
        {"j 10 above the ground", [] { observer_y = -10; }, {'j'}, [](key_globals&) {}},
        {"space on the ground", [] { hud_corner_blink = 1; }, {' '},
         [](key_globals& g) {
             // In these rows a negative observer_y means height above the ground. j jumps at -500
             // only on the ground, and l sets 400 only when not below it. Space on the ground
             // jumps as j does and also lights the corner signal and the jetpack. At 150 up the
             // jetpack instead takes 50 off the vertical speed, from 30 to -20; aboard, space does
             // nothing.
             g.corner_signal = 1, g.corner_blink = 0, g.vertical_speed = -500, g.airborne = 1, g.jetpack = 1;
         }},
        {"space 150 up fires the jetpack", [] { observer_y = -150, surface_visit.vertical_speed = 30; }, {' '},
         [](key_globals& g) { g.corner_signal = 1, g.vertical_speed = -20, g.airborne = 1, g.jetpack = 1; }},
        {"space aboard", [] { aboard(); }, {' '}, [](key_globals&) {}},
        {"l on the ground", nullptr, {'l'}, [](key_globals& g) { g.vertical_speed = 400; }},
        {"l 10 below the ground", [] { observer_y = 10; }, {'l'}, [](key_globals&) {}},
        {"i", [] { vision_filters = {1, 0, 1, 1}; }, {'i'},
         [](key_globals& g) { g.infrared = 1, g.oceanvision = g.plantvision = g.ultracolour = 0, say(g, "INFRARED"); }},
        {"i off", [] { vision_filters.infrared = 1; }, {'i'}, [](key_globals& g) { g.infrared = 0, say(g, "NORMAL"); }},
        {"u", [] { vision_filters = {1, 1, 1, 0}; }, {'u'},
         [](key_globals& g) {
             g.ultracolour = 1, g.oceanvision = g.plantvision = g.infrared = 0, say(g, "ULTRACOLOUR");
         }},
        {"u off", [] { vision_filters.ultracolour = 1; }, {'u'}, [](key_globals& g) { g.ultracolour = 0, say(g, "NORMAL"); }},
        {"p", [] { vision_filters = {1, 1, 0, 1}; }, {'p'},
         [](key_globals& g) {
             g.plantvision = 1, g.oceanvision = g.ultracolour = g.infrared = 0, say(g, "PLANTVISION");
         }},
        {"p off", [] { vision_filters.plantvision = 1; }, {'p'}, [](key_globals& g) { g.plantvision = 0, say(g, "NORMAL"); }},
        {"o", [] { vision_filters = {0, 1, 1, 1}; }, {'o'},
         [](key_globals& g) {
             g.oceanvision = 1, g.plantvision = g.ultracolour = g.infrared = 0, say(g, "OCEANVISION");
         }},
        {"o off", [] { vision_filters.oceanvision = 1; }, {'o'}, [](key_globals& g) { g.oceanvision = 0, say(g, "NORMAL"); }},
        {"h from 0", nullptr, {'h'}, [](key_globals& g) { g.finder = 1, say(g, "BRACKETS ON"); }},
        {"h from 1", [] { hopper_finder_mode = 1; }, {'h'}, [](key_globals& g) { g.finder = 2, say(g, "LINES ON"); }},
        {"h from 2", [] { hopper_finder_mode = 2; }, {'h'},
         [](key_globals& g) { g.finder = 3, say(g, "BRACKETS AND LINES ON"); }},
        {"h from 3", [] { hopper_finder_mode = 3; }, {'h'}, [](key_globals& g) { g.finder = 0, say(g, "HOPPER FINDER OFF"); }},
        {"h while a picture is taken", [] { hopper_finder_mode = -2; }, {'h'},
         [](key_globals& g) { g.finder = 0, say(g, "HOPPER FINDER OFF"); }},
        {"v", nullptr, {'v'}, [](key_globals& g) { g.hide_pod_locator = 1, say(g, "HIDING VERTICAL PODLOCATOR LINE"); }},
        {"v back", [] { hide_pod_locator = 1; }, {'v'},
         [](key_globals& g) { g.hide_pod_locator = 0, say(g, "SHOWING VERTICAL PODLOCATOR LINE"); }},
        {"d", nullptr, {'d'}, [](key_globals& g) { g.hide_debris = 1, say(g, "HIDING DEBRIS"); }},
        {"d back", [] { hide_debris = 1; }, {'d'}, [](key_globals& g) { g.hide_debris = 0, say(g, "SHOWING DEBRIS"); }},
        {"a message does not push aside a more urgent one", [] { set_status_line("URGENT", 100); }, {'h'},
         [](key_globals& g) { g.finder = 1; }},
        {"unknown keys", nullptr, {'x', 'K', 200, KEY_TAB}, [](key_globals&) {}},
    });
}

TEST_F(surface_keys_test, esc_hides_the_help_quits_on_foot_and_does_nothing_aboard)
{
    // With the help shown only the help goes, and the key after it waits
    // for the next frame.
    surface_visit.help_shown = 1;
    // Esc with the help shown closes only the help and ends that call's reading, so the queued '3'
    // must still be waiting afterwards.
    press({KEY_ESC, '3'});
    EXPECT_EQ(surface_visit.help_shown, 0);
    EXPECT_EQ(surface_quit, 0);
    EXPECT_EQ(cruise_speed, 0);
    ASSERT_TRUE(key_waiting());
    // read_key takes the leftover key off the queue so it cannot leak into the next case.
    EXPECT_EQ(read_key(), '3');

    // Aboard nothing happens and the reading goes on.
    SetUp();
    aboard();
    press({KEY_ESC, '3'});
    EXPECT_EQ(surface_quit, 0);
    EXPECT_EQ(surface_visit.pass_over, 0);
    EXPECT_EQ(cruise_speed, 30);

    // On foot the position is saved and the pass ends; nothing more is read.
    SetUp();
    press({KEY_ESC, '3'});
    EXPECT_EQ(surface_quit, 1);
    EXPECT_EQ(surface_visit.pass_over, 1);
    // The saved position lands in the fixture's file tree under data/Surface.BIN.
    EXPECT_TRUE(tree.exists("data/Surface.BIN"));
    EXPECT_EQ(cruise_speed, 0);
    EXPECT_TRUE(key_waiting());
}

TEST_F(surface_keys_test, the_hud_bar_slides_away_in_36_frames_and_back)
{
    // PgUp sets a slide of -5 per frame. The bar starts at 180, so 35 frames leave it at 5, and
    // the 36th brings it to 0 and stops the slide.
    press({PGUP});
    for (int frame = 1; frame <= 35; ++frame)
        slide_hud_bar();
    EXPECT_EQ(surface_visit.hud_bar_position, 5);
    EXPECT_EQ(surface_visit.hud_bar_slide, -5);
    slide_hud_bar();
    EXPECT_EQ(surface_visit.hud_bar_position, 0);
    EXPECT_EQ(surface_visit.hud_bar_slide, 0);
    EXPECT_EQ(surface_visit.hud_bar_lowered, 0);
    // Once the slide has stopped, further frames leave the position alone.
    slide_hud_bar();
    EXPECT_EQ(surface_visit.hud_bar_position, 0);

    // PgDn slides back at +5: 35 frames reach 175 and the 36th reaches 180; only then is the bar
    // marked lowered.
    press({PGDN});
    for (int frame = 1; frame <= 35; ++frame)
        slide_hud_bar();
    EXPECT_EQ(surface_visit.hud_bar_position, 175);
    EXPECT_EQ(surface_visit.hud_bar_lowered, 0);
    slide_hud_bar();
    EXPECT_EQ(surface_visit.hud_bar_position, 180);
    EXPECT_EQ(surface_visit.hud_bar_slide, 0);
    EXPECT_EQ(surface_visit.hud_bar_lowered, 1);

    // PgUp part way down turns the slide round.
    surface_visit.hud_bar_position = 92;
    // Both keys go in one call, so the later PgUp decides the direction: 92 - 5 = 87 after one
    // frame.
    press({PGDN, PGUP});
    slide_hud_bar();
    EXPECT_EQ(surface_visit.hud_bar_position, 87);
}

} // namespace

namespace {

// The generator brings grass back with every area; with degrassify set the
// new area is shown without it from its first frame.
TEST_F(surface_keys_test, a_new_area_keeps_the_grass_choice)
{
    moving_sun = 0;
    // Body type 3 for the current planet, the same type the generator's grass test uses.
    body_type[static_cast<size_t>(planet)] = 3;
    bool grassy = false;
    // Longitudes are tried in turn until set_up_area yields grass, since whether an area is grassy
    // depends on the draws.
    for (int16_t longitude = 0; longitude < 40 && !grassy; ++longitude) {
        landing_longitude = longitude;
        degrassify = 0;
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        if (ground_fill_mode != GROUND_FILL_GRASS)
            continue;
        grassy = true;
        // Same longitude again, now with degrassify set: right after setup, before any key, the
        // fill must already be the degrassed one.
        degrassify = 1;
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        EXPECT_EQ(ground_fill_mode, GROUND_FILL_DEGRASSED) << "longitude " << longitude;
    }
    // Fails if none of the 40 longitudes gave grass, because then nothing was checked.
    EXPECT_TRUE(grassy) << "no grassy area among the longitudes tried";
}

} // namespace
