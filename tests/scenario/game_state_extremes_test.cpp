// A game-state file may hold anything in any field (a damaged disk, an
// outside program, a hand edit). Each field at the extremes of its width
// is loaded into a ship approaching a planet, and the loop runs a few
// frames: nothing may misbehave, the ship must stay somewhere, and what the
// program saves afterwards must load again without a complaint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/status_line.h"
#include "flight/vimana_flight.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "support/game_state_records.h"
#include "support/space_fixture.h"
#include "support/star_near_start.h"

namespace {

enum class width : uint8_t { u8, i8, u16, i16, i32, f32, f64, text };

struct saved_field_at {
    const char* name;
    size_t offset;
    width type;
    size_t size;
};

// The record's fields as its table lays them out.
const saved_field_at FIELDS[] = {
    {"drive_tracking_mode", 0, width::u8, 1},
    {"force_radiation_limit", 1, width::u8, 1},
    {"planet_finder", 2, width::u8, 1},
    {"starfield_amplifier", 3, width::u8, 1},
    {"internal_light_level", 4, width::u8, 1},
    {"internal_light_switch", 5, width::i8, 1},
    {"lithium", 6, width::i8, 1},
    {"reverse_pitch_controls", 7, width::u8, 1},
    {"remote_pick_pending", 8, width::u8, 1},
    {"remote_target_kind", 9, width::i8, 1},
    {"local_pick_pending", 10, width::u8, 1},
    {"local_target", 11, width::i8, 1},
    {"fine_approach", 12, width::u8, 1},
    {"local_target_reached", 13, width::u8, 1},
    {"remote_star_variation", 14, width::u8, 1},
    {"remote_star_red", 15, width::u8, 1},
    {"remote_star_green", 16, width::u8, 1},
    {"remote_star_blue", 17, width::u8, 1},
    {"nearstar_variation", 18, width::u8, 1},
    {"nearstar_red", 19, width::u8, 1},
    {"nearstar_green", 20, width::u8, 1},
    {"nearstar_blue", 21, width::u8, 1},
    {"help_signal", 22, width::i8, 1},
    {"menus_always_onscreen", 23, width::u8, 1},
    {"polarize", 24, width::u8, 1},
    {"active_menu", 25, width::u16, 2},
    {"fcs_power", 27, width::i16, 2},
    {"menu_page", 29, width::u16, 2},
    {"remote_star_class", 31, width::u16, 2},
    {"unused", 33, width::u16, 2},
    {"nearstar_class", 35, width::u16, 2},
    {"nearstar_planet_count", 37, width::i16, 2},
    {"observer_x", 39, width::f32, 4},
    {"observer_y", 43, width::f32, 4},
    {"observer_z", 47, width::f32, 4},
    {"observer_pitch", 51, width::f32, 4},
    {"observer_yaw", 55, width::f32, 4},
    {"stardrifter_pitch", 59, width::f32, 4},
    {"remote_star_radius", 63, width::f32, 4},
    {"nearstar_radius", 67, width::f32, 4},
    {"stardrifter_x", 71, width::f64, 8},
    {"stardrifter_y", 79, width::f64, 8},
    {"stardrifter_z", 87, width::f64, 8},
    {"remote_target_x", 95, width::f64, 8},
    {"remote_target_y", 103, width::f64, 8},
    {"remote_target_z", 111, width::f64, 8},
    {"nearstar_x", 119, width::f64, 8},
    {"nearstar_y", 127, width::f64, 8},
    {"nearstar_z", 135, width::f64, 8},
    {"help_arrival_time", 143, width::f64, 8},
    {"approach_fix_distance", 151, width::f64, 8},
    {"approach_divisor_target", 159, width::f64, 8},
    {"approach_divisor", 167, width::f64, 8},
    {"approach_rate", 175, width::f64, 8},
    {"status_line_short", 183, width::text, 11},
    {"status_line_priority", 194, width::i16, 2},
    {"previous_menu", 196, width::u16, 2},
    {"vimana_fix_distance", 198, width::f64, 8},
    {"vimana_divisor_target", 206, width::f64, 8},
    {"vimana_divisor", 214, width::f64, 8},
    {"vimana_rate", 222, width::f64, 8},
    {"lithium_scoping", 230, width::u8, 1},
    {"auto_screen_sleep", 231, width::u8, 1},
    {"remote_target_reached", 232, width::u8, 1},
    {"lift_counter", 233, width::i16, 2},
    {"game_time", 235, width::f64, 8},
    {"data_window", 243, width::u8, 1},
    {"brightness", 244, width::u8, 1},
    {"goes_command_length", 245, width::i8, 1},
    {"goes_viewer_offset", 246, width::i32, 4},
    {"goes_command_line", 250, width::text, 120},
    {"speedup", 370, width::u8, 1},
    {"temperature_model", 371, width::u8, 1},
    {"nearstar_mass_cache", 372, width::f64, 8},
    {"nearstar_temperature_cache", 380, width::f64, 8},
    {"nearstar_luminosity_cache", 388, width::f64, 8},
    {"temperature_units", 396, width::u8, 1},
    {"flying_lander", 397, width::u8, 1},
    {"antialiasing", 398, width::u8, 1},
    {"centre_pointer", 399, width::u8, 1},
    {"x_axis_pointer", 400, width::u8, 1},
    {"y_axis_pointer", 401, width::u8, 1},
    {"z_axis_pointer", 402, width::u8, 1},
    {"spare_option", 403, width::u8, 1},
    {"invisible_stardrifter", 404, width::u8, 1},
    {"moving_sun", 405, width::u8, 1},
    {"snapshot_counter", 406, width::i32, 4},
    {"mouselook", 410, width::u8, 1},
    {"remote_cell_x", 411, width::i32, 4},
    {"remote_cell_y", 415, width::i32, 4},
    {"remote_cell_z", 419, width::i32, 4},
    {"nearstar_cell_x", 423, width::i32, 4},
    {"nearstar_cell_y", 427, width::i32, 4},
    {"nearstar_cell_z", 431, width::i32, 4},
    {"brackets_3d", 435, width::u8, 1},
};

// Each width's extremes, as bytes.
template <typename F>
std::vector<std::string> float_extremes()
{
    using limits = std::numeric_limits<F>;
    return {le_bytes(F{0}),          le_bytes(-F{0}),          le_bytes(limits::max()),
            le_bytes(-limits::max()), le_bytes(limits::denorm_min()), le_bytes(-limits::denorm_min()),
            le_bytes(limits::infinity()), le_bytes(-limits::infinity()), le_bytes(limits::quiet_NaN())};
}

std::vector<std::string> extremes(const saved_field_at& f)
{
    switch (f.type) {
    case width::u8: return {le_bytes(uint8_t{0}), le_bytes(uint8_t{2}), le_bytes(uint8_t{255})};
    case width::i8: return {le_bytes(int8_t{0}), le_bytes(int8_t{-1}), le_bytes(int8_t{127}), le_bytes(int8_t{-128})};
    case width::u16: return {le_bytes(uint16_t{0}), le_bytes(uint16_t{32768}), le_bytes(uint16_t{65535})};
    case width::i16:
        return {le_bytes(int16_t{0}), le_bytes(int16_t{-1}), le_bytes(int16_t{32767}), le_bytes(int16_t{-32768})};
    case width::i32:
        return {le_bytes(int32_t{0}), le_bytes(int32_t{-1}), le_bytes(std::numeric_limits<int32_t>::max()),
                le_bytes(std::numeric_limits<int32_t>::min())};
    case width::f32: return float_extremes<float>();
    case width::f64: return float_extremes<double>();
    case width::text: return {std::string(f.size, '\0'), std::string(f.size, '\xff'), std::string(f.size, 'A')};
    }
    return {};
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char pair[4];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        out += pair;
    }
    return out.size() > 24 ? out.substr(0, 24) + "..." : out;
}

