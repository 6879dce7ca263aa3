/*
 * Keeps a shadow of the DAC palette as RGB triples of 6-bit components (0..63) and rewrites ranges
 * of it by scaling, tinting or blending, uploading after each change. palette_ramp only fills a
 * caller's table, which set_palette_range can then scale into the shadow. blend_palette_step is
 * meant to be called repeatedly, with its result fed back as the next weight until it returns -1.
 * no_draw_mode holds back the upload in set_palette_range only.
 */
#include "engine/palette.h"

#include <cstring>

#include "engine/numbers.h"
#include "platform/platform.h"

uint8_t palette_shadow[PALETTE_BYTES];
uint8_t no_draw_mode;

// Sixty-four grey entries: entry i is (i, i, i), from black up to 63.
const std::array<uint8_t, 192> grey_ramp = [] {
    std::array<uint8_t, 192> ramp{};
    for (int i = 0; i < 64; ++i)
        ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<uint8_t>(i);
    return ramp;
}();

// The DAC takes entries from index 0 on: the entries below the changed
// range are sent again too.
static void upload_shadow(uint16_t first, uint16_t count)
{
    // Example: first 16 and count 16 send entries 0..31, 96 bytes.
    plat_dac_upload(palette_shadow, 3 * (first + count));
}

void set_palette_range(const uint8_t* source, uint16_t first, uint16_t count, uint8_t red, uint8_t green,
                       uint8_t blue)
{
    // The source may be the shadow itself (the start-up reload).
    std::memmove(palette_shadow + 3 * first, source, 3u * count);
    // Each component becomes v * factor / 63, capped at 63: a factor of 63 leaves v unchanged, and
    // v = 40 with factor 32 gives 1280 / 63 = 20.
    const uint8_t factor[3] = {red, green, blue};
    for (uint32_t i = 0; i < 3u * count; ++i) {
        uint8_t& v = palette_shadow[3 * first + i];
        // 16-bit product, unsigned truncating division.
        uint16_t product = static_cast<uint16_t>(v * factor[i % 3]);
        uint16_t scaled = static_cast<uint16_t>(product / 63);
        v = static_cast<uint8_t>(scaled > 63 ? 63 : scaled);
    }
    // no_draw_mode holds back only the upload; the shadow is still updated.
    if (!no_draw_mode)
        upload_shadow(first, count);
}

void palette_ramp(uint8_t* target, uint16_t first, uint16_t count, float start_red, float start_green,
                  float start_blue, float end_red, float end_green, float end_blue)
{
    // Each entry steps by (end - start) / count, so the end colour itself is never written: 0 to
    // 64 over 4 entries gives 0, 16, 32, 48. With count 0 the loop writes nothing.
    float inv = 1.0f / static_cast<float>(count);
    float c[3] = {start_red, start_green, start_blue};
    const float d[3] = {(end_red - start_red) * inv, (end_green - start_green) * inv,
                        (end_blue - start_blue) * inv};
    for (uint32_t e = 0; e < count; ++e)
        for (int k = 0; k < 3; ++k) {
            uint8_t stored;
            // Negative values clamp to 0 and values of 64 or more to 63 before truncation.
            if (c[k] < 0)
                stored = 0;
            else if (c[k] >= 64)
                stored = 63;
            else
                stored = trunc_to<uint8_t>(c[k]);
            target[3 * (first + e) + k] = stored;
            c[k] += d[k];
        }
}

void set_palette_tinted(const uint8_t* source, uint16_t first, uint16_t count, uint8_t red, uint8_t green,
                        uint8_t blue, uint8_t brightness)
{
    // At full brightness the factors pass through unchanged.
    if (brightness == 63) {
        set_palette_range(source, first, count, red, green, blue);
        return;
    }
    auto scale = [brightness](uint8_t c) -> uint8_t {
        // Each factor is scaled by brightness / 63, truncated and capped at 127; brightness 0
        // turns the range black.
        double v = (static_cast<double>(c) / 63.0) * (static_cast<double>(brightness) / 63.0) * 63.0;
        int64_t t = trunc_i64(v);
        return static_cast<uint8_t>(t > 127 ? 127 : t);
    };
    set_palette_range(source, first, count, scale(red), scale(green), scale(blue));
}

int16_t blend_palette_step(const uint8_t* from, const uint8_t* to, uint16_t first, uint16_t count,
                           int16_t weight, int16_t brightness)
{
    // Weight runs 0..1024; once 1024 has been used, the returned next weight is -1, which ends the
    // blend.
    int16_t next = static_cast<int16_t>(weight + 1);
    if (next > 1024)
        next = -1;
    bool differed = false;
    for (uint32_t j = 0; j < 3u * count; ++j) {
        int32_t v;
        if (from[j] == to[j]) {
            v = from[j];
        } else {
            // Arithmetic shift of the weighted sum.
            v = (to[j] * weight + from[j] * (1024 - weight)) >> 10;
            differed = true;
        }
        // Brightness scales after the blend, with integer division.
        if (brightness != 63)
            v = v * brightness / 63;
        if (v > 63)
            v = 63;
        palette_shadow[3 * first + j] = static_cast<uint8_t>(v);
    }
    // When no component of from differs from to, nothing is uploaded and -1 ends the blend at
    // once.
    if (!differed)
        return -1;
    upload_shadow(first, count);
    return next;
}
