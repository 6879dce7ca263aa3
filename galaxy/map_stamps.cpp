#include "galaxy/map_stamps.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/random.h"

namespace {

// Shapes turn in 4-degree steps (90 directions), swirls in 6-degree steps;
// the angle is a 32-bit float summed step by step, as it always was.
constexpr float STEP_4_DEGREES = static_cast<float>(4.0 * std::numbers::pi / 180.0);
constexpr float STEP_6_DEGREES = static_cast<float>(6.0 * std::numbers::pi / 180.0);
constexpr double FULL_TURN = 2.0 * std::numbers::pi;
constexpr double DEGREES_TO_RADIANS = std::numbers::pi / 180.0;

inline bool in_map(int64_t i) { return i >= 0 && i < MAP_CELLS; }

inline uint8_t map_read(const uint8_t* map, int64_t i) { return in_map(i) ? map[i] : 0; }

// The map index of the shape point at radius r and angle a around (cx, cy),
// each coordinate truncated toward zero.
inline int64_t shape_point(int32_t r, float a, int32_t cx, int32_t cy)
{
    int64_t x = trunc_i64(r * std::cos(static_cast<double>(a)) + cx);
    int64_t y = trunc_i64(r * std::sin(static_cast<double>(a)) + cy);
    return y * MAP_WIDTH + x;
}

inline void map_subtract_floor(int64_t index, int32_t d)
{
    if (!in_map(index))
        return;
    int32_t v = planet_map[index] - d;
    planet_map[index] = static_cast<uint8_t>(v < 0 ? 0 : v);
}

inline void map_store(int64_t index, uint8_t v)
{
    if (in_map(index))
        planet_map[index] = v;
}

// The 4x4 smoother's arithmetic: the four column sums (each the sum of four
// rows) stacked as one 32-bit word, carries and all, as the four-byte
// additions produced them; the low two bits of every byte masked off, the
// word shifted, its bytes added in 8 bits.
inline uint8_t smooth_word(uint32_t s)
{
    s = (s & 0xFCFCFCFCu) >> 2;
    // Each byte is at most 63 now, so the pairwise sums never carry into
    // the byte above: the low byte ends as the 8-bit sum of all four.
    s += s >> 8;
    s += s >> 16;
    return static_cast<uint8_t>((s & 0xFF) >> 2);
}

inline uint8_t smooth_byte(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3)
{
    return smooth_word(c0 + (c1 << 8) + (c2 << 16) + (c3 << 24));
}

// Rows -1..+2 of column i.
inline uint32_t column_sum(const uint8_t* map, int64_t i)
{
    if (i >= MAP_WIDTH && i + 2 * MAP_WIDTH < MAP_CELLS)
        return static_cast<uint32_t>(map[i - MAP_WIDTH]) + map[i] + map[i + MAP_WIDTH] + map[i + 2 * MAP_WIDTH];
    return static_cast<uint32_t>(map_read(map, i - MAP_WIDTH)) + map_read(map, i) +
           map_read(map, i + MAP_WIDTH) + map_read(map, i + 2 * MAP_WIDTH);
}

} // namespace

