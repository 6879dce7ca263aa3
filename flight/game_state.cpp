// The game-state file: the saved globals as one 436-byte little-endian
// image, written field by field so that the layout is the same whatever the
// compiler does with the globals, read back with every value checked before
// it is used, and the time the program was not running caught up.
#include "engine/game_files.h"
#include "flight/game_state.h"

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/status_line.h"
#include "flight/console.h"
#include "flight/planets_view.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/file_changes.h"

const char* const GAME_STATE_FILE = "..\\DATA\\Current.BIN";

namespace {

enum class field_type : uint8_t { u8, i8, u16, i16, i32, f32, f64, bytes };

struct saved_field {
    const char* name;
    field_type type;
    void* value;
    uint16_t size;
};

constexpr saved_field u8(const char* name, uint8_t& v) { return {name, field_type::u8, &v, 1}; }
constexpr saved_field i8(const char* name, int8_t& v) { return {name, field_type::i8, &v, 1}; }
constexpr saved_field u16(const char* name, uint16_t& v) { return {name, field_type::u16, &v, 2}; }
constexpr saved_field i16(const char* name, int16_t& v) { return {name, field_type::i16, &v, 2}; }
constexpr saved_field i32(const char* name, int32_t& v) { return {name, field_type::i32, &v, 4}; }
constexpr saved_field f32(const char* name, float& v) { return {name, field_type::f32, &v, 4}; }
constexpr saved_field f64(const char* name, double& v) { return {name, field_type::f64, &v, 8}; }
template <size_t N>
constexpr saved_field chars(const char* name, char (&v)[N]) { return {name, field_type::bytes, v, N}; }
constexpr saved_field rgb(const char* name, std::array<uint8_t, 3>& v) { return {name, field_type::bytes, v.data(), 3}; }

// Two bytes of the flight-state block that nothing uses; written as held.
constinit uint16_t unused_word = 0;

// The record in file order. Outside modules read this layout, so nothing
// here may move.
constexpr saved_field game_state_fields[] = {
    // flight_state_block
    u8("drive_tracking_mode", drive_tracking_mode),
    u8("force_radiation_limit", force_radiation_limit),
    u8("planet_finder", planet_finder),
    u8("starfield_amplifier", starfield_amplifier),
    u8("internal_light_level", internal_light_level),
    i8("internal_light_switch", internal_light_switch),
    i8("lithium", lithium),
    u8("reverse_pitch_controls", reverse_pitch_controls),
    u8("remote_pick_pending", remote_pick_pending),
    i8("remote_target_kind", remote_target_kind),
    u8("local_pick_pending", local_pick_pending),
    i8("local_target", local_target),
    u8("fine_approach", fine_approach),
    u8("local_target_reached", local_target_reached),
    u8("remote_star_variation", remote_star_variation),
    rgb("remote_star_rgb", remote_star_rgb),
    u8("nearstar_variation", nearstar_variation),
    rgb("nearstar_rgb", nearstar_rgb),
    i8("help_signal", help_signal),
    u8("menus_always_onscreen", menus_always_onscreen),
    u8("polarize", polarize),
    u16("active_menu", active_menu),
    i16("fcs_power", fcs_power),
    u16("menu_page", menu_page),
    u16("remote_star_class", remote_star_class),
    u16("unused", unused_word),
    u16("nearstar_class", nearstar_class),
    i16("nearstar_planet_count", nearstar_planet_count),
    f32("observer_x", observer_x),
    f32("observer_y", observer_y),
    f32("observer_z", observer_z),
    f32("observer_pitch", observer_pitch),
    f32("observer_yaw", observer_yaw),
    f32("stardrifter_pitch", stardrifter_pitch),
    f32("remote_star_radius", remote_star_radius),
    f32("nearstar_radius", nearstar_radius),
    f64("stardrifter_x", stardrifter_x),
    f64("stardrifter_y", stardrifter_y),
    f64("stardrifter_z", stardrifter_z),
    f64("remote_target_x", remote_target_x),
    f64("remote_target_y", remote_target_y),
    f64("remote_target_z", remote_target_z),
    f64("nearstar_x", nearstar_x),
    f64("nearstar_y", nearstar_y),
    f64("nearstar_z", nearstar_z),
    f64("help_arrival_time", help_arrival_time),
    f64("approach_fix_distance", approach_fix_distance),
    f64("approach_divisor_target", approach_divisor_target),
    f64("approach_divisor", approach_divisor),
    f64("approach_rate", approach_rate),
    chars("status_line_short", status_line_short),
    i16("status_line_priority", status_line_priority),
    u16("previous_menu", previous_menu),
    f64("vimana_fix_distance", vimana_fix_distance),
    f64("vimana_divisor_target", vimana_divisor_target),
    f64("vimana_divisor", vimana_divisor),
    f64("vimana_rate", vimana_rate),
    u8("lithium_scoping", lithium_scoping),
    u8("auto_screen_sleep", auto_screen_sleep),
    u8("remote_target_reached", remote_target_reached),
    i16("lift_counter", lift_counter),
    f64("game_time", game_time),
    u8("data_window", data_window),
    u8("brightness", brightness),
    // The console between the two blocks.
    i8("goes_command_length", goes_command_length),
    i32("goes_viewer_offset", goes_viewer_offset),
    chars("goes_command_line", goes_command_line),
    // preferences_block
    u8("speedup", speedup),
    u8("temperature_model", temperature_model),
    f64("nearstar_mass_cache", nearstar_mass_cache),
    f64("nearstar_temperature_cache", nearstar_temperature_cache),
    f64("nearstar_luminosity_cache", nearstar_luminosity_cache),
    u8("temperature_units", temperature_units),
    u8("flying_lander", flying_lander),
    u8("antialiasing", antialiasing),
    u8("centre_pointer", centre_pointer),
    u8("x_axis_pointer", x_axis_pointer),
    u8("y_axis_pointer", y_axis_pointer),
    u8("z_axis_pointer", z_axis_pointer),
    u8("spare_option", spare_option),
    u8("invisible_stardrifter", invisible_stardrifter),
    u8("moving_sun", moving_sun),
    i32("snapshot_counter", snapshot_counter),
    u8("mouselook", mouselook),
    i32("remote_cell_x", remote_cell_x),
    i32("remote_cell_y", remote_cell_y),
    i32("remote_cell_z", remote_cell_z),
    i32("nearstar_cell_x", nearstar_cell_x),
    i32("nearstar_cell_y", nearstar_cell_y),
    i32("nearstar_cell_z", nearstar_cell_z),
    u8("brackets_3d", brackets_3d),
};

uint64_t load_le(const uint8_t* p, uint16_t size)
{
    uint64_t v = 0;
    for (uint16_t i = size; i-- > 0;)
        v = v << 8 | p[i];
    return v;
}

void store_le(uint8_t* p, uint64_t v, uint16_t size)
{
    for (uint16_t i = 0; i < size; ++i, v >>= 8)
        p[i] = static_cast<uint8_t>(v);
}

void encode_field(const saved_field& f, uint8_t* p)
{
    switch (f.type) {
    case field_type::u8: store_le(p, *static_cast<uint8_t*>(f.value), 1); break;
    case field_type::i8: store_le(p, static_cast<uint8_t>(*static_cast<int8_t*>(f.value)), 1); break;
    case field_type::u16: store_le(p, *static_cast<uint16_t*>(f.value), 2); break;
    case field_type::i16: store_le(p, static_cast<uint16_t>(*static_cast<int16_t*>(f.value)), 2); break;
    case field_type::i32: store_le(p, static_cast<uint32_t>(*static_cast<int32_t*>(f.value)), 4); break;
    case field_type::f32: store_le(p, std::bit_cast<uint32_t>(*static_cast<float*>(f.value)), 4); break;
    case field_type::f64: store_le(p, std::bit_cast<uint64_t>(*static_cast<double*>(f.value)), 8); break;
    case field_type::bytes: std::memcpy(p, f.value, f.size); break;
    }
}

void decode_field(const saved_field& f, const uint8_t* p)
{
    const uint64_t v = f.type == field_type::bytes ? 0 : load_le(p, f.size);
    switch (f.type) {
    case field_type::u8: *static_cast<uint8_t*>(f.value) = static_cast<uint8_t>(v); break;
    case field_type::i8: *static_cast<int8_t*>(f.value) = static_cast<int8_t>(v); break;
    case field_type::u16: *static_cast<uint16_t*>(f.value) = static_cast<uint16_t>(v); break;
    case field_type::i16: *static_cast<int16_t*>(f.value) = static_cast<int16_t>(v); break;
    case field_type::i32: *static_cast<int32_t*>(f.value) = static_cast<int32_t>(v); break;
    case field_type::f32: *static_cast<float*>(f.value) = std::bit_cast<float>(static_cast<uint32_t>(v)); break;
    case field_type::f64: *static_cast<double*>(f.value) = std::bit_cast<double>(v); break;
    case field_type::bytes: std::memcpy(f.value, p, f.size); break;
    }
}

// The names of the fields a load replaced, for one report.
struct replaced_fields {
    std::string names;
    void add(const char* name)
    {
        if (!names.empty())
            names += ", ";
        names += name;
    }
};

template <typename T>
void check_finite(replaced_fields& replaced, const char* name, T& v, T fallback)
{
    if (!std::isfinite(v)) {
        v = fallback;
        replaced.add(name);
    }
}

template <typename T>
void check_range(replaced_fields& replaced, const char* name, T& v, T low, T high, T fallback)
{
    // Written so that a float that is not a number fails it too.
    if (!(v >= low && v <= high)) {
        v = fallback;
        replaced.add(name);
    }
}

bool has_terminator(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

void check_flag(replaced_fields& replaced, const char* name, uint8_t& v, uint8_t fallback)
{
    check_range<uint8_t>(replaced, name, v, 0, 1, fallback);
}

// A 6-bit colour level in each component, or the whole colour is replaced.
void check_colour(replaced_fields& replaced, const char* name, std::array<uint8_t, 3>& rgb)
{
    for (uint8_t level : rgb) {
        if (level > 63) {
            rgb = {0, 0, 0};
            replaced.add(name);
            return;
        }
    }
}

// Star radii as the galaxy makes them, from the pulsars' 0.25 up, and the
// 1000 of the star a new player starts at. A radius of 0 or less gives a
// flight a stop distance it never passes and the system generated around
// the star places its bodies nowhere; a huge one overflows the star's mass
// and glow.
constexpr float STAR_RADIUS_LOWEST = 0.25f;
constexpr float STAR_RADIUS_HIGHEST = 1000.0f;

// The farthest the game places a star or a target: a coordinate typed at
// the console has at most 14 digits, the galaxy's stars lie on a 32-bit
// lattice and a module's target within the drive's reach. Far beyond it
// the distances overflow, and a remote target at no finite distance pulls
// the ship to itself.
constexpr double TARGET_REACH = 1e14;

// The ship goes farther: the flight moves it toward a point, and these are
// the points, and the pushes, that lie past the stars and targets:
// - a body it tracks, approaches or hops to lies within 3.1e9 of its star
//   on each axis. Around a star of radius 1000 the orbits grow to 1.8e8
//   (seven planets from 10 radii out, each orbit at most 3.2 times the
//   distance so far), a squash drawn from a wrapped count stretches an
//   orbit up to 17.4 times, and a moon adds at most 6.4e4 to its planet;
// - the tracked point lies at most 39 from the body (5.4 times a body
//   radius of at most 7.2);
// - lining up with a direct target takes it 56250 to the side of it, and a
//   distance that overflowed puts it 50000 from the target;
// - inside a star the correction pushes it outward, never more than 2441
//   from the star;
// - over a landing its position is kept as a 32-bit float, rounded by up
//   to 4.2e6 at this size.
// 2^47 leaves 4e13 past the targets' reach, far more than all of these
// together, and being a float itself no rounding to a float passes it: a
// ship the game moves from accepted values is always accepted again.
constexpr double SHIP_REACH = 140737488355328.0;
static_assert(static_cast<double>(static_cast<float>(SHIP_REACH)) == SHIP_REACH);
static_assert(SHIP_REACH - TARGET_REACH > 3.1e9 + 39 + 4.2e6);

void check_position(replaced_fields& replaced, const char* name, double& v, double reach, double fallback)
{
    check_range(replaced, name, v, -reach, reach, fallback);
}

// The console line is its typed characters, the "_" cursor and a
// terminator. The console shows the line up to its terminator and types at
// the length, so a length that is not where the text ends (out of range, or
// past or short of the terminator) is taken from the line itself; a text
// longer than the console holds is cut to its 83 characters; a line without
// a terminator is cut to its length, and with neither nothing of it can be
// trusted. Characters that the console's rows cannot show (lower case,
// control bytes, bytes above 96) would run unseen: such a line is not the
// player's and starts afresh.
void check_saved_command_line(replaced_fields& r)
{
    char* line = goes_command_line;
    const void* end = std::memchr(line, 0, sizeof goes_command_line);
    const bool length_bad = goes_command_length < 0 || goes_command_length > GOES_COMMAND_MAX;
    size_t typed = length_bad ? 0 : static_cast<size_t>(goes_command_length);
    bool line_replaced = false;
    if (end != nullptr) {
        // Typed characters up to the terminator, less the cursor.
        size_t text = static_cast<size_t>(static_cast<const char*>(end) - line);
        if (text > 0 && line[text - 1] == '_')
            --text;
        line_replaced = text > static_cast<size_t>(GOES_COMMAND_MAX);
        typed = std::min<size_t>(text, GOES_COMMAND_MAX);
    } else if (!length_bad) {
        line_replaced = true;
    }
    const bool shown = std::all_of(line, line + typed, [](char c) { return c >= 32 && c <= 96; });
    if (!shown) {
        typed = 0;
        line_replaced = true;
    }
    const bool length_replaced = length_bad || typed != static_cast<size_t>(goes_command_length);
    if (!line_replaced && !length_replaced)
        return;
    if (line_replaced)
        r.add("goes_command_line");
    if (length_replaced)
        r.add("goes_command_length");
    goes_command_length = static_cast<int8_t>(typed);
    line[typed] = '_';
    std::memset(line + typed + 1, 0, sizeof goes_command_line - typed - 1);
}

// Every value that indexes a table, sizes a loop, places the ship or
// feeds the flight's arithmetic is checked; a bad one takes the value a new
// player starts with. Values for which the program has a display of their
// own (units, speedup, the temperature model, mouselook) stay as they were
// stored. Returns whether game_time itself was replaced.
bool check_loaded_fields(replaced_fields& r)
{
    check_range<uint16_t>(r, "remote_star_class", remote_star_class, 0, STAR_CLASS_COUNT - 1, 0);
    check_range<uint16_t>(r, "nearstar_class", nearstar_class, 0, STAR_CLASS_COUNT - 1, 0);
    check_range<uint16_t>(r, "active_menu", active_menu, 1, 5, 4);
    check_range<uint16_t>(r, "previous_menu", previous_menu, 1, 5, 4);
    check_range<uint16_t>(r, "menu_page", menu_page, 0, 4, 0);
    check_range<uint8_t>(r, "drive_tracking_mode", drive_tracking_mode, 0, 6, 1);
    check_range<uint8_t>(r, "data_window", data_window, 0, 5, 0);
    check_range<uint8_t>(r, "brightness", brightness, 10, 63, 16);
    check_range<int32_t>(r, "goes_viewer_offset", goes_viewer_offset, 0, INT32_MAX, 0);
    check_range<int32_t>(r, "snapshot_counter", snapshot_counter, -1, 99999999, -1);

    // The flags are 0 or 1: some take part in the arithmetic (the stop
    // distance, the proximity limit, the starfield's brightness shift).
    check_flag(r, "force_radiation_limit", force_radiation_limit, 1);
    check_flag(r, "planet_finder", planet_finder, 0);
    check_flag(r, "starfield_amplifier", starfield_amplifier, 0);
    check_flag(r, "reverse_pitch_controls", reverse_pitch_controls, 0);
    check_flag(r, "remote_pick_pending", remote_pick_pending, 0);
    check_flag(r, "local_pick_pending", local_pick_pending, 0);
    check_flag(r, "fine_approach", fine_approach, 0);
    check_flag(r, "local_target_reached", local_target_reached, 0);
    check_flag(r, "menus_always_onscreen", menus_always_onscreen, 1);
    check_flag(r, "polarize", polarize, 0);
    check_flag(r, "lithium_scoping", lithium_scoping, 0);
    check_flag(r, "auto_screen_sleep", auto_screen_sleep, 0);
    check_flag(r, "remote_target_reached", remote_target_reached, 0);
    check_flag(r, "flying_lander", flying_lander, 1);
    check_flag(r, "antialiasing", antialiasing, 1);
    check_flag(r, "centre_pointer", centre_pointer, 0);
    check_flag(r, "x_axis_pointer", x_axis_pointer, 0);
    check_flag(r, "y_axis_pointer", y_axis_pointer, 0);
    check_flag(r, "z_axis_pointer", z_axis_pointer, 0);
    check_flag(r, "invisible_stardrifter", invisible_stardrifter, 0);
    check_flag(r, "moving_sun", moving_sun, 1);
    check_flag(r, "brackets_3d", brackets_3d, 0);
    check_range<int8_t>(r, "internal_light_switch", internal_light_switch, -1, 1, 1);
    check_range<uint8_t>(r, "internal_light_level", internal_light_level, 0, 63, 63);
    check_range<int8_t>(r, "remote_target_kind", remote_target_kind, -1, 1, 0);
    // Refused, idle, or the beacon counting down from 63.
    check_range<int8_t>(r, "help_signal", help_signal, -1, 63, 0);
    check_colour(r, "remote_star_rgb", remote_star_rgb);
    check_colour(r, "nearstar_rgb", nearstar_rgb);
    check_range(r, "remote_star_radius", remote_star_radius, STAR_RADIUS_LOWEST, STAR_RADIUS_HIGHEST, 1000.0f);
    check_range(r, "nearstar_radius", nearstar_radius, STAR_RADIUS_LOWEST, STAR_RADIUS_HIGHEST, 1000.0f);

    check_saved_command_line(r);
    if (!has_terminator(status_line_short, sizeof status_line_short)) {
        std::snprintf(status_line_short, sizeof status_line_short, "%s", "STANDBY");
        r.add("status_line_short");
    }

    // Positions, angles, times and the easing values that move the
    // ship: nothing that is not a number may reach the flight.
    check_finite(r, "observer_x", observer_x, 0.0f);
    check_finite(r, "observer_y", observer_y, 0.0f);
    check_finite(r, "observer_z", observer_z, -500.0f);
    check_finite(r, "observer_pitch", observer_pitch, 0.0f);
    check_finite(r, "observer_yaw", observer_yaw, 0.0f);
    check_finite(r, "stardrifter_pitch", stardrifter_pitch, 0.0f);
    check_position(r, "stardrifter_x", stardrifter_x, SHIP_REACH, 3797120.0);
    check_position(r, "stardrifter_y", stardrifter_y, SHIP_REACH, -4352112.0);
    check_position(r, "stardrifter_z", stardrifter_z, SHIP_REACH, -925018.0);
    check_position(r, "remote_target_x", remote_target_x, TARGET_REACH, 0.0);
    check_position(r, "remote_target_y", remote_target_y, TARGET_REACH, 100000000.0);
    check_position(r, "remote_target_z", remote_target_z, TARGET_REACH, 0.0);
    check_position(r, "nearstar_x", nearstar_x, TARGET_REACH, 0.0);
    check_position(r, "nearstar_y", nearstar_y, TARGET_REACH, 100000000.0);
    check_position(r, "nearstar_z", nearstar_z, TARGET_REACH, 0.0);
    check_finite(r, "help_arrival_time", help_arrival_time, 0.0);
    check_finite(r, "approach_fix_distance", approach_fix_distance, 100000000.0);
    check_finite(r, "approach_divisor_target", approach_divisor_target, 1.0);
    check_finite(r, "approach_divisor", approach_divisor, 1.0);
    check_finite(r, "approach_rate", approach_rate, 0.01);
    check_finite(r, "vimana_fix_distance", vimana_fix_distance, 100000000.0);
    check_finite(r, "vimana_divisor_target", vimana_divisor_target, 1.0);
    check_finite(r, "vimana_divisor", vimana_divisor, 1.0);
    check_finite(r, "vimana_rate", vimana_rate, 0.01);
    check_finite(r, "nearstar_mass_cache", nearstar_mass_cache, -1.0);
    check_finite(r, "nearstar_temperature_cache", nearstar_temperature_cache, -1.0);
    check_finite(r, "nearstar_luminosity_cache", nearstar_luminosity_cache, -1.0);
    const bool time_bad = !std::isfinite(game_time);
    check_finite(r, "game_time", game_time, 0.0);
    return time_bad;
}

// Per-second drains of the tracking modes 1..6, and of the devices.
constexpr double TRACKING_DRAIN_SECONDS[7] = {0, 29, 18, 58, 7, 33, 7};
constexpr double LIGHT_DRAIN_SECONDS = 84;
constexpr double FINDER_DRAIN_SECONDS = 155;
constexpr double AMPLIFIER_DRAIN_SECONDS = 41;

constexpr double POWER_EMPTY = 15000;
constexpr double POWER_FULL = 20000;
constexpr double POWER_PER_GRAM = 5000;

// The time spent outside, caught up: the rescue that came, the system
// generated again, the grams scooped, the drains as continuous rates and
// grams of lithium turned into power.
void catch_up(bool elapsed_known, replaced_fields& replaced)
{
    const double saved_time = game_time;
    update_game_time();
    double elapsed = game_time - saved_time;
    // A clock behind the saved time (or a saved time that was not a time)
    // tells nothing about the time outside: nothing is drained or added.
    if (!elapsed_known || !(elapsed > 0))
        elapsed = 0;

    if (help_arrival_time != 0 && help_arrival_time + 20 < game_time) {
        help_arrival_time = 0;
        // The rescue ship refills an empty reserve; an unlimited one stays.
        if (lithium >= 0)
            lithium = 4;
        help_signal = 0;
    }

    map_pair_key = MAP_REBUILD_KEY;
    generate_star_system(1);
    // Only the system generated again tells which bodies exist.
    if (local_target != -1 && (local_target < 0 || local_target >= nearstar_body_count)) {
        local_target = -1;
        replaced.add("local_target");
    }

    if (lithium_scoping) {
        // An unlimited reserve counts as full: it is neither walked toward
        // 120 nor given a random charge.
        if (lithium >= 0) {
            while (elapsed >= 30 && lithium < 120) {
                elapsed -= 30;
                ++lithium;
            }
        }
        if (lithium == 120 || lithium < 0) {
            fcs_power = static_cast<int16_t>(POWER_FULL);
        } else {
            library_srand(trunc_to<uint16_t>(game_time));
            const int16_t charge = random_below(5000);
            fcs_power = narrow<int16_t>(15000 + charge);
        }
    }

    double power = fcs_power;
    if (internal_light_switch == 1)
        power -= elapsed / LIGHT_DRAIN_SECONDS;
    if (planet_finder)
        power -= elapsed / FINDER_DRAIN_SECONDS;
    if (starfield_amplifier)
        power -= elapsed / AMPLIFIER_DRAIN_SECONDS;
    if (local_target != -1 && local_target_reached && drive_tracking_mode >= 1 && drive_tracking_mode <= 6)
        power -= elapsed / TRACKING_DRAIN_SECONDS[drive_tracking_mode];

    if (lithium < 0) {
        // An unlimited reserve is never used up: the charge comes back into
        // 15000..20000 by whole grams' worth, without counting them one by
        // one (a huge drain would take forever).
        if (power < POWER_EMPTY) {
            power = POWER_EMPTY + (POWER_PER_GRAM + std::fmod(power - POWER_EMPTY, POWER_PER_GRAM));
            if (power >= POWER_FULL)
                power -= POWER_PER_GRAM;
        }
    } else {
        while (power < POWER_EMPTY) {
            if (lithium != 0) {
                power += POWER_PER_GRAM;
                --lithium;
            } else {
                power = POWER_EMPTY;
            }
        }
    }
    // A charge stored above full by an outside module comes down to full.
    if (power > POWER_FULL)
        power = POWER_FULL;
    fcs_power = trunc_to<int16_t>(power);
}

constexpr size_t record_size()
{
    size_t n = 0;
    for (const saved_field& f : game_state_fields)
        n += f.size;
    return n;
}
static_assert(record_size() == game_state_size);

} // namespace

void encode_game_state(uint8_t* record)
{
    size_t at = 0;
    for (const saved_field& f : game_state_fields) {
        encode_field(f, record + at);
        at += f.size;
    }
}

void decode_game_state(const uint8_t* record)
{
    size_t at = 0;
    for (const saved_field& f : game_state_fields) {
        decode_field(f, record + at);
        at += f.size;
    }
}

bool saved_game_kept = false;
const char* const DAMAGED_SUFFIX = ".damaged";
std::string saved_game_kept_as;
bool save_report_shown = false;

bool save_game_state()
{
    uint8_t record[game_state_size];
    encode_game_state(record);
    // The saved game this run could not use stays the player's.
    if (!saved_game_kept && file_change_replace(GAME_STATE_FILE, record, sizeof record))
        return true;
    // The game saves before every module run and every landing: a screen
    // each time would stop the game and take a key again and again. The
    // player is told once; the log has every one.
    const int16_t show = save_report_shown ? 0 : 1;
    save_report_shown = true;
    if (saved_game_kept)
        debug_log(show, "%s could not be used and is kept as it is; this run's game is not saved.", GAME_STATE_FILE);
    else
        debug_log(show, "The game state could not be saved to %s (%s); the file there is as it was.", GAME_STATE_FILE,
                  game_file_cause().c_str());
    return false;
}

void load_game_state()
{
    FILE* file = game_file_open(GAME_STATE_FILE);
    saved_game_kept = file == nullptr && errno != ENOENT;
    saved_game_kept_as.clear();
    if (!file)
        return;
    // One byte more than the record tells a longer file from a whole one.
    uint8_t record[game_state_size + 1];
    const size_t got = std::fread(record, 1, sizeof record, file);
    const bool read_failed = std::ferror(file) != 0;
    std::fclose(file);
    if (read_failed || got != game_state_size) {
        // Not used, but kept for the player before the next save replaces it
        // (behind a link, beside the file the link leads to). Where it cannot
        // be moved aside, no save replaces it.
        const std::string kept = file_change_keep_aside(GAME_STATE_FILE, DAMAGED_SUFFIX);
        saved_game_kept = kept.empty();
        saved_game_kept_as = kept;
        const std::string what =
            kept.empty() ? "it could not be moved aside (" + game_file_cause() + ") and stays, so this run does not save"
                         : "it was kept as " + kept;
        debug_log(1, "%s is damaged (%s%zu bytes, %u expected) and was not used; %s.", GAME_STATE_FILE,
                  read_failed ? "unreadable after " : "", got, static_cast<unsigned>(game_state_size), what.c_str());
        return;
    }
    decode_game_state(record);
    replaced_fields replaced;
    const bool time_bad = check_loaded_fields(replaced);
    catch_up(!time_bad, replaced);
    if (!replaced.names.empty())
        debug_log(1, "%s: values out of range were replaced by their defaults: %s.", GAME_STATE_FILE,
                  replaced.names.c_str());
}

static_assert(game_state_size == 436);
