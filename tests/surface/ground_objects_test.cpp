#include "surface/ground_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/texture_mapper.h"
#include "flight/game_state.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "surface/area_maps.h"
#include "surface/critters.h"
#include "surface/surface_generator.h"
#include "surface/surface_keys.h"
#include "surface/surface_state.h"
#include "surface/surface_weather.h"
#include "surface/terrain_renderer.h"
#include "tests/support/game_buffers.h"

namespace {

// One rasteriser call as the hooks saw it, with the drawing state of the
// moment.
struct polygon_call {
    bool textured;
    int32_t count;
    uint8_t colour;
    uint8_t fill;
    const uint8_t* base;
    std::array<float, 4> x, y, z;
};
std::vector<polygon_call> polygons;
std::vector<object_shape> shapes;

void record(bool textured, const float* x, const float* y, const float* z, int32_t count, uint8_t colour)
{
    polygon_call c{textured, count, colour, fill_mode, texture_base, {}, {}, {}};
    for (int32_t k = 0; k < std::min(count, 4); ++k) {
        c.x[k] = x[k];
        c.y[k] = y[k];
        c.z[k] = z[k];
    }
    polygons.push_back(c);
}
void record_textured(const float* x, const float* y, const float* z, uint8_t count, uint8_t colour)
{
    record(true, x, y, z, count, colour);
}
void record_flat(const float* x, const float* y, const float* z, int32_t count, uint8_t colour)
{
    record(false, x, y, z, count, colour);
}
void record_shape(object_shape s) { shapes.push_back(s); }

// Two lists of rasteriser calls are the same drawing.
bool same_calls(const std::vector<polygon_call>& a, const std::vector<polygon_call>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].textured != b[k].textured || a[k].count != b[k].count || a[k].colour != b[k].colour ||
            a[k].fill != b[k].fill || a[k].base != b[k].base || a[k].x != b[k].x || a[k].y != b[k].y ||
            a[k].z != b[k].z)
            return false;
    return true;
}

// Foliage dots read a second time from the rules alone, into a frame of
// their own: h = spread >> 1 added to each axis, the seed from the three
// raised coordinates, then per cluster three spread draws r1, r2, r3 and the
// point (x - r3, y - r2, z - r1) through the engine's projection; per dot a
// row draw, a column draw and a colour draw, and six pixels.
struct dots_reading {
    std::vector<uint8_t> pixels;
    int32_t clusters_left_out = 0;
};
dots_reading read_dots(float x, float y, float z, uint8_t cluster_mask, uint8_t dot_mask, int32_t spread_mask,
                       uint8_t base_colour, uint8_t colour_mask)
{
    dots_reading out;
    out.pixels.assign(64000, 0);
    const float h = static_cast<float>(spread_mask >> 1);
    const float rx = x + h, ry = y + h, rz = z + h;
    fast_srand(static_cast<uint32_t>((trunc_to<int32_t>(rx) >> 14) + (trunc_to<int32_t>(ry) >> 14) +
                                     (trunc_to<int32_t>(rz) >> 14)));
    const uint32_t clusters = 1 + fast_random(cluster_mask);
    for (uint32_t c = 0; c < clusters; ++c) {
        const auto r1 = static_cast<float>(fast_random(static_cast<uint32_t>(spread_mask)));
        const auto r2 = static_cast<float>(fast_random(static_cast<uint32_t>(spread_mask)));
        const auto r3 = static_cast<float>(fast_random(static_cast<uint32_t>(spread_mask)));
        if (!project_to_screen(rx - r3, ry - r2, rz - r1)) {
            ++out.clusters_left_out;
            continue;
        }
        const uint32_t dots = 1 + fast_random(dot_mask);
        for (uint32_t d = 0; d < dots; ++d) {
            const int32_t row = projected_y + static_cast<int32_t>(fast_random(7));
            const int32_t col = projected_x + static_cast<int32_t>(fast_random(7));
            const auto colour = static_cast<uint8_t>(base_colour + fast_random(colour_mask));
            const int32_t arm[6][2] = {{-1, 0}, {0, 0}, {1, 0}, {0, 1}, {0, -1}, {0, -2}};
            for (const auto& a : arm)
                out.pixels[(row + a[1]) * 320 + col + a[0]] = colour;
        }
    }
    return out;
}

int32_t pixels_unlike(const std::vector<uint8_t>& expected)
{
    int32_t n = 0;
    for (int32_t k = 0; k < 64000; ++k)
        n += frame[k] != expected[k];
    return n;
}

// The first draw of fast_random(mask) after fast_srand(seed).
uint32_t first_draw(uint32_t seed, uint32_t mask)
{
    fast_srand(seed);
    return fast_random(mask);
}

// A seed, from `from` upward, whose first draw under mask is zero or not.
uint32_t seed_with_first_draw(uint32_t from, uint32_t mask, bool zero)
{
    for (uint32_t s = from;; ++s)
        if ((first_draw(s, mask) == 0) == zero)
            return s;
}

// An object_seed (a cell index as a signed 16-bit word, widened with its
// sign) whose count draw under mask is zero or not; 0 when there is none.
int16_t object_seed_with_count(uint32_t mask, bool zero)
{
    for (int32_t s = 100; s < 32768 + 100; ++s) {
        const auto word = static_cast<int16_t>(s);
        if ((first_draw(static_cast<uint32_t>(int32_t{word}), mask) == 0) == zero)
            return word;
    }
    ADD_FAILURE() << "no seed";
    return 0;
}

