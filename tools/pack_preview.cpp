// Pictures of the data for a person to look at: the glyph sheet, each
// model from three sides and a globe drawn from the point list.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "tools/pack_content.h"

// Writes a bottom-up 8-bit BMP: a 54-byte header, a 256-entry palette of 4 bytes each, then the
// rows. Pixels are read top row first, width bytes a row, so the vector must hold at least width *
// height bytes. The result is false if the file cannot be opened or any write or the close fails.
bool write_preview_bmp(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Each BMP row is padded to a multiple of 4 bytes, so a width of 70 gives a stride of 72.
    const int stride = (width + 3) & ~3;
    // Pixel data starts after the header and the 256 * 4 palette bytes, at offset 1078.
    const uint32_t data = 54 + 1024;
    const uint32_t size = data + static_cast<uint32_t>(stride * height);
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(2, size);
    put32(10, data);
    // Fields 14 to 40 form the 40-byte info header; a positive height at 22 marks the rows as
    // stored bottom-up.
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    header[26] = 1;
    header[28] = 8;
    // Declares all 256 palette entries as used.
    put32(46, 256);
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    // Bank 0 grey, bank 1 blue, bank 2 green, bank 3 amber.
    for (int i = 0; i < 256; ++i) {
        // The low 6 bits give the brightness 3..255, and the top 2 bits pick the bank. For
        // example, i = 127 is bank 1 with v = 255, giving blue 255, green 191, red 85.
        const int v = (i & 63) * 4 + 3;
        const int bank = i >> 6;
        const uint8_t bgr[4] = {static_cast<uint8_t>(bank == 3 ? v / 4 : v),
                                static_cast<uint8_t>(bank == 1 ? v * 3 / 4 : bank == 3 ? v * 3 / 4 : v),
                                static_cast<uint8_t>(bank == 1 || bank == 2 ? v / 3 : v), 0};
        ok = ok && std::fwrite(bgr, 1, 4, file) == 4;
    }
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    // Rows go out last first because the header declares the image bottom-up.
    for (int y = height - 1; y >= 0; --y) {
        // The copy fills only width bytes, so the padding at the end of the row stays zero.
        std::copy_n(pixels.begin() + y * width, width, row.begin());
        ok = ok && std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    return std::fclose(file) == 0 && ok;
}

// Lays the glyphs out 13 to a row in 5 rows of cells, with a 2-pixel border in each cell. The
// background is palette index 8.
std::vector<uint8_t> glyph_sheet_pixels(const font_masks_block& font, int& width, int& height)
{
    // 13 glyphs a row, each texel 2 x 2 pixels, as the letter is seen.
    const int cell_w = 2 * GLYPH_ART_COLUMNS + 4, cell_h = 2 * FONT_GLYPH_ROWS + 4;
    width = 13 * cell_w;
    height = 5 * cell_h;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 8);
    for (int g = 0; g < FONT_GLYPHS; ++g) {
        const int ox = (g % 13) * cell_w + 2, oy = (g / 13) * cell_h + 2;
        for (int r = 0; r < FONT_GLYPH_ROWS; ++r)
            for (int i = 0; i < GLYPH_ART_COLUMNS; ++i) {
                // Column 0 maps to bit 32, which the bit < 32 test keeps unlit, since shifting a
                // 32-bit value by 32 is undefined. Column 31 maps to bit 1, so bit 0 is never
                // shown.
                const int bit = glyph_art_bit(i);
                const bool lit = bit < 32 && (font[static_cast<size_t>(g * FONT_GLYPH_ROWS + r)] >> bit & 1);
                const bool face = i >= 2 && i < 30 && r >= 2 && r < 34;
                // Lit texels are 63, the glyph face is 16 and anything outside the face is 4, all
                // in the grey bank.
                const uint8_t c = lit ? 63 : face ? 16 : 4;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        pixels[static_cast<size_t>((oy + 2 * r + dy) * width + ox + 2 * i + dx)] = c;
            }
    }
    return pixels;
}

