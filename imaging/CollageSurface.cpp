/*
 * Passes the background colour and the client size between threads, each packed into one atomic
 * word so that a reader never gets half of an old value and half of a new one. The two are stored
 * separately, so they may date from different moments.
 */
#include "CollageSurface.h"

void CCollageSurface::SetBackground(SRgbColour colour) {
    const std::uint32_t nPacked =
        (std::uint32_t{colour.nRed} << 16) | (std::uint32_t{colour.nGreen} << 8) | colour.nBlue;
    m_nBackground.store(nPacked, std::memory_order_release);
}

SRgbColour CCollageSurface::GetBackground() const {
    const std::uint32_t nPacked = m_nBackground.load(std::memory_order_acquire);
    return SRgbColour{static_cast<std::uint8_t>(nPacked >> 16), static_cast<std::uint8_t>(nPacked >> 8),
                      static_cast<std::uint8_t>(nPacked)};
}

void CCollageSurface::SetClientSize(std::uint32_t nWidth, std::uint32_t nHeight) {
    // Widened first, as a 32-bit value cannot be shifted by 32; 800 x 600 becomes
    // 0x0000032000000258.
    m_nClientSize.store((std::uint64_t{nWidth} << 32) | nHeight, std::memory_order_release);
}

void CCollageSurface::GetClientSize(std::uint32_t& nWidth, std::uint32_t& nHeight) const {
    const std::uint64_t nPacked = m_nClientSize.load(std::memory_order_acquire);
    nWidth = static_cast<std::uint32_t>(nPacked >> 32);
    nHeight = static_cast<std::uint32_t>(nPacked);
}
