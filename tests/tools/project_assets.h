// The project's own data sources, read for the tests of the pack tool.
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/support_pack.h"
#include "tools/pack_content.h"

inline std::string asset(const std::string& relative)
{
    std::ifstream in(std::string(KESTRO_SOURCE_DIR) + "/assets/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything the tool packs, parsed and generated; problems collects what
// the parsers found.
inline pack_sources project_sources(pack_problems& problems)
{
    pack_sources s;
    s.font = parse_glyph_art(asset("font/glyphs.txt"), problems);
    s.walker = parse_model_text(asset("models/walker.model"), "walker.model", problems);
    s.flier = parse_model_text(asset("models/flier.model"), "flier.model", problems);
    s.hull = parse_model_text(asset("models/stardrifter.model"), "stardrifter.model", problems);
    s.critter1 = parse_model_text(asset("models/critter1.model"), "critter1.model", problems);
    s.sky = make_sky_cell_list();
    s.globe = make_globe_point_list();
    s.bmp_header = make_bmp_header();
    return s;
}

// The project's glyphs, packed as the tool packs them, put where the display
// reads its font; false when the art does not parse.
inline bool load_project_font()
{
    pack_problems problems;
    const font_masks_block font = parse_glyph_art(asset("font/glyphs.txt"), problems);
    if (!problems.empty())
        return false;
    std::memcpy(font_masks, font.data(), FONT_MASKS_BYTES);
    return true;
}
