/*
 * Pixel arithmetic for the rows of a JPEG decode, with no state kept between calls. A row either
 * comes from a separate buffer or already lies inside its own output row and is rewritten there,
 * which works only because each loop reads a pixel's samples before storing over them. The 32-bit
 * pixels are stored through memcpy, so a row needs no alignment.
 */
#include "JpegConvert.h"

#include <bit>
#include <cstring>

bool JpegConvertRow(const unsigned char* pIn, unsigned char* pOut, std::uint32_t nWidth, int nComponents,
                    bool bCmykFile) {
    if (nComponents != 4) {
        return true;
    }
    if (!bCmykFile) {
        return false;
    }
    // K scales the other three samples, rounding down: 255 keeps a sample, 0 gives black, and 200
    // with K 128 gives 200 * 128 / 255 = 100.
    for (std::uint32_t i = 0; i < nWidth; ++i, pIn += 4, pOut += 3) {
        const unsigned k = pIn[3];
        pOut[0] = static_cast<unsigned char>(pIn[0] * k / 255);
        pOut[1] = static_cast<unsigned char>(pIn[1] * k / 255);
        pOut[2] = static_cast<unsigned char>(pIn[2] * k / 255);
    }
    return true;
}

void JpegExpandGrayInPlace(unsigned char* pRow, std::uint32_t nWidth) {
    const unsigned char* pGray = pRow + std::size_t{nWidth} * 2;
    std::uint32_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels a step as three little-endian words: g0 g0 g0 g1 | g1 g1 g2 g2 | g2 g3 g3 g3.
        // The words end at 3x + 12, at most where the next step's four gray bytes begin (2w + x + 4).
        for (; x + 4 <= nWidth; x += 4) {
            // All four gray bytes are loaded before the first store: at nWidth 4 they stand at
            // offsets 8 to 11, just where the third word goes.
            std::uint32_t nGray;
            std::memcpy(&nGray, pGray + x, 4);
            const std::uint32_t g0 = nGray & 0xff, g1 = (nGray >> 8) & 0xff, g2 = (nGray >> 16) & 0xff,
                                g3 = nGray >> 24;
            const std::uint32_t w0 = g0 * 0x010101u | g1 << 24;
            const std::uint32_t w1 = g1 * 0x0101u | g2 * 0x01010000u;
            const std::uint32_t w2 = g2 | g3 * 0x01010100u;
            unsigned char* pOut = pRow + std::size_t{x} * 3;
            std::memcpy(pOut, &w0, 4);
            std::memcpy(pOut + 4, &w1, 4);
            std::memcpy(pOut + 8, &w2, 4);
        }
    }
    // Takes the last nWidth % 4 pixels, or the whole row on a big-endian machine.
    for (; x < nWidth; ++x) {
        const unsigned char g = pGray[x];
        unsigned char* pOut = pRow + std::size_t{x} * 3;
        pOut[0] = pOut[1] = pOut[2] = g;
    }
}

void JpegCmykToPixelsInPlace(unsigned char* pRow, std::uint32_t nWidth) {
    for (std::uint32_t i = 0; i < nWidth; ++i, pRow += 4) {
        const std::uint32_t k = pRow[3];
        const std::uint32_t nPixel =
            0xff000000u | (pRow[0] * k / 255) << 16 | (pRow[1] * k / 255) << 8 | (pRow[2] * k / 255);
        std::memcpy(pRow, &nPixel, 4);
    }
}

void JpegFillBlackPixels(unsigned char* pRow, std::size_t nPixels) {
    // A zero fill would not do, since the top byte has to be 0xff.
    constexpr std::uint32_t kBlack = 0xff000000u;
    for (std::size_t i = 0; i < nPixels; ++i, pRow += 4) {
        std::memcpy(pRow, &kBlack, 4);
    }
}

void JpegRgbToPixels(const unsigned char* pIn, unsigned char* pOut, std::uint32_t nWidth) {
    for (std::uint32_t i = 0; i < nWidth; ++i, pIn += 3, pOut += 4) {
        const std::uint32_t nPixel =
            0xff000000u | std::uint32_t{pIn[0]} << 16 | std::uint32_t{pIn[1]} << 8 | pIn[2];
        std::memcpy(pOut, &nPixel, 4);
    }
}

void JpegGrayToPixels(const unsigned char* pIn, unsigned char* pOut, std::uint32_t nWidth) {
    for (std::uint32_t i = 0; i < nWidth; ++i, pOut += 4) {
        // The product repeats the gray byte without a carry: 0x40 gives 0x404040, and even 0xff
        // stays below the top byte.
        const std::uint32_t nPixel = 0xff000000u | pIn[i] * 0x010101u;
        std::memcpy(pOut, &nPixel, 4);
    }
}
