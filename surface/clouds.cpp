#include "surface/clouds.h"

#include <cmath>

#include "engine/frame.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "flight/planets_view.h"
#include "galaxy/map_stamps.h"

namespace {

// The smoothers take their cell counts from frame_dwords; this many words
// cover the whole 64800-byte map.
class whole_sky_dwords {
public:
    whole_sky_dwords() : saved_(frame_dwords) { frame_dwords = FRAME_DWORDS_MAPS; }
    ~whole_sky_dwords() { frame_dwords = saved_; }
    whole_sky_dwords(const whole_sky_dwords&) = delete;
    whole_sky_dwords& operator=(const whole_sky_dwords&) = delete;

private:
    uint16_t saved_;
};

} // namespace

void make_cloud_noise()
{
    whole_sky_dwords dwords;
    uint8_t* sky = sky_map();
    uint16_t v = static_cast<uint16_t>(random_below(10000));
    for (uint32_t c = SKY_MAP_CELLS; c >= 1; --c) {
        v = static_cast<uint16_t>(v + c);
        // The square as a signed 16-bit multiply: the product's two halves
        // folded back into one word.
        int32_t p = static_cast<int32_t>(static_cast<int16_t>(v)) * static_cast<int16_t>(v);
        uint32_t bits = static_cast<uint32_t>(p);
        v = static_cast<uint16_t>((bits & 0xFFFFu) + (bits >> 16));
        sky[SKY_MAP_CELLS - c] = static_cast<uint8_t>(v & 63);
    }
    map_smooth_2x2(sky);
    int16_t smooth_more = random_below(2);
    if (smooth_more != 0)
        map_smooth_4x4(sky);
    int16_t blur = random_below(3);
    if (blur != 0)
        blur_frame(sky);
}

void add_cloud_blobs(uint16_t count, uint16_t passes)
{
    whole_sky_dwords dwords;
    uint8_t* sky = sky_map();
    int16_t n = random_below(static_cast<int16_t>(count + landing_map_value));
    for (int16_t k = 0; k < n; ++k) {
        int16_t lon = random_below(360);
        int16_t a = static_cast<int16_t>(random_below(25) + 5);
        int16_t row = static_cast<int16_t>(random_below(50) + 25 + a);
        for (int32_t dy = -a; dy < a; ++dy) {
            for (int32_t dx = -2 * a; dx < 2 * a; ++dx) {
                if (!(std::sqrt(0.2 * (dx * dx) + (dy * dy)) < a))
                    continue;
                // Addressed linearly: a blob past column 359 goes on in
                // the next row.
                uint16_t index = static_cast<uint16_t>((dx + lon) + (dy + row) * 360);
                if (index >= SKY_MAP_CELLS)
                    continue;
                double ex = a + dx, ey = a + dy;
                // Brightest toward the blob's corner at (-a, -a), which the
                // ellipse never reaches, so the root is never 0 here.
                double value = sky[index] + 64 * 1.4142 / std::sqrt(ex * ex + ey * ey);
                if (value > 63)
                    value = 63;
                sky[index] = trunc_to<uint8_t>(value);
            }
        }
    }
    for (uint16_t p = 0; p < passes; ++p)
        map_smooth_4x4(sky);
}
