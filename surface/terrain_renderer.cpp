#include "surface/terrain_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/camera.h"
#include "engine/lines.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/texture_mapper.h"
#include "flight/dome.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "surface/area_maps.h"
#include "surface/critters.h"
#include "surface/ground_objects.h"
#include "surface/surface_generator.h"
#include "surface/surface_state.h"

int16_t camera_cell_x, camera_cell_z;
int16_t object_seed = 12345;
uint8_t mirror_pass;
uint8_t hide_pod_locator;

namespace {

constexpr int32_t LAST_CELL = HEIGHTMAP_SIDE - 1;
// Cells farther than this (in cell steps, or in whole cells of distance)
// are not drawn.
constexpr int32_t DIAMOND_CULL = 90;
constexpr int32_t RADIUS_CULL = 64;
// Detail levels beyond which a cell's contents thin out or stop.
constexpr int32_t CONTENTS_LEVEL = 40;
constexpr int32_t CONTENTS_SHOWN_FACE_LEVEL = 8;
constexpr int32_t HALVED_OBJECTS_LEVEL = 16;
constexpr int32_t GRASS_RELIEF_LEVEL = 16;
constexpr int32_t HALF_WIDTH_LEVEL = 4;
constexpr int32_t MIRROR_NEAR_DISTANCE = 49152;

// One line of cells across the view: both ends first, the camera's own
// column last (a row of cells, i varying).
void visit_row(int32_t j, int32_t split, void (*visit)(int32_t, int32_t))
{
    for (int32_t i = 0; i < split; ++i)
        visit(i, j);
    for (int32_t i = LAST_CELL; i >= split; --i)
        visit(i, j);
}

// A column of cells (j varying), the camera's own row last.
void visit_column(int32_t i, int32_t split, void (*visit)(int32_t, int32_t))
{
    for (int32_t j = LAST_CELL; j > split; --j)
        visit(i, j);
    for (int32_t j = 0; j <= split; ++j)
        visit(i, j);
}

// The shading neighbour lies light_offset bytes on in the heightmap: one
// cell toward the sun in x, z or both. Taken by cell so that border cells
// read the border instead of the next row or a neighbouring buffer.
uint8_t shading_neighbour(int32_t i, int32_t j)
{
    int32_t off = light_offset;
    int32_t oz = (off + (off >= 0 ? HEIGHTMAP_SIDE / 2 : -HEIGHTMAP_SIDE / 2)) / HEIGHTMAP_SIDE;
    int32_t ox = off - oz * HEIGHTMAP_SIDE;
    return heightmap_byte_at(i + ox, j + oz);
}

bool structure_cell(int32_t i, int32_t j)
{
    return object_byte_at(i, j) == OBJECT_STRUCTURE_CELL || object_byte_at(i + 1, j) == OBJECT_STRUCTURE_CELL ||
           object_byte_at(i, j + 1) == OBJECT_STRUCTURE_CELL ||
           object_byte_at(i + 1, j + 1) == OBJECT_STRUCTURE_CELL;
}

// The two triangles of a cell. The texture mapper writes entry 3 of a
// triangle's arrays, so each has four.
struct cell_triangles {
    float ax[4], ay[4], az[4];
    float bx[4], by[4], bz[4];
    float a_height_sum, b_height_sum;
};

cell_triangles make_cell_triangles(int32_t i, int32_t j, float height_sign)
{
    float x0 = static_cast<float>(i * CELL_WIDTH);
    float z0 = static_cast<float>(j * CELL_WIDTH);
    float x1 = static_cast<float>((i + 1) * CELL_WIDTH);
    float z1 = static_cast<float>((j + 1) * CELL_WIDTH);
    float h00 = height_sign * static_cast<float>(corner_height(i, j));
    float h10 = height_sign * static_cast<float>(corner_height(i + 1, j));
    float h01 = height_sign * static_cast<float>(corner_height(i, j + 1));
    float h11 = height_sign * static_cast<float>(corner_height(i + 1, j + 1));
    cell_triangles t = {
        {x0, x1, x0, 0}, {h00, h10, h01, 0}, {z0, z0, z1, 0},
        {x1, x1, x0, 0}, {h10, h11, h01, 0}, {z0, z1, z1, 0},
        h00 + h10 + h01, h10 + h11 + h01,
    };
    return t;
}

void set_structure_look(int32_t& shade)
{
    texture_step_u = texture_step_v = 512;
    shade = (shade % 64) + 64;
    fill_mode = 0;
}

// The terrain reflected in the level-0 plane, drawn before the terrain itself
// on mirror-like surfaces: heights negated, winding reversed, nothing on top.
void draw_mirrored_cell(int32_t i, int32_t j, int32_t shade, double dist)
{
    cell_triangles t = make_cell_triangles(i, j, -1.0f);
    bool draw_a = t.a_height_sum != 0 && !faces_camera(t.ax, t.ay, t.az);
    bool draw_b = t.b_height_sum != 0 && !faces_camera(t.bx, t.by, t.bz);
    if (!draw_a && !draw_b)
        return;
    texture_base = ground_texture();
    int32_t colour;
    if (structure_cell(i, j)) {
        set_structure_look(shade);
        colour = shade;
    } else {
        int32_t step = 256;
        if (dist < MIRROR_NEAR_DISTANCE)
            step = 1792 - (trunc_to<int32_t>(dist) >> 5);
        texture_step_u = texture_step_v = step;
        fill_mode = ground_fill_mode;
        // A column-dependent start in the texture; the block behind the
        // ground texture is read through the mapper's 64 KB window.
        texture_base = ground_texture() + 8 * i;
        colour = shade & 192;
    }
    if (draw_a)
        draw_textured_polygon(t.ax, t.ay, t.az, 3, static_cast<uint8_t>(colour));
    if (draw_b)
        draw_textured_polygon(t.bx, t.by, t.bz, 3, static_cast<uint8_t>(colour));
}

void draw_parked_pod(int32_t level)
{
    float saved_x = camera_x, saved_y = camera_y, saved_z = camera_z;
    float px = static_cast<float>(int64_t{pod_position[0]} * CELL_WIDTH + pod_position[2]);
    float pz = static_cast<float>(int64_t{pod_position[1]} * CELL_WIDTH + pod_position[3]);
    // The dome routines draw about their origin: put it 900 above the pod.
    camera_x -= px;
    camera_z -= pz;
    camera_y -= static_cast<float>(int64_t{pod_height} - 900);
    texture_repeat_u = texture_repeat_v = 0;
    update_texture_scale();
    texture_base = effects_texture();

    // The lower half hangs down from 1415 above the pod, the upper half
    // stands on 385 above it.
    camera_y += 515;
    draw_dome_shell(-1.0f, 1);
    fill_mode = 0;
    draw_dome_lines(-1.0f, 8.0f);
    camera_y -= 1030;
    draw_dome_shell(1.0f, 1);
    fill_mode = 0;
    draw_dome_lines(1.0f, 8.0f);
    camera_y += 515;
    fill_mode = 1;

    if (!hide_pod_locator) {
        // Drawn over itself six times at night so that it brightens.
        int32_t times = 5 * landing_night + 1;
        for (int32_t n = 0; n < times; ++n) {
            draw_line_3d(0, -2000, 0, 100, -2000000, 0);
            if (level < 48)
                draw_line_3d(0, -2050, 0, 0, -1000000, 0);
            if (level < 24)
                draw_line_3d(0, -2100, 0, 0, -500000, 100);
        }
    }
    camera_x = saved_x;
    camera_y = saved_y;
    camera_z = saved_z;
}

void draw_cell_contents(int32_t i, int32_t j, int32_t level, bool drew_face)
{
    if (level > CONTENTS_LEVEL)
        return;
    if (level > CONTENTS_SHOWN_FACE_LEVEL && !drew_face)
        return;
    int32_t index = heightmap_index(i, j);
    for (int16_t k = 0; k < critter_count; ++k) {
        if (critter_cell[k] == index)
            update_and_draw_critter(k);
    }

    uint8_t objects = object_map()[index];
    int32_t n = objects & OBJECT_COUNT_MASK;
    if (n == 0)
        return;
    if (level > HALVED_OBJECTS_LEVEL) {
        n >>= 1;
        if (n == 0)
            return;
    }
    fill_mode = 0;
    texture_base = ground_texture();
    texture_step_u = texture_step_v = (texture_scale >> 2) << 8;
    // The first object drawn is seeded with the full count and takes the
    // first kind; halved counts keep the first kinds with the last seeds.
    int32_t slot = 0;
    while (n > 0) {
        fast_srand(static_cast<uint32_t>(i) * static_cast<uint32_t>(j) * static_cast<uint32_t>(n));
        int32_t ox = static_cast<int32_t>(fast_random(16383));
        int32_t oz = static_cast<int32_t>(fast_random(16383));
        float x = static_cast<float>(i * CELL_WIDTH + ox);
        float z = static_cast<float>(j * CELL_WIDTH + oz);
        float y = cell_plane_height(i, j, ox, oz);
        object_seed = static_cast<int16_t>(index);
        uint8_t kind = static_cast<uint8_t>((objects >> (2 + 2 * slot)) & 3);
        draw_cell_object(x, y, z, level, kind);
        slot = slot == 2 ? 0 : slot + 1;
        --n;
    }
}

} // namespace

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

