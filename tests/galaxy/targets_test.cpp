// Remote star properties, fixing targets and the imaginary-system notice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/random.h"
#include "galaxy/orbits.h"
#include "galaxy/targets.h"
#include "galaxy_state.h"

namespace {

// Each test begins from a freshly reset galaxy state, so globals written by one test cannot change
// the result of another.
class targets : public ::testing::Test {
  protected:
    void SetUp() override { reset_galaxy_state(); }
};

// Mirrors the library generator's step: multiply by a constant and add 1. The unsigned arithmetic
// wraps modulo 2^32.
uint32_t lcg_step(uint32_t s) { return s * 0x015A4E35u + 1u; }
// Takes bits 16 to 30 of the state, giving 0..32767. Scaling by n/32768 therefore yields 0..n-1.
int16_t lcg_value(uint32_t s) { return static_cast<int16_t>((s >> 16) & 0x7FFF); }

TEST_F(targets, remote_star_takes_class_radius_colour_and_spin_from_its_identity)
{
    const int32_t step = 100000;
    int spin_classes = 0, plain_classes = 0;
    // Scans 40 cells along x. Only cells where star_in_cell reports a star are checked, and the
    // star's coordinates are copied into the remote target first.
    for (int32_t X = 0; X < 40 * step; X += step) {
        if (!star_in_cell(X, 0, 0))
            continue;
        remote_target_x = found_star_x, remote_target_y = found_star_y, remote_target_z = found_star_z;
        derive_remote_star();
        // Second reading: seed, class, radius, spin in that order.
        long double id = (static_cast<long double>(found_star_x) / 100000 * found_star_y / 100000) *
                         found_star_z / 100000;
        // The product is truncated to an integer and narrowed to its low 16 bits, which become the
        // generator seed.
        uint32_t s = static_cast<uint16_t>(static_cast<int64_t>(std::trunc(id)));
        s = lcg_step(s);
        // The first draw picks the class 0..11. For example, a draw of 16384 gives 16384*12/32768
        // = 6.
        int cls = lcg_value(s) * 12 / 32768;
        ASSERT_EQ(remote_star_class, cls);
        const int base[] = {5000, 15000, 300, 20000, 15000, 1000, 3000, 2000, 4000, 1500, 30000, 250};
        const int spread[] = {2000, 10000, 200, 15000, 5000, 1000, 3000, 500, 5000, 10000, 1000, 10};
        s = lcg_step(s);
        // The integer sum is formed before scaling by 0.001. For example, class 0 with a draw of
        // 16384 gives 5000 + 16384*2000/32768 = 6000, which becomes a radius of 6.0, compared as
        // float.
        EXPECT_EQ(remote_star_radius, static_cast<float>((base[cls] + lcg_value(s) * spread[cls] / 32768) * 0.001));
        EXPECT_EQ(remote_star_rgb, star_rgb_by_class[cls]);
        // Only classes 11, 7 and 2 take a third draw, giving ranges of 30, 12 and 4. Their
        // variation lands in 1..range, so a nonzero value marks a spinning star.
        int spin_range = cls == 11 ? 30 : cls == 7 ? 12 : cls == 2 ? 4 : 0;
        if (spin_range) {
            s = lcg_step(s);
            EXPECT_EQ(remote_star_variation, lcg_value(s) * spin_range / 32768 + 1);
            ++spin_classes;
        } else {
            EXPECT_EQ(remote_star_variation, 0);
            ++plain_classes;
        }
        // Equality with the test's own state proves derive_remote_star made exactly these draws
        // and no others.
        EXPECT_EQ(library_random_state, s) << "two draws, three for spinning stars";
    }
    // Only plain classes are required to appear in the scan; the count of spinning ones is not
    // asserted.
    EXPECT_GT(plain_classes, 0);
}

TEST_F(targets, estimate_draws_the_planet_count_and_a_wobble)
{
    for (uint16_t cls : {uint16_t(0), uint16_t(4), uint16_t(6)}) {
        remote_star_class = cls;
        for (double x : {12345.0, -98765.0, 555.0}) {
            // The count draw gives 0..max planets for the class; a wobble of +0..1 and -0..1
            // follows. For example, a max of 5 and a draw of 16384 gives 16384*6/32768 = 3 before
            // the wobble.
            uint32_t s = star_system_seed(x, 2222, -3333);
            s = lcg_step(s);
            int n = lcg_value(s) * (max_planets_by_class[cls] + 1) / 32768;
            s = lcg_step(s);
            n += lcg_value(s) * 2 / 32768;
            s = lcg_step(s);
            n -= lcg_value(s) * 2 / 32768;
            // A negative sum is clamped to 0, which matters when the count draw is 0 and the
            // wobble subtracts 1.
            EXPECT_EQ(estimate_major_bodies(x, 2222, -3333), n < 0 ? 0 : n) << cls << ' ' << x;
        }
    }
    // A dead star has no planets; the wobble never takes the estimate below 0.
    remote_star_class = 6;
    for (double x = -50000; x < 50000; x += 777)
        ASSERT_GE(estimate_major_bodies(x, 1, 1), 0);
}

TEST_F(targets, estimate_starts_with_the_systems_own_planet_count)
{
    for (int32_t X = 0; X < 2000000; X += 100000) {
        if (!star_in_cell(X, 0, 100000))
            continue;
        remote_target_x = found_star_x, remote_target_y = found_star_y, remote_target_z = found_star_z;
        // Sets both the cell and the derived star before generate_star_system(0) builds the
        // system. The net wobble is -1..+1, hence the tolerance of 1.
        remote_cell_x = X, remote_cell_y = 0, remote_cell_z = 100000;
        derive_remote_star();
        int16_t estimate = estimate_major_bodies(remote_target_x, remote_target_y, remote_target_z);
        generate_star_system(0);
        EXPECT_LE(std::abs(estimate - nearstar_planet_count), 1);
    }
}

TEST_F(targets, fixing_a_remote_target_checks_the_navigable_range)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        const char* what;
        double x, y, z;
        int8_t kind;
        const char* status;
    } cases[] = {
        {"inside", 1000, 2000, 3000, 1, "TGT FIXED"},
        {"exactly at the edge", 2e9, 0, 0, 1, "TGT FIXED"},
        {"edge reached through the height", 0, -2e9 / 30, 0, 1, "TGT FIXED"},
        {"past the edge", 2e9 + 1, 0, 0, 0, "OUTOFRANGE"},
        {"disc plus height", 1.2e9, 0.9e9 / 30, 1.6e9, 0, "OUTOFRANGE"},
        {"not a number", nan, 0, 0, 0, "OUTOFRANGE"},
        {"infinite", 0, 0, std::numeric_limits<double>::infinity(), 0, "OUTOFRANGE"},
    };
    // Each case resets state and sets remote_target_reached to 1, so the test can see
    // fix_remote_target clear it whether the fix succeeds or fails.
    for (const auto& c : cases) {
        reset_galaxy_state();
        remote_target_x = c.x, remote_target_y = c.y, remote_target_z = c.z;
        remote_target_reached = 1;
        fix_remote_target();
        EXPECT_EQ(remote_target_kind, c.kind) << c.what;
        EXPECT_STREQ(status_line_long, c.status) << c.what;
        EXPECT_EQ(status_line_priority, 105) << c.what;
        EXPECT_EQ(remote_target_reached, 0) << c.what;
    }
    reset_galaxy_state();
    // Drifter at the origin and target at (300, 400, 0) form a 3-4-5 triangle, so the distance is
    // 500. Both divisors become the distance times 1000, i.e. 500000, with a rate of 0.01.
    stardrifter_x = 0, stardrifter_y = 0, stardrifter_z = 0;
    remote_target_x = 300, remote_target_y = 400, remote_target_z = 0;
    fix_remote_target();
    EXPECT_EQ(vimana_fix_distance, 500);
    EXPECT_EQ(vimana_divisor_target, 500000);
    EXPECT_EQ(vimana_divisor, 500000);
    EXPECT_EQ(vimana_rate, 0.01);
}

