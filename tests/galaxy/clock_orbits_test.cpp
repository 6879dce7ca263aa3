// The game clock and the bodies on their orbits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "galaxy/star_system.h"
#include "galaxy_state.h"
#include "platform/headless.h"

namespace {

plat_clock_reading at(int16_t y, uint8_t mo, uint8_t d, uint8_t h, uint8_t mi, uint8_t s)
{
    return plat_clock_reading{y, mo, d, h, mi, s};
}

class game_clock : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_galaxy_state();
        clock_calls_this_second = 1;
        clock_calls_last_second = 1;
        clock_last_second = 0;
        game_time_fraction = 0;
        screen_hold = 12;
    }
};

TEST_F(game_clock, counts_seconds_since_1984)
{
    struct {
        plat_clock_reading clock;
        double seconds;
    } cases[] = {
        {at(1984, 1, 1, 0, 0, 0), 0},
        {at(1984, 1, 1, 0, 0, 1), 1},
        {at(1984, 3, 1, 0, 0, 0), 60 * 86400.0},        // 31 + 29 days
        {at(1985, 1, 1, 0, 0, 0), 366 * 86400.0},       // 1984 was a leap year
        {at(1985, 3, 1, 0, 0, 0), (366 + 59) * 86400.0},
        // 16 years with 4 leap days, then 31 + 28 days into February 29.
        {at(2000, 2, 29, 12, 0, 0), 5903 * 86400.0 + 43200},
        {at(2000, 3, 1, 0, 0, 0), 5904 * 86400.0},
        {at(2024, 12, 31, 23, 59, 59), 14975 * 86400.0 + 86399},
        {at(2025, 1, 1, 0, 0, 0), 14976 * 86400.0},
        // Past the 32-bit range of seconds (2052-01-19).
        {at(2060, 1, 1, 0, 0, 0), (76 * 365 + 19) * 86400.0},
        // Before 1984 the leap days count backwards (1980 was one).
        {at(1983, 12, 31, 23, 59, 59), -1},
        {at(1980, 1, 1, 0, 0, 0), -1461 * 86400.0},
    };
    for (const auto& c : cases) {
        headless_set_clock(c.clock);
        clock_last_second = -1; // every reading starts a new second
        update_game_time();
        EXPECT_EQ(game_time, c.seconds) << c.clock.year << '-' << int(c.clock.month) << '-' << int(c.clock.day);
    }
}

TEST_F(game_clock, epoc_counts_billions_of_seconds_from_6011)
{
    headless_set_clock(at(2026, 6, 1, 0, 0, 0));
    update_game_time();
    EXPECT_EQ(epoc, 6012); // 1.34e9 seconds
    headless_set_clock(at(1984, 1, 1, 0, 0, 0));
    update_game_time();
    EXPECT_EQ(epoc, 6011);
}

TEST_F(game_clock, sub_second_fraction_follows_the_previous_seconds_calls)
{
    const double base = 14976 * 86400.0;
    headless_set_clock(at(2025, 1, 1, 0, 0, 5));
    update_game_time(); // a new second: no fraction
    EXPECT_EQ(game_time, base + 5);
    EXPECT_EQ(screen_hold, 11);
    // The first second is measured against a count of 1: it runs ahead.
    update_game_time();
    EXPECT_EQ(game_time, base + 5 + 1);
    update_game_time();
    EXPECT_EQ(game_time, base + 5 + 2);
    EXPECT_EQ(game_time_fraction, 2);

    headless_set_clock(at(2025, 1, 1, 0, 0, 6));
    update_game_time(); // the previous second saw 3 calls
    EXPECT_EQ(game_time, base + 6);
    EXPECT_EQ(clock_calls_last_second, 3);
    EXPECT_EQ(game_time_fraction, 2) << "kept at a change of second";
    update_game_time();
    EXPECT_DOUBLE_EQ(game_time, base + 6 + 1.0 / 3);
    update_game_time();
    EXPECT_DOUBLE_EQ(game_time, base + 6 + 2.0 / 3);
    update_game_time();
    EXPECT_DOUBLE_EQ(game_time, base + 6 + 1.0);
    update_game_time();
    EXPECT_DOUBLE_EQ(game_time, base + 6 + 4.0 / 3) << "more calls than last second run past 1";
}

