/*
 * Keeps the current status message as a copy of up to 10 characters and one of up to 41. A new
 * message replaces it only at equal or higher priority, and age_status_line lowers that priority
 * by one per frame.
 */
#include "engine/status_line.h"

#include <cstring>

char status_line_long[42] = "STANDBY";

void set_status_line(const char* text, int16_t priority)
{
    if (priority < status_line_priority)
        return;
    size_t length = std::strlen(text);
    size_t short_length = length < 10 ? length : 10;
    size_t long_length = length < 41 ? length : 41;
    std::memcpy(status_line_short, text, short_length);
    status_line_short[short_length] = 0;
    std::memcpy(status_line_long, text, long_length);
    status_line_long[long_length] = 0;
    status_line_priority = priority;
}

void age_status_line()
{
    if (status_line_priority > 0)
        --status_line_priority;
}
