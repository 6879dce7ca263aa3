// The onboard computer's pages and actions: the refreshed text of every
// menu, the flight control drive, the onboard devices, the preferences and
// the extended options with the fixed programs' restart request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/build_variant.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "flight/main_loop.h"
#include "flight/onboard_display.h"
#include "flight/onboard_menus.h"
#include "flight/onboard_options.h"
#include "flight/keyboard.h"
#include "flight/vimana_flight.h"
#include "flight/window_hud.h"
#include "flight/console.h"
#include "flight/target_labels.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "galaxy/star_labels.h"
#include "galaxy/star_system.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"
#include "support/game_buffers.h"
#include "support/test_support.h"

namespace {

// Description row 1..4 from column 20 up to its first empty character.
std::string description(int row)
{
    // Each row of display_text holds DISPLAY_COLUMNS bytes, so row r, column c sits at r *
    // DISPLAY_COLUMNS + c. Columns 0..19 belong to the menu names, so a description starts at
    // column 20. Reading stops at the first zero byte, which means a row whose column 20 is zero
    // reads as "".
    std::string text;
    for (int c = 20; c < DISPLAY_COLUMNS; ++c) {
        const uint8_t byte = display_text[static_cast<size_t>(row * DISPLAY_COLUMNS + c)];
        if (byte == 0)
            break;
        text += static_cast<char>(byte);
    }
    return text;
}

// Item label 1..4 without its padding.
std::string item(int k)
{
    // Item labels are consecutive 27-byte slots, so item k starts at byte (k - 1) * 27; for
    // example, item 3 starts at byte 54. Trailing spaces and zero bytes are trimmed, so a blank or
    // zero-filled slot reads as "". Inner spaces are kept.
    std::string text(reinterpret_cast<const char*>(menu_item_labels) + (k - 1) * 27, 27);
    while (!text.empty() && (text.back() == ' ' || text.back() == 0))
        text.pop_back();
    return text;
}

// Reads the menu name in columns 0..19 of a row and stops at a zero byte. The tests read menu n
// from row n - 1.
std::string menu_name(int row)
{
    std::string text;
    for (int c = 0; c < 20 && display_text[static_cast<size_t>(row * DISPLAY_COLUMNS + c)]; ++c)
        text += static_cast<char>(display_text[static_cast<size_t>(row * DISPLAY_COLUMNS + c)]);
    return text;
}

// Each test gets a fresh temp_game_tree before SetUp runs. The cartography test depends on that
// tree holding no label file.
struct onboard : ::testing::Test {
    temp_game_tree tree;

    void SetUp() override
    {
        // The engine buffers are allocated before any display or body array below is written.
        allocate_engine_buffers();
        clear_display_text();
        // With both settings "chosen", no option switch asks for a restart. Only the restart test
        // installs a fixed variant, and TearDown puts this one back.
        build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        // Active and previous menus are equal, so a refresh announces nothing until a test makes
        // them differ.
        active_menu = previous_menu = 1;
        menu_page = 0;
        pointed_item = pointed_menu = pointed_description = 0;
        // "QUIET" at priority 0 is a sentinel. After an action, it tells whether anything wrote
        // the status line.
        quiet_status();

        remote_pick_pending = local_pick_pending = 0;
        remote_target_kind = 0;
        remote_star_class = 0;
        remote_target_reached = 0;
        remote_target_x = 0;
        // The remote target starts far along y from the nearstar, so it is not the star the ship
        // is at. The hop tests copy the nearstar position in when they need that.
        remote_target_y = 100000000;
        remote_target_z = 0;
        // -1 means no local target. The flight control page then leaves its local row empty.
        local_target = -1;
        local_target_reached = 0;
        fine_approach = 0;
        vimana_active = 0;
        local_vimana_state = 0;
        arrival_system_pending = 0;
        landing_site_set = 0;
        landing_longitude = 17;
        landing_latitude = 30;
        capsule_motion = 0;
        // The range row shows power minus 15000, floored at 0: 20000 shows 5000, 17500 shows 2500,
        // and 14000 shows 0. At 15000 or below, the vimana start and the fine approach are
        // refused.
        fcs_power = 20000;
        lithium = 3;
        lithium_scoping = 0;
        parsis_input_active = 0;
        // A nonzero start value lets the local pick test see it reset to 0.
        local_number_length = 5;
        drive_tracking_mode = 1;
        force_radiation_limit = 1;
        planet_finder = 0;
        starfield_amplifier = 0;
        // 1 is the "on" state. The light item flips it between 1 and -1.
        internal_light_switch = 1;
        data_window = 0;
        data_window_step = 0;
        targets_list_shown = 0;
        star_label_input = body_label_input = 0;
        remote_label_record = local_label_record = -1;
        help_signal = 0;
        help_arrival_time = 0;
        onboard_countdown = 0;
        restart_requested = 0;
        auto_screen_sleep = reverse_pitch_controls = polarize = 0;
        menus_always_onscreen = 1;
        speedup = 0;
        temperature_model = 1;
        temperature_units = 0;
        flying_lander = 1;
        moving_sun = 1;
        mouselook = 0;
        centre_pointer = x_axis_pointer = y_axis_pointer = z_axis_pointer = 0;
        antialiasing = 1;
        invisible_stardrifter = 0;
        brackets_3d = 0;
        // Starting clock values. The cartography test shows how game_time and epoc are written on
        // the page.
        game_time = 1000;
        epoc = 6011;

        // The ship sits off the origin, and the nearstar is placed 5000 units from it along z.
        // That is inside the finder range, where 19999 still counts and 20000 does not.
        stardrifter_x = 1000;
        stardrifter_y = -2000;
        stardrifter_z = 3000;
        stardrifter_pitch = 0;
        nearstar_x = stardrifter_x;
        nearstar_y = stardrifter_y;
        nearstar_z = stardrifter_z + 5000;
        nearstar_class = 0;
        nearstar_radius = 3;
        nearstar_planet_count = nearstar_body_count = 0;
        nearstar_labelled_bodies = 0;
        nearstar_orbit_mass = 1;
    }
    // build_variant is global and outlives the fixture, so it is reset even when a test fails
    // partway through.
    void TearDown() override { build_variant = {"kestro", build_temperature::chosen, build_lander::chosen}; }

    // Both lines get the sentinel, and the priority drops to 0 so that any message, of any
    // priority, replaces it.
    static void quiet_status()
    {
        std::strcpy(status_line_long, "QUIET");
        std::strcpy(status_line_short, "QUIET");
        status_line_priority = 0;
    }
    // Only the long status line is compared. The short one is not checked here.
    std::string status() const { return status_line_long; }

    // Runs item k of a menu (and page) as a click on it does.
    void act(uint16_t menu, uint16_t page, int16_t k)
    {
        // Only the active menu changes. previous_menu is left alone, and the tests always call act
        // after page() or SetUp has aligned the two. No refresh runs here, so the page text is
        // stale until page() is called.
        active_menu = menu;
        menu_page = page;
        pointed_item = k;
        // The status is cleared before the action, so the message read afterwards comes from this
        // click alone.
        quiet_status();
        menu_action();
    }
    void page(uint16_t menu, uint16_t page_number = 0)
    {
        // Setting previous_menu to the same value keeps the refresh from announcing a menu change.
        // The refresh rewrites both display_text and the item labels.
        active_menu = previous_menu = menu;
        menu_page = page_number;
        refresh_display_pages();
    }