struct loaded_state : space_fixture {
    // A ship beside the first planet of a star near the start, approaching
    // it, with that star as remote target and nearstar: most of the flight
    // runs in every frame.
    static std::string base_record()
    {
        prepare_space_frames();
        if (!pick_star_near_start())
            return "";
        generate_star_system(0);
        if (nearstar_body_count == 0)
            return "";
        body_position(0);
        put_ship(body_pos_x + 3 * body_radius[0], body_pos_y, body_pos_z);
        local_target = 0;
        fix_local_target();
        fine_approach = 1;
        remote_target_reached = 1;
        planet_finder = 1;
        // Saved at the clock's time: the catch-up drains nothing.
        update_game_time();
        std::string record(game_state_size, '\0');
        encode_game_state(reinterpret_cast<uint8_t*>(record.data()));
        return record;
    }
    static void put_ship(double x, double y, double z)
    {
        stardrifter_x = x;
        stardrifter_y = y;
        stardrifter_z = z;
    }

    // Loads the file as a start-up does, in a loop that is otherwise as
    // fresh; a report is answered with the key it waits for.
    void load(const std::string& record)
    {
        tree.write("data/Current.BIN", record);
        std::filesystem::remove(tree.path("ZEBdebug.log"));
        debug_log_reset();
        prepare_space_frames();
        headless_key(0, ' ');
        load_game_state();
    }
    bool reported() const { return tree.exists("ZEBdebug.log"); }
    // Saves, and loads what was saved as the next start does: no report,
    // and the ship where it was.
    void expect_save_loads_as_saved()
    {
        ASSERT_TRUE(save_game_state());
        const double x = stardrifter_x, y = stardrifter_y, z = stardrifter_z;
        load(tree.read("data/Current.BIN"));
        EXPECT_FALSE(reported()) << tree.read("ZEBdebug.log");
        EXPECT_EQ(stardrifter_x, x);
        EXPECT_EQ(stardrifter_y, y);
        EXPECT_EQ(stardrifter_z, z);
    }