// Flat ground at height byte 10 (y = -20480), a plain texture, fixed looks,
// the camera 20000 units south of the area's centre looking north and a
// little down, on plains.
struct objects_test : ::testing::Test {
    static constexpr float GROUND = -20480.0f;
    static constexpr float CX = 1638400.0f, CZ = 1638400.0f;

    void SetUp() override
    {
        prepare_drawing();
        std::memset(planet_map - 4, GROUND_TEXEL_PLAIN, 65540);
        std::memset(grid_a, 10, 40000);
        std::memset(grid_b, 0, 40000);
        terrain_type = TERRAIN_PLAINS;
        hide_debris = 0;
        wind_x = wind_z = 0;
        object_detail_limit = -1;
        object_seed = 1234;
        plant_height = 6000;
        plant_taper = 0.7f;
        plant_thickness = 0.05f;
        plant_root_height = 0.5f;
        plant_spread = 1.0f;
        plant_trunk_colour = 70;
        plant_trunk_fill = 0;
        plant_leaf_fill = 0;
        plant_dot_spread = 4095;
        rock_size = 200;
        rock_height = 300;
        rock_count_mask = 7;
        rock_fill_mode = 0;
        fill_mode = 0;
        texture_base = planet_map;
        texture_repeat_u = texture_repeat_v = 16;
        update_texture_scale();
        texture_half_width = 0;
        texture_line_double = 0;
        look_from(CX, GROUND - 3000, CZ - 20000, 0, 5);
        std::memset(frame, 0, 64000);
        polygons.clear();
        shapes.clear();
        textured_polygon_hook = record_textured;
        flat_polygon_hook = record_flat;
        object_shape_hook = record_shape;
    }
    void TearDown() override
    {
        textured_polygon_hook = nullptr;
        flat_polygon_hook = nullptr;
        object_shape_hook = nullptr;
        wind_x = wind_z = 0;
        hide_debris = 0;
    }
    static void look_from(float x, float y, float z, float yaw, float pitch)
    {
        camera_x = observer_x = x;
        camera_y = observer_y = y;
        camera_z = observer_z = z;
        camera_yaw = yaw;
        camera_pitch = pitch;
        camera_roll = 0;
        update_camera_trig();
        camera_cell_x = static_cast<int16_t>(static_cast<int32_t>(x) >> 14);
        camera_cell_z = static_cast<int16_t>(static_cast<int32_t>(z) >> 14);
    }
    static int32_t changed_pixels()
    {
        return static_cast<int32_t>(std::count_if(frame, frame + 64000, [](uint8_t p) { return p != 0; }));
    }
};

// Which drawer draws what, by kind, terrain, height, level and detail limit.
TEST_F(objects_test, the_dispatch_chooses_the_drawer_by_kind_terrain_height_and_level)
{
    const float LOW = -14999.0f, HIGH = -15000.0f;
    // Rocks need a non-zero count draw from object_seed, desert plants a
    // non-zero depth draw from the sequence the position left.
    object_seed = object_seed_with_count(7, false);
    const uint32_t depth_seed = seed_with_first_draw(500, 7, false);
    // Highland trees at (CX, y, CZ): not the giant (r = 333 of 511).
    ASSERT_NE(first_draw(static_cast<uint32_t>(static_cast<int32_t>(CX + HIGH + CZ + 3)), 511), 333u);
    ASSERT_NE(first_draw(static_cast<uint32_t>(static_cast<int32_t>(CX + GROUND + CZ + 3)), 511), 333u);
    using s = object_shape;
    struct row {
        uint8_t kind;
        int16_t terrain;
        float y;
        int32_t level;
        int16_t limit;
        std::optional<object_shape> shape;
    };
    const std::vector<row> rows = {
        {0, TERRAIN_PLAINS, LOW, 0, -1, s::rocks_near},
        {0, TERRAIN_PLAINS, LOW, 2, -1, s::rocks_near},
        {0, TERRAIN_PLAINS, LOW, 3, -1, s::rocks_far},
        {0, TERRAIN_PLAINS, LOW, 7, -1, s::rocks_far},
        {0, TERRAIN_PLAINS, LOW, 8, -1, {}},
        {0, TERRAIN_FOREST, LOW, 1, -1, s::rocks_near},
        {0, TERRAIN_DESERT, LOW, 0, -1, s::desert_plant},
        {0, TERRAIN_DESERT, LOW, 2, -1, s::desert_plant},
        {0, TERRAIN_DESERT, LOW, 3, -1, {}},
        {1, TERRAIN_PLAINS, LOW, 0, -1, s::small_plant_fans},
        {1, TERRAIN_DESERT, LOW, 2, -1, s::small_plant_fans},
        {1, TERRAIN_PLAINS, LOW, 3, -1, s::small_plant_dots},
        {1, TERRAIN_PLAINS, LOW, 4, -1, {}},
        {2, TERRAIN_PLAINS, LOW, 0, -1, s::lowland_tree},
        {2, TERRAIN_PLAINS, LOW, 2, -1, s::lowland_tree},
        {2, TERRAIN_PLAINS, LOW, 3, -1, s::lowland_dots},
        {2, TERRAIN_PLAINS, LOW, 40, -1, s::lowland_dots},
        {2, TERRAIN_PLAINS, HIGH, 0, -1, s::highland_tree},
        {2, TERRAIN_PLAINS, HIGH, 3, -1, s::highland_tree},
        {2, TERRAIN_PLAINS, HIGH, 4, -1, s::highland_dots},
        {2, TERRAIN_PLAINS, GROUND, 30, -1, s::highland_dots},
        {3, TERRAIN_PLAINS, LOW, 0, -1, {}},
        {7, TERRAIN_PLAINS, LOW, 0, -1, {}},
        // The detail limit: levels 0 and 1 draw whatever it says.
        {1, TERRAIN_PLAINS, LOW, 0, 0, s::small_plant_fans},
        {1, TERRAIN_PLAINS, LOW, 1, 0, s::small_plant_fans},
        {1, TERRAIN_PLAINS, LOW, 2, 1, {}},
        {1, TERRAIN_PLAINS, LOW, 2, 2, s::small_plant_fans},
        {2, TERRAIN_PLAINS, LOW, 5, 5, s::lowland_dots},
        {2, TERRAIN_PLAINS, LOW, 6, 5, {}},
        {0, TERRAIN_PLAINS, LOW, 3, 2, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << int(r.kind) << " terrain " << r.terrain << " y " << r.y
                                        << " level " << r.level << " limit " << r.limit);
        terrain_type = r.terrain;
        object_detail_limit = r.limit;
        shapes.clear();
        fast_srand(depth_seed);
        draw_cell_object(CX, r.y, CZ, r.level, r.kind);
        if (r.shape) {
            ASSERT_EQ(shapes.size(), 1u);
            EXPECT_EQ(shapes[0], *r.shape);
        } else {
            EXPECT_TRUE(shapes.empty());
        }
    }
}

