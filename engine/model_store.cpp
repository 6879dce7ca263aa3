/*
 * Keeps up to sixteen polygon models packed back to back in pv_store_memory, each slot holding
 * byte offsets to its tables. pv_load reads a model's tables straight from a file handle into the
 * end of the used area, scales, offsets and recolours them and, on request, adds depth-sort
 * tables. pv_unload closes the gap a model leaves and shifts the offsets of every later slot.
 * pv_draw moves the camera by the draw position, orders polygons farthest first when sort tables
 * exist and hands each polygon to a rasteriser. A work slot from pv_make_work_slot is filled by
 * pv_copy and posed by pv_rotate, leaving the source model as it was.
 */
#include "engine/model_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/game_files.h"
#include "engine/lines.h"
#include "engine/polygon.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "engine/texture_mapper.h"

// start and size mark each model's byte range in the store; size 0 marks an empty slot, whatever
// its other fields hold.
std::array<pv_slot, PV_SLOTS> pv_slots;
// Bytes in use from the store's start; models sit below it with no gaps, and every new layout
// begins here.
uint32_t pv_used;

namespace {

bool slot_out_of_range(int16_t slot) { return slot < 0 || slot >= PV_SLOTS; }

bool slot_empty(int16_t slot) { return slot_out_of_range(slot) || pv_slots[slot].size == 0; }

// Reads through memcpy because table offsets need not be multiples of four: with n = 3 the x table
// starts 3 bytes after vertex_counts. The index counts floats, so vertex k of polygon i is 4 * i +
// k.
float get_float(uint32_t table, uint32_t index)
{
    float value;
    std::memcpy(&value, pv_store_memory + table + 4 * index, sizeof value);
    return value;
}

void put_float(uint32_t table, uint32_t index, float value)
{
    std::memcpy(pv_store_memory + table + 4 * index, &value, sizeof value);
}

void put_order(uint32_t table, uint32_t index, uint16_t value)
{
    std::memcpy(pv_store_memory + table + 2 * index, &value, sizeof value);
}

bool has_sort_tables(const pv_slot& s) { return s.centre_x != PV_NO_TABLE; }

// Lays the five model tables out at the end of the used area.
void lay_out_model(pv_slot& s, uint16_t n)
{
    // Per polygon: one vertex count, four x, four y and four z floats, and one colour, 50 bytes in
    // the file's own order. For n = 3 at pv_used = P: counts at P, x at P+3, y at P+51, z at P+99,
    // colours at P+147, and pv_used grows by 150. The sort tables stay marked absent until
    // lay_out_sort_tables runs.
    s.vertex_counts = pv_used;
    s.x = s.vertex_counts + n;
    s.y = s.x + 16u * n;
    s.z = s.y + 16u * n;
    s.colours = s.z + 16u * n;
    s.centre_x = PV_NO_TABLE;
    pv_used += PV_MODEL_BYTES_PER_POLYGON * n;
}

void lay_out_sort_tables(pv_slot& s, uint16_t n)
{
    // Four float tables and one uint16 table, 18 bytes per polygon, placed right after the model
    // so the slot's range stays contiguous; for n = 3 at Q they start at Q, Q+12, Q+24, Q+36 and
    // Q+48.
    s.centre_x = pv_used;
    s.centre_y = s.centre_x + 4u * n;
    s.centre_z = s.centre_y + 4u * n;
    s.distance = s.centre_z + 4u * n;
    s.order = s.distance + 4u * n;
    pv_used += PV_SORT_BYTES_PER_POLYGON * n;
}

// After a layout step: when the store is overrun, reports the bytes missing
// with the given message (which holds one %li), gives the room back and
// says no.
bool store_has_room(const pv_slot& s, const char* message)
{
    // Example: pv_used at 20530 reports 50 missing bytes.
    if (pv_used <= PV_STORE_BYTES)
        return true;
    debug_log(1, message, static_cast<long>(pv_used - PV_STORE_BYTES));
    // Rolls back to the slot's start, dropping both the model and any sort tables laid out after
    // it; the slot's size is not touched, so a slot its caller emptied stays empty.
    pv_used = s.start;
    return false;
}

void compute_centres(const pv_slot& s)
{
    // Each centre is the mean of the vertices the polygon counts, so a triangle's unused fourth
    // slot does not pull it: (0,0,0), (3,0,0), (0,6,0) give (1,2,0). The sums are kept in double.
    for (uint32_t i = 0; i < s.polygon_count; ++i) {
        uint8_t count = pv_store_memory[s.vertex_counts + i];
        double sums[3] = {0, 0, 0};
        const uint32_t tables[3] = {s.x, s.y, s.z};
        for (int axis = 0; axis < 3; ++axis)
            for (uint32_t k = 0; k < count; ++k)
                sums[axis] += get_float(tables[axis], 4 * i + k);
        put_float(s.centre_x, i, static_cast<float>(sums[0] / count));
        put_float(s.centre_y, i, static_cast<float>(sums[1] / count));
        put_float(s.centre_z, i, static_cast<float>(sums[2] / count));
    }
}

// Reads exactly size bytes; false on an error or a short file.
bool read_exact(int handle, uint8_t* destination, size_t size)
{
    // read may return fewer bytes than asked, so the loop retries until all arrive; a return of 0
    // (end of file) or -1 ends it with false.
    size_t got = 0;
    while (got < size) {
        ssize_t r = ::read(handle, destination + got, size - got);
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// The data of a damaged file must never size a loop or reach the drawing:
// every polygon has 3 or 4 vertices and finite coordinates.
bool model_tables_sound(const pv_slot& s, const char** reason)
{
    // These counts decide how many vertices compute_centres, extent, pv_rotate and the rasterisers
    // read, so each one must be 3 or 4 before anything else uses the model.
    for (uint32_t i = 0; i < s.polygon_count; ++i) {
        uint8_t count = pv_store_memory[s.vertex_counts + i];
        if (count != 3 && count != 4) {
            *reason = "a vertex count other than 3 or 4";
            return false;
        }
    }
    return true;
}

// Checked once the load scale is applied: a coordinate that is finite in
// the file can overflow at the hull's scale of 15.
bool model_coordinates_finite(const pv_slot& s)
{
    // All four vertex slots of every polygon are checked, including the zeroed fourth slots of
    // triangles.
    for (uint32_t v = 0; v < 4u * s.polygon_count; ++v)
        if (!std::isfinite(get_float(s.x, v)) || !std::isfinite(get_float(s.y, v)) ||
            !std::isfinite(get_float(s.z, v)))
            return false;
    return true;
}

// Up to this many missing model files are remembered per run, so that a
// missing file stops the game with a key wait only the first time.
constexpr int MISSING_REPORTS = 8;
// Empty strings are free entries, filled in order.
std::array<std::string, MISSING_REPORTS> missing_reported;

// True only the first time a path is seen while an entry is free; once all eight are taken, new
// paths give false and only reach the log.
bool first_missing_report(const char* path)
{
    for (std::string& seen : missing_reported) {
        if (seen == path)
            return false;
        if (seen.empty()) {
            seen = path;
            return true;
        }
    }
    return false;
}

// Smallest or largest coordinate on one axis (0 x, 1 y, anything else z) over the vertices each
// polygon counts. It starts from vertex 0 of polygon 0, so no sentinel value is needed; an empty
// or out-of-range slot gives 0.
float extent(int16_t slot, int axis, bool largest)
{
    if (slot_empty(slot))
        return 0;
    const pv_slot& s = pv_slots[slot];
    const uint32_t table = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
    float result = get_float(table, 0);
    for (uint32_t i = 0; i < s.polygon_count; ++i) {
        uint8_t count = pv_store_memory[s.vertex_counts + i];
        for (uint32_t k = 0; k < count; ++k) {
            float v = get_float(table, 4 * i + k);
            if (largest ? v > result : v < result)
                result = v;
        }
    }
    return result;
}

} // namespace

void pv_reset()
{
    // Marks the store and every slot empty; the bytes themselves are left as they were.
    pv_used = 0;
    for (pv_slot& s : pv_slots)
        s.size = 0;
}

void pv_unload(int16_t slot)
{
    if (slot_empty(slot))
        return;
    pv_slot& removed = pv_slots[slot];
    const uint16_t size = removed.size;
    const uint16_t start = removed.start;
    // Every slot placed after the removed one moves down by its size; the sort-table offsets shift
    // only when present, so PV_NO_TABLE is never altered.
    for (pv_slot& s : pv_slots) {
        if (s.start <= start)
            continue;
        s.start = static_cast<uint16_t>(s.start - size);
        s.vertex_counts -= size;
        s.x -= size;
        s.y -= size;
        s.z -= size;
        s.colours -= size;
        if (has_sort_tables(s)) {
            s.centre_x -= size;
            s.centre_y -= size;
            s.centre_z -= size;
            s.distance -= size;
            s.order -= size;
        }
    }
    // Slides everything above the removed range down to close the gap; when the removed model was
    // the last one, nothing needs moving.
    const uint32_t end = static_cast<uint32_t>(start) + size;
    if (end < pv_used)
        std::memmove(pv_store_memory + start, pv_store_memory + end, pv_used - end);
    pv_used -= size;
    removed.size = 0;
}

int8_t pv_load(int16_t slot, int16_t handle, float sx, float sy, float sz, float ox, float oy, float oz,
               uint8_t colour_add, uint8_t depth_sort)
{
    // A handle of -1 means the open failed, so there is nothing to close.
    if (handle == -1)
        return PV_NO_DATA;
    if (slot_out_of_range(slot)) {
        ::close(handle);
        return PV_NOT_LOADED;
    }
    // Unloading first compacts the store, so the new model is laid out at the end whatever the
    // slot held before.
    pv_unload(slot);
    pv_slot& s = pv_slots[slot];
    // Size stays 0 for the whole load, so any refusal leaves the slot empty.
    s.size = 0;
    s.start = static_cast<uint16_t>(pv_used);

    uint8_t count_bytes[2];
    if (!read_exact(handle, count_bytes, 2)) {
        ::close(handle);
        debug_log(0, "Model data refused: the polygon count is missing.");
        return PV_NOT_LOADED;
    }
    // A two-byte little-endian polygon count, read byte by byte so host byte order does not
    // matter: bytes 0x05 0x01 give 261.
    const uint16_t n = static_cast<uint16_t>(count_bytes[0] | count_bytes[1] << 8);
    s.polygon_count = n;

    // Space is reserved before reading, since the file's 50 * n bytes go straight into the five
    // tables in their laid-out order.
    lay_out_model(s, n);
    if (!store_has_room(s, "Not enough pv space available to load model. Need %li more.")) {
        ::close(handle);
        return PV_NOT_LOADED;
    }
    const bool complete = read_exact(handle, pv_store_memory + s.start, PV_MODEL_BYTES_PER_POLYGON * n);
    ::close(handle);

    // A triangle's fourth vertex slot holds whatever the file had; zeroing it lets the scaling and
    // the finite check below see a number. Only polygons whose count is exactly 3 are touched.
    for (uint32_t i = 0; i < n; ++i)
        if (pv_store_memory[s.vertex_counts + i] == 3) {
            put_float(s.x, 4 * i + 3, 0);
            put_float(s.y, 4 * i + 3, 0);
            put_float(s.z, 4 * i + 3, 0);
        }

    // A short or damaged file is refused whole rather than drawn from
    // whatever the store held behind it.
    const char* reason = "the file ends early";
    // A short file keeps the default reason; otherwise model_tables_sound supplies its own. Either
    // way the store is rolled back to the slot's start.
    if (!complete || !model_tables_sound(s, &reason)) {
        debug_log(0, "Model data refused: %s.", reason);
        pv_used = s.start;
        return PV_NOT_LOADED;
    }

    // If the sort tables do not fit, store_has_room rolls the model back as well.
    if (depth_sort) {
        lay_out_sort_tables(s, n);
        if (!store_has_room(s, "Not enough pv space available for depth-sort data for model. Need %li more."))
            return PV_NOT_LOADED;
    }

    // Each coordinate becomes value * scale + offset on its axis, for all four slots of each
    // polygon; a triangle's zeroed fourth vertex ends up at the offset.
    for (uint32_t v = 0; v < 4u * n; ++v) {
        put_float(s.x, v, get_float(s.x, v) * sx + ox);
        put_float(s.y, v, get_float(s.y, v) * sy + oy);
        put_float(s.z, v, get_float(s.z, v) * sz + oz);
    }
    // Checked after scaling because a finite file value times a large scale can overflow to
    // infinity.
    if (!model_coordinates_finite(s)) {
        debug_log(0, "Model data refused: a coordinate that is not a finite number at its scale.");
        pv_used = s.start;
        return PV_NOT_LOADED;
    }
    // The colour add wraps modulo 256: 250 + 10 gives 4.
    for (uint32_t i = 0; i < n; ++i)
        pv_store_memory[s.colours + i] = static_cast<uint8_t>(pv_store_memory[s.colours + i] + colour_add);

    if (depth_sort) {
        // The order starts as the identity and every distance as 0 until the first sorted draw;
        // the centres come from the scaled coordinates.
        for (uint32_t i = 0; i < n; ++i) {
            put_order(s.order, i, static_cast<uint16_t>(i));
            put_float(s.distance, i, 0);
        }
        compute_centres(s);
    }
    // The size covers the model and any sort tables: 50 * n or 68 * n bytes.
    s.size = static_cast<uint16_t>(pv_used - s.start);
    return PV_LOADED;
}

int8_t pv_load_support(int16_t slot, int32_t offset, float sx, float sy, float sz, float ox, float oy, float oz,
                       uint8_t colour_add, uint8_t depth_sort)
{
    // Only slots up to 15 open the pack here; negative slots reach pv_load, which closes the
    // handle and refuses them.
    if (slot > 15)
        return PV_NOT_LOADED;
    return pv_load(slot, open_support_pack(offset), sx, sy, sz, ox, oy, oz, colour_add, depth_sort);
}

int8_t pv_load_file(int16_t slot, const char* path, float sx, float sy, float sz, float ox, float oy, float oz,
                    uint8_t colour_add, uint8_t depth_sort)
{
    // pv_load takes a 16-bit handle, so a descriptor above INT16_MAX is closed and treated like a
    // failed open.
    int handle = game_file_open_handle(path);
    if (handle > INT16_MAX) {
        ::close(handle);
        handle = -1;
    }
    if (handle < 0) {
        // The surface asks for its model at every area: the key wait comes
        // once per run, later misses only go to the log.
        debug_log(first_missing_report(path) ? 1 : 0, "Missing file %s.", path);
        handle = -1;
    }
    return pv_load(slot, static_cast<int16_t>(handle), sx, sy, sz, ox, oy, oz, colour_add, depth_sort);
}

void pv_forget_missing_reports()
{
    // Empties all eight entries, so each missing path can cause the key wait again.
    for (std::string& seen : missing_reported)
        seen.clear();
}

void sort_by_distance(uint16_t* order, const float* distance, int16_t lo, int16_t hi)
{
    // Hoare-style quicksort in descending order, pivoting on the middle entry's distance; entries
    // equal to the pivot may land on either side. Example: distances {4, 9, 1} with order {0, 1,
    // 2} end as order {1, 0, 2}, that is 9, 4, 1.
    const float pivot = distance[order[(lo + hi) / 2]];
    int i = lo;
    int j = hi;
    while (i <= j) {
        while (distance[order[i]] > pivot)
            ++i;
        while (distance[order[j]] < pivot)
            --j;
        if (i <= j) {
            uint16_t t = order[i];
            order[i] = order[j];
            order[j] = t;
            ++i;
            --j;
        }
    }
    // Each side recurses only while it holds at least two entries.
    if (lo < j)
        sort_by_distance(order, distance, lo, static_cast<int16_t>(j));
    if (i < hi)
        sort_by_distance(order, distance, static_cast<int16_t>(i), hi);
}

void pv_draw(int16_t slot, int16_t style, uint8_t depth, float x, float y, float z, uint8_t use_sort)
{
    if (slot_empty(slot))
        return;
    const pv_slot& s = pv_slots[slot];
    const uint16_t n = s.polygon_count;
    // Subtracting the draw position from the camera places the model at (x, y, z) without touching
    // its tables; the camera is put back at the end.
    camera_x -= x;
    camera_y -= y;
    camera_z -= z;

    // The tables are copied out (they may be unaligned); the sort works on
    // local copies and writes its results back to the model's tables.
    static std::array<uint16_t, PV_STORE_BYTES / PV_MODEL_BYTES_PER_POLYGON + 1> order;
    // Static, so they live outside the stack; 410 entries cover the most polygons the store can
    // hold, 20480 / 50 = 409.
    static std::array<float, PV_STORE_BYTES / PV_MODEL_BYTES_PER_POLYGON + 1> distance;
    // Only a slot with sort tables can be sorted, and n = 0 is excluded because the sort's hi
    // would be -1.
    const bool sorted = use_sort && has_sort_tables(s) && n > 0;
    if (sorted) {
        for (uint16_t i = 0; i < n; ++i) {
            // Squared distance from the shifted camera to each polygon's centre, which orders them
            // without a square root.
            const double dx = static_cast<double>(get_float(s.centre_x, i)) - camera_x;
            const double dy = static_cast<double>(get_float(s.centre_y, i)) - camera_y;
            const double dz = static_cast<double>(get_float(s.centre_z, i)) - camera_z;
            distance[i] = static_cast<float>(dx * dx + dy * dy + dz * dz);
            order[i] = i;
        }
        sort_by_distance(order.data(), distance.data(), 0, static_cast<int16_t>(n - 1));
        // distance is indexed by polygon and order by rank; both are written back into the model's
        // tables.
        for (uint16_t i = 0; i < n; ++i) {
            put_float(s.distance, i, distance[i]);
            put_order(s.order, i, order[i]);
        }
    }

    for (uint16_t i = 0; i < n; ++i) {
        // Sorted draws go farthest first, so nearer polygons are painted over farther ones;
        // unsorted draws follow file order.
        const uint16_t p = sorted ? order[i] : i;
        float vx[4], vy[4], vz[4];
        // The vertices are copied into aligned local arrays before being passed on.
        std::memcpy(vx, pv_store_memory + s.x + 16u * p, sizeof vx);
        std::memcpy(vy, pv_store_memory + s.y + 16u * p, sizeof vy);
        std::memcpy(vz, pv_store_memory + s.z + 16u * p, sizeof vz);
        const uint8_t count = pv_store_memory[s.vertex_counts + p];
        const uint8_t c = pv_store_memory[s.colours + p];
        switch (style) {
        case 0:
            draw_polygon(vx, vy, vz, count, c);
            break;
        case 1:
            // Keeps the top two bits and halves the low six: 0x4A becomes 0x45.
            draw_textured_polygon(vx, vy, vz, count, static_cast<uint8_t>((c & 0xC0) | ((c & 0x3F) >> 1)));
            break;
        case 2:
            // Shades c, c - 2, c - 1 and c + 1, wrapping as bytes; a quad is drawn as the
            // triangles 0-1-2 and 2-3-0.
            subdivision_shades[0] = c;
            subdivision_shades[1] = static_cast<uint8_t>(c - 2);
            subdivision_shades[2] = static_cast<uint8_t>(c - 1);
            subdivision_shades[3] = static_cast<uint8_t>(c + 1);
            draw_subdivided_triangle(vx[0], vy[0], vz[0], vx[1], vy[1], vz[1], vx[2], vy[2], vz[2], depth);
            if (count == 4)
                draw_subdivided_triangle(vx[2], vy[2], vz[2], vx[3], vy[3], vz[3], vx[0], vy[0], vz[0], depth);
            break;
        // Any other style draws nothing, but the camera is still put back.
        default:
            break;
        }
    }

    camera_x += x;
    camera_y += y;
    camera_z += z;
}

void pv_copy(int16_t dst, int16_t src)
{
    if (slot_out_of_range(dst) || slot_out_of_range(src) || pv_slots[src].size == 0)
        return;
    pv_slot& d = pv_slots[dst];
    const pv_slot& s = pv_slots[src];
    // The destination must be at least as large as the source; a work slot laid out for the same
    // polygon count is exactly as large as a source loaded with depth sort.
    if (d.size < s.size) {
        debug_log(1, "Not enough space in dest buffer (%u, space %u) to hold src data (%u, space %u).\n",
                  static_cast<unsigned>(dst), static_cast<unsigned>(d.size), static_cast<unsigned>(src),
                  static_cast<unsigned>(s.size));
        return;
    }
    // Both must carry the depth-sort tables; a source without them would
    // have the copy read past its own model.
    if (!has_sort_tables(d) || !has_sort_tables(s)) {
        debug_log(0, "Model copy refused: slot %d or %d has no depth-sort tables.", dst, src);
        return;
    }
    // Each table is copied on its own because the two slots keep their tables at different
    // offsets. Only the source's n polygons are written, and the destination takes on that polygon
    // count.
    const uint32_t n = s.polygon_count;
    d.polygon_count = s.polygon_count;
    std::memmove(pv_store_memory + d.vertex_counts, pv_store_memory + s.vertex_counts, n);
    std::memmove(pv_store_memory + d.x, pv_store_memory + s.x, 16 * n);
    std::memmove(pv_store_memory + d.y, pv_store_memory + s.y, 16 * n);
    std::memmove(pv_store_memory + d.z, pv_store_memory + s.z, 16 * n);
    std::memmove(pv_store_memory + d.centre_x, pv_store_memory + s.centre_x, 4 * n);
    std::memmove(pv_store_memory + d.centre_y, pv_store_memory + s.centre_y, 4 * n);
    std::memmove(pv_store_memory + d.centre_z, pv_store_memory + s.centre_z, 4 * n);
    std::memmove(pv_store_memory + d.colours, pv_store_memory + s.colours, n);
    std::memmove(pv_store_memory + d.distance, pv_store_memory + s.distance, 4 * n);
    std::memmove(pv_store_memory + d.order, pv_store_memory + s.order, 2 * n);
}

void pv_make_work_slot(int16_t dst, int16_t src)
{
    // Reserves room for src's polygon count, model and sort tables together, but copies nothing;
    // pv_copy fills it.
    if (slot_out_of_range(dst) || slot_out_of_range(src))
        return;
    // An occupied destination would be lost track of in the store.
    pv_unload(dst);
    pv_slot& d = pv_slots[dst];
    const uint16_t n = pv_slots[src].polygon_count;
    d.size = 0;
    // Laid out at the end of the store after the unload's compaction, as a load would be.
    d.start = static_cast<uint16_t>(pv_used);
    d.polygon_count = n;
    lay_out_model(d, n);
    // On failure pv_used is rolled back and the slot stays empty with size 0.
    if (!store_has_room(d, "Not enough pv space available for model work buffer. Need %li more."))
        return;
    lay_out_sort_tables(d, n);
    if (!store_has_room(d, "Not enough pv space available for depth-sort data for model work buffer. Need %li more."))
        return;
    // 68 bytes per polygon, the same as a source loaded with depth sort; with n = 0 the slot stays
    // empty.
    d.size = static_cast<uint16_t>((PV_MODEL_BYTES_PER_POLYGON + PV_SORT_BYTES_PER_POLYGON) * n);
}

void pv_rotate(int16_t slot, int16_t pivot_polygon, int16_t pivot_vertex, float sx, float sy, float sz, float ax,
               float ay, float az, const uint16_t* selection)
{
    if (slot_empty(slot))
        return;
    const pv_slot& s = pv_slots[slot];
    // Degrees to radians (pi / 180).
    const double rad = 0.0174532925199433;
    const double sin_x = std::sin(ax * rad), cos_x = std::cos(ax * rad);
    const double sin_y = std::sin(ay * rad), cos_y = std::cos(ay * rad);
    const double sin_z = std::sin(az * rad), cos_z = std::cos(az * rad);

    // The pivot is the named vertex, or the origin when either index is out of range.
    float px = 0, py = 0, pz = 0;
    if (pivot_polygon >= 0 && pivot_vertex >= 0 && pivot_polygon < s.polygon_count && pivot_vertex < 4) {
        const uint32_t v = 4u * static_cast<uint32_t>(pivot_polygon) + static_cast<uint32_t>(pivot_vertex);
        px = get_float(s.x, v);
        py = get_float(s.y, v);
        pz = get_float(s.z, v);
    }

    // Rotates about the pivot by y first, then x, then z, then scales the rotated offset per axis
    // and adds the pivot back. Example: ay = 90, other angles 0, unit scale, pivot at the origin:
    // (1, 0, 0) moves to about (0, 0, -1).
    auto transform = [&](uint32_t v) {
        const double d = static_cast<double>(get_float(s.x, v)) - px;
        const double e = static_cast<double>(get_float(s.y, v)) - py;
        const double f = static_cast<double>(get_float(s.z, v)) - pz;
        const double x1 = d * cos_y + f * sin_y;
        const double z1 = f * cos_y - d * sin_y;
        const double z2 = e * sin_x + z1 * cos_x;
        const double y1 = e * cos_x - z1 * sin_x;
        const double x2 = x1 * cos_z + y1 * sin_z;
        const double y2 = y1 * cos_z - x1 * sin_z;
        put_float(s.x, v, static_cast<float>(x2 * sx + px));
        put_float(s.y, v, static_cast<float>(y2 * sy + py));
        put_float(s.z, v, static_cast<float>(z2 * sz + pz));
    };

    // Without a list, every counted vertex of every polygon moves.
    if (!selection) {
        for (uint32_t i = 0; i < s.polygon_count; ++i) {
            const uint8_t count = pv_store_memory[s.vertex_counts + i];
            for (uint32_t k = 0; k < count; ++k)
                transform(4 * i + k);
        }
    } else {
        // Example: entry 0x3002 moves vertices 0 and 1 of polygon 2; only vertex bits below the
        // polygon's count are honoured.
        for (const uint16_t* entry = selection; (*entry & 0x0FFF) != PV_SELECTION_END; ++entry) {
            const uint32_t polygon = *entry & 0x0FFFu;
            // A list naming a polygon the model lacks moves nothing there.
            if (polygon >= s.polygon_count)
                continue;
            const uint8_t count = pv_store_memory[s.vertex_counts + polygon];
            for (uint32_t k = 0; k < count; ++k)
                if (*entry & pv_vertex_bit(static_cast<int>(k)))
                    transform(4 * polygon + k);
        }
    }
    // The centres follow the moved vertices; distances and order wait for the next sorted draw.
    if (has_sort_tables(s))
        compute_centres(s);
}

float pv_min_x(int16_t slot) { return extent(slot, 0, false); }
float pv_max_x(int16_t slot) { return extent(slot, 0, true); }
float pv_min_y(int16_t slot) { return extent(slot, 1, false); }
float pv_max_y(int16_t slot) { return extent(slot, 1, true); }
float pv_min_z(int16_t slot) { return extent(slot, 2, false); }
float pv_max_z(int16_t slot) { return extent(slot, 2, true); }

// These readers check neither slot nor polygon: the slot must be loaded and the polygon below its
// count.
uint8_t pv_vertex_count(int16_t slot, uint16_t polygon)
{
    return pv_store_memory[pv_slots[slot].vertex_counts + polygon];
}

uint8_t pv_colour(int16_t slot, uint16_t polygon) { return pv_store_memory[pv_slots[slot].colours + polygon]; }

float pv_vertex(int16_t slot, uint16_t polygon, int vertex, int axis)
{
    const pv_slot& s = pv_slots[slot];
    // Any axis other than 0 or 1 reads z.
    const uint32_t table = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
    return get_float(table, 4u * polygon + static_cast<uint32_t>(vertex));
}

float pv_centre(int16_t slot, uint16_t polygon, int axis)
{
    const pv_slot& s = pv_slots[slot];
    // The slot must carry sort tables for these offsets to point at centres.
    const uint32_t table = axis == 0 ? s.centre_x : axis == 1 ? s.centre_y : s.centre_z;
    return get_float(table, polygon);
}