    // A body k of the nearstar: planet (parent -1) or moon.
    void body(int k, int8_t type, int16_t parent = -1, int8_t moon = 0)
    {
        // Only the given entries are written. Bodies with lower indices keep whatever earlier
        // calls stored.
        body_type[static_cast<size_t>(k)] = type;
        body_parent[static_cast<size_t>(k)] = parent;
        body_moon_number[static_cast<size_t>(k)] = moon;
        body_radius[static_cast<size_t>(k)] = 0.1;
        // The orbit radius is 50 + k, so body 6 orbits at 56. This keeps bodies from sharing a
        // position.
        body_orbit_radius[static_cast<size_t>(k)] = 50 + k;
        body_orbit_angle[static_cast<size_t>(k)] = 0;
        body_orbit_tilt[static_cast<size_t>(k)] = 0;
        body_orbit_squash[static_cast<size_t>(k)] = 1;
        // The count only grows. body(6) after body(1) makes it 7, which is why the finder test
        // zeroes it before rebuilding.
        nearstar_body_count = std::max<int16_t>(nearstar_body_count, static_cast<int16_t>(k + 1));
    }
};

// ---------------------------------------------------------------- refresh

TEST_F(onboard, the_refresh_writes_the_menu_column_and_the_active_menus_page)
{
    // One expected screen per menu: its capitalised name, its four item labels and its four
    // description rows.
    struct menu_case {
        uint16_t menu;
        const char* active_name;
        const char* items[4];
        const char* rows[4];
    };
    const menu_case cases[] = {
        {1,
         "FLIGHT CONTROL DRIVE",
         {"set remote target", "start vimana flight", "set local target", "deploy surface capsule"},
         {"", "no remote target selected", "current range: elapsed 5000 kilodyams, remaining lithium: 3 grams.",
          ""}},
        {2,
         "ONBOARD DEVICES",
         {"navigation instruments", "miscellaneous", "galactic cartography", "emergency functions"},
         {"", "", "SELECT ARGUMENT", ""}},
        {3,
         "PREFERENCES",
         {"auto screen sleep off", "normal pitch controls", "menus always onscreen", "depolarize"},
         {"", "", "", ""}},
        {4, "DISABLE DISPLAY", {"", "", "", ""}, {"", "", "", ""}},
        {5,
         "EXTENDED",
         {"Options", "More Options", "Navigational Help", "Visual Options"},
         {"", "", "SELECT ARGUMENT", ""}},
    };
    // Inactive menus show these lowercase names. The active one is replaced by its capitalised
    // form in the same row.
    const char* names[5] = {"flight control drive", "onboard devices", "preferences", "disable display", "extended"};
    for (const menu_case& c : cases) {
        page(c.menu);
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(menu_name(n - 1), n == c.menu ? c.active_name : names[n - 1]) << c.menu;
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(item(k), c.items[k - 1]) << c.menu << " item " << k;
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(description(r), c.rows[r - 1]) << c.menu << " row " << r;
    }
    // Display off: the item row is empty, not blank.
    page(4);
    // Menu 4 zeroes row 0 from column 20 to 127. A zero row reads as "" here, whereas a blank row
    // of spaces would not.
    for (int c = 20; c < 128; ++c)
        ASSERT_EQ(display_text[static_cast<size_t>(c)], 0);
}

TEST_F(onboard, a_changed_menu_is_announced_once)
{
    // Indexed by menu number, so index 0 is unused. Menus 2 and 5 share "SELECT SUB".
    const char* expected[6] = {nullptr, "FCS MENU", "SELECT SUB", "PREFS MENU", "SCREEN OFF", "SELECT SUB"};
    for (uint16_t menu = 1; menu <= 5; ++menu) {
        active_menu = menu;
        // previous_menu is set to some other menu (4, or 1 when testing menu 4), so each first
        // refresh sees a change.
        previous_menu = menu == 4 ? 1 : 4;
        quiet_status();
        refresh_display_pages();
        EXPECT_EQ(status(), expected[menu]);
        EXPECT_EQ(status_line_priority, 50);
        // The refresh copies active_menu into previous_menu. That is why the second refresh below
        // writes nothing.
        EXPECT_EQ(previous_menu, menu);
        quiet_status();
        refresh_display_pages();
        EXPECT_EQ(status(), "QUIET") << menu;
    }
    // A damaged menu number shows the names only and announces nothing.
    active_menu = 9;
    // The previous menu differs from the active one, yet the out-of-range number still triggers no
    // message.
    previous_menu = 1;
    quiet_status();
    refresh_display_pages();
    EXPECT_EQ(status(), "QUIET");
    EXPECT_EQ(menu_name(0), "flight control drive");
    EXPECT_EQ(item(1), "");
}

// ---------------------------------------------------------------- flight control page

TEST_F(onboard, the_flight_control_page_names_the_targets_and_the_range)
{
    // Body 1 is a type 3 planet and body 2 a type 5 planet. Body 6 is a type 7 moon of body 1 with
    // moon number 2.
    body(1, 3);
    body(2, 5);
    body(6, 7, 1, 2);
    struct row_case {
        int8_t local;
        int8_t kind;
        uint16_t remote_class;
        int16_t power;
        int8_t grams;
        const char* rows[3];
    };
    // Ordinals are index + 1: body index 1 is the "second planet" and moon number 2 is "#3". A
    // kind of -1 is a parsis target, and a kind of 0 hides the star class whatever its value. A
    // negative lithium count is printed as is.
    const row_case cases[] = {
        // The third moon (moon number 2) of the planet with body index 1.
        {6,
         1,
         5,
         17500,
         3,
         {"local target: moon #3 of second planet. small, solid, icy surface, no atmosphere.",
          "remote target: class 5 star; small, weak, cold, brown dwarf substellar object.",
          "current range: elapsed 2500 kilodyams, remaining lithium: 3 grams."}},
        {2,
         -1,
         0,
         14000,
         -1,
         {"local target: third planet. small, solid, thin atmosphere.", "direct parsis target: non-star type.",
          "current range: elapsed 0 kilodyams, remaining lithium: -1 grams."}},
        {-1,
         0,
         11,
         20000,
         120,
         {"", "no remote target selected", "current range: elapsed 5000 kilodyams, remaining lithium: 120 grams."}},
    };
    for (const row_case& c : cases) {
        // All five globals are set before the refresh, since every row depends on one of them.
        local_target = c.local;
        remote_target_kind = c.kind;
        remote_star_class = c.remote_class;
        fcs_power = c.power;
        lithium = c.grams;
        page(1);
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(description(r), c.rows[r - 1]) << int(c.local) << " row " << r;
    }
}

TEST_F(onboard, a_moons_longest_line_runs_on_into_the_next_row_inside_the_text)
{
    // Moon #20 of the seventeenth planet (body index 16), quartz type: 14 +
    // 6 + 2 + 4 + 11 + 9 + 64 = 110 characters.
    const std::string line =
        "local target: moon #20 of seventeenth planet. medium size, surface is mainly native quartz, oxygen "
        "atmosphere.";
    // Guards the arithmetic in the comment above: the line must be 110 characters for the overflow
    // checks to mean what they say.
    ASSERT_EQ(line.size(), 110u);
    // Body 16 is named "seventeenth". Body 70, moon number 19, becomes "moon #20" with the type 8
    // text.
    body(16, 6);
    body(70, 8, 16, 19);
    local_target = 70;
    remote_target_kind = 0;
    page(1);
    std::string row1;
    // The row is read as raw bytes instead of through description(), to capture all 108 columns
    // from 20 to 127.
    for (int c = 20; c < 128; ++c)
        row1 += static_cast<char>(display_text[static_cast<size_t>(128 + c)]);
    // 128 - 20 = 108 characters fit in row 1; the remaining 2 spill into row 2, columns 0 and 1.
    EXPECT_EQ(row1, line.substr(0, 108));
    // The last two characters land over the start of menu 3's name; row 2's
    // own line starts at column 20 as usual.
    EXPECT_EQ(menu_name(2), "e.eferences");
    EXPECT_EQ(description(2), "no remote target selected");
}

TEST_F(onboard, damaged_indices_write_no_word_instead_of_reading_past_a_table)
{
    // Body 3 has a type (40) and a parent (25) outside the known ranges. Body 4 is a valid type 3
    // moon of planet 1.
    body(1, 3);
    body(3, 40, 25, 0);
    body(4, 3, 1, 0);
    struct damaged_case {
        int8_t local;
        int8_t kind;
        uint16_t remote_class;
        const char* row1;
        const char* row2;
    };
    // Targets 100 and -7 lie outside the bodies and write only the prefix. The moon of parent 25
    // gets an empty ordinal, and unknown types get no text. Star classes 12 and 15 write only
    // "class N star; ".
    const damaged_case cases[] = {
        {100, 0, 0, "local target: ", "no remote target selected"},
        {-7, 0, 0, "local target: ", "no remote target selected"},
        // A moon whose parent lies outside the ordinals, of a type past the
        // type table.
        {3, 1, 15, "local target: moon #1 of  planet. ", "remote target: class 15 star; "},
        {4, 1, 12, "local target: moon #1 of second planet. medium size, felisian, breathable atmosphere, suitable "
                   "for life.",
         "remote target: class 12 star; "},
    };
    for (const damaged_case& c : cases) {
        local_target = c.local;
        remote_target_kind = c.kind;
        remote_star_class = c.remote_class;
        page(1);
        EXPECT_EQ(description(1), c.row1) << int(c.local);
        EXPECT_EQ(description(2), c.row2) << int(c.local);
    }
    // A planet whose own index is past the twenty ordinals.
    body(25, 1);
    local_target = 25;
    page(1);
    EXPECT_EQ(description(1), "local target:  planet. small, solid, dusty, craterized, no atmosphere.");
}

TEST_F(onboard, the_flight_control_items_follow_the_flight_state)
{
    // One row per flight state, with the four labels item 1 to 4 should show.
    struct item_case {
        uint8_t vimana;
        int8_t local;
        uint8_t reached, approach, landing;
        const char* items[4];
    };
    // Items 2 and 4 follow vimana_active and landing_site_set. Items 3 and 4 also follow the local
    // target: an unreached target without approach offers "start fine approach" and "clear local
    // target", an approach offers "stop fine approach", and a reached target goes back to "set
    // local target".
    const item_case cases[] = {
        {0, -1, 0, 0, 0, {"set remote target", "start vimana flight", "set local target", "deploy surface capsule"}},
        {1, -1, 0, 0, 1, {"set remote target", "stop vimana flight", "set local target", "cancel landing request"}},
        {0, 2, 0, 0, 0, {"set remote target", "start vimana flight", "start fine approach", "clear local target"}},
        {0, 2, 0, 1, 0, {"set remote target", "start vimana flight", "stop fine approach", "deploy surface capsule"}},
        {0, 2, 1, 0, 1, {"set remote target", "start vimana flight", "set local target", "cancel landing request"}},
    };
    body(2, 3);
    for (const item_case& c : cases) {
        vimana_active = c.vimana;
        local_target = c.local;
        local_target_reached = c.reached;
        fine_approach = c.approach;
        landing_site_set = c.landing;
        page(1);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(item(k), c.items[k - 1]) << int(c.local) << " " << int(c.reached) << " item " << k;
    }
}

// ---------------------------------------------------------------- devices pages

TEST_F(onboard, the_navigation_page_shows_devices_tracking_and_the_finder_report)
{
    // The amplifier is on, the radiation limit off and the finder off. Mode 3 is set with no local
    // target.
    starfield_amplifier = 1;
    force_radiation_limit = 0;
    planet_finder = 0;
    drive_tracking_mode = 3;
    page(2, 1);
    // A device that is on has its label written in capitals.
    EXPECT_EQ(item(1), "STARFIELD AMPLIFICATOR");
    EXPECT_EQ(item(2), "local planets finder");
    EXPECT_EQ(item(3), "syncrone orbit");
    EXPECT_EQ(item(4), "force radiations limit");
    // Row 1 joins the amplifier state and the radiation limit state in one sentence.
    EXPECT_EQ(description(1), "starfield amplification active, high-radiation fields are ignored.");
    // With a tracking mode set but no local target, the status reads "disconnected".
    EXPECT_EQ(description(2), "tracking status: disconnected.");
    EXPECT_EQ(description(3), "");

    starfield_amplifier = 0;
    force_radiation_limit = 1;
    body(0, 3);
    local_target = 0;
    local_target_reached = 1;
    // Mode 6 with a reached local target is reported as a chase. Item 3 then names the mode.
    drive_tracking_mode = 6;
    page(2, 1);
    EXPECT_EQ(item(1), "starfield amplificator");
    EXPECT_EQ(item(3), "high-speed near");
    EXPECT_EQ(item(4), "FORCE RADIATIONS LIMIT");
    EXPECT_EQ(description(1), "starfield amplification disabled, high-radiation fields are avoided.");
    EXPECT_EQ(description(2), "tracking status: performing high-speed near chase.");

    // Mode 0 brings back the generic item label and the "inactive" status.
    drive_tracking_mode = 0;
    page(2, 1);
    EXPECT_EQ(item(3), "drive tracking mode");
    EXPECT_EQ(description(2), "tracking status: inactive.");
    // A mode from a damaged file names nothing past the table.
    drive_tracking_mode = 9;
    page(2, 1);
    EXPECT_EQ(item(3), "drive tracking mode");
    EXPECT_EQ(description(2), "tracking status: inactive.");
}

TEST_F(onboard, the_finder_reports_what_the_system_holds)
{
    planet_finder = 1;
    struct finder_case {
        uint16_t star_class;
        int16_t planets, bodies, labelled;
        // Companions are the last `companions` entries among the planets.
        int companions;       // the last planets are companion stars
        double distance;      // from the ship to the nearstar
        const char* row3;
        const char* row4;
    };
    // Minor bodies are bodies minus planets, so 10 - 3 = 7 and 9 - 4 = 5. Companion stars leave
    // the planet count and go to row 4. Class 9 says "protoplanets", and a count of 0 or 1 keeps
    // the singular. No planets gives the "no major bodies" line. A distance of 20000 or more
    // replaces the whole report.
    const finder_case cases[] = {
        {9, 3, 10, 2, 0, 5000,
         "planet finder report: system has 3 protoplanets, and 7 minor bodies. 2 labeled out of 10.", ""},
        {0, 4, 9, 0, 2, 5000, "planet finder report: system has 2 planets, and 5 minor bodies. 0 labeled out of 9.",
         "system has 2 companion stars."},
        {4, 1, 3, 1, 0, 19999, "planet finder report: system has 1 planet, and 2 minor bodies. 1 labeled out of 3.",
         ""},
        // The one planet a companion: still "planet".
        {4, 1, 1, 0, 1, 100, "planet finder report: system has 0 planet, and 0 minor bodies. 0 labeled out of 1.",
         "system has 1 companion stars."},
        {4, 0, 0, 0, 0, 100, "planet finder report: there are no major bodies in this system.", ""},
        {4, 5, 5, 0, 0, 20000, "planet finder report: no stellar systems within remote sensors range.", ""},
    };
    for (const finder_case& c : cases) {
        nearstar_class = c.star_class;
        // Resetting the count stops body() from keeping the previous case's larger count.
        nearstar_body_count = 0;
        for (int k = 0; k < c.bodies; ++k)
            body(k, k < c.planets && k >= c.planets - c.companions ? PLANET_TYPE_COMPANION_STAR : 1);
        nearstar_planet_count = c.planets;
        nearstar_body_count = c.bodies;
        nearstar_labelled_bodies = c.labelled;
        // The offset lies only along y, so the distance is exactly c.distance.
        nearstar_x = stardrifter_x;
        nearstar_y = stardrifter_y + c.distance;
        nearstar_z = stardrifter_z;
        page(2, 1);
        // The finder is on, so its label is in capitals.
        EXPECT_EQ(item(2), "LOCAL PLANETS FINDER");
        EXPECT_EQ(description(3), c.row3) << c.star_class << " " << c.planets;
        EXPECT_EQ(description(4), c.row4) << c.star_class << " " << c.planets;
    }
}

TEST_F(onboard, the_miscellaneous_page_writes_the_shown_windows_item_in_capitals)
{
    // Windows 1..3 capitalise items 2..4. Window 0 capitalises none of them.
    const char* expected[4][4] = {
        {"internal light on", "remote target data", "local target data", "environment data"},
        {"internal light on", "REMOTE TARGET DATA", "local target data", "environment data"},
        {"internal light on", "remote target data", "LOCAL TARGET DATA", "environment data"},
        {"internal light on", "remote target data", "local target data", "ENVIRONMENT DATA"},
    };
    for (uint8_t window = 0; window <= 3; ++window) {
        data_window = window;
        page(2, 2);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(item(k), expected[window][k - 1]) << int(window);
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(description(r), "");
    }
    // Window 5 capitalises none of items 2..4. The light item reads "off" for both -1 and 0.
    data_window = 5;
    internal_light_switch = -1;
    page(2, 2);
    EXPECT_EQ(item(1), "internal light off");
    EXPECT_EQ(item(2), "remote target data");
    internal_light_switch = 0;
    page(2, 2);
    EXPECT_EQ(item(1), "internal light off");
}

TEST_F(onboard, the_cartography_page_shows_the_epoc_the_position_and_the_heading)
{
    struct clock_case {
        double time;
        int16_t epoc_value;
        double x, y, z;
        float pitch;
        const char* rows[3];
    };
    // The integer part of game_time is split into groups of three digits without zero padding:
    // 1234567890 gives 1234,567,890, and 1000005 gives 1,0,5. Coordinates are rounded, and y is
    // shown with its sign flipped (-4352112.6 gives 4352113). The heading pairs match 100·sin and
    // -100·cos of the pitch in degrees, truncated: 45 gives 70;-70.
    const clock_case cases[] = {
        {1234567890.75, 6050, 3797120.4, -4352112.6, -925018.7, 0,
         {"epoc 6050 triads 1234,567,890", "parsis universal coordinates: 3797120;4352113;-925019",
          "heading pitch: 0;-100"}},
        {1000005, 6011, -2.2, 7.4, 0.3, 90,
         {"epoc 6011 triads 1,0,5", "parsis universal coordinates: -2;-7;0", "heading pitch: 100;0"}},
        {999, 6011, 0, 0, 0, 45,
         {"epoc 6011 triads 0,0,999", "parsis universal coordinates: 0;0;0", "heading pitch: 70;-70"}},
    };
    for (const clock_case& c : cases) {
        game_time = c.time;
        epoc = c.epoc_value;
        stardrifter_x = c.x;
        stardrifter_y = c.y;
        stardrifter_z = c.z;
        stardrifter_pitch = c.pitch;
        page(2, 3);
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(description(r), c.rows[r - 1]) << c.time;
    }
}

TEST_F(onboard, the_cartography_items_follow_the_label_and_input_states)
{
    struct label_case {
        uint8_t star_input, body_input;
        int32_t star_record, body_record;
        uint8_t list, parsis;
        const char* items[4];
    };
    // A label record of 0 or more offers removal, unless label input is active, which offers
    // assignment instead. A shown list offers "quit", and active parsis input shows "(enter
    // coordinates)".
    const label_case cases[] = {
        {0, 0, -1, -1, 0, 0, {"label star as...", "label planet as...", "show targets in range", "set target to parsis"}},
        {0, 0, 10, 53, 1, 1,
         {"remove star label", "remove planet label", "quit targets in range", "(enter coordinates)"}},
        {1, 1, 10, 53, 0, 0, {"assign star label", "assign planet label", "show targets in range", "set target to parsis"}},
    };
    for (const label_case& c : cases) {
        star_label_input = c.star_input;
        body_label_input = c.body_input;
        remote_label_record = c.star_record;
        local_label_record = c.body_record;
        targets_list_shown = c.list;
        parsis_input_active = c.parsis;
        page(2, 3);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(item(k), c.items[k - 1]) << k;
    }
}

TEST_F(onboard, the_emergency_page_notes_a_refused_help_request)
{
    // Before any help request, the emergency page's first description row is empty.
    page(2, 4);
    EXPECT_EQ(item(1), "reset onboard system");
    EXPECT_EQ(item(2), "send help request");
    EXPECT_EQ(item(3), "scope for lithium");
    EXPECT_EQ(item(4), "clear status");
    EXPECT_EQ(description(1), "");

    // Help asked for with power left: refused, and the page says so.
    fcs_power = 16000;
    lithium = 0;
    act(2, 4, 2);
    EXPECT_EQ(status(), "ERROR");
    EXPECT_EQ(help_signal, -1);
    // Scoping changes the item 3 label. The refused request stays noted on the page.
    lithium_scoping = 1;
    page(2, 4);
    EXPECT_EQ(item(3), "stop scoping lithium");
    EXPECT_EQ(description(1), "NOTE: there are no emergencies at the moment.");
    EXPECT_EQ(description(2), "help request not sent.");
}

// ---------------------------------------------------------------- actions

struct action_result {
    const char* status;
    int16_t priority;
};

TEST_F(onboard, setting_the_remote_target_is_refused_in_flight_and_cancels_a_landing)
{
    // A remote pick is refused during vimana flight and also during parsis input, and no pick is
    // left pending.
    vimana_active = 1;
    act(1, 0, 1);
    EXPECT_EQ(status(), "CONFLICT");
    EXPECT_EQ(remote_pick_pending, 0);
    vimana_active = 0;
    parsis_input_active = 1;
    act(1, 0, 1);
    EXPECT_EQ(status(), "CONFLICT");
    EXPECT_EQ(remote_pick_pending, 0);

    parsis_input_active = 0;
    // A valid pick clears the old remote target and any landing request before it sets the pick
    // pending.
    remote_target_kind = 1;
    landing_site_set = 1;
    act(1, 0, 1);
    EXPECT_EQ(status(), "TGT-REMOTE");
    EXPECT_EQ(status_line_priority, 50);
    EXPECT_EQ(remote_pick_pending, 1);
    EXPECT_EQ(remote_target_kind, 0);
    EXPECT_EQ(landing_site_set, 0);

    // A capsule on its way down is called back.
    remote_pick_pending = 0;
    // A capsule moving down (2) is reversed to -2. Its message at priority 100 stays over the
    // pick's 50, and the pick still starts.
    capsule_motion = 2;
    act(1, 0, 1);
    EXPECT_EQ(status(), "CANCELLED LANDING");
    EXPECT_EQ(status_line_priority, 100);
    EXPECT_EQ(capsule_motion, -2);
    EXPECT_EQ(remote_pick_pending, 1);
}

TEST_F(onboard, vimana_flight_starts_stops_or_requests_the_hop)
{
    // Body 3 exists so that local_target 3 names a real body.
    body(3, 3);
    // Stop a flight.
    vimana_active = 1;
    act(1, 0, 2);
    EXPECT_EQ(status(), "IDLE");
    EXPECT_EQ(vimana_active, 0);

    // Refusals and power.
    lithium_scoping = 1;
    // Scooping blocks the start with a CONFLICT message.
    act(1, 0, 2);
    EXPECT_EQ(status(), "CONFLICT");
    EXPECT_EQ(vimana_active, 0);
    lithium_scoping = 0;
    // At 15000, the start is refused without any message.
    fcs_power = 15000;
    act(1, 0, 2);
    EXPECT_EQ(status(), "QUIET");
    EXPECT_EQ(vimana_active, 0);
    fcs_power = 20000;

    // No remote target: the flag is set and nothing else changes.
    local_target = 3;
    local_target_reached = 1;
    act(1, 0, 2);
    EXPECT_EQ(vimana_active, 1);
    EXPECT_EQ(arrival_system_pending, 0);
    EXPECT_EQ(local_target, 3);
    EXPECT_EQ(status(), "QUIET");
    page(1);
    EXPECT_EQ(item(2), "stop vimana flight");
    vimana_active = 0;

    // At the remote target's star during an approach: the hop.
    remote_target_kind = 1;
    // The remote target is copied exactly from the nearstar position, so the ship is at the
    // target's star.
    remote_target_x = nearstar_x;
    remote_target_y = nearstar_y;
    remote_target_z = nearstar_z;
    remote_target_reached = 1;
    local_target_reached = 0;
    fine_approach = 1;
    // Being at the remote target's star with a fine approach running requests the hop:
    // local_vimana_state becomes 2 and vimana_active stays 0.
    act(1, 0, 2);
    EXPECT_EQ(local_vimana_state, 2);
    EXPECT_EQ(vimana_active, 0);
    EXPECT_EQ(local_target, 3);
    EXPECT_EQ(remote_target_reached, 1);

    // Same star, no approach: a new flight to the star the ship is at.
    local_vimana_state = 0;
    fine_approach = 0;
    // Without the approach, it is a full flight to the current star. The remote and local reached
    // flags are cleared, and the local target is dropped.
    act(1, 0, 2);
    EXPECT_EQ(vimana_active, 1);
    EXPECT_EQ(arrival_system_pending, 1);
    EXPECT_EQ(remote_target_reached, 0);
    EXPECT_EQ(local_target_reached, 0);
    EXPECT_EQ(local_target, -1);
    EXPECT_EQ(fine_approach, 0);

    // A remote target one part in 1e15 away is not "the same star".
    vimana_active = 0;
    arrival_system_pending = 0;
    local_target = 3;
    fine_approach = 1;
    // nearstar_z is 8000 and 8000 * 1e-15 = 8e-12, still a distinct double. The position match is
    // exact equality, so no hop is requested.
    remote_target_z = nearstar_z + nearstar_z * 1e-15;
    ASSERT_NE(remote_target_z, nearstar_z);
    act(1, 0, 2);
    EXPECT_EQ(local_vimana_state, 0);
    EXPECT_EQ(arrival_system_pending, 1);
}

TEST_F(onboard, stopping_during_the_hop_needs_the_approach_and_ends_everything)
{
    body(3, 3);
    local_target = 3;
    vimana_active = 1;
    // A hop is running (state 1) without fine approach. The stop item then does nothing and writes
    // nothing.
    local_vimana_state = 1;
    fine_approach = 0;
    act(1, 0, 2);
    EXPECT_EQ(status(), "QUIET");
    EXPECT_EQ(vimana_active, 1);
    EXPECT_EQ(local_vimana_state, 1);

    fine_approach = 1;
    // With the approach running, the stop ends the flight, the hop and the approach, drops the
    // local target and marks it reached.
    act(1, 0, 2);
    EXPECT_EQ(status(), "IDLE");
    EXPECT_EQ(vimana_active, 0);
    EXPECT_EQ(local_vimana_state, 0);
    EXPECT_EQ(local_target, -1);
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_target_reached, 1);
}

