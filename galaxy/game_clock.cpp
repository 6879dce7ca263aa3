#include "galaxy/game_clock.h"

#include <cstdint>

#include "engine/numbers.h"
#include "platform/platform.h"

int16_t epoc = 0;
int16_t clock_calls_this_second = 1;
int16_t clock_calls_last_second = 1;
double game_time_fraction = 0;
int16_t clock_last_second = 0;
const std::array<uint8_t, 13> month_days = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
int16_t screen_hold = 12;

double clock_seconds_since_1984(int16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                                uint8_t second)
{
    // Every fourth year is a leap year, counted from 1984; before 1984 the
    // leap days count backwards, so the day number runs on without a jump.
    int32_t years = year - 1984;
    int32_t leap_span = year - 1981;
    int32_t leap_days = leap_span >= 0 ? leap_span / 4 : -((3 - leap_span) / 4);
    double days = 365.0 * years + leap_days;
    // A month the clock cannot hold is taken as the nearest real one.
    int month_index = month < 1 ? 1 : month > 12 ? 12 : month;
    for (int m = 1; m < month_index; ++m)
        days += month_days[m];
    if (month_index > 2 && year % 4 == 0)
        days += 1;
    days += day - 1;
    // Kept in floating point: 32-bit seconds would run out in 2052.
    return days * 86400 + hour * 3600.0 + minute * 60.0 + second;
}

void update_game_time()
{
    plat_clock_reading now = plat_read_clock();
    game_time = clock_seconds_since_1984(now.year, now.month, now.day, now.hour, now.minute, now.second);
    if (now.second != clock_last_second) {
        clock_last_second = now.second;
        if (screen_hold >= 10)
            --screen_hold;
        clock_calls_last_second = clock_calls_this_second;
        clock_calls_this_second = 1;
    } else {
        double f = static_cast<double>(clock_calls_this_second) / clock_calls_last_second;
        if (clock_calls_last_second != 0)
            game_time += f;
        game_time_fraction = f;
        // Held at the top rather than wrapping negative, which would run
        // the clock backwards within a second of very many calls.
        if (clock_calls_this_second < INT16_MAX)
            ++clock_calls_this_second;
    }
    epoc = trunc_to<int16_t>(game_time / 1e9 + EPOC_BASE);
}
