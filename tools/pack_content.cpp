/*
 * Builds the support pack's content and checks it against the game's limits. Text descriptions of
 * polygon models and glyph art are parsed, sky-cell and globe-point lists and a BMP header are
 * generated, and each piece is checked against the loader, rasteriser and block sizes. Parsers,
 * generators and checks report by appending messages to a shared pack_problems list instead of
 * stopping, so one pass can report many faults. check_pack_sources runs every check over a
 * pack_sources. support_pack_bytes then copies the pieces into one zero-filled image at offsets
 * counted back from its end.
 */
#include "tools/pack_content.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/model_store.h"

namespace {

// The printf attribute lets the compiler check each call's arguments against its format string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 512-byte stack buffer; vsnprintf truncates anything longer, so a message is cut
// at 511 characters.
std::string format(const char* fmt, ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// Writes the low byte first, so 0x1234 becomes 0x34, 0x12.
void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Copies the float's in-memory bytes as they are, so the byte order is the host's.
void put_float(std::vector<uint8_t>& out, float v)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &v, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

// Geometry checks run in double precision on coordinates widened from the stored floats.
struct vec3 {
    double x, y, z;
};
vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(vec3 a) { return std::sqrt(dot(a, a)); }

// Vertex k of p, widened to doubles; k must be below 4.
vec3 vertex(const pack_polygon& p, int k) { return {p.x[k], p.y[k], p.z[k]}; }

// Message prefix that places a fault by model name, polygon index and the source line where the
// polygon began.
std::string where(const pack_model& model, size_t i)
{
    return format("%s polygon %zu (line %d)", model.name.c_str(), i, model.polygons[i].line);
}

} // namespace

// ---------------------------------------------------------------- models

pack_model parse_model_text(const std::string& text, const std::string& source, pack_problems& problems)
{
    // The text is line based: 'model <name>', 'unit <u>', 'poly <index> colour <value>' followed
    // by 'v x y z' lines, with '#' starting a comment anywhere on a line.
    pack_model model;
    // Every vertex read after a unit line is divided by it, so with unit 10 the vertex 'v 20 5 0'
    // is stored as 2, 0.5, 0.
    double unit = 1.0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Points at the polygon being filled. It is re-pointed at back() right after each push_back,
    // because push_back may move the elements.
    pack_polygon* current = nullptr;
    int vertices = 0;
    // Records the vertex count of the open polygon and reports a count other than 3 or 4 at the
    // line of its 'poly' word.
    auto close_polygon = [&]() {
        if (current) {
            if (vertices != 3 && vertices != 4)
                problems.push_back(format("%s:%d: polygon has %d vertices (3 or 4 allowed)", source.c_str(),
                                          current->line, vertices));
            // The count is stored even when wrong, so check_model_polygons reports the polygon
            // again and skips its geometry.
            current->count = static_cast<uint8_t>(vertices);
        }
    };
    while (std::getline(lines, line)) {
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "model") {
            words >> model.name;
        } else if (word == "unit") {
            // !(unit > 0) also catches NaN, which a plain unit <= 0 would let through.
            if (!(words >> unit) || !(unit > 0))
                problems.push_back(format("%s:%d: unit must be a positive number", source.c_str(), number));
        } else if (word == "poly") {
            // The previous polygon must be closed before a new one starts, or its vertex count
            // would be lost.
            close_polygon();
            size_t index = 0;
            std::string colour_word;
            int colour = -1;
            // After a malformed poly line, current is null, so the vertices that follow are
            // reported as outside a polygon instead of joining the last good polygon.
            if (!(words >> index >> colour_word >> colour) || colour_word != "colour") {
                problems.push_back(format("%s:%d: expected 'poly <index> colour <value>'", source.c_str(), number));
                current = nullptr;
                continue;
            }
            // An out-of-sequence index is reported, but the polygon is still appended at the end;
            // the index never chooses its position.
            if (index != model.polygons.size())
                problems.push_back(format("%s:%d: polygon %zu out of sequence (expected %zu)", source.c_str(),
                                          number, index, model.polygons.size()));
            // An out-of-range colour is reported and then narrowed to a byte anyway, so 300 is
            // stored as 44.
            if (colour < 0 || colour > 255)
                problems.push_back(format("%s:%d: colour %d is not a pixel byte", source.c_str(), number, colour));
            model.polygons.push_back({});
            current = &model.polygons.back();
            current->colour = static_cast<uint8_t>(colour);
            current->line = number;
            vertices = 0;
        } else if (word == "v") {
            double x, y, z;
            if (!current) {
                problems.push_back(format("%s:%d: vertex outside a polygon", source.c_str(), number));
                continue;
            }
            if (!(words >> x >> y >> z)) {
                problems.push_back(format("%s:%d: expected 'v x y z'", source.c_str(), number));
                continue;
            }
            // A fifth or later vertex is reported and dropped, which leaves vertices at 4.
            if (vertices >= 4) {
                problems.push_back(format("%s:%d: more than 4 vertices", source.c_str(), number));
                continue;
            }
            // Divides in double, then narrows to float, the precision the model file stores.
            current->x[vertices] = static_cast<float>(x / unit);
            current->y[vertices] = static_cast<float>(y / unit);
            current->z[vertices] = static_cast<float>(z / unit);
            ++vertices;
        } else {
            // An unknown word is reported and the rest of its line is ignored.
            problems.push_back(format("%s:%d: unknown word '%s'", source.c_str(), number, word.c_str()));
        }
    }
    close_polygon();
    // A model with no 'model' line takes its source name.
    if (model.name.empty())
        model.name = source;
    return model;
}

