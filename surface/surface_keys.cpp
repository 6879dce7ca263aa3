/*
 * Drains the key queue each frame, turning keys into changes of shared state: cruise speed,
 * sidestep, brightness, vision filters, panels, movie recording, snapshot and panorama requests,
 * jumps and the jetpack, and pod calls. An extended key arrives as KEY_EXTENDED followed by its
 * scan code and goes to extended_key. Every other key goes to character_key, and after each one
 * apply_degrassify brings ground_fill_mode in line with the degrassify flag. slide_hud_bar then
 * moves the HUD bar by the slide that Page Up and Page Down set.
 */
#include "surface/surface_keys.h"

#include "engine/input.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "flight/cockpit_hud.h"
#include "flight/snapshot.h"
#include "surface/landing_pod.h"
#include "surface/surface_generator.h"
#include "surface/surface_mode.h"
#include "surface/surface_weather.h"
#include "surface/terrain_renderer.h"

float cruise_speed, observer_key_sidestep;
int16_t surface_brightness = 63;
int16_t hopper_finder_mode;
uint8_t hide_debris;
uint8_t degrassify;
int32_t movie_start_tick;

namespace {

constexpr int16_t KEY_PRIORITY = 25;
constexpr int16_t MOUSELOOK_PRIORITY = 50;
constexpr uint16_t SCAN_F2 = SCAN_F1 + 1, SCAN_F3 = SCAN_F1 + 2, SCAN_F4 = SCAN_F1 + 3;
constexpr uint16_t SCAN_F12 = 0x86;
constexpr float SIDESTEP_LIMIT = 1000;

// 'n' starts a panorama by setting wide_step to −1; while it is nonzero, picture keys are ignored.
bool panorama_under_way() { return surface_visit.wide_step != 0; }

void say(const char* text) { set_status_line(text, KEY_PRIORITY); }

void request_snapshot()
{
    // This must run before snapshot_pending is set, because hide_finder_for_picture only acts
    // while nothing is pending.
    hide_finder_for_picture();
    surface_visit.snapshot_pending = 1;
}

void toggle_panel(uint8_t& panel)
{
    surface_state& s = surface_visit;
    // Turning any panel on closes help, the reverse of what F1 does.
    panel = !panel;
    if (panel)
        s.help_shown = 0;
}

void step_surface_brightness(int16_t step)
{
    int16_t next = static_cast<int16_t>(surface_brightness + step);
    // Steps past 13 or 113 are dropped, but the palette is still requested again.
    if (next >= 13 && next <= 113)
        surface_brightness = next;
    surface_visit.palette_request = 2;
}

void step_movie_deck(int16_t step)
{
    int16_t next = static_cast<int16_t>(movie_deck + step);
    if (next >= 1 && next <= 999)
        movie_deck = next;
    // Any press resets the deck state and frame number, even when the deck number stays put.
    movie_deck_state = 0;
    movie_frame_number = 0;
}

void brightness_or_deck(int16_t step)
{
    // While recording with the moviemaker shown, these keys do nothing.
    if (!surface_visit.moviemaker_shown)
        step_surface_brightness(step);
    else if (!movie_recording)
        step_movie_deck(step);
}

void extended_key(uint16_t scan)
{
    surface_state& s = surface_visit;
    switch (scan) {
    case SCAN_PAGE_UP:
        // Page Up slides the bar toward 0 and clears the lowered mark; slide_hud_bar sets that
        // mark again only when a downward slide reaches 180.
        s.hud_bar_slide = -5;
        s.hud_bar_lowered = 0;
        break;
    case SCAN_PAGE_DOWN: s.hud_bar_slide = 5; break;
    case SCAN_LEFT:
        observer_key_sidestep -= 10;
        if (observer_key_sidestep < -SIDESTEP_LIMIT)
            observer_key_sidestep = -SIDESTEP_LIMIT;
        break;
    case SCAN_RIGHT:
        observer_key_sidestep += 10;
        if (observer_key_sidestep > SIDESTEP_LIMIT)
            observer_key_sidestep = SIDESTEP_LIMIT;
        break;
    case SCAN_DOWN:
        // Each press shrinks the sidestep by a tenth and snaps it to 0 inside ±10. For example, 15
        // becomes 13.5, then 12.15, then 0 on the fourth press.
        observer_key_sidestep = static_cast<float>(observer_key_sidestep * 0.9);
        if (observer_key_sidestep > -10 && observer_key_sidestep < 10)
            observer_key_sidestep = 0;
        break;
    case SCAN_UP:
        // The mode cycles 0, 1, 2, 0.
        mouselook = static_cast<uint8_t>(mouselook >= 2 ? 0 : mouselook + 1);
        set_status_line(mouselook == 0   ? "MOUSELOOK DISABLED"
                        : mouselook == 1 ? "MOUSELOOK ENABLED"
                                         : "INVERTED Y AXIS",
                        MOUSELOOK_PRIORITY);
        break;
    case SCAN_F12:
        // A picture taken in the middle of a panorama would show the finder
        // in its later parts and turn the view away from them.
        if (panorama_under_way())
            break;
        request_snapshot();
        observer_yaw += 5;
        break;
    // Unlike 'b', Delete saves even during a panorama.
    case SCAN_DELETE: save_snapshot(0, 0); break;
    case SCAN_F1:
        s.help_shown = !s.help_shown;
        if (s.help_shown)
            s.data_panel_shown = s.moviemaker_shown = s.vision_panel_shown = 0;
        break;
    case SCAN_F2: toggle_panel(s.data_panel_shown); break;
    case SCAN_F3: toggle_panel(s.moviemaker_shown); break;
    case SCAN_F4: toggle_panel(s.vision_panel_shown); break;
    case SCAN_CTRL_KP_PLUS: brightness_or_deck(1); break;
    case SCAN_CTRL_KP_MINUS: brightness_or_deck(-1); break;
    case SCAN_CTRL_KP_STAR:
        surface_brightness = 63;
        s.palette_request = 2;
        break;
    default: break;
    }
}

// Pressing the same speed again stops cruising; a different speed replaces the current one.
void cruise_toggle(float speed) { cruise_speed = cruise_speed == speed ? 0 : speed; }

// False when Esc ended the reading.
bool character_key(uint16_t key)
{
    surface_state& s = surface_visit;
    vision_filter_set& v = vision_filters;
    const bool on_foot = pod_parked != 0;
    switch (key) {
    // Brightness stops at 63 and the capture interval at 999; '-' stops at 10 and 1.
    case '+':
        if (!s.moviemaker_shown) {
            if (brightness < 63)
                ++brightness;
        } else if (!movie_recording && s.capture_interval < 999) {
            ++s.capture_interval;
        }
        break;
    case '-':
        if (!s.moviemaker_shown) {
            if (brightness > 10)
                --brightness;
        } else if (!movie_recording && s.capture_interval > 1) {
            --s.capture_interval;
        }
        break;
    case KEY_ENTER:
        // Enter stops a recording whenever one runs. Otherwise it starts one only with the
        // moviemaker shown, hiding the panel and marking the start tick.
        if (movie_recording) {
            movie_recording = 0;
        } else if (s.moviemaker_shown) {
            movie_recording = 1;
            movie_frame_count = 0;
            movie_start_tick = frame_tick_mark;
            s.moviemaker_shown = 0;
            movie_frame_number = 0;
        }
        break;
    case 'f':
        if (s.moviemaker_shown) {
            if (!movie_recording)
                movie_no_flash = !movie_no_flash;
        } else if (!s.no_fog) {
            s.no_fog = 1;
            v = vision_filter_set{};
            say("NO FOGGING ON");
        } else {
            s.no_fog = 0;
            say("NO FOGGING OFF");
        }
        break;
    case 'Q':
    case 'q':
        leave_for_stardrifter();
        break;
    case 'A':
    case 'a':
        call_pod_or_hover();
        break;
    case 'Z':
    case 'z':
        stop_pod_or_land();
        break;
    case 'g':
        degrassify = !degrassify;
        say(degrassify ? "DEGRASSIFYING ON" : "DEGRASSIFYING OFF");
        break;
    case '*':
    case 'm':
        if (!panorama_under_way())
            request_snapshot();
        break;
    case 'b':
        if (!panorama_under_way())
            save_snapshot(0, 0);
        break;
    case '/':
    case 'n':
        if (!panorama_under_way()) {
            hide_finder_for_picture();
            s.wide_step = -1;
        }
        break;
    case '0': cruise_speed = 0; break;
    case ',': cruise_toggle(250); break;
    case '.': cruise_toggle(500); break;
    case 'j':
        // A jump starts only when observer_y is more than 10 below ground_y's value, that is
        // within 10 units of the ground. Negative speed is the launch direction.
        if (observer_y > static_cast<double>(s.ground_y) - 10) {
            s.vertical_speed = -500;
            airborne = 1;
        }
        break;
    case ' ':
        if (on_foot) {
            hud_corner_signal = 1;
            hud_corner_blink = 0;
            // Within 150 units the jetpack sets −500; higher up, each press adds another −50.
            if (observer_y > static_cast<double>(s.ground_y) - 150)
                s.vertical_speed = -500;
            else
                s.vertical_speed -= 50;
            airborne = 1;
            jetpack_flight = 1;
        }
        break;
    case 'l':
        if (observer_y < static_cast<double>(s.ground_y) + 10)
            s.vertical_speed += 400;
        break;
    // The four vision filters exclude each other: turning one on clears the rest, and pressing it
    // again goes back to normal.
    case 'i':
        if (v.infrared) {
            v.infrared = 0;
            say("NORMAL");
        } else {
            v.infrared = 1;
            v.ultracolour = v.oceanvision = v.plantvision = 0;
            say("INFRARED");
        }
        break;
    case 'u':
        if (v.ultracolour) {
            v.ultracolour = 0;
            say("NORMAL");
        } else {
            v.infrared = 0;
            say("ULTRACOLOUR");
            v.ultracolour = 1;
            v.oceanvision = v.plantvision = 0;
        }
        break;
    case 'p':
        if (v.plantvision) {
            v.plantvision = 0;
            say("NORMAL");
        } else {
            v.infrared = v.ultracolour = v.oceanvision = 0;
            say("PLANTVISION");
            v.plantvision = 1;
        }
        break;
    case 'o':
        if (v.oceanvision) {
            v.oceanvision = 0;
            say("NORMAL");
        } else {
            v.infrared = v.ultracolour = 0;
            say("OCEANVISION");
            v.oceanvision = 1;
            v.plantvision = 0;
        }
        break;
    case 'h':
        // A negative mode, left by hide_finder_for_picture, falls to default and turns the finder
        // off.
        switch (hopper_finder_mode) {
        case 0: hopper_finder_mode = 1; say("BRACKETS ON"); break;
        case 1: hopper_finder_mode = 2; say("LINES ON"); break;
        case 2: hopper_finder_mode = 3; say("BRACKETS AND LINES ON"); break;
        default: hopper_finder_mode = 0; say("HOPPER FINDER OFF"); break;
        }
        break;
    case 'v':
        // Only the values 0 and 1 toggle; any other value is left as it is, with no message. 'd'
        // works the same way.
        if (hide_pod_locator == 0) {
            hide_pod_locator = 1;
            say("HIDING VERTICAL PODLOCATOR LINE");
        } else if (hide_pod_locator == 1) {
            hide_pod_locator = 0;
            say("SHOWING VERTICAL PODLOCATOR LINE");
        }
        break;
    case 'd':
        if (hide_debris == 1) {
            hide_debris = 0;
            say("SHOWING DEBRIS");
        } else if (hide_debris == 0) {
            hide_debris = 1;
            say("HIDING DEBRIS");
        }
        break;
    case KEY_ESC:
        // Esc first closes help and stops reading for this frame. On foot, it stops reading only
        // if quit_on_foot returns true; keys still queued wait for the next frame.
        if (s.help_shown) {
            s.help_shown = 0;
            return false;
        }
        if (on_foot && quit_on_foot())
            return false;
        break;
    default:
        // Digits 1 to 9 toggle cruising at 10 to 90.
        if (key >= '1' && key <= '9')
            cruise_toggle(static_cast<float>(10 * (key - '0')));
        break;
    }
    return true;
}

} // namespace

