// Model files written byte by byte for the tests: count, vertex counts,
// x, y, z (four per polygon), colours.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct test_polygon {
    uint8_t count;
    std::array<float, 4> x, y, z;
    uint8_t colour;
};

inline std::string model_file(const std::vector<test_polygon>& polygons)
{
    std::string out;
    auto put_float = [&](float v) {
        char b[4];
        std::memcpy(b, &v, 4);
        out.append(b, 4);
    };
    out += static_cast<char>(polygons.size() & 0xFF);
    out += static_cast<char>(polygons.size() >> 8);
    for (const auto& p : polygons)
        out += static_cast<char>(p.count);
    for (const auto& p : polygons)
        for (float v : p.x)
            put_float(v);
    for (const auto& p : polygons)
        for (float v : p.y)
            put_float(v);
    for (const auto& p : polygons)
        for (float v : p.z)
            put_float(v);
    for (const auto& p : polygons)
        out += static_cast<char>(p.colour);
    return out;
}

// n copies of one small square.
inline std::vector<test_polygon> squares(size_t n, uint8_t colour = 20)
{
    return std::vector<test_polygon>(n, {4, {0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, colour});
}
