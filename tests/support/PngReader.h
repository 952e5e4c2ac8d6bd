#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::test {

struct PngImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Reads an 8-bit RGB PNG (rows top to bottom). Nullopt for anything else or any damage, so a
// test fails instead of comparing converted pixels.
inline std::optional<PngImage> ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The simplified API frees the image itself when it fails.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    if (image.format != PNG_FORMAT_RGB) {
        png_image_free(&image);
        return std::nullopt;
    }
    PngImage img{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    img.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, img.rgb.data(), 0, nullptr)) return std::nullopt;
    return img;
}

}  // namespace tw::test