TEST_F(onboard, the_hop_left_flying_ends_with_the_approach)
{
    body(3, 3);
    // "stop fine approach" during the hop.
    local_target = 3;
    local_target_reached = 0;
    fine_approach = 1;
    vimana_active = 1;
    local_vimana_state = 1;
    act(1, 0, 3);
    EXPECT_EQ(status(), "IDLE");
    EXPECT_EQ(local_target, -1);
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_target_reached, 1);
    EXPECT_EQ(vimana_active, 0);
    EXPECT_EQ(local_vimana_state, 0);
    page(1);
    EXPECT_EQ(item(2), "start vimana flight");

    // Tracking mode 6 -> 0 during a requested hop.
    local_target = 3;
    local_target_reached = 0;
    fine_approach = 1;
    vimana_active = 0;
    // A requested hop (state 2). Switching tracking from mode 6 to 0 ends it together with the
    // approach.
    local_vimana_state = 2;
    drive_tracking_mode = 6;
    act(2, 1, 3);
    EXPECT_EQ(status(), "IDLE");
    EXPECT_EQ(drive_tracking_mode, 0);
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_target_reached, 1);
    EXPECT_EQ(local_vimana_state, 0);
    EXPECT_EQ(vimana_active, 0);

    // A remote flight under way is not a hop and goes on.
    vimana_active = 1;
    local_vimana_state = 0;
    local_target = 3;
    local_target_reached = 0;
    fine_approach = 1;
    act(1, 0, 3);
    EXPECT_EQ(vimana_active, 1);
}

