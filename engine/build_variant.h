// What the running program has built in: the temperature model and the
// lander style are either chosen at run time (kestro) or fixed.
#pragma once

#include <cstdint>

enum class build_temperature : uint8_t { chosen, new_model, old_model };
enum class build_lander : uint8_t { chosen, flying, original };

struct build_variant_info {
    const char* name;
    build_temperature temperature;
    build_lander lander;
};

// Set by each program's entry before anything else runs; tests set it too.
extern build_variant_info build_variant;

// The fixed program whose built-in setting is the one given: kestro-nf,
// kestro-no, kestro-of or kestro-oo.
const char* fixed_program_for(bool new_temperature_model, bool flying_lander);