TEST_F(targets, typed_coordinates_snap_to_a_star_or_stay_a_point)
{
    // 500 from the star of cell (100000, 0, 0) at (150000, 70323, -15).
    remote_target_x = 150500, remote_target_y = 70323, remote_target_z = -15;
    // The typed point lies 500 from the star and snaps to it, so the star's x and its cell are
    // taken.
    retarget_remote_star();
    EXPECT_EQ(remote_target_kind, 1);
    EXPECT_EQ(remote_target_x, 150000);
    EXPECT_EQ(remote_cell_x, 100000);

    reset_galaxy_state();
    remote_target_x = 150600, remote_target_y = 70323, remote_target_z = -15;
    // At 600 from the star the point is not snapped. It stays a direct point of kind -1, and the
    // cell is left unknown.
    retarget_remote_star();
    EXPECT_EQ(remote_target_kind, -1) << "a direct parsis point";
    EXPECT_EQ(remote_target_x, 150600);
    EXPECT_EQ(remote_cell_x, CELL_UNKNOWN);

    reset_galaxy_state();
    remote_target_x = 150000, remote_target_y = 20070323, remote_target_z = -3540;
    // This typed position gives an unfixed target of kind 0, the x is kept as typed, and the
    // status shows STANDBY.
    retarget_remote_star();
    EXPECT_EQ(remote_target_kind, 0) << "an imaginary star is not fixed";
    EXPECT_EQ(remote_target_x, 150000);
    EXPECT_STREQ(status_line_long, "STANDBY");

    reset_galaxy_state();
    remote_target_x = std::nan(""), remote_target_y = 0, remote_target_z = 0;
    // A NaN coordinate is refused with OUTOFRANGE rather than being searched for a star.
    retarget_remote_star();
    EXPECT_EQ(remote_target_kind, 0) << "a typed NaN is refused";
    EXPECT_STREQ(status_line_long, "OUTOFRANGE");
}