TEST_F(onboard, the_local_target_item_picks_approaches_or_refuses)
{
    body(0, 3);
    // Not at the remote target: refused, but the landing cancel ran first.
    landing_site_set = 1;
    act(1, 0, 3);
    EXPECT_EQ(status(), "NEED RECAL");
    EXPECT_EQ(status_line_priority, 75);
    EXPECT_EQ(landing_site_set, 0);
    EXPECT_EQ(local_pick_pending, 0);
    // With the capsule going down its message (100) stands over the refusal.
    capsule_motion = 2;
    act(1, 0, 3);
    EXPECT_EQ(status(), "CANCELLED LANDING");
    EXPECT_EQ(status_line_priority, 100);
    EXPECT_EQ(capsule_motion, -2);
    EXPECT_EQ(local_pick_pending, 0);

    // At the remote target but with no planets, the refusal comes at priority 100.
    remote_target_reached = 1;
    nearstar_planet_count = 0;
    act(1, 0, 3);
    EXPECT_EQ(status(), "NO PLANETS");
    EXPECT_EQ(status_line_priority, 100);
    EXPECT_EQ(local_pick_pending, 0);

    // The pick starts; a hop under way ends.
    nearstar_planet_count = 1;
    // A reached target makes item 3 a new pick. The pick clears the target, the approach and the
    // hop, and resets the typed number length to 0.
    local_target = 0;
    local_target_reached = 1;
    vimana_active = 1;
    local_vimana_state = 1;
    fine_approach = 1;
    act(1, 0, 3);
    EXPECT_EQ(status(), "QUIET");
    EXPECT_EQ(local_target, -1);
    EXPECT_EQ(local_pick_pending, 1);
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_target_reached, 0);
    EXPECT_EQ(local_vimana_state, 0);
    EXPECT_EQ(vimana_active, 0);
    EXPECT_EQ(local_number_length, 0);

    // Start the approach, only with power.
    local_pick_pending = 0;
    // An unreached target with no approach makes item 3 start the approach. 15000 is refused
    // silently and 15001 is accepted with CONFIRM.
    local_target = 0;
    local_target_reached = 0;
    fcs_power = 15000;
    act(1, 0, 3);
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(status(), "QUIET");
    fcs_power = 15001;
    act(1, 0, 3);
    EXPECT_EQ(fine_approach, 1);
    EXPECT_EQ(status(), "CONFIRM");
    // Stopping it drops the target; the landing request stays.
    landing_site_set = 1;
    act(1, 0, 3);
    EXPECT_EQ(status(), "IDLE");
    EXPECT_EQ(local_target, -1);
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_target_reached, 1);
    EXPECT_EQ(landing_site_set, 1);
}

