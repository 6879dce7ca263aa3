#include "surface/terrain_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "engine/numbers.h"
#include "engine/random.h"
#include "surface/area_maps.h"

namespace {

constexpr double PI = 3.14159265358979;

// Every shaped cell goes through here; values inside the 32-bit range (all
// that the shapes make) take the direct conversion, which truncates the same.
uint8_t low_byte_of_trunc(double v)
{
    if (v > -2147483648.0 && v < 2147483648.0)
        return static_cast<uint8_t>(static_cast<int32_t>(v));
    return trunc_to<uint8_t>(v);
}

// The cells of the square [c - r, c + r) that lie inside 0..side-1.
struct span {
    int32_t first, end;
};
span clipped_span(int32_t centre, int32_t r, int32_t side)
{
    return {std::max<int32_t>(centre - r, 0), std::min<int32_t>(centre + r, side)};
}

// A hill's or crater's profile depends on the cell only through its squared
// distance from the centre, so each distinct squared distance is worked out
// once per shape: the same doubles, in the same order, several times fewer
// sqrt, cos, sin and pow calls. A shape centred on a 200-wide or 256-wide
// map keeps its squared distances below 2 x 256^2.
constexpr int32_t PROFILE_SLOTS = 2 * 256 * 256 + 1;
struct profile_memo {
    double value[PROFILE_SLOTS];
    uint32_t stamp[PROFILE_SLOTS];
    uint32_t shape = 0;
};
profile_memo memo;

// Starts a new shape: every cached value becomes stale.
void begin_profile()
{
    if (++memo.shape == 0) {
        std::fill(std::begin(memo.stamp), std::end(memo.stamp), 0u);
        memo.shape = 1;
    }
}

// Shapes centred off the map can reach beyond the table; those cells are
// worked out directly.
template <typename F>
double profile_at(int64_t d2, F compute)
{
    if (d2 >= PROFILE_SLOTS)
        return compute();
    if (memo.stamp[d2] != memo.shape) {
        memo.value[d2] = compute();
        memo.stamp[d2] = memo.shape;
    }
    return memo.value[d2];
}

} // namespace

void add_hill(int16_t x, int16_t z, uint16_t radius, float height, float limit, uint8_t fold)
{
    uint8_t* h = heightmap();
    double k = radius / 1.5707963267949;
    span is = clipped_span(x, radius, HEIGHTMAP_SIDE);
    span js = clipped_span(z, radius, HEIGHTMAP_SIDE);
    // Beyond the radius d / k exceeds 1.5707963267949, itself above pi / 2,
    // by far more than rounding, so the cosine is negative there and the
    // corners of the square can be passed over without working it out.
    const int64_t outside = static_cast<int64_t>(radius) * radius;
    begin_profile();
    // Each cell is shaped once and reads only itself, so running along the
    // rows gives what running down the columns does.
    for (int32_t j = js.first; j < js.end; ++j) {
        for (int32_t i = is.first; i < is.end; ++i) {
            double di = i - x;
            double dj = j - z;
            int64_t d2 = static_cast<int64_t>(i - x) * (i - x) + static_cast<int64_t>(j - z) * (j - z);
            if (d2 > outside)
                continue;
            double b = profile_at(d2, [&] { return std::cos(std::sqrt(di * di + dj * dj) / k) * height; });
            if (b < 0)
                continue;
            uint8_t& cell = h[heightmap_index(i, j)];
            double v = cell + b;
            if (fold) {
                if (v > 127)
                    v = 254 - v;
            } else if (v > limit) {
                v = limit;
            }
            cell = low_byte_of_trunc(v);
        }
    }
}

void smooth_heightmap(int16_t passes)
{
    uint8_t* h = heightmap();
    // The last 202 cells have no full 2x2 block and keep their values.
    constexpr int32_t last = HEIGHTMAP_BYTES - HEIGHTMAP_SIDE - 3;
    for (int16_t p = 0; p < passes; ++p) {
        for (int32_t k = 0; k <= last; ++k) {
            h[k] = static_cast<uint8_t>((h[k] + h[k + 1] + h[k + HEIGHTMAP_SIDE] + h[k + HEIGHTMAP_SIDE + 1]) >> 2);
        }
    }
}

void make_base_heightmap(int16_t range, int16_t passes, int8_t offset)
{
    uint8_t* h = heightmap();
    for (int32_t k = 0; k < HEIGHTMAP_BYTES; ++k)
        h[k] = static_cast<uint8_t>(random_below(range));
    smooth_heightmap(passes);
    int32_t threshold = std::abs(static_cast<int32_t>(offset));
    for (int32_t k = 0; k < HEIGHTMAP_BYTES; ++k) {
        if (h[k] < threshold) {
            h[k] = 0;
        } else {
            int32_t v = (h[k] + offset) & 255;
            h[k] = static_cast<uint8_t>(std::min(v, 127));
        }
    }
}

