#include "BoxScaler.h"

#include <algorithm>
#include <cstddef>

namespace {

// n * m / d rounded to the nearest, at least 1; the product fits easily in 64 bits.
std::uint32_t ScaledSide(std::uint32_t n, std::uint32_t m, std::uint32_t d) {
    const std::uint64_t nScaled = (std::uint64_t{n} * m + d / 2) / d;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(nScaled, 1));
}

// One pass along a line of nOld samples, nStride bytes apart, into nNew samples. In units of
// 1/(nOld * nNew) of the line, old sample j spans [j * nNew, (j + 1) * nNew) and new sample i spans
// [i * nOld, (i + 1) * nOld): the overlaps are whole numbers and each new sample's sum to nOld.
void ScaleLine(const unsigned char* pIn, std::size_t nInStride, std::uint32_t nOld, unsigned char* pOut,
               std::size_t nOutStride, std::uint32_t nNew) {
    std::uint64_t j = 0;
    for (std::uint64_t i = 0; i < nNew; ++i) {
        const std::uint64_t nStart = i * nOld;
        const std::uint64_t nEnd = nStart + nOld;
        std::uint64_t sums[3] = {0, 0, 0};
        while (j < nOld) {
            const std::uint64_t nFrom = std::max(j * nNew, nStart);
            const std::uint64_t nTo = std::min((j + 1) * nNew, nEnd);
            const unsigned char* pSample = pIn + j * nInStride;
            for (int c = 0; c < 3; ++c)
                sums[c] += pSample[c] * (nTo - nFrom);
            if ((j + 1) * nNew > nEnd)
                break; // the old sample reaches into the next new one
            ++j;
        }
        for (int c = 0; c < 3; ++c)
            pOut[i * nOutStride + static_cast<std::size_t>(c)] =
                static_cast<unsigned char>((sums[c] + nOld / 2) / nOld);
    }
}

} // namespace

void FitInside(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nClientWidth,
               std::uint32_t nClientHeight, std::uint32_t& nFitWidth, std::uint32_t& nFitHeight) {
    nFitWidth = nWidth;
    nFitHeight = nHeight;
    if (nWidth == 0 || nHeight == 0 || nClientWidth == 0 || nClientHeight == 0 ||
        (nWidth <= nClientWidth && nHeight <= nClientHeight))
        return;
    // The side that passes its bound by the larger factor sets the scale.
    if (std::uint64_t{nWidth} * nClientHeight >= std::uint64_t{nHeight} * nClientWidth) {
        nFitWidth = nClientWidth;
        nFitHeight = std::min(ScaledSide(nHeight, nClientWidth, nWidth), nClientHeight);
    } else {
        nFitHeight = nClientHeight;
        nFitWidth = std::min(ScaledSide(nWidth, nClientHeight, nHeight), nClientWidth);
    }
}

std::unique_ptr<unsigned char[]> ScaleDownRgb(const unsigned char* pRgb, std::uint32_t nWidth,
                                              std::uint32_t nHeight, std::uint32_t nNewWidth,
                                              std::uint32_t nNewHeight) {
    if (pRgb == nullptr || nNewWidth == 0 || nNewHeight == 0 || nNewWidth > nWidth || nNewHeight > nHeight)
        return nullptr;
    const std::size_t nOldRow = std::size_t{nWidth} * 3;
    const std::size_t nNewRow = std::size_t{nNewWidth} * 3;
    auto pRows = std::make_unique<unsigned char[]>(nNewRow * nHeight);
    for (std::size_t y = 0; y < nHeight; ++y)
        ScaleLine(pRgb + y * nOldRow, 3, nWidth, pRows.get() + y * nNewRow, 3, nNewWidth);
    auto pOut = std::make_unique<unsigned char[]>(nNewRow * nNewHeight);
    for (std::size_t x = 0; x < nNewWidth; ++x)
        ScaleLine(pRows.get() + x * 3, nNewRow, nHeight, pOut.get() + x * 3, nNewRow, nNewHeight);
    return pOut;
}
