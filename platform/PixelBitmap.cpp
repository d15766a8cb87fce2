/*
 * Owns a pixel buffer and fills it with black or from packed RGB bytes. Allocate is the one place
 * where the buffer and its size change, and the other methods write pixels only after it succeeds.
 */
#include "PixelBitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

bool CPixelBitmap::Create(std::uint32_t nWidth, std::uint32_t nHeight) {
    if (!Allocate(nWidth, nHeight))
        return false;
    std::fill_n(m_pBits.get(), std::size_t{m_nWidth} * m_nHeight, 0xff000000u);
    return true;
}

bool CPixelBitmap::Allocate(std::uint32_t nWidth, std::uint32_t nHeight) {
    // The old buffer goes before the new one is requested, so the two are never held together, and
    // every failure below leaves an empty bitmap.
    m_pBits.reset();
    m_nWidth = 0;
    m_nHeight = 0;
    if (nWidth == 0 || nHeight == 0) {
        return false;
    }
    // Two 32-bit factors cannot overflow 64 bits; the next test keeps the byte count within
    // size_t.
    const std::uint64_t nPixels = std::uint64_t{nWidth} * nHeight;
    if (nPixels > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t)) {
        return false;
    }
    std::unique_ptr<std::uint32_t[]> pBits(new (std::nothrow) std::uint32_t[nPixels]);
    if (!pBits) {
        return false;
    }
    m_pBits = std::move(pBits);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

bool CPixelBitmap::CreateFromRGB(std::uint32_t nWidth, std::uint32_t nHeight, const unsigned char* pRGB,
                                 std::size_t nBytes) {
    if (!Allocate(nWidth, nHeight))
        return false;
    // Dividing avoids overflow in width x height x 3: a 2 x 1 picture needs 6 bytes, and 5 / 3 = 1
    // is too few.
    if (pRGB == nullptr || nBytes / 3 < std::size_t{nWidth} * nHeight) {
        Allocate(0, 0);
        return false;
    }
    ConvertFromRGB(pRGB);
    return true;
}

void CPixelBitmap::ConvertFromRGB(const unsigned char* pRGB) {
    const std::size_t nPixels = std::size_t{m_nWidth} * m_nHeight;
    std::uint32_t* pOut = m_pBits.get();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels from three words: r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3.
        for (; i + 4 <= nPixels; i += 4, pRGB += 12) {
            std::uint32_t w0, w1, w2;
            std::memcpy(&w0, pRGB, 4);
            std::memcpy(&w1, pRGB + 4, 4);
            std::memcpy(&w2, pRGB + 8, 4);
            // Loaded little-endian, w0 is r1 b0 g0 r0 from the top byte; the shift drops r1 and
            // the swap leaves 0 r0 g0 b0.
            pOut[i] = 0xff000000u | __builtin_bswap32(w0 << 8);
            pOut[i + 1] = 0xff000000u | ((w0 >> 8) & 0xff0000u) | ((w1 << 8) & 0xff00u) | ((w1 >> 8) & 0xffu);
            pOut[i + 2] = 0xff000000u | (w1 & 0xff0000u) | ((w1 >> 16) & 0xff00u) | (w2 & 0xffu);
            pOut[i + 3] = 0xff000000u | (__builtin_bswap32(w2) & 0xffffffu);
        }
    }
    // Takes the last one to three pixels, or all of them on other byte orders.
    for (; i < nPixels; ++i, pRGB += 3) {
        pOut[i] = 0xff000000u | (std::uint32_t{pRGB[0]} << 16) | (std::uint32_t{pRGB[1]} << 8) | pRGB[2];
    }
}
