/*
 * Flattens RGBA pixels onto one opaque colour in integer arithmetic, keeping no state between
 * calls.
 */
#include "AlphaComposite.h"

namespace {

// Colour 100 at alpha 128 over 200 gives (12800 + 25400 + 127) / 255 = 150, from 149.8.
std::uint8_t Blend(unsigned nColour, unsigned nAlpha, unsigned nBackground) {
    return static_cast<std::uint8_t>((nColour * nAlpha + nBackground * (255 - nAlpha) + 127) / 255);
}

} // namespace

void CompositeOverBackground(const std::uint8_t* pRgba, std::size_t nPixels, SRgbColour background,
                             std::uint8_t* pRgb) {
    for (std::size_t i = 0; i < nPixels; ++i) {
        const std::uint8_t* pIn = pRgba + i * 4;
        std::uint8_t* pOut = pRgb + i * 3;
        const unsigned nAlpha = pIn[3];
        // In place, pixel 1 writes bytes 3 to 5 over its own red and green, so loads come first.
        const unsigned nRed = pIn[0], nGreen = pIn[1], nBlue = pIn[2];
        pOut[0] = Blend(nRed, nAlpha, background.nRed);
        pOut[1] = Blend(nGreen, nAlpha, background.nGreen);
        pOut[2] = Blend(nBlue, nAlpha, background.nBlue);
    }
}
