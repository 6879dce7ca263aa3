// The game-state file: its layout byte for byte, the catch-up of the time
// spent outside, damaged files and bad values, and saves that fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/program_directory.h"
#include "engine/status_line.h"
#include "flight/game_state.h"
#include "flight/planets_view.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_system.h"
#include "platform/file_changes.h"
#include "platform/file_test_hooks.h"
#include "platform/headless.h"
#include "support/game_state_records.h"
#include "support/test_support.h"

namespace {

// The saved globals as the program starts (taken before any test runs).
const std::vector<uint8_t> pristine = [] {
    std::vector<uint8_t> r(game_state_size);
    encode_game_state(r.data());
    return r;
}();

struct game_state_file : ::testing::Test {
    temp_game_tree tree;

    void SetUp() override
    {
        headless_reset();
        headless_set_program_path(tree.path("bin/kestro"));
        ASSERT_TRUE(enter_program_directory());
        decode_game_state(pristine.data());
        debug_log_reset();
        saved_game_kept = false;
        save_report_shown = false;
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        file_hook_aside_injected_fault = file_hook_aside_fault::none;
        // 1984-01-02 00:15:00 is 87300 seconds; every reading starts a new
        // second, so the clock gives whole seconds.
        headless_set_clock({1984, 1, 2, 0, 15, 0});
        clock_last_second = -1;
    }
    void TearDown() override
    {
        saved_game_kept = false;
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        file_hook_aside_injected_fault = file_hook_aside_fault::none;
        decode_game_state(pristine.data());
    }

    // The default record around a star of class 4 at (5000, 1, 1), whose
    // system seed 5000 draws 17 planets, with its cells known so that no
    // notice is raised.
    static std::string record_with_bodies()
    {
        std::string record = record_bytes(DEFAULT_RECORD_HEX);
        put_le(record, 235, 87300.0);
        put_le(record, 35, uint16_t{4});
        put_le(record, 119, 5000.0);
        put_le(record, 127, 1.0);
        put_le(record, 135, 1.0);
        put_le(record, 411, std::string(24, '\0'));
        return record;
    }
    // Loads that record and gives the number of bodies its system has.
    int16_t load_system_with_bodies()
    {
        write_state(record_with_bodies());
        load_game_state();
        const int16_t count = nearstar_body_count;
        decode_game_state(pristine.data());
        clock_last_second = -1;
        return count;
    }
    void write_state(const std::string& bytes) { tree.write("data/Current.BIN", bytes); }
    std::string state_file() const { return tree.read("data/Current.BIN"); }
    // Lines in the debug log (each report is one line).
    int reports() const
    {
        if (!tree.exists("ZEBdebug.log"))
            return 0;
        const std::string log = tree.read("ZEBdebug.log");
        int lines = 0;
        for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2))
            ++lines;
        return lines;
    }
};

