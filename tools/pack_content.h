// The data the project makes for the game: the readable sources under
// assets/ parsed, checked against everything the game's readers rely on,
// and laid out as supports.qxt and critter1.qxc. Used by kestro-pack and by
// the tests of its checks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/support_pack.h"
#include "surface/critter_poses.h"

// ---- models ----

struct pack_polygon {
    uint8_t count = 0;
    std::array<float, 4> x{}, y{}, z{};
    uint8_t colour = 0;
    int line = 0;   // where it stands in its source
};

struct pack_model {
    std::string name;
    std::vector<pack_polygon> polygons;
};

// Problems found by a parser or a check, one line each; empty means sound.
using pack_problems = std::vector<std::string>;

// "model", "unit", "poly <i> colour <c>" and "v x y z" lines; '#' starts a
// comment. Coordinates are divided by the unit.
pack_model parse_model_text(const std::string& text, const std::string& source, pack_problems& problems);
// The pv_model_file bytes: count, vertex counts, x, y, z, colours.
std::vector<uint8_t> model_file_bytes(const pack_model& model);

// What the animals' poses address in each model: the game's own lists and
// pivots.
using pose_list = named_pose_list;
const std::vector<pose_list>& walker_pose_lists();
const std::vector<pose_pivot>& walker_pivots();
const std::vector<pose_list>& flier_pose_lists();
const std::vector<pose_pivot>& flier_pivots();
const std::vector<pose_list>& critter1_pose_lists();
const std::vector<pose_pivot>& critter1_pivots();

enum class colour_rule : uint8_t {
    any_bank,     // the hull: its own colours
    first_bank,   // the animals: a bank is added when they are loaded
};

// The largest scale on each axis that the game loads a model with: the
// hull at 15 in the cabin, the animals stretched per area (the walkers and
// critter1 up to 1.0 in y and 1.25 in z, the fliers up to 1.3 and 1.75).
struct model_load_scale {
    float x, y, z;
};
constexpr model_load_scale HULL_LOAD_SCALE = {15, 15, 15};
constexpr model_load_scale WALKER_LOAD_SCALE = {1, 1.0f, 1.25f};
constexpr model_load_scale FLIER_LOAD_SCALE = {1, 1.3f, 1.75f};
constexpr model_load_scale CRITTER1_LOAD_SCALE = WALKER_LOAD_SCALE;

// Vertex counts, coordinates finite at the load scale, planar convex
// polygons, colours.
void check_model_polygons(const pack_model& model, colour_rule rule, model_load_scale scale,
                          pack_problems& problems);
// Every polygon and vertex a list or pivot names exists.
void check_pose_addresses(const pack_model& model, const std::vector<pose_list>& lists,
                          const std::vector<pose_pivot>& pivots, pack_problems& problems);
void check_walker(const pack_model& walker, pack_problems& problems);
void check_flier(const pack_model& flier, pack_problems& problems);
void check_critter1(const pack_model& critter1, const pack_model& walker, pack_problems& problems);
// The hull must fit its block and leave the cabin open where the player
// walks and where the display, the console and the dome stand.
void check_hull(const pack_model& hull, pack_problems& problems);
// The animal models of one surface area, depth-sort tables and work slot
// included, must fit the model store.
void check_surface_budget(const pack_model& walker, const pack_model& flier, const pack_model& critter1,
                          pack_problems& problems);

// ---- the 3D font ----

using font_masks_block = std::array<uint32_t, FONT_GLYPHS * FONT_GLYPH_ROWS>;
constexpr int GLYPH_ART_COLUMNS = 32;
// Lit art column i (0 = leftmost as seen) is mask bit 32 - i: the letter's
// texture runs from its right edge leftward and the glyph writer sets bit k
// one texel left of bit k - 1's, starting one texel right of the face.
constexpr int glyph_art_bit(int column) { return 32 - column; }
font_masks_block parse_glyph_art(const std::string& text, pack_problems& problems);
void check_font(const font_masks_block& font, pack_problems& problems);

// ---- the sky-cell list and the globe point list ----

using sky_cell_block = std::array<uint16_t, SKY_CELL_ENTRIES>;
using globe_point_block = std::array<std::array<int8_t, 2>, GLOBE_POINT_ENTRIES>;

// The frame offsets the surface passes with the list range over these.
constexpr int32_t SKY_FRAME_OFFSET_LOWEST = -2247;
constexpr int32_t SKY_FRAME_OFFSET_HIGHEST = 1;
// The surface starts the list at most this far into the 64800-byte sky map.
constexpr uint32_t SKY_SOURCE_START_HIGHEST = 37260;
constexpr uint32_t SKY_MAP_BYTES = 64800;
// A globe's map cursor starts at most this far in (the largest rotation).
constexpr uint32_t GLOBE_ROTATION_HIGHEST = 718;
constexpr uint32_t GLOBE_ROTATION_LOWEST_MAGNITUDE = 359;
constexpr uint32_t GLOBE_MAP_BYTES = 64800;
constexpr double GLOBE_SCALE_HIGHEST = 1.32;

sky_cell_block make_sky_cell_list();
void check_sky_cell_list(const sky_cell_block& list, pack_problems& problems);
globe_point_block make_globe_point_list();
void check_globe_point_list(const globe_point_block& list, pack_problems& problems);

// ---- the picture header template ----

std::array<uint8_t, BMP_HEADER_BYTES> make_bmp_header();
void check_bmp_header(const std::array<uint8_t, BMP_HEADER_BYTES>& header, pack_problems& problems);

// ---- the files ----

struct pack_sources {
    font_masks_block font{};
    pack_model walker, flier, hull, critter1;
    sky_cell_block sky{};
    globe_point_block globe{};
    std::array<uint8_t, BMP_HEADER_BYTES> bmp_header{};
};

// Runs every check; the pack may be written only when nothing is found.
pack_problems check_pack_sources(const pack_sources& sources);
// The 60776-byte pack, blocks at their offsets from the end.
std::vector<uint8_t> support_pack_bytes(const pack_sources& sources);
// An empty star-label file: a version-1 header, no records.
std::array<uint8_t, 10> empty_star_label_file();

// ---- previews ----

// An 8-bit BMP of any size with a grey ramp palette in each bank.
bool write_preview_bmp(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);
std::vector<uint8_t> glyph_sheet_pixels(const font_masks_block& font, int& width, int& height);
// The model seen from its left side, from above and from behind, flat-shaded.
std::vector<uint8_t> model_views_pixels(const pack_model& model, int& width, int& height);
// A globe drawn from the point list over a test map of bands and meridians.
std::vector<uint8_t> globe_preview_pixels(const globe_point_block& list, int& width, int& height);