// Serialises as a 16-bit count, one count byte per polygon, then all x values, then all y, then
// all z (four floats per polygon each), then one colour byte per polygon. That is 2 + 50n bytes:
// 20 polygons give 1002 bytes.
std::vector<uint8_t> model_file_bytes(const pack_model& model)
{
    std::vector<uint8_t> out;
    const size_t n = model.polygons.size();
    // The count is narrowed to 16 bits.
    put16(out, static_cast<uint16_t>(n));
    for (const pack_polygon& p : model.polygons)
        out.push_back(p.count);
    for (const pack_polygon& p : model.polygons)
        for (int k = 0; k < 4; ++k)
            put_float(out, k < p.count ? p.x[k] : 0.0f);
    for (const pack_polygon& p : model.polygons)
        for (int k = 0; k < 4; ++k)
            put_float(out, k < p.count ? p.y[k] : 0.0f);
    for (const pack_polygon& p : model.polygons)
        for (int k = 0; k < 4; ++k)
            put_float(out, k < p.count ? p.z[k] : 0.0f);
    for (const pack_polygon& p : model.polygons)
        out.push_back(p.colour);
    return out;
}

// Copies the table into a function-local static on the first call; later calls return the same
// vector.
const std::vector<pose_list>& walker_pose_lists()
{
    static const std::vector<pose_list> lists(std::begin(WALKER_POSE_LISTS), std::end(WALKER_POSE_LISTS));
    return lists;
}

const std::vector<pose_pivot>& walker_pivots()
{
    static const std::vector<pose_pivot> pivots(std::begin(WALKER_PIVOTS), std::end(WALKER_PIVOTS));
    return pivots;
}

const std::vector<pose_list>& flier_pose_lists()
{
    static const std::vector<pose_list> lists(std::begin(FLIER_POSE_LISTS), std::end(FLIER_POSE_LISTS));
    return lists;
}

const std::vector<pose_pivot>& flier_pivots()
{
    static const std::vector<pose_pivot> pivots(std::begin(FLIER_PIVOTS), std::end(FLIER_PIVOTS));
    return pivots;
}

const std::vector<pose_list>& critter1_pose_lists()
{
    // critter1 is posed with the WALKER4 tables, not the walker's.
    static const std::vector<pose_list> lists(std::begin(WALKER4_POSE_LISTS), std::end(WALKER4_POSE_LISTS));
    return lists;
}

const std::vector<pose_pivot>& critter1_pivots()
{
    static const std::vector<pose_pivot> pivots(std::begin(WALKER4_PIVOTS), std::end(WALKER4_PIVOTS));
    return pivots;
}

// Checks each polygon in order. A wrong vertex count or a non-finite scaled coordinate skips the
// rest of that polygon's checks. The colour checks report without skipping. A degenerate polygon
// skips the planarity and convexity checks.
void check_model_polygons(const pack_model& model, colour_rule rule, model_load_scale scale,
                          pack_problems& problems)
{
    for (size_t i = 0; i < model.polygons.size(); ++i) {
        const pack_polygon& p = model.polygons[i];
        if (p.count != 3 && p.count != 4) {
            problems.push_back(where(model, i) + format(": %d vertices (3 or 4 allowed)", p.count));
            continue;
        }
        // The game multiplies in single precision as it loads.
        bool finite = true;
        // A coordinate that is finite as stored can still overflow to infinity once multiplied by
        // a large load scale, and that case is caught here.
        for (int k = 0; k < p.count; ++k)
            finite = finite && std::isfinite(p.x[k] * scale.x) && std::isfinite(p.y[k] * scale.y) &&
                     std::isfinite(p.z[k] * scale.z);
        if (!finite) {
            problems.push_back(where(model, i) + format(": a coordinate is not a finite number at the load scale "
                                                        "(%g, %g, %g)",
                                                        scale.x, scale.y, scale.z));
            continue;
        }
        // The subdivided style draws intensities c - 2 .. c + 1, which must
        // stay inside the bank; 255 is the rasteriser's edge marker.
        const int intensity = p.colour & 63;
        if (intensity < 2 || intensity > 62 || p.colour == 255)
            problems.push_back(where(model, i) + format(": colour %d has intensity %d (2..62 allowed)", p.colour,
                                                        intensity));
        // Under first_bank, only colours 0..63 pass, since the loader adds the bank itself.
        if (rule == colour_rule::first_bank && p.colour > 63)
            problems.push_back(where(model, i) +
                               format(": colour %d is outside the first bank (a bank is added on loading)",
                                      p.colour));
        // Planar and convex, with no degenerate corner: the rasteriser
        // fills between outline markers and the texture takes its plane
        // from the vertices.
        const vec3 normal = p.count == 3 ? cross(vertex(p, 1) - vertex(p, 0), vertex(p, 2) - vertex(p, 0))
                                         : cross(vertex(p, 2) - vertex(p, 0), vertex(p, 3) - vertex(p, 1));
        // The normal above is the cross of two edges for a triangle, and of the two diagonals for
        // a quad. Its length grows with the area. extent is the longest edge, found by walking the
        // outline.
        double extent = 0;
        for (int k = 0; k < p.count; ++k)
            extent = std::max(extent, length(vertex(p, (k + 1) % p.count) - vertex(p, k)));
        // The area threshold scales with extent squared so that it is relative to the polygon's
        // size; with a longest edge of 100 it is 1e-5.
        if (length(normal) <= 1e-9 * std::max(1.0, extent * extent)) {
            problems.push_back(where(model, i) + ": degenerate (no area)");
            continue;
        }
        const vec3 unit_normal = {normal.x / length(normal), normal.y / length(normal), normal.z / length(normal)};
        if (p.count == 4) {
            // The distance of vertex 3 from the plane through vertex 0. It may be up to 1e-3 of
            // the longest edge, and never less than 1e-3.
            const double off = std::fabs(dot(vertex(p, 3) - vertex(p, 0), unit_normal));
            if (off > 1e-3 * std::max(1.0, extent))
                problems.push_back(where(model, i) + format(": not planar (vertex 3 is %.4g off the plane)", off));
        }
        // For each corner, the turn from one edge to the next must point along the normal. A
        // straight or backward turn marks a collinear corner, a reflex corner or a crossed quad.
        // Only the first bad corner is reported.
        for (int k = 0; k < p.count; ++k) {
            const vec3 a = vertex(p, (k + 1) % p.count) - vertex(p, k);
            const vec3 b = vertex(p, (k + 2) % p.count) - vertex(p, (k + 1) % p.count);
            const double turn = dot(cross(a, b), unit_normal);
            if (turn <= 1e-9 * std::max(1.0, extent * extent)) {
                problems.push_back(where(model, i) + format(": not convex at vertex %d", (k + 1) % p.count));
                break;
            }
        }
    }
}