TEST_F(game_state_file, every_field_lies_at_its_offset_with_its_width_and_sign)
{
    const std::string record = record_bytes(DISTINCT_RECORD_HEX);
    ASSERT_EQ(record.size(), 436u);
    decode_game_state(reinterpret_cast<const uint8_t*>(record.data()));

    EXPECT_EQ(drive_tracking_mode, 6);
    EXPECT_EQ(force_radiation_limit, 0);
    EXPECT_EQ(planet_finder, 1);
    EXPECT_EQ(starfield_amplifier, 1);
    EXPECT_EQ(internal_light_level, 40);
    EXPECT_EQ(internal_light_switch, -1);
    EXPECT_EQ(lithium, -7);
    EXPECT_EQ(reverse_pitch_controls, 1);
    EXPECT_EQ(remote_pick_pending, 1);
    EXPECT_EQ(remote_target_kind, -1);
    EXPECT_EQ(local_pick_pending, 1);
    EXPECT_EQ(local_target, 2);
    EXPECT_EQ(fine_approach, 1);
    EXPECT_EQ(local_target_reached, 1);
    EXPECT_EQ(remote_star_variation, 9);
    EXPECT_EQ(remote_star_rgb, (std::array<uint8_t, 3>{11, 22, 33}));
    EXPECT_EQ(nearstar_variation, 13);
    EXPECT_EQ(nearstar_rgb, (std::array<uint8_t, 3>{44, 55, 63}));
    EXPECT_EQ(help_signal, -1);
    EXPECT_EQ(menus_always_onscreen, 0);
    EXPECT_EQ(polarize, 1);
    EXPECT_EQ(active_menu, 2);
    EXPECT_EQ(fcs_power, 17345);
    EXPECT_EQ(menu_page, 3);
    EXPECT_EQ(remote_star_class, 11);
    EXPECT_EQ(nearstar_class, 7);
    EXPECT_EQ(nearstar_planet_count, -3);
    EXPECT_EQ(observer_x, -123.5f);
    EXPECT_EQ(observer_y, -750.0f);
    EXPECT_EQ(observer_z, -2500.25f);
    EXPECT_EQ(observer_pitch, 12.5f);
    EXPECT_EQ(observer_yaw, -33.75f);
    EXPECT_EQ(stardrifter_pitch, 271.5f);
    EXPECT_EQ(remote_star_radius, 2.75f);
    EXPECT_EQ(nearstar_radius, 0.5f);
    EXPECT_EQ(stardrifter_x, -1234567.125);
    EXPECT_EQ(stardrifter_y, 7654321.5);
    EXPECT_EQ(stardrifter_z, -0.0078125);
    EXPECT_EQ(remote_target_x, 1000001.25);
    EXPECT_EQ(remote_target_y, -2000002.5);
    EXPECT_EQ(remote_target_z, 3000003.75);
    EXPECT_EQ(nearstar_x, -4000004.0);
    EXPECT_EQ(nearstar_y, 5000005.5);
    EXPECT_EQ(nearstar_z, -6000006.25);
    EXPECT_EQ(help_arrival_time, 1.0e9);
    EXPECT_EQ(approach_fix_distance, 54321.0);
    EXPECT_EQ(approach_divisor_target, 77.5);
    EXPECT_EQ(approach_divisor, 88.25);
    EXPECT_EQ(approach_rate, 0.025);
    EXPECT_STREQ(status_line_short, "TRACKING");
    EXPECT_EQ(status_line_priority, -2);
    EXPECT_EQ(previous_menu, 5);
    EXPECT_EQ(vimana_fix_distance, 9.5e6);
    EXPECT_EQ(vimana_divisor_target, 190.0);
    EXPECT_EQ(vimana_divisor, 2500.5);
    EXPECT_EQ(vimana_rate, 0.0025);
    EXPECT_EQ(lithium_scoping, 1);
    EXPECT_EQ(auto_screen_sleep, 1);
    EXPECT_EQ(remote_target_reached, 1);
    EXPECT_EQ(lift_counter, -100);
    EXPECT_EQ(game_time, 1.25e9);
    EXPECT_EQ(data_window, 5);
    EXPECT_EQ(brightness, 63);
    EXPECT_EQ(goes_command_length, 3);
    EXPECT_EQ(goes_viewer_offset, 74565);
    EXPECT_STREQ(goes_command_line, "DIR_");
    EXPECT_EQ(speedup, 2);
    EXPECT_EQ(temperature_model, 2);
    EXPECT_EQ(nearstar_mass_cache, 1.5);
    EXPECT_EQ(nearstar_temperature_cache, 5778.0);
    EXPECT_EQ(nearstar_luminosity_cache, 0.125);
    EXPECT_EQ(temperature_units, 2);
    EXPECT_EQ(flying_lander, 0);
    EXPECT_EQ(antialiasing, 0);
    EXPECT_EQ(centre_pointer, 1);
    EXPECT_EQ(x_axis_pointer, 1);
    EXPECT_EQ(y_axis_pointer, 1);
    EXPECT_EQ(z_axis_pointer, 1);
    EXPECT_EQ(spare_option, 77);
    EXPECT_EQ(invisible_stardrifter, 1);
    EXPECT_EQ(moving_sun, 0);
    EXPECT_EQ(snapshot_counter, 12345678);
    EXPECT_EQ(mouselook, 2);
    EXPECT_EQ(remote_cell_x, -5);
    EXPECT_EQ(remote_cell_y, -2147483647);
    EXPECT_EQ(remote_cell_z, 65536);
    EXPECT_EQ(nearstar_cell_x, -66000);
    EXPECT_EQ(nearstar_cell_y, 123);
    EXPECT_EQ(nearstar_cell_z, -1);
    EXPECT_EQ(brackets_3d, 1);

    // And the same globals saved give the same bytes, through the file.
    ASSERT_TRUE(save_game_state());
    EXPECT_EQ(state_file(), record);
    EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
}

TEST_F(game_state_file, the_program_starts_from_the_default_record)
{
    // The globals before anything ran are the table's defaults.
    EXPECT_EQ(std::string(pristine.begin(), pristine.end()), record_bytes(DEFAULT_RECORD_HEX));
}

// The catch-up, with the clock at 87300 s (1984-01-02 00:15:00) and the
// cabin light on unless said otherwise.
struct catch_up_case {
    const char* name;
    double saved_time;
    int8_t lithium;
    int16_t power;
    uint8_t scooping;
    double help_arrival;
    int8_t expected_lithium;
    int16_t expected_power;
};

