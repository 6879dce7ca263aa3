// The polygon-model store: sixteen model slots packed back to back in the
// 20480-byte pv_store_memory, loaded from the support pack or from model
// files, drawn through the camera, copied into a work slot and posed.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t PV_STORE_BYTES = 20480;
constexpr int16_t PV_SLOTS = 16;

// Bytes per polygon of a model, without and with its depth-sort tables.
constexpr uint32_t PV_MODEL_BYTES_PER_POLYGON = 50;
constexpr uint32_t PV_SORT_BYTES_PER_POLYGON = 18;

// Loader results.
constexpr int8_t PV_LOADED = 1;
constexpr int8_t PV_NOT_LOADED = 0;
constexpr int8_t PV_NO_DATA = -1;   // 0xFF: the file or block could not be opened

// Marks a table a model does not carry (the depth-sort tables).
constexpr uint32_t PV_NO_TABLE = 0xFFFFFFFF;

// A slot. The tables are byte offsets into the store rather than pointers:
// the tables of a model with an odd polygon count are not float-aligned.
struct pv_slot {
    uint16_t start;
    uint16_t size;            // 0: empty
    uint16_t polygon_count;
    uint32_t vertex_counts;   // n bytes
    uint32_t x, y, z;         // n x 4 floats each, polygon-major
    uint32_t colours;         // n bytes
    uint32_t centre_x, centre_y, centre_z, distance;   // n floats each, or PV_NO_TABLE
    uint32_t order;           // n uint16
};

extern std::array<pv_slot, PV_SLOTS> pv_slots;
extern uint32_t pv_used;

// pv_selection entries: bits 0-11 a polygon, bit 12 + k vertex k; the list
// ends at the first entry whose polygon bits are all set.
constexpr uint16_t PV_SELECTION_END = 0x0FFF;
constexpr uint16_t pv_vertex_bit(int k) { return static_cast<uint16_t>(0x1000u << k); }

void pv_reset();
void pv_unload(int16_t slot);
// Reads a model file from an open handle positioned at its start and closes
// the handle. Result PV_LOADED, PV_NOT_LOADED or PV_NO_DATA.
int8_t pv_load(int16_t slot, int16_t handle, float sx, float sy, float sz, float ox, float oy, float oz,
               uint8_t colour_add, uint8_t depth_sort);
int8_t pv_load_support(int16_t slot, int32_t offset, float sx, float sy, float sz, float ox, float oy, float oz,
                       uint8_t colour_add, uint8_t depth_sort);
int8_t pv_load_file(int16_t slot, const char* path, float sx, float sy, float sz, float ox, float oy, float oz,
                    uint8_t colour_add, uint8_t depth_sort);
// style 0 flat, 1 textured, 2 subdivided triangles of the given depth.
void pv_draw(int16_t slot, int16_t style, uint8_t depth, float x, float y, float z, uint8_t use_sort);
void pv_copy(int16_t dst, int16_t src);
void pv_make_work_slot(int16_t dst, int16_t src);
void pv_rotate(int16_t slot, int16_t pivot_polygon, int16_t pivot_vertex, float sx, float sy, float sz, float ax,
               float ay, float az, const uint16_t* selection);
float pv_min_x(int16_t slot);
float pv_max_x(int16_t slot);
float pv_min_y(int16_t slot);
float pv_max_y(int16_t slot);
float pv_min_z(int16_t slot);
float pv_max_z(int16_t slot);
// Sorts order[lo..hi] so that distance[order[i]] falls (farthest first).
void sort_by_distance(uint16_t* order, const float* distance, int16_t lo, int16_t hi);

// Reading a model's tables (tests, posing code).
uint8_t pv_vertex_count(int16_t slot, uint16_t polygon);
uint8_t pv_colour(int16_t slot, uint16_t polygon);
// axis 0 x, 1 y, 2 z.
float pv_vertex(int16_t slot, uint16_t polygon, int vertex, int axis);
float pv_centre(int16_t slot, uint16_t polygon, int axis);
// Forgets which missing model files were already reported in this run (tests).
void pv_forget_missing_reports();
