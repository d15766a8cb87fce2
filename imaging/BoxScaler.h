#pragma once

#include <cstdint>
#include <memory>

// The size a w x h picture takes to fit inside a client of cw x ch keeping its shape: itself when
// it fits already, else the largest size within the client whose sides keep the ratio, each side
// rounded to the nearest pixel and at least one. A client of no size leaves the picture as it is.
void FitInside(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nClientWidth,
               std::uint32_t nClientHeight, std::uint32_t& nFitWidth, std::uint32_t& nFitHeight);

// Shrinks packed R, G, B pixels by area averaging: every new pixel is the mean of the source area
// it covers, partly covered pixels counting by their share, rounded to the nearest value. The new
// sides may not pass the old ones. Rows first, then columns, each pass rounding to bytes.
std::unique_ptr<unsigned char[]> ScaleDownRgb(const unsigned char* pRgb, std::uint32_t nWidth,
                                              std::uint32_t nHeight, std::uint32_t nNewWidth,
                                              std::uint32_t nNewHeight);