TEST_F(game_state_file, the_time_outside_is_caught_up)
{
    const catch_up_case cases[] = {
        // 600 s fill 20 grams; the power is set to full and the light drains
        // the other 300 s: 300 / 84 = 3.57.
        {"scooping 100 g over 900 s", 86400, 100, 17000, 1, 0, 120, 19996},
        // 50 grams take all 900 s (80 g); the power is drawn afresh from the
        // clock's second: srand(87300 mod 65536 = 21764), the first draw
        // 16-bit state 0x5504 * 0x015A4E35 + 1 -> 53 of 5000.
        {"scooping 50 g over 900 s", 86400, 50, 17000, 1, 0, 80, 15053},
        // 84000 / 84 = 1000 units: 15500 -> 14500, one gram -> 19500.
        {"light on for 84000 s", 3300, 3, 15500, 0, 0, 2, 19500},
        {"light on, no lithium", 3300, 0, 15500, 0, 0, 0, 15000},
        // The rescue came (86500 + 20 < 87300): 4 grams, then 900 / 84 =
        // 10.71 drained from 15005 -> 14994.3, one gram -> 19994.
        {"overdue rescue", 86400, 0, 15005, 0, 86500, 3, 19994},
        // A rescue not yet 20 s overdue waits: 87290 + 20 > 87300.
        {"rescue not yet due", 86400, 0, 15005, 0, 87290, 0, 15000},
        // A clock behind the saved time changes nothing.
        {"clock behind", 88300, 3, 17000, 0, 0, 3, 17000},
        // An unlimited reserve refills without being used up.
        {"unlimited reserve", 3300, -1, 15500, 0, 0, -1, 19500},
        // Scooping with an unlimited reserve counts as full: 20000 less
        // 900 / 84.
        {"unlimited reserve scooping", 86400, -1, 16000, 1, 0, -1, 19989},
    };
    for (const catch_up_case& c : cases) {
        SCOPED_TRACE(c.name);
        decode_game_state(pristine.data());
        clock_last_second = -1;
        std::string record = record_bytes(DEFAULT_RECORD_HEX);
        put_le(record, 235, c.saved_time);
        put_le(record, 6, c.lithium);
        put_le(record, 27, c.power);
        put_le(record, 230, c.scooping);
        put_le(record, 143, c.help_arrival);
        put_le(record, 22, static_cast<int8_t>(c.help_arrival != 0 ? 63 : 0));
        write_state(record);
        load_game_state();
        EXPECT_EQ(game_time, 87300);
        EXPECT_EQ(lithium, c.expected_lithium);
        EXPECT_EQ(fcs_power, c.expected_power);
        if (c.help_arrival != 0) {
            const bool came = c.help_arrival + 20 < 87300;
            EXPECT_EQ(help_arrival_time, came ? 0 : c.help_arrival);
            EXPECT_EQ(help_signal, came ? 0 : 63);
        }
    }
    EXPECT_EQ(reports(), 0);
}

// One drain at a time over the time outside, from 17000 (no gram is ever
// turned into power), the clock at 87300 s.
struct drain_case {
    const char* name;
    double seconds_outside;
    int8_t light_switch;
    uint8_t finder;
    uint8_t tracking_mode;
    bool target_set;
    uint8_t target_reached;
    int16_t expected_power;
};

