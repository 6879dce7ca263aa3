/*
 * Builds the pages of the flight control and onboard devices menus into the display text, and
 * carries out the item the observer picks on them. refresh_display_pages calls fcs_page or
 * devices_page each time the display is rebuilt, and menu_action sends a pick to fcs_action or
 * devices_action by active_menu. The onboard devices menu has a chooser page (menu_page 0) that
 * opens four sub-pages, each with its own page and action function. Every action works on shared
 * flight state, chiefly local_target, local_target_reached, fine_approach, vimana_active and
 * local_vimana_state, and reports its outcome through set_status_line. So each page shows labels
 * that name what its action will do next.
 */
#include "flight/onboard_menus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/camera.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "flight/main_loop.h"
#include "flight/onboard_display.h"
#include "flight/onboard_options.h"
#include "flight/keyboard.h"
#include "flight/vimana_flight.h"
#include "flight/window_hud.h"
#include "flight/console.h"
#include "flight/target_labels.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"

// Indexed by a planet's body index: local_target for a planet, or the parent index for a moon.
// Lookups go through text_at, so an index of 20 or more appends nothing.
const std::array<const char*, PLANET_ORDINAL_COUNT> planet_ordinal_text = {
    "first",      "second",     "third",     "fourth",     "fifth",       "sixth",      "seventh",
    "eight",      "nineth",     "tenth",     "eleventh",   "twelveth",    "thiteenth",  "fourteenth",
    "fifteenth",  "sixteenth",  "seventeenth", "eighteenth", "nineteenth", "twentyth"};

