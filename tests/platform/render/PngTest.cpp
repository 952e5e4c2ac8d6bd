#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/PngWriter.h"
#include "support/PngReader.h"

namespace tw {
namespace {

std::filesystem::path TempPng(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("tw-png-" + name + "-" + std::to_string(::getpid()) + ".png");
}

TEST(PngWriterTest, WritesAnImageThatReadsBackPixelForPixel) {
    auto path = TempPng("round-trip");
    // Busy pixels and an odd width, so every byte of every row is checked.
    const int w = 301, h = 90;
    std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 7) % 251);
    ASSERT_TRUE(WritePng(path.string(), w, h, rgb));
    auto image = test::ReadPng(path.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, w);
    EXPECT_EQ(image->height, h);
    EXPECT_EQ(image->rgb, rgb);
    std::filesystem::remove(path);
}

TEST(PngWriterTest, CompressesAFlatScreenFarBelowItsRawSize) {
    auto path = TempPng("flat");
    const int w = 1280, h = 720;
    std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 40, rgb[i + 1] = 30, rgb[i + 2] = 90;
    ASSERT_TRUE(WritePng(path.string(), w, h, rgb));
    EXPECT_LT(std::filesystem::file_size(path), rgb.size() / 50);
    auto image = test::ReadPng(path.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rgb, rgb);
    std::filesystem::remove(path);
}

TEST(PngWriterTest, FailsOnBadInputAndUnwritableFiles) {
    auto path = TempPng("bad");
    std::vector<uint8_t> rgb(300 * 90 * 3, 7);
    EXPECT_FALSE(WritePng(path.string(), 0, 10, rgb));
    EXPECT_FALSE(WritePng(path.string(), 10, -1, rgb));
    EXPECT_FALSE(WritePng(path.string(), 10, 10, {}));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(WritePng((path.parent_path() / "tw-no-such-dir" / "x.png").string(), 10, 10, rgb));
    // Opens but every write fails: libpng's error path, and the final flush, must both say so.
    if (std::filesystem::exists("/dev/full")) {
        // Noise, so the compressed data overflows the stream's buffer while encoding.
        uint32_t x = 1;
        for (uint8_t& v : rgb) v = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
        EXPECT_FALSE(WritePng("/dev/full", 300, 90, rgb));
        EXPECT_FALSE(WritePng("/dev/full", 2, 2, rgb));
    }
    // Not a PNG at all.
    std::ofstream(path) << "not a png";
    EXPECT_FALSE(test::ReadPng(path.string()));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace tw
