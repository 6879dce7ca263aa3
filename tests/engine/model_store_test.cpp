#include "engine/model_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/camera.h"
#include "engine/lines.h"
#include "engine/polygon.h"
#include "engine/texture_mapper.h"
#include "engine/status_line.h"
#include "support/game_buffers.h"
#include "model_file.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

struct model_store_test : ::testing::Test {
    temp_game_tree tree;
    void SetUp() override
    {
        headless_reset();
        std::filesystem::current_path(tree.root + "/bin");
        allocate_engine_buffers();
        debug_log_reset();
        pv_forget_missing_reports();
        // The camera as the engine starts it: at the origin, looking along +z,
        // the focal distance 200.
        camera_x = camera_y = camera_z = 0;
        camera_yaw = camera_pitch = camera_roll = 0;
        projection_distance = 200;
        update_projection_scale();
    }
    int8_t load(int16_t slot, const std::vector<test_polygon>& polygons, uint8_t depth_sort = 1,
                const char* name = "m.qxc")
    {
        tree.write(std::string("data/") + name, model_file(polygons));
        const std::string path = std::string("..\\data\\") + name;
        return pv_load_file(slot, path.c_str(), 1, 1, 1, 0, 0, 0, 0, depth_sort);
    }
    std::string log() const { return tree.read("ZEBdebug.log"); }
};

TEST_F(model_store_test, store_filled_to_the_last_byte_and_the_smallest_overshoot)
{
    // 396 x 50 + 10 x 68 = 20480 exactly.
    EXPECT_EQ(load(0, squares(396), 0), PV_LOADED);
    EXPECT_EQ(load(1, squares(10), 1), PV_LOADED);
    EXPECT_EQ(pv_used, 20480u);

    // 377 x 50 + 24 x 68 = 20482: the depth-sort tables are 2 bytes short.
    pv_reset();
    headless_key(0, 13);
    EXPECT_EQ(load(0, squares(377), 0), PV_LOADED);
    EXPECT_EQ(load(1, squares(24), 1), PV_NOT_LOADED);
    EXPECT_NE(log().find("Not enough pv space available for depth-sort data for model. Need 2 more."),
              std::string::npos);
    EXPECT_EQ(pv_slots[1].size, 0);
    EXPECT_EQ(pv_used, 18850u);

    // The model tables themselves: 18850 + 33 x 50 = 20500.
    headless_key(0, 13);
    EXPECT_EQ(load(2, squares(33), 0), PV_NOT_LOADED);
    EXPECT_NE(log().find("Not enough pv space available to load model. Need 20 more."), std::string::npos);
    EXPECT_EQ(pv_used, 18850u);
}

TEST_F(model_store_test, unloading_a_middle_model_keeps_the_later_ones_drawing_the_same)
{
    auto square_at = [](float x0, uint8_t colour) {
        return test_polygon{4, {x0, x0 + 300, x0 + 300, x0}, {-150, -150, 150, 150}, {1000, 1000, 1000, 1000},
                            colour};
    };
    ASSERT_EQ(load(0, {square_at(-700, 10)}), PV_LOADED);
    ASSERT_EQ(load(1, {square_at(-300, 20), square_at(-200, 21)}), PV_LOADED);
    ASSERT_EQ(load(2, {square_at(100, 30), square_at(400, 31)}), PV_LOADED);
    clear_frame(frame, 0);
    pv_draw(0, 0, 0, 0, 0, 0, 1);
    pv_draw(2, 0, 0, 0, 0, 0, 1);
    const std::vector<uint8_t> before(frame, frame + FRAME_BYTES);
    ASSERT_NE(std::count(before.begin(), before.end(), 30), 0);

    const uint32_t used = pv_used;
    pv_unload(1);
    EXPECT_EQ(pv_used, used - 2 * 68);
    EXPECT_EQ(pv_slots[2].start, 68);
    clear_frame(frame, 0);
    pv_draw(0, 0, 0, 0, 0, 0, 1);
    pv_draw(2, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), frame));
    // Reloading the freed slot puts the model behind the others.
    ASSERT_EQ(load(1, {square_at(-300, 20)}), PV_LOADED);
    EXPECT_EQ(pv_slots[1].start, used - 2 * 68);
}

