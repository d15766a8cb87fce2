#pragma once

#include <cstdint>

// The logical screen descriptor, 7 bytes, little-endian:
//   0-1 width, 2-3 height, 4 packed (0x80 global table, 0x70 colour resolution - 1, 0x07 table size
//   exponent - 1), 5 background index, 6 pixel aspect ratio.
// Only the table flag, the table size and the aspect byte matter; the image descriptor gives the size.
struct CGIFScreen {
    std::uint16_t nWidth = 0;
    std::uint16_t nHeight = 0;
    std::uint8_t nPacked = 0;
    int nColorTableSize = 0;
    int nColorResolution = 0;
    std::uint8_t nBackground = 0;
    std::uint8_t nAspectRatio = 0;

    static CGIFScreen Parse(const std::uint8_t* pBytes) {
        CGIFScreen screen;
        screen.nWidth = static_cast<std::uint16_t>(pBytes[0] | pBytes[1] << 8);
        screen.nHeight = static_cast<std::uint16_t>(pBytes[2] | pBytes[3] << 8);
        screen.nPacked = pBytes[4];
        screen.nColorTableSize = 2 << (pBytes[4] & 7);
        screen.nColorResolution = ((pBytes[4] & 0x70) >> 3) + 1;
        screen.nBackground = pBytes[5];
        screen.nAspectRatio = pBytes[6];
        return screen;
    }
    bool HasGlobalTable() const { return (nPacked & 0x80) != 0; }
};
