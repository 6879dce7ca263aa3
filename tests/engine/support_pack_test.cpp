/*
 * Tests that the fixed blocks of data/supports.qxt are located from the end of the file. Block
 * offsets count back from the pack's end, so byte i of a block lies at SUPPORT_PACK_BYTES + offset
 * + i of the numbered pack. Leading bytes before the pack are skipped. A shortened file keeps the
 * blocks that lie inside its tail and leaves the others unread. The fixture fills the destinations
 * with 0xAA first, so any block that was never read still shows that pattern.
 */
#include "engine/support_pack.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/game_buffers.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

// A pack whose every byte tells where it lies: byte i of the 60776 is
// (i * 7 + i / 251) mod 256, and each model block starts with a valid
// one-triangle model.
std::string numbered_pack()
{
    std::string pack(SUPPORT_PACK_BYTES, 0);
    for (size_t i = 0; i < pack.size(); ++i)
        pack[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    for (int32_t offset : {WALKER_MODEL_OFFSET, FLIER_MODEL_OFFSET, STARDRIFTER_MODEL_OFFSET}) {
        std::string model(52, 0);
        model[0] = 1;
        model[2] = 3;
        model[51] = 20;
        pack.replace(static_cast<size_t>(SUPPORT_PACK_BYTES + offset), model.size(), model);
    }
    return pack;
}

uint8_t expected_byte(int32_t offset, uint32_t i)
{
    // The same formula at the byte's absolute position in the pack.
    const uint32_t at = SUPPORT_PACK_BYTES + static_cast<uint32_t>(offset) + i;
    return static_cast<uint8_t>((at * 7 + at / 251) & 0xFF);
}

struct support_pack_test : ::testing::Test {
    temp_game_tree tree;
    void SetUp() override
    {
        headless_reset();
        std::filesystem::current_path(tree.root + "/bin");
        allocate_engine_buffers();
        std::fill(sky_cell_list, sky_cell_list + SKY_CELL_LIST_BYTES, 0xAA);
        std::fill(support_data, support_data + 32768, 0xAA);
    }
    bool block_loaded(uint8_t* destination, int32_t offset, uint32_t size)
    {
        for (uint32_t i = 0; i < size; ++i)
            if (destination[i] != expected_byte(offset, i))
                return false;
        return true;
    }
    bool block_untouched(uint8_t* destination, uint32_t size)
    {
        return std::all_of(destination, destination + size, [](uint8_t b) { return b == 0xAA; });
    }
};

TEST_F(support_pack_test, leading_bytes_are_never_read)
{
    // Running SetUp again for each count rewrites the buffers. The count 4093 puts the pack at an
    // unaligned position in the file.
    for (size_t leading : {size_t{0}, size_t{1}, size_t{4093}}) {
        SetUp();
        tree.write("data/supports.qxt", std::string(leading, '\x5A') + numbered_pack());
        load_support_blocks();
        load_font_masks();
        EXPECT_TRUE(block_loaded(sky_cell_list, SKY_CELL_LIST_OFFSET, SKY_CELL_LIST_BYTES)) << leading;
        EXPECT_TRUE(block_loaded(support_data, GLOBE_POINT_LIST_OFFSET, GLOBE_POINT_LIST_BYTES)) << leading;
        EXPECT_TRUE(block_loaded(font_masks, FONT_MASKS_OFFSET, FONT_MASKS_BYTES)) << leading;
        // Model slots report 1 when their model block was loaded.
        EXPECT_EQ(pv_load_support(0, STARDRIFTER_MODEL_OFFSET, 15, 15, 15, 0, 0, 0, 0, 1), 1) << leading;
        EXPECT_EQ(pv_load_support(1, WALKER_MODEL_OFFSET, 1, 1, 1, 0, 0, 0, 0, 1), 1) << leading;
    }
}

TEST_F(support_pack_test, a_short_pack_loses_only_the_blocks_before_its_start)
{
    // The last 30000 bytes: the header template, the sky cells and the
    // globe points are there; the font and the models are not.
    tree.write("data/supports.qxt", numbered_pack().substr(SUPPORT_PACK_BYTES - 30000));
    load_support_blocks();
    load_font_masks();
    EXPECT_TRUE(block_loaded(sky_cell_list, SKY_CELL_LIST_OFFSET, SKY_CELL_LIST_BYTES));
    EXPECT_TRUE(block_loaded(support_data, GLOBE_POINT_LIST_OFFSET, GLOBE_POINT_LIST_BYTES));
    EXPECT_TRUE(block_untouched(font_masks, FONT_MASKS_BYTES));
    // The model block lies before the shortened file's start, so loading fails with -1 and the
    // slot keeps a size of 0.
    EXPECT_EQ(pv_load_support(0, STARDRIFTER_MODEL_OFFSET, 15, 15, 15, 0, 0, 0, 0, 1), -1);
    EXPECT_EQ(pv_slots[0].size, 0);
    // The header template lies within the last 30000 bytes, so the pack still opens there.
    const int16_t handle = open_support_pack(BMP_HEADER_OFFSET);
    EXPECT_NE(handle, -1);
    if (handle != -1)
        close(handle);
}

TEST_F(support_pack_test, without_a_pack_nothing_is_read)
{
    load_support_blocks();
    load_font_masks();
    EXPECT_TRUE(block_untouched(sky_cell_list, SKY_CELL_LIST_BYTES));
    EXPECT_TRUE(block_untouched(support_data, 32768));
    EXPECT_EQ(open_support_pack(BMP_HEADER_OFFSET), -1);
    // Slot 0 reports -1 for the missing pack; slot 16 returns 0 instead.
    EXPECT_EQ(pv_load_support(0, STARDRIFTER_MODEL_OFFSET, 15, 15, 15, 0, 0, 0, 0, 1), -1);
    EXPECT_EQ(pv_load_support(16, STARDRIFTER_MODEL_OFFSET, 15, 15, 15, 0, 0, 0, 0, 1), 0);
}

} // namespace
