// The decode straight into 32-bit pixels against the decode to R, G, B bytes of the same files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GIFDecoder.h"
#include "PixelBitmap.h"

namespace {

// Decodes fixture files through GIFReadBitmap and holds the outcome against GIFRead, using a
// separate decoder for each path so that neither error text can leak into the other. The later
// tests pass a callback that receives the picture size and can refuse it, and check when it runs
// and what a refusal leaves behind.
std::string FixturePath(const std::string& strName) {
    return std::string(KELVANE_TEST_DATA) + "/gif/" + strName;
}

std::vector<std::string> FixtureFiles() {
    std::vector<std::string> aFiles;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KELVANE_TEST_DATA) + "/gif")) {
        if (entry.path().extension() == ".gif") {
            aFiles.push_back(entry.path().string());
        }
    }
    // Directory iteration has no specified order; sorting gives the same sequence of files on
    // every run.
    std::sort(aFiles.begin(), aFiles.end());
    return aFiles;
}

// Packs three bytes as 0xAARRGGBB with alpha 255: the bytes 1, 2, 3 give 0xff010203.
std::uint32_t Opaque(const unsigned char* pRGB) {
    return 0xff000000u | std::uint32_t{pRGB[0]} << 16 | std::uint32_t{pRGB[1]} << 8 | pRGB[2];
}

// Broken streams included: the pixels a stream never reaches are opaque black in both.
TEST(GIFBitmapTest, EveryFixtureGivesThePixelsAndTheTextOfTheRGBDecode) {
    for (const std::string& strPath : FixtureFiles()) {
        SCOPED_TRACE(strPath);
        CGIFDecoder rgbDecoder;
        std::uint32_t nWidth = 0;
        std::uint32_t nHeight = 0;
        const std::unique_ptr<unsigned char[]> pRGB = rgbDecoder.GIFRead(strPath, nWidth, nHeight);
        CGIFDecoder bitmapDecoder;
        CPixelBitmap bitmap;
        const bool bOk = bitmapDecoder.GIFReadBitmap(strPath, bitmap);
        // Compared before the success check, since the texts must agree for failed decodes too.
        EXPECT_EQ(bitmapDecoder.m_strError, rgbDecoder.m_strError);
        // Must stop the test on a mismatch: the pixel loop below reads through pRGB.
        ASSERT_EQ(bOk, pRGB != nullptr);
        if (!bOk) {
            EXPECT_FALSE(bitmap.HasBitmap());
            continue;
        }
        ASSERT_EQ(bitmap.Width(), nWidth);
        ASSERT_EQ(bitmap.Height(), nHeight);
        const std::size_t nPixels = std::size_t{nWidth} * nHeight;
        // Counting the differences gives one failure per file instead of one per pixel.
        std::size_t nDiffering = 0;
        for (std::size_t i = 0; i < nPixels; ++i) {
            nDiffering += bitmap.Bits()[i] != Opaque(pRGB.get() + i * 3) ? 1 : 0;
        }
        EXPECT_EQ(nDiffering, 0u);
    }
}

TEST(GIFBitmapTest, RefusedPictureIsAskedWithItsSizeAndLeavesNoBitmap) {
    CGIFDecoder decoder;
    CPixelBitmap bitmap;
    // The bitmap holds pixels beforehand, so the last check shows that a refused decode drops
    // them.
    ASSERT_TRUE(bitmap.Create(2, 2));
    std::uint32_t nAskedWidth = 0;
    std::uint32_t nAskedHeight = 0;
    const bool bOk = decoder.GIFReadBitmap(FixturePath("interlaced_5_rows.gif"), bitmap,
                                           [&](std::uint32_t w, std::uint32_t h) {
                                               nAskedWidth = w;
                                               nAskedHeight = h;
                                               return false;
                                           });
    EXPECT_FALSE(bOk);
    EXPECT_EQ(decoder.m_strError, "Out of Memory in GIFRead");
    EXPECT_EQ(nAskedWidth, 4u);
    EXPECT_EQ(nAskedHeight, 5u);
    EXPECT_FALSE(bitmap.HasBitmap());
}

// One file and whether the size callback is expected to run for it.
struct CAskCase {
    const char* pName;
    const char* pFile;
    bool bAsked;
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const CAskCase& testCase, std::ostream* pStream) {
    *pStream << testCase.pName;
}

class GIFBitmapAskTest : public testing::TestWithParam<CAskCase> {};

// The size is asked for once the descriptor is read, before the local table and the pixels.
TEST_P(GIFBitmapAskTest, AsksOnlyForPicturesPastTheirDescriptor) {
    const CAskCase& testCase = GetParam();
    CGIFDecoder decoder;
    CPixelBitmap bitmap;
    bool bAsked = false;
    // The decode result is ignored on purpose: a file can be asked about and still fail
    // afterwards, as one with a short local table does.
    decoder.GIFReadBitmap(FixturePath(testCase.pFile), bitmap, [&](std::uint32_t, std::uint32_t) {
        bAsked = true;
        return true;
    });
    EXPECT_EQ(bAsked, testCase.bAsked);
}

// The 30000 file is refused by the decoder's own pixel limit before the callback gets a say.
const CAskCase kAskCases[] = {
    {"WellFormed", "drawing_16.gif", true},
    {"ShortLocalTable", "short_local_table.gif", true},
    {"ShortDescriptor", "short_descriptor.gif", false},
    {"AboveThePixelLimit", "huge_30000.gif", false},
};

INSTANTIATE_TEST_SUITE_P(Files, GIFBitmapAskTest, testing::ValuesIn(kAskCases),
                         [](const testing::TestParamInfo<CAskCase>& info) { return info.param.pName; });

} // namespace
