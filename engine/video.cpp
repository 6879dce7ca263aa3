/*
 * Thin wrappers over the platform layer for switching between graphics and text mode and for
 * printing. video_memory is read again after each switch to graphics. dos_printf truncates its
 * output at 1023 characters.
 */
#include "engine/video.h"

#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

uint8_t* video_memory = plat_video_memory();

void set_graphics_mode()
{
    plat_set_video_mode(plat_video_mode::graphics);
    video_memory = plat_video_memory();
}

void set_text_mode() { plat_set_video_mode(plat_video_mode::text); }

void dos_print(const char* text) { plat_text_write(text); }

void dos_printf(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    plat_text_write(text);
}