namespace {

// A flat painter's fill of the model projected along one axis.
void draw_view(const pack_model& model, int axis_u, int axis_v, int axis_depth, bool flip_u, std::vector<uint8_t>& pixels,
               int width, int ox, int oy, int size)
{
    // Axis 0 is x, 1 is y and 2 is z.
    auto coord = [](const pack_polygon& p, int k, int axis) {
        return static_cast<double>(axis == 0 ? p.x[k] : axis == 1 ? p.y[k] : p.z[k]);
    };
    double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
    for (const pack_polygon& p : model.polygons)
        for (int k = 0; k < p.count; ++k)
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], coord(p, k, a ? axis_v : axis_u));
                hi[a] = std::max(hi[a], coord(p, k, a ? axis_v : axis_u));
            }
    // The larger of the two extents sets one scale for both axes, so the view keeps its
    // proportions. With no vertices, or all vertices on one point, nothing is drawn.
    const double span = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (!(span > 0))
        return;
    // Leaves 4 pixels of margin on each side. With size 256, the span maps onto 248 pixels centred
    // in the square.
    const double scale = (size - 8) / span, mid_u = (hi[0] + lo[0]) / 2, mid_v = (hi[1] + lo[1]) / 2;
    std::vector<size_t> order(model.polygons.size());
    std::iota(order.begin(), order.end(), 0);
    auto depth = [&](size_t i) {
        const pack_polygon& p = model.polygons[i];
        double d = 0;
        for (int k = 0; k < p.count; ++k)
            d += coord(p, k, axis_depth);
        // Depth is the mean vertex coordinate along the depth axis; a polygon with no vertices
        // counts as 0.
        return p.count ? d / p.count : 0.0;
    };
    // Farthest first; the viewer looks from the smallest depth.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth(a) > depth(b); });
    for (size_t i : order) {
        const pack_polygon& p = model.polygons[i];
        // Points and lines have no area to fill.
        if (p.count < 3)
            continue;
        double u[4], v[4];
        for (int k = 0; k < p.count; ++k) {
            u[k] = (flip_u ? -1 : 1) * (coord(p, k, axis_u) - mid_u) * scale + ox + size / 2.0;
            v[k] = (coord(p, k, axis_v) - mid_v) * scale + oy + size / 2.0;
        }
        // The bounding box is clamped to the view square; the +1 covers the truncation of the
        // upper edge.
        const int x0 = std::max(ox, static_cast<int>(*std::min_element(u, u + p.count)));
        const int x1 = std::min(ox + size - 1, static_cast<int>(*std::max_element(u, u + p.count)) + 1);
        const int y0 = std::max(oy, static_cast<int>(*std::min_element(v, v + p.count)));
        const int y1 = std::min(oy + size - 1, static_cast<int>(*std::max_element(v, v + p.count)) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int pos = 0, neg = 0;
                for (int k = 0; k < p.count; ++k) {
                    const int n = (k + 1) % p.count;
                    // Gives the side of edge k that the pixel centre lies on. The pixel is filled
                    // when no two edges disagree, which works for either winding but only for
                    // convex polygons.
                    const double c = (u[n] - u[k]) * (y + 0.5 - v[k]) - (v[n] - v[k]) * (x + 0.5 - u[k]);
                    pos += c > 0;
                    neg += c < 0;
                }
                if (pos == 0 || neg == 0)
                    pixels[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(p.colour & 63);
            }
        // Outlines so that the pieces show.
        for (int k = 0; k < p.count; ++k) {
            const int n = (k + 1) % p.count;
            // Each edge is sampled at 33 points, and only samples inside this view's square are
            // drawn.
            for (int s = 0; s <= 32; ++s) {
                const int x = static_cast<int>(u[k] + (u[n] - u[k]) * s / 32);
                const int y = static_cast<int>(v[k] + (v[n] - v[k]) * s / 32);
                if (x >= ox && x < ox + size && y >= oy && y < oy + size)
                    pixels[static_cast<size_t>(y * width + x)] = 2;
            }
        }
    }
}

} // namespace

// Puts three 256-pixel views side by side on background index 72, a dark blue in bank 1.
std::vector<uint8_t> model_views_pixels(const pack_model& model, int& width, int& height)
{
    const int size = 256;
    width = 3 * size;
    height = size;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 64 + 8);
    // From the left (-x), from above (-y), from behind (-z).
    draw_view(model, 2, 1, 0, true, pixels, width, 0, 0, size);
    draw_view(model, 0, 2, 1, false, pixels, width, size, 0, size);
    draw_view(model, 0, 1, 2, true, pixels, width, 2 * size, 0, size);
    return pixels;
}

// Reads the point list the same way the globe walk does. An entry whose first byte is 100 moves
// the map cursor on by its second byte. Any other entry is a y, x offset from the centre (158,
// 100), drawn as a 3 x 3 block of the map byte at the cursor, after which the cursor moves on one.
std::vector<uint8_t> globe_preview_pixels(const globe_point_block& list, int& width, int& height)
{
    // A test map: latitude bands, every 30th longitude dark, the prime
    // meridian bright, the northern half in another bank.
    std::vector<uint8_t> map(GLOBE_MAP_BYTES + 1024, 0);
    for (int row = 0; row < 180; ++row)
        for (int col = 0; col < 360; ++col) {
            // Bands alternate between 20 and 36 every 10 rows. The OR with 128 moves rows 0..59
            // into bank 2; for example, row 5, column 0 becomes 63 | 128 = 191.
            uint8_t c = static_cast<uint8_t>(20 + (row / 10) % 2 * 16);
            if (col % 30 == 0)
                c = 6;
            if (col == 0)
                c = 63;
            if (row < 60)
                c = static_cast<uint8_t>(c | 128);
            map[static_cast<size_t>(row * 360 + col)] = c;
        }
    width = 320;
    height = 200;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 64);
    const double scale = 0.99;
    size_t cursor = 0;
    for (const auto& e : list) {
        if (e[0] == 100) {
            // The skip count is taken as unsigned, so -1 skips 255 bytes.
            cursor += static_cast<uint8_t>(e[1]);
            continue;
        }
        const int y = 100 + static_cast<int>(std::lround(e[0] * scale));
        const int x = 158 + static_cast<int>(std::lround(e[1] * scale));
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                if (y + r < height && x + k < width)
                    pixels[static_cast<size_t>((y + r) * width + x + k)] = map[cursor];
        ++cursor;
    }
    return pixels;
}