void visit_terrain_cells(int16_t rows_behind, void (*visit)(int32_t i, int32_t j))
{
    int32_t yaw = trunc_to<int32_t>(camera_yaw);
    if (yaw < 0)
        yaw += 360;
    int32_t cx = camera_cell_x;
    int32_t cz = camera_cell_z;
    int32_t r = rows_behind;
    // A camera off the grid still visits every cell of the lines it covers
    // once: the split points and the last line are held inside the grid.
    int32_t column_split = std::clamp(cx, 0, HEIGHTMAP_SIDE);
    int32_t row_split = std::clamp(cz, -1, LAST_CELL);
    if (yaw < 45 || yaw >= 315) {
        // Looking toward +z.
        for (int32_t j = LAST_CELL; j >= std::max(cz - r, 0); --j)
            visit_row(j, column_split, visit);
    } else if (yaw >= 135 && yaw < 225) {
        // Toward -z.
        for (int32_t j = 0; j <= std::min(cz + r, LAST_CELL); ++j)
            visit_row(j, column_split, visit);
    } else if (yaw >= 45 && yaw < 135) {
        // Toward -x.
        for (int32_t i = 0; i <= std::min(cx + r, LAST_CELL); ++i)
            visit_column(i, row_split, visit);
    } else {
        // Toward +x.
        for (int32_t i = LAST_CELL; i >= std::max(cx - r, 0); --i)
            visit_column(i, row_split, visit);
    }
}

