// The decoder against giflib: on well-formed files the first image must match giflib's indices
// painted through the colour table that applies (the image's local one, else the global one).

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GIFDecoder.h"

namespace {

// Decodes the first image of each listed fixture twice, once with giflib and once with
// CGIFDecoder, and compares the RGB bytes. DecodeWithGiflib walks the file record by record, turns
// indices into colours and puts interlaced rows in place itself, which makes the reference
// independent of the decoder under test. A problem on the giflib side stops the test with its own
// message, so it is not mistaken for a decoder fault.
std::string FixturePath(const std::string& strName) {
    return std::string(KELVANE_TEST_DATA) + "/gif/" + strName;
}

// The reference picture, in the same layout as the decoder's output: three bytes per pixel, row by
// row, without padding.
struct CReferenceImage {
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::vector<unsigned char> aRGB;
    bool bInterlaced = false;
};

// First image through giflib's line reader; rows come in stream order and are put in place here.
bool DecodeWithGiflib(const std::string& strPath, CReferenceImage& image, std::string& strProblem) {
    int nError = 0;
    GifFileType* pGif = DGifOpenFileName(strPath.c_str(), &nError);
    if (pGif == nullptr) {
        strProblem = GifErrorString(nError);
        return false;
    }
    // Closes the file on every return below. Closing also frees the colour tables, so the pointers
    // into pGif are valid only while this object lives.
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(pGif, [](GifFileType* p) {
        int nCloseError = 0;
        DGifCloseFile(p, &nCloseError);
    });
    GifRecordType record;
    // Passes over extensions until the first image or the trailer, whichever comes first.
    do {
        if (DGifGetRecordType(pGif, &record) == GIF_ERROR) {
            strProblem = "record type";
            return false;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int nCode = 0;
            GifByteType* pExtension = nullptr;
            if (DGifGetExtension(pGif, &nCode, &pExtension) == GIF_ERROR) {
                strProblem = "extension";
                return false;
            }
            // The sub-blocks must be read to their end, which giflib marks with a null pointer;
            // otherwise the next record type would be read from inside the extension.
            while (pExtension != nullptr) {
                if (DGifGetExtensionNext(pGif, &pExtension) == GIF_ERROR) {
                    strProblem = "extension data";
                    return false;
                }
            }
        }
    } while (record != IMAGE_DESC_RECORD_TYPE && record != TERMINATE_RECORD_TYPE);
    // The order matters: the descriptor is read only if the loop stopped at an image and not at
    // the trailer.
    if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(pGif) == GIF_ERROR) {
        strProblem = "image descriptor";
        return false;
    }
    const GifImageDesc& desc = pGif->Image;
    // The image's own table wins over the global one. With neither, giflib offers no colours to
    // compare, so a file that relies on an earlier file's table cannot be a case here.
    const ColorMapObject* pMap = desc.ColorMap != nullptr ? desc.ColorMap : pGif->SColorMap;
    if (pMap == nullptr) {
        strProblem = "no colour table";
        return false;
    }
    image.nWidth = static_cast<std::uint32_t>(desc.Width);
    image.nHeight = static_cast<std::uint32_t>(desc.Height);
    image.bInterlaced = desc.Interlace;
    image.aRGB.assign(std::size_t{image.nWidth} * image.nHeight * 3, 0);
    std::vector<GifPixelType> aLine(image.nWidth);
    // The target row for each line of the stream, in the order the lines arrive.
    std::vector<int> aRows;
    if (desc.Interlace) {
        // The four interlace passes by first row and step. Five rows come out as 0, 4, 2, 1, 3;
        // sixteen start with 0, 8, 4, 12.
        const int aStart[4] = {0, 4, 2, 1};
        const int aStep[4] = {8, 8, 4, 2};
        for (int nPass = 0; nPass < 4; ++nPass) {
            for (int y = aStart[nPass]; y < desc.Height; y += aStep[nPass]) {
                aRows.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < desc.Height; ++y) {
            aRows.push_back(y);
        }
    }
    for (int y : aRows) {
        // Each call returns the next line of the stream, whatever y is; y decides only where the
        // line is stored.
        if (DGifGetLine(pGif, aLine.data(), desc.Width) == GIF_ERROR) {
            strProblem = "line " + std::to_string(y);
            return false;
        }
        for (std::uint32_t x = 0; x < image.nWidth; ++x) {
            // Has to come before the lookup, which would otherwise read past the end of the table.
            if (aLine[x] >= pMap->ColorCount) {
                strProblem = "index beyond the colour table";
                return false;
            }
            const GifColorType& colour = pMap->Colors[aLine[x]];
            // With a width of 4, the pixel at x = 1, y = 2 starts at byte (2 * 4 + 1) * 3 = 27.
            unsigned char* pPixel =
                &image.aRGB[(std::size_t{static_cast<std::uint32_t>(y)} * image.nWidth + x) * 3];
            pPixel[0] = colour.Red;
            pPixel[1] = colour.Green;
            pPixel[2] = colour.Blue;
        }
    }
    return true;
}

// The file name selects the fixture and also supplies the test name; the description appears in
// the printed parameter.
struct CReferenceCase {
    const char* pName;
    const char* pWhat;
};

void PrintTo(const CReferenceCase& testCase, std::ostream* pStream) {
    *pStream << testCase.pName << " (" << testCase.pWhat << ")";
}

class GIFReferenceTest : public testing::TestWithParam<CReferenceCase> {};

TEST_P(GIFReferenceTest, FirstImageMatchesGiflib) {
    const std::string strPath = FixturePath(GetParam().pName);
    CReferenceImage reference;
    std::string strProblem;
    ASSERT_TRUE(DecodeWithGiflib(strPath, reference, strProblem)) << strProblem;

    CGIFDecoder decoder;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::unique_ptr<unsigned char[]> pPixels = decoder.GIFRead(strPath, nWidth, nHeight);
    ASSERT_NE(pPixels, nullptr) << decoder.m_strError;
    EXPECT_EQ(decoder.m_strError, "No Error");
    ASSERT_EQ(nWidth, reference.nWidth);
    ASSERT_EQ(nHeight, reference.nHeight);
    // The length is taken from the reference, which is right only because both sizes were asserted
    // equal just before.
    const std::vector<unsigned char> aDecoded(pPixels.get(), pPixels.get() + reference.aRGB.size());
    // Looks for the first differing byte so that a failure names one position. At width 10, byte
    // 100 belongs to pixel 33, which is x = 3, y = 3.
    std::size_t nFirstDifference = 0;
    while (nFirstDifference < aDecoded.size() &&
           aDecoded[nFirstDifference] == reference.aRGB[nFirstDifference]) {
        ++nFirstDifference;
    }
    EXPECT_EQ(nFirstDifference, aDecoded.size())
        << "first differing pixel at x=" << (nFirstDifference / 3) % nWidth
        << " y=" << nFirstDifference / 3 / nWidth;
}

// Files for this list must be readable by giflib to the end of their first image and have a colour
// table that covers every index used.
const CReferenceCase kReferenceCases[] = {
    {"photo_256.gif", "a photo quantised to 256 colours"},
    {"photo_interlaced.gif", "an interlaced photo"},
    {"photo_table_full.gif", "a photo long enough to fill the string table and clear it"},
    {"drawing_16.gif", "a flat drawing with a 16-entry table"},
    {"two_colours.gif", "two colours, the smallest code size"},
    {"one_pixel.gif", "a 1 x 1 picture"},
    {"transparent.gif", "a transparent index, painted in its table colour"},
    {"animated.gif", "an animation: its first frame only"},
    {"tiny_sub_blocks.gif", "one-byte sub-blocks: codes spanning three sub-blocks"},
    {"two_byte_sub_blocks.gif", "two-byte sub-blocks, interlaced"},
    {"aspect_49.gif", "aspect ratio byte 49, square"},
    {"interlaced_2_rows.gif", "an interlaced 2-row picture"},
    {"interlaced_5_rows.gif", "an interlaced 5-row picture"},
    {"interlaced_16_rows.gif", "an interlaced 16-row picture"},
    {"local_table_only.gif", "a local table and no global one"},
    {"local_over_global.gif", "a local table that overrides the global one"},
    {"first_frame_smaller.gif", "an image smaller than the logical screen, at an offset"},
    {"deferred_clear.gif", "a full string table kept without a clear code"},
    {"extensions.gif", "comment, plain text and graphic control extensions and stray bytes"},
};

INSTANTIATE_TEST_SUITE_P(WellFormed, GIFReferenceTest, testing::ValuesIn(kReferenceCases),
                         [](const testing::TestParamInfo<CReferenceCase>& info) {
                             // Test names may not contain a dot, and GoogleTest advises against
                             // underscores, so "photo_256.gif" becomes "photoX256". Two files that
                             // differ only after the first dot would clash.
                             std::string strName = info.param.pName;
                             strName = strName.substr(0, strName.find('.'));
                             for (char& c : strName) {
                                 if (c == '_') {
                                     c = 'X';
                                 }
                             }
                             return strName;
                         });

} // namespace
