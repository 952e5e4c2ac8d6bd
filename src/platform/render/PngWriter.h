#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// Writes 8-bit RGB pixels (rows top to bottom) as a PNG file. The image data is stored
// uncompressed, which every PNG reader accepts and which needs no compression library.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace tw
