// Pictures: gallery snapshots, the parts of a wide panorama and movie
// frames, each the current frame as an 8-bit BMP with the palette.
#pragma once

#include <cstdint>

constexpr uint32_t SNAPSHOT_BMP_BYTES = 65078;
constexpr uint32_t SNAPSHOT_PALETTE_AT = 54;
constexpr uint32_t SNAPSHOT_PIXELS_AT = 1078;
// Gallery numbers run 0..99999999 (eight digits).
constexpr int64_t SNAPSHOT_NUMBERS = 100000000;

// Movie state; the surface's moviemaker starts and stops the recording.
extern uint8_t movie_recording;
// 1..999: the folder ..\MOVIES\%03i of the recording.
extern int16_t movie_deck;
// 1: the deck's folder is new and is created with the first frame.
extern uint8_t movie_deck_state;
// 1: frames are taken without the black flash (a mark on row 198 instead).
extern uint8_t movie_no_flash;
extern int32_t movie_frame_number;
extern int32_t movie_frame_count;

// wide_index 0: a gallery picture, or a movie frame while recording; any
// other value: the wide part WIDE%04d. caption 1 stamps the ship's
// location and the targets into the frame first.
void save_snapshot(int16_t wide_index, uint8_t caption);

// Claims the first free gallery number after snapshot_counter by creating
// its file exclusively ("..\GALLERY\%08d.BMP" into name): the descriptor,
// or -1 when no file could be created ("TOO MANY SNAPSHOTS" when every
// number is taken). snapshot_counter follows the number tried last.
int create_gallery_picture(char (&name)[48]);

// Creates a picture file that must not exist yet: its descriptor, or -1
// with errno (EEXIST: the name is taken). Tests replace it.
extern int (*snapshot_create_new)(const char* dos_path);