// Walks each pose list's selection up to its PV_SELECTION_END entry, using pose_polygon and
// pose_moves_vertex to read each entry. It reports polygons the model lacks and moved vertices
// beyond a polygon's count. Then it checks that each pivot names an existing polygon and vertex.
void check_pose_addresses(const pack_model& model, const std::vector<pose_list>& lists,
                          const std::vector<pose_pivot>& pivots, pack_problems& problems)
{
    const size_t n = model.polygons.size();
    for (const pose_list& list : lists)
        for (const uint16_t* entry = list.selection; pose_polygon(*entry) != PV_SELECTION_END; ++entry) {
            const uint16_t polygon = pose_polygon(*entry);
            // An out-of-range polygon is reported and its vertex bits are not examined, since that
            // would index past the polygons.
            if (polygon >= n) {
                problems.push_back(format("%s: %s moves polygon %u, which the model lacks", model.name.c_str(),
                                          list.name, polygon));
                continue;
            }
            // A vertex the polygon lacks is silently skipped by the pose,
            // which would leave that limb torn.
            for (int v = 0; v < 4; ++v)
                if (pose_moves_vertex(*entry, v) && v >= model.polygons[polygon].count)
                    problems.push_back(format("%s: %s moves vertex %d of polygon %u, which has %d vertices",
                                              model.name.c_str(), list.name, v, polygon,
                                              model.polygons[polygon].count));
        }
    // The || chain stops before indexing polygons when the pivot's polygon is out of range.
    for (const pose_pivot& pivot : pivots)
        if (pivot.polygon < 0 || static_cast<size_t>(pivot.polygon) >= n || pivot.vertex < 0 ||
            pivot.vertex >= model.polygons[static_cast<size_t>(pivot.polygon)].count)
            problems.push_back(format("%s: the pivot %d:%d does not exist", model.name.c_str(), pivot.polygon,
                                      pivot.vertex));
}

void check_walker(const pack_model& walker, pack_problems& problems)
{
    const size_t n = walker.polygons.size();
    // 2 + 50n is exactly the model_file_bytes size, so 30 polygons need 1502 bytes of the block.
    if (2 + 50 * n > WALKER_MODEL_SPAN)
        problems.push_back(format("walker: %zu polygons do not fit its %u-byte block", n, WALKER_MODEL_SPAN));
    check_model_polygons(walker, colour_rule::first_bank, WALKER_LOAD_SCALE, problems);
    check_pose_addresses(walker, walker_pose_lists(), walker_pivots(), problems);
}

void check_flier(const pack_model& flier, pack_problems& problems)
{
    // 20 polygons serialise to 1002 bytes.
    if (flier.polygons.size() != 20)
        problems.push_back(format("flier: %zu polygons (its block holds exactly 20)", flier.polygons.size()));
    check_model_polygons(flier, colour_rule::first_bank, FLIER_LOAD_SCALE, problems);
    check_pose_addresses(flier, flier_pose_lists(), flier_pivots(), problems);
}

void check_critter1(const pack_model& critter1, const pack_model& walker, pack_problems& problems)
{
    // Uses the same colour rule as the walker but its own load scale and pose tables.
    check_model_polygons(critter1, colour_rule::first_bank, CRITTER1_LOAD_SCALE, problems);
    check_pose_addresses(critter1, critter1_pose_lists(), critter1_pivots(), problems);
    // It is posed in the work slot, which is sized for the walker.
    if (critter1.polygons.size() > walker.polygons.size())
        problems.push_back(format("critter1: %zu polygons, more than the walker's %zu (the work slot's size)",
                                  critter1.polygons.size(), walker.polygons.size()));
}

namespace {

// Samples the polygon's surface: true when any sample lies strictly inside.
template <typename Inside>
bool polygon_enters(const pack_polygon& p, double scale, Inside inside)
{
    // Each triangle of the fan is sampled on a grid with steps of 1/24 of its edges, which gives
    // 325 points per triangle, its corners and edges included. A quad is tested as the triangles
    // 0-1-2 and 0-2-3.
    constexpr int STEPS = 24;
    auto point = [&](int k) { return vec3{p.x[k] * scale, p.y[k] * scale, p.z[k] * scale}; };
    // Fan of triangles from vertex 0.
    for (int t = 1; t + 1 < p.count; ++t) {
        const vec3 a = point(0), b = point(t), c = point(t + 1);
        for (int i = 0; i <= STEPS; ++i)
            for (int j = 0; i + j <= STEPS; ++j) {
                const double u = static_cast<double>(i) / STEPS, v = static_cast<double>(j) / STEPS;
                // q = a + u(b - a) + v(c - a). The bound i + j <= STEPS keeps u + v <= 1, so every
                // sample lies on the triangle.
                const vec3 q = {a.x + (b.x - a.x) * u + (c.x - a.x) * v, a.y + (b.y - a.y) * u + (c.y - a.y) * v,
                                a.z + (b.z - a.z) * u + (c.z - a.z) * v};
                if (inside(q))
                    return true;
            }
    }
    return false;
}

// An axis-aligned box whose interior must stay empty. The tests use strict inequalities, so a
// polygon lying on a face does not count as inside.
struct open_box {
    const char* what;
    vec3 low, high;
};

} // namespace

