/*
 * Works out what a remote star shows from afar, guesses how many planets its system holds, and
 * fixes remote and local targets by resetting the flight distance, divisor and rate for each. Both
 * derive_remote_star and estimate_major_bodies reseed the library random generator, so their draws
 * can be repeated from the coordinates alone. estimate_major_bodies reads remote_star_class, so
 * derive_remote_star must run first for the same star. While the imaginary_system flag is up, the
 * ticker scrolls a 20-character window of the notice across the status line.
 */
#include "galaxy/targets.h"

#include <cmath>
#include <cstring>

#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "galaxy/orbits.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"



const std::array<const char*, STAR_CLASS_COUNT> star_class_text = {
    "medium size, yellow star, suitable for planets having indigenous lifeforms.",
    "very large, blue giant star, high energy radiations around.",
    "white dwarf star, possible harmful radiations.",
    "very large, ancient, red giant star.",
    "large and glowing, orange giant star, high nuclear mass.",
    "small, weak, cold, brown dwarf substellar object.",
    "large, very weak, very cold, gray giant dead star.",
    "very small, blue dwarf star, strong gravity well around.",
    "possible MULTIPLE system - planets spread over wide ranges.",
    "medium size, surrounded by gas clouds, young star.",
    "very large and ancient runaway star, unsuitable for planets.",
    "tiny pulsar object, unsafe, high radiation, strong gravity.",
};
// Radii are in thousandths: derive_remote_star adds a draw bounded by star_radius_spread and then
// scales by 0.001, so class 0 gives 5000 plus up to about 2000, roughly 5 to 7.
const std::array<int16_t, STAR_CLASS_COUNT> star_radius_base = {5000, 15000, 300,  20000, 15000, 1000,
                                                                3000, 2000,  4000, 1500,  30000, 250};
const std::array<int16_t, STAR_CLASS_COUNT> star_radius_spread = {2000, 10000, 200,  15000, 5000,  1000,
                                                                  3000, 500,   5000, 10000, 1000, 10};
const std::array<std::array<uint8_t, 3>, STAR_CLASS_COUNT> star_rgb_by_class = {{
    {63, 58, 40},
    {30, 50, 63},
    {63, 63, 63},
    {63, 30, 20},
    {63, 55, 32},
    {32, 16, 10},
    {32, 28, 24},
    {10, 20, 63},
    {63, 32, 16},
    {48, 32, 63},
    {40, 10, 10},
    {0, 63, 63},
}};
// estimate_major_bodies passes max plus one as the bound, so the maximum itself can be drawn.
const std::array<uint8_t, STAR_CLASS_COUNT> max_planets_by_class = {12, 18, 8, 15, 20, 3, 0, 1, 7, 20, 2, 5};

// Galaxy edge: sqrt(x^2 + z^2) + |30 y| beyond this cannot be flown to.
static constexpr double NAVIGABLE_LIMIT = 2e9;

void derive_remote_star()
{
    // The draw order below (class, then spread, then the spin step) is part of every star's
    // identity; reordering the draws changes every star.
    library_srand(static_cast<uint16_t>(trunc_i64(star_identity(remote_target_x, remote_target_y, remote_target_z))));
    int16_t star_class = random_below(STAR_CLASS_COUNT);
    remote_star_class = static_cast<uint16_t>(star_class);
    int16_t spread = random_below(star_radius_spread[star_class]);
    remote_star_radius = static_cast<float>((star_radius_base[star_class] + spread) * 0.001);
    remote_star_rgb = star_rgb_by_class[star_class];
    // Only the small, fast-spinning stars turn their globe by a fixed step.
    remote_star_variation = 0;
    // Adding 1 keeps the step off 0, which is the value that every other class keeps.
    if (star_class == 11) {
        int16_t step = random_below(30);
        remote_star_variation = static_cast<uint8_t>(step + 1);
    } else if (star_class == 7) {
        int16_t step = random_below(12);
        remote_star_variation = static_cast<uint8_t>(step + 1);
    } else if (star_class == 2) {
        int16_t step = random_below(4);
        remote_star_variation = static_cast<uint8_t>(step + 1);
    }
}

// For example, x = 12345 gives a = 2345. A negative coordinate can leave c negative, and the cast
// to uint16_t then wraps it to a value near 65536.
uint16_t star_system_seed(double x, double y, double z)
{
    // 32-bit products that wrap; the remainder keeps the dividend's sign.
    int32_t a = trunc_to<int32_t>(x) % 10000;
    int32_t b = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(trunc_to<int32_t>(y))) % 10000;
    int32_t c = static_cast<int32_t>(static_cast<uint32_t>(b) * static_cast<uint32_t>(trunc_to<int32_t>(z))) % 10000;
    return static_cast<uint16_t>(c);
}