TEST_F(game_clock, screen_hold_is_lowered_once_per_second_down_to_nine)
{
    for (uint8_t s = 1; s <= 6; ++s) {
        headless_set_clock(at(2025, 1, 1, 0, 0, s));
        update_game_time();
        update_game_time();
    }
    EXPECT_EQ(screen_hold, 9);
}

TEST_F(game_clock, crossing_midnight_moves_on_by_one_second)
{
    headless_set_clock(at(2024, 12, 31, 23, 59, 59));
    update_game_time();
    double before = game_time;
    headless_set_clock(at(2025, 1, 1, 0, 0, 0));
    update_game_time();
    EXPECT_EQ(game_time - before, 1);
}

TEST_F(game_clock, a_clock_set_back_is_followed_without_harm)
{
    headless_set_clock(at(2025, 1, 1, 0, 0, 30));
    update_game_time();
    headless_set_clock(at(2024, 1, 1, 0, 0, 30));
    update_game_time(); // the same clock second: a fraction is added
    headless_set_clock(at(2024, 1, 1, 0, 0, 29));
    update_game_time();
    EXPECT_EQ(game_time, 14610 * 86400.0 + 29); // 2024-01-01 is day 14610
    EXPECT_GT(clock_calls_last_second, 0);
}

TEST_F(game_clock, the_call_count_holds_at_its_top_instead_of_turning_negative)
{
    headless_set_clock(at(2025, 1, 1, 0, 0, 7));
    update_game_time();
    clock_calls_this_second = INT16_MAX;
    clock_calls_last_second = 100;
    update_game_time();
    update_game_time();
    EXPECT_EQ(clock_calls_this_second, INT16_MAX);
    EXPECT_GT(game_time_fraction, 0);
}

TEST_F(game_clock, a_month_the_clock_cannot_hold_never_reads_past_the_table)
{
    headless_set_clock(at(2025, 13, 1, 0, 0, 0));
    clock_last_second = -1;
    update_game_time();
    EXPECT_EQ(game_time, clock_seconds_since_1984(2025, 12, 1, 0, 0, 0));
    headless_set_clock(at(2025, 0, 1, 0, 0, 0));
    clock_last_second = -1;
    update_game_time();
    EXPECT_EQ(game_time, clock_seconds_since_1984(2025, 1, 1, 0, 0, 0));
}

// A star at (1000, 2000, 3000) with one planet of orbit radius 100 that
// turns at 1 degree per second (mass 10000), and one moon.
class orbits : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_galaxy_state();
        nearstar_x = 1000, nearstar_y = 2000, nearstar_z = 3000;
        nearstar_orbit_mass = 10000;
        nearstar_planet_count = 1;
        nearstar_body_count = 2;
        body_parent[0] = -1;
        body_type[0] = 4;
        body_orbit_radius[0] = 100;
        body_orbit_tilt[0] = 0, body_orbit_angle[0] = 0, body_orbit_squash[0] = 1;
        body_radius[0] = 10;
        body_parent[1] = 0;
        body_type[1] = 1;
        body_orbit_radius[1] = 20;
        body_orbit_tilt[1] = 0, body_orbit_angle[1] = 0, body_orbit_squash[1] = 1;
    }
};