void check_hull(const pack_model& hull, pack_problems& problems)
{
    const size_t n = hull.polygons.size();
    if (2 + 50 * n > STARDRIFTER_MODEL_BYTES)
        problems.push_back(format("stardrifter: %zu polygons (its block holds 116)", n));
    // Unlike the animal models, the hull may use colours of any bank.
    check_model_polygons(hull, colour_rule::any_bank, HULL_LOAD_SCALE, problems);

    // The hull is drawn 15 times its size in the cabin; these spaces, in
    // cabin units, must stay open.
    const double scale = 15.0;
    // Box corners are in cabin units, and the hull's coordinates are multiplied by scale before
    // each test.
    const open_box boxes[] = {
        {"the cabin where the observer walks", {-3100, -480, -5800}, {3100, 520, -300}},
        {"the onboard display in front of the seat", {-2040, -250, -300}, {2040, 250, 200}},
        {"the console screens on the wall", {3100, -345, -3930}, {3539, 210, -1560}},
    };
    for (size_t i = 0; i < n; ++i) {
        const pack_polygon& p = hull.polygons[i];
        // Polygons with a wrong vertex count were already reported by check_model_polygons and
        // cannot be sampled.
        if (p.count != 3 && p.count != 4)
            continue;
        for (const open_box& box : boxes)
            if (polygon_enters(p, scale, [&](vec3 q) {
                    return q.x > box.low.x && q.x < box.high.x && q.y > box.low.y && q.y < box.high.y &&
                           q.z > box.low.z && q.z < box.high.z;
                }))
                problems.push_back(where(hull, i) + format(" intrudes into %s", box.what));
        // The lift shaft and the dome above it, the pod's way below it.
        if (polygon_enters(p, scale, [](vec3 q) {
                // A vertical cylinder of radius 1700 around the axis x 0, z -3100, spanning y
                // -1700 to 3000.
                const double r = std::hypot(q.x, q.z + 3100);
                return r < 1700 && q.y > -1700 && q.y < 3000;
            }))
            problems.push_back(where(hull, i) + " intrudes into the dome and the lift around x 0, z -3100");
    }
    // The rescue ship's four lights sit at its corners.
    float max_x = 0, min_z = 0, max_z = 0;
    // The extremes start at 0, so max_z never drops below 0 and min_z never rises above 0.
    for (const pack_polygon& p : hull.polygons)
        for (int k = 0; k < p.count; ++k) {
            max_x = std::max(max_x, std::fabs(p.x[k]));
            min_z = std::min(min_z, p.z[k]);
            max_z = std::max(max_z, p.z[k]);
        }
    // At scale 15 the hull must reach |x| 215, z 410 below 0 and z 0 in its own units, which is
    // 3225, -6150 and 0 in the cabin.
    if (max_x * scale < 3225 || min_z * scale > -6150 || max_z * scale < 0)
        problems.push_back("stardrifter: the hull does not reach the corner lights at x +-3225, z 0 and -6150");
}

void check_surface_budget(const pack_model& walker, const pack_model& flier, const pack_model& critter1,
                          pack_problems& problems)
{
    // Each polygon costs its model bytes plus its depth-sort bytes in the store.
    const uint32_t per = PV_MODEL_BYTES_PER_POLYGON + PV_SORT_BYTES_PER_POLYGON;
    // Walker, its work slot, flier and critter1, all with depth-sort tables.
    const uint32_t need = static_cast<uint32_t>(per * (2 * walker.polygons.size() + flier.polygons.size() +
                                                       critter1.polygons.size()));
    // The walker counts twice because its work slot holds a second copy of its size.
    if (need > PV_STORE_BYTES)
        problems.push_back(format("the animal models need %u bytes of the %u-byte model store", need,
                                  PV_STORE_BYTES));
}

// ---------------------------------------------------------------- font

