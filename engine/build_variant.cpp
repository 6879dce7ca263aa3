/*
 * Holds the running program's built-in settings, defaulting to kestro with both chosen, and maps
 * two settings to a fixed program's name.
 */
#include "engine/build_variant.h"

build_variant_info build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};

const char* fixed_program_for(bool new_temperature_model, bool flying_lander)
{
    if (new_temperature_model)
        return flying_lander ? "kestro-nf" : "kestro-no";
    return flying_lander ? "kestro-of" : "kestro-oo";
}
