// The whole program resuming on a planet's surface and quit there: on foot
// the position is kept for the next start; aboard the pod or lander, landed
// or flying, the visit ends, nothing is kept of it, and the next start is
// aboard the ship.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "builds/main.h"
#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/input.h"
#include "engine/status_line.h"
#include "flight/game_state.h"
#include "flight/main_loop.h"
#include "platform/file_changes.h"
#include "platform/file_test_hooks.h"
#include "platform/headless.h"
#include "support/landable_body.h"
#include "support/run_state.h"
#include "support/test_support.h"
#include "surface/animal_data.h"
#include "surface/landing_pod.h"
#include "surface/surface_file.h"
#include "surface/surface_mode.h"
#include "surface/surface_state.h"

namespace {

struct surface_quit_run : ::testing::Test {
    temp_game_tree tree;

    // A new run of the program on the tree, as main finds the globals.
    void fresh_run()
    {
        headless_reset();
        headless_set_program_path(tree.path("bin/kestro"));
        arena_reset();
        reset_run_state();
        status_line_priority = 0;
        surface_quit = 0;
        local_target = -1;
        frame_dwords = FRAME_DWORDS_FULL;
        // Nothing of an earlier visit: the surface is known to be shown
        // once its own fade-in has settled.
        surface_visit = surface_state{};
    }