font_masks_block parse_glyph_art(const std::string& text, pack_problems& problems)
{
    // Zero-initialised, so rows and glyphs that are never given stay dark.
    font_masks_block font{};
    std::array<bool, FONT_GLYPHS> seen{};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int glyph = -1;
    // Starting row at the row count makes art that comes before any glyph line report as outside a
    // glyph.
    int row = FONT_GLYPH_ROWS;
    while (std::getline(lines, line)) {
        ++number;
        // Only a '#' in the first column starts a comment here; elsewhere '#' is a lit pixel.
        if (line.empty() || line[0] == '#')
            continue;
        // rfind at position 0 tests whether the line starts with "glyph ".
        if (line.rfind("glyph ", 0) == 0) {
            // Reports an unfinished previous glyph before the new one starts.
            if (glyph >= 0 && row != FONT_GLYPH_ROWS)
                problems.push_back(format("glyphs:%d: glyph %d has %d rows (36 needed)", number, glyph + 32, row));
            int code = 0;
            if (std::sscanf(line.c_str(), "glyph %d", &code) != 1 || code < 32 || code >= 32 + FONT_GLYPHS) {
                problems.push_back(format("glyphs:%d: expected 'glyph <code 32..96>'", number));
                // glyph becomes -1, so the art rows after a bad header are reported instead of
                // landing in the previous glyph.
                glyph = -1;
                continue;
            }
            glyph = code - 32;
            // A repeated glyph is reported, and its new rows overwrite the earlier ones.
            if (seen[glyph])
                problems.push_back(format("glyphs:%d: glyph %d given twice", number, code));
            seen[glyph] = true;
            row = 0;
            continue;
        }
        if (glyph < 0 || row >= FONT_GLYPH_ROWS) {
            problems.push_back(format("glyphs:%d: art row outside a glyph", number));
            continue;
        }
        // A row of the wrong width is reported but still uses up a row, which stays dark.
        if (line.size() != GLYPH_ART_COLUMNS) {
            problems.push_back(format("glyphs:%d: art row of %zu columns (32 needed)", number, line.size()));
            ++row;
            continue;
        }
        uint32_t mask = 0;
        for (int i = 0; i < GLYPH_ART_COLUMNS; ++i) {
            if (line[i] == '#') {
                // Column 0 has no bit: it can never be lit.
                if (i == 0)
                    problems.push_back(format("glyphs:%d: column 0 cannot be lit", number));
                else
                    mask |= 1u << glyph_art_bit(i);
            } else if (line[i] != '.') {
                problems.push_back(format("glyphs:%d: '%c' is neither '#' nor '.'", number, line[i]));
            }
        }
        // Masks are stored glyph after glyph, FONT_GLYPH_ROWS rows each, one 32-bit mask per row.
        font[static_cast<size_t>(glyph * FONT_GLYPH_ROWS + row)] = mask;
        ++row;
    }
    if (glyph >= 0 && row != FONT_GLYPH_ROWS)
        problems.push_back(format("glyphs: glyph %d has %d rows (36 needed)", glyph + 32, row));
    for (int g = 0; g < FONT_GLYPHS; ++g)
        if (!seen[g])
            problems.push_back(format("glyphs: glyph %d is missing", g + 32));
    return font;
}

void check_font(const font_masks_block& font, pack_problems& problems)
{
    // The letter's face spans art columns 1.8..30.2 and rows 2..33, but each
    // pixel shows the texture one pixel to its right: the first pixel of a
    // row lands half a pixel to one and a half inside the face's left edge
    // (up to 5 columns of a letter seen small), and the last can land just
    // past its right edge. So columns 0..3 stay dark and 30, 31 may be lit;
    // rows outside the face are cut off.
    uint32_t border = 0;
    // Columns whose glyph_art_bit is 32 or more are left out, since a shift by 32 or more would be
    // undefined.
    for (int i : {0, 1, 2, 3})
        if (glyph_art_bit(i) < 32)
            border |= 1u << glyph_art_bit(i);
    border |= 1u;   // bit 0 wraps into the row above
    // At most one message per glyph, at its first faulty row.
    for (int g = 0; g < FONT_GLYPHS; ++g)
        for (int r = 0; r < FONT_GLYPH_ROWS; ++r) {
            const uint32_t mask = font[static_cast<size_t>(g * FONT_GLYPH_ROWS + r)];
            const bool edge_row = r < 2 || r >= FONT_GLYPH_ROWS - 2;
            // The top two and bottom two rows must be fully dark; other rows only need their
            // border bits dark.
            if ((edge_row && mask) || (mask & border)) {
                problems.push_back(format("font: glyph %d row %d is lit outside the letter's face", g + 32, r));
                break;
            }
        }
    // The loop starts at glyph 1, so glyph 32 may be blank.
    for (int g = 1; g < FONT_GLYPHS; ++g) {
        bool lit = false;
        for (int r = 0; r < FONT_GLYPH_ROWS; ++r)
            lit = lit || font[static_cast<size_t>(g * FONT_GLYPH_ROWS + r)];
        if (!lit)
            problems.push_back(format("font: glyph %d is empty", g + 32));
    }
}

// ---------------------------------------------------------------- sky cells

// The sky: 5 pixels per degree of azimuth, 4 pixels (cells overlapping by
// a row) per degree of elevation. At rest the surface's frame offset is
// -643, so an entry is the cell's intended top-left plus 643.
namespace {
// Cells sit 5 pixels apart across the row.
constexpr int SKY_COLUMNS = 64;            // x 0..315
// Rows sit 4 pixels apart, and each cell is 5 pixels tall.
constexpr int SKY_ROWS = 47;               // y 6..190
constexpr int SKY_TOP_ROW = 6;
constexpr int SKY_REST_OFFSET = 643;
// The list starts 14 sky rows below where the surface starts it, which
// puts the horizon (sky row 90) at the middle of the view when level.
constexpr uint32_t SKY_LEADING_ROWS = 14;
// Entries from 64000 to 65535 mean 'skip e - 64000 sky bytes', so one entry skips at most 1535
// bytes.
constexpr uint32_t SKY_SKIP_MOST = 65535 - 64000;
} // namespace