void map_smooth_4x4(uint8_t* map)
{
    // 4N - 1440 cells from index 360 (row 1): with N = 16200 rows 1..176.
    int64_t end = MAP_WIDTH + 4 * static_cast<int64_t>(frame_dwords) - 1440;
    if (end > MAP_CELLS)
        end = MAP_CELLS;
    // In place and in increasing order, so the row above is already
    // smoothed. Within one 360-cell run the row above is final and the
    // other rows still untouched, so the run's column sums can be taken
    // before any of its cells is written; only the last three cells reach
    // (through the row above the next run) into the run's own first cells.
    // Rows are worked in groups of 16 cells: 368 covers a row of 360 and
    // the three cells after it.
    constexpr int32_t GROUPED = 368;
    uint32_t sums[GROUPED + 3];
    uint8_t out[GROUPED];
    for (int64_t start = MAP_WIDTH; start < end; start += MAP_WIDTH) {
        int64_t n = end - start < MAP_WIDTH ? end - start : MAP_WIDTH;
        uint8_t* run = map + start;
        if (n == MAP_WIDTH && start + GROUPED + 3 + 2 * MAP_WIDTH <= MAP_CELLS) {
            // A whole row inside the map, in fixed-length loops over local
            // arrays that the compiler can run several cells at a time.
            const uint8_t* above = run - MAP_WIDTH;
            const uint8_t* below = run + MAP_WIDTH;
            const uint8_t* below2 = run + 2 * MAP_WIDTH;
            for (int32_t k = 0; k < GROUPED; ++k)
                sums[k] = static_cast<uint32_t>(above[k]) + run[k] + below[k] + below2[k];
            for (int32_t k = GROUPED; k < GROUPED + 3; ++k)
                sums[k] = column_sum(map, start + k);
            // Cells past the first 357 are not stored; the last three of
            // the row are redone below.
            for (int32_t k = 0; k < GROUPED; ++k)
                out[k] = smooth_byte(sums[k], sums[k + 1], sums[k + 2], sums[k + 3]);
            std::memcpy(run, out, MAP_WIDTH - 3);
        } else {
            for (int64_t k = 0; k < n; ++k)
                sums[k] = column_sum(map, start + k);
            for (int64_t k = 0; k + 3 < n; ++k)
                run[k] = smooth_byte(sums[k], sums[k + 1], sums[k + 2], sums[k + 3]);
        }
        // The last three cells read the first ones of this run through the
        // row above the next one: they go after those are written.
        for (int64_t k = n - 3 > 0 ? n - 3 : 0; k < n; ++k) {
            int64_t i = start + k;
            run[k] = smooth_byte(column_sum(map, i), column_sum(map, i + 1), column_sum(map, i + 2),
                                 column_sum(map, i + 3));
        }
    }
}

void map_smooth_2x2(uint8_t* map)
{
    // 4 (N - 80) cells from index 0; with N = 16200 the last row reads 40
    // cells beyond the map, which count as 0.
    int64_t end = 4 * (static_cast<int64_t>(frame_dwords) - 80);
    if (end > MAP_CELLS)
        end = MAP_CELLS;
    // Every cell read lies at or ahead of the cell written, so eight cells
    // can be done at once from the old values: the intensities (at most
    // 63) add up to at most 252 and never carry into the next byte.
    constexpr uint64_t LOW6 = 0x3F3F3F3F3F3F3F3Full;
    constexpr uint64_t BANKS = 0xC0C0C0C0C0C0C0C0ull;
    int64_t safe = MAP_CELLS - MAP_WIDTH - 8;
    int64_t fast_end = end < safe ? end : safe;
    int64_t i = 0;
    for (; i + 8 <= fast_end; i += 8) {
        uint64_t a, b, c, d;
        std::memcpy(&a, map + i, 8);
        std::memcpy(&b, map + i + 1, 8);
        std::memcpy(&c, map + i + MAP_WIDTH, 8);
        std::memcpy(&d, map + i + MAP_WIDTH + 1, 8);
        uint64_t sum = (a & LOW6) + (b & LOW6) + (c & LOW6) + (d & LOW6);
        uint64_t v = (a & BANKS) | ((sum >> 2) & LOW6);
        std::memcpy(map + i, &v, 8);
    }
    for (; i < end; ++i) {
        uint32_t sum = (map_read(map, i) & 63u) + (map_read(map, i + 1) & 63u) +
                       (map_read(map, i + MAP_WIDTH) & 63u) + (map_read(map, i + MAP_WIDTH + 1) & 63u);
        map[i] = static_cast<uint8_t>((map[i] & 0xC0) | (sum >> 2));
    }
}

void map_add_capped(int32_t index, int16_t v)
{
    if (!in_map(index))
        return;
    uint8_t sum = static_cast<uint8_t>(planet_map[index] + v);
    planet_map[index] = sum >= MAP_CELL_MAX ? MAP_CELL_MAX : sum;
}