namespace {

// Second argument of set_status_line for menu messages. Some refusals and the landing cancel pass
// 75 or 100 instead.
constexpr int16_t STATUS_MENU = 50;
// fcs_power at or below this counts as no charge. At that level vimana flight and fine approach
// won't start, and a help request is allowed if lithium is also 0.
constexpr int16_t POWER_EMPTY = FCS_POWER_EMPTY;
// Value the reset item puts in onboard_countdown. draw_3d_char dims every letter by the amount
// above 100, so the reset starts the letters 50 intensity steps darker.
constexpr int16_t ONBOARD_RESET = 150;
// The landing pod goes back up from wherever it is.
constexpr int16_t CAPSULE_CLIMB = -2;
// A new landing request starts at this latitude and at longitude 0.
constexpr int16_t LANDING_LATITUDE_START = 60;
// Bodies whose surface cannot be landed on: internally hot, large not
// consistent, substellar objects and companion stars.
constexpr std::array<int8_t, 4> UNLANDABLE_TYPES = {0, 6, 9, 10};
// Closer than this to the body, the landing request is taken.
constexpr double LANDING_REQUEST_RANGE = 1.0;
// Beyond this the planet finder sees no system.
constexpr float FINDER_RANGE = 20000;
// A nearstar of this class makes the finder report say "protoplanets".
constexpr uint16_t PROTO_STAR_CLASS = 9;
// Scooping: class 5 stars always, class 6 stars above this radius.
constexpr uint16_t SCOOP_CLASS = 5;
// Class 6 stars qualify only with nearstar_radius strictly above 4.0.
constexpr uint16_t SCOOP_LARGE_CLASS = 6;
constexpr float SCOOP_LARGE_RADIUS = 4.0f;
// The rescue ship: at least a minute, plus up to half an hour by how far
// from the origin the ship is stranded.
constexpr double HELP_BASE_DELAY = 60;
// Extra delay = min(|x + y + z| * 0.0001, 1800). For example, a coordinate sum of 5,000,000 gives
// 500, so the ship arrives between 60 and 560 after the request, by random_unit.
constexpr double HELP_DISTANCE_FACTOR = 0.0001;
constexpr double HELP_LONGEST_EXTRA = 1800;
// help_signal while a request is out. HELP_REFUSED (-1) makes the emergency page show its note,
// and the clear status item sets help_signal back to 0.
constexpr int8_t HELP_BEACON_FULL = 63;
constexpr int8_t HELP_REFUSED = -1;
// Size of TRACKING_MODE_TEXT and the modulus next_tracking_mode wraps at. Mode 0 means tracking is
// off.
constexpr uint8_t TRACKING_MODES = 7;
// Any nonzero local_vimana_state counts as a hop under way. This value is the one fcs_vimana sets
// for a hop inside the target system.
constexpr uint8_t LOCAL_HOP_REQUESTED = 2;

// Data windows chosen by the miscellaneous items 2, 3, 4 and 6.
constexpr uint8_t data_window_for_item(int16_t item)
{
    // Item 1 is the light switch, handled before this function is called. Any item mapped to 0
    // leaves the data window unchanged.
    switch (item) {
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    case 6:
        return 5;
    default:
        return 0;
    }
}

// label is the text of menu item 3; sentence follows "tracking status: performing ".
struct tracking_mode_text {
    const char* label;
    const char* sentence;
};
// Entry 0's empty sentence is never shown, because mode 0 reports tracking as inactive.
constexpr std::array<tracking_mode_text, TRACKING_MODES> TRACKING_MODE_TEXT = {{
    {"drive tracking mode", ""},
    {"fixed-point chase", "fixed-point chase."},
    {"far chase", "far chase."},
    {"syncrone orbit", "syncrone orbit."},
    {"high-speed orbit", "high-speed orbit."},
    {"near chase", "near chase."},
    {"high-speed near", "high-speed near chase."},
}};

// Guards every body_* array read indexed by local_target.
bool valid_body(int32_t k) { return k >= 0 && k < MAX_BODIES; }

// Every text lookup by an index that may come from a damaged state.
template <std::size_t N>
const char* text_at(const std::array<const char*, N>& table, int32_t index)
{
    // An index out of range yields an empty string, so append_description adds nothing to the
    // line.
    return index >= 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : "";
}

void append_number(double value) { append_description(number_text(value)); }

bool at_nearstar_of_remote_target()
{
    // kept: an exact comparison; the nearstar takes the remote target's
    // coordinates when its system is generated on arrival.
    return nearstar_x == remote_target_x && nearstar_y == remote_target_y && nearstar_z == remote_target_z;
}

// fcs_vimana treats vimana_active with no hop differently from a running hop.
bool hop_under_way() { return local_vimana_state != 0; }

// An approach stopped during the hop also ends the hop, so that nothing is
// left flying toward a target that is gone.
void end_hop()
{
    if (hop_under_way()) {
        vimana_active = 0;
        local_vimana_state = 0;
    }
}

// Choosing a flight control item withdraws a landing request, and calls a
// descending capsule back.
void cancel_landing()
{
    // The request is always withdrawn. The status line shows only when the capsule was moving down
    // (capsule_motion > 0).
    landing_site_set = 0;
    if (capsule_motion > 0) {
        set_status_line("CANCELLED LANDING", 100);
        capsule_motion = CAPSULE_CLIMB;
    }
}

double distance_to_local_target()
{
    // body_position fills body_pos_x/y/z, so it must run before those globals are read.
    body_position(local_target);
    const double dx = stardrifter_x - body_pos_x, dy = stardrifter_y - body_pos_y, dz = stardrifter_z - body_pos_z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---------------------------------------------------------------- page 1

void fcs_local_target_line()
{
    if (local_target == -1)
        return;
    set_description_line(1, "local target: ");
    if (!valid_body(local_target))
        return;
    const int16_t parent = body_parent[static_cast<size_t>(local_target)];
    // A moon: its moon number is stored from 0, hence the +1. For example, moon 0 of body 2 reads
    // "moon #1 of third planet. " followed by its type.
    if (parent != -1) {
        append_description("moon #");
        append_number(body_moon_number[static_cast<size_t>(local_target)] + 1);
        append_description(" of ");
        append_description(text_at(planet_ordinal_text, parent));
    } else {
        append_description(text_at(planet_ordinal_text, local_target));
    }
    append_description(" planet. ");
    append_description(text_at(planet_type_text, body_type[static_cast<size_t>(local_target)]));
}

void fcs_remote_target_line()
{
    // Kind 1 is a star, any other nonzero kind is a parsis coordinate target, and 0 is none.
    if (remote_target_kind == 1) {
        set_description_line(2, "remote target: class ");
        append_number(remote_star_class);
        append_description(" star; ");
        append_description(text_at(star_class_text, remote_star_class));
    } else if (remote_target_kind != 0) {
        set_description_line(2, "direct parsis target: non-star type.");
    } else {
        set_description_line(2, "no remote target selected");
    }
}

void fcs_range_line()
{
    set_description_line(3, "current range: elapsed ");
    // Charge above the empty level, clamped to 0 so it never shows a negative number.
    append_number(std::max(0, fcs_power - POWER_EMPTY));
    append_description(" kilodyams, remaining lithium: ");
    append_number(lithium);
    append_description(" grams.");
}

void fcs_set_remote_target()
{
    // Refused while vimana flight runs or parsis coordinates are being typed.
    if (vimana_active || parsis_input_active) {
        set_status_line("CONFLICT", STATUS_MENU);
        return;
    }
    set_status_line("TGT-REMOTE", STATUS_MENU);
    cancel_landing();
    // While the pick is pending, both draw_display_text and draw_display_highlights skip drawing.
    // The old remote target is dropped until the pick completes.
    remote_pick_pending = 1;
    remote_target_kind = 0;
}

void fcs_vimana()
{
    cancel_landing();
    // Stopping: with no hop, the flight just ends. A hop under fine approach ends everything and
    // marks the local target reached and cleared. A hop without fine approach is left running, and
    // the item does nothing.
    if (vimana_active) {
        if (!hop_under_way()) {
            vimana_active = 0;
            set_status_line("IDLE", STATUS_MENU);
        } else if (fine_approach) {
            set_status_line("IDLE", STATUS_MENU);
            vimana_active = 0;
            local_vimana_state = 0;
            local_target = -1;
            fine_approach = 0;
            local_target_reached = 1;
        }
        return;
    }
    // Checked only when starting, after the stop branch has returned.
    if (lithium_scoping || parsis_input_active) {
        set_status_line("CONFLICT", STATUS_MENU);
        return;
    }
    // With no charge the item does nothing and shows no status.
    if (fcs_power <= POWER_EMPTY)
        return;
    // Inside the remote target's system with a local target under fine approach but not yet
    // reached, the item requests a hop. It returns without setting vimana_active.
    if (at_nearstar_of_remote_target() && local_target != -1 && !local_target_reached && fine_approach) {
        local_vimana_state = LOCAL_HOP_REQUESTED;
        return;
    }
    // A flight toward a remote target resets arrival and drops any local target.
    if (remote_target_kind != 0) {
        arrival_system_pending = 1;
        remote_target_reached = 0;
        local_target_reached = 0;
        local_target = -1;
        fine_approach = 0;
    }
    // Without a remote target nothing moves; the item then stops it.
    vimana_active = 1;
}

void fcs_local_target()
{
    // The three branches match item 3's labels in fcs_page: set local target, stop fine approach,
    // start fine approach.
    if (local_target == -1 || local_target_reached) {
        cancel_landing();
        // A local target can only be picked once the remote target has been reached.
        if (!remote_target_reached) {
            set_status_line("NEED RECAL", 75);
            return;
        }
        if (nearstar_planet_count <= 0) {
            set_status_line("NO PLANETS", 100);
            return;
        }
        local_target = -1;
        // Like remote_pick_pending, this flag suppresses the display highlights until the pick is
        // made.
        local_pick_pending = 1;
        fine_approach = 0;
        end_hop();
        local_target_reached = 0;
        local_number_length = 0;
    } else if (fine_approach) {
        set_status_line("IDLE", STATUS_MENU);
        local_target = -1;
        fine_approach = 0;
        local_target_reached = 1;
        end_hop();
    } else if (fcs_power > POWER_EMPTY) {
        fine_approach = 1;
        set_status_line("CONFIRM", STATUS_MENU);
    }
}

void fcs_landing()
{
    // Item 4 shows "clear local target" when a target is set but not reached and there is no fine
    // approach. The next branch carries that out by dropping the target with TGT REJECT.
    if (fine_approach || local_target == -1) {
        set_status_line("ERROR", STATUS_MENU);
        return;
    }
    if (!local_target_reached) {
        local_target = -1;
        set_status_line("TGT REJECT", STATUS_MENU);
        return;
    }
    // The comparison is negated, so a NaN distance is refused too.
    if (!(distance_to_local_target() < LANDING_REQUEST_RANGE)) {
        set_status_line("GET CLOSER FIRST", STATUS_MENU);
        return;
    }
    // A toggle: choosing the item again with a request set withdraws it.
    landing_site_set = landing_site_set ? 0 : 1;
    if (!landing_site_set) {
        set_status_line("IDLE", STATUS_MENU);
        return;
    }
    // An invalid index reads as type 0, which is in the unlandable list, so the request ends as
    // IMPOSSIBLE.
    const int8_t type = valid_body(local_target) ? body_type[static_cast<size_t>(local_target)] : 0;
    if (std::find(UNLANDABLE_TYPES.begin(), UNLANDABLE_TYPES.end(), type) != UNLANDABLE_TYPES.end()) {
        set_status_line("IMPOSSIBLE", STATUS_MENU);
        landing_site_set = 0;
        return;
    }
    set_status_line("SURFACE", STATUS_MENU);
    landing_longitude = 0;
    landing_latitude = LANDING_LATITUDE_START;
}

// ---------------------------------------------------------------- page 2

void finder_report()
{
    const float dx = static_cast<float>(stardrifter_x - nearstar_x);
    const float dy = static_cast<float>(stardrifter_y - nearstar_y);
    const float dz = static_cast<float>(stardrifter_z - nearstar_z);
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The comparison is negated, so a NaN distance also reports no system.
    if (!(d < FINDER_RANGE)) {
        set_description_line(3, "planet finder report: no stellar systems within remote sensors range.");
        return;
    }
    if (nearstar_planet_count <= 0) {
        set_description_line(3, "planet finder report: there are no major bodies in this system.");
        return;
    }
    // Clamped so the loop stays inside body_type. Companion stars are subtracted from the count of
    // planets shown.
    const int32_t planets = std::min<int32_t>(nearstar_planet_count, MAX_BODIES);
    int32_t companions = 0;
    for (int32_t k = 0; k < planets; ++k)
        companions += body_type[static_cast<size_t>(k)] == PLANET_TYPE_COMPANION_STAR;
    set_description_line(3, "planet finder report: system has ");
    append_number(planets - companions);
    append_description(" ");
    if (nearstar_class == PROTO_STAR_CLASS)
        append_description("proto");
    // The singular or plural is chosen from the unclamped nearstar_planet_count, which includes
    // companions.
    append_description(nearstar_planet_count == 1 ? "planet, and " : "planets, and ");
    // Minor bodies are all bodies beyond the planets. For example, 12 bodies with 5 planets gives
    // 7.
    append_number(nearstar_body_count - nearstar_planet_count);
    append_description(" minor bodies. ");
    append_number(nearstar_labelled_bodies);
    append_description(" labeled out of ");
    append_number(nearstar_body_count);
    append_description(".");
    if (companions > 0) {
        set_description_line(4, "system has ");
        append_number(companions);
        append_description(" companion stars.");
    }
}

void devices_navigation_page()
{
    // An item in capitals means its device is on.
    set_menu_item(1, starfield_amplifier ? "STARFIELD AMPLIFICATOR" : "starfield amplificator");
    set_menu_item(2, planet_finder ? "LOCAL PLANETS FINDER" : "local planets finder");
    // An out-of-range mode falls back to entry 0's label.
    const tracking_mode_text& mode =
        drive_tracking_mode < TRACKING_MODES ? TRACKING_MODE_TEXT[drive_tracking_mode] : TRACKING_MODE_TEXT[0];
    set_menu_item(3, mode.label);
    set_menu_item(4, force_radiation_limit ? "FORCE RADIATIONS LIMIT" : "force radiations limit");

    set_description_line(1, starfield_amplifier ? "starfield amplification active, "
                                                : "starfield amplification disabled, ");
    append_description(force_radiation_limit ? "high-radiation fields are avoided."
                                             : "high-radiation fields are ignored.");
    // "performing" is shown only while a local target is set and reached. Otherwise an active mode
    // shows as disconnected.
    const bool tracking = drive_tracking_mode != 0 && drive_tracking_mode < TRACKING_MODES;
    if (!tracking) {
        set_description_line(2, "tracking status: inactive.");
    } else if (local_target != -1 && local_target_reached) {
        set_description_line(2, "tracking status: performing ");
        append_description(mode.sentence);
    } else {
        set_description_line(2, "tracking status: disconnected.");
    }
    if (planet_finder)
        finder_report();
}

void devices_miscellaneous_page()
{
    // The page shows "on" only for exactly 1. The action flips the sign, so the values are 1 and
    // -1.
    set_menu_item(1, internal_light_switch == 1 ? "internal light on" : "internal light off");
    set_menu_item(2, data_window == 1 ? "REMOTE TARGET DATA" : "remote target data");
    set_menu_item(3, data_window == 2 ? "LOCAL TARGET DATA" : "local target data");
    set_menu_item(4, data_window == 3 ? "ENVIRONMENT DATA" : "environment data");
}

void devices_cartography_page()
{
    // While label input is open, the item assigns the label. Otherwise an existing record (above
    // 0) makes it a removal.
    if (star_label_input)
        set_menu_item(1, "assign star label");
    else if (remote_label_record > 0)
        set_menu_item(1, "remove star label");
    else
        set_menu_item(1, "label star as...");
    if (body_label_input)
        set_menu_item(2, "assign planet label");
    else if (local_label_record > 0)
        set_menu_item(2, "remove planet label");
    else
        set_menu_item(2, "label planet as...");
    set_menu_item(3, targets_list_shown ? "quit targets in range" : "show targets in range");
    set_menu_item(4, parsis_input_active ? "(enter coordinates)" : "set target to parsis");

    // Splits the truncated game time into groups of thousands. For example, 12,345,678 shows as
    // 12, 345 and 678.
    const int64_t t = trunc_i64(game_time);
    set_description_line(1, "epoc ");
    append_number(epoc);
    append_description(" triads ");
    append_number(static_cast<double>(t / 1000000));
    append_description(",");
    append_number(static_cast<double>(t % 1000000 / 1000));
    append_description(",");
    append_number(static_cast<double>(t % 1000));

    set_description_line(2, "parsis universal coordinates: ");
    append_number(static_cast<double>(round_i64(stardrifter_x)));
    append_description(";");
    // The y coordinate is shown with its sign flipped.
    append_number(static_cast<double>(-round_i64(stardrifter_y)));
    append_description(";");
    append_number(static_cast<double>(round_i64(stardrifter_z)));

    // Pitch is in degrees. It shows sin and -cos of the pitch times 100, truncated; pitch 0 gives
    // 0;-100.
    const double p = stardrifter_pitch * DEG_TO_RAD;
    set_description_line(3, "heading pitch: ");
    append_number(static_cast<double>(trunc_i64(100 * std::sin(p))));
    append_description(";");
    append_number(static_cast<double>(trunc_i64(-100 * std::cos(p))));
}

void devices_emergency_page()
{
    set_menu_item(1, "reset onboard system");
    set_menu_item(2, "send help request");
    set_menu_item(3, lithium_scoping ? "stop scoping lithium" : "scope for lithium");
    set_menu_item(4, "clear status");
    // The note appears only after a refused help request.
    if (help_signal == HELP_REFUSED) {
        set_description_line(1, "NOTE: there are no emergencies at the moment.");
        set_description_line(2, "help request not sent.");
    }
}

// ---------------------------------------------------------------- actions 2

void toggle_device(uint8_t& device)
{
    device = device ? 0 : 1;
    set_status_line(device ? "ACTIVE" : "INACTIVE", STATUS_MENU);
}

void next_tracking_mode()
{
    // Stepping past mode 6 wraps to 0. That turns tracking off, ends fine approach, marks the
    // target reached and ends any hop.
    drive_tracking_mode = static_cast<uint8_t>((drive_tracking_mode + 1) % TRACKING_MODES);
    if (drive_tracking_mode == 0) {
        set_status_line("IDLE", STATUS_MENU);
        fine_approach = 0;
        local_target_reached = 1;
        end_hop();
        return;
    }
    set_status_line("ACQUIRED", STATUS_MENU);
    // The ship approaches again and then tracks in the new mode.
    if (local_target != -1 && local_target_reached) {
        fine_approach = 1;
        local_target_reached = 0;
    }
}

void devices_navigation_action()
{
    switch (pointed_item) {
    case 1:
        toggle_device(starfield_amplifier);
        break;
    case 2:
        toggle_device(planet_finder);
        break;
    case 3:
        next_tracking_mode();
        break;
    case 4:
        toggle_device(force_radiation_limit);
        break;
    default:
        break;
    }
}

void choose_data_window(uint8_t window)
{
    // Choosing the open window again sets the step to -2. Choosing another window switches to it
    // and sets the step to +2.
    if (data_window == window) {
        data_window_step = -2;
    } else {
        data_window = window;
        data_window_step = 2;
    }
}

void devices_miscellaneous_action()
{
    if (pointed_item == 1) {
        // Negation swaps 1 and -1; a value of 0 would stay 0.
        internal_light_switch = static_cast<int8_t>(-internal_light_switch);
        set_status_line(internal_light_switch > 0 ? "ON" : "OFF", STATUS_MENU);
        return;
    }
    const uint8_t window = data_window_for_item(pointed_item);
    if (window != 0)
        choose_data_window(window);
}

void toggle_targets_in_range()
{
    targets_list_shown = targets_list_shown ? 0 : 1;
    if (!targets_list_shown)
        return;
    // The list state and name text are reset before collect_targets_in_range fills them.
    // range_name_count is zeroed after the fill.
    range_target_count = 0;
    range_list_row = 0;
    range_list_top = 0;
    range_scan_active = 1;
    std::memset(range_name_text, ' ', sizeof range_name_text);
    collect_targets_in_range();
    range_name_count = 0;
}

void toggle_parsis_input()
{
    // Opening coordinate entry clears the axis, length and text, drops the remote target and stops
    // vimana flight.
    parsis_input_active = parsis_input_active ? 0 : 1;
    if (!parsis_input_active) {
        set_status_line("TGT REJECT", 100);
        return;
    }
    parsis_input_axis = 0;
    parsis_input_length = 0;
    std::memset(parsis_input_text, 0, sizeof parsis_input_text);
    set_status_line("TGT MANUAL", 100);
    remote_target_kind = 0;
    vimana_active = 0;
}

void devices_cartography_action()
{
    switch (pointed_item) {
    case 1:
        star_label_action();
        break;
    case 2:
        body_label_action();
        break;
    case 3:
        toggle_targets_in_range();
        break;
    case 4:
        toggle_parsis_input();
        break;
    default:
        break;
    }
}

void request_help()
{
    // Help is allowed only when stranded, with no charge and no lithium. Otherwise help_signal
    // becomes -1.
    if (!(fcs_power <= POWER_EMPTY && lithium == 0)) {
        set_status_line("ERROR", STATUS_MENU);
        help_signal = HELP_REFUSED;
        return;
    }
    // The delay grows with the absolute sum of the three coordinates, capped at 1800.
    const double m =
        std::min(std::fabs(stardrifter_x + stardrifter_y + stardrifter_z) * HELP_DISTANCE_FACTOR, HELP_LONGEST_EXTRA);
    const double u = random_unit();
    help_arrival_time = game_time + HELP_BASE_DELAY + u * m;
    set_status_line("HELP REQ.", STATUS_MENU);
    help_signal = HELP_BEACON_FULL;
}

void toggle_scooping()
{
    if (lithium_scoping) {
        lithium_scoping = 0;
        set_status_line("IDLE", STATUS_MENU);
        return;
    }
    // Scooping needs a reached remote target that is a star.
    if (!(remote_target_reached && remote_target_kind == 1)) {
        set_status_line("NEED RECAL", 75);
        return;
    }
    // A suitable star starts scooping without a status message.
    if (nearstar_class == SCOOP_CLASS || (nearstar_class == SCOOP_LARGE_CLASS && nearstar_radius > SCOOP_LARGE_RADIUS))
        lithium_scoping = 1;
    else
        set_status_line("UNSUITABLE", STATUS_MENU);
}

void devices_emergency_action()
{
    switch (pointed_item) {
    case 1:
        // Only sets the countdown; refresh and drawing read it afterwards.
        onboard_countdown = ONBOARD_RESET;
        break;
    case 2:
        request_help();
        break;
    case 3:
        toggle_scooping();
        break;
    case 4:
        set_status_line("READY", STATUS_MENU);
        help_signal = 0;
        break;
    default:
        break;
    }
}

} // namespace

void menu_action()
{
    // Menu 4 (display off) has no items, so a pick there does nothing.
    switch (active_menu) {
    case 1:
        fcs_action();
        break;
    case 2:
        devices_action();
        break;
    case 3:
        prefs_action();
        break;
    case 5:
        extended_action();
        break;
    default:
        break;
    }
}

void fcs_page()
{
    fcs_local_target_line();
    fcs_remote_target_line();
    fcs_range_line();

    set_menu_item(1, "set remote target");
    set_menu_item(2, vimana_active ? "stop vimana flight" : "start vimana flight");
    // In the state where fine approach can be started, item 4 becomes "clear local target" and the
    // function returns before the landing label.
    if (local_target == -1 || local_target_reached) {
        set_menu_item(3, "set local target");
    } else if (fine_approach) {
        set_menu_item(3, "stop fine approach");
    } else {
        set_menu_item(3, "start fine approach");
        set_menu_item(4, "clear local target");
        return;
    }
    set_menu_item(4, landing_site_set ? "cancel landing request" : "deploy surface capsule");
}

void fcs_action()
{
    switch (pointed_item) {
    case 1:
        fcs_set_remote_target();
        break;
    case 2:
        fcs_vimana();
        break;
    case 3:
        fcs_local_target();
        break;
    case 4:
        fcs_landing();
        break;
    default:
        break;
    }
}

void devices_page()
{
    // Page 0 is the chooser; devices_action sets menu_page to the item picked there.
    switch (menu_page) {
    case 0:
        set_menu_item(1, "navigation instruments");
        set_menu_item(2, "miscellaneous");
        set_menu_item(3, "galactic cartography");
        set_menu_item(4, "emergency functions");
        set_description_line(3, "SELECT ARGUMENT");
        break;
    case 1:
        devices_navigation_page();
        break;
    case 2:
        devices_miscellaneous_page();
        break;
    case 3:
        devices_cartography_page();
        break;
    case 4:
        devices_emergency_page();
        break;
    default:
        break;
    }
}

void devices_action()
{
    switch (menu_page) {
    case 0: {
        // Status names for sub-pages 1 to 4. Nothing in this function sets menu_page back to 0.
        static constexpr std::array<const char*, 4> page_names = {"NAVIGATION", "SUPPORTS", "CARTOGRAFY", "EMERGENCY"};
        if (pointed_item >= 1 && pointed_item <= 4) {
            menu_page = static_cast<uint16_t>(pointed_item);
            set_status_line(page_names[static_cast<size_t>(pointed_item - 1)], STATUS_MENU);
        }
        break;
    }
    case 1:
        devices_navigation_action();
        break;
    case 2:
        devices_miscellaneous_action();
        break;
    case 3:
        devices_cartography_action();
        break;
    case 4:
        devices_emergency_action();
        break;
    default:
        break;
    }
}