TEST_F(onboard, the_landing_request_needs_a_reached_body_close_by_with_a_surface)
{
    body(0, 3);
    body(1, 6, 0, 0);
    // Body types are chosen to cover each landing refusal in the table below.
    body(2, 10);  // a companion star
    body(3, 0);
    body(4, 9);
    body(5, 7);
    // game_time is fixed at 0 for the whole test.
    game_time = 0;

    // There is no local target yet, so this is an ERROR. The same happens with a target while an
    // approach is running.
    act(1, 0, 4);
    EXPECT_EQ(status(), "ERROR");
    local_target = 0;
    fine_approach = 1;
    act(1, 0, 4);
    EXPECT_EQ(status(), "ERROR");
    fine_approach = 0;
    // An unreached target without approach is rejected and dropped.
    act(1, 0, 4);
    EXPECT_EQ(status(), "TGT REJECT");
    EXPECT_EQ(local_target, -1);

    struct landing_case {
        int8_t target;
        double offset;
        const char* message;
        uint8_t site;
    };
    // For these 0.1-radius bodies, the distance limit lies between 0.99 and 1.001 from the centre.
    // A second request on the same body (0.5) cancels the set site with IDLE instead of setting it
    // again. Moons and companion stars are refused, and so are planet types 0 and 9.
    const landing_case cases[] = {
        {0, 1.001, "GET CLOSER FIRST", 0},
        {0, 0.99, "SURFACE", 1},
        {0, 0.5, "IDLE", 0},
        // A moon of type 6 is not landed on, however close, nor a
        // companion star, nor a planet of type 0 or 9; type 7 is.
        {1, 0.1, "IMPOSSIBLE", 0},
        {2, 0.1, "IMPOSSIBLE", 0},
        {3, 0.1, "IMPOSSIBLE", 0},
        {4, 0.1, "IMPOSSIBLE", 0},
        {5, 0.1, "SURFACE", 1},
    };
    for (const landing_case& c : cases) {
        local_target = c.target;
        local_target_reached = 1;
        // body_position writes body_pos_x/y/z. The ship is then placed straight along +y from the
        // body by the offset.
        body_position(c.target);
        stardrifter_x = body_pos_x;
        stardrifter_y = body_pos_y + c.offset;
        stardrifter_z = body_pos_z;
        // The coordinates are reset each case, so that a SURFACE result visibly writes its own
        // values.
        landing_longitude = 17;
        landing_latitude = 30;
        act(1, 0, 4);
        EXPECT_EQ(status(), c.message) << c.offset;
        EXPECT_EQ(status_line_priority, 50);
        EXPECT_EQ(landing_site_set, c.site) << c.offset;
        if (std::string(c.message) == "SURFACE") {
            // For a ship placed straight along +y, the site becomes longitude 0, latitude 60.
            EXPECT_EQ(landing_longitude, 0);
            EXPECT_EQ(landing_latitude, 60);
        }
    }
}