TEST_F(objects_test, a_rock_count_of_zero_and_a_desert_depth_of_zero_draw_nothing)
{
    // The count draw of the odd masks is odd for every seed word; a mask of
    // 2 (a look some worlds take) gives counts of 0.
    rock_count_mask = 2;
    object_seed = object_seed_with_count(2, true);
    const uint32_t depth_zero = seed_with_first_draw(500, 7, true);
    for (int32_t level = 0; level < 8; ++level) {
        draw_rocks(CX, GROUND, CZ, level);
        fast_srand(depth_zero);
        terrain_type = TERRAIN_DESERT;
        draw_cell_object(CX, GROUND, CZ, level, 0);
    }
    // A count mask of 0 whatever the seed; a segment of depth 0.
    object_seed = object_seed_with_count(7, false);
    rock_count_mask = 0;
    draw_rocks(CX, GROUND, CZ, 0);
    draw_desert_plant_segment(CX, GROUND, CZ, 3000, 0.75f, 0.15f, 0, 1, 1.5f, 0, 192, 120, 1, 0);
    EXPECT_TRUE(polygons.empty());
    EXPECT_TRUE(shapes.empty());
    EXPECT_EQ(changed_pixels(), 0);
}

TEST_F(objects_test, with_hide_debris_no_object_is_drawn_and_forest_still_takes_its_tree_looks)
{
    hide_debris = 1;
    terrain_type = TERRAIN_FOREST;
    object_seed = object_seed_with_count(7, false);
    for (int32_t level : {0, 1, 2, 3, 5, 12, 25}) {
        for (uint8_t kind : {0, 1, 2})
            for (float y : {GROUND, -1000.0f})
                draw_cell_object(CX, y, CZ, level, kind);
        draw_desert_plant(CX, GROUND, CZ, level);
    }
    EXPECT_TRUE(polygons.empty());
    EXPECT_TRUE(shapes.empty());
    EXPECT_EQ(changed_pixels(), 0);
    EXPECT_EQ(plant_height, 20480.0f);
    EXPECT_EQ(plant_thickness, 0.0375f);
    EXPECT_EQ(plant_root_height, 1.0f);
}

TEST_F(objects_test, a_lone_root_stem_leans_toward_minus_x_by_a_fifth_of_length_times_spread)
{
    // A root of one segment with leaves on top; wind moves only the tips.
    const float length = 4000, spread = 1.5f, taper = 0.5f, thickness = 0.05f;
    const float x = CX, z = CZ;
    auto leaves = [&] {
        polygons.clear();
        draw_branching_plant(x, GROUND, z, length, taper, thickness, 1, 3, spread, 0, 192, 120, 1, 0);
        std::vector<polygon_call> tris;
        for (const polygon_call& c : polygons)
            if (c.count == 3)
                tris.push_back(c);
        return tris;
    };
    std::vector<polygon_call> still = leaves();
    // The leaf fan: 0, 120 and 240 degrees round the top, one stem (the
    // leaves' own count draw is 1 + (random & 3) fans of three).
    ASSERT_GE(still.size(), 3u);
    ASSERT_EQ(still.size() % 3, 0u);
    // The top is the mean of a fan's base corners (cos 0 + cos 120 + cos 240 = 0).
    double top_x = (still[0].x[0] + still[1].x[0] + still[2].x[0]) / 3;
    double top_z = (still[0].z[0] + still[1].z[0] + still[2].z[0]) / 3;
    EXPECT_NEAR(top_x, x - 0.2 * length * spread, 0.5);
    EXPECT_NEAR(top_z, z, 0.5);
    // The segment rises by length * (u * root height + 0.1), u in 0..1.
    const float top_y = still[0].y[0];
    EXPECT_LE(top_y, GROUND - 0.1f * length + 1);
    EXPECT_GE(top_y, GROUND - length * (plant_root_height + 0.1f) - 1);
    // The leaves spring from a ring of the next length's radius: length *
    // taper * thickness.
    EXPECT_NEAR(std::hypot(still[0].x[0] - top_x, still[0].z[0] - top_z), length * taper * thickness, 0.5);

    // Every bark quad of the root stands its bottom corners on the ground.
    size_t quads = 0;
    for (const polygon_call& c : polygons)
        if (c.count == 4) {
            ++quads;
            EXPECT_EQ(c.y[0], GROUND);
            EXPECT_EQ(c.y[1], GROUND);
            EXPECT_EQ(c.y[2], top_y);
        }
    EXPECT_GE(quads, 1u);

    wind_x = 500;
    wind_z = -250;
    std::vector<polygon_call> windy = leaves();
    ASSERT_EQ(windy.size(), still.size());
    for (size_t k = 0; k < still.size(); ++k) {
        EXPECT_FLOAT_EQ(windy[k].x[0], still[k].x[0]);
        EXPECT_FLOAT_EQ(windy[k].x[2], still[k].x[2] + 500);
        EXPECT_FLOAT_EQ(windy[k].z[2], still[k].z[2] - 250);
        EXPECT_FLOAT_EQ(windy[k].y[2], still[k].y[2]);
    }
}