void draw_terrain(int16_t rows_behind)
{
    visit_terrain_cells(rows_behind, draw_terrain_cell);
    draw_critter_markers();
    fill_mode = 0;
    texture_repeat_u = texture_repeat_v = 16;
    update_texture_scale();
}

void draw_terrain_cell(int32_t i, int32_t j)
{
    if (std::abs(i - camera_cell_x) + std::abs(j - camera_cell_z) > DIAMOND_CULL)
        return;
    double dx = observer_x - (i + 0.5) * CELL_WIDTH;
    double dz = observer_z - (j + 0.5) * CELL_WIDTH;
    double dist = std::sqrt(dx * dx + dz * dz);
    int32_t d = trunc_to<int32_t>(dist) >> CELL_SHIFT;
    if (d > RADIUS_CULL)
        return;
    int32_t level = std::max(0, d - 1);

    int32_t index = heightmap_index(i, j);
    int32_t shade;
    if (light_offset != 0) {
        shade = heightmap()[index] - shading_neighbour(i, j);
    } else {
        fast_srand(static_cast<uint32_t>(index) + static_cast<uint32_t>(planet_seed));
        shade = 8 + static_cast<int32_t>(fast_random(7));
    }
    shade = std::max(shade, 0);
    shade += level / 2;
    shade = std::min(shade, 32);

    bool near = level < HALF_WIDTH_LEVEL;
    if (terrain_type == TERRAIN_DESERT)
        texture_half_width = near ? 1 : 0;
    else
        texture_half_width = near ? 0 : 1;

    if (mirror_pass) {
        draw_mirrored_cell(i, j, shade, dist);
        return;
    }

    cell_triangles t = make_cell_triangles(i, j, 1.0f);
    // With level0_cells_drawn 0, triangles lying wholly at level 0 are left
    // out so that the level-0 plane drawn before shows through.
    bool draw_a = faces_camera(t.ax, t.ay, t.az) && (level0_cells_drawn != 0 || t.a_height_sum != 0);
    bool draw_b = faces_camera(t.bx, t.by, t.bz) && (level0_cells_drawn != 0 || t.b_height_sum != 0);
    if (draw_a || draw_b) {
        texture_base = ground_texture();
        if (structure_cell(i, j)) {
            set_structure_look(shade);
        } else {
            texture_step_u = texture_step_v = texture_scale << 8;
            fill_mode = ground_fill_mode;
        }
        if (ground_fill_mode == GROUND_FILL_GRASS) {
            if (level >= GRASS_RELIEF_LEVEL)
                fill_mode = 0;
            else
                relief_offset = static_cast<uint8_t>(std::min(32, shade + 32 - 2 * level));
        }
        if (draw_a)
            draw_textured_polygon(t.ax, t.ay, t.az, 3, static_cast<uint8_t>(shade));
        if (draw_b)
            draw_textured_polygon(t.bx, t.by, t.bz, 3, static_cast<uint8_t>(shade));
    }

    if (pod_parked && pod_position[0] == i && pod_position[1] == j)
        draw_parked_pod(level);
    draw_cell_contents(i, j, level, draw_a || draw_b);
}