TEST_F(game_state_file, each_drain_applies_only_while_its_device_or_mode_runs)
{
    // Tracking needs a body that exists: the nearstar's system generated
    // at a first load tells which indices do.
    const int16_t count = load_system_with_bodies();
    ASSERT_GT(count, 0);
    const int8_t body = static_cast<int8_t>(count - 1);

    const drain_case cases[] = {
        // 15500 / 155 = 100.
        {"planet finder", 15500, -1, 1, 0, false, 0, 16900},
        // Each tracking mode over 100 of its own periods.
        {"mode 1, 29 s", 2900, -1, 0, 1, true, 1, 16900},
        {"mode 2, 18 s", 1800, -1, 0, 2, true, 1, 16900},
        {"mode 3, 58 s", 5800, -1, 0, 3, true, 1, 16900},
        {"mode 4, 7 s", 700, -1, 0, 4, true, 1, 16900},
        {"mode 5, 33 s", 3300, -1, 0, 5, true, 1, 16900},
        {"mode 6, 7 s", 700, -1, 0, 6, true, 1, 16900},
        // 1000 s of mode 2 is 55.6 units, of mode 5 30.3: whole units
        // are only what the rate gives.
        {"mode 2, 1000 s", 1000, -1, 0, 2, true, 1, 16944},
        {"mode 5, 1000 s", 1000, -1, 0, 5, true, 1, 16969},
        // Tracking is a drain only at the target, with a target.
        {"mode 4, target not reached", 700, -1, 0, 4, true, 0, 17000},
        {"mode 4, no target", 700, -1, 0, 4, false, 1, 17000},
        {"mode 0", 700, -1, 0, 0, true, 1, 17000},
        // A light switching off, or off after a reset, takes nothing;
        // on, 8400 / 84 = 100.
        {"light switching off", 8400, -1, 0, 0, false, 0, 17000},
        {"light off after a reset", 8400, 0, 0, 0, false, 0, 17000},
        {"light on", 8400, 1, 0, 0, false, 0, 16900},
        // All at once add up: 1085 s = 7 x 155: finder 7, light 12.92,
        // mode 4 155: 17000 - 174.92 = 16825.08.
        {"finder, light and mode 4", 1085, 1, 1, 4, true, 1, 16825},
    };
    for (const drain_case& c : cases) {
        SCOPED_TRACE(c.name);
        decode_game_state(pristine.data());
        clock_last_second = -1;
        std::string record = record_with_bodies();
        put_le(record, 235, 87300.0 - c.seconds_outside);
        put_le(record, 27, int16_t{17000});
        put_le(record, 5, c.light_switch);
        put_le(record, 2, c.finder);
        put_le(record, 0, c.tracking_mode);
        put_le(record, 11, c.target_set ? body : int8_t{-1});
        put_le(record, 13, c.target_reached);
        write_state(record);
        load_game_state();
        EXPECT_EQ(game_time, 87300);
        EXPECT_EQ(local_target, c.target_set ? body : -1);
        EXPECT_EQ(fcs_power, c.expected_power);
        EXPECT_EQ(lithium, 3);
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(game_state_file, a_local_target_is_kept_only_below_the_body_count)
{
    const int16_t count = load_system_with_bodies();
    ASSERT_GT(count, 0);
    ASSERT_LT(count, 127);

    // The last body stays the target; the index one past it is no body and
    // is forgotten, with one report.
    for (int16_t index : {int16_t(count - 1), count}) {
        SCOPED_TRACE(index);
        decode_game_state(pristine.data());
        debug_log_reset();
        clock_last_second = -1;
        std::string record = record_with_bodies();
        put_le(record, 11, static_cast<int8_t>(index));
        write_state(record);
        const bool valid = index < count;
        if (!valid)
            headless_key(0, ' ');
        load_game_state();
        EXPECT_EQ(nearstar_body_count, count);
        EXPECT_EQ(local_target, valid ? index : -1);
        EXPECT_EQ(reports(), valid ? 0 : 1);
    }
}

TEST_F(game_state_file, a_drain_of_centuries_ends_within_the_charge_range)
{
    // A saved time far in the past: the drains dwarf any 16-bit value.
    for (int8_t reserve : {int8_t{5}, int8_t{-1}}) {
        SCOPED_TRACE(static_cast<int>(reserve));
        decode_game_state(pristine.data());
        clock_last_second = -1;
        std::string record = record_bytes(DEFAULT_RECORD_HEX);
        put_le(record, 235, -1.0e15);
        put_le(record, 6, reserve);
        put_le(record, 0, uint8_t{4});   // tracking mode 4 too, 1/7 per second
        put_le(record, 2, uint8_t{1});   // planet finder
        write_state(record);
        load_game_state();
        EXPECT_GE(fcs_power, 15000);
        EXPECT_LE(fcs_power, 20000);
        // A limited reserve is spent; an unlimited one is not.
        EXPECT_EQ(lithium, reserve < 0 ? -1 : 0);
        if (reserve > 0) {
            EXPECT_EQ(fcs_power, 15000);
        }
    }
}

TEST_F(game_state_file, the_system_is_generated_again_and_the_options_come_back)
{
    std::string record = record_bytes(DEFAULT_RECORD_HEX);
    put_le(record, 235, 87300.0);
    put_le(record, 6, int8_t{7});
    put_le(record, 5, int8_t{-1});        // light off: no drain at all
    put_le(record, 27, int16_t{18000});
    put_le(record, 194, int16_t{42});     // status_line_priority
    put_le(record, 183, std::string("ALIGNING\0\0\0", 11));
    put_le(record, 370, uint8_t{2});      // speedup
    put_le(record, 396, uint8_t{1});      // Kelvin
    // Cells known: the system generated again raises no notice of its own.
    put_le(record, 411, std::string(24, '\0'));
    map_pair_key = 0;
    nearstar_body_count = 0;
    write_state(record);
    load_game_state();
    EXPECT_EQ(map_pair_key, MAP_REBUILD_KEY);
    EXPECT_EQ(fcs_power, 18000);
    EXPECT_EQ(lithium, 7);
    EXPECT_EQ(status_line_priority, 42);
    EXPECT_STREQ(status_line_short, "ALIGNING");
    EXPECT_EQ(speedup, 2);
    EXPECT_EQ(temperature_units, 1);
    EXPECT_EQ(stardrifter_x, 3797120);
    EXPECT_EQ(reports(), 0);
}

TEST_F(game_state_file, a_file_of_the_wrong_size_is_kept_aside_and_not_used)
{
    const std::string whole = record_bytes(DISTINCT_RECORD_HEX);
    for (size_t size : {size_t{0}, size_t{244}, size_t{435}, size_t{437}}) {
        SCOPED_TRACE(size);
        decode_game_state(pristine.data());
        debug_log_reset();
        std::filesystem::remove(tree.path("data/Current.BIN.damaged"));
        std::string bytes = size <= whole.size() ? whole.substr(0, size) : whole + std::string(1, '\x5a');
        write_state(bytes);
        headless_key(0, ' ');
        map_pair_key = 0;
        load_game_state();
        EXPECT_EQ(reports(), 1);
        // Nothing was used or caught up.
        EXPECT_EQ(lithium, 3);
        EXPECT_EQ(stardrifter_x, 3797120);
        EXPECT_EQ(game_time, 0);
        EXPECT_EQ(map_pair_key, 0);
        // The player's file is still there under another name.
        EXPECT_FALSE(tree.exists("data/Current.BIN"));
        EXPECT_EQ(tree.read("data/Current.BIN.damaged"), bytes);
    }
    // A second damaged file does not replace the first one kept.
    write_state("short");
    headless_key(0, ' ');
    load_game_state();
    EXPECT_EQ(tree.read("data/Current.BIN.damaged.2"), "short");
    EXPECT_EQ(tree.read("data/Current.BIN.damaged"), whole + std::string(1, '\x5a'));
}

TEST_F(game_state_file, a_damaged_file_outlives_the_next_save_on_drives_without_links)
{
    for (file_hook_aside_fault fault : {file_hook_aside_fault::no_exclusive_rename, file_hook_aside_fault::no_exclusive_rename_no_links}) {
        SCOPED_TRACE(static_cast<int>(fault));
        std::filesystem::remove(tree.path("data/Current.BIN.damaged"));
        file_hook_aside_injected_fault = fault;
        write_state("half a record");
        headless_key(0, ' ');
        load_game_state();
        ASSERT_TRUE(save_game_state());
        EXPECT_EQ(tree.read("data/Current.BIN.damaged"), "half a record");
        EXPECT_EQ(state_file(), std::string(pristine.begin(), pristine.end()));
        const std::string log = tree.read("ZEBdebug.log");
        EXPECT_NE(log.find("kept as ..\\DATA\\Current.BIN.damaged."), std::string::npos) << log;
    }
}

// A damaged game behind the player's link is kept beside the file the link
// leads to, and that name (the system's) is printed escaped: a folder named
// with a backslash and an n prints apart from one named with a line break,
// and neither starts a line of its own.
TEST_F(game_state_file, a_damaged_game_kept_through_a_link_is_named_escaped)
{
    struct kept_case {
        std::string folder, shown;
    };
    const kept_case cases[] = {
        {"back\\nslash", "back\\\\nslash"},
        {"line\nbreak", "line\\nbreak"},
        {"escape\x1b[2J", "escape\\x1b[2J"},
    };
    const std::string root = std::filesystem::canonical(tree.root).string();
    for (const kept_case& c : cases) {
        SCOPED_TRACE(c.shown);
        debug_log_reset();
        std::filesystem::remove(tree.path("ZEBdebug.log"));
        std::filesystem::remove(tree.path("data/Current.BIN"));
        ASSERT_TRUE(std::filesystem::create_directory(tree.path(c.folder)));
        tree.write(c.folder + "/real.bin", "half a record");
        ASSERT_EQ(0, symlink(tree.path(c.folder + "/real.bin").c_str(), tree.path("data/Current.BIN").c_str()));
        headless_key(0, ' ');
        load_game_state();
        EXPECT_EQ(tree.read(c.folder + "/real.bin.damaged"), "half a record");
        const std::string log = tree.read("ZEBdebug.log");
        EXPECT_NE(log.find("it was kept as " + root + "/" + c.shown + "/real.bin.damaged.\r\n"), std::string::npos)
            << log;
        EXPECT_EQ(count_of(log, "\n"), 1u) << log;
    }
}

TEST_F(game_state_file, a_link_planted_at_the_temporary_name_does_not_take_the_save)
{
    tree.write("victim.txt", "precious");
    ASSERT_EQ(0, symlink(tree.path("victim.txt").c_str(), tree.path("data/Current.BIN.tmp.42").c_str()));
    use_temporary_numbers({42, 43});
    ASSERT_TRUE(save_game_state());
    EXPECT_EQ(tree.read("victim.txt"), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(tree.path("data/Current.BIN.tmp.42")));
    EXPECT_EQ(state_file(), std::string(pristine.begin(), pristine.end()));
    EXPECT_EQ(reports(), 0);
}

TEST_F(game_state_file, a_temporary_file_is_never_read_as_the_state)
{
    // A save killed before its rename leaves only the temporary file.
    tree.write("data/Current.BIN.tmp", record_bytes(DISTINCT_RECORD_HEX));
    tree.write("data/Current.BIN.tmp.4242", record_bytes(DISTINCT_RECORD_HEX));
    load_game_state();
    EXPECT_EQ(lithium, 3);
    EXPECT_EQ(game_time, 0);
    EXPECT_EQ(reports(), 0);
}

struct bad_field_case {
    const char* name;
    size_t offset;
    std::string bytes;
};

TEST_F(game_state_file, bad_values_take_their_defaults_in_one_report)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const bad_field_case cases[] = {
        {"stardrifter_x", 71, le_bytes(nan)},
        {"observer_yaw", 55, le_bytes(std::numeric_limits<float>::infinity())},
        {"game_time", 235, le_bytes(-std::numeric_limits<double>::infinity())},
        {"nearstar_class", 35, le_bytes(uint16_t{200})},
        {"remote_star_class", 31, le_bytes(uint16_t{12})},
        {"active_menu", 25, le_bytes(uint16_t{0})},
        {"previous_menu", 196, le_bytes(uint16_t{6})},
        {"menu_page", 29, le_bytes(uint16_t{5})},
        {"drive_tracking_mode", 0, le_bytes(uint8_t{7})},
        {"data_window", 243, le_bytes(uint8_t{6})},
        {"brightness", 244, le_bytes(uint8_t{9})},
        {"goes_viewer_offset", 246, le_bytes(int32_t{-1})},
        {"snapshot_counter", 406, le_bytes(int32_t{2147483647})},
        {"local_target", 11, le_bytes(int8_t{100})},
        {"status_line_short", 183, std::string(11, 'X')},
        // 127 characters claimed and no terminator anywhere in the line.
        {"goes_command_length", 245, le_bytes(int8_t{127})},
        // A flag of 130 would put the proximity limit at 260.44 star radii.
        {"force_radiation_limit", 1, le_bytes(uint8_t{130})},
        // The starfield's brightness shift is 13 + the amplifier's flag.
        {"starfield_amplifier", 3, le_bytes(uint8_t{200})},
        {"planet_finder", 2, le_bytes(uint8_t{2})},
        {"reverse_pitch_controls", 7, le_bytes(uint8_t{255})},
        {"remote_pick_pending", 8, le_bytes(uint8_t{2})},
        {"local_pick_pending", 10, le_bytes(uint8_t{2})},
        {"fine_approach", 12, le_bytes(uint8_t{2})},
        {"local_target_reached", 13, le_bytes(uint8_t{2})},
        {"menus_always_onscreen", 23, le_bytes(uint8_t{2})},
        {"polarize", 24, le_bytes(uint8_t{2})},
        {"lithium_scoping", 230, le_bytes(uint8_t{2})},
        {"auto_screen_sleep", 231, le_bytes(uint8_t{2})},
        {"remote_target_reached", 232, le_bytes(uint8_t{2})},
        {"flying_lander", 397, le_bytes(uint8_t{2})},
        {"antialiasing", 398, le_bytes(uint8_t{2})},
        {"centre_pointer", 399, le_bytes(uint8_t{2})},
        {"x_axis_pointer", 400, le_bytes(uint8_t{2})},
        {"y_axis_pointer", 401, le_bytes(uint8_t{2})},
        {"z_axis_pointer", 402, le_bytes(uint8_t{2})},
        {"invisible_stardrifter", 404, le_bytes(uint8_t{2})},
        {"moving_sun", 405, le_bytes(uint8_t{2})},
        {"brackets_3d", 435, le_bytes(uint8_t{2})},
        {"internal_light_level", 4, le_bytes(uint8_t{64})},
        {"internal_light_switch", 5, le_bytes(int8_t{2})},
        {"remote_target_kind", 9, le_bytes(int8_t{-2})},
        {"help_signal", 22, le_bytes(int8_t{64})},
        // One component above 6 bits spoils the colour.
        {"remote_star_rgb", 15, std::string("\x3f\x3f\x40", 3)},
        {"nearstar_rgb", 19, std::string("\xff\x00\x00", 3)},
        // No radius of the galaxy's stars is below a pulsar's 0.25.
        {"remote_star_radius", 63, le_bytes(0.0f)},
        {"nearstar_radius", 67, le_bytes(0.2499f)},
        // Farther than any coordinate that can be typed (14 digits).
        {"remote_target_z", 111, le_bytes(-1.0e15)},
        {"nearstar_x", 119, le_bytes(std::nextafter(1e14, 2e14))},
        // The ship may go farther than the stars, but not without end.
        {"stardrifter_z", 87, le_bytes(std::nextafter(-140737488355328.0, -2e14))},
    };
    std::string record = record_bytes(DEFAULT_RECORD_HEX);
    put_le(record, 235, 87300.0);
    put_le(record, 250, std::string(120, 'A'));
    // Cells known: the system generated again raises no notice of its own.
    put_le(record, 411, std::string(24, '\0'));
    for (const bad_field_case& c : cases)
        put_le(record, c.offset, c.bytes);
    write_state(record);
    headless_key(0, ' ');
    load_game_state();

    ASSERT_EQ(reports(), 1);
    const std::string log = tree.read("ZEBdebug.log");
    for (const bad_field_case& c : cases)
        EXPECT_NE(log.find(c.name), std::string::npos) << c.name;
    EXPECT_EQ(stardrifter_x, 3797120);
    EXPECT_EQ(observer_yaw, 0);
    EXPECT_EQ(nearstar_class, 0);
    EXPECT_EQ(remote_star_class, 0);
    EXPECT_EQ(active_menu, 4);
    EXPECT_EQ(previous_menu, 4);
    EXPECT_EQ(menu_page, 0);
    EXPECT_EQ(drive_tracking_mode, 1);
    EXPECT_EQ(data_window, 0);
    EXPECT_EQ(brightness, 16);
    EXPECT_EQ(goes_viewer_offset, 0);
    EXPECT_EQ(snapshot_counter, -1);
    EXPECT_EQ(local_target, -1);
    EXPECT_STREQ(status_line_short, "STANDBY");
    EXPECT_EQ(goes_command_length, 0);
    EXPECT_STREQ(goes_command_line, "_");
    // The defaults of the flags and codes, from the record's table.
    EXPECT_EQ(force_radiation_limit, 1);
    EXPECT_EQ(starfield_amplifier, 0);
    EXPECT_EQ(planet_finder, 0);
    EXPECT_EQ(reverse_pitch_controls, 0);
    EXPECT_EQ(remote_pick_pending, 0);
    EXPECT_EQ(local_pick_pending, 0);
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_target_reached, 0);
    EXPECT_EQ(menus_always_onscreen, 1);
    EXPECT_EQ(polarize, 0);
    EXPECT_EQ(lithium_scoping, 0);
    EXPECT_EQ(auto_screen_sleep, 0);
    EXPECT_EQ(remote_target_reached, 0);
    EXPECT_EQ(flying_lander, 1);
    EXPECT_EQ(antialiasing, 1);
    EXPECT_EQ(centre_pointer, 0);
    EXPECT_EQ(x_axis_pointer, 0);
    EXPECT_EQ(y_axis_pointer, 0);
    EXPECT_EQ(z_axis_pointer, 0);
    EXPECT_EQ(invisible_stardrifter, 0);
    EXPECT_EQ(moving_sun, 1);
    EXPECT_EQ(brackets_3d, 0);
    EXPECT_EQ(internal_light_level, 63);
    EXPECT_EQ(internal_light_switch, 1);
    EXPECT_EQ(remote_target_kind, 0);
    EXPECT_EQ(help_signal, 0);
    EXPECT_EQ(remote_star_rgb, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(nearstar_rgb, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(remote_star_radius, 1000.0f);
    EXPECT_EQ(nearstar_radius, 1000.0f);
    EXPECT_EQ(remote_target_z, 0);
    EXPECT_EQ(nearstar_x, 0);
    EXPECT_EQ(stardrifter_z, -925018);
    // A saved time that is not a time tells nothing of the time outside:
    // the clock's time, and no drain.
    EXPECT_EQ(game_time, 87300);
    EXPECT_EQ(fcs_power, 20000);
}

TEST_F(game_state_file, a_command_line_without_terminator_is_cut_to_its_length)
{
    std::string record = record_bytes(DEFAULT_RECORD_HEX);
    put_le(record, 235, 87300.0);
    put_le(record, 245, int8_t{5});
    put_le(record, 250, std::string(120, 'Q'));
    write_state(record);
    headless_key(0, ' ');
    load_game_state();
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(goes_command_length, 5);
    EXPECT_STREQ(goes_command_line, "QQQQQ_");
}

TEST_F(game_state_file, a_command_line_with_a_length_out_of_range_keeps_its_text)
{
    struct line_case {
        const char* name;
        int8_t length;
        std::string line;  // as stored, up to its terminator
        int8_t expected_length;
        std::string expected_line;
    };
    const line_case cases[] = {
        {"too long", 100, "DIR_", 3, "DIR_"},
        {"negative", -1, "DIR_", 3, "DIR_"},
        // The typed underscores stay; only the cursor is taken off.
        {"typed underscores", 84, "A_B__", 4, "A_B__"},
        // A line without its cursor is all typed.
        {"no cursor", 90, "CAST", 4, "CAST_"},
        {"empty", 127, "", 0, "_"},
        // The console holds 83 characters: the rest is cut.
        {"longer than the console", 100, std::string(90, 'B') + "_", 83, std::string(83, 'B') + "_"},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        decode_game_state(pristine.data());
        debug_log_reset();
        std::string record = record_bytes(DEFAULT_RECORD_HEX);
        put_le(record, 235, 87300.0);
        put_le(record, 245, c.length);
        // The bytes behind the terminator are not the line's.
        std::string line = c.line + std::string(1, '\0') + "GARBAGE";
        line.resize(120, 'Z');
        put_le(record, 250, line);
        write_state(record);
        headless_key(0, ' ');
        load_game_state();
        EXPECT_EQ(reports(), 1);
        EXPECT_NE(tree.read("ZEBdebug.log").find("goes_command_length"), std::string::npos);
        EXPECT_EQ(goes_command_length, c.expected_length);
        EXPECT_EQ(std::string(goes_command_line), c.expected_line);
        // Nothing of the old bytes is left behind the new terminator.
        EXPECT_EQ(std::string(goes_command_line + c.expected_line.size(), 120 - c.expected_line.size()),
                  std::string(120 - c.expected_line.size(), '\0'));
    }
}

TEST_F(game_state_file, values_with_a_display_of_their_own_stay_as_stored)
{
    std::string record = record_bytes(DEFAULT_RECORD_HEX);
    put_le(record, 235, 87300.0);
    put_le(record, 396, uint8_t{3});    // temperature_units
    put_le(record, 370, uint8_t{9});    // speedup
    put_le(record, 371, uint8_t{2});    // temperature_model, the simple one
    put_le(record, 410, uint8_t{200});  // mouselook
    put_le(record, 406, int32_t{99999999});
    put_le(record, 244, uint8_t{10});
    put_le(record, 246, int32_t{0x7fffffff});
    write_state(record);
    // No key is scripted: a report would end the test with an error.
    load_game_state();
    EXPECT_EQ(temperature_units, 3);
    EXPECT_EQ(speedup, 9);
    EXPECT_EQ(temperature_model, 2);
    EXPECT_EQ(mouselook, 200);
    EXPECT_EQ(snapshot_counter, 99999999);
    EXPECT_EQ(brightness, 10);
    EXPECT_EQ(goes_viewer_offset, 0x7fffffff);
    EXPECT_EQ(reports(), 0);
}

TEST_F(game_state_file, a_failed_save_leaves_the_old_file_and_is_reported)
{
    const std::string old = record_bytes(DISTINCT_RECORD_HEX);
    for (file_hook_replace_fault fault : {file_hook_replace_fault::write, file_hook_replace_fault::rename}) {
        SCOPED_TRACE(static_cast<int>(fault));
        debug_log_reset();
        write_state(old);
        file_hook_replace_injected_fault = fault;
        headless_key(0, ' ');
        EXPECT_FALSE(save_game_state());
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        EXPECT_EQ(state_file(), old);
        EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
        EXPECT_EQ(reports(), 1);
    }
    // Without a fault the same save goes through.
    EXPECT_TRUE(save_game_state());
    EXPECT_EQ(state_file(), std::string(pristine.begin(), pristine.end()));
}

// The game saves before every module run and every landing. Only the run's
// first save that fails, or that is withheld because the run keeps a saved
// game it could not use, stops the game on the text screen (and takes a
// key); every one is in the log and on standard error. A withheld save says
// that it was withheld, not that it failed.
TEST_F(game_state_file, only_a_runs_first_unsaved_game_is_shown_and_every_one_is_logged)
{
    struct unsaved_case {
        const char* what;
        bool withheld;
        std::string said;
    };
    const unsaved_case cases[] = {
        {"a save that fails", false,
         "The game state could not be saved to ..\\DATA\\Current.BIN (No space left on device); the file there is as "
         "it was."},
        {"a withheld save", true,
         "..\\DATA\\Current.BIN could not be used and is kept as it is; this run's game is not saved."},
    };
    const std::string old = record_bytes(DISTINCT_RECORD_HEX);
    for (const unsaved_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        write_state(old);
        saved_game_kept = c.withheld;
        if (!c.withheld)
            file_hook_replace_injected_fault = file_hook_replace_fault::write;
        headless_key(0, 'a');  // for the one screen
        headless_key(0, 'b');  // the player's next key
        testing::internal::CaptureStderr();
        for (int save = 0; save < 3; ++save)
            EXPECT_FALSE(save_game_state());
        const std::string standard_error = testing::internal::GetCapturedStderr();
        saved_game_kept = false;
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        EXPECT_EQ(state_file(), old);
        const std::string& screen = headless_text_output();
        EXPECT_EQ(count_of(screen, c.said + "\nPress any key to continue.\n"), 1u) << screen;
        EXPECT_EQ(count_of(screen, "Press any key"), 1u) << screen;
        ASSERT_TRUE(key_waiting());
        EXPECT_EQ(read_key(), 'b');
        EXPECT_EQ(count_of(tree.read("ZEBdebug.log"), c.said + "\r\n"), 3u);
        // The shown one reaches standard error through the text screen.
        EXPECT_EQ(count_of(standard_error, c.said + "\n"), 2u) << standard_error;
        if (c.withheld) {
            EXPECT_EQ(count_of(tree.read("ZEBdebug.log"), "could not be saved"), 0u);
        }
    }
}

} // namespace