// Builds the list as a leading skip, then 47 rows of 64 cells, with a skip between rows. Each cell
// reads one sky byte, and a sky row is 360 bytes.
sky_cell_block make_sky_cell_list()
{
    sky_cell_block list;
    // 64000 is a zero-byte skip, so the unused tail of the block reads nothing.
    list.fill(64000);
    size_t at = 0;
    // Splits long skips into entries of at most 1535 bytes: 14 rows, 5040 bytes, become 1535,
    // 1535, 1535 and 435.
    auto skip = [&](uint32_t bytes) {
        while (bytes > 0) {
            const uint32_t step = std::min(bytes, SKY_SKIP_MOST);
            list[at++] = static_cast<uint16_t>(64000 + step);
            bytes -= step;
        }
    };
    skip(SKY_LEADING_ROWS * 360);
    for (int r = 0; r < SKY_ROWS; ++r) {
        // Row r lies at y 6 + 4r, so the last row, 46, lies at y 190.
        const int y = SKY_TOP_ROW + 4 * r;
        for (int c = 0; c < SKY_COLUMNS; ++c)
            list[at++] = static_cast<uint16_t>(y * 320 + 5 * c + SKY_REST_OFFSET);
        // Skips the rest of the 360-byte sky row; no skip follows the last row.
        if (r + 1 < SKY_ROWS)
            skip(360 - SKY_COLUMNS);
    }
    return list;
}

void check_sky_cell_list(const sky_cell_block& list, pack_problems& problems)
{
    // Every cell stays inside the frame for every frame offset, and the
    // reads stay inside the sky map from the farthest start.
    const int32_t lowest = -SKY_FRAME_OFFSET_LOWEST;
    // The upper bound leaves room for the 5 x 5 cell's reach of 4 rows and 4 columns past its
    // entry, at the highest frame offset.
    const int32_t highest = 64000 - 1 - (4 * 320 + 4) - SKY_FRAME_OFFSET_HIGHEST;
    uint32_t consumed = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const uint16_t e = list[i];
        if (e >= 64000) {
            // Skips advance the read position without drawing.
            consumed += e - 64000u;
            continue;
        }
        if (e < lowest || e > highest) {
            problems.push_back(format("sky cells: entry %zu (%u) can leave the frame (%d..%d allowed)", i, e, lowest,
                                      highest));
            // Stops at the first out-of-range entry, and the coverage check does not run.
            return;
        }
        ++consumed;
    }
    // The generated list reads 5040 + 47 * 64 + 46 * 296 = 21664 sky bytes.
    if (consumed > SKY_MAP_BYTES - SKY_SOURCE_START_HIGHEST)
        problems.push_back(format("sky cells: the list reads %u sky bytes (%u allowed)", consumed,
                                  SKY_MAP_BYTES - SKY_SOURCE_START_HIGHEST));
    // No holes: at rest the cells cover the view from row 10 to row 185 and
    // every column.
    std::vector<uint8_t> covered(64000, 0);
    // Each cell paints 5 x 5 pixels at rest; rows 4 apart overlap by one, and columns 5 apart meet
    // exactly.
    for (uint16_t e : list)
        if (e < 64000)
            for (int r = 0; r < 5; ++r)
                for (int k = 0; k < 5; ++k) {
                    const int at = e - SKY_REST_OFFSET + r * 320 + k;
                    if (at >= 0 && at < 64000)
                        covered[static_cast<size_t>(at)] = 1;
                }
    // Only the first hole is reported.
    for (int y = 10; y <= 185; ++y)
        for (int x = 0; x < 320; ++x)
            if (!covered[static_cast<size_t>(y * 320 + x)]) {
                problems.push_back(format("sky cells: a hole at x %d, y %d", x, y));
                return;
            }
}

// ---------------------------------------------------------------- globe points

// A globe's latitudes are map rows (row 60 the equator, 1.5 degrees a row,
// south downward); along each, the points run across the visible half from
// the right limb to the left. The globe's readers put its central meridian
// 10 map columns after the cursor position, so a point that consumes the
// map byte q (counted from the cursor start) lies at longitude 10 - q.
namespace {
// Horizontal radius of the globe in list units, before the display scale.
constexpr double GLOBE_RX = 108.0;    // inside the atmosphere rim at 110
constexpr double GLOBE_RY = 90.0;     // the rim's 0.833 aspect
constexpr int GLOBE_FIRST_ROW = 2;    // rows before it would read before the map at the lowest rotation
constexpr int GLOBE_LAST_ROW = 119;

// Points closer than spacing (in pixels at the largest scale) to the last
// kept one along a latitude are left out, and so are latitudes closer than
// row_spacing to the last kept one; a skip costs an entry of its own, so a
// lone skipped point is kept instead.
std::vector<std::array<int8_t, 2>> globe_entries(double spacing, double row_spacing)
{
    // Each entry is either a point (dy, dx) in pixels or a skip (100, n) that passes n map bytes,
    // 1 to 255. |dy| never exceeds 90, so a point's first byte is never 100.
    std::vector<std::array<int8_t, 2>> out;
    // Map bytes to pass before the next kept point; flush turns them into skip entries.
    uint32_t pending = 0;
    auto flush = [&]() {
        while (pending > 0) {
            const uint32_t step = std::min<uint32_t>(pending, 255);
            out.push_back({100, static_cast<int8_t>(static_cast<uint8_t>(step))});
            pending -= step;
        }
    };
    // Vertical offset of a map row: 0 at row 60, and 90 * sin(88.5 degrees) at row 119.
    auto row_dy = [](int row) { return GLOBE_RY * std::sin((row - 60) * 1.5 * M_PI / 180.0); };
    // List column i has longitude 10 - (i - 80): i 0 is 90 degrees, the right limb, and i 180 is
    // -90 degrees.
    constexpr int WIDTH = 181;   // list columns -80 .. 100
    uint32_t q = 0;
    double last_dy = -1e9;
    for (int row = GLOBE_FIRST_ROW; row <= GLOBE_LAST_ROW; ++row) {
        const double dy = row_dy(row);
        const double next_dy = row < GLOBE_LAST_ROW ? row_dy(row + 1) : 1e9;
        // A row is dropped when the next row would still be within row_spacing of the last kept
        // row, so dropping it leaves no gap. The equator is never dropped.
        if (std::fabs(next_dy - last_dy) * GLOBE_SCALE_HIGHEST <= row_spacing && row != 60)
            continue;
        last_dy = dy;
        const double latitude = (row - 60) * 1.5 * M_PI / 180.0;
        std::array<double, WIDTH> dx;
        for (int i = 0; i < WIDTH; ++i)
            dx[static_cast<size_t>(i)] = GLOBE_RX * std::cos(latitude) * std::sin((10 - (i - 80)) * M_PI / 180.0);
        std::array<bool, WIDTH> keep{};
        double last_dx = -1e9;
        // Same rule along the row: a point is dropped when its neighbour would still be close
        // enough to the last kept point, and the last column is always kept.
        for (int i = 0; i < WIDTH; ++i)
            if (i + 1 == WIDTH || std::fabs(dx[static_cast<size_t>(i + 1)] - last_dx) * GLOBE_SCALE_HIGHEST > spacing) {
                keep[static_cast<size_t>(i)] = true;
                last_dx = dx[static_cast<size_t>(i)];
            }
        // A lone dropped point between two kept ones is put back, since a skip entry would cost as
        // much as the point.
        for (int i = 1; i + 1 < WIDTH; ++i)
            if (!keep[static_cast<size_t>(i)] && keep[static_cast<size_t>(i - 1)] && keep[static_cast<size_t>(i + 1)])
                keep[static_cast<size_t>(i)] = true;
        // Map position of list column 0 in this row, 80 bytes before the row's cursor column, 360
        // bytes per map row.
        const uint32_t row_first = static_cast<uint32_t>(360 * row - 80);
        // From the end of one kept row, 360 * row + 101, to the next row's start, the gap is 179
        // bytes, plus 360 for each dropped row.
        pending += row_first - q;
        q = row_first;
        for (int i = 0; i < WIDTH; ++i, ++q) {
            if (!keep[static_cast<size_t>(i)]) {
                ++pending;
                continue;
            }
            // Pending skips must precede the point so the reader's map position matches the
            // point's byte.
            flush();
            out.push_back({static_cast<int8_t>(std::lround(dy)),
                           static_cast<int8_t>(std::lround(dx[static_cast<size_t>(i)]))});
        }
    }
    return out;
}
} // namespace

