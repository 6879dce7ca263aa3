// The star-label file: the player's names for stars, planets and moons.
// Little-endian, a 10-byte header and then records back to back in the
// order they were appended; a record is known by the file offset of its
// flags byte, and that offset is what the searches return and what body
// records keep as their star. Removing a label only sets a flag bit.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

inline constexpr const char* STAR_LABELS_FILE = "..\\DATA\\starmap3.map";

// Header: version (2 bytes), two reserved 4-byte fields.
constexpr uint32_t STAR_LABELS_HEADER_BYTES = 10;
// The newest version this program reads.
constexpr uint16_t STAR_LABELS_VERSION = 1;

constexpr uint32_t LABEL_LENGTH = 20;
constexpr uint8_t LABEL_FLAG_STAR = 0x08;
constexpr uint8_t LABEL_FLAG_REMOVED = 0x20;
// The field at offset 1 of every record, which no reader looks at.
constexpr int32_t LABEL_UNUSED_FIELD = -2;

// star_label_record, 43 bytes.
constexpr uint32_t STAR_LABEL_RECORD_BYTES = 43;
constexpr uint32_t STAR_LABEL_FLAGS = 0;
constexpr uint32_t STAR_LABEL_UNUSED = 1;
constexpr uint32_t STAR_LABEL_TEXT = 5;
constexpr uint32_t STAR_LABEL_CELL_X = 25;
constexpr uint32_t STAR_LABEL_CELL_Y = 29;
constexpr uint32_t STAR_LABEL_CELL_Z = 33;
constexpr uint32_t STAR_LABEL_SUMMARY = 37;
constexpr uint32_t STAR_LABEL_LINK = 39;

// body_label_record, 35 bytes.
constexpr uint32_t BODY_LABEL_RECORD_BYTES = 35;
constexpr uint32_t BODY_LABEL_FLAGS = 0;
constexpr uint32_t BODY_LABEL_UNUSED = 1;
constexpr uint32_t BODY_LABEL_TEXT = 5;
constexpr uint32_t BODY_LABEL_PARENT = 25;
constexpr uint32_t BODY_LABEL_KEY = 29;
constexpr uint32_t BODY_LABEL_LINK = 31;

// A record's length follows from its flags byte alone.
constexpr uint32_t label_record_bytes(uint8_t flags)
{
    return (flags & LABEL_FLAG_STAR) ? STAR_LABEL_RECORD_BYTES : BODY_LABEL_RECORD_BYTES;
}

// star_summary: class in bits 0-3, planets 4-8, moons 9-13.
uint16_t star_summary(uint16_t star_class, int16_t planets, int16_t moons);
// body_key: type in bits 0-3, planet index 4-8, moon number 9-13 (31 for a
// planet). planet_index is -1 for a planet, whose own index is body_index.
uint16_t body_key(int16_t body_index, int16_t planet_index, int16_t moon_number, int16_t planet_type);

// The buffered reader the searches go through; its buffer is the grid_a
// block, free while the ship is in space.
constexpr uint32_t LABELS_READER_BUFFER_BYTES = 40000;
extern uint32_t labels_reader_position;   // next byte in the buffer
extern uint32_t labels_reader_fill;       // bytes in the buffer
extern int32_t labels_reader_offset;      // file offset of the next byte handed out
extern uint8_t labels_reader_at_end;
extern FILE* labels_reader_file;

void labels_reader_open(FILE* file);
uint8_t labels_reader_refill();
// Copies whole items; returns how many were copied, so a short count means
// the file ended inside the next item (which is left unread). It never
// reports one item more than it copied: a single-item read at the end of
// the file would then look complete and hand out stale bytes.
uint32_t labels_reader_read(void* destination, uint32_t size, uint32_t count);
void labels_reader_seek(int32_t offset);
int32_t labels_reader_tell();
uint8_t labels_reader_eof();
void labels_reader_close();

// Searches: the offset of the first matching live record, or -1.
int32_t star_labels_find_star(int32_t cx, int32_t cy, int32_t cz);
int32_t star_labels_find_name(const char* label);
int32_t star_labels_find_link(int32_t offset);
int32_t star_labels_find_body_of(int32_t star_offset);
int32_t star_labels_find_body(int32_t star_offset, int16_t body_index, int16_t planet_index, int16_t moon_number,
                              int16_t planet_type);
// Live body labels of a star: 0 without a star or a file, -1 for a file
// of a newer format.
int32_t star_labels_count_bodies(int32_t star_offset);

// Targets in range: labelled stars within TARGETS_IN_RANGE_SPAN parsis of
// the stardrifter on every axis.
constexpr int16_t TARGETS_IN_RANGE_MAX = 50;
constexpr double TARGETS_IN_RANGE_SPAN = 900000;
extern std::array<int32_t, TARGETS_IN_RANGE_MAX> range_target_cell_x, range_target_cell_y, range_target_cell_z;
extern std::array<double, TARGETS_IN_RANGE_MAX> range_target_x, range_target_y, range_target_z;
extern int16_t range_target_count;
extern int16_t range_list_top;
extern int16_t range_list_row;
extern uint8_t range_list_changed;
extern uint8_t range_scan_active;
// Set by the pass that ends a scan; whoever reports the end clears it.
extern uint8_t range_scan_ended;

// One pass over the file, appending the labelled stars in range that the
// tables do not hold yet. A pass that adds none, or fills the tables, ends
// the scan (clears range_scan_active).
void collect_targets_in_range();
