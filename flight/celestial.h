// The sky's point renderers: the sky-cell blitter, the procedural starfield
// with its remote-target pick, point-cloud globes of stars and bodies with
// their night shade, additive glow discs, the star-burst flare with lens
// ghosts, and the star point with its glow cross. All of them share one
// projection of world points relative to the stardrifter (the flare takes
// its viewer) and draw straight into the frame.
#pragma once

#include <cstdint>

// The globe point list at the start of support_data: (dy, dx) byte pairs; a
// pair whose first byte is GLOBE_SKIP_MARK skips (second byte) map bytes.
constexpr uint16_t GLOBE_POINT_LIST_SIZE = 22586;
constexpr int8_t GLOBE_SKIP_MARK = 100;
// The console screens' colour: the starfield never brightens it.
constexpr uint8_t CONSOLE_SCREEN_COLOUR = 68;
constexpr int32_t STARFIELD_CELL = 100000;
constexpr int32_t STARFIELD_CELLS = 9;
constexpr int32_t STARFIELD_CELLS_AMPLIFIED = 14;
// Pixel ranges a starfield star may brighten: 64..92 in space, 0..62 on
// the surface (high byte lowest, low byte highest).
constexpr uint16_t STARFIELD_RANGE_SPACE = 0x405C;
constexpr uint16_t STARFIELD_RANGE_SURFACE = 0x003E;

// When set, draw_globe adds the atmosphere rim.
extern uint8_t globe_atmosphere_rim;
// Rule of brighten_pixel: 0 add, 1 average, 2 average into star_point_bank.
extern uint8_t star_point_mode;
// When set, draw_star_point surrounds the point with its glow cross.
extern uint8_t star_point_cross;
extern uint8_t star_point_bank;
// Screen position of the last draw_star_point, and the frame offset of the
// last one that passed the screen test.
extern double star_point_x, star_point_y;
extern uint16_t star_point_offset;
// Screen x of the last add_glow centre in front of the viewer.
extern double glow_screen_x;

void blit_sky_cells(uint16_t source_start, uint8_t* frame_buffer, const uint8_t* source, const uint8_t* cell_list,
                    uint16_t list_bytes, uint16_t frame_offset);
void draw_starfield(uint16_t pixel_range);

void plot_dot_1(uint8_t colour, uint16_t offset);
void plot_dot_2(uint8_t colour, uint16_t offset);
void plot_dot_3(uint8_t colour, uint16_t offset);
void plot_dot_4(uint8_t colour, uint16_t offset);

void draw_globe(int16_t rotation, uint8_t* frame_buffer, const uint8_t* map, const uint8_t* point_list,
                uint16_t list_bytes, double x, double y, double z, float radius, uint8_t bank_bits, uint8_t floor);
void draw_globe_shade(int16_t start, uint8_t* frame_buffer, const uint8_t* point_list, uint16_t list_bytes, double x,
                      double y, double z, float radius, int16_t light_longitude, uint16_t threshold, uint8_t colour);

void draw_glow(uint8_t* frame_buffer, double x, double y, double z, float radius, float core);
void add_glow(uint8_t* buffer, double x, double y, double z, float radius, float core);

void draw_flare(double viewer_x, double viewer_y, double viewer_z, double x, double y, double z, double size,
                uint16_t step, uint8_t ghosts, uint8_t occlusion, int16_t x_shift, int16_t y_shift);

void brighten_pixel(uint16_t offset, uint8_t amount);
uint8_t draw_star_point(double x, double y, double z, double radius, uint8_t brightness);
