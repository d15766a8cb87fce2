#pragma once

#include <cstddef>
#include <cstdint>

// An opaque colour, red, green, blue; the collage's background is one.
struct SRgbColour {
    std::uint8_t nRed = 255;
    std::uint8_t nGreen = 255;
    std::uint8_t nBlue = 255;
};

// Lays nPixels R, G, B, A pixels over the background into packed R, G, B: each channel becomes
// (c * a + bg * (255 - a) + 127) / 255 in integers, the exact blend rounded to the nearest value
// (never a tie: the blend times 255 is an integer). Alpha 255 keeps c, alpha 0 gives bg.
// pRgba and pRgb may be the same buffer: each pixel is read before it is written, and the output
// never runs ahead of the input.
void CompositeOverBackground(const std::uint8_t* pRgba, std::size_t nPixels, SRgbColour background,
                             std::uint8_t* pRgb);
