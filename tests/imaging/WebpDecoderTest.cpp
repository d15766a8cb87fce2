/*
 * Runs CWebpDecoder on fixture files and compares the pixels with stored PPM pictures, for lossy,
 * lossless, transparent and animated input. WebpRead takes a path and WebpReadMemory takes loaded
 * bytes; both return a buffer or null and report through m_strError. Failure rows check the start
 * of that text and that the size outputs stay as they were. The limit tests lower the pixel limit
 * through the constructor.
 */
#include "WebpDecoder.h"

#include "ExpectedPixels.h"
#include "PictureFileBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The helpers and row types here share names with those of the PNG tests; the unnamed namespace
// keeps them apart when both are linked into one program.
std::string Fixture(const std::string& strName) {
    return std::string(KELVANE_TEST_DATA) + "/webp/" + strName;
}

class WebpDecoderTest : public ::testing::TestWithParam<SPixelRow> {};

TEST_P(WebpDecoderTest, GivesThePixelsThatPilDecodes) {
    const SPixelRow& row = GetParam();
    const std::string strStem = row.szStem;
    // The background's name is part of the expected file's name: alpha_lossy_16x16 on slate is
    // compared with alpha_lossy_16x16.slate.ppm.
    const SExpectedPixels expected = ReadExpectedPixels(
        Fixture(row.szBackground != nullptr ? strStem + "." + row.szBackground + ".ppm" : strStem + ".ppm"));
    ASSERT_FALSE(expected.pixels.empty());
    CWebpDecoder decoder;
    // Transparent rows decode on a background; opaque ones must not depend on it.
    decoder.SetBackground(row.szBackground != nullptr ? FixtureBackground(row.szBackground)
                                                      : SRgbColour{1, 2, 3});
    std::uint32_t nWidth = 0, nHeight = 0;
    const auto pBuffer = decoder.WebpRead(Fixture(strStem + ".webp"), nWidth, nHeight);
    ASSERT_NE(pBuffer, nullptr) << decoder.m_strError;
    ASSERT_EQ(nWidth, expected.nWidth);
    ASSERT_EQ(nHeight, expected.nHeight);
    // Three bytes a pixel, without alpha, because transparency has already been blended into the
    // background. This must hold before memcmp reads both buffers to that length.
    ASSERT_EQ(expected.pixels.size(), std::size_t{nWidth} * nHeight * 3);
    EXPECT_EQ(std::memcmp(pBuffer.get(), expected.pixels.data(), expected.pixels.size()), 0);
    EXPECT_EQ(decoder.m_strError, "No Error");
}

// The animated file has two frames but one expected picture per background, so the result has the
// size of a single picture and not of a strip of frames.
INSTANTIATE_TEST_SUITE_P(
    Rows, WebpDecoderTest,
    ::testing::Values(SPixelRow{"Lossy", "lossy_24x16", nullptr},
                      SPixelRow{"Lossless", "lossless_24x16", nullptr},
                      SPixelRow{"AlphaLosslessOnWhite", "alpha_lossless_16x16", "white"},
                      SPixelRow{"AlphaLosslessOnSlate", "alpha_lossless_16x16", "slate"},
                      SPixelRow{"AlphaLossyOnWhite", "alpha_lossy_16x16", "white"},
                      SPixelRow{"AlphaLossyOnSlate", "alpha_lossy_16x16", "slate"},
                      SPixelRow{"AnimatedFirstFrameOnWhite", "animated_2frames", "white"},
                      SPixelRow{"AnimatedFirstFrameOnSlate", "animated_2frames", "slate"}),
    [](const auto& info) { return std::string(info.param.szTest); });

struct SFailureRow {
    const char* szTest;
    const char* szFile;
    const char* szErrorStart;
};

void PrintTo(const SFailureRow& row, std::ostream* os) {
    *os << row.szTest;
}

class WebpDecoderFailureTest : public ::testing::TestWithParam<SFailureRow> {};

TEST_P(WebpDecoderFailureTest, RefusesWithAText) {
    const SFailureRow& row = GetParam();
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadPictureFile(Fixture(row.szFile), 1 << 20, bytes));
    CWebpDecoder decoder;
    // Filled with values that are neither zero nor a fixture's size, so that any write by a
    // refused decode shows.
    std::uint32_t nWidth = 7, nHeight = 9;
    EXPECT_EQ(decoder.WebpReadMemory(bytes, nWidth, nHeight), nullptr);
    EXPECT_EQ(decoder.m_strError.rfind(row.szErrorStart, 0), 0u) << decoder.m_strError;
    EXPECT_EQ(nWidth, 7u);
    EXPECT_EQ(nHeight, 9u);
}

// A cut file and a damaged one must give different texts. The limit also covers the canvas size:
// 10000 x 10000 is 100,000,000 pixels. The last row climbs out of the webp directory with ..
// because Fixture puts that directory in front of every name.
INSTANTIATE_TEST_SUITE_P(
    Rows, WebpDecoderFailureTest,
    ::testing::Values(
        SFailureRow{"Truncated", "truncated.webp", "Error decoding WebP: file ends early"},
        SFailureRow{"Corrupt", "corrupt.webp", "Bad WebP header"},
        SFailureRow{"HeaderOver32Megapixels", "huge_8193x4096.webp", "WebP picture too large: 8193 x 4096"},
        SFailureRow{"CanvasOver32Megapixels", "huge_canvas.webp", "WebP picture too large: 10000 x 10000"},
        SFailureRow{"NotWebp", "../png/opaque_24x16.png", "Bad WebP header"}),
    [](const auto& info) { return std::string(info.param.szTest); });

TEST(WebpDecoderLimitTest, TheLowerLimitHookBoundsThePixelsExactly) {
    std::uint32_t nWidth = 0, nHeight = 0;
    // The limit is inclusive: 24 * 16 = 384 pixels pass at 384 and fail at 383. The lossless
    // fixture has the same 24 x 16 size in its message.
    CWebpDecoder atLimit(std::uint64_t{24} * 16);
    EXPECT_NE(atLimit.WebpRead(Fixture("lossless_24x16.webp"), nWidth, nHeight), nullptr)
        << atLimit.m_strError;
    CWebpDecoder belowLimit(std::uint64_t{24} * 16 - 1);
    EXPECT_EQ(belowLimit.WebpRead(Fixture("lossless_24x16.webp"), nWidth, nHeight), nullptr);
    EXPECT_EQ(belowLimit.m_strError, "WebP picture too large: 24 x 16");
}

TEST(WebpDecoderLimitTest, AMissingFileIsRefused) {
    CWebpDecoder decoder;
    std::uint32_t nWidth = 0, nHeight = 0;
    EXPECT_EQ(decoder.WebpRead(Fixture("no_such.webp"), nWidth, nHeight), nullptr);
    // Matches the start only, so text after it may vary.
    EXPECT_EQ(decoder.m_strError.rfind("Cannot read WebP file", 0), 0u);
}

TEST(WebpDecoderLimitTest, AnEmptyInputIsRefused) {
    CWebpDecoder decoder;
    std::uint32_t nWidth = 0, nHeight = 0;
    EXPECT_EQ(decoder.WebpReadMemory({}, nWidth, nHeight), nullptr);
    // Empty input must replace the success text, whatever the message says.
    EXPECT_NE(decoder.m_strError, "No Error");
}

} // namespace
