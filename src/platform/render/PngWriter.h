#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// Writes 8-bit RGB pixels (rows top to bottom) as a compressed PNG file. False for an empty
// size, too little data, or a file that cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace tw