namespace {

inline void map_add_capped_at(int64_t index, int16_t v)
{
    if (in_map(index))
        map_add_capped(static_cast<int32_t>(index), v);
}

} // namespace

void map_disc(int32_t cx, int32_t cy, int32_t radius, int16_t v)
{
    for (int32_t r = 1; r < radius; ++r)
        for (float a = 0; a < FULL_TURN; a += STEP_4_DEGREES)
            map_add_capped_at(shape_point(r, a, cx, cy), v);
}

void map_halo(int32_t cx, int32_t cy, int32_t radius, int16_t v)
{
    for (float a = 0; a < FULL_TURN; a += STEP_4_DEGREES) {
        int16_t w = v;
        for (int32_t r = radius / 2; r < radius; ++r) {
            map_add_capped_at(shape_point(r, a, cx, cy), w);
            w = static_cast<int16_t>(w > 0 ? w - 1 : 0);
        }
    }
}

void map_crater(int32_t cx, int32_t cy, int32_t radius, int16_t shift, int16_t halo_chance)
{
    for (float a = 0; a < FULL_TURN; a += STEP_4_DEGREES) {
        int64_t last = -1;
        for (int32_t r = 0; r < radius; ++r) {
            last = shape_point(r, a, cx, cy);
            map_subtract_floor(last, r >> (shift & 31));
        }
        if (radius > 0) {
            // The bright rim, and a dark cell right after it (in the next row
            // when the rim is at column 359).
            map_store(last, MAP_CELL_MAX);
            map_store(last + 1, 1);
        }
        if (halo_chance == 0)
            continue;
        int16_t ray = random_below(halo_chance);
        if (ray != 0)
            continue;
        int16_t length_factor = random_below(2);
        int32_t length = (length_factor + 2) * radius;
        if (cy - length > 0 && cy + length < MAP_HEIGHT - 1)
            for (int32_t r = radius + 1; r < length; ++r)
                map_add_capped_at(shape_point(r, a, cx, cy), static_cast<int16_t>(radius));
    }
}

void map_crater_field(int16_t n)
{
    int16_t shift = random_below(3);
    int16_t chance_draw = random_below(3);
    int16_t halo_chance = static_cast<int16_t>(chance_draw * 2);
    for (int16_t i = 0; i < n; ++i) {
        int16_t cx = random_below(360);
        int16_t size_draw = random_below(static_cast<int16_t>(n + 1 - i));
        int32_t radius = size_draw + 2;
        while (radius > 20)
            radius -= 10;
        int16_t row_draw = random_below(static_cast<int16_t>(178 - 2 * radius));
        int32_t cy = row_draw + radius;
        map_crater(cx, cy, radius, shift, halo_chance);
        if (radius > 15)
            map_smooth_2x2(planet_map);
    }
}

void map_darken_run(int32_t start, int32_t length, int16_t d)
{
    for (int64_t i = start; i < static_cast<int64_t>(start) + length; ++i)
        map_subtract_floor(i, d);
}

void map_sine_line(int32_t cy, int32_t amplitude, double frequency)
{
    // From x = 360 (column 0 of the next row) down to column 1.
    for (int32_t x = MAP_WIDTH; x >= 1; --x) {
        int64_t row = cy + round_i64(amplitude * std::sin(x * frequency));
        map_store(row * MAP_WIDTH + x, 0);
    }
}