// Starts at 3 pixels and loosens both spacings by 0.02, regenerating the whole list each time,
// until it fits in GLOBE_POINT_ENTRIES.
globe_point_block make_globe_point_list()
{
    // The densest spacing whose list fits the block.
    double spacing = 3.0;
    std::vector<std::array<int8_t, 2>> entries = globe_entries(spacing, spacing);
    while (entries.size() > static_cast<size_t>(GLOBE_POINT_ENTRIES)) {
        spacing += 0.02;
        entries = globe_entries(spacing, spacing);
    }
    globe_point_block list;
    // (100, 0) is a zero-byte skip, so the padding after the list reads nothing.
    for (auto& e : list)
        e = {100, 0};
    std::copy(entries.begin(), entries.end(), list.begin());
    return list;
}

void check_globe_point_list(const globe_point_block& list, pack_problems& problems)
{
    uint32_t consumed = 0;
    // Map byte read by the first point; it stays UINT32_MAX if the list holds only skips.
    uint32_t first_read = UINT32_MAX;
    for (const auto& e : list) {
        if (e[0] == 100) {
            consumed += static_cast<uint8_t>(e[1]);
            continue;
        }
        if (first_read == UINT32_MAX)
            first_read = consumed;
        // The rim is an ellipse of 110 by 0.833 * 110, about 91.6, in list units.
        const double nx = e[1] / 110.0, ny = e[0] / (0.833 * 110.0);
        if (nx * nx + ny * ny > 1.0) {
            problems.push_back(format("globe points: (%d, %d) lies outside the globe's rim", e[0], e[1]));
            return;
        }
        ++consumed;
    }
    // The list's reads must still end inside the map when shifted by the highest rotation.
    if (consumed + GLOBE_ROTATION_HIGHEST > GLOBE_MAP_BYTES)
        problems.push_back(format("globe points: the list reads %u map bytes (%u allowed)", consumed,
                                  GLOBE_MAP_BYTES - GLOBE_ROTATION_HIGHEST));
    if (first_read == UINT32_MAX) {
        problems.push_back("globe points: the list holds no point");
        return;
    }
    if (first_read < GLOBE_ROTATION_LOWEST_MAGNITUDE)
        problems.push_back(format("globe points: the first point reads map byte %u, before the map at rotation -%u",
                                  first_read, GLOBE_ROTATION_LOWEST_MAGNITUDE));
    // No holes: at the largest scale with 4 x 4 dots the disc is covered.
    const double scale = GLOBE_SCALE_HIGHEST;
    const int size = 320, centre = 160;
    // A 320 x 320 canvas with the globe's centre at (160, 160), one 4 x 4 dot per point at the
    // largest scale.
    std::vector<uint8_t> covered(static_cast<size_t>(size * size), 0);
    for (const auto& e : list) {
        if (e[0] == 100)
            continue;
        const int y = centre + static_cast<int>(std::lround(e[0] * scale));
        const int x = centre + static_cast<int>(std::lround(e[1] * scale));
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                covered[static_cast<size_t>((y + r) * size + x + k)] = 1;
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Inside the disc, away from its ragged edge.
            const double nx = (x - centre - 1.5) / (GLOBE_RX * scale - 4);
            const double ny = (y - centre - 1.5) / (GLOBE_RY * scale - 4);
            if (nx * nx + ny * ny < 1.0 && !covered[static_cast<size_t>(y * size + x)]) {
                problems.push_back(format("globe points: a hole at (%d, %d) from the centre at scale 1.32",
                                          x - centre, y - centre));
                return;
            }
        }
}

