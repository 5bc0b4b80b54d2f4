/*
 * Checks the PNG encoder and decoder against each other and the start of the encoded data against
 * the PNG layout. One small sample bitmap goes through memory and through a temporary file and
 * must come back equal. The failing side is covered with an empty bitmap, folders that do not
 * exist and truncated data, where a refusal must leave the output bitmap unchanged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/gdi/png_codec.h"

namespace vt::platform {
namespace {

// Reads four bytes, most significant first, as PNG stores its numbers. The caller must make sure
// that at + 3 is inside the vector.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
           (static_cast<std::uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

// Width and height differ, so mixing them up would show, and the red and green steps give each
// pixel its own colour.
Bitmap sample() {
    Bitmap b(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) b.setPixel(x, y, rgb(x * 30, y * 50, (x * y * 17) & 0xFF));
    return b;
}

TEST(Png, EncodesSignatureSizeAndPixels) {
    const Bitmap b = sample();
    const std::vector<std::uint8_t> png = encodePng(b);
    // 33 bytes are the 8 of the signature plus the 25 of the IHDR chunk: length 4, type 4, data 13
    // and checksum 4. The type thus starts at 12, the width at 16 and the height at 20.
    ASSERT_GT(png.size(), 33u);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(be32(png, 16), 7u);
    EXPECT_EQ(be32(png, 20), 5u);
    Bitmap back;
    ASSERT_TRUE(decodePng(png.data(), png.size(), back));
    EXPECT_EQ(back, b);
}

TEST(Png, WritesAFileThatReadsBack) {
    // The process id keeps test processes running side by side from using the same file.
    const std::string path = (std::filesystem::temp_directory_path() / ("vt_gdi_png_" + std::to_string(::getpid()) + ".png")).string();
    const Bitmap b = sample();
    ASSERT_TRUE(writePng(b, path));
    // No partial file may be left beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    Bitmap back;
    ASSERT_TRUE(readPng(path, back));
    EXPECT_EQ(back, b);
    std::filesystem::remove(path);
    EXPECT_FALSE(writePng(b, "/nonexistent-folder/x.png"));
    EXPECT_FALSE(readPng("/nonexistent-folder/x.png", back));
}

TEST(Png, RefusesEmptyBitmapsAndBrokenFiles) {
    EXPECT_TRUE(encodePng(Bitmap()).empty());
    const std::vector<std::uint8_t> png = encodePng(sample());
    Bitmap out(1, 1, 0x010203);
    // The cuts fall inside the signature, right after it, inside IHDR, halfway, and 13 bytes
    // before the end. The closing IEND chunk has 12 bytes, so the last cut also takes one byte of
    // the chunk before it.
    for (std::size_t n : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{30}, png.size() / 2, png.size() - 13}) {
        const std::vector<std::uint8_t> prefix(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(decodePng(prefix.data(), prefix.size(), out)) << n;
    }
    EXPECT_EQ(out.pixel(0, 0), 0x010203u);
}

}  // namespace
}  // namespace vt::platform