TEST_F(targets, fixing_a_local_target_measures_the_approach)
{
    // Per the comment above, the single planet orbits at radius 100 and sits at z = 100. The
    // drifter at z = 400 is therefore 300 away, giving a divisor of 300000.
    nearstar_x = 1000, nearstar_y = 0, nearstar_z = 0;
    nearstar_planet_count = nearstar_body_count = 1;
    body_parent[0] = -1;
    body_orbit_radius[0] = 100;
    body_orbit_tilt[0] = 0, body_orbit_angle[0] = 0, body_orbit_squash[0] = 1;
    nearstar_orbit_mass = 1;
    game_time = 0; // the planet sits at (1000, 0, 100)
    stardrifter_x = 1000, stardrifter_y = 0, stardrifter_z = 400;
    local_target = 0;
    fix_local_target();
    EXPECT_NEAR(approach_fix_distance, 300, 1e-9);
    EXPECT_NEAR(approach_divisor, 300000, 1e-6);
    EXPECT_EQ(approach_divisor_target, approach_divisor);
    EXPECT_EQ(approach_rate, 0.01);
    EXPECT_STREQ(status_line_long, "TGT FIXED");

    reset_galaxy_state();
    nearstar_body_count = 3;
    approach_fix_distance = 77;
    // The indices -1, 3 (equal to the body count), 100 and -128 all leave approach_fix_distance at
    // 77. Only 0..body_count-1 are measured.
    for (int8_t bad : {int8_t(-1), int8_t(3), int8_t(100), int8_t(-128)}) {
        local_target = bad;
        fix_local_target();
        EXPECT_EQ(approach_fix_distance, 77) << int(bad);
    }
}

TEST_F(targets, imaginary_notice_scrolls_one_character_every_five_frames)
{
    // The notice has 339 characters. Its first 21 are spaces, so the first window is blank and
    // "UH-OH!" scrolls in from the right.
    ASSERT_EQ(std::strlen(imaginary_notice), 339u);
    EXPECT_EQ(std::string(imaginary_notice, 21), std::string(21, ' '));
    EXPECT_EQ(std::string(imaginary_notice + 21, 6), "UH-OH!");

    // Nothing while the flag is clear.
    imaginary_system_ticker();
    EXPECT_STREQ(status_line_long, "STANDBY");

    set_imaginary_system();
    std::string notice = imaginary_notice;
    // Returns the 20-character slice starting at from, padded with spaces. Past the end the slice
    // is empty, giving a blank window.
    auto window = [&](int from) {
        std::string w = from < 339 ? notice.substr(from, 20) : "";
        return w + std::string(20 - w.size(), ' ');
    };
    // After set_imaginary_system, the first five ticks show window 0 at priority 202, and the
    // sixth shows window 1.
    imaginary_system_ticker();
    EXPECT_EQ(std::string(status_line_long), window(0)) << "first frame shows the start";
    EXPECT_EQ(status_line_priority, 202);
    for (int frame = 1; frame < 5; ++frame) {
        imaginary_system_ticker();
        EXPECT_EQ(std::string(status_line_long), window(0)) << frame;
    }
    imaginary_system_ticker();
    EXPECT_EQ(std::string(status_line_long), window(1));

    // Cleared: "OK, FIXED :)" once; a later episode goes on where it stopped.
    clear_imaginary_system();
    EXPECT_STREQ(status_line_long, "OK, FIXED :)");
    // Priority is zeroed before the second clear. If that clear had written a message, the later X
    // at priority 0 would not show.
    status_line_priority = 0;
    clear_imaginary_system();
    set_status_line("X", 0);
    EXPECT_STREQ(status_line_long, "X") << "a second clear shows nothing";
    // Five ticks after setting again show window 2. The position kept its value of 1 across the
    // clear and advanced once more.
    set_imaginary_system();
    for (int frame = 0; frame < 5; ++frame)
        imaginary_system_ticker();
    EXPECT_EQ(std::string(status_line_long), window(2));

    // Past the end the window is blank, then the notice starts over.
    imaginary_ticker_position = 330;
    // With the call counter preset to 4, one tick advances the position from 330 to 331.
    imaginary_ticker_calls = 4;
    imaginary_system_ticker();
    EXPECT_EQ(std::string(status_line_long), window(331));
    // Advancing past 339 wraps the position to 0.
    imaginary_ticker_position = 339;
    imaginary_ticker_calls = 4;
    imaginary_system_ticker();
    EXPECT_EQ(std::string(status_line_long), window(0)) << "passing 339 returns to 0";
}

} // namespace
