// Video modes and the text screen.
#pragma once

#include <cstdint>

// The mode 13h screen: presenting a frame copies it here.
extern uint8_t* video_memory;

void set_graphics_mode();
void set_text_mode();
// Prints on the text screen (what the program printed with the C library).
void dos_print(const char* text);
// printf-style, bounded to 1024 bytes.
void dos_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
