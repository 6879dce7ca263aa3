// The two random generators. The library generator's exact sequence defines
// every star system; fast_random serves the many local sequences that must
// not disturb it. The C library's rand is never used.
#pragma once

#include <cstdint>

extern uint32_t fast_random_seed;
// The library generator's state (1 until the first srand).
extern uint32_t library_random_state;

void fast_srand(uint32_t seed);
uint32_t fast_random(uint32_t mask);
int16_t fast_random_below(int16_t n);
double fast_random_unit();

// The library generator: state = state * 0x015A4E35 + 1, result = bits 16-30.
void library_srand(uint16_t seed);
int16_t library_rand();

int16_t random_below(int16_t n);
double random_unit();
double random_spread(int16_t n);
int32_t parse_long(const char* text);
