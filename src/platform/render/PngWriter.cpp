#include "platform/render/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace tw {

namespace {

// Silent: the caller reports the failure in its own words.
void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp back to the setjmp below, so this function holds no
// object with a destructor, and the jump's landing uses only locals set before the setjmp.
bool Encode(FILE* file, int width, int height, const uint8_t* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are mostly flat colour: unfiltered rows compress smaller than adaptive
    // filtering (which turns anti-aliased edges into noise) and twice as fast. zlib level 6:
    // level 9 saves a further ~15% at about three times the time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) png_write_row(png, rgb + row * static_cast<size_t>(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    if (width <= 0 || height <= 0) return false;
    if (rgb.size() < static_cast<size_t>(width) * 3 * static_cast<size_t>(height)) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = Encode(file, width, height, rgb.data());
    // libpng ignores a failing flush; the stream's error flag and fclose still tell.
    ok = !std::ferror(file) && ok;
    return std::fclose(file) == 0 && ok;
}

}  // namespace tw
