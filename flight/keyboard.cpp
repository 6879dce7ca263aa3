/*
 * Turns the frame's waiting keys into game actions and gives the frame loop one frame key.
 * space_keyboard reads keys until none wait: on the roof with the HUD hidden every key goes to
 * roof_key; otherwise a key the console forwarded comes first, extended keys go to extended_key
 * and ASCII keys to ascii_key. ascii_key hands a key to any open text input (label, local number,
 * parsis coordinates, targets list) before the shortcuts see it. Shortcuts run menu items by
 * pointing the shared menu state at an item, calling its action and, for most keys, restoring the
 * state afterwards.
 */
#include "flight/keyboard.h"

#include <cstring>

#include "engine/input.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "flight/console.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "flight/snapshot.h"
#include "flight/window_hud.h"
#include "flight/onboard_menus.h"
#include "flight/target_labels.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"

uint8_t light_scaling, advanced_light_scaling;
uint8_t roof_hud_hidden;
// The typed characters followed by a zero at local_number_length, so the buffer can be shown as a
// string.
std::array<char, LOCAL_NUMBER_MAX + 1> local_number_text{};
uint8_t local_number_length;
uint8_t parsis_input_active;
// Which of the three rows of parsis_input_text is being typed; parsis_input_length counts that
// row's characters only.
uint8_t parsis_input_axis;
uint8_t parsis_input_length;
char parsis_input_text[3][PARSIS_INPUT_MAX + 1];

