#pragma once

#include "AlphaComposite.h"

#include <atomic>
#include <cstdint>

// What the image loading thread knows of the view's collage: its background colour and its
// client size. The view writes them on its own thread; the loader reads them as a picture
// starts loading, each one value read whole.
class CCollageSurface {
public:
    void SetBackground(SRgbColour colour);
    SRgbColour GetBackground() const;

    // 0 on either side: not known yet.
    void SetClientSize(std::uint32_t nWidth, std::uint32_t nHeight);
    void GetClientSize(std::uint32_t& nWidth, std::uint32_t& nHeight) const;

private:
    // 0x00RRGGBB, white until the view says otherwise.
    std::atomic<std::uint32_t> m_nBackground{0xFFFFFFU};
    // The width in the high half, the height in the low one, so that the two never mix.
    std::atomic<std::uint64_t> m_nClientSize{0};
};
