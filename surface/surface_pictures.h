// Pictures on the surface after the frame is paced: pending snapshots, the
// three shots of a wide panorama and their stitch into one 916-pixel-wide
// picture, and movie frames.
#pragma once

#include <cstdint>

constexpr int32_t WIDE_PICTURE_WIDTH = 916;
constexpr int32_t WIDE_PICTURE_BYTES = 1078 + WIDE_PICTURE_WIDTH * 200; // 184278
// The three parts of a wide panorama, replaced whole as each is shot.
constexpr const char* WIDE_PART_NAMES[3] = {"..\\GALLERY\\WIDE9997.BMP", "..\\GALLERY\\WIDE9998.BMP",
                                            "..\\GALLERY\\WIDE9999.BMP"};
// The side shots are this many degrees off the view ahead.
constexpr float WIDE_TURN = 71;

// By wide_step: a pending snapshot, or the panorama's next shot (the third
// one stitches).
void surface_pictures_step();
// While recording, a movie frame every capture_interval frames.
void movie_capture_step();
// Joins WIDE9998, WIDE9997 and WIDE9999 of the gallery into the next
// numbered picture and deletes the three. True when the picture was written.
bool stitch_wide_panorama();
