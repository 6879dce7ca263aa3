// The machine the game was written for, as the rest of the program sees it:
// a mode 13h screen with its DAC, an 80x25 text screen, the BIOS key buffer,
// the mouse driver's counters, the 18.2 Hz tick and the real-time clock.
// Two backends implement it: sdl (a real window) and headless (tests).
#pragma once

#include <cstdint>

// Video modes the BIOS knows.
enum class plat_video_mode : uint8_t { text = 3, graphics = 0x13 };

constexpr int PLAT_SCREEN_WIDTH = 320;
constexpr int PLAT_SCREEN_HEIGHT = 200;
constexpr int PLAT_SCREEN_BYTES = PLAT_SCREEN_WIDTH * PLAT_SCREEN_HEIGHT;
constexpr int PLAT_TEXT_COLUMNS = 80;
constexpr int PLAT_TEXT_ROWS = 25;

// Run-time clock: 1193182 / 65536 ticks per second, counted from start.
constexpr double PLAT_TICKS_PER_SECOND = 1193182.0 / 65536.0;

struct plat_clock_reading {
    int16_t year;   // four digits
    uint8_t month;  // 1..12
    uint8_t day;    // 1..31
    uint8_t hour;   // 0..23
    uint8_t minute; // 0..59
    uint8_t second; // 0..59
};

// Brings the backend up (clocks, signals); the window opens when it is
// first needed. Safe to call more than once.
void plat_init();
// Releases the window; the program is about to end.
void plat_shutdown();
// After a failed start the text screen is all the player has: keep it in
// view, with word that a key ends the wait, until a key, the window's close
// button, a quit signal, or a few seconds. A start that ended before
// anything opened the window holds nothing.
void plat_hold_text_screen();
// For a program that does not start at all: the text goes to standard error
// and, where a display is there, to a small window of its own (not the
// game's), which closes on a key, a click, its close button, a quit signal,
// or by itself after some seconds.
void plat_show_notice(const char* text);

// Sets the video mode: graphics clears the screen and loads the default
// palette into the DAC, text clears the text screen.
void plat_set_video_mode(plat_video_mode mode);
plat_video_mode plat_current_video_mode();
// The video segment of mode 13h: 65536 bytes, of which the first 64000 are
// the screen. A whole-frame routine run on it with a longer extent than the
// screen's stays inside the segment.
constexpr int PLAT_VIDEO_SEGMENT_BYTES = 65536;
uint8_t* plat_video_memory();
// Writes 6-bit RGB triplets into the DAC from entry 0 on: bytes/3 entries.
void plat_dac_upload(const uint8_t* rgb, int bytes);
const uint8_t* plat_dac();

// Text screen output (also echoed to stderr). Handles '\n' and scrolling.
void plat_text_write(const char* text);

// BIOS type-ahead buffer of DOS key codes (extended keys as 0, scan code).
bool plat_key_waiting();
// Takes the next byte of the buffer; the caller has checked that one waits.
uint8_t plat_key_take();
// Waits without spinning until something may have changed (a key, a tick).
void plat_idle();
// Handles window events and repaints without waiting (while a child process
// runs, the program itself is not polling).
void plat_pump_events();

// Mouse driver.
bool plat_mouse_reset();
void plat_mouse_motion(int16_t& dx, int16_t& dy);
uint16_t plat_mouse_buttons();

// Run-time clock: ticks since start, and a sleep until the count differs
// from the given mark.
int32_t plat_tick_count();
void plat_wait_tick_after(int32_t mark);

// Real-time clock, in UTC.
plat_clock_reading plat_read_clock();

// Full path of the running program.
const char* plat_program_path();

// The player asked to leave (window closed, SIGINT, SIGTERM, SIGHUP).
bool plat_quit_requested();
void plat_request_quit();
