#pragma once

#include <cstddef>
#include <cstdint>

#include "GIFPalette.h"

// The image descriptor, the 9 bytes after its ',' separator, little-endian:
//   0-1 left, 2-3 top, 4-5 width, 6-7 height, 8 packed (0x80 local table, 0x40 interlaced,
//   0x20 sorted, 0x07 local table size exponent - 1).
// The picture is the image alone, so the left and top offsets are not kept.
struct CGIFImageDescriptor {
    static constexpr std::size_t kLength = 9;
    static constexpr std::size_t kWidthAt = 4;
    static constexpr std::size_t kHeightAt = 6;
    static constexpr std::size_t kPackedAt = 8;
    static constexpr std::uint8_t kInterlacedFlag = 0x40;

    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    bool bLocalTable = false;
    bool bInterlaced = false;
    // Entries of the local table, 2 to 256; counts only when bLocalTable is set.
    int nLocalTableSize = 0;

    static CGIFImageDescriptor Parse(const std::uint8_t (&aBytes)[kLength]) {
        CGIFImageDescriptor image;
        image.nWidth = aBytes[kWidthAt] | aBytes[kWidthAt + 1] << 8;
        image.nHeight = aBytes[kHeightAt] | aBytes[kHeightAt + 1] << 8;
        const std::uint8_t nPacked = aBytes[kPackedAt];
        image.bLocalTable = CGIFPalette::Follows(nPacked);
        image.bInterlaced = (nPacked & kInterlacedFlag) != 0;
        image.nLocalTableSize = CGIFPalette::EntriesFor(nPacked);
        return image;
    }
};