void add_crater(uint8_t* map, int16_t x, int16_t z, int16_t radius, uint16_t ceiling, float depth, float power,
                int32_t side)
{
    int32_t r = std::abs(static_cast<int32_t>(radius));
    // Held in full: in single precision 20 x 0.35 rounds up to exactly 7 and
    // lifts the ring's crest texels by a whole step.
    double amp = radius * static_cast<double>(depth);
    span is = clipped_span(x, r, side);
    span js = clipped_span(z, r, side);
    begin_profile();
    for (int32_t i = is.first; i < is.end; ++i) {
        for (int32_t j = js.first; j < js.end; ++j) {
            double di = i - x;
            double dj = j - z;
            double d = std::sqrt(di * di + dj * dj);
            if (d > r)
                continue;
            int64_t d2 = static_cast<int64_t>(i - x) * (i - x) + static_cast<int64_t>(j - z) * (j - z);
            double b = profile_at(d2, [&] { return std::pow(std::sin(d / r * PI) * amp, static_cast<double>(power)); });
            uint8_t& cell = map[j * side + i];
            double v = cell + b;
            if (v < 0)
                v = 0;
            if (v > ceiling)
                v = ceiling;
            cell = low_byte_of_trunc(v);
        }
    }
}

void carve_random_walk(uint8_t* map, int16_t steps, int16_t dx, int16_t dz, int32_t side)
{
    int16_t px = random_below(static_cast<int16_t>(side));
    int16_t pz = random_below(static_cast<int16_t>(side));
    uint32_t cells = static_cast<uint32_t>(side) * static_cast<uint32_t>(side);
    for (int16_t s = 0; s < steps; ++s) {
        int16_t rx = random_below(3);
        px = static_cast<int16_t>(px + dx + rx);
        int16_t rz = random_below(3);
        pz = static_cast<int16_t>(pz + dz + rz);
        // Only the index wraps, at 16 bits: on the 256-wide texture a walk
        // leaving one edge goes on from the other.
        uint16_t idx = static_cast<uint16_t>(static_cast<uint32_t>(pz) * static_cast<uint32_t>(side) +
                                             static_cast<uint32_t>(px));
        if (idx != 0 && idx < cells)
            map[idx] = static_cast<uint8_t>(map[idx] >> 1);
    }
}

void cut_random_furrow(uint8_t* map, int16_t steps, int16_t dx, int16_t dz, int32_t side)
{
    int16_t px = random_below(static_cast<int16_t>(side));
    int16_t pz = random_below(static_cast<int16_t>(side));
    int16_t offset = static_cast<int16_t>(random_below(25) - 50);
    int16_t spread = static_cast<int16_t>(random_below(10) + 2);
    int32_t cells = side * side;
    for (int16_t s = 0; s < steps; ++s) {
        int16_t rx = random_below(3);
        px = static_cast<int16_t>(px + dx + rx);
        int16_t rz = random_below(3);
        pz = static_cast<int16_t>(pz + dz + rz);
        int16_t drift = random_below(spread);
        offset = static_cast<int16_t>(offset + drift - (spread >> 1));
        int32_t idx = static_cast<uint16_t>(static_cast<uint32_t>(pz) * static_cast<uint32_t>(side) +
                                            static_cast<uint32_t>(px));
        if (idx < 1 || idx > cells - 2)
            continue;
        uint8_t v = static_cast<uint8_t>(std::clamp(map[idx] + offset, 0, 127));
        map[idx] = v;
        if (idx > side)
            map[idx - side] = v;
        map[idx - 1] = v;
        if (idx < cells - side)
            map[idx + side] = v;
        map[idx + 1] = v;
    }
}

void draw_radial_rays(uint8_t* map, int16_t cx, int16_t cz, int16_t start, int16_t delta, int16_t rays,
                      int16_t max_len, int32_t side)
{
    if (rays <= 0)
        return;
    // The angle is a single-precision running sum, so the number of rays can
    // come out one more than asked for.
    float step = static_cast<float>(2 * PI / rays);
    for (float a = 0; a < 2 * PI; a += step) {
        int16_t pick = random_below(1000);
        double len = max_len * (pick / 1000.0);
        if (len < 1)
            continue;
        double inc = delta / len;
        double v = start;
        for (double t = len; t > 0; t -= 1) {
            int64_t px = trunc_i64(std::cos(static_cast<double>(a)) * t + cx);
            int64_t pz = trunc_i64(std::sin(static_cast<double>(a)) * t + cz);
            if (px > 0 && px < side && pz > 0 && pz < side)
                map[pz * side + px] = low_byte_of_trunc(v);
            v += inc;
        }
    }
}

int16_t average_height(int16_t x, int16_t z, int16_t r)
{
    int32_t sum = 0;
    int32_t count = 0;
    for (int32_t i = x - r; i < x + r; ++i) {
        for (int32_t j = z - r; j < z + r; ++j) {
            // A square reaching off the grid reads the border.
            sum += heightmap_byte_at(i, j);
            ++count;
        }
    }
    return static_cast<int16_t>(sum / (count + 1));
}
