#include "surface/surface_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/game_files.h"
#include "engine/status_line.h"
#include "engine/saved_state.h"
#include "flight/game_state.h"
#include "flight/planets_view.h"
#include "galaxy/star_system.h"
#include "platform/dos_path.h"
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

bool inside_area(float v)
{
    return std::isfinite(v) && std::fabs(v - AREA_CENTRE) <= AREA_EDGE;
}

// Why the position part of a record cannot be used, or null.
const char* position_fault(const surface_bin_record& r)
{
    for (int k = 0; k < 2; ++k)
        if (r.pod_position[k] < 0 || r.pod_position[k] > 199)
            return "pod cell";
    for (int k = 2; k < 4; ++k)
        if (r.pod_position[k] < 0 || r.pod_position[k] > AREA_CELL - 1)
            return "pod offset";
    if (!inside_area(r.observer_x) || !inside_area(r.observer_z) || !std::isfinite(r.observer_y))
        return "observer position";
    if (!std::isfinite(r.observer_pitch) || r.observer_pitch < -54.3f || r.observer_pitch > 52.9f)
        return "pitch";
    if (!std::isfinite(r.observer_yaw) || r.observer_yaw < -180.0f || r.observer_yaw > 180.0f)
        return "yaw";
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
    if (const char* fault = position_fault(record)) {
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

bool write_surface_file()
{
    uint8_t bytes[SURFACE_FILE_BYTES];
    encode_surface_record(current_surface_record(), bytes);
    // The position there goes with the saved game this run could not use.
    if (saved_game_kept) {
        debug_log(0, "%s is kept for the saved game that could not be used; this position is not saved.",
                  SURFACE_FILE_PATH);
        return false;
    }
    if (game_file_replace(SURFACE_FILE_PATH, bytes, sizeof bytes))
        return true;
    debug_log(0, "Surface.BIN could not be written; the old file is kept.");
    return false;
}
