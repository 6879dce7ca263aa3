#include "engine/build_variant.h"

build_variant_info build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
