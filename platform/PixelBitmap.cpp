#include "PixelBitmap.h"

#include <algorithm>
#include <limits>
#include <new>

bool CPixelBitmap::Create(std::uint32_t nWidth, std::uint32_t nHeight) {
    m_pBits.reset();
    m_nWidth = 0;
    m_nHeight = 0;
    if (nWidth == 0 || nHeight == 0) {
        return false;
    }
    const std::uint64_t nPixels = std::uint64_t{nWidth} * nHeight;
    if (nPixels > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t)) {
        return false;
    }
    std::unique_ptr<std::uint32_t[]> pBits(new (std::nothrow) std::uint32_t[nPixels]);
    if (!pBits) {
        return false;
    }
    std::fill_n(pBits.get(), nPixels, 0xff000000u);
    m_pBits = std::move(pBits);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

bool CPixelBitmap::SetFromRGB(const unsigned char* pRGB, std::size_t nBytes) {
    if (!m_pBits || pRGB == nullptr) {
        return false;
    }
    const std::size_t nPixels = std::size_t{m_nWidth} * m_nHeight;
    if (nBytes / 3 < nPixels) {
        return false;
    }
    std::uint32_t* pOut = m_pBits.get();
    for (std::size_t i = 0; i < nPixels; ++i, pRGB += 3) {
        pOut[i] = 0xff000000u | (std::uint32_t{pRGB[0]} << 16) | (std::uint32_t{pRGB[1]} << 8) | pRGB[2];
    }
    return true;
}
