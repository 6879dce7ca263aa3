#include "surface/terrain_renderer.h"

#include "surface/area_maps.h"

int16_t camera_cell_x, camera_cell_z;
int16_t object_seed = 12345;
uint8_t mirror_pass;
uint8_t hide_pod_locator;

float cell_plane_height(int32_t i, int32_t j, int32_t fx, int32_t fz)
{
    double h00 = corner_height(i, j);
    double h10 = corner_height(i + 1, j);
    double h01 = corner_height(i, j + 1);
    double h11 = corner_height(i + 1, j + 1);
    double u = fx / static_cast<double>(CELL_WIDTH);
    double v = fz / static_cast<double>(CELL_WIDTH);
    // The diagonal itself belongs to the second triangle; both planes meet there.
    if (fx + fz < CELL_WIDTH)
        return static_cast<float>(h00 + u * (h10 - h00) + v * (h01 - h00));
    return static_cast<float>(h11 + (1 - u) * (h01 - h11) + (1 - v) * (h10 - h11));
}

float surface_height_at(int32_t x, int32_t z)
{
    return cell_plane_height(x >> CELL_SHIFT, z >> CELL_SHIFT, x & (CELL_WIDTH - 1), z & (CELL_WIDTH - 1));
}