TEST_F(objects_test, bark_faces_step_the_texture_by_48_bytes_and_the_shade_by_4_in_8_bits)
{
    // Level shade 30: 270 -> 14 in 8 bits; trunk colour 250 makes the sums wrap.
    look_from(CX, GROUND - 1500, CZ - 6000, 0, 0);
    texture_base = planet_map + 1000;
    draw_branching_plant(CX, GROUND, CZ, 3000, 0.75f, 0.15f, 1, 0, 1.0f, 250, 192, 72, 0, 30);
    size_t quads = 0;
    for (const polygon_call& c : polygons) {
        if (c.count != 4)
            continue;
        ++quads;
        const int64_t advance = c.base - (planet_map + 1000);
        ASSERT_EQ(advance % 48, 0) << advance;
        const int64_t face = advance / 48;
        EXPECT_LT(face, 5);
        EXPECT_EQ(c.colour, static_cast<uint8_t>(250 + 14 + 4 * face));
    }
    // A ring of five faces seen from the side shows two or three.
    EXPECT_GE(quads, 2u);
    EXPECT_LE(quads, 3u);
    EXPECT_EQ(texture_base, planet_map + 1000);
}

TEST_F(objects_test, plants_recurse_at_most_eight_calls_deep)
{
    // One stem per call; the level shows in the bark colour: 9 per level
    // plus 4 per face (at most 8 with three faces).
    look_from(CX, GROUND - 4000, CZ - 9000, 0, 0);
    auto deepest = [&](int32_t depth) {
        polygons.clear();
        draw_branching_plant(CX, GROUND, CZ, 600, 1.0f, 0.1f, depth, 0, 0.0f, 0, 192, 120, 1, 0);
        int32_t levels = -1;
        size_t leaves = 0;
        for (const polygon_call& c : polygons) {
            if (c.count == 4)
                levels = std::max(levels, c.colour / 9);
            else
                ++leaves;
        }
        EXPECT_EQ(leaves, 3u);
        return levels;
    };
    EXPECT_EQ(deepest(3), 2);
    EXPECT_EQ(deepest(7), 6);
    EXPECT_EQ(deepest(20), 6);
}

