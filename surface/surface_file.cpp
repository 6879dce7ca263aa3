#include "surface/surface_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/game_files.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "flight/game_state.h"
#include "flight/planets_view.h"
#include "galaxy/star_system.h"
#include "platform/file_changes.h"
#include "surface/surface_state.h"

const char* const SURFACE_FILE_PATH = "..\\DATA\\Surface.BIN";

namespace {

template <typename T>
void put(uint8_t* bytes, size_t& at, T value)
{
    std::memcpy(bytes + at, &value, sizeof value);
    at += sizeof value;
}

template <typename T>
T take(const uint8_t* bytes, size_t& at)
{
    T value;
    std::memcpy(&value, bytes + at, sizeof value);
    at += sizeof value;
    return value;
}

bool site_on_map(int16_t longitude, int16_t latitude)
{
    return longitude >= 0 && longitude <= 359 && latitude >= 1 && latitude <= 119;
}

// A file is what the game wrote when the player quit on foot, and the frame
// limits the view and keeps the player inside the area at steps of its own;
// steps later in the same frame move both again before Esc (or, through a
// quit signal, the next frame's first step) saves them. What those steps
// can add is taken back to the limits here, and only a value no game could
// write leaves the position unused.
//
// The pitch: after the turning step holds it within its limits, the swell
// that has hit a floater multiplies it by up to 1 + 4 x 0.002 for each of its
// ten rings (1.008^10 < 1.083: 4.5 degrees more at -54.3), and an
// earthquake's jitter adds up to 0.99 either way: 5.5 degrees past a limit at
// most. Six are allowed.
constexpr double PITCH_SLACK = 6;
// The yaw: after the turning step wraps it into -180..180, the last part of
// a wide panorama turns the view by 71, each F12 by 5 (the 32-byte key
// buffer holds 16 of them), and an earthquake by up to 1.99: at most 153 past
// 180 and 2 past -180. A yaw is a heading however far it has turned, so up
// to a whole turn past either end is wrapped back.
constexpr double YAW_SLACK = 360;
// The observer: the area edge is tested right after the walking step. Later,
// the boarding pull moves the player an eighth of the way to the pod, which
// can lie beyond the edge (at most an eighth of the boarding distance, 200),
// and an earthquake's push of up to 500 in x and in z is divided by the rise
// of the ground under it, at least 1/8 of a unit where there is one (ground
// heights are multiples of 2048 spread linearly over 16384 units): up to
// 4000 more. Past the edge by no more than that, the player stands at the
// edge.
constexpr double OBSERVER_SLACK = 4200;

// v brought to low..high when it lies within slack of them; false when it
// does not (or is not a number at all).
bool bring_within(float& v, double low, double high, double slack)
{
    if (!std::isfinite(v) || v < low - slack || v > high + slack)
        return false;
    if (v < low)
        v = static_cast<float>(low);
    else if (v > high)
        v = static_cast<float>(high);
    return true;
}

// Why the position part of a record cannot be used, or null; what the game
// itself can leave a little out of range is brought back into it.
const char* settle_position(surface_bin_record& r)
{
    for (int k = 0; k < 2; ++k)
        if (r.pod_position[k] < 0 || r.pod_position[k] > 199)
            return "pod cell";
    for (int k = 2; k < 4; ++k)
        if (r.pod_position[k] < 0 || r.pod_position[k] > AREA_CELL - 1)
            return "pod offset";
    const double near_edge = static_cast<double>(AREA_CENTRE) - AREA_EDGE;
    const double far_edge = static_cast<double>(AREA_CENTRE) + AREA_EDGE;
    if (!bring_within(r.observer_x, near_edge, far_edge, OBSERVER_SLACK) ||
        !bring_within(r.observer_z, near_edge, far_edge, OBSERVER_SLACK) || !std::isfinite(r.observer_y))
        return "observer position";
    if (!bring_within(r.observer_pitch, SURFACE_PITCH_LOW, SURFACE_PITCH_HIGH, PITCH_SLACK))
        return "pitch";
    if (!std::isfinite(r.observer_yaw) || std::fabs(r.observer_yaw) > 180 + YAW_SLACK)
        return "yaw";
    if (r.observer_yaw > 180)
        r.observer_yaw -= 360;
    else if (r.observer_yaw < -180)
        r.observer_yaw += 360;
    if (r.hud_bar_slide != -5 && r.hud_bar_slide != 0 && r.hud_bar_slide != 5)
        return "HUD bar slide";
    if (r.hud_bar_position < 0 || r.hud_bar_position > 180)
        return "HUD bar position";
    if (r.hud_bar_lowered > 1)
        return "HUD bar state";
    return nullptr;
}

} // namespace

void encode_surface_record(const surface_bin_record& r, uint8_t* bytes)
{
    size_t at = 0;
    put(bytes, at, r.landing_longitude);
    put(bytes, at, r.landing_latitude);
    for (int32_t v : r.pod_position)
        put(bytes, at, v);
    put(bytes, at, r.observer_x);
    put(bytes, at, r.observer_y);
    put(bytes, at, r.observer_z);
    put(bytes, at, r.observer_pitch);
    put(bytes, at, r.observer_yaw);
    put(bytes, at, r.hud_bar_slide);
    put(bytes, at, r.hud_bar_position);
    put(bytes, at, r.hud_bar_lowered);
}