    // The saved globals, the system and the flight are not left to later
    // tests.
    void TearDown() override
    {
        const std::string defaults = record_bytes(DEFAULT_RECORD_HEX);
        decode_game_state(reinterpret_cast<const uint8_t*>(defaults.data()));
        vimana_active = 0;
        local_vimana_state = 0;
        arrival_system_pending = 0;
        nearstar_planet_count = nearstar_body_count = 0;
    }
};

struct state_extremes : loaded_state, ::testing::WithParamInterface<saved_field_at> {};

TEST_P(state_extremes, any_value_loads_and_flies_and_saves_a_file_that_loads_cleanly)
{
    static const std::string base = base_record();
    ASSERT_EQ(base.size(), game_state_size);
    const saved_field_at& f = GetParam();
    for (const std::string& bytes : extremes(f)) {
        SCOPED_TRACE(hex(bytes));
        std::string record = base;
        put_le(record, f.offset, bytes);
        load(record);
        run(4);
        EXPECT_TRUE(std::isfinite(stardrifter_x) && std::isfinite(stardrifter_y) && std::isfinite(stardrifter_z))
            << stardrifter_x << " " << stardrifter_y << " " << stardrifter_z;

        ASSERT_TRUE(save_game_state());
        std::string saved = tree.read("data/Current.BIN");
        load(saved);
        EXPECT_FALSE(reported()) << tree.read("ZEBdebug.log");
    }
}

