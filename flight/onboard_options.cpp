/*
 * Runs the onboard computer's preference menu and its four-page extended options menu. Each page
 * function writes item labels and description rows from the current settings, and each action
 * function changes the setting under pointed_item and posts a status-line message. extended_action
 * dispatches on menu_page: page 0 is a chooser that moves menu_page to the pointed page, and pages
 * 1 to 4 route to their own helper. Cycling settings step through 0, 1, 2 and wrap; flags flip
 * between 0 and 1. Switching the temperature model or lander away from the build's own variant
 * sets restart_requested and posts its message at STATUS_RESTART.
 */
#include "flight/onboard_options.h"

#include <array>
#include <cstddef>

#include "engine/build_variant.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "flight/main_loop.h"
#include "flight/onboard_display.h"
#include "galaxy/star_physics.h"

namespace {

// The second argument to set_status_line for ordinary option messages.
constexpr int16_t STATUS_OPTION = 50;
// A switch that makes this program ask for its restart keeps its message
// up over most others.
constexpr int16_t STATUS_RESTART = 200;

// Cycling options run 0, 1, 2 and back to 0.
constexpr uint8_t CYCLE_LENGTH = 3;

// The text for a value of a small table, or nothing for a value outside it.
template <std::size_t N>
const char* text_for(const std::array<const char*, N>& table, uint8_t value)
{
    // The bounds check keeps a damaged or out-of-range value, such as speedup 5 against a 3-entry
    // table, from reading past the array. Callers then fall back to a default label or leave the
    // row alone.
    return value < N ? table[value] : nullptr;
}

void set_row_for(int16_t row, const char* text)
{
    // A null text leaves the row as it was, so an unknown value writes nothing.
    if (text)
        set_description_line(row, text);
}

// Anything at or past 2 wraps to 0 (0 to 1, 1 to 2, 2 to 0, and a damaged 7 to 0). The result
// therefore always indexes the 3-entry message tables.
uint8_t cycled(uint8_t value) { return static_cast<uint8_t>(value + 1 >= CYCLE_LENGTH ? 0 : value + 1); }

// A 0/1 option flips; a damaged value counts as set.
uint8_t flipped(uint8_t value) { return value ? 0 : 1; }

// Each table is indexed by the setting's value 0..2. ROW tables fill description lines and MESSAGE
// tables fill the status line.
constexpr std::array<const char*, 3> SPEEDUP_ROW = {"Speedup is disabled", "Speedup is enabled on the roof only",
                                                    "Speedup is enabled in the SD and on the roof"};
constexpr std::array<const char*, 3> SPEEDUP_MESSAGE = {"DISABLED", "ON ROOF", "EVERYWHERE"};
constexpr std::array<const char*, 3> TEMPERATURE_ROW = {"Old temperature model", "New temperature model",
                                                        "Simple temperature model"};
constexpr std::array<const char*, 3> UNITS_LABEL = {"Celsius", "Kelvin", "Fahrenheit"};
constexpr std::array<const char*, 3> UNITS_MESSAGE = {"CELSIUS", "KELVIN", "FAHRENHEIT"};
constexpr std::array<const char*, 3> MOUSELOOK_MESSAGE = {"NOW NORMALLY OFF ON PLANETS", "NOW NORMALLY ON ON PLANETS",
                                                          "INVERTED Y AXIS FOR MOUSELOOK"};

void say(const char* text, bool requests_restart)
{
    // A restart switch both raises the status level and sets restart_requested.
    if (requests_restart) {
        set_status_line(text, STATUS_RESTART);
        restart_requested = 1;
    } else {
        set_status_line(text, STATUS_OPTION);
    }
}

void switch_temperature_model()
{
    // Only the old model leads to the new one; every other stored value goes to the old model.
    temperature_model = temperature_model == TEMPERATURE_MODEL_OLD ? TEMPERATURE_MODEL_NEW : TEMPERATURE_MODEL_OLD;
    const bool now_new = temperature_model == TEMPERATURE_MODEL_NEW;
    // A restart is asked only when the new state differs from the build's own model. For example,
    // a new-model build switched to OLD asks for one, and switching it back to NEW just says NEW.
    const bool away = (build_variant.temperature == build_temperature::new_model && !now_new) ||
                      (build_variant.temperature == build_temperature::old_model && now_new);
    say(now_new ? "NEW" : "OLD", away);
    // The star's mass, temperature and luminosity follow the model.
    nearstar_mass_cache = -1;
    nearstar_temperature_cache = -1;
    nearstar_luminosity_cache = -1;
}

void switch_lander()
{
    flying_lander = flipped(flying_lander);
    // The same rule as the temperature model, against the build's own lander.
    const bool away = (build_variant.lander == build_lander::flying && !flying_lander) ||
                      (build_variant.lander == build_lander::original && flying_lander);
    say(flying_lander ? "ENABLED" : "DISABLED", away);
}

void toggle_option(uint8_t& option, const char* on, const char* off)
{
    option = flipped(option);
    set_status_line(option ? on : off, STATUS_OPTION);
}

void toggle_enabled(uint8_t& option) { toggle_option(option, "ENABLED", "DISABLED"); }

// Items other than 1 to 4 do nothing.
void options_action()
{
    switch (pointed_item) {
    case 1:
        // Because cycled always returns 0..2, indexing SPEEDUP_MESSAGE directly cannot overrun.
        speedup = cycled(speedup);
        set_status_line(SPEEDUP_MESSAGE[speedup], STATUS_OPTION);
        break;
    case 2:
        switch_temperature_model();
        break;
    case 3:
        temperature_units = cycled(temperature_units);
        set_status_line(UNITS_MESSAGE[temperature_units], STATUS_OPTION);
        break;
    case 4:
        switch_lander();
        break;
    default:
        break;
    }
}

void more_options_action()
{
    switch (pointed_item) {
    case 1:
        toggle_enabled(moving_sun);
        break;
    case 2:
        // As with speedup, the cycled value always indexes MOUSELOOK_MESSAGE.
        mouselook = cycled(mouselook);
        set_status_line(MOUSELOOK_MESSAGE[mouselook], STATUS_OPTION);
        break;
    default:
        break;
    }
}

void navigational_help_action()
{
    switch (pointed_item) {
    case 1:
        toggle_enabled(centre_pointer);
        break;
    case 2:
        toggle_enabled(x_axis_pointer);
        break;
    case 3:
        toggle_enabled(y_axis_pointer);
        break;
    case 4:
        toggle_enabled(z_axis_pointer);
        break;
    default:
        break;
    }
}

void visual_options_action()
{
    switch (pointed_item) {
    case 1:
        toggle_enabled(antialiasing);
        break;
    case 2:
        // Both messages name the state just reached.
        toggle_option(invisible_stardrifter, "INVISIBLE", "VISIBLE");
        break;
    case 3:
        toggle_option(brackets_3d, "3D BRACKETS ON", "3D BRACKETS OFF");
        break;
    default:
        break;
    }
}

} // namespace