// ---------------------------------------------------------------- BMP header

std::array<uint8_t, BMP_HEADER_BYTES> make_bmp_header()
{
    // A 14-byte file header and a 40-byte info header, then the 1024-byte palette of 256 entries,
    // so pixels start at 1078 and a 320 x 200 picture ends at 1078 + 64000 = 65078. All fields are
    // little-endian.
    std::array<uint8_t, BMP_HEADER_BYTES> h{};
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    h[0] = 'B';
    h[1] = 'M';
    put32(2, 65078);
    put32(10, 1078);
    put32(14, 40);
    put32(18, 320);
    put32(22, 200);
    // Planes and bits per pixel are 16-bit fields whose high bytes stay zero.
    h[26] = 1;
    h[28] = 8;
    put32(30, 0);
    // The image size stays 0 (allowed without compression), so the header
    // stays true when the stitcher widens the picture.
    put32(34, 0);
    put32(38, 2835);   // 72 dots per inch
    put32(42, 2835);
    // 256 palette colours are used, and 0 important colours means all of them are.
    put32(46, 256);
    put32(50, 0);
    return h;
}

void check_bmp_header(const std::array<uint8_t, BMP_HEADER_BYTES>& h, pack_problems& problems)
{
    // Reads a little-endian 32-bit field, taking the highest byte first and shifting it up.
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | h[at + static_cast<size_t>(i)];
        return v;
    };
    const struct {
        size_t at;
        uint32_t value;
        const char* what;
    } fields[] = {{2, 65078, "file size"},  {10, 1078, "pixel offset"}, {14, 40, "header size"},
                  {18, 320, "width"},       {22, 200, "height"},        {30, 0, "compression"},
                  {34, 0, "image size"},    {46, 256, "colours"}};
    if (h[0] != 'B' || h[1] != 'M')
        problems.push_back("bmp header: no BM signature");
    // Checks both bytes of each 16-bit field, not only the low one.
    if (h[26] != 1 || h[27] != 0 || h[28] != 8 || h[29] != 0)
        problems.push_back("bmp header: not one plane of 8 bits");
    // One message per mismatched field; the resolution fields are not checked.
    for (const auto& f : fields)
        if (get32(f.at) != f.value)
            problems.push_back(format("bmp header: %s is %u, not %u", f.what, get32(f.at), f.value));
}

// ---------------------------------------------------------------- files

pack_problems check_pack_sources(const pack_sources& s)
{
    // Messages come out in the order of these calls; critter1's check also needs the walker, to
    // compare sizes.
    pack_problems problems;
    check_font(s.font, problems);
    check_walker(s.walker, problems);
    check_flier(s.flier, problems);
    check_hull(s.hull, problems);
    check_critter1(s.critter1, s.walker, problems);
    check_surface_budget(s.walker, s.flier, s.critter1, problems);
    check_sky_cell_list(s.sky, problems);
    check_globe_point_list(s.globe, problems);
    check_bmp_header(s.bmp_header, problems);
    return problems;
}

std::vector<uint8_t> support_pack_bytes(const pack_sources& s)
{
    // place counts offsets back from the end of the pack, so the offsets are negative and the end
    // is SUPPORT_PACK_BYTES.
    std::vector<uint8_t> pack(SUPPORT_PACK_BYTES, 0);
    auto place = [&](int32_t offset, const uint8_t* data, size_t size) {
        std::memcpy(pack.data() + SUPPORT_PACK_BYTES + offset, data, size);
    };
    std::vector<uint8_t> font;
    // Each 32-bit row mask is written low byte first.
    for (uint32_t m : s.font)
        for (int i = 0; i < 4; ++i)
            font.push_back(static_cast<uint8_t>(m >> (8 * i)));
    place(FONT_MASKS_OFFSET, font.data(), font.size());
    const std::vector<uint8_t> walker = model_file_bytes(s.walker);
    // A walker larger than its span is cut to fit here; check_walker reports that case.
    place(WALKER_MODEL_OFFSET, walker.data(), std::min<size_t>(walker.size(), WALKER_MODEL_SPAN));
    const std::vector<uint8_t> flier = model_file_bytes(s.flier);
    place(FLIER_MODEL_OFFSET, flier.data(), std::min<size_t>(flier.size(), FLIER_MODEL_BYTES));
    const std::vector<uint8_t> hull = model_file_bytes(s.hull);
    place(STARDRIFTER_MODEL_OFFSET, hull.data(), std::min<size_t>(hull.size(), STARDRIFTER_MODEL_BYTES));
    place(BMP_HEADER_OFFSET, s.bmp_header.data(), s.bmp_header.size());
    std::vector<uint8_t> sky;
    // Sky entries are written as 16-bit little-endian values.
    for (uint16_t e : s.sky)
        put16(sky, e);
    place(SKY_CELL_LIST_OFFSET, sky.data(), sky.size());
    std::vector<uint8_t> globe;
    // Each globe entry is written as its dy byte, then its dx byte.
    for (const auto& e : s.globe) {
        globe.push_back(static_cast<uint8_t>(e[0]));
        globe.push_back(static_cast<uint8_t>(e[1]));
    }
    place(GLOBE_POINT_LIST_OFFSET, globe.data(), globe.size());
    return pack;
}

std::array<uint8_t, 10> empty_star_label_file()
{
    // Ten bytes, all zero except the first.
    std::array<uint8_t, 10> header{};
    header[0] = 1;   // version 1, no records
    return header;
}
