#include "galaxy/targets.h"

int16_t local_target = -1;