TEST_F(onboard, device_items_choose_pages_and_switch_instruments)
{
    const char* page_names[5] = {nullptr, "NAVIGATION", "SUPPORTS", "CARTOGRAFY", "EMERGENCY"};
    for (int16_t k = 1; k <= 4; ++k) {
        // Items 1..4 of the devices menu select pages 1..4, each announced at priority 50.
        act(2, 0, k);
        EXPECT_EQ(menu_page, k);
        EXPECT_EQ(status(), page_names[k]);
        EXPECT_EQ(status_line_priority, 50);
    }
    struct toggle_case {
        int16_t k;
        uint8_t* device;
    };
    // These items on the navigation page simply toggle a 0/1 flag. Item 3 cycles the tracking mode
    // instead.
    for (const toggle_case& c : {toggle_case{1, &starfield_amplifier}, toggle_case{2, &planet_finder},
                                 toggle_case{4, &force_radiation_limit}}) {
        *c.device = 0;
        act(2, 1, c.k);
        EXPECT_EQ(*c.device, 1);
        EXPECT_EQ(status(), "ACTIVE");
        act(2, 1, c.k);
        EXPECT_EQ(*c.device, 0);
        EXPECT_EQ(status(), "INACTIVE");
    }
}

TEST_F(onboard, the_tracking_item_cycles_and_a_reached_target_is_approached_again)
{
    body(2, 3);
    local_target = 2;
    local_target_reached = 1;
    drive_tracking_mode = 0;
    // The first mode acquired with a reached target restarts the approach on it.
    act(2, 1, 3);
    EXPECT_EQ(drive_tracking_mode, 1);
    EXPECT_EQ(status(), "ACQUIRED");
    EXPECT_EQ(fine_approach, 1);
    EXPECT_EQ(local_target_reached, 0);

    // Modes 2..6 follow one per click, each ACQUIRED, with the approach left running.
    for (uint8_t mode = 2; mode <= 6; ++mode) {
        act(2, 1, 3);
        EXPECT_EQ(drive_tracking_mode, mode);
        EXPECT_EQ(status(), "ACQUIRED");
    }
    // 6 -> 0 ends the approach under way.
    ASSERT_EQ(fine_approach, 1);
    // 6 wraps to 0, which stops the approach and marks the target reached.
    act(2, 1, 3);
    EXPECT_EQ(drive_tracking_mode, 0);
    EXPECT_EQ(status(), "IDLE");
    EXPECT_EQ(fine_approach, 0);
    EXPECT_EQ(local_target_reached, 1);

    // No local target: a mode is acquired but nothing is approached.
    local_target = -1;
    local_target_reached = 1;
    act(2, 1, 3);
    EXPECT_EQ(drive_tracking_mode, 1);
    EXPECT_EQ(fine_approach, 0);
}

TEST_F(onboard, the_light_and_the_data_windows_switch_on_the_miscellaneous_page)
{
    internal_light_switch = 1;
    // The light flips between 1 and -1, named OFF and ON.
    act(2, 2, 1);
    EXPECT_EQ(internal_light_switch, -1);
    EXPECT_EQ(status(), "OFF");
    act(2, 2, 1);
    EXPECT_EQ(internal_light_switch, 1);
    EXPECT_EQ(status(), "ON");

    struct window_case {
        int16_t k;
        uint8_t window;
    };
    // Items 2..4 open windows 1..3 and item 6 opens window 5. Opening sets the step to 2 and the
    // same item again sets it to -2.
    for (const window_case& c : {window_case{2, 1}, window_case{3, 2}, window_case{4, 3}, window_case{6, 5}}) {
        data_window = 0;
        data_window_step = 0;
        act(2, 2, c.k);
        EXPECT_EQ(data_window, c.window);
        EXPECT_EQ(data_window_step, 2);
        // The same item again closes it; the window number stays until
        // the panel has shrunk.
        act(2, 2, c.k);
        EXPECT_EQ(data_window, c.window);
        EXPECT_EQ(data_window_step, -2);
    }
    // Another window replaces the shown one.
    data_window = 1;
    data_window_step = 0;
    // Choosing a different window while one is shown switches to it and opens with step 2.
    act(2, 2, 4);
    EXPECT_EQ(data_window, 3);
    EXPECT_EQ(data_window_step, 2);
    // Item 5 is nothing.
    act(2, 2, 5);
    EXPECT_EQ(data_window, 3);
}

TEST_F(onboard, targets_in_range_and_typed_coordinates_toggle_on_the_cartography_page)
{
    // The name rows are filled with 'x' so that the blanking can be seen.
    std::memset(range_name_text, 'x', sizeof range_name_text);
    range_name_count = 2;
    range_target_count = 4;
    range_list_row = 1;
    range_list_top = 3;
    // Showing the list resets its row, top and name count and rescans, here finding no targets.
    act(2, 3, 3);
    EXPECT_EQ(targets_list_shown, 1);
    EXPECT_EQ(range_list_row, 0);
    EXPECT_EQ(range_list_top, 0);
    EXPECT_EQ(range_name_count, 0);
    // No label file in the tree: the first scan finds nothing.
    EXPECT_EQ(range_target_count, 0);
    // range_name_text is read as rows of 24 characters, so byte i is [i / 24][i % 24]; every one
    // must be a space.
    for (size_t i = 0; i < sizeof range_name_text; ++i)
        ASSERT_EQ(range_name_text[i / 24][i % 24], ' ');
    act(2, 3, 3);
    EXPECT_EQ(targets_list_shown, 0);

    remote_target_kind = 1;
    vimana_active = 1;
    // Stale input state that opening the parsis entry must clear.
    parsis_input_axis = 2;
    parsis_input_length = 7;
    std::strcpy(parsis_input_text[0], "123");
    // Opening the input drops the remote target, stops vimana flight and clears the typed axis,
    // length and first text.
    act(2, 3, 4);
    EXPECT_EQ(parsis_input_active, 1);
    EXPECT_EQ(status(), "TGT MANUAL");
    EXPECT_EQ(status_line_priority, 100);
    EXPECT_EQ(parsis_input_axis, 0);
    EXPECT_EQ(parsis_input_length, 0);
    EXPECT_STREQ(parsis_input_text[0], "");
    EXPECT_EQ(remote_target_kind, 0);
    EXPECT_EQ(vimana_active, 0);
    // The same item closes the input with TGT REJECT.
    act(2, 3, 4);
    EXPECT_EQ(parsis_input_active, 0);
    EXPECT_EQ(status(), "TGT REJECT");
    EXPECT_EQ(status_line_priority, 100);
}