void apply_degrassify()
{
    // This runs after each character key, so 'g' takes effect before the next key is read.
    if (degrassify && ground_fill_mode == GROUND_FILL_GRASS)
        ground_fill_mode = GROUND_FILL_DEGRASSED;
    else if (!degrassify && ground_fill_mode == GROUND_FILL_DEGRASSED)
        ground_fill_mode = GROUND_FILL_GRASS;
}

void hide_finder_for_picture()
{
    surface_state& s = surface_visit;
    // The sign flips only when no picture is pending and no panorama runs, so a second call during
    // the same picture cannot flip it back.
    if (!s.snapshot_pending && s.wide_step == 0)
        hopper_finder_mode = static_cast<int16_t>(-hopper_finder_mode);
}

void surface_keys()
{
    while (key_waiting()) {
        uint16_t key = read_key();
        if (key == KEY_EXTENDED) {
            extended_key(read_key());
            continue;
        }
        bool go_on = character_key(key);
        apply_degrassify();
        if (!go_on)
            return;
    }
}

void slide_hud_bar()
{
    surface_state& s = surface_visit;
    // A negative slide stops at 0; a positive one stops at 180 and marks the bar lowered.
    if (s.hud_bar_slide < 0) {
        s.hud_bar_position = static_cast<int16_t>(s.hud_bar_position + s.hud_bar_slide);
        if (s.hud_bar_position <= 0) {
            s.hud_bar_position = 0;
            s.hud_bar_slide = 0;
        }
    } else if (s.hud_bar_slide > 0) {
        s.hud_bar_position = static_cast<int16_t>(s.hud_bar_position + s.hud_bar_slide);
        if (s.hud_bar_position >= 180) {
            s.hud_bar_position = 180;
            s.hud_bar_slide = 0;
            s.hud_bar_lowered = 1;
        }
    }
}
