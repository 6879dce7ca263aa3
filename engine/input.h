// Keyboard and mouse as DOS and the mouse driver gave them.
#pragma once

#include <cstdint>

// Key codes, scan codes and mouse button bits, with the mouse state that poll_mouse refreshes.
// read_key idles until a key waits, while wait_key also returns KEY_ESC once a quit is requested.
// init_mouse reads the motion and button counters once so that the first poll starts from zero.
constexpr uint16_t KEY_EXTENDED = 0;
constexpr uint16_t KEY_BACKSPACE = 8;
constexpr uint16_t KEY_TAB = 9;
constexpr uint16_t KEY_ENTER = 13;
constexpr uint16_t KEY_ESC = 27;

// Scan codes that follow KEY_EXTENDED.
constexpr uint16_t SCAN_F1 = 0x3B;
constexpr uint16_t SCAN_HOME = 0x47;
constexpr uint16_t SCAN_UP = 0x48;
constexpr uint16_t SCAN_PAGE_UP = 0x49;
constexpr uint16_t SCAN_LEFT = 0x4B;
constexpr uint16_t SCAN_RIGHT = 0x4D;
constexpr uint16_t SCAN_END = 0x4F;
constexpr uint16_t SCAN_DOWN = 0x50;
constexpr uint16_t SCAN_PAGE_DOWN = 0x51;
constexpr uint16_t SCAN_INSERT = 0x52;
constexpr uint16_t SCAN_DELETE = 0x53;
constexpr uint16_t SCAN_CTRL_KP_MINUS = 0x8E;
constexpr uint16_t SCAN_CTRL_KP_PLUS = 0x90;
constexpr uint16_t SCAN_CTRL_KP_STAR = 0x96;

// Button bits of mouse_buttons.
constexpr uint16_t MOUSE_LEFT = 1;
constexpr uint16_t MOUSE_RIGHT = 2;
constexpr uint16_t MOUSE_MIDDLE = 4;

// The last poll's motion; the sums add each poll's motion and wrap at 16 bits.
extern int16_t mouse_dx, mouse_dy;
extern int16_t mouse_sum_x, mouse_sum_y;
// A poll with no button down leaves this unchanged.
extern uint16_t mouse_buttons;

uint16_t read_key();
uint16_t key_waiting();
uint16_t wait_key();
uint16_t init_mouse();
void poll_mouse();