// Labels name each flag's current state, so a toggle shows at the next refresh.
void prefs_page()
{
    set_menu_item(1, auto_screen_sleep ? "auto screen sleep on" : "auto screen sleep off");
    set_menu_item(2, reverse_pitch_controls ? "reverse pitch controls" : "normal pitch controls");
    set_menu_item(3, menus_always_onscreen ? "menus always onscreen" : "auto-hidden menus");
    set_menu_item(4, polarize ? "polarize" : "depolarize");
}

void toggle_pref_flag(uint8_t& flag)
{
    flag = flipped(flag);
    // Unlike toggle_enabled, preferences report "ACQUIRED" when turned on.
    set_status_line(flag ? "ACQUIRED" : "DISABLED", STATUS_OPTION);
}

void prefs_action()
{
    switch (pointed_item) {
    case 1:
        toggle_pref_flag(auto_screen_sleep);
        break;
    case 2:
        toggle_pref_flag(reverse_pitch_controls);
        break;
    case 3:
        toggle_pref_flag(menus_always_onscreen);
        break;
    case 4:
        toggle_pref_flag(polarize);
        break;
    default:
        break;
    }
}

void extended_page()
{
    // A menu_page outside 0..4 writes nothing.
    switch (menu_page) {
    case 0:
        set_menu_item(1, "Options");
        set_menu_item(2, "More Options");
        set_menu_item(3, "Navigational Help");
        set_menu_item(4, "Visual Options");
        set_description_line(3, "SELECT ARGUMENT");
        break;
    case 1: {
        set_menu_item(1, "Speedup");
        // An out-of-range speedup leaves row 1 untouched.
        set_row_for(1, text_for(SPEEDUP_ROW, speedup));
        set_menu_item(2, "Temperature");
        set_row_for(2, text_for(TEMPERATURE_ROW, temperature_model));
        const char* units = text_for(UNITS_LABEL, temperature_units);
        // An out-of-range units value shows the generic label instead of a unit name.
        set_menu_item(3, units ? units : "Temperature Units");
        set_menu_item(4, flying_lander ? "Flying Lander" : "Original Lander");
        break;
    }
    case 2:
        set_menu_item(1, "Moving sun");
        set_description_line(1, moving_sun ? "You can see the sun(s) moving on the planet surface, and can see "
                                             "sunsets and sunrises."
                                           : "On planet surfaces, the sun won't move and you won't see sunsets or "
                                             "sunrises.");
        set_menu_item(2, "Mouselook");
        // Any value other than 1 or 2 reads as off.
        set_description_line(2, mouselook == 1   ? "Mouselook on planet surfaces is on."
                                : mouselook == 2 ? "Mouselook on planet surfaces is on, and the Y axis is inverted."
                                                 : "Mouselook on planet surfaces is off.");
        // Items 3 and 4 get empty labels here, and more_options_action ignores them.
        set_menu_item(3, "");
        set_menu_item(4, "");
        break;
    case 3:
        set_menu_item(1, "Center/Outer ring Pointer");
        set_menu_item(2, "X-axis Pointer");
        set_menu_item(3, "Y-axis Pointer");
        set_menu_item(4, "Z-axis Pointer");
        break;
    case 4:
        set_menu_item(1, "Antialiasing in SD");
        set_menu_item(2, "Invis SD");
        set_menu_item(3, "3D Brackets");
        // Item 4 is blank on this page, and visual_options_action ignores it.
        set_menu_item(4, "");
        set_description_line(2, invisible_stardrifter ? "The SD is mostly invisible." : "The SD is not invisible.");
        set_description_line(3, brackets_3d ? "Brackets on nearby creatures are 3d."
                                            : "Brackets on nearby creatures are not 3d.");
        break;
    default:
        break;
    }
}

void extended_action()
{
    switch (menu_page) {
    case 0:
        // Pointing an item from 1 to 4 opens that page. For example, item 3 sets menu_page to 3,
        // so the next refresh draws the pointers page and the next action goes to
        // navigational_help_action. Other items leave page 0 as it is.
        if (pointed_item >= 1 && pointed_item <= 4) {
            menu_page = static_cast<uint16_t>(pointed_item);
            // Only the Options page announces itself on the status line.
            if (menu_page == 1)
                set_status_line("OPTIONS", STATUS_OPTION);
        }
        break;
    case 1:
        options_action();
        break;
    case 2:
        more_options_action();
        break;
    case 3:
        navigational_help_action();
        break;
    case 4:
        visual_options_action();
        break;
    default:
        break;
    }
}
