// The surface position file ..\DATA\Surface.BIN: where the player stood
// when quitting on foot, read back when the next run resumes on the surface.
// 45 bytes, little-endian, no padding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t SURFACE_FILE_BYTES = 45;
extern const char* const SURFACE_FILE_PATH;

// The record's fields in file order.
struct surface_bin_record {
    int16_t landing_longitude;
    int16_t landing_latitude;
    std::array<int32_t, 4> pod_position; // cell x, cell z, offset x, offset z
    float observer_x, observer_y, observer_z;
    float observer_pitch, observer_yaw;
    int16_t hud_bar_slide;
    int16_t hud_bar_position;
    uint8_t hud_bar_lowered;
};

void encode_surface_record(const surface_bin_record& record, uint8_t* bytes);
// Reads the fields from 45 bytes.
surface_bin_record decode_surface_record(const uint8_t* bytes);

// What a file holds, judged before anything of it is used.
enum class surface_file_verdict : uint8_t {
    missing,  // no file (or it cannot be read)
    bad_site, // no usable landing site, or the local target cannot be landed on
    bad_rest, // the site is usable; the position is damaged
    good,
};

// Reads the file and checks it: exactly 45 bytes, the site on the map, the
// pod's cells and offsets, finite positions and angles with the observer
// inside the area, the pitch within its limits, the HUD bar fields, and a
// local target that can be landed on. An observer, pitch or yaw a little
// past its limits, as the game itself can save them, comes back within them
// (the yaw wrapped into -180..180); far past, the position is refused. On
// bad_rest only the site fields of record are meaningful. Each refusal
// writes a line to the debug log.
surface_file_verdict read_surface_file(surface_bin_record& record);

// A body that has a surface to walk on (not molten, gaseous, substellar or
// a companion star).
bool body_is_landable(int16_t body);

// The record of where the player stands now.
surface_bin_record current_surface_record();
// The position on file was saved with the saved game beside it. When this
// run's start moved that game aside as damaged (saved_game_kept_as), the
// position goes with it, under the same ending (Surface.BIN.damaged.2
// beside Current.BIN.damaged.2): the run that starts anew must not take it
// for its own and drop it. A line in the debug log says where it went.
// Where it cannot be moved, it stays as it is, the line says why, and
// surface_file_left_behind is set (until the next run's call).
void keep_surface_file_with_saved_game();
extern bool surface_file_left_behind;
// Whether the position on file belongs to a saved game this run does not
// use: one it keeps where it is (saved_game_kept), or one moved aside
// without it. This run then neither replaces nor removes it.
bool surface_file_kept();

// Writes the current position through a temporary file renamed over the old
// one. False (and the old file intact, a line in the debug log) on failure,
// and while the file there is kept (surface_file_kept): it belongs to
// another game.
bool write_surface_file();