TEST_F(orbits, a_planet_moves_along_its_circle_with_game_time)
{
    struct {
        double time, tilt, angle, squash;
        double x, y, z; // offset from the star
    } cases[] = {
        {0, 0, 0, 1, 0, 0, 100},
        {90, 0, 0, 1, -100, 0, 0},                  // a quarter turn
        {180, 0, 0, 1, 0, 0, -100},
        {0, 0, 0, 0.5, 0, 0, 50},                   // squashed depth axis
        {0, 0, 0, -1, 0, 0, -100},                  // mirrored
        {0, 0, std::numbers::pi / 2, 1, 100, 0, 0}, // turned about the vertical
        {90, 0, std::numbers::pi / 2, 1, 0, 0, 100},
        {90, 30, 0, 1, -100 * std::sqrt(3) / 2, 50, 0}, // tilted 30 degrees
    };
    for (const auto& c : cases) {
        game_time = c.time;
        body_orbit_tilt[0] = c.tilt, body_orbit_angle[0] = c.angle, body_orbit_squash[0] = c.squash;
        body_position(0);
        EXPECT_NEAR(body_pos_x, 1000 + c.x, 1e-9) << c.time << ' ' << c.tilt << ' ' << c.angle;
        EXPECT_NEAR(body_pos_y, 2000 + c.y, 1e-9) << c.time << ' ' << c.tilt << ' ' << c.angle;
        EXPECT_NEAR(body_pos_z, 3000 + c.z, 1e-9) << c.time << ' ' << c.tilt << ' ' << c.angle;
    }
    EXPECT_FLOAT_EQ(orbital_period(0), 360);
}

TEST_F(orbits, a_moon_goes_round_its_planet_at_the_planets_own_mass)
{
    // Mass of a planet of radius 10: 4/3 pi 1000 * 4.4e-5 = 0.18431; over
    // an orbit of 20: w = sqrt(0.18431 / 400) = 0.021466 degrees per second.
    double w = std::sqrt(4.1887902047863905 * 1000 * 4.4e-5 / 400);
    game_time = 90; // the planet has gone a quarter turn
    body_position(1);
    double g = 90 * w * std::numbers::pi / 180;
    EXPECT_NEAR(body_pos_x, 1000 - 100 - std::sin(g) * 20, 1e-9);
    EXPECT_NEAR(body_pos_y, 2000, 1e-9) << "no tilt: the planet's height";
    EXPECT_NEAR(body_pos_z, 3000 + std::cos(g) * 20, 1e-9);
    EXPECT_NEAR(orbital_period(1), 360 / w, 1e-2);
}

TEST_F(orbits, a_body_position_at_a_pinned_game_time)
{
    // 2025-01-01: 1293926400 seconds; the planet has gone 1293926400
    // degrees round, 1293926400 mod 360 = 0: it is back at its start.
    game_time = 1293926400.0;
    body_position(0);
    EXPECT_NEAR(body_pos_x, 1000, 1e-4);
    EXPECT_NEAR(body_pos_z, 3100, 1e-4);
}

TEST_F(orbits, bearing_points_along_the_horizontal_plane)
{
    body_pos_x = 50, body_pos_z = 60;
    EXPECT_EQ(bearing_to_point(60, 60), 0);
    EXPECT_EQ(bearing_to_point(50, 70), 90);
    EXPECT_EQ(bearing_to_point(40, 60), 180);
    EXPECT_EQ(bearing_to_point(50, 50), 270);
    EXPECT_EQ(bearing_to_point(50 + 10, 60 + 10), 45);
    EXPECT_EQ(bearing_to_point(50, 60), 0) << "from a point to itself";
}

TEST_F(orbits, light_comes_from_the_nearstar_or_the_companion_a_moon_circles)
{
    game_time = 0;
    body_position(1); // the moon sits at the star + (0, 0, 100 + 20)
    EXPECT_EQ(light_bearing(1), 270) << "toward the nearstar, straight back along -z";
    body_type[0] = PLANET_TYPE_COMPANION_STAR;
    body_orbit_angle[1] = std::numbers::pi / 2; // the moon now lies at +x of its star
    EXPECT_EQ(light_bearing(1), 180) << "toward its companion star, along -x";
}

TEST_F(orbits, indices_that_are_no_body_never_leave_the_tables)
{
    body_position(-1);
    EXPECT_EQ(body_pos_x, nearstar_x);
    body_position(MAX_BODIES);
    EXPECT_EQ(body_pos_z, nearstar_z);
    EXPECT_EQ(orbital_period(200), 0);
}

} // namespace
