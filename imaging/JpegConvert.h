#pragma once

#include <cstddef>
#include <cstdint>

// Turns one decoded row of nWidth pixels of nComponents samples into R, G, B bytes: 4 from CMYK or
// YCCK files as C*K/255, M*K/255, Y*K/255. Any other count leaves pOut untouched (R, G, B and gray
// rows never come here). False for four components from a file of another colour space.
bool JpegConvertRow(const unsigned char* pIn, unsigned char* pOut, std::uint32_t nWidth, int nComponents,
                    bool bCmykFile);

// Spreads a gray row into R, G, B in place: the nWidth gray bytes stand at pRow + 2 * nWidth (the
// last third of the row) and end up as g, g, g from pRow on. Every write lands on bytes already read.
void JpegExpandGrayInPlace(unsigned char* pRow, std::uint32_t nWidth);

// Turns a row of nWidth C, M, Y, K pixels into 32-bit pixels 0xffRRGGBB in place, by the rule of
// JpegConvertRow.
void JpegCmykToPixelsInPlace(unsigned char* pRow, std::uint32_t nWidth);

// Packs a row of nWidth R, G, B pixels, or of nWidth gray bytes, into 32-bit pixels 0xffRRGGBB.
void JpegRgbToPixels(const unsigned char* pIn, unsigned char* pOut, std::uint32_t nWidth);
void JpegGrayToPixels(const unsigned char* pIn, unsigned char* pOut, std::uint32_t nWidth);

// Sets nPixels 32-bit pixels from pRow on to opaque black.
void JpegFillBlackPixels(unsigned char* pRow, std::size_t nPixels);
