// Remote and local targets.
#pragma once

#include <cstdint>

// The chosen planet or moon of the nearstar, -1 for none.
extern int16_t local_target;
