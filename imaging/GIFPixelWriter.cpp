#include "GIFPixelWriter.h"

#include <cstring>

#include "GIFPalette.h"

namespace {
// Interlace passes: the first row and the row step of each.
constexpr std::size_t kPassStart[4] = {0, 4, 2, 1};
constexpr std::size_t kPassStep[4] = {8, 8, 4, 2};
} // namespace

CGIFPixelWriter::CGIFPixelWriter(unsigned char* pOutput, std::uint32_t nWidth, std::uint32_t nHeight,
                                 bool bInterlaced, const CGIFPalette& table, std::uint8_t* pRowBuffer)
    : m_pOutput(pOutput), m_nWidth(nWidth), m_nHeight(nHeight), m_bInterlaced(bInterlaced),
      m_pIndices(pRowBuffer) {
    for (std::size_t i = 0; i < m_aColors.size(); ++i) {
        m_aColors[i] = {table.aRed[i], table.aGreen[i], table.aBlue[i], 0};
    }
    m_bComplete = m_nWidth == 0 || m_nHeight == 0;
}

bool CGIFPixelWriter::FlushRows() {
    std::size_t nOffset = 0;
    while (m_nColumn - nOffset >= m_nWidth) {
        PaintRow(m_pIndices + nOffset, m_nWidth);
        nOffset += m_nWidth;
        if (NextRow()) {
            m_bComplete = true;
            m_nColumn = 0;
            return true;
        }
    }
    m_nColumn -= nOffset;
    std::memmove(m_pIndices, m_pIndices + nOffset, m_nColumn);
    return false;
}

void CGIFPixelWriter::PaintRow(const std::uint8_t* pIndices, std::size_t nCount) {
    if (nCount == 0) {
        return;
    }
    unsigned char* pPixel = m_pOutput + m_nRow * m_nWidth * 3;
    // Each 4-byte store spills one byte into the next pixel, which the next store overwrites.
    for (std::size_t i = 0; i + 1 < nCount; ++i) {
        std::memcpy(pPixel + i * 3, m_aColors[pIndices[i]].data(), 4);
    }
    std::memcpy(pPixel + (nCount - 1) * 3, m_aColors[pIndices[nCount - 1]].data(), 3);
}

bool CGIFPixelWriter::NextRow() {
    if (!m_bInterlaced) {
        return ++m_nRow >= m_nHeight;
    }
    m_nRow += kPassStep[m_nPass];
    while (m_nRow >= m_nHeight) {
        if (++m_nPass > 3) {
            return true;
        }
        m_nRow = kPassStart[m_nPass];
    }
    return false;
}

void CGIFPixelWriter::Finish() {
    if (m_bComplete) {
        return;
    }
    PaintRow(m_pIndices, m_nColumn);
    // The buffer comes uncleared: black for every pixel the code stream did not reach.
    unsigned char* pRow = m_pOutput + m_nRow * m_nWidth * 3;
    std::memset(pRow + m_nColumn * 3, 0, (m_nWidth - m_nColumn) * 3);
    while (!NextRow()) {
        std::memset(m_pOutput + m_nRow * m_nWidth * 3, 0, m_nWidth * 3);
    }
    m_bComplete = true;
}
