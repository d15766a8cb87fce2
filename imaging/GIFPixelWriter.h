#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct CGIFPalette;

// Places the colour indices of one image, in code stream order, into the R, G, B output: row by row,
// or in the four interlace passes (rows 0, 8, 16...; 4, 12...; 2, 6...; 1, 3...). Indices gather in a
// row buffer and are painted a whole row at a time; indices past the last row are dropped.
class CGIFPixelWriter {
public:
    // Room after Tail() for any one LZW string.
    static constexpr std::size_t kStringRoom = 8192;

    CGIFPixelWriter(unsigned char* pOutput, std::uint32_t nWidth, std::uint32_t nHeight, bool bInterlaced,
                    const CGIFPalette& table, std::uint8_t* pRowBuffer);

    // Where the next indices go; at least kStringRoom bytes are free there.
    std::uint8_t* Tail() { return m_pIndices + m_nColumn; }
    // Takes the nCount indices just written at Tail(). True once the image is complete.
    bool Advance(std::size_t nCount) {
        m_nColumn += nCount;
        return m_nColumn >= m_nWidth && FlushRows();
    }
    bool Put(std::uint8_t nIndex) {
        m_pIndices[m_nColumn++] = nIndex;
        return m_nColumn >= m_nWidth && FlushRows();
    }
    // Paints the pixels of a row left unfinished and clears every pixel the stream never reached.
    void Finish();

private:
    bool FlushRows();
    void PaintRow(const std::uint8_t* pIndices, std::size_t nCount);
    // Moves to the next row in stream order; true when there is none.
    bool NextRow();

    unsigned char* m_pOutput;
    std::size_t m_nWidth;
    std::size_t m_nHeight;
    bool m_bInterlaced;
    std::uint8_t* m_pIndices;
    std::size_t m_nColumn = 0;
    std::size_t m_nRow = 0;
    int m_nPass = 0;
    bool m_bComplete = false;
    // Entry i: red, green, blue and a spare byte, so that a pixel is one 4-byte store.
    std::array<std::array<std::uint8_t, 4>, 256> m_aColors{};
};