TEST_F(objects_test, small_plants_sink_150_and_desert_plants_are_leafless_columns_in_fill_mode_8)
{
    fast_srand(4321);
    draw_cell_object(CX, GROUND, CZ, 0, 1);
    ASSERT_FALSE(polygons.empty());
    for (const polygon_call& c : polygons) {
        EXPECT_EQ(c.count, 3);
        EXPECT_EQ(c.y[0], GROUND + 150);
        EXPECT_EQ(c.y[1], GROUND + 150);
        EXPECT_LT(c.y[2], GROUND + 150);
    }

    // Three segment levels (colour / 9, as the bark shade steps 9 a level
    // and 4 a face), every one in fill mode 8, no leaves.
    look_from(CX, GROUND - 2000, CZ - 9000, 0, 0);
    polygons.clear();
    draw_desert_plant_segment(CX, GROUND, CZ, 3000, 0.75f, 0.15f, 3, 1, 1.5f, 0, 192, 120, 1, 0);
    std::set<int32_t> levels;
    for (const polygon_call& c : polygons) {
        EXPECT_EQ(c.count, 4);
        EXPECT_EQ(c.fill, 8);
        levels.insert(c.colour / 9);
    }
    EXPECT_EQ(levels, (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(fill_mode, 0);
}

TEST_F(objects_test, near_rocks_are_halving_pyramids_on_the_ground_far_rocks_one_triangle)
{
    // The faces wind so that they show from the far side: from straight
    // below the ground every face of a pyramid shows.
    look_from(CX, GROUND + 30000, CZ, 0, -89.9f);
    rock_fill_mode = 2;
    object_seed = object_seed_with_count(7, false);
    const uint32_t n = first_draw(static_cast<uint32_t>(int32_t{object_seed}), 7);
    const float s0 = static_cast<float>(rock_size);
    for (int32_t level : {0, 1, 2}) {
        polygons.clear();
        fill_mode = 0;
        draw_rocks(CX, GROUND, CZ, level);
        SCOPED_TRACE(level);
        ASSERT_EQ(polygons.size(), 3 * n);
        for (size_t f = 0; f < polygons.size(); ++f) {
            const polygon_call& c = polygons[f];
            const size_t k = f / 3;
            EXPECT_EQ(c.textured, level < 2);
            EXPECT_EQ(c.count, level < 2 ? 4 : 3);
            EXPECT_EQ(c.fill, 2);
            // Base corners on the ground, the apex 100 to 100 + height above
            // it; each pyramid half the size of the one before.
            EXPECT_EQ(c.y[0], GROUND);
            EXPECT_EQ(c.y[1], GROUND);
            EXPECT_LE(c.y[2], GROUND - 100);
            EXPECT_GE(c.y[2], GROUND - 100 - rock_height);
            if (level < 2) {
                EXPECT_EQ(c.x[3], c.x[2]);
                EXPECT_EQ(c.y[3], c.y[2]);
                EXPECT_EQ(c.z[3], c.z[2]);
            }
            const float size = 5 * s0 / static_cast<float>(1 << k);
            for (int v = 0; v < 2; ++v) {
                EXPECT_LE(std::fabs(c.x[v] - c.x[2]), size);
                EXPECT_LE(std::fabs(c.z[v] - c.z[2]), size);
            }
            // Colours in bank 0 or 1: c + 0..31.
            EXPECT_LT(c.colour & 63, 32);
            EXPECT_LT(c.colour, 128);
        }
        EXPECT_EQ(fill_mode, 0);
        EXPECT_EQ(rock_size, s0);
    }
    // The first pyramid stands at the object's place.
    EXPECT_EQ(polygons[0].x[2], CX);
    EXPECT_EQ(polygons[0].z[2], CZ);

    // Far: one flat triangle, seen from one side only.
    int32_t seen = 0;
    for (float dz : {-20000.0f, 20000.0f}) {
        look_from(CX, GROUND - 500, CZ + dz, dz < 0 ? 0.0f : 180.0f, 0);
        polygons.clear();
        draw_rocks(CX, GROUND, CZ, 5);
        for (const polygon_call& c : polygons) {
            ++seen;
            EXPECT_FALSE(c.textured);
            EXPECT_EQ(c.count, 3);
            EXPECT_EQ(c.x[0], CX);
            EXPECT_EQ(c.x[1], CX);
            EXPECT_LE(c.x[2], CX + s0);
            EXPECT_GT(c.x[2], CX);
            EXPECT_EQ(c.colour & ~(64 | 7), 0);
        }
    }
    EXPECT_EQ(seen, 1);
}

TEST_F(objects_test, foliage_dots_at_the_edges_of_the_view_stay_inside_the_window)
{
    // A sweep of points across and beyond the whole view, colours that wrap
    // past 255.
    std::memset(frame, 0, 64000);
    look_from(CX, GROUND - 2000, CZ, 0, 0);
    // Each depth 16384 further on reseeds the clusters of a whole region.
    for (float depth = 20000; depth < 120000; depth += 16384)
        for (float sx = -170; sx <= 170; sx += 3)
            for (float sy = -110; sy <= 110; sy += 3)
                draw_foliage_dots(CX + sx * depth / 210, GROUND - 2000 + sy * depth / 210, CZ + depth, 15, 31, 0, 240,
                                  31);
    int32_t inside = 0;
    bool wrapped = false;
    for (int32_t row = 0; row < 200; ++row)
        for (int32_t col = 0; col < 320; ++col) {
            const uint8_t p = frame[row * 320 + col];
            if (p == 0)
                continue;
            EXPECT_TRUE(row >= 9 && row <= 197 && col >= 5 && col <= 318) << col << "," << row;
            EXPECT_LE(static_cast<uint8_t>(p - 240), 31);
            wrapped = wrapped || p < 240;
            ++inside;
        }
    EXPECT_GT(inside, 1000);
    EXPECT_TRUE(wrapped);
    // Dots reach the window's edges.
    auto any_in_column = [](int32_t col) {
        for (int32_t row = 0; row < 200; ++row)
            if (frame[row * 320 + col] != 0)
                return true;
        return false;
    };
    auto any_in_row = [](int32_t row) { return std::any_of(frame + row * 320, frame + row * 320 + 320, [](uint8_t p) {
                                            return p != 0;
                                        }); };
    EXPECT_TRUE(any_in_column(5) || any_in_column(6) || any_in_column(7));
    EXPECT_TRUE(any_in_column(316) || any_in_column(317) || any_in_column(318));
    EXPECT_TRUE(any_in_row(9) || any_in_row(10) || any_in_row(11));
    EXPECT_TRUE(any_in_row(195) || any_in_row(196) || any_in_row(197));
}

TEST_F(objects_test, one_dot_is_six_pixels_a_cross_with_a_longer_top_arm)
{
    look_from(CX, GROUND - 2000, CZ, 0, 0);
    // Spread 0: the cluster stands at the point itself.
    const float px = CX + 300, py = GROUND - 2100, pz = CZ + 8000;
    ASSERT_TRUE(project_to_screen(px, py, pz));
    const int32_t sx = projected_x, sy = projected_y;
    draw_foliage_dots(px, py, pz, 0, 0, 0, 77, 0);
    std::vector<std::pair<int32_t, int32_t>> lit;
    for (int32_t row = 0; row < 200; ++row)
        for (int32_t col = 0; col < 320; ++col)
            if (frame[row * 320 + col] != 0) {
                EXPECT_EQ(frame[row * 320 + col], 77);
                lit.emplace_back(col, row);
            }
    ASSERT_EQ(lit.size(), 6u);
    // The centre is the only lit pixel with lit neighbours left and right.
    std::set<std::pair<int32_t, int32_t>> set(lit.begin(), lit.end());
    std::optional<std::pair<int32_t, int32_t>> centre;
    for (auto [c, r] : lit)
        if (set.count({c - 1, r}) && set.count({c + 1, r}))
            centre = std::pair{c, r};
    ASSERT_TRUE(centre);
    auto [c, r] = *centre;
    EXPECT_TRUE(set.count({c, r + 1}) && set.count({c, r - 1}) && set.count({c, r - 2}));
    EXPECT_GE(c, sx);
    EXPECT_LE(c, sx + 7);
    EXPECT_GE(r, sy);
    EXPECT_LE(r, sy + 7);
}

TEST_F(objects_test, foliage_clusters_stand_at_x_less_r3_y_less_r2_z_less_r1_of_the_raised_point)
{
    // Spreads wide enough that any other order of the three draws moves the
    // clusters by several pixels, places whose seeds give many clusters; one
    // row straddles the view's left edge, so that some are left out.
    struct row {
        float dx, dy, dz;
        uint8_t clusters, dots;
        int32_t spread;
        uint8_t base, colours;
    };
    const row rows[] = {
        {0, 3000, 40000, 15, 7, 4095, 209, 31},
        {-2500, 1000, 33000, 15, 15, 8191, 223, 31},
        {4000, 5400, 50000, 15, 31, 4095, 216, 15},
        {0, -500, 12000, 3, 3, 16383, 100, 7},
        {-55000, 2000, 60000, 15, 7, 16383, 240, 31},
    };
    int32_t left_out = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.dx << "," << r.dy << "," << r.dz);
        const float x = CX + r.dx, y = GROUND - r.dy, z = CZ + r.dz;
        const dots_reading expected = read_dots(x, y, z, r.clusters, r.dots, r.spread, r.base, r.colours);
        left_out += expected.clusters_left_out;
        std::memset(frame, 0, 64000);
        draw_foliage_dots(x, y, z, r.clusters, r.dots, r.spread, r.base, r.colours);
        EXPECT_GT(std::count_if(expected.pixels.begin(), expected.pixels.end(), [](uint8_t p) { return p != 0; }),
                  40);
        EXPECT_EQ(pixels_unlike(expected.pixels), 0);
    }
    EXPECT_GT(left_out, 0);
}

