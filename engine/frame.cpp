#include "engine/frame.h"

#include <cfenv>
#include <cstring>

uint8_t* frame_buffer;
uint8_t* frame;
std::array<uint16_t, FRAME_HEIGHT> frame_row_offset;
uint16_t frame_dwords = FRAME_DWORDS_FULL;
uint8_t* frame_segment;

namespace {

inline uint8_t intensity(uint8_t b) { return b & 63; }

// One byte of blur_frame from the four column sums of its 4x4 block. The
// blur adds the four rows as 32-bit words, so each column sum carries
// into the next byte up; masking every byte with 0xFC and shifting the word
// right by 2 leaves each byte's top six bits in place, which are then added.
// Column sums stay below 1024 and carries below 4, so 16 bits hold it all.
inline uint16_t blur_byte(uint16_t c0, uint16_t c1, uint16_t c2, uint16_t c3)
{
    uint16_t t1 = static_cast<uint16_t>(c1 + (c0 >> 8));
    uint16_t t2 = static_cast<uint16_t>(c2 + (t1 >> 8));
    uint16_t t3 = static_cast<uint16_t>(c3 + (t2 >> 8));
    uint16_t bytes = static_cast<uint16_t>(((c0 & 0xFF) >> 2) + ((t1 & 0xFF) >> 2) + ((t2 & 0xFF) >> 2) +
                                           ((t3 & 0xFF) >> 2));
    return static_cast<uint16_t>(bytes >> 2);
}

inline uint16_t column_sum(const uint8_t* p)
{
    return static_cast<uint16_t>(p[-320] + p[0] + p[320] + p[640]);
}

} // namespace

void copy_frame(uint8_t* destination, const uint8_t* source)
{
    std::memmove(destination, source, 4u * frame_dwords);
}

void clear_frame(uint8_t* buffer, uint8_t colour) { std::memset(buffer, colour, 4u * frame_dwords); }

void tint_frame(uint8_t* buffer, uint8_t bank)
{
    uint32_t n = 4u * frame_dwords;
    for (uint32_t i = 0; i < n; ++i)
        buffer[i] = static_cast<uint8_t>((buffer[i] & 63) + bank);
}

// The blur runs on every frame and gains from wide registers where the
// processor has them. Clang 14 does not give the cloned function the name the
// other files call, so there it is built once.
#if defined(__GNUC__) && !defined(__clang__)
#define BLUR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BLUR_CLONES
#endif

BLUR_CLONES void blur_frame(uint8_t* buffer)
{
    int32_t count = 4 * static_cast<int32_t>(frame_dwords) - 1280;
    // The blur runs in place in ascending order, so a byte sees the new row
    // above it. Within one row's run of 320 bytes every read of the current
    // and lower rows is still old, and the row above is final: the column
    // sums of a run can be taken before any of its bytes is written. Only
    // the last three bytes of a run reach into the run's own first bytes
    // (through the row above the next row) and go one by one.
    uint16_t sums[323];
    for (int32_t start = 0; start < count; start += 320) {
        int32_t n = count - start < 320 ? count - start : 320;
        uint8_t* run = buffer + 320 + start;
        const uint8_t* above = run - 320;
        const uint8_t* below = run + 320;
        const uint8_t* below2 = run + 640;
        for (int32_t k = 0; k < n; ++k)
            sums[k] = static_cast<uint16_t>(above[k] + run[k] + below[k] + below2[k]);
        int32_t ahead = n - 3 > 0 ? n - 3 : 0;
        // Every byte these read is already in the sums.
        for (int32_t k = 0; k < ahead; ++k)
            run[k] = static_cast<uint8_t>(blur_byte(sums[k], sums[k + 1], sums[k + 2], sums[k + 3]));
        for (int32_t k = ahead; k < n; ++k) {
            uint8_t* q = run + k;
            run[k] = static_cast<uint8_t>(
                blur_byte(column_sum(q), column_sum(q + 1), column_sum(q + 2), column_sum(q + 3)));
        }
    }
}

