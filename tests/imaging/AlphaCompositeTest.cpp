#include "AlphaComposite.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(AlphaCompositeTest, RoundsTheExactBlendToTheNearestValue) {
    // c = 255 over bg = 0: 255 * a / 255 = a exactly; c = 1 over 0 at a = 128: 128 / 255 = 0.502 -> 1;
    // at a = 127: 0.498 -> 0; c = 0 over 255 at a = 1: 254 exactly.
    const std::array<std::uint8_t, 16> rgba = {255, 1, 1, 77, 1, 1, 0, 128, 1, 1, 0, 127, 0, 0, 0, 1};
    std::array<std::uint8_t, 12> rgb{};
    CompositeOverBackground(rgba.data(), 1, SRgbColour{0, 0, 0}, rgb.data());
    EXPECT_EQ(rgb[0], 77);
    CompositeOverBackground(rgba.data() + 4, 1, SRgbColour{0, 0, 0}, rgb.data());
    EXPECT_EQ(rgb[0], 1);
    CompositeOverBackground(rgba.data() + 8, 1, SRgbColour{0, 0, 0}, rgb.data());
    EXPECT_EQ(rgb[0], 0);
    CompositeOverBackground(rgba.data() + 12, 1, SRgbColour{255, 255, 255}, rgb.data());
    EXPECT_EQ(rgb[0], 254);
}

TEST(AlphaCompositeTest, OpaqueKeepsTheColourAndClearTakesTheBackground) {
    const std::array<std::uint8_t, 8> rgba = {10, 20, 30, 255, 10, 20, 30, 0};
    std::array<std::uint8_t, 6> rgb{};
    CompositeOverBackground(rgba.data(), 2, SRgbColour{200, 100, 50}, rgb.data());
    EXPECT_EQ(rgb, (std::array<std::uint8_t, 6>{10, 20, 30, 200, 100, 50}));
}

TEST(AlphaCompositeTest, WorksInPlace) {
    std::array<std::uint8_t, 8> buffer = {10, 20, 30, 255, 40, 50, 60, 0};
    CompositeOverBackground(buffer.data(), 2, SRgbColour{1, 2, 3}, buffer.data());
    EXPECT_EQ((std::array<std::uint8_t, 6>{buffer[0], buffer[1], buffer[2], buffer[3], buffer[4], buffer[5]}),
              (std::array<std::uint8_t, 6>{10, 20, 30, 1, 2, 3}));
}

} // namespace
