/*
 * Checks that a start on a game tree without its supports pack ends with status 1 and prints a
 * load error, never setting a graphics mode.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/arena.h"
#include "engine/model_store.h"
#include "builds/main.h"
#include "platform/headless.h"
#include "support/test_support.h"

namespace {

TEST(start_up, without_a_pack_the_program_ends_with_a_load_error)
{
    temp_game_tree tree;
    // Resets the headless platform and the arena first, so nothing an earlier test's run left
    // behind carries into this start.
    headless_reset();
    headless_set_program_path(tree.root + "/bin/kestro");
    arena_reset();
    EXPECT_EQ(kestro_main(), 1);
    EXPECT_NE(headless_text_output().find("\nLoad error.\n"), std::string::npos);
    // It ends before the graphics mode is ever set.
    EXPECT_TRUE(headless_mode_changes().empty());
}

} // namespace
