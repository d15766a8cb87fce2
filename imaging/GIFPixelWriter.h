#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct CGIFPalette;

// The pixels an image is painted into: packed R, G, B bytes, or 32-bit pixels 0xffRRGGBB; either way
// w x h pixels, rows top to bottom without gaps.
enum class EGIFPixelFormat { RGB24, XRGB32 };

// Paints the colour indices of one image, held in code stream order, into the output rows: row by
// row, or in the four interlace passes (rows 0, 8, 16...; 4, 12...; 2, 6...; 1, 3...). Rows are
// painted as they complete, while their indices are still in the cache.
class CGIFPixelWriter {
public:
    CGIFPixelWriter(void* pOutput, EGIFPixelFormat format, std::uint32_t nWidth, std::uint32_t nHeight,
                    bool bInterlaced, const CGIFPalette& table);

    // Paints the rows that the first nDecoded indices complete and that are not painted yet.
    void PaintRows(const std::uint8_t* pIndices, std::size_t nDecoded);
    // Paints what is left of the first nDecoded indices, a row left unfinished too, and clears every
    // pixel the stream never reached.
    void Finish(const std::uint8_t* pIndices, std::size_t nDecoded);

private:
    // Paints nCount indices into the pixels from pixel number nFirst on.
    void PaintRun(const std::uint8_t* pIndices, std::size_t nFirst, std::size_t nCount);
    void ClearRun(std::size_t nFirst, std::size_t nCount);
    // Moves to the next row in stream order; true when there is none.
    bool NextRow();

    unsigned char* m_pOutput;
    EGIFPixelFormat m_format;
    std::size_t m_nWidth;
    std::size_t m_nHeight;
    bool m_bInterlaced;
    // Rows painted so far, and the image row the next one goes to.
    std::size_t m_nRowsPainted = 0;
    std::size_t m_nRow = 0;
    int m_nPass = 0;
    bool m_bComplete = false;
    // The colour of each index as one word, in the output's own byte order: for RGB24 red, green,
    // blue and a spare byte, so that a pixel is one 4-byte store.
    std::array<std::uint32_t, 256> m_aColors{};
};