TEST_F(objects_test, the_highland_tree_takes_its_shape_by_its_draw_and_level_at_every_band_edge)
{
    // The shape draw r = fast_random(511) after fast_srand(x + y + z + 3):
    // places for the giant (r = 333), for r >> 3 = 11 and 22, and for any
    // other r. Each class stands at three depths, 0, 2 and 4 cells on, whose
    // dot seeds differ (2 clusters under mask 15 at the first, 10 at the
    // others). Masks 3 and 7 give 2 clusters alike at every seed an area's
    // cells can make; the dot masks tell those rows apart.
    struct place {
        float x, z;
    };
    auto places_for = [](auto wanted) {
        std::vector<place> found;
        for (float z : {CZ, CZ + 2 * 16384, CZ + 4 * 16384})
            for (float x = CX;; x += 1) {
                const uint32_t r = first_draw(static_cast<uint32_t>(static_cast<int32_t>(x + GROUND + z + 3)), 511);
                if (wanted(r)) {
                    found.push_back({x, z});
                    break;
                }
            }
        return found;
    };
    const std::vector<place> giant = places_for([](uint32_t r) { return r == 333; });
    const std::vector<place> r11 = places_for([](uint32_t r) { return r >> 3 == 11; });
    const std::vector<place> r22 = places_for([](uint32_t r) { return r >> 3 == 22; });
    const std::vector<place> other = places_for([](uint32_t r) { return r != 333 && r >> 3 != 11 && r >> 3 != 22; });
    plant_height = 6000;
    plant_spread = 1.2f;
    const float H = plant_height;

    struct dots_shape {
        double rise;
        uint8_t clusters, dots;
    };
    struct tree_shape {
        float length, thickness; // times H, times plant_thickness
        int32_t depth, mask;
        float spread; // times plant_spread
        int16_t trunk; // -1: plant_trunk_colour
        uint8_t leaves;
        float ring_step;
    };
    struct band {
        const char* tree;
        const std::vector<place>& at;
        int32_t level;
        std::optional<dots_shape> dots;
        std::optional<tree_shape> plant;
    };
    const dots_shape giant_dots{0.5, 7, 15}, far_dots{0.5, 3, 7}, mid_dots{0.7, 7, 15}, near_dots{0.9, 15, 31};
    const tree_shape giant_far{2, 1.5f, 3, 2, 1.5f, -1, 192, 120}, giant_mid{2, 1.5f, 4, 3, 1.5f, -1, 192, 120},
        giant_near{2, 1.5f, 4, 3, 1.5f, -1, 192, 72}, plain{1, 1, 2, 2, 1, -1, 192, 120},
        tree11{1, 1, 2, 3, 2, 128, 192, 120}, tree22{1, 1, 2, 2, 0.5f, 128, 64, 120};
    const std::vector<band> bands = {
        {"giant", giant, 40, giant_dots, {}},   {"giant", giant, 21, giant_dots, {}},
        {"giant", giant, 12, giant_dots, {}},   {"giant", giant, 11, {}, giant_far},
        {"giant", giant, 8, {}, giant_far},     {"giant", giant, 7, {}, giant_mid},
        {"giant", giant, 5, {}, giant_mid},     {"giant", giant, 4, {}, giant_near},
        {"giant", giant, 0, {}, giant_near},    {"other", other, 21, far_dots, {}},
        {"other", other, 20, mid_dots, {}},     {"other", other, 11, mid_dots, {}},
        {"other", other, 10, near_dots, {}},    {"other", other, 4, near_dots, {}},
        {"other", other, 3, {}, plain},         {"other", other, 0, {}, plain},
        {"r >> 3 = 11", r11, 21, far_dots, {}}, {"r >> 3 = 11", r11, 4, near_dots, {}},
        {"r >> 3 = 11", r11, 3, {}, tree11},    {"r >> 3 = 11", r11, 0, {}, tree11},
        {"r >> 3 = 22", r22, 20, mid_dots, {}}, {"r >> 3 = 22", r22, 4, near_dots, {}},
        {"r >> 3 = 22", r22, 3, {}, tree22},    {"r >> 3 = 22", r22, 0, {}, tree22},
    };
    for (const band& b : bands)
        for (const place& at : b.at) {
            SCOPED_TRACE(testing::Message() << b.tree << " at level " << b.level << ", " << at.z - CZ << " on");
            std::vector<uint8_t> expected_pixels;
            std::vector<polygon_call> expected_calls;
            if (b.dots) {
                const auto y = static_cast<float>(GROUND - b.dots->rise * H);
                expected_pixels =
                    read_dots(at.x, y, at.z, b.dots->clusters, b.dots->dots, plant_dot_spread, 223, 31).pixels;
            } else {
                const tree_shape& t = *b.plant;
                polygons.clear();
                draw_branching_plant(at.x, GROUND, at.z, t.length * H, plant_taper, t.thickness * plant_thickness,
                                     t.depth, t.mask, t.spread * plant_spread,
                                     t.trunk < 0 ? plant_trunk_colour : static_cast<uint8_t>(t.trunk), t.leaves,
                                     t.ring_step, 1, 0);
                expected_calls = polygons;
                ASSERT_FALSE(expected_calls.empty());
            }
            polygons.clear();
            std::memset(frame, 0, 64000);
            draw_highland_plant(at.x, GROUND, at.z, b.level);
            if (b.dots) {
                EXPECT_TRUE(polygons.empty());
                EXPECT_EQ(pixels_unlike(expected_pixels), 0);
            } else {
                EXPECT_TRUE(same_calls(polygons, expected_calls))
                    << polygons.size() << " calls for " << expected_calls.size();
            }
        }
}