TEST_F(onboard, emergency_functions_reset_call_help_scoop_and_clear)
{
    // Item 1 starts the 150 countdown; it is cleared so that later items start from 0.
    act(2, 4, 1);
    EXPECT_EQ(onboard_countdown, 150);
    onboard_countdown = 0;

    // Stranded: no power and no lithium. The rescue comes after a minute
    // plus u * m, m = min(|x + y + z| / 10000, 1800), u the first draw of
    // the library sequence: from state 1, 1 * 0x015A4E35 + 1 gives 346,
    // random_below(32767) = 346 * 32767 / 32768 = 345.
    fcs_power = 15000;
    lithium = 0;
    game_time = 1000;
    // Worked example: x + y + z = 1e7 + 2e7 - 5e6 = 2.5e7, and 2.5e7 / 10000 = 2500, capped at
    // 1800. The arrival time is game_time plus 60 plus the draw term.
    stardrifter_x = 1e7;
    stardrifter_y = 2e7;
    stardrifter_z = -5e6;
    library_srand(1);
    act(2, 4, 2);
    EXPECT_EQ(status(), "HELP REQ.");
    // A granted request sets help_signal to 63.
    EXPECT_EQ(help_signal, 63);
    EXPECT_NEAR(help_arrival_time, 1060 + 345 * 3.0518e-05 * 1800, 1e-9);
    stardrifter_x = 1000;
    stardrifter_y = 2000;
    stardrifter_z = 3000;
    // The generator is reseeded, so the same 345 is drawn. Here 1000 + 2000 + 3000 = 6000, and
    // 6000 / 10000 gives m = 0.6.
    library_srand(1);
    act(2, 4, 2);
    EXPECT_NEAR(help_arrival_time, 1060 + 345 * 3.0518e-05 * 0.6, 1e-9);

    // Negative lithium is an unlimited reserve: not stranded.
    lithium = -1;
    // The refusal overwrites the earlier 63 with -1.
    act(2, 4, 2);
    EXPECT_EQ(status(), "ERROR");
    EXPECT_EQ(help_signal, -1);

    // Item 4 clears the help state back to 0 with READY.
    act(2, 4, 4);
    EXPECT_EQ(status(), "READY");
    EXPECT_EQ(help_signal, 0);
}

TEST_F(onboard, scooping_needs_a_star_flown_to_of_the_right_kind)
{
    struct scoop_case {
        uint8_t reached;
        int8_t kind;
        uint16_t star_class;
        float radius;
        const char* message;   // "QUIET": none
        uint8_t scooping;
    };
    // The remote target must be reached and be a star (kind 1). Class 5 accepts radius 0.5. Class
    // 6 refuses 4.0 and accepts 4.5. Class 0 refuses radius 9.
    const scoop_case cases[] = {
        {0, 1, 5, 1.0f, "NEED RECAL", 0},  {1, -1, 5, 1.0f, "NEED RECAL", 0}, {1, 1, 5, 0.5f, "QUIET", 1},
        {1, 1, 6, 4.0f, "UNSUITABLE", 0}, {1, 1, 6, 4.5f, "QUIET", 1},       {1, 1, 0, 9.0f, "UNSUITABLE", 0},
    };
    for (const scoop_case& c : cases) {
        lithium_scoping = 0;
        remote_target_reached = c.reached;
        remote_target_kind = c.kind;
        nearstar_class = c.star_class;
        nearstar_radius = c.radius;
        act(2, 4, 3);
        EXPECT_EQ(status(), c.message) << c.star_class << " " << c.radius;
        EXPECT_EQ(lithium_scoping, c.scooping) << c.star_class << " " << c.radius;
    }
    // When scooping is already on, the item stops it with IDLE even though the target is no longer
    // reached.
    lithium_scoping = 1;
    remote_target_reached = 0;
    act(2, 4, 3);
    EXPECT_EQ(status(), "IDLE");
    EXPECT_EQ(lithium_scoping, 0);
}

// ---------------------------------------------------------------- options

TEST_F(onboard, preferences_toggle_with_acquired_and_disabled)
{
    struct pref_case {
        int16_t k;
        uint8_t* flag;
        const char* on;
        const char* off;
    };
    // The first state of each row is the label shown when the flag is 1.
    const pref_case cases[] = {{1, &auto_screen_sleep, "auto screen sleep on", "auto screen sleep off"},
                               {2, &reverse_pitch_controls, "reverse pitch controls", "normal pitch controls"},
                               {3, &menus_always_onscreen, "menus always onscreen", "auto-hidden menus"},
                               {4, &polarize, "polarize", "depolarize"}};
    for (const pref_case& c : cases) {
        *c.flag = 0;
        act(3, 0, c.k);
        EXPECT_EQ(*c.flag, 1);
        EXPECT_EQ(status(), "ACQUIRED");
        EXPECT_EQ(status_line_priority, 50);
        // The page is refreshed to check the label that follows the new value.
        page(3);
        EXPECT_EQ(item(c.k), c.on);
        act(3, 0, c.k);
        EXPECT_EQ(*c.flag, 0);
        EXPECT_EQ(status(), "DISABLED");
        page(3);
        EXPECT_EQ(item(c.k), c.off);
    }
}

TEST_F(onboard, the_extended_menu_chooses_its_pages_and_only_the_first_says_so)
{
    // Only page 1 announces itself. Pages 2..4 are selected silently.
    const char* expected[5] = {nullptr, "OPTIONS", "QUIET", "QUIET", "QUIET"};
    for (int16_t k = 1; k <= 4; ++k) {
        act(5, 0, k);
        EXPECT_EQ(menu_page, k);
        EXPECT_EQ(status(), expected[k]);
    }
}

TEST_F(onboard, cycling_options_name_their_new_value_and_the_page_shows_it)
{
    // speedup cycles from 0 through 1, 2, 0, 1, one step per click.
    const char* speedup_messages[4] = {"ON ROOF", "EVERYWHERE", "DISABLED", "ON ROOF"};
    const char* speedup_rows[4] = {"Speedup is enabled on the roof only", "Speedup is enabled in the SD and on the roof",
                                   "Speedup is disabled", "Speedup is enabled on the roof only"};
    const uint8_t speedup_values[4] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i) {
        act(5, 1, 1);
        EXPECT_EQ(speedup, speedup_values[i]);
        EXPECT_EQ(status(), speedup_messages[i]);
        EXPECT_EQ(status_line_priority, 50);
        page(5, 1);
        EXPECT_EQ(item(1), "Speedup");
        EXPECT_EQ(description(1), speedup_rows[i]);
    }
    // A value outside 0..2 leaves row 1 empty.
    speedup = 7;
    page(5, 1);
    EXPECT_EQ(description(1), "");

    // Units: a value of 3 from a file names no unit and becomes Celsius.
    temperature_units = 3;
    page(5, 1);
    // While the value names no unit, item 3 shows the generic label. Otherwise it shows the unit
    // name.
    EXPECT_EQ(item(3), "Temperature Units");
    const char* unit_messages[3] = {"CELSIUS", "KELVIN", "FAHRENHEIT"};
    const char* unit_labels[3] = {"Celsius", "Kelvin", "Fahrenheit"};
    for (int i = 0; i < 4; ++i) {
        act(5, 1, 3);
        EXPECT_EQ(temperature_units, i % 3);
        EXPECT_EQ(status(), unit_messages[i % 3]);
        page(5, 1);
        EXPECT_EQ(item(3), unit_labels[i % 3]);
    }

    // Mouselook cycles from 0 through 1, 2, 0. Page 2 has no items 3 and 4.
    const char* mouselook_messages[3] = {"NOW NORMALLY ON ON PLANETS", "INVERTED Y AXIS FOR MOUSELOOK",
                                         "NOW NORMALLY OFF ON PLANETS"};
    const char* mouselook_rows[3] = {"Mouselook on planet surfaces is on.",
                                     "Mouselook on planet surfaces is on, and the Y axis is inverted.",
                                     "Mouselook on planet surfaces is off."};
    for (int i = 0; i < 3; ++i) {
        act(5, 2, 2);
        EXPECT_EQ(mouselook, (i + 1) % 3);
        EXPECT_EQ(status(), mouselook_messages[i]);
        page(5, 2);
        EXPECT_EQ(item(2), "Mouselook");
        EXPECT_EQ(description(2), mouselook_rows[i]);
        EXPECT_EQ(item(3), "");
        EXPECT_EQ(item(4), "");
    }
}