int16_t estimate_major_bodies(double x, double y, double z)
{
    library_srand(star_system_seed(x, y, z));
    // The class may come from saved state, so it is clamped before it indexes the table. The two
    // coin flips below shift the count by -1, 0 or +1, and the result is floored at 0.
    int16_t planets = random_below(static_cast<int16_t>(max_planets_by_class[star_class_index(remote_star_class)] + 1));
    int16_t more = random_below(2);
    int16_t fewer = random_below(2);
    int16_t n = static_cast<int16_t>(planets + more - fewer);
    return n < 0 ? 0 : n;
}

double stardrifter_distance_to(double x, double y, double z)
{
    double dx = x - stardrifter_x, dy = y - stardrifter_y, dz = z - stardrifter_z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void fix_remote_target()
{
    set_status_line("TGT FIXED", 105);
    vimana_fix_distance = stardrifter_distance_to(remote_target_x, remote_target_y, remote_target_z);
    // The divisor and the rate start over from the new distance, and "reached" is cleared, so a
    // flight never resumes from an earlier target.
    vimana_divisor_target = vimana_divisor = 1000 * vimana_fix_distance;
    vimana_rate = 0.01;
    remote_target_reached = 0;
    // Height counts thirty times over. For example, x = 1e9, z = 0 and y = 4e7 give 1e9 + 1.2e9 =
    // 2.2e9, which is past the limit, so the kind becomes 0.
    double reach = std::sqrt(remote_target_x * remote_target_x + remote_target_z * remote_target_z) +
                   std::fabs(30 * remote_target_y);
    // Written so that a point that is not a number is out of range too.
    if (!(reach <= NAVIGABLE_LIMIT)) {
        set_status_line("OUTOFRANGE", 105);
        remote_target_kind = 0;
    } else {
        remote_target_kind = 1;
    }
}

void fix_local_target()
{
    // A body index that is not one of the system's (a stale or damaged saved
    // value) has no position to approach.
    if (local_target < 0 || local_target >= nearstar_body_count)
        return;
    set_status_line("TGT FIXED", 105);
    // body_position fills body_pos_x/y/z, which the distance on the next line reads.
    body_position(local_target);
    approach_fix_distance = stardrifter_distance_to(body_pos_x, body_pos_y, body_pos_z);
    approach_divisor_target = approach_divisor = 1000 * approach_fix_distance;
    approach_rate = 0.01;
}

void retarget_remote_star()
{
    double r = nearest_star_target(remote_target_x, remote_target_y, remote_target_z);
    // A non-negative result leaves the target as it stands. With -1 the point is fixed, and an
    // in-range fix is marked -1 rather than 1.
    if (r >= 0)
        return;
    if (r == -1) {
        fix_remote_target();
        if (remote_target_kind == 1)
            remote_target_kind = -1;
    }
    // -2: an imaginary star; the typed point stays, unresolved and unfixed.
}

uint8_t imaginary_system = 0;
const char imaginary_notice[IMAGINARY_NOTICE_LENGTH + 1] =
    "                     "
    "UH-OH! YOU'VE GOT THE R9A BUG OR ARE AT AN IMAGINARY SYSTEM. PLEASE RE-TARGET THIS SYSTEM AND THEN "
    "RE-VIMANA TO IT - THEN THIS MESSAGE SHOULD STOP. IF THAT DOESN'T WORK, THEN VIMANA TO ANOTHER SYSTEM - "
    "THIS ONE MAY BE 'IMAGINARY'!"
    "                       "
    "P.S. YOU APPEAR TO HAVE HAD TOO MUCH CATNIP!"
    "                     ";
// Starting the count at 5 and the position at -1 makes the first tick advance straight to position
// 0.
int32_t imaginary_ticker_calls = 5;
int32_t imaginary_ticker_position = -1;
char imaginary_ticker_window[21];

void set_imaginary_system() { imaginary_system = 1; }

void clear_imaginary_system()
{
    if (imaginary_system) {
        imaginary_system = 0;
        set_status_line("OK, FIXED :)", 202);
    }
}

void imaginary_system_ticker()
{
    if (!imaginary_system)
        return;
    // One character every five frames; a later episode goes on from where
    // the last one stopped.
    if (++imaginary_ticker_calls >= 5) {
        imaginary_ticker_calls = 0;
        // The position runs from 0 through the notice's length; at the length itself the window is
        // all blanks before the wrap.
        if (++imaginary_ticker_position > IMAGINARY_NOTICE_LENGTH)
            imaginary_ticker_position = 0;
    }
    for (int i = 0; i < 20; ++i) {
        int32_t at = imaginary_ticker_position + i;
        // Positions past the end read as blanks, so the tail of the window fills with spaces as
        // the notice scrolls off.
        imaginary_ticker_window[i] = at < IMAGINARY_NOTICE_LENGTH ? imaginary_notice[at] : ' ';
    }
    imaginary_ticker_window[20] = 0;
    set_status_line(imaginary_ticker_window, 202);
}
