#pragma once

#include <cstddef>
#include <cstdint>

#include "GIFPalette.h"

// The logical screen descriptor, the 7 bytes after the header, little-endian:
//   0-1 width, 2-3 height, 4 packed (0x80 global table, 0x70 colour resolution - 1, 0x08 sorted,
//   0x07 table size exponent - 1), 5 background index, 6 pixel aspect ratio.
// Only the table flag, the table size and the aspect byte are kept: the image descriptor gives the
// picture's size, and nothing else here changes the picture.
struct CGIFScreen {
    static constexpr std::size_t kLength = 7;
    static constexpr std::size_t kPackedAt = 4;
    static constexpr std::size_t kAspectRatioAt = 6;
    // 0 gives no ratio; 49 gives (49 + 15) / 64 = 1, square pixels.
    static constexpr std::uint8_t kNoAspectRatio = 0;
    static constexpr std::uint8_t kSquareAspectRatio = 49;

    bool bGlobalTable = false;
    // Entries of the global table, 2 to 256; counts only when bGlobalTable is set.
    int nColorTableSize = 0;
    std::uint8_t nAspectRatio = kNoAspectRatio;

    static CGIFScreen Parse(const std::uint8_t (&aBytes)[kLength]) {
        CGIFScreen screen;
        const std::uint8_t nPacked = aBytes[kPackedAt];
        screen.bGlobalTable = CGIFPalette::Follows(nPacked);
        screen.nColorTableSize = CGIFPalette::EntriesFor(nPacked);
        screen.nAspectRatio = aBytes[kAspectRatioAt];
        return screen;
    }
    bool HasSquarePixels() const {
        return nAspectRatio == kNoAspectRatio || nAspectRatio == kSquareAspectRatio;
    }
};
