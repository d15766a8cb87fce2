#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A picture's pixels: one w x h buffer of 32-bit pixels 0xffRRGGBB, rows top to bottom with a stride
// of w * 4 bytes, so that the view can wrap it as an RGB32 image without copying.
class CPixelBitmap {
public:
    CPixelBitmap() = default;
    CPixelBitmap(const CPixelBitmap&) = delete;
    CPixelBitmap& operator=(const CPixelBitmap&) = delete;
    virtual ~CPixelBitmap() = default;

    // Replaces any pixels with a w x h buffer of opaque black; false (and no pixels) when w or h is 0
    // or the memory cannot be had.
    bool Create(std::uint32_t nWidth, std::uint32_t nHeight);

    // Replaces any pixels with a w x h buffer set from packed R, G, B bytes (w x h x 3, rows top to
    // bottom), in one pass over the new buffer; false, with no pixels, when w or h is 0, the memory
    // cannot be had or there are fewer than that many bytes.
    bool CreateFromRGB(std::uint32_t nWidth, std::uint32_t nHeight, const unsigned char* pRGB,
                       std::size_t nBytes);

    // Replaces any pixels with a w x h buffer whose pixels the caller is to set, every one of them
    // before the bitmap is shown; false (and no pixels) as for Create.
    bool CreateUnset(std::uint32_t nWidth, std::uint32_t nHeight) { return Allocate(nWidth, nHeight); }

    // Drops the pixels, if any.
    void Clear() { Allocate(0, 0); }

    bool HasBitmap() const { return m_pBits != nullptr; }
    std::uint32_t* Bits() { return m_pBits.get(); }
    const std::uint32_t* Bits() const { return m_pBits.get(); }
    std::uint32_t Width() const { return m_nWidth; }
    std::uint32_t Height() const { return m_nHeight; }
    std::size_t BytesPerLine() const { return std::size_t{m_nWidth} * 4; }

private:
    // The buffer for w x h pixels, left unset; false when it cannot be had.
    bool Allocate(std::uint32_t nWidth, std::uint32_t nHeight);
    void ConvertFromRGB(const unsigned char* pRGB);

    std::unique_ptr<std::uint32_t[]> m_pBits;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
};
