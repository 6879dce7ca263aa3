// PLACEHOLDER: stand-ins for the surface steps that other work builds; see
// the header for what replaces each.
#include "surface/surface_placeholders.h"
