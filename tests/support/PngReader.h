#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tw::test {

struct PngImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Reads the PNGs the game writes: 8-bit RGB, filter 0, stored deflate blocks. Nullopt for
// anything else, so a test fails instead of misreading.
inline std::optional<PngImage> ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) |
               d[at + 3];
    };
    if (d.size() < 33 || d[1] != 'P' || d[2] != 'N' || d[3] != 'G') return std::nullopt;
    PngImage img;
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 8 <= d.size();) {
        uint32_t len = u32(at);
        std::string type(d.begin() + long(at + 4), d.begin() + long(at + 8));
        if (at + 12 + len > d.size()) return std::nullopt;
        if (type == "IHDR") {
            img.width = int(u32(at + 8));
            img.height = int(u32(at + 12));
            if (d[at + 16] != 8 || d[at + 17] != 2) return std::nullopt;
        } else if (type == "IDAT") {
            z.insert(z.end(), d.begin() + long(at + 8), d.begin() + long(at + 8 + len));
        }
        at += 12 + len;
    }
    std::vector<uint8_t> raw;
    for (size_t at = 2; at + 5 <= z.size();) {
        bool last = z[at] & 1;
        if ((z[at] >> 1) != 0) return std::nullopt;  // only stored blocks
        size_t n = z[at + 1] | (size_t(z[at + 2]) << 8);
        raw.insert(raw.end(), z.begin() + long(at + 5), z.begin() + long(at + 5 + n));
        at += 5 + n;
        if (last) break;
    }
    size_t row = size_t(img.width) * 3;
    if (raw.size() != (row + 1) * size_t(img.height)) return std::nullopt;
    for (int y = 0; y < img.height; ++y) {
        if (raw[size_t(y) * (row + 1)] != 0) return std::nullopt;
        auto b = raw.begin() + long(size_t(y) * (row + 1) + 1);
        img.rgb.insert(img.rgb.end(), b, b + long(row));
    }
    return img;
}

}  // namespace tw::test
