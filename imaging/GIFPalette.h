#pragma once

#include <array>
#include <cstdint>

// A GIF colour table as three planes: entry i is (aRed[i], aGreen[i], aBlue[i]).
struct CGIFPalette {
    std::array<std::uint8_t, 256> aRed{};
    std::array<std::uint8_t, 256> aGreen{};
    std::array<std::uint8_t, 256> aBlue{};

    // The screen and image descriptors announce their tables alike in their packed byte: a flag
    // that the table follows, and its entry count as a power of two, less one, in the low bits.
    static constexpr std::uint8_t kPresentFlag = 0x80;
    static constexpr std::uint8_t kSizeMask = 0x07;
    static bool Follows(std::uint8_t nPacked) { return (nPacked & kPresentFlag) != 0; }
    // 2 to 256.
    static int EntriesFor(std::uint8_t nPacked) { return 2 << (nPacked & kSizeMask); }
};
