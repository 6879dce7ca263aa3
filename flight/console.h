// The command console on the cabin wall: three screens with a lamp each
// (the command line under its boot lines, the viewer over the output file
// of the last command, the landing map on which a site is chosen), and the
// cabin structure drawn around it every frame: the hull, the domes of the
// cabin and of the landing capsule, the cabin light.
#pragma once

#include <array>
#include <cstdint>

// Two text windows: [0] the console, 7 rows of 21 cells; [1] the viewer,
// up to 147 bytes of the output file. Each is terminated.
constexpr int16_t GOES_COLUMNS = 21;
constexpr int16_t GOES_ROWS = 7;
constexpr uint16_t GOES_WINDOW_CELLS = 147;
extern std::array<std::array<char, GOES_WINDOW_CELLS + 1>, 2> goes_window_text;
extern std::array<int16_t, 2> goes_cursor_x, goes_cursor_y;

// The typed command is kept in capitals and followed by the cursor "_":
// at most 83 characters, rows 3..6 of the console window.
constexpr int8_t GOES_COMMAND_MAX = 83;
constexpr const char* GOES_OUTPUT_FILE = "..\\DATA\\GOESfile.TXT";

// The key the console leaves for the keyboard step, -1 none.
extern int16_t goes_forwarded_char, goes_forwarded_scan;
// Set here when Enter confirms the landing site.
extern uint8_t landing_confirmed;

void goes_set_cursor(uint16_t window, uint16_t column, uint16_t row);
void goes_print(uint16_t window, const char* text);
void draw_landing_map();
void goes_console(float capsule_depth);
