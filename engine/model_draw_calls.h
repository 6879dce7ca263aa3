// The camera position and the rasterisers the model store draws with.
#pragma once

#include "engine/camera.h"
#include "engine/lines.h"
#include "engine/polygon.h"
#include "engine/texture_mapper.h"