TEST_F(onboard, toggled_options_name_their_new_state)
{
    struct toggle_case {
        uint16_t page_number;
        int16_t k;
        uint8_t* option;
        const char* on;
        const char* off;
    };
    // Each option starts at 1, so the first click turns it off. Page 1's item 4 is the lander
    // switch.
    const toggle_case cases[] = {
        {2, 1, &moving_sun, "ENABLED", "DISABLED"},
        {3, 1, &centre_pointer, "ENABLED", "DISABLED"},
        {3, 2, &x_axis_pointer, "ENABLED", "DISABLED"},
        {3, 3, &y_axis_pointer, "ENABLED", "DISABLED"},
        {3, 4, &z_axis_pointer, "ENABLED", "DISABLED"},
        {4, 1, &antialiasing, "ENABLED", "DISABLED"},
        {4, 2, &invisible_stardrifter, "INVISIBLE", "VISIBLE"},
        {4, 3, &brackets_3d, "3D BRACKETS ON", "3D BRACKETS OFF"},
        {1, 4, &flying_lander, "ENABLED", "DISABLED"},
    };
    for (const toggle_case& c : cases) {
        *c.option = 1;
        act(5, c.page_number, c.k);
        EXPECT_EQ(*c.option, 0);
        EXPECT_EQ(status(), c.off);
        EXPECT_EQ(status_line_priority, 50);
        act(5, c.page_number, c.k);
        EXPECT_EQ(*c.option, 1);
        EXPECT_EQ(status(), c.on);
    }
    // Under the "chosen" variant from SetUp, no switch asks for a restart.
    EXPECT_EQ(restart_requested, 0);
}

TEST_F(onboard, the_extended_pages_show_labels_and_rows)
{
    page(5, 2);
    EXPECT_EQ(item(1), "Moving sun");
    EXPECT_EQ(description(1), "You can see the sun(s) moving on the planet surface, and can see sunsets and sunrises.");
    // Row 1 of page 2 follows the value of moving_sun.
    moving_sun = 0;
    page(5, 2);
    EXPECT_EQ(description(1), "On planet surfaces, the sun won't move and you won't see sunsets or sunrises.");

    // The pointer page shows labels only, with all description rows empty.
    page(5, 3);
    const char* pointers[4] = {"Center/Outer ring Pointer", "X-axis Pointer", "Y-axis Pointer", "Z-axis Pointer"};
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(item(k), pointers[k - 1]);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(description(r), "");

    invisible_stardrifter = 1;
    brackets_3d = 1;
    page(5, 4);
    EXPECT_EQ(item(1), "Antialiasing in SD");
    EXPECT_EQ(item(2), "Invis SD");
    EXPECT_EQ(item(3), "3D Brackets");
    EXPECT_EQ(item(4), "");
    EXPECT_EQ(description(1), "");
    EXPECT_EQ(description(2), "The SD is mostly invisible.");
    EXPECT_EQ(description(3), "Brackets on nearby creatures are 3d.");
    invisible_stardrifter = 0;
    brackets_3d = 0;
    page(5, 4);
    EXPECT_EQ(description(2), "The SD is not invisible.");
    EXPECT_EQ(description(3), "Brackets on nearby creatures are not 3d.");

    // Model 0..2 picks the page 1 row text.
    const char* model_rows[3] = {"Old temperature model", "New temperature model", "Simple temperature model"};
    for (uint8_t model = 0; model < 3; ++model) {
        temperature_model = model;
        page(5, 1);
        EXPECT_EQ(item(2), "Temperature");
        EXPECT_EQ(description(2), model_rows[model]);
    }
    flying_lander = 0;
    page(5, 1);
    EXPECT_EQ(item(4), "Original Lander");
    flying_lander = 1;
    page(5, 1);
    EXPECT_EQ(item(4), "Flying Lander");
}

TEST_F(onboard, the_temperature_model_switch_resets_the_star_caches)
{
    struct model_case {
        uint8_t before, after;
        const char* message;
    };
    // Any nonzero model switches to 0 (OLD), and 0 switches to 1 (NEW).
    const model_case cases[] = {{1, 0, "OLD"}, {0, 1, "NEW"}, {2, 0, "OLD"}};
    for (const model_case& c : cases) {
        temperature_model = c.before;
        // Every switch resets all three caches to -1, whatever values they held before.
        nearstar_mass_cache = 1.5;
        nearstar_temperature_cache = 5000;
        nearstar_luminosity_cache = 2;
        act(5, 1, 2);
        EXPECT_EQ(temperature_model, c.after);
        EXPECT_EQ(status(), c.message);
        EXPECT_EQ(status_line_priority, 50);
        EXPECT_EQ(nearstar_mass_cache, -1);
        EXPECT_EQ(nearstar_temperature_cache, -1);
        EXPECT_EQ(nearstar_luminosity_cache, -1);
    }
    EXPECT_EQ(restart_requested, 0);
}

TEST_F(onboard, fixed_programs_ask_for_a_restart_when_switched_away_from_their_own_setting)
{
    struct restart_case {
        build_variant_info variant;
        int16_t k;               // 2 temperature model, 4 lander
        uint8_t before;          // temperature_model or flying_lander
        const char* message;
        bool requests;
    };
    const build_variant_info nf = {"kestro-nf", build_temperature::new_model, build_lander::flying};
    const build_variant_info no = {"kestro-no", build_temperature::new_model, build_lander::original};
    const build_variant_info of = {"kestro-of", build_temperature::old_model, build_lander::flying};
    const build_variant_info oo = {"kestro-oo", build_temperature::old_model, build_lander::original};
    const build_variant_info any = {"kestro", build_temperature::chosen, build_lander::chosen};
    // A restart is requested exactly when the new value differs from the variant's fixed setting.
    // For nf (new model, flying lander), 1 becomes 0, which differs from new, so a restart is
    // requested; 0 becomes 1, which matches, so none is. For of, 2 becomes 0, the old model, so
    // none is requested. A request raises the priority to 200, and "chosen" never requests.
    const restart_case cases[] = {
        {nf, 2, 1, "OLD", true},   {nf, 2, 0, "NEW", false},  {nf, 4, 1, "DISABLED", true},
        {nf, 4, 0, "ENABLED", false}, {nf, 2, 2, "OLD", true},
        {no, 2, 1, "OLD", true},   {no, 2, 0, "NEW", false},  {no, 4, 0, "ENABLED", true},
        {no, 4, 1, "DISABLED", false}, {no, 2, 2, "OLD", true},
        {of, 2, 0, "NEW", true},   {of, 2, 1, "OLD", false},  {of, 4, 1, "DISABLED", true},
        {of, 4, 0, "ENABLED", false}, {of, 2, 2, "OLD", false},
        {oo, 2, 0, "NEW", true},   {oo, 2, 1, "OLD", false},  {oo, 4, 0, "ENABLED", true},
        {oo, 4, 1, "DISABLED", false},
        {any, 2, 1, "OLD", false}, {any, 2, 0, "NEW", false}, {any, 4, 1, "DISABLED", false},
        {any, 4, 0, "ENABLED", false},
    };
    for (const restart_case& c : cases) {
        build_variant = c.variant;
        restart_requested = 0;
        (c.k == 2 ? temperature_model : flying_lander) = c.before;
        act(5, 1, c.k);
        EXPECT_EQ(status(), c.message) << c.variant.name << " " << c.k << " " << int(c.before);
        EXPECT_EQ(status_line_priority, c.requests ? 200 : 50) << c.variant.name << " " << c.k;
        EXPECT_EQ(restart_requested, c.requests ? 1 : 0) << c.variant.name << " " << c.k;
    }
    // Switching back does not withdraw the request.
    build_variant = nf;
    restart_requested = 0;
    flying_lander = 1;
    // Turning the flying lander off under nf requests a restart.
    act(5, 1, 4);
    EXPECT_EQ(restart_requested, 1);
    // Switching back to flying matches nf, so the priority is 50, yet restart_requested stays 1.
    act(5, 1, 4);
    EXPECT_EQ(flying_lander, 1);
    EXPECT_EQ(status_line_priority, 50);
    EXPECT_EQ(restart_requested, 1);
}

} // namespace
