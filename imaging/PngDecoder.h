#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "AlphaComposite.h"
#include "PictureLoadSettings.h"

// PNG through libspng: the image as packed R, G, B bytes, rows top to bottom. An animated PNG gives
// its default image (libspng passes over the animation chunks). 16-bit samples keep their high byte;
// gamma and colour profiles are not applied. Pixels with alpha (an alpha channel or a tRNS chunk)
// are laid over the background colour.
class CPngDecoder {
public:
    CPngDecoder();
    // Refuses pictures of more than nMaxPixels pixels, as it does those above kMaxPicturePixels by default.
    explicit CPngDecoder(std::uint64_t nMaxPixels);
    virtual ~CPngDecoder();

    // Transparent pixels take this colour (white until set).
    void SetBackground(SRgbColour background);

    // Returns at least w * h * 3 bytes, or nullptr with m_strError set and the sizes left untouched.
    std::unique_ptr<unsigned char[]> PngRead(const std::string& strPath, std::uint32_t& nWidth,
                                             std::uint32_t& nHeight);
    std::unique_ptr<unsigned char[]> PngReadMemory(std::span<const std::uint8_t> bytes, std::uint32_t& nWidth,
                                                   std::uint32_t& nHeight);

    // "No Error" or the last failure's text.
    std::string m_strError;

private:
    std::uint64_t m_nMaxPixels = kMaxPicturePixels;
    SRgbColour m_background;
};