void map_crease_walk(int32_t cx, int32_t cy, int32_t steps, int16_t turn_range, int16_t shift, int32_t height)
{
    int16_t heading = random_below(360);
    float a = static_cast<float>(heading * DEGREES_TO_RADIANS);
    float x = static_cast<float>(cx);
    float y = static_cast<float>(cy);
    for (int32_t step = 0; step <= steps; ++step) {
        int16_t turn_left = random_below(turn_range);
        int16_t turn_right = random_below(turn_range);
        a = static_cast<float>(a + (turn_left - turn_right) * DEGREES_TO_RADIANS);
        x = static_cast<float>(x + 2 * std::cos(static_cast<double>(a)));
        if (x > MAP_WIDTH - 1)
            x -= MAP_WIDTH;
        if (x < 0)
            x += MAP_WIDTH;
        y = static_cast<float>(y + 2 * std::sin(static_cast<double>(a)));
        if (y > static_cast<float>(height - 1))
            y = static_cast<float>(y - height);
        if (y < 0)
            y = static_cast<float>(y + height);
        // Row times 360 plus the column as a float, truncated once; the sum
        // is exact in double, as it was in the coprocessor's registers.
        int64_t index = trunc_i64(static_cast<double>(trunc_i64(y)) * MAP_WIDTH + static_cast<double>(x));
        if (in_map(index))
            planet_map[index] = static_cast<uint8_t>(planet_map[index] >> (shift & 7));
    }
}

void map_contrast(double a, double b, int32_t c)
{
    for (int32_t i = 0; i < MAP_CELLS; ++i) {
        double u = static_cast<double>(planet_map[i] - c);
        u = u > 0 ? u * a : u * b;
        u += c;
        if (u < 0)
            u = 0;
        if (u > 63)
            u = 63;
        planet_map[i] = trunc_to<uint8_t>(u);
    }
}

void map_band_noise(int16_t spread, int16_t threshold)
{
    for (int32_t i = 0; i < MAP_CELLS; ++i) {
        int32_t v = planet_map[i];
        bool affected = (threshold > 0 && v >= threshold) || (threshold < 0 && v <= -threshold);
        if (!affected)
            continue;
        int16_t up = random_below(spread);
        int16_t down = random_below(spread);
        v = v + up - down;
        planet_map[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 63 ? 63 : v);
    }
}

void map_invert()
{
    for (int32_t i = 0; i < MAP_CELLS; ++i)
        planet_map[i] = static_cast<uint8_t>(MAP_CELL_MAX - planet_map[i]);
}

void cloud_add_capped(uint16_t index, int16_t v)
{
    // Negative map indices arrive as large 16-bit values and land beyond
    // the layer (cloud cells up to 32767), where they are dropped.
    uint16_t c = static_cast<uint16_t>(index / 2);
    if (c >= CLOUD_CELLS)
        return;
    uint8_t* clouds = cloud_layer();
    uint8_t sum = static_cast<uint8_t>(clouds[c] + v);
    clouds[c] = sum >= CLOUD_CELL_MAX ? CLOUD_CELL_MAX : sum;
}

void cloud_disc(int32_t cx, int32_t cy, int32_t radius, int16_t v)
{
    for (int32_t r = 1; r < radius; ++r)
        for (float a = 0; a < FULL_TURN; a += STEP_4_DEGREES)
            cloud_add_capped(static_cast<uint16_t>(shape_point(r, a, cx, cy)), v);
}

void cloud_swirl(int32_t cx, int32_t cy, int32_t radius, int16_t period, float angle, int16_t v)
{
    // A period below 1 would never shrink the radius.
    if (period < 1)
        period = 1;
    int16_t counter = 0;
    while (radius > 0) {
        int64_t p = shape_point(radius, angle, cx, cy);
        cloud_add_capped(static_cast<uint16_t>(p), v);
        int16_t d1 = random_below(4);
        p += d1;
        cloud_add_capped(static_cast<uint16_t>(p), v);
        p += 359;
        cloud_add_capped(static_cast<uint16_t>(p), v);
        int16_t d2 = random_below(4);
        p -= d2;
        cloud_add_capped(static_cast<uint16_t>(p), v);
        p += 361;
        cloud_add_capped(static_cast<uint16_t>(p), v);
        int16_t d3 = random_below(4);
        p += d3;
        cloud_add_capped(static_cast<uint16_t>(p), v);
        counter = static_cast<int16_t>((counter + 1) % period);
        if (counter == 0)
            --radius;
        angle += STEP_6_DEGREES;
    }
}
