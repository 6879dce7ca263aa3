#include "engine/random.h"

#include <cctype>

uint32_t fast_random_seed;
uint32_t library_random_state = 1;

// Slightly above 2^-15, so the largest draws come close to but stay below 1.
static constexpr double UNIT_FACTOR = 3.0518e-05;

void fast_srand(uint32_t seed) { fast_random_seed = seed | 3; }

uint32_t fast_random(uint32_t mask)
{
    uint64_t product = static_cast<uint64_t>(fast_random_seed) * fast_random_seed;
    uint32_t lo = static_cast<uint32_t>(product);
    uint32_t hi = static_cast<uint32_t>(product >> 32);
    // Only the lowest byte takes the high half's lowest byte; its carry is lost.
    lo = (lo & 0xFFFFFF00u) | static_cast<uint8_t>(lo + hi);
    fast_random_seed += lo;
    return lo & mask;
}

int16_t fast_random_below(int16_t n)
{
    if (n <= 0)
        n = 1;
    return static_cast<int16_t>(fast_random(0x7FFF) % static_cast<uint32_t>(n));
}

double fast_random_unit() { return fast_random(0x7FFF) * UNIT_FACTOR; }

void library_srand(uint16_t seed) { library_random_state = seed; }

int16_t library_rand()
{
    library_random_state = library_random_state * 0x015A4E35u + 1u;
    return static_cast<int16_t>((library_random_state >> 16) & 0x7FFF);
}

int16_t random_below(int16_t n)
{
    int32_t product = static_cast<int32_t>(library_rand()) * n;
    return static_cast<int16_t>(product / 32768);
}

double random_unit() { return random_below(32767) * UNIT_FACTOR; }

double random_spread(int16_t n)
{
    int16_t a = random_below(n);
    int16_t b = random_below(n);
    return static_cast<int16_t>(a - b);
}

int32_t parse_long(const char* text)
{
    // atol's reading, without its undefined behaviour on overflow: the
    // digits are gathered in 32 bits, so longer numbers keep their low 32
    // bits, however long they are.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}
