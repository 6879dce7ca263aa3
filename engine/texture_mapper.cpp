// PLACEHOLDER until the texture mapper is built: only its texture pointer.
#include "engine/texture_mapper.h"

uint8_t* texture_base;