TEST_F(objects_test, near_rocks_move_on_by_their_count_times_1000_and_halve_after_each_pyramid)
{
    // Seven pyramids (a count draw of 7, as few seeds give), seen from far
    // below, where the faces show but for a sliver or two that the engine's
    // facing test leaves out. An odd size halves into fractions: 1005,
    // 502.5, 251.25, ...
    look_from(CX, GROUND + 3000000, CZ, 0, -89.9f);
    rock_size = 201;
    rock_height = 300;
    rock_count_mask = 7;
    object_seed = 100;
    while (first_draw(static_cast<uint32_t>(int32_t{object_seed}), 7) != 7)
        ++object_seed;

    // The faces as the rules give them, pyramid by pyramid, those that face
    // the camera.
    struct face {
        std::array<float, 3> x, y, z;
        uint8_t colour;
        int32_t pyramid;
    };
    std::vector<face> faces;
    fast_srand(static_cast<uint32_t>(int32_t{object_seed}));
    const auto n = static_cast<int32_t>(fast_random(7));
    ASSERT_EQ(n, 7);
    float x = CX, z = CZ;
    double size = 5 * 201.0;
    for (int32_t k = n; k >= 1; --k) {
        double u[5];
        for (double& v : u)
            v = fast_random_unit();
        const uint32_t c = fast_random(64);
        const uint32_t colours[3] = {c + fast_random(7), c + fast_random(15), c + fast_random(31)};
        const auto apex_y = static_cast<float>(GROUND - 100 - fast_random_unit() * 300);
        const float corner_x[3] = {static_cast<float>(x - u[0] * size), x, static_cast<float>(x + u[3] * size)};
        const float corner_z[3] = {static_cast<float>(z - u[1] * size), static_cast<float>(z + u[2] * size),
                                   static_cast<float>(z - u[4] * size)};
        for (int32_t f = 0; f < 3; ++f) {
            const int32_t g = (f + 1) % 3;
            const face one{{corner_x[f], corner_x[g], x}, {GROUND, GROUND, apex_y}, {corner_z[f], corner_z[g], z},
                           static_cast<uint8_t>(colours[f]), k};
            if (faces_camera(one.x.data(), one.y.data(), one.z.data()))
                faces.push_back(one);
        }
        const double x1 = fast_random_unit(), x2 = fast_random_unit();
        x = static_cast<float>((x + x1 * 1000 * k) - x2 * 1000 * k);
        const double z1 = fast_random_unit(), z2 = fast_random_unit();
        z = static_cast<float>((z + z1 * 1000 * k) - z2 * 1000 * k);
        size /= 2;
    }
    ASSERT_GE(faces.size(), 19u);

    for (int32_t level : {0, 2}) {
        SCOPED_TRACE(level);
        polygons.clear();
        draw_rocks(CX, GROUND, CZ, level);
        ASSERT_EQ(polygons.size(), faces.size());
        for (size_t f = 0; f < faces.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "face " << f << " of pyramid " << faces[f].pyramid);
            const polygon_call& p = polygons[f];
            for (int v = 0; v < 3; ++v) {
                EXPECT_FLOAT_EQ(p.x[v], faces[f].x[v]);
                EXPECT_FLOAT_EQ(p.y[v], faces[f].y[v]);
                EXPECT_FLOAT_EQ(p.z[v], faces[f].z[v]);
            }
            EXPECT_EQ(p.colour, faces[f].colour);
        }
        EXPECT_EQ(rock_size, 201);
    }
}