    // A saved game held over a body to walk on, with the lander style given,
    // and a position beside it: the player on foot 3000 east of the pod.
    void plant_resumable_game(uint8_t flying)
    {
        install_animal_data(tree);
        fresh_run();
        const std::string here = std::filesystem::current_path().string();
        std::filesystem::current_path(tree.path("bin"));
        const int16_t body = find_landable_system(8, 5);
        ASSERT_GE(body, 0);
        local_target = static_cast<int8_t>(body);
        flying_lander = flying;
        stardrifter_x = nearstar_x;
        stardrifter_y = nearstar_y;
        stardrifter_z = nearstar_z - 1e6;
        save_game_state();
        std::filesystem::current_path(here);
        surface_bin_record r{};
        r.landing_longitude = 100;
        r.landing_latitude = 60;
        r.pod_position = {100, 100, 0, 0};
        r.observer_x = AREA_CENTRE + 3000;
        r.observer_z = AREA_CENTRE;
        r.observer_yaw = 90;
        r.hud_bar_position = 180;
        r.hud_bar_lowered = 1;
        uint8_t bytes[SURFACE_FILE_BYTES];
        encode_surface_record(r, bytes);
        tree.write("data/Surface.BIN", std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
    }
};

enum class quit_in { on_foot, landed_craft, flying_lander };

// Where the case quits; once aboard, the lander is asked to hover where the
// case wants it flying. reached: the quit came in that state; pumps: a bound,
// so that a state never reached ends the run instead of hanging it.
quit_in wanted;
bool hover_asked, reached, seen_on_foot;
int pumps;
bool quit_now()
{
    if (++pumps > 40000)
        return true;
    if (reached || surface_visit.pass_over || surface_visit.fade_level != 67)
        return false;
    // The resumed player stands on foot first, whatever follows.
    seen_on_foot = seen_on_foot || pod_parked;
    if (!seen_on_foot)
        return false;
    switch (wanted) {
    case quit_in::on_foot: reached = pod_parked; break;
    case quit_in::landed_craft: reached = !pod_parked && observer_y > surface_visit.ground_y - 2000; break;
    case quit_in::flying_lander:
        if (!pod_parked && !hover_asked) {
            hover_asked = true;
            headless_key(0, 'a');
        }
        reached = !pod_parked && lander_state == 0 && observer_y < surface_visit.ground_y - 1000;
        break;
    }
    return reached;
}

// The next quit_now looks for the player in that state afresh.
void look_for(quit_in where)
{
    wanted = where;
    hover_asked = reached = seen_on_foot = false;
    pumps = 0;
}

TEST_F(surface_quit_run, a_quit_aboard_ends_the_visit_and_the_next_start_is_aboard_the_ship)
{
    struct {
        const char* what;
        uint8_t flying;
        quit_in where;
        bool signal;
    } cases[] = {
        {"Esc on foot", 0, quit_in::on_foot, false},
        {"a signal on foot", 1, quit_in::on_foot, true},
        {"a signal aboard the pod as it sets off", 0, quit_in::landed_craft, true},
        {"a signal in the landed lander", 1, quit_in::landed_craft, true},
        {"a signal in the flying lander", 1, quit_in::flying_lander, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plant_resumable_game(c.flying);
        fresh_run();
        // Once the surface is shown, the pod is called; it comes to the
        // player, who is pulled in and boards it.
        if (c.where != quit_in::on_foot)
            headless_key(60, 'a');
        look_for(c.where);
        if (c.signal)
            headless_quit_when(quit_now);
        else
            headless_quit_when([] {
                if (quit_now())
                    headless_key(0, KEY_ESC);
                return pumps > 40000;
            });
        EXPECT_EQ(kestro_main(), 0);
        ASSERT_TRUE(reached);
        const bool on_foot = c.where == quit_in::on_foot;
        EXPECT_EQ(surface_quit, on_foot ? 1 : 0);
        // Kept for the next start only on foot, where it was just written.
        ASSERT_EQ(tree.exists("data/Surface.BIN"), on_foot);

        // The next start: on the surface after a quit on foot, aboard the
        // ship otherwise: no visit, so no capsule climbing back from one.
        fresh_run();
        capsule_counter = 0;
        headless_quit_at(1);
        EXPECT_EQ(kestro_main(), 0);
        EXPECT_EQ(capsule_counter != 0, on_foot);
        EXPECT_EQ(surface_quit, on_foot ? 1 : 0);
        headless_quit_when(nullptr);
        std::filesystem::remove(tree.path("data/Surface.BIN"));
        std::filesystem::remove(tree.path("data/Current.BIN"));
    }
}

// A quit (the window closed, a signal) on foot whose position cannot be
// written: Esc would leave the player standing ("CANNOT SAVE POSITION"),
// but a quit cannot wait. The visit ends with the run, and the run ends
// with status 2, not as one that saved all it had; the next start is
// aboard the ship. With the position written, status 0 (the case above).
TEST_F(surface_quit_run, a_quit_on_foot_whose_position_cannot_be_written_ends_unsaved)
{
    plant_resumable_game(1);
    fresh_run();
    look_for(quit_in::on_foot);
    static std::string position;
    position = tree.path("data/Surface.BIN");
    // Read at the resume; from then on it cannot be opened, as a file the
    // player may not read cannot, so no save may replace it.
    headless_quit_when([] {
        if (!quit_now())
            return false;
        file_hook_inject_open_failure(position.c_str(), EACCES);
        return true;
    });
    const int status = kestro_main();
    headless_quit_when(nullptr);
    ASSERT_TRUE(reached);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(surface_quit, 0);
    EXPECT_EQ(tree.read("data/Current.BIN").size(), 436u);
    const std::string log = tree.read("ZEBdebug.log");
    EXPECT_NE(log.find("Surface.BIN could not be written"), std::string::npos) << log;
    EXPECT_NE(log.find("the visit ends: the next start is aboard the ship."), std::string::npos) << log;

    // The next run, with the position still unreadable, starts aboard and
    // ends as a saved one again.
    fresh_run();
    capsule_counter = 0;
    headless_quit_at(1);
    EXPECT_EQ(kestro_main(), 0);
    EXPECT_EQ(capsule_counter, 0);
    file_hook_clear_open_failures();
}

// Esc on foot, then the window closed, where the position can neither be
// written nor the one saved before removed, yet can be read (a file of
// another user's in the player's data folder): the failed write is told
// once, and the quit says what will happen, that the next start resumes
// there. It does.
TEST_F(surface_quit_run, a_quit_on_foot_whose_old_position_stays_says_the_next_start_resumes_there)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's file is set up as root";
    plant_resumable_game(1);
    fresh_run();
    look_for(quit_in::on_foot);
    static std::string position;
    static int after_escape;
    position = tree.path("data/Surface.BIN");
    after_escape = -1;
    headless_quit_when([] {
        if (after_escape >= 0)
            return ++after_escape > 30;
        if (!quit_now())
            return false;
        EXPECT_EQ(0, chown(position.c_str(), 1, 1));
        headless_key(0, KEY_ESC);
        after_escape = 0;
        return false;
    });
    const int status = kestro_main();
    headless_quit_when(nullptr);
    ASSERT_TRUE(reached);
    EXPECT_EQ(status, 2);
    const std::string log = tree.read("ZEBdebug.log");
    EXPECT_EQ(count_of(log, "Surface.BIN could not be written"), 1u) << log;
    EXPECT_EQ(count_of(log, "..\\DATA\\Surface.BIN belongs to another user: not written."), 1u) << log;
    EXPECT_NE(log.find("the one saved before could not be removed: the next start resumes there."), std::string::npos)
        << log;
    EXPECT_EQ(log.find("the next start is aboard the ship"), std::string::npos) << log;
    EXPECT_EQ(tree.read("data/Surface.BIN").size(), SURFACE_FILE_BYTES);

    // The next start resumes on foot where the position left the player.
    fresh_run();
    capsule_counter = 0;
    headless_quit_at(1);
    kestro_main();
    EXPECT_NE(capsule_counter, 0);
}

} // namespace
