#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "AlphaComposite.h"
#include "PictureLoadSettings.h"

// WebP through libwebp, lossy or lossless: the picture as packed R, G, B bytes, rows top to bottom.
// An animated WebP gives its first frame, composed on its canvas as the animation shows it.
// Pixels with alpha are laid over the background colour.
class CWebpDecoder {
public:
    CWebpDecoder();
    // Refuses pictures of more than nMaxPixels pixels, as it does those above kMaxPicturePixels by default.
    explicit CWebpDecoder(std::uint64_t nMaxPixels);
    virtual ~CWebpDecoder();

    // Transparent pixels take this colour (white until set).
    void SetBackground(SRgbColour background);

    // Returns at least w * h * 3 bytes, or nullptr with m_strError set and the sizes left untouched.
    std::unique_ptr<unsigned char[]> WebpRead(const std::string& strPath, std::uint32_t& nWidth,
                                              std::uint32_t& nHeight);
    std::unique_ptr<unsigned char[]> WebpReadMemory(std::span<const std::uint8_t> bytes,
                                                    std::uint32_t& nWidth, std::uint32_t& nHeight);

    // "No Error" or the last failure's text.
    std::string m_strError;

private:
    std::unique_ptr<unsigned char[]> DecodeStill(std::span<const std::uint8_t> bytes, int nWidth, int nHeight,
                                                 bool bAlpha);
    std::unique_ptr<unsigned char[]> DecodeFirstFrame(std::span<const std::uint8_t> bytes, int nWidth,
                                                      int nHeight);

    std::uint64_t m_nMaxPixels = kMaxPicturePixels;
    SRgbColour m_background;
};
