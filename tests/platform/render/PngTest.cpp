#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/PngWriter.h"
#include "support/PngReader.h"

namespace tw {
namespace {

TEST(PngWriterTest, WritesAnImageThatReadsBackPixelForPixel) {
    auto path =
        std::filesystem::temp_directory_path() / ("tw-png-" + std::to_string(::getpid()) + ".png");
    // Wider than one stored block, so the data spans several.
    const int w = 300, h = 90;
    std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 7) % 251);
    ASSERT_TRUE(WritePng(path.string(), w, h, rgb));
    auto image = test::ReadPng(path.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, w);
    EXPECT_EQ(image->height, h);
    EXPECT_EQ(image->rgb, rgb);
    std::filesystem::remove(path);
    EXPECT_FALSE(WritePng(path.string(), 0, 10, rgb));
    EXPECT_FALSE(WritePng(path.string(), 10, 10, {}));
}

}  // namespace
}  // namespace tw
