/*
 * Runs CPngDecoder on fixture files and compares its output byte for byte with stored PPM
 * pictures. The pixel rows go through PngRead, which takes a path, and the failure rows through
 * PngReadMemory, which takes bytes already loaded. Either call returns a buffer or null and leaves
 * its verdict in m_strError. The limit tests pass a smaller pixel limit to the constructor, so
 * that a small picture can reach it.
 */
#include "PngDecoder.h"

#include "ExpectedPixels.h"
#include "PictureFileBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string Fixture(const std::string& strName) {
    return std::string(KELVANE_TEST_DATA) + "/png/" + strName;
}

class PngDecoderTest : public ::testing::TestWithParam<SPixelRow> {};

// One PNG with transparency can have several expected files, one per background: transparent_16x16
// on white is compared with transparent_16x16.white.ppm. A row with a null background uses the
// plain stem.
TEST_P(PngDecoderTest, GivesThePixelsThatPilDecodes) {
    const SPixelRow& row = GetParam();
    const std::string strStem = row.szStem;
    const SExpectedPixels expected = ReadExpectedPixels(
        Fixture(row.szBackground != nullptr ? strStem + "." + row.szBackground + ".ppm" : strStem + ".ppm"));
    // Stops here if the expected picture gave no pixels, since comparing against nothing would
    // prove nothing.
    ASSERT_FALSE(expected.pixels.empty());
    CPngDecoder decoder;
    // Transparent rows decode on a background; opaque ones must not depend on it.
    decoder.SetBackground(row.szBackground != nullptr ? FixtureBackground(row.szBackground)
                                                      : SRgbColour{1, 2, 3});
    std::uint32_t nWidth = 0, nHeight = 0;
    const auto pBuffer = decoder.PngRead(Fixture(strStem + ".png"), nWidth, nHeight);
    ASSERT_NE(pBuffer, nullptr) << decoder.m_strError;
    ASSERT_EQ(nWidth, expected.nWidth);
    ASSERT_EQ(nHeight, expected.nHeight);
    // Three bytes a pixel with no line padding. The sizes must agree before memcmp, which reads
    // that many bytes from both buffers.
    ASSERT_EQ(expected.pixels.size(), std::size_t{nWidth} * nHeight * 3);
    EXPECT_EQ(std::memcmp(pBuffer.get(), expected.pixels.data(), expected.pixels.size()), 0);
    EXPECT_EQ(decoder.m_strError, "No Error");
}

INSTANTIATE_TEST_SUITE_P(Rows, PngDecoderTest,
                         ::testing::Values(SPixelRow{"Opaque", "opaque_24x16", nullptr},
                                           SPixelRow{"Grey", "grey_20x12", nullptr},
                                           SPixelRow{"Palette", "palette_16x16", nullptr},
                                           SPixelRow{"Rgb16", "rgb16_12x8", nullptr},
                                           SPixelRow{"Grey16", "grey16_10x6", nullptr},
                                           SPixelRow{"Interlaced", "interlaced_33x17", nullptr},
                                           SPixelRow{"AnimatedGivesDefaultImage", "apng_2frames", nullptr},
                                           SPixelRow{"TransparentOnWhite", "transparent_16x16", "white"},
                                           SPixelRow{"TransparentOnSlate", "transparent_16x16", "slate"},
                                           SPixelRow{"PaletteTrnsOnWhite", "palette_trns_16x16", "white"},
                                           SPixelRow{"PaletteTrnsOnSlate", "palette_trns_16x16", "slate"},
                                           SPixelRow{"GreyAlphaOnWhite", "grey_alpha_12x10", "white"},
                                           SPixelRow{"GreyAlphaOnSlate", "grey_alpha_12x10", "slate"}),
                         [](const auto& info) { return std::string(info.param.szTest); });

struct SFailureRow {
    const char* szTest;
    const char* szFile;
    // Only the start of the message is compared, so a row need not repeat any detail that follows
    // it.
    const char* szErrorStart;
};

void PrintTo(const SFailureRow& row, std::ostream* os) {
    *os << row.szTest;
}

class PngDecoderFailureTest : public ::testing::TestWithParam<SFailureRow> {};

TEST_P(PngDecoderFailureTest, RefusesWithAText) {
    const SFailureRow& row = GetParam();
    std::vector<std::uint8_t> bytes;
    // The file has to load, within 1 MiB, or the refusal below would not come from the decoder.
    ASSERT_TRUE(ReadPictureFile(Fixture(row.szFile), 1 << 20, bytes));
    CPngDecoder decoder;
    // Values that no fixture has, so the checks at the end show that a refused picture leaves the
    // caller's sizes untouched.
    std::uint32_t nWidth = 7, nHeight = 9;
    EXPECT_EQ(decoder.PngReadMemory(bytes, nWidth, nHeight), nullptr);
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(decoder.m_strError.rfind(row.szErrorStart, 0), 0u) << decoder.m_strError;
    EXPECT_EQ(nWidth, 7u);
    EXPECT_EQ(nHeight, 9u);
}

// 8193 x 4096 is 33,558,528 pixels, just 4,096 more than 32 * 1024 * 1024, so that row sits one
// column past the limit it is named for. Its message carries the size, which shows that the header
// was read before the refusal.
INSTANTIATE_TEST_SUITE_P(Rows, PngDecoderFailureTest,
                         ::testing::Values(SFailureRow{"Truncated", "truncated.png", "Error decoding PNG"},
                                           SFailureRow{"CorruptCrc", "corrupt_crc.png", "Error decoding PNG"},
                                           SFailureRow{"HeaderOver32Megapixels", "huge_8193x4096.png",
                                                       "PNG picture too large: 8193 x 4096"},
                                           SFailureRow{"NotPng", "not_png.png", "Bad PNG header"}),
                         [](const auto& info) { return std::string(info.param.szTest); });

TEST(PngDecoderLimitTest, TheLowerLimitHookBoundsThePixelsExactly) {
    std::uint32_t nWidth = 0, nHeight = 0;
    // 24 * 16 = 384 pixels are allowed at a limit of 384 and refused at 383, so the limit itself
    // is still a valid size.
    CPngDecoder atLimit(std::uint64_t{24} * 16);
    EXPECT_NE(atLimit.PngRead(Fixture("opaque_24x16.png"), nWidth, nHeight), nullptr) << atLimit.m_strError;
    CPngDecoder belowLimit(std::uint64_t{24} * 16 - 1);
    EXPECT_EQ(belowLimit.PngRead(Fixture("opaque_24x16.png"), nWidth, nHeight), nullptr);
    EXPECT_EQ(belowLimit.m_strError, "PNG picture too large: 24 x 16");
}

TEST(PngDecoderLimitTest, AMissingFileIsRefused) {
    CPngDecoder decoder;
    std::uint32_t nWidth = 0, nHeight = 0;
    EXPECT_EQ(decoder.PngRead(Fixture("no_such.png"), nWidth, nHeight), nullptr);
    // The path variant has its own message for a file it cannot read, distinct from the decoding
    // errors.
    EXPECT_EQ(decoder.m_strError.rfind("Cannot read PNG file", 0), 0u);
}

TEST(PngDecoderLimitTest, AnEmptyInputIsRefused) {
    CPngDecoder decoder;
    std::uint32_t nWidth = 0, nHeight = 0;
    EXPECT_EQ(decoder.PngReadMemory({}, nWidth, nHeight), nullptr);
    // The wording is left open for empty input; it only must not read as success.
    EXPECT_NE(decoder.m_strError, "No Error");
}

} // namespace
