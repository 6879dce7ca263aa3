// Picture files for the surface's picture tests: the pack's BMP header
// block, 8-bit pictures made byte by byte, and the fields read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "engine/support_pack.h"
#include "support/test_support.h"

// A 320 x 200, 8-bit header with the pixel data at 1078.
inline std::string bmp_header_template()
{
    std::string h(54, '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[static_cast<size_t>(at + i)] = static_cast<char>(v >> (8 * i) & 255);
    };
    h[0] = 'B';
    h[1] = 'M';
    put32(2, 65078);
    put32(10, 1078);
    put32(14, 40);
    put32(18, 320);
    put32(22, 200);
    h[26] = 1;
    h[28] = 8;
    put32(46, 256);
    return h;
}

inline void plant_support_pack(const temp_game_tree& tree)
{
    std::string pack(SUPPORT_PACK_BYTES, '\x5a');
    pack.replace(SUPPORT_PACK_BYTES + BMP_HEADER_OFFSET, BMP_HEADER_BYTES, bmp_header_template());
    tree.write("data/supports.qxt", pack);
}

inline uint32_t le32_at(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

inline uint8_t byte_at(const std::string& s, size_t at) { return static_cast<uint8_t>(s[at]); }

// The names in a folder of the tree, sorted, each followed by a space.
inline std::string folder_listing(const temp_game_tree& tree, const std::string& folder)
{
    std::set<std::string> sorted;
    for (const auto& e : std::filesystem::directory_iterator(tree.path(folder)))
        sorted.insert(e.path().filename().string());
    std::string names;
    for (const auto& n : sorted)
        names += n + " ";
    return names;
}