TEST_F(model_store_test, depth_sorting_draws_the_farthest_polygon_first)
{
    // Stored near first: a near red square in front of a far, larger one.
    const test_polygon near{4, {-100, 100, 100, -100}, {-100, -100, 100, 100}, {1000, 1000, 1000, 1000}, 40};
    const test_polygon far{4, {-600, 600, 600, -600}, {-600, -600, 600, 600}, {2000, 2000, 2000, 2000}, 50};
    ASSERT_EQ(load(0, {near, far}), PV_LOADED);
    const int centre = 100 * FRAME_WIDTH + 158;

    clear_frame(frame, 0);
    pv_draw(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(frame[centre], 50);   // storage order: the far one covers the near one

    clear_frame(frame, 0);
    pv_draw(0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(frame[centre], 40);
}

// Pairs of polygons that cover the middle of the screen, whose centres lie
// at offsets from the camera chosen so that the nearer one is nearer only
// when all three axes count: leaving out an axis, or measuring it from
// another of the camera's coordinates (x 700, y -400, z -2000 in the
// model's own space), puts the other one nearer. A is stored first.
TEST_F(model_store_test, depth_sorting_measures_each_centre_from_the_camera_in_all_three_axes)
{
    camera_x = 300, camera_y = -100, camera_z = 500;
    camera_yaw = camera_pitch = camera_roll = 0;
    projection_distance = 210;
    update_projection_scale();
    // The model drawn at this position sees the camera at (700, -400, -2000).
    const float at_x = -400, at_y = 300, at_z = 2500;
    const float cx = 700, cy = -400, cz = -2000;

    // A rectangle facing the camera at offset depth dz, spanning offsets
    // x0..x1 and y0..y1 from the camera: its centre is the middle.
    auto facing = [&](float x0, float x1, float y0, float y1, float dz, uint8_t colour) {
        return test_polygon{4,
                            {cx + x0, cx + x1, cx + x1, cx + x0},
                            {cy + y0, cy + y0, cy + y1, cy + y1},
                            {cz + dz, cz + dz, cz + dz, cz + dz},
                            colour};
    };
    const test_polygon small_ahead = facing(-100, 100, -100, 100, 1100, 40); // centre (0, 0, 1100)
    struct {
        const char* what;
        test_polygon a, b;
        float distance_a, distance_b; // squared, worked from the offsets
    } cases[] = {
        // B's centre (800, 0, 1000): 640000 + 1000000; without x B is nearer.
        {"x ahead right", small_ahead, facing(-400, 2000, -400, 400, 1000, 50), 1210000, 1640000},
        {"x ahead left", small_ahead, facing(-2000, 400, -400, 400, 1000, 50), 1210000, 1640000},
        {"y below", small_ahead, facing(-400, 400, -400, 2000, 1000, 50), 1210000, 1640000},
        {"y above", small_ahead, facing(-400, 400, -2000, 400, 1000, 50), 1210000, 1640000},
        // A's centre (600, 0, 400): 360000 + 160000; B's (0, 0, 1500):
        // 2250000. Without z, or with z measured from another of the
        // camera's coordinates, B comes out nearer.
        {"z", facing(-200, 1400, -200, 200, 400, 40), facing(-100, 100, -100, 100, 1500, 50), 520000, 2250000},
    };
    const int centre = 100 * FRAME_WIDTH + 158;
    for (const auto& c : cases) {
        ASSERT_EQ(load(0, {c.a, c.b}), PV_LOADED) << c.what;
        const pv_slot& s = pv_slots[0];
        clear_frame(frame, 0);
        pv_draw(0, 0, 0, at_x, at_y, at_z, 0);
        ASSERT_EQ(frame[centre], 50) << c.what << ": B covers A in storage order";

        clear_frame(frame, 0);
        pv_draw(0, 0, 0, at_x, at_y, at_z, 1);
        EXPECT_EQ(frame[centre], 40) << c.what << ": the nearer A is drawn last";
        float distance[2];
        uint16_t order[2];
        std::memcpy(distance, pv_store_memory + s.distance, sizeof distance);
        std::memcpy(order, pv_store_memory + s.order, sizeof order);
        EXPECT_EQ(distance[0], c.distance_a) << c.what;
        EXPECT_EQ(distance[1], c.distance_b) << c.what;
        EXPECT_EQ(order[0], 1) << c.what << ": farthest first";
        EXPECT_EQ(order[1], 0) << c.what;
    }
    EXPECT_EQ(camera_x, 300.0f);
    EXPECT_EQ(camera_z, 500.0f);
}

TEST_F(model_store_test, draw_styles_position_and_colours)
{
    auto square = [](float z, uint8_t colour) {
        return test_polygon{4, {-300, 300, 300, -300}, {-300, -300, 300, 300}, {z, z, z, z}, colour};
    };
    // The same square, stored at depth 1000 and stored at 0 but drawn at 1000.
    ASSERT_EQ(load(0, {square(1000, 0x7F)}), PV_LOADED);
    ASSERT_EQ(load(1, {square(0, 0x7F)}, 1, "n.qxc"), PV_LOADED);
    ASSERT_EQ(load(2, {square(1000, 0xC5)}, 1, "c.qxc"), PV_LOADED);
    const int centre = 100 * FRAME_WIDTH + 158;
    fill_mode = 0;
    texture_base = planet_map;   // all texels 0: the textured pixel is the colour
    std::memset(planet_map, 0, 65536);

    clear_frame(frame, 0);
    pv_draw(0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(frame[centre], 0x7F);
    const std::vector<uint8_t> stored_far(frame, frame + FRAME_BYTES);
    clear_frame(frame, 0);
    pv_draw(1, 0, 0, 0, 0, 1000, 1);
    EXPECT_TRUE(std::equal(stored_far.begin(), stored_far.end(), frame));
    EXPECT_EQ(camera_x, 0.0f);
    EXPECT_EQ(camera_z, 0.0f);

    // Style 1 keeps the bank and halves the intensity: 64 | 63 / 2 = 95,
    // 192 | 5 / 2 = 194.
    clear_frame(frame, 0);
    pv_draw(0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(frame[centre], 95);
    clear_frame(frame, 0);
    pv_draw(2, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(frame[centre], 194);

    // Any other style, a slot above 15 and an empty slot draw nothing.
    clear_frame(frame, 0);
    pv_draw(0, 3, 0, 0, 0, 0, 1);
    pv_draw(0, -1, 0, 0, 0, 0, 1);
    pv_draw(16, 0, 0, 0, 0, 0, 1);
    pv_draw(5, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(std::all_of(frame, frame + FRAME_BYTES, [](uint8_t b) { return b == 0; }));
}

TEST_F(model_store_test, subdivided_quad_draws_both_its_triangles)
{
    const test_polygon quad{4, {-500, 500, 500, -500}, {-400, -400, 400, 400}, {1000, 1000, 1000, 1000}, 40};
    ASSERT_EQ(load(0, {quad}), PV_LOADED);
    clear_frame(frame, 0);
    pv_draw(0, 2, 2, 0, 0, 0, 1);
    // Near the corner of vertex 1 (top right) only the first triangle
    // reaches, near vertex 3 (bottom left) only the second.
    const uint8_t top_right = frame[(100 - 70) * FRAME_WIDTH + 158 + 90];
    const uint8_t bottom_left = frame[(100 + 70) * FRAME_WIDTH + 158 - 90];
    for (uint8_t shade : {top_right, bottom_left})
        EXPECT_TRUE(shade == 40 || shade == 38 || shade == 39 || shade == 41) << int(shade);
}

TEST_F(model_store_test, a_triangles_fourth_vertex_takes_no_part)
{
    // The file's fourth vertex holds junk far away; loading zeroes it.
    const test_polygon triangle{3, {10, 20, 30, -9999}, {5, 5, 35, -9999}, {7, 7, 7, -9999}, 20};
    ASSERT_EQ(load(0, {triangle}), PV_LOADED);
    EXPECT_EQ(pv_vertex(0, 0, 3, 0), 0.0f);
    EXPECT_EQ(pv_min_x(0), 10.0f);   // the zeroed vertex would give 0
    EXPECT_EQ(pv_min_y(0), 5.0f);
    EXPECT_EQ(pv_min_z(0), 7.0f);
    EXPECT_EQ(pv_max_x(0), 30.0f);
    EXPECT_EQ(pv_centre(0, 0, 0), 20.0f);
    EXPECT_EQ(pv_centre(0, 0, 1), 15.0f);

    // Turned 90 degrees about y around vertex 0: (20, 5, 7) goes to (10, 5, -3).
    pv_rotate(0, 0, 0, 1, 1, 1, 0, 90, 0, nullptr);
    EXPECT_NEAR(pv_vertex(0, 0, 1, 0), 10.0f, 1e-4);
    EXPECT_NEAR(pv_vertex(0, 0, 1, 2), -3.0f, 1e-4);
    EXPECT_EQ(pv_vertex(0, 0, 3, 0), 0.0f);
    EXPECT_EQ(pv_vertex(0, 0, 3, 2), 0.0f);
    // A selection that names the triangle's vertex 3 moves only the others.
    const uint16_t with_vertex_3[] = {static_cast<uint16_t>(0 | pv_vertex_bit(3) | pv_vertex_bit(2)),
                                      PV_SELECTION_END};
    pv_rotate(0, -1, -1, 3, 3, 3, 0, 0, 0, with_vertex_3);
    EXPECT_EQ(pv_vertex(0, 0, 3, 0), 0.0f);
    EXPECT_EQ(pv_vertex(0, 0, 3, 1), 0.0f);
    EXPECT_NEAR(pv_vertex(0, 0, 2, 1), 3 * 35.0f, 1e-3);
}

TEST_F(model_store_test, rotation_turns_about_y_then_x_then_z_and_scales_about_the_pivot)
{
    // Vertex 1 lies at (1, 2, 3) from the pivot, vertex 0 of polygon 0.
    // About y by 90: (d, e, f) -> (f, e, -d); about x by 90: (x, e, z) ->
    // (x, -z, e); about z by 90: (x, y, z) -> (y, -x, z). Then scaled by
    // (2, 3, 4) and moved back to the pivot (10, 20, 30).
    const struct {
        float ax, ay, az;
        float x, y, z;
    } cases[] = {
        {90, 0, 0, 10 + 2 * 1, 20 + 3 * -3, 30 + 4 * 2},
        {0, 90, 0, 10 + 2 * 3, 20 + 3 * 2, 30 + 4 * -1},
        {0, 0, 90, 10 + 2 * 2, 20 + 3 * -1, 30 + 4 * 3},
        {90, 90, 0, 10 + 2 * 3, 20 + 3 * 1, 30 + 4 * 2},   // y first: (3, 2, -1), then x
        {90, 90, 90, 10 + 2 * 1, 20 + 3 * -3, 30 + 4 * 2},
    };
    for (const auto& c : cases) {
        pv_reset();
        const test_polygon p{3, {10, 11, 10, 0}, {20, 22, 25, 0}, {30, 33, 30, 0}, 20};
        ASSERT_EQ(load(0, {p}), PV_LOADED);
        pv_rotate(0, 0, 0, 2, 3, 4, c.ax, c.ay, c.az, nullptr);
        EXPECT_NEAR(pv_vertex(0, 0, 1, 0), c.x, 1e-3) << c.ax << " " << c.ay << " " << c.az;
        EXPECT_NEAR(pv_vertex(0, 0, 1, 1), c.y, 1e-3) << c.ax << " " << c.ay << " " << c.az;
        EXPECT_NEAR(pv_vertex(0, 0, 1, 2), c.z, 1e-3) << c.ax << " " << c.ay << " " << c.az;
        // The pivot stays put.
        EXPECT_NEAR(pv_vertex(0, 0, 0, 0), 10, 1e-4);
        EXPECT_NEAR(pv_vertex(0, 0, 0, 1), 20, 1e-4);
        EXPECT_NEAR(pv_vertex(0, 0, 0, 2), 30, 1e-4);
    }
}

TEST_F(model_store_test, empty_models_and_slots_that_hold_nothing)
{
    // No polygons: loaded, yet the slot stays empty and takes no room.
    EXPECT_EQ(load(4, {}), PV_LOADED);
    EXPECT_EQ(pv_slots[4].size, 0);
    EXPECT_EQ(pv_used, 0u);
    ASSERT_EQ(load(0, squares(2)), PV_LOADED);
    const uint32_t used = pv_used;
    // Unloading an empty slot or one above 15 changes nothing; measuring or
    // turning them gives 0 and moves nothing.
    pv_unload(4);
    pv_unload(16);
    EXPECT_EQ(pv_used, used);
    EXPECT_EQ(pv_slots[0].size, 2 * 68);
    EXPECT_EQ(pv_min_x(4), 0.0f);
    EXPECT_EQ(pv_max_y(16), 0.0f);
    pv_rotate(4, -1, -1, 2, 2, 2, 10, 10, 10, nullptr);
    pv_rotate(16, -1, -1, 2, 2, 2, 10, 10, 10, nullptr);
    pv_copy(16, 0);
    pv_copy(4, 16);
    pv_make_work_slot(16, 0);
    EXPECT_EQ(pv_used, used);
    EXPECT_EQ(pv_max_x(0), 1.0f);
    // Reset empties every slot.
    pv_reset();
    EXPECT_EQ(pv_used, 0u);
    EXPECT_EQ(pv_slots[0].size, 0);
}

TEST_F(model_store_test, selections_move_only_the_named_vertices)
{
    ASSERT_EQ(load(0, squares(3)), PV_LOADED);
    const uint16_t move_polygon_1_vertex_2[] = {static_cast<uint16_t>(1 | pv_vertex_bit(2)), PV_SELECTION_END};
    pv_rotate(0, -1, -1, 2, 2, 2, 0, 0, 0, move_polygon_1_vertex_2);
    EXPECT_EQ(pv_vertex(0, 1, 2, 0), 2.0f);
    EXPECT_EQ(pv_vertex(0, 1, 1, 0), 1.0f);
    EXPECT_EQ(pv_vertex(0, 0, 2, 0), 1.0f);
    EXPECT_EQ(pv_centre(0, 1, 0), 0.75f);

    // An end entry first moves nothing, but the centres are recomputed.
    float junk = 123;
    std::memcpy(pv_store_memory + pv_slots[0].centre_x, &junk, 4);
    const uint16_t empty[] = {0xFFFF, static_cast<uint16_t>(1 | pv_vertex_bit(0))};
    pv_rotate(0, -1, -1, 5, 5, 5, 30, 30, 30, empty);
    EXPECT_EQ(pv_vertex(0, 1, 0, 0), 0.0f);
    EXPECT_EQ(pv_vertex(0, 1, 2, 0), 2.0f);
    EXPECT_EQ(pv_centre(0, 0, 0), 0.5f);
}

TEST_F(model_store_test, work_slot_copy_and_its_refusals)
{
    ASSERT_EQ(load(1, squares(5)), PV_LOADED);
    pv_make_work_slot(3, 1);
    EXPECT_EQ(pv_slots[3].size, 5 * 68);
    pv_copy(3, 1);
    EXPECT_EQ(pv_vertex(3, 4, 2, 1), 1.0f);
    // A larger source does not fit the work slot.
    ASSERT_EQ(load(2, squares(6)), PV_LOADED);
    headless_key(0, 13);
    pv_copy(3, 2);
    EXPECT_NE(log().find("Not enough space in dest buffer (3, space 340) to hold src data (2, space 408)."),
              std::string::npos);
    EXPECT_EQ(pv_slots[3].polygon_count, 5);
}

TEST_F(model_store_test, damaged_model_files_are_refused_without_harm)
{
    ASSERT_EQ(load(0, squares(2)), PV_LOADED);
    const uint32_t used = pv_used;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short", model_file(squares(4)).substr(0, 100)},
        {"count only", std::string("\x05", 1)},
        {"empty", ""},
        {"five vertices", model_file({{5, {0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, 20}})},
        {"not a number", model_file({{4, {0, 1, nan, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, 20}})},
    };
    for (const auto& c : cases) {
        tree.write("data/bad.qxc", c.bytes);
        EXPECT_EQ(pv_load_file(2, "..\\data\\bad.qxc", 1, 1, 1, 0, 0, 0, 0, 1), PV_NOT_LOADED) << c.what;
        EXPECT_EQ(pv_slots[2].size, 0) << c.what;
        EXPECT_EQ(pv_used, used) << c.what;
    }
    EXPECT_NE(log().find("Model data refused"), std::string::npos);
    // A coordinate of 4e37 is finite in the file; at the hull's scale of 15
    // it is 6e38, past the largest float (3.4e38).
    tree.write("data/big.qxc", model_file({{4, {0, 1, 1, 0}, {0, 0, 4e37f, 1}, {0, 0, 0, 0}, 20}}));
    EXPECT_EQ(pv_load_file(2, "..\\data\\big.qxc", 15, 15, 15, 0, 0, 0, 0, 1), PV_NOT_LOADED);
    EXPECT_EQ(pv_slots[2].size, 0);
    EXPECT_EQ(pv_used, used);
    EXPECT_EQ(pv_load_file(2, "..\\data\\big.qxc", 1, 1, 1, 0, 0, 0, 0, 1), PV_LOADED);
    pv_unload(2);
    // More polygons than the store holds.
    headless_key(0, 13);
    EXPECT_EQ(load(2, squares(500)), PV_NOT_LOADED);
    EXPECT_EQ(pv_used, used);
}

TEST_F(model_store_test, a_missing_file_stops_the_game_once_per_run)
{
    headless_key(0, 13);
    EXPECT_EQ(pv_load_file(2, "..\\data\\critter1.qxc", 1, 1, 1, 0, 0, 0, 0, 1), PV_NO_DATA);
    // The second miss would throw for want of a key if it waited again.
    EXPECT_EQ(pv_load_file(2, "..\\data\\critter1.qxc", 1, 1, 1, 0, 0, 0, 0, 1), PV_NO_DATA);
    const std::string text = headless_text_output();
    EXPECT_NE(text.find("Missing file ..\\data\\critter1.qxc."), std::string::npos);
    EXPECT_EQ(text.find("Missing file", text.find("Missing file") + 1), std::string::npos);
    const std::string logged = log();
    EXPECT_NE(logged.find("Missing file", logged.find("Missing file") + 1), std::string::npos);
}

TEST_F(model_store_test, a_fifo_or_folder_as_the_model_file_is_a_missing_file)
{
    const std::string path = tree.path("data/critter1.qxc");
    for (bool fifo : {true, false}) {
        const char* what = fifo ? "a FIFO" : "a folder";
        ASSERT_TRUE(make_fifo_or_folder(path, fifo)) << what;
        headless_reset();
        debug_log_reset();
        pv_forget_missing_reports();
        headless_key(0, 13);
        int8_t loaded = PV_LOADED;
        EXPECT_FALSE(held_by_fifo(path, [&] {
            loaded = pv_load_file(2, "..\\data\\critter1.qxc", 1, 1, 1, 0, 0, 0, 0, 1);
        })) << what;
        EXPECT_EQ(loaded, PV_NO_DATA) << what;
        EXPECT_NE(headless_text_output().find("Missing file ..\\data\\critter1.qxc."), std::string::npos) << what;
        EXPECT_EQ(log(),
                  "..\\data\\critter1.qxc is not a regular file: treated as missing.\r\n"
                  "Missing file ..\\data\\critter1.qxc.\r\n")
            << what;
        EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what << " is gone";
        ASSERT_TRUE(remove_fifo_or_folder(path, fifo));
    }
}

TEST(sort_by_distance, farthest_first_from_any_start)
{
    const float distance[] = {5, 1, 9, 3, 9, 0, 7};
    uint16_t order[] = {0, 1, 2, 3, 4, 5, 6};
    sort_by_distance(order, distance, 0, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_GE(distance[order[i]], distance[order[i + 1]]);
    // A partial range leaves the rest alone.
    uint16_t part[] = {5, 1, 0, 2};
    sort_by_distance(part, distance, 1, 3);
    EXPECT_EQ(part[0], 5);
    EXPECT_EQ(part[1], 2);
    EXPECT_EQ(part[3], 1);
}

} // namespace
