// Frames of the main loop in space on the headless backend (see
// space_setup.h for the ship's start).
#pragma once

#include <gtest/gtest.h>

#include "engine/program_directory.h"
#include "support/space_setup.h"
#include "support/test_support.h"

struct space_fixture : ::testing::Test {
    // The game state saved before a landing and the debug log go to a
    // throwaway tree.
    temp_game_tree tree;

    void SetUp() override
    {
        prepare_space_frames();
        headless_set_program_path(tree.path("bin/kestro"));
        ASSERT_TRUE(enter_program_directory());
    }
    // Runs frames and gives the last frame's result.
    space_frame_result run(int frames)
    {
        space_frame_result result = space_frame_result::next_frame;
        for (int i = 0; i < frames; ++i)
            result = space_frame();
        return result;
    }
};
