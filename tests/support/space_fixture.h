// Frames of the main loop in space on the headless backend (see
// space_setup.h for the ship's start).
#pragma once

#include <gtest/gtest.h>

#include "support/space_setup.h"

struct space_fixture : ::testing::Test {
    void SetUp() override { prepare_space_frames(); }
    // Runs frames and gives the last frame's result.
    space_frame_result run(int frames)
    {
        space_frame_result result = space_frame_result::next_frame;
        for (int i = 0; i < frames; ++i)
            result = space_frame();
        return result;
    }
};