// A flight to the remote star stops at a distance that depends on the
// star's radius: with a radius of 0 or less it would never stop, and Esc is
// not taken while it runs.
TEST_F(loaded_state, a_flight_to_a_star_whose_saved_radius_is_not_a_radius_arrives)
{
    const std::string base = base_record();
    ASSERT_EQ(base.size(), game_state_size);
    for (float radius : {0.0f, -0.0f, -5.0f}) {
        SCOPED_TRACE(radius);
        std::string record = base;
        put_le(record, 63, radius);
        // 100000 from the star, no local target: a plain flight.
        double star_x, star_y, star_z;
        std::memcpy(&star_x, record.data() + 95, 8);
        std::memcpy(&star_y, record.data() + 103, 8);
        std::memcpy(&star_z, record.data() + 111, 8);
        put_le(record, 71, star_x);
        put_le(record, 79, star_y);
        put_le(record, 87, star_z - 100000);
        put_le(record, 11, int8_t{-1});
        put_le(record, 12, uint8_t{0});
        put_le(record, 232, uint8_t{0});
        // The drive's easing as a flight fixed there leaves it.
        put_le(record, 198, 100000.0);
        put_le(record, 206, 10.0);
        put_le(record, 214, 10.0);
        put_le(record, 194, int16_t{0});  // no message standing in the way
        load(record);
        ASSERT_TRUE(reported());
        // As the drive starts a flight.
        vimana_active = 1;
        remote_target_reached = 0;
        int frames = 0;
        while (vimana_active && frames < 3000) {
            run(1);
            ++frames;
        }
        EXPECT_EQ(vimana_active, 0) << frames;
        EXPECT_EQ(remote_target_reached, 1);
        EXPECT_STREQ(status_line_long, "CALIBRATED");
        // The stop of a star of the default radius 1000, with the radiation
        // limit forced: 44 000.
        const double dx = stardrifter_x - star_x, dy = stardrifter_y - star_y, dz = stardrifter_z - star_z;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_LT(d, 44000);
        EXPECT_GE(d, 0.9 * 44000);
        // And the player can leave.
        headless_key(0, KEY_ESC);
        EXPECT_EQ(run(1), space_frame_result::leave);
    }
}

// The edges of the accepted range. A star, and the remote target with it
// as after an arrival, as far out as the file may place one, on each axis
// and each side; the ship at the star, or on the edge on its way to a body.
// Every flight there starts from a file the game accepts, and what it saves
// after a few frames must load again as it was saved: the bodies beyond the
// star, which tracking, the approach and the hop follow, lie farther out
// than the star itself.
struct star_edge {
    const char* name;
    int axis;
    double value;
};
const star_edge STAR_EDGES[] = {
    {"x low", 0, -1e14}, {"x high", 0, 1e14}, {"y low", 1, -1e14},
    {"y high", 1, 1e14}, {"z low", 2, -1e14}, {"z high", 2, 1e14},
};

enum class edge_flight : uint8_t { tracking, approach, hop, remote_star, direct_target };
struct edge_flight_case {
    const char* name;
    edge_flight kind;
    uint8_t tracking_mode;
};
const edge_flight_case EDGE_FLIGHTS[] = {
    {"tracking mode 1", edge_flight::tracking, 1}, {"tracking mode 2", edge_flight::tracking, 2},
    {"tracking mode 3", edge_flight::tracking, 3}, {"tracking mode 4", edge_flight::tracking, 4},
    {"tracking mode 5", edge_flight::tracking, 5}, {"tracking mode 6", edge_flight::tracking, 6},
    {"fine approach", edge_flight::approach, 1},   {"hop", edge_flight::hop, 1},
    {"vimana to the star", edge_flight::remote_star, 1},
    {"aligning with a direct target", edge_flight::direct_target, 1},
};

double& ship_axis(int axis) { return axis == 0 ? stardrifter_x : axis == 1 ? stardrifter_y : stardrifter_z; }
double body_axis(int axis) { return axis == 0 ? body_pos_x : axis == 1 ? body_pos_y : body_pos_z; }

