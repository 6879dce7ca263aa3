#include "engine/trig.h"

#include <cmath>

std::array<float, 361> sin_table;
std::array<float, 361> cos_table;

int16_t build_trig_tables()
{
    // The angle is accumulated by repeated addition, as the tables always
    // were; the last entries carry the accumulated rounding.
    double a = 0.0;
    for (int i = 0; i <= 360; ++i) {
        cos_table[i] = static_cast<float>(std::cos(a));
        sin_table[i] = static_cast<float>(std::sin(a));
        a += 0.017453292519943295;
    }
    return 1;
}