// Every drawer leaves the drawing state as it found it.
TEST_F(objects_test, every_drawer_restores_fill_mode_texture_base_rock_size_and_repeats)
{
    look_from(CX, GROUND - 3000, CZ - 12000, 0, 5);
    object_seed = object_seed_with_count(7, false);
    const uint32_t depth_seed = seed_with_first_draw(500, 7, false);
    plant_trunk_fill = 2;
    plant_leaf_fill = 1;
    rock_fill_mode = 4;
    struct row {
        const char* name;
        void (*draw)();
    };
    static const float G = GROUND;
    const row rows[] = {
        {"rocks near", [] { draw_rocks(CX, G, CZ, 0); }},
        {"rocks flat", [] { draw_rocks(CX, G, CZ, 2); }},
        {"small plant", [] { draw_small_plant(CX, G, CZ, 0); }},
        {"small plant dots", [] { draw_small_plant(CX, G, CZ, 3); }},
        {"lowland tree", [] { draw_lowland_plant(CX, G, CZ, 0); }},
        {"highland tree", [] { draw_highland_plant(CX, G, CZ, 0); }},
        {"desert plant", [] { draw_desert_plant(CX, G, CZ, 0); }},
        {"branching", [] { draw_branching_plant(CX, G, CZ, 3000, 0.75f, 0.15f, 2, 3, 1.5f, 0, 192, 72, 1, 0); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fill_mode = 3;
        saved_fill_mode = 77;
        texture_base = planet_map + 96;
        texture_repeat_u = 5;
        texture_repeat_v = 7;
        update_texture_scale();
        const int32_t step_u = texture_step_u, step_v = texture_step_v;
        rock_size = 123;
        polygons.clear();
        std::memset(frame, 0, 64000);
        fast_srand(depth_seed);
        r.draw();
        // Something was drawn, in the drawer's own style.
        EXPECT_TRUE(!polygons.empty() || changed_pixels() > 0);
        for (const polygon_call& c : polygons)
            EXPECT_NE(c.fill, 3);
        EXPECT_EQ(fill_mode, 3);
        EXPECT_EQ(saved_fill_mode, 77);
        EXPECT_EQ(texture_base, planet_map + 96);
        EXPECT_EQ(texture_repeat_u, 5);
        EXPECT_EQ(texture_repeat_v, 7);
        EXPECT_EQ(texture_step_u, step_u);
        EXPECT_EQ(texture_step_v, step_v);
        EXPECT_EQ(rock_size, 123);
    }
}

// The terrain pass draws a cell's objects the same whatever was drawn
// before, and with hide_debris leaves them out while the parked pod and the
// animals stay.
struct cell_objects_test : objects_test {
    static constexpr int32_t I = 100, J = 101;
    void SetUp() override
    {
        objects_test::SetUp();
        // Camera in cell (100, 99) looking north over the cell.
        look_from(100.5f * 16384, GROUND - 2500, 99.2f * 16384, 0, 8);
        object_seed = 0;
        light_offset = 0;
        planet_seed = 5;
        texture_scale = 32;
        ground_fill_mode = 0;
        level0_cells_drawn = 1;
        mirror_pass = 0;
        pod_parked = 0;
        landing_night = 0;
        hide_pod_locator = 1;
        critter_count = 0;
        textured_polygon_hook = nullptr;
        flat_polygon_hook = nullptr;
    }
    static std::vector<uint8_t> draw_cell(uint8_t objects)
    {
        grid_b[J * 200 + I] = objects;
        std::memset(frame, 0, 64000);
        draw_terrain_cell(I, J);
        return {frame, frame + 64000};
    }
};

TEST_F(cell_objects_test, a_cells_objects_come_out_the_same_after_different_earlier_drawing)
{
    // A small plant, a tree and rocks.
    const uint8_t three = 3 | (1 << 2) | (2 << 4) | (0 << 6);
    const std::vector<uint8_t> bare = draw_cell(0);
    const std::vector<uint8_t> first = draw_cell(three);
    ASSERT_NE(first, bare);

    // Other objects drawn first in other cells, with other drawing state.
    grid_b[(J + 1) * 200 + I - 1] = three;
    grid_b[J * 200 + I + 1] = 3 | (2 << 2) | (2 << 4) | (1 << 6);
    draw_terrain_cell(I - 1, J + 1);
    draw_terrain_cell(I + 1, J);
    fast_srand(987654);
    fill_mode = 2;
    texture_repeat_u = texture_repeat_v = 3;
    update_texture_scale();
    texture_base = planet_map + 4000;
    object_seed = -77;
    EXPECT_EQ(draw_cell(three), first);
}

TEST_F(cell_objects_test, hide_debris_leaves_out_the_objects_but_not_the_parked_pod_or_the_animals)
{
    const uint8_t three = 3 | (1 << 2) | (2 << 4) | (0 << 6);
    pod_parked = 1;
    pod_position = {I, J, 8000, 12000};
    pod_height = static_cast<int32_t>(GROUND);
    const std::vector<uint8_t> pod_only = draw_cell(0);
    EXPECT_NE(draw_cell(three), pod_only);
    hide_debris = 1;
    EXPECT_EQ(draw_cell(three), pod_only);
    pod_parked = 0;
    EXPECT_NE(draw_cell(three), pod_only);

    // An animal standing in the cell is still moved with it: an inert one
    // going 200 a frame at heading 0 (toward -z).
    pod_parked = 1;
    critter_count = 1;
    critter_kind[0] = CRITTER_INERT;
    critter_size[0] = 1;
    critter_capture[0] = 0;
    critter_x[0] = (I + 0.5f) * 16384;
    critter_z[0] = (J + 0.5f) * 16384;
    critter_altitude[0] = critter_target_altitude[0] = 0;
    critter_heading[0] = critter_target_heading[0] = 0;
    critter_speed[0] = critter_target_speed[0] = 200;
    critter_cell[0] = static_cast<uint16_t>(J * 200 + I);
    EXPECT_EQ(draw_cell(three), pod_only);
    EXPECT_EQ(critter_x[0], (I + 0.5f) * 16384);
    EXPECT_EQ(critter_z[0], (J + 0.5f) * 16384 - 200);
    critter_count = 0;
}

} // namespace