TEST_F(loaded_state, flights_at_the_edge_of_the_range_save_files_that_load_as_saved)
{
    const std::string base = base_record();
    ASSERT_EQ(base.size(), game_state_size);
    for (const star_edge& edge : STAR_EDGES) {
        const double side = edge.value < 0 ? -1 : 1;
        for (const edge_flight_case& flight : EDGE_FLIGHTS) {
            SCOPED_TRACE(std::string(edge.name) + ", " + flight.name);
            std::string record = base;
            // A star of the largest radius and a class with many planets:
            // the system reaches far.
            put_le(record, 35, uint16_t{4});
            put_le(record, 63, 1000.0f);
            put_le(record, 67, 1000.0f);
            double star[3];
            for (int i = 0; i < 3; ++i)
                std::memcpy(&star[i], record.data() + 119 + 8 * i, 8);
            star[edge.axis] = edge.value;
            for (int i = 0; i < 3; ++i) {
                put_le(record, 119 + 8 * static_cast<size_t>(i), star[i]);
                put_le(record, 95 + 8 * static_cast<size_t>(i), star[i]);
            }
            load(record);
            ASSERT_FALSE(reported()) << tree.read("ZEBdebug.log");
            ASSERT_GT(nearstar_body_count, 0);

            // The body farthest beyond the edge.
            int8_t body = 0;
            double farthest = -1e300;
            for (int8_t k = 0; k < nearstar_body_count; ++k) {
                body_position(k);
                if (side * body_axis(edge.axis) > farthest) {
                    farthest = side * body_axis(edge.axis);
                    body = k;
                }
            }
            ASSERT_GT(farthest - side * edge.value, 1);

            // The file a game in that flight saves: the ship at the star,
            // or on the edge on its way to the body.
            put_ship(star[0], star[1], star[2]);
            local_target = body;
            fine_approach = 0;
            local_target_reached = 0;
            remote_target_reached = 1;
            remote_target_kind = 1;
            drive_tracking_mode = flight.tracking_mode;
            switch (flight.kind) {
            case edge_flight::tracking: local_target_reached = 1; break;
            case edge_flight::approach:
            case edge_flight::hop:
                // On the edge, with the body straight out beyond it.
                body_position(body);
                put_ship(body_pos_x, body_pos_y, body_pos_z);
                ship_axis(edge.axis) = edge.value;
                fine_approach = 1;
                fix_local_target();
                break;
            case edge_flight::remote_star:
                local_target = -1;
                remote_target_reached = 0;
                ship_axis(edge.axis) -= side * 100000;
                // Fixed there; the drive itself would not take a target
                // this far, but the file may hold one.
                fix_remote_target();
                remote_target_kind = 1;
                break;
            case edge_flight::direct_target:
                local_target = -1;
                fix_remote_target();
                remote_target_kind = -1;
                break;
            }
            // Under way at full speed: the divisors at their floor.
            approach_divisor = vimana_divisor = 10;
            std::string start(game_state_size, '\0');
            encode_game_state(reinterpret_cast<uint8_t*>(start.data()));
            load(start);
            ASSERT_FALSE(reported()) << tree.read("ZEBdebug.log");
            // As the drive starts them.
            if (flight.kind == edge_flight::hop)
                local_vimana_state = 2;
            if (flight.kind == edge_flight::remote_star || flight.kind == edge_flight::direct_target)
                vimana_active = 1;
            run(4);
            // Following a body beyond the edge takes the ship past it.
            if (flight.kind == edge_flight::tracking || flight.kind == edge_flight::approach ||
                flight.kind == edge_flight::hop) {
                EXPECT_GT(side * ship_axis(edge.axis), side * edge.value);
            }

            expect_save_loads_as_saved();
        }
    }
}

// The ship itself as far out as the file may place it, on each axis and
// each side (2^47: past every star and every body), on its way to the
// planet: it loads, flies and saves a file that loads as it was saved.
TEST_F(loaded_state, a_ship_at_the_edge_of_its_range_loads_flies_and_saves_as_it_was)
{
    const std::string base = base_record();
    ASSERT_EQ(base.size(), game_state_size);
    const double edge = 140737488355328.0;
    for (int axis = 0; axis < 3; ++axis) {
        for (double value : {-edge, edge}) {
            SCOPED_TRACE(std::to_string(axis) + " " + std::to_string(value));
            std::string record = base;
            put_le(record, 71 + 8 * static_cast<size_t>(axis), value);
            load(record);
            ASSERT_FALSE(reported()) << tree.read("ZEBdebug.log");
            EXPECT_EQ(ship_axis(axis), value);
            run(4);
            expect_save_loads_as_saved();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(every_field, state_extremes, ::testing::ValuesIn(FIELDS),
                         [](const ::testing::TestParamInfo<saved_field_at>& info) { return info.param.name; });

} // namespace
