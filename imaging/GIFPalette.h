#pragma once

#include <array>
#include <cstdint>

// A GIF colour table as three planes: entry i is (aRed[i], aGreen[i], aBlue[i]).
struct CGIFPalette {
    std::array<std::uint8_t, 256> aRed{};
    std::array<std::uint8_t, 256> aGreen{};
    std::array<std::uint8_t, 256> aBlue{};
};