namespace {

// Backslash arrives as its plain character code, not as an extended key.
constexpr uint16_t KEY_BACKSLASH = '\\';
// The range that '+' and '-' keep brightness in; a press at either end does nothing.
constexpr uint8_t BRIGHTNESS_MIN = 10, BRIGHTNESS_MAX = 63;
// Degrees added per arrow press; the frame loop divides the rate by 1.1 each frame and zeroes it
// below 0.5.
constexpr float KEY_TURN = 1.5f;

// What became of a key: it stays the frame key, or it closed or cancelled
// something and leaves none.
enum class key_result : uint8_t { kept, consumed };

// ---- The roof set (on the roof with the roof HUD hidden) ----

void roof_key(bool extended, uint16_t key)
{
    // Delete is the only extended key with an effect here; the caller still reports the key as the
    // frame key.
    if (extended) {
        if (key == SCAN_DELETE)
            save_snapshot(0, 0);
        return;
    }
    if (key == '*')
        save_snapshot(0, 1);
    else if (key == 'b')
        save_snapshot(0, 0);
    else if (key == KEY_BACKSLASH) {
        // While this set is active every key comes here, so backslash is the only way back to the
        // HUD.
        roof_hud_hidden = 0;
        set_status_line("HUD ON", 50);
    }
}

// ---- Extended keys ----

void targets_list_key(uint16_t scan)
{
    // The list shows three rows: range_list_top is the first entry shown, range_list_row the
    // cursor within them (0..2). Down moves the cursor to the bottom row, then scrolls; with 5
    // entries, top stops at 2, showing entries 2..4.
    if (scan == SCAN_DOWN) {
        if (range_list_row < 2) {
            // With fewer than three entries the cursor stops on the last one: with 2 it stops at
            // row 1; with none it never moves.
            if (range_list_top + range_list_row < range_target_count - 1)
                ++range_list_row;
        } else if (range_target_count - 3 > range_list_top) {
            ++range_list_top;
            // Raised only when the window scrolls, not when only the cursor moves.
            range_list_changed = 1;
        }
    } else if (scan == SCAN_UP) {
        if (range_list_row > 0) {
            --range_list_row;
        } else if (range_list_top > 0) {
            --range_list_top;
            range_list_changed = 1;
        }
    }
}

void extended_key(uint16_t scan)
{
    // While the list is open every extended key goes to it, so F1, Delete and the turn keys do
    // nothing.
    if (targets_list_shown) {
        targets_list_key(scan);
        return;
    }
    switch (scan) {
    case SCAN_LEFT:
        stardrifter_turn_rate += KEY_TURN;
        set_status_line("PITCH - R", 25);
        break;
    case SCAN_RIGHT:
        stardrifter_turn_rate -= KEY_TURN;
        set_status_line("PITCH - L", 25);
        break;
    case SCAN_UP:
        // Starts the lift ride; the frame loop's run_lift moves the observer and counts
        // lift_counter down.
        lift_counter = LIFT_UP;
        break;
    case SCAN_F1:
        help_overlay_shown = !help_overlay_shown;
        break;
    case SCAN_DELETE:
        save_snapshot(0, 0);
        break;
    default:
        break;
    }
}

// ---- Text inputs ----

key_result label_key(uint16_t key, bool star)
{
    // One routine serves both labels; star selects the remote label and its cursor, otherwise the
    // local label and its cursor.
    std::array<char, TARGET_LABEL_LENGTH + 1>& text = star ? remote_label_text : local_label_text;
    uint8_t& cursor = star ? star_label_cursor : body_label_cursor;
    if (key == KEY_ESC) {
        // The typed name is dropped: the next refresh reads the label again.
        if (star) {
            star_label_input = 0;
            remote_label_loaded_key = TARGET_LABEL_RELOAD;
        } else {
            body_label_input = 0;
            local_label_loaded_key = TARGET_LABEL_RELOAD;
        }
        return key_result::consumed;
    }
    // Printable keys are written at the cursor, lower case raised to upper; once the cursor
    // reaches LABEL_LENGTH further characters are ignored. Backspace blanks with a space, not a
    // zero, so the label keeps its fixed width.
    if (key >= 32 && key <= 126 && cursor < LABEL_LENGTH) {
        if (key >= 'a' && key <= 'z')
            key = static_cast<uint16_t>(key - 'a' + 'A');
        text[cursor] = static_cast<char>(key);
        ++cursor;
    } else if (key == KEY_BACKSPACE && cursor > 0) {
        --cursor;
        text[cursor] = ' ';
    } else if (key == KEY_ENTER) {
        // Runs devices item 1 (star) or 2 (body) on page 3, and unlike with_devices_item leaves
        // menu_page and pointed_item pointing there.
        menu_page = 3;
        pointed_item = star ? 1 : 2;
        devices_action();
    }
    return key_result::kept;
}

// A whole decimal number of digits only; false when there is none or it
// does not fit 32 signed bits (no body carries such a number).
bool parse_count(const char* begin, const char* end, int32_t& value)
{
    // An empty side fails, so "3/" (no planet after the slash) ends as NOT EXTANT.
    if (begin == end)
        return false;
    int64_t v = 0;
    for (const char* p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        // Checked after every digit, so v never grows past INT32_MAX * 10 + 9 before it is
        // refused.
        if (v > INT32_MAX)
            return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

// Text "P" picks planet P as body index P - 1 when 1 <= P <= nearstar_planet_count. Text "M/P"
// (moon first) searches the bodies for parent P - 1 and moon number M - 1: "2/3" finds the body
// whose parent is 2 and whose moon number is 1.
void choose_local_body()
{
    const char* text = local_number_text.data();
    const char* end = text + local_number_length;
    const char* slash = static_cast<const char*>(std::memchr(text, '/', local_number_length));
    int32_t planet = 0;
    int16_t found = -1;
    if (slash == nullptr) {
        if (parse_count(text, end, planet) && planet >= 1 && planet <= nearstar_planet_count)
            found = static_cast<int16_t>(planet - 1);
    } else {
        int32_t moon = 0;
        if (parse_count(text, slash, moon) && parse_count(slash + 1, end, planet)) {
            for (int16_t j = 0; j < nearstar_body_count && j < MAX_BODIES; ++j) {
                // The last test refuses bodies without a parent: with P = 0, planet - 1 is -1 and
                // would otherwise match a planet.
                if (body_parent[j] == planet - 1 && body_moon_number[j] == moon - 1 && body_parent[j] != -1) {
                    found = j;
                    break;
                }
            }
        }
    }
    // The pick stays pending, so the player can edit the number and press Enter again.
    if (found == -1) {
        set_status_line("NOT EXTANT", 100);
        return;
    }
    local_target = static_cast<int8_t>(found);
    fix_local_target();
    local_pick_pending = 0;
}

key_result local_number_key(uint16_t key)
{
    // Esc cancels the whole pick: the local target and any fine approach are dropped too.
    if (key == KEY_ESC) {
        local_target = -1;
        local_pick_pending = 0;
        fine_approach = 0;
        set_status_line("CANCELLED", 50);
        return key_result::consumed;
    }
    // A length past the buffer is reset before it is used as an index.
    if (local_number_length > LOCAL_NUMBER_MAX)
        local_number_length = 0;
    if (key == KEY_BACKSPACE && local_number_length > 0) {
        --local_number_length;
        local_number_text[local_number_length] = 0;
        set_status_line(local_number_text.data(), 100);
    } else if (((key >= '0' && key <= '9') || key == '/') && local_number_length < LOCAL_NUMBER_MAX) {
        const bool has_slash = std::memchr(local_number_text.data(), '/', local_number_length) != nullptr;
        // A slash is refused as the first character or as a second one; the key is still reported
        // as the frame key.
        if (key == '/' && (local_number_length == 0 || has_slash))
            return key_result::kept;
        local_number_text[local_number_length] = static_cast<char>(key);
        ++local_number_length;
        local_number_text[local_number_length] = 0;
        set_status_line(local_number_text.data(), 100);
    } else if (key == KEY_ENTER && local_number_length > 0) {
        choose_local_body();
    }
    return key_result::kept;
}

// The typed value in 64 bits: 14 digits cannot overflow it, and a value
// beyond 32 bits stays as typed so that the range check refuses it.
int64_t parsis_value(const char* text)
{
    // Reading stops at the first non-digit: "" and "-" both give 0. Fourteen digits reach at most
    // 99999999999999, far below the 64-bit limit.
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    int64_t v = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        v = v * 10 + (*text - '0');
    return negative ? -v : v;
}

key_result parsis_key(uint16_t key)
{
    if (key == KEY_ESC) {
        parsis_input_active = 0;
        remote_target_kind = 0;
        set_status_line("CANCELLED", 50);
        return key_result::consumed;
    }
    // An axis or length out of range restarts the input at the x axis before anything is indexed.
    if (parsis_input_axis > 2 || parsis_input_length > PARSIS_INPUT_MAX) {
        parsis_input_axis = 0;
        parsis_input_length = 0;
    }
    char* text = parsis_input_text[parsis_input_axis];
    if (key == KEY_BACKSPACE && parsis_input_length > 0) {
        --parsis_input_length;
        text[parsis_input_length] = 0;
    } else if (((key >= '0' && key <= '9') && parsis_input_length < PARSIS_INPUT_MAX) ||
               (key == '-' && parsis_input_length == 0)) {
        text[parsis_input_length] = static_cast<char>(key);
        ++parsis_input_length;
        text[parsis_input_length] = 0;
    } else if (key == KEY_ENTER) {
        text[parsis_input_length] = 0;
        const int64_t typed = parsis_value(text);
        const auto value = static_cast<double>(typed);
        if (parsis_input_axis == 0) {
            remote_target_x = value;
            remote_cell_x = CELL_UNKNOWN;
            // The next axis's text is cleared so that its input starts empty; its length is reset
            // below.
            std::memset(parsis_input_text[1], 0, sizeof parsis_input_text[1]);
        } else if (parsis_input_axis == 1) {
            // Typed as shown, upward positive; y grows downward. The whole
            // number is negated, so a typed 0 stays +0 in the saved state.
            remote_target_y = static_cast<double>(-typed);
            remote_cell_y = CELL_UNKNOWN;
            std::memset(parsis_input_text[2], 0, sizeof parsis_input_text[2]);
        } else {
            remote_target_z = value;
            remote_cell_z = CELL_UNKNOWN;
        }
        parsis_input_length = 0;
        ++parsis_input_axis;
        // After z the input closes and the remote star is found again: "12" Enter, "-5" Enter, "7"
        // Enter give x 12, y 5, z 7.
        if (parsis_input_axis > 2) {
            parsis_input_active = 0;
            retarget_remote_star();
        }
    }
    if (parsis_input_axis <= 2)
        set_status_line(parsis_input_text[parsis_input_axis], 100);
    return key_result::kept;
}

// ---- ASCII keys ----

bool pick_pending() { return remote_pick_pending || local_pick_pending; }

// Runs a devices item as though it were pointed at, then puts page and item back, so the player's
// place in the menus is unchanged.
void with_devices_item(uint16_t page, int16_t item)
{
    const uint16_t saved_page = menu_page;
    const int16_t saved_item = pointed_item;
    menu_page = page;
    pointed_item = item;
    devices_action();
    menu_page = saved_page;
    pointed_item = saved_item;
}

// The same for the FCS menu; only the pointed item is saved, menu_page is left alone.
void with_fcs_item(int16_t item)
{
    const int16_t saved_item = pointed_item;
    pointed_item = item;
    fcs_action();
    pointed_item = saved_item;
}

// Setting the rebuild key and clearing both rebuild indices makes the maps be built again with the
// new filter.
void toggle_map_filter(uint8_t& filter, const char* on_text, const char* off_text)
{
    filter = !filter;
    map_pair_key = MAP_REBUILD_KEY;
    map_rebuild_a = map_rebuild_b = -1;
    set_status_line(filter ? on_text : off_text, 50);
}

void pick_range_target()
{
    // Ignored while a range scan runs; the chosen entry is top + row, checked against both the
    // count and the arrays' size.
    if (range_scan_active)
        return;
    const int32_t e = range_list_top + range_list_row;
    if (e < 0 || e >= range_target_count || e >= TARGETS_IN_RANGE_MAX)
        return;
    remote_target_x = range_target_x[static_cast<size_t>(e)];
    remote_target_y = range_target_y[static_cast<size_t>(e)];
    remote_target_z = range_target_z[static_cast<size_t>(e)];
    remote_cell_x = range_target_cell_x[static_cast<size_t>(e)];
    remote_cell_y = range_target_cell_y[static_cast<size_t>(e)];
    remote_cell_z = range_target_cell_z[static_cast<size_t>(e)];
    derive_remote_star();
    fix_remote_target();
}

key_result ascii_key(uint16_t key)
{
    // Checked first, so '*' always takes a snapshot and can never be typed into a label.
    if (key == '*') {
        save_snapshot(0, 1);
        return key_result::kept;
    }
    // Esc first closes an open data window or the help overlay, and goes no further.
    if (key == KEY_ESC && (data_window != 0 || help_overlay_shown)) {
        data_window_step = -2;
        help_overlay_shown = 0;
        return key_result::consumed;
    }
    // The HUD is hidden without returning, so backslash still goes on to the inputs below.
    if (key == KEY_BACKSLASH && on_roof) {
        roof_hud_hidden = 1;
        set_status_line("HUD OFF", 50);
    }
    if (key == KEY_ESC && remote_pick_pending) {
        remote_pick_pending = 0;
        remote_target_kind = 0;
        set_status_line("CANCELLED", 50);
        return key_result::consumed;
    }
    // An open label takes every remaining key, so 'b' and the shortcuts below are typed instead of
    // run.
    if (star_label_input)
        return label_key(key, true);
    if (body_label_input)
        return label_key(key, false);
    if (key == 'b')
        save_snapshot(0, 0);
    // Only Esc and Enter belong to the open list; other keys fall through to the menus and
    // shortcuts.
    if (targets_list_shown) {
        if (key == KEY_ESC) {
            targets_list_shown = 0;
            return key_result::consumed;
        }
        if (key == KEY_ENTER) {
            pick_range_target();
            return key_result::kept;
        }
    }
    if (local_pick_pending)
        return local_number_key(key);
    if (parsis_input_active)
        return parsis_key(key);
    if (!pick_pending()) {
        screen_sleep_counter = 100;
        // With no pick pending, 1..5 choose a menu and 6..9 run items 1..4 of the active one: '7'
        // runs item 2.
        if (key >= '1' && key <= '5') {
            active_menu = static_cast<uint16_t>(key - '0');
            menu_page = 0;
        } else if (key >= '6' && key <= '9') {
            pointed_item = static_cast<int16_t>(key - '5');
            menu_action();
        }
    }
    if (key == '+' && brightness < BRIGHTNESS_MAX)
        ++brightness;
    if (key == '-' && brightness > BRIGHTNESS_MIN)
        --brightness;
    // These shortcuts wait while a pick is pending; they are lower case only, so shifted letters
    // do nothing.
    if (!pick_pending()) {
        switch (key) {
        case 'h': with_devices_item(4, 2); break;
        case 's': with_devices_item(4, 3); break;
        case 'r': with_fcs_item(1); break;
        case 'v': with_fcs_item(2); break;
        case 'l': with_fcs_item(3); break;
        default: break;
        }
    }
    switch (key) {
    case 'i':
        // Internal light cycles: from 0 it goes to 1 with switch 1, otherwise down by one with
        // switch -1.
        if (internal_light_level == 0) {
            internal_light_level = 1;
            internal_light_switch = 1;
        } else {
            --internal_light_level;
            internal_light_switch = -1;
        }
        break;
    // Unlike the shortcuts above, these run even while a pick is pending.
    case 'q': with_devices_item(2, 2); break;
    case 'w': with_devices_item(2, 3); break;
    case 'e': with_devices_item(2, 4); break;
    case 'z': with_devices_item(2, 6); break;
    case KEY_TAB: antialiasing = !antialiasing; break;
    case 'c': toggle_map_filter(cloud_filter, "CLOUD FILTER ON", "CLOUD FILTER OFF"); break;
    case 'x': toggle_map_filter(terrain_filter, "TERRAIN FILTER ON", "TERRAIN FILTER OFF"); break;
    case '/':
        // Turning either scaling on turns the other off, so at most one is on.
        light_scaling = !light_scaling;
        if (light_scaling)
            advanced_light_scaling = 0;
        break;
    case '?':
        advanced_light_scaling = !advanced_light_scaling;
        if (advanced_light_scaling)
            light_scaling = 0;
        break;
    default:
        break;
    }
    return key_result::kept;
}

// Reads one waiting key; an extended key's scan code follows a 0.
void read_waiting_key(bool& extended, uint16_t& key)
{
    key = read_key();
    extended = key == KEY_EXTENDED;
    if (extended)
        key = read_key();
}

} // namespace

int32_t space_keyboard()
{
    int32_t frame_key = FRAME_KEY_NONE;
    // Keys are read until none wait, each one overwriting frame_key, so the frame key is the last
    // key read.
    for (bool first = true;; first = false) {
        bool extended = false;
        uint16_t key = 0;
        if (on_roof && roof_hud_hidden) {
            if (!key_waiting())
                break;
            read_waiting_key(extended, key);
            roof_key(extended, key);
            frame_key = extended ? FRAME_KEY_EXTENDED + key : key;
            continue;
        }
        // Keys the console handed on come first, one per frame; while a
        // console screen is looked at the waiting keys are the console's.
        if (first && goes_forwarded_scan != -1) {
            extended = true;
            key = static_cast<uint16_t>(goes_forwarded_scan);
            goes_forwarded_scan = -1;
        } else if (first && goes_forwarded_char != -1) {
            key = static_cast<uint16_t>(goes_forwarded_char);
            goes_forwarded_char = -1;
        } else if (goes_panel != -1 || !key_waiting()) {
            break;
        } else {
            read_waiting_key(extended, key);
        }
        if (extended) {
            extended_key(key);
            frame_key = FRAME_KEY_EXTENDED + key;
        } else {
            // An Esc that closed or cancelled something gives no frame key, so the loop does not
            // treat it as a request to leave.
            frame_key = ascii_key(key) == key_result::consumed ? FRAME_KEY_NONE : key;
        }
    }
    return frame_key;
}