void darken_frame(uint8_t* buffer, uint16_t start_paragraph, uint8_t amount)
{
    uint8_t* p = buffer + 16u * start_paragraph;
    int32_t n = 4 * static_cast<int32_t>(frame_dwords) - 320;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t v = p[i] & 63;
        p[i] = static_cast<uint8_t>(v > amount ? v - amount : 0);
    }
}

void smooth_shift_up(uint8_t* buffer, uint16_t start_paragraph)
{
    uint8_t* p = buffer + 16u * start_paragraph;
    int32_t n = 4 * static_cast<int32_t>(frame_dwords) - 320;
    // Every byte read lies at least a row ahead of the byte written, so the
    // work goes a row at a time through a scratch row.
    uint8_t out[320];
    for (int32_t start = 0; start < n; start += 320) {
        int32_t count = n - start < 320 ? n - start : 320;
        const uint8_t* below = p + start + 320;
        const uint8_t* below2 = p + start + 640;
        for (int32_t k = 0; k < count; ++k) {
            uint32_t sum = intensity(below[k]) + intensity(below[k + 1]) + intensity(below2[k]) +
                           intensity(below2[k + 1]);
            out[k] = static_cast<uint8_t>((below[k] & 0xC0) | (sum >> 2));
        }
        std::memcpy(p + start, out, static_cast<size_t>(count));
    }
}

void fill_rect(uint8_t* buffer, int16_t x, int16_t y, int16_t x2, int16_t y2, int16_t w, int16_t h,
               uint8_t colour)
{
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x2 >= 320) x2 = 319;
    if (y2 >= 200) y2 = 199;
    // Given edges are exclusive and override the sizes.
    int32_t width = x2 > 0 ? x2 - x : w;
    int32_t height = y2 > 0 ? y2 - y : h;
    if (x + width >= 320) width = 320 - x;
    if (y + height >= 200) height = 200 - y;
    if (width < 1 || height < 1)
        return;
    for (int32_t row = 0; row < height; ++row)
        std::memset(buffer + (y + row) * 320 + x, colour, static_cast<size_t>(width));
}

void blur_disc(uint8_t* buffer, int32_t cx, int32_t cy, int32_t r, uint8_t both_rows)
{
    // Sums and squares in 64 bits: a huge centre or radius must not overflow;
    // wherever the disc reaches the screen the result is the 32-bit one.
    int64_t x0 = cx, y0 = cy, radius = r;
    if (radius <= 0 || x0 - radius > 318 || y0 - radius > 198 || x0 + radius < 0 || y0 + radius < 0)
        return;
    int64_t top = y0 - radius < 0 ? 0 : y0 - radius, bottom = y0 + radius > 198 ? 198 : y0 + radius;
    int64_t left = x0 - radius < 0 ? 0 : x0 - radius, right = x0 + radius > 318 ? 318 : x0 + radius;
    int64_t r2 = radius * radius;
    for (int64_t y = top; y <= bottom; ++y) {
        int64_t dy = y - y0;
        for (int64_t x = left; x <= right; ++x) {
            int64_t dx = x - x0;
            if (dx * dx + dy * dy >= r2)
                continue;
            uint8_t* q = buffer + y * 320 + x;
            uint8_t m = static_cast<uint8_t>((intensity(q[0]) + intensity(q[1]) + intensity(q[320]) +
                                              intensity(q[321])) >> 2);
            q[0] = static_cast<uint8_t>((q[0] & 0xC0) | m);
            if (both_rows) {
                q[1] = static_cast<uint8_t>((q[1] & 0xC0) | m);
                q[320] = static_cast<uint8_t>((q[320] & 0xC0) | m);
                q[321] = static_cast<uint8_t>((q[321] & 0xC0) | m);
            }
        }
    }
}

void init_row_table()
{
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        frame_row_offset[y] = static_cast<uint16_t>(320 * y);
    // Invalid operations, divisions by zero and overflows yield NaNs and
    // infinities from here on instead of faults.
    std::feclearexcept(FE_ALL_EXCEPT);
    fedisableexcept(FE_ALL_EXCEPT);
}

void cache_frame_segment() { frame_segment = frame; }

void set_frame_buffer(uint8_t* buffer)
{
    frame_buffer = buffer;
    frame = buffer;
}
