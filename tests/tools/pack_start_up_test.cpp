/*
 * Runs the whole program headless on a pack built from the project's sources. The pack is written
 * into a temporary game tree, and the program path points into that tree's bin directory. A queued
 * key code 27 (Esc) lets kestro_main return. The model store and the block buffers are then
 * compared with the sources they came from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/arena.h"
#include "engine/model_store.h"
#include "engine/support_pack.h"
#include "builds/main.h"
#include "platform/headless.h"
#include "support/test_support.h"
#include "project_assets.h"

namespace {

TEST(pack_start_up, the_projects_pack_carries_the_program_through_start_up)
{
    pack_problems problems;
    const pack_sources s = project_sources(problems);
    ASSERT_TRUE(problems.empty());
    const std::vector<uint8_t> pack = support_pack_bytes(s);

    temp_game_tree tree;
    tree.write("data/supports.qxt", std::string(pack.begin(), pack.end()));
    headless_reset();
    headless_set_program_path(tree.root + "/bin/kestro");
    headless_key(3, 27);
    arena_reset();
    EXPECT_EQ(kestro_main(), 0);
    EXPECT_EQ(headless_text_output().find("Load error"), std::string::npos);
    // Both hull slots hold the model, the blocks are in their buffers.
    EXPECT_EQ(pv_slots[0].polygon_count, s.hull.polygons.size());
    EXPECT_EQ(pv_slots[1].polygon_count, s.hull.polygons.size());
    // Slot 0 holds the hull at 15 times its stored size.
    float widest = s.hull.polygons[0].x[0];
    for (const pack_polygon& p : s.hull.polygons)
        for (int k = 0; k < p.count; ++k)
            widest = std::max(widest, p.x[k]);
    // The slot's widest x must equal the stored maximum times 15, which shows slot 0 was loaded at
    // the hull's scale.
    EXPECT_FLOAT_EQ(pv_max_x(0), widest * 15);
    EXPECT_EQ(sky_cell_list[0] | sky_cell_list[1] << 8, s.sky[0]);
    EXPECT_EQ(static_cast<int8_t>(support_data[0]), s.globe[0][0]);
    uint32_t mask;
    std::memcpy(&mask, font_masks + (65 - 32) * 144 + 4 * 10, 4);
    EXPECT_EQ(mask, s.font[(65 - 32) * 36 + 10]);
}

} // namespace
