/*
 * Turns colour indices held in code stream order into output pixels, looking each one up in a
 * table of ready-made pixel words. Each PaintRows call gets the whole index buffer and a count,
 * and paints just the rows completed since the last call. One counter finds a row's indices in the
 * stream and another its place in the picture; interlacing makes them diverge. Finish has to come
 * last, because it blackens whatever is still unpainted.
 */
#include "GIFPixelWriter.h"

#include <algorithm>
#include <cstring>

#include "GIFPalette.h"

namespace {
// Interlace passes: the first row and the row step of each.
constexpr std::size_t kPassStart[4] = {0, 4, 2, 1};
constexpr std::size_t kPassStep[4] = {8, 8, 4, 2};
constexpr std::size_t kPasses = 4;
constexpr std::uint32_t kOpaque = 0xff000000u;
constexpr std::size_t kRGBBytes = 3;

// Needs nCount of at least 1, since nCount - 1 would wrap at zero; PaintRun returns early for an
// empty run.
void PaintRGB(unsigned char* pPixel, const std::uint8_t* pIndices, std::size_t nCount,
              const std::uint32_t* pColors) {
    // Each 4-byte store spills one byte into the next pixel, which the next store overwrites; the
    // last pixel of the run takes 3 bytes, so nothing past the run is touched.
    for (std::size_t i = 0; i + 1 < nCount; ++i) {
        std::memcpy(pPixel + i * kRGBBytes, &pColors[pIndices[i]], 4);
    }
    std::memcpy(pPixel + (nCount - 1) * kRGBBytes, &pColors[pIndices[nCount - 1]], kRGBBytes);
}

void PaintXRGB(std::uint32_t* pPixel, const std::uint8_t* pIndices, std::size_t nCount,
               const std::uint32_t* pColors) {
    for (std::size_t i = 0; i < nCount; ++i) {
        pPixel[i] = pColors[pIndices[i]];
    }
}
} // namespace

CGIFPixelWriter::CGIFPixelWriter(void* pOutput, EGIFPixelFormat format, std::uint32_t nWidth,
                                 std::uint32_t nHeight, bool bInterlaced, const CGIFPalette& table)
    : m_pOutput(static_cast<unsigned char*>(pOutput)), m_format(format), m_nWidth(nWidth), m_nHeight(nHeight),
      m_bInterlaced(bInterlaced) {
    for (std::size_t i = 0; i < m_aColors.size(); ++i) {
        if (m_format == EGIFPixelFormat::XRGB32) {
            // Red 0x12, green 0x34 and blue 0x56 give 0xff123456.
            m_aColors[i] = kOpaque | std::uint32_t{table.aRed[i]} << 16 |
                           std::uint32_t{table.aGreen[i]} << 8 | table.aBlue[i];
        } else {
            // Copied as bytes rather than shifted, so red comes first in memory whatever the
            // machine's byte order.
            const std::uint8_t aRGB[4] = {table.aRed[i], table.aGreen[i], table.aBlue[i], 0};
            std::memcpy(&m_aColors[i], aRGB, sizeof aRGB);
        }
    }
    m_bComplete = m_nWidth == 0 || m_nHeight == 0;
}

void CGIFPixelWriter::PaintRun(const std::uint8_t* pIndices, std::size_t nFirst, std::size_t nCount) {
    if (nCount == 0) {
        return;
    }
    if (m_format == EGIFPixelFormat::XRGB32) {
        PaintXRGB(reinterpret_cast<std::uint32_t*>(m_pOutput) + nFirst, pIndices, nCount, m_aColors.data());
    } else {
        PaintRGB(m_pOutput + nFirst * kRGBBytes, pIndices, nCount, m_aColors.data());
    }
}

void CGIFPixelWriter::ClearRun(std::size_t nFirst, std::size_t nCount) {
    if (m_format == EGIFPixelFormat::XRGB32) {
        std::fill_n(reinterpret_cast<std::uint32_t*>(m_pOutput) + nFirst, nCount, kOpaque);
    } else {
        std::memset(m_pOutput + nFirst * kRGBBytes, 0, nCount * kRGBBytes);
    }
}

void CGIFPixelWriter::PaintRows(const std::uint8_t* pIndices, std::size_t nDecoded) {
    // Rounds down: at width 10, 25 indices give 2 rows, and the other 5 wait for a later call or
    // Finish. Indices beyond the picture's height are ignored.
    const std::size_t nRows = std::min(nDecoded / m_nWidth, m_nHeight);
    if (m_bComplete || nRows <= m_nRowsPainted) {
        return;
    }
    if (!m_bInterlaced) {
        // Stream order is picture order: the new rows are one run.
        const std::size_t nFirst = m_nRowsPainted * m_nWidth;
        PaintRun(pIndices + nFirst, nFirst, (nRows - m_nRowsPainted) * m_nWidth);
        m_nRowsPainted = nRows;
        // Kept in step because Finish continues from m_nRow.
        m_nRow = nRows;
        m_bComplete = m_nRow >= m_nHeight;
        return;
    }
    for (; m_nRowsPainted < nRows; ++m_nRowsPainted) {
        PaintRun(pIndices + m_nRowsPainted * m_nWidth, m_nRow * m_nWidth, m_nWidth);
        if (NextRow()) {
            m_bComplete = true;
            return;
        }
    }
}

bool CGIFPixelWriter::NextRow() {
    if (!m_bInterlaced) {
        return ++m_nRow >= m_nHeight;
    }
    m_nRow += kPassStep[m_nPass];
    // A loop, because a short picture has passes without rows: at height 3 the rows come as 0, 2,
    // 1, and the pass starting at row 4 is skipped.
    while (m_nRow >= m_nHeight) {
        if (++m_nPass >= static_cast<int>(kPasses)) {
            return true;
        }
        m_nRow = kPassStart[m_nPass];
    }
    return false;
}

void CGIFPixelWriter::Finish(const std::uint8_t* pIndices, std::size_t nDecoded) {
    PaintRows(pIndices, nDecoded);
    if (m_bComplete) {
        return;
    }
    // Less than a full row, as PaintRows has taken the whole ones: at width 10, 37 indices leave 7
    // to paint and 3 pixels to clear. nDecoded must not fall below what earlier calls painted, or
    // this wraps.
    const std::size_t nColumn = nDecoded - m_nRowsPainted * m_nWidth;
    PaintRun(pIndices + m_nRowsPainted * m_nWidth, m_nRow * m_nWidth, nColumn);
    // The output comes uncleared: black for every pixel the code stream did not reach.
    ClearRun(m_nRow * m_nWidth + nColumn, m_nWidth - nColumn);
    // Stepping in stream order clears just the rows not yet reached, so those painted by earlier
    // interlace passes survive.
    while (!NextRow()) {
        ClearRun(m_nRow * m_nWidth, m_nWidth);
    }
    m_bComplete = true;
}