surface_bin_record decode_surface_record(const uint8_t* bytes)
{
    surface_bin_record r{};
    size_t at = 0;
    r.landing_longitude = take<int16_t>(bytes, at);
    r.landing_latitude = take<int16_t>(bytes, at);
    for (int32_t& v : r.pod_position)
        v = take<int32_t>(bytes, at);
    r.observer_x = take<float>(bytes, at);
    r.observer_y = take<float>(bytes, at);
    r.observer_z = take<float>(bytes, at);
    r.observer_pitch = take<float>(bytes, at);
    r.observer_yaw = take<float>(bytes, at);
    r.hud_bar_slide = take<int16_t>(bytes, at);
    r.hud_bar_position = take<int16_t>(bytes, at);
    r.hud_bar_lowered = take<uint8_t>(bytes, at);
    return r;
}

bool body_is_landable(int16_t body)
{
    if (body < 0 || body >= nearstar_body_count || body >= MAX_BODIES)
        return false;
    int8_t type = body_type[body];
    return type != 0 && type != 6 && type != 9 && type != PLANET_TYPE_COMPANION_STAR;
}

surface_file_verdict read_surface_file(surface_bin_record& record)
{
    record = surface_bin_record{};
    FILE* file = game_file_open(SURFACE_FILE_PATH);
    if (!file)
        return surface_file_verdict::missing;
    // One byte more than a record, so that a long file shows itself.
    uint8_t bytes[SURFACE_FILE_BYTES + 1] = {};
    size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (got < 4) {
        debug_log(0, "Surface.BIN: %zu bytes, no landing site.", got);
        return surface_file_verdict::bad_site;
    }
    record = decode_surface_record(bytes);
    if (!site_on_map(record.landing_longitude, record.landing_latitude)) {
        debug_log(0, "Surface.BIN: landing site %d:%d is not on the map.", record.landing_longitude,
                  record.landing_latitude);
        return surface_file_verdict::bad_site;
    }
    if (!body_is_landable(local_target)) {
        debug_log(0, "Surface.BIN: the local target %d cannot be landed on.", local_target);
        return surface_file_verdict::bad_site;
    }
    if (got != SURFACE_FILE_BYTES) {
        debug_log(0, "Surface.BIN: %zu bytes instead of %zu; the position is not used.",
                  got > SURFACE_FILE_BYTES ? SURFACE_FILE_BYTES + 1 : got, SURFACE_FILE_BYTES);
        return surface_file_verdict::bad_rest;
    }
    if (const char* fault = settle_position(record)) {
        debug_log(0, "Surface.BIN: the %s is out of range; the position is not used.", fault);
        return surface_file_verdict::bad_rest;
    }
    return surface_file_verdict::good;
}

surface_bin_record current_surface_record()
{
    surface_bin_record r{};
    r.landing_longitude = landing_longitude;
    r.landing_latitude = landing_latitude;
    r.pod_position = pod_position;
    r.observer_x = observer_x;
    r.observer_y = observer_y;
    r.observer_z = observer_z;
    r.observer_pitch = observer_pitch;
    r.observer_yaw = observer_yaw;
    r.hud_bar_slide = surface_visit.hud_bar_slide;
    r.hud_bar_position = surface_visit.hud_bar_position;
    r.hud_bar_lowered = surface_visit.hud_bar_lowered;
    return r;
}

bool surface_file_left_behind = false;

void keep_surface_file_with_saved_game()
{
    surface_file_left_behind = false;
    const std::string& game = saved_game_kept_as;
    if (game.empty())
        return;
    const size_t ending = game.rfind(DAMAGED_SUFFIX);
    const std::string suffix = ending == std::string::npos ? DAMAGED_SUFFIX : game.substr(ending);
    const std::string kept = file_change_keep_aside(SURFACE_FILE_PATH, suffix.c_str());
    if (!kept.empty()) {
        debug_log(0, "%s was saved with the damaged game and was kept beside it as %s.", SURFACE_FILE_PATH,
                  kept.c_str());
        return;
    }
    if (file_walk_last_outcome().refusal == file_judge_refusal::missing)
        return;
    surface_file_left_behind = true;
    debug_log(0, "%s was saved with the damaged game and could not be moved aside (%s); it stays as it is.",
              SURFACE_FILE_PATH, game_file_cause().c_str());
}

bool surface_file_kept()
{
    return saved_game_kept || surface_file_left_behind;
}

bool write_surface_file()
{
    uint8_t bytes[SURFACE_FILE_BYTES];
    encode_surface_record(current_surface_record(), bytes);
    // The position there goes with a saved game this run does not use.
    if (surface_file_kept()) {
        debug_log(0, "%s is kept for the saved game that could not be used; this run's position is not saved.",
                  SURFACE_FILE_PATH);
        return false;
    }
    if (game_file_replace(SURFACE_FILE_PATH, bytes, sizeof bytes))
        return true;
    // Esc tried it, then the window was closed: one line says it.
    if (game_file_first_report("position not saved"))
        debug_log(0, "Surface.BIN could not be written; this position is not saved.");
    return false;
}
