/*
 * Checks the pixel store CPixelBitmap: its empty state, creation by size, filling from packed RGB
 * bytes and the refusals. A bitmap either has pixels with a matching size or has nothing, and a
 * failed create leaves it in the empty state even if it held pixels before.
 */
#include "PixelBitmap.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(PixelBitmapTest, NewBitmapHasNoPixels) {
    CPixelBitmap bitmap;
    EXPECT_FALSE(bitmap.HasBitmap());
    EXPECT_EQ(bitmap.Bits(), nullptr);
    EXPECT_EQ(bitmap.Width(), 0u);
    EXPECT_EQ(bitmap.Height(), 0u);
}

TEST(PixelBitmapTest, ZeroSizeIsRefusedAndDropsOldPixels) {
    for (auto [w, h] : {std::pair{0u, 5u}, std::pair{5u, 0u}, std::pair{0u, 0u}}) {
        CPixelBitmap bitmap;
        // Gives the bitmap pixels first, so that the refusal below has something to drop.
        ASSERT_TRUE(bitmap.Create(2, 2));
        EXPECT_FALSE(bitmap.Create(w, h)) << w << "x" << h;
        EXPECT_FALSE(bitmap.HasBitmap());
        EXPECT_EQ(bitmap.Width(), 0u);
    }
}

TEST(PixelBitmapTest, ImpossibleSizeIsRefused) {
    CPixelBitmap bitmap;
    // The pixel count alone nearly fills 64 bits, and four bytes for each pixel would overflow, so
    // the size has to be refused before a wrapped product is used for an allocation.
    EXPECT_FALSE(bitmap.Create(0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_FALSE(bitmap.HasBitmap());
}

TEST(PixelBitmapTest, CreateGivesExactSizeOpaqueBlack) {
    CPixelBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(7, 3));
    EXPECT_TRUE(bitmap.HasBitmap());
    EXPECT_EQ(bitmap.Width(), 7u);
    EXPECT_EQ(bitmap.Height(), 3u);
    // 7 pixels of 4 bytes make 28, so lines follow each other without padding and the 21 pixels
    // can be read as one run.
    EXPECT_EQ(bitmap.BytesPerLine(), 28u);
    for (std::size_t i = 0; i < 21; ++i) {
        EXPECT_EQ(bitmap.Bits()[i], 0xff000000u) << i;
    }
}

TEST(PixelBitmapTest, RgbBytesBecomeOpaqueRgb32Pixels) {
    // Pixel (x, y) comes from bytes (y * w + x) * 3: red, green, blue.
    const std::vector<unsigned char> rgb = {0x12, 0x34, 0x56, 0xff, 0x00, 0x80, 0x00, 0x00, 0x00,
                                            0xff, 0xff, 0xff, 0x01, 0x02, 0x03, 0xa0, 0xb0, 0xc0};
    // The first three bytes 12, 34, 56 become 0xff123456: alpha ff on top, then red, green and
    // blue in the lowest byte.
    const std::uint32_t expected[6] = {0xff123456, 0xffff0080, 0xff000000,
                                       0xffffffff, 0xff010203, 0xffa0b0c0};
    CPixelBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromRGB(3, 2, rgb.data(), rgb.size()));
    ASSERT_EQ(bitmap.Width(), 3u);
    ASSERT_EQ(bitmap.Height(), 2u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(bitmap.Bits()[i], expected[i]) << i;
    }
}

TEST(PixelBitmapTest, TooFewBytesAreRefused) {
    // A 2 x 2 picture needs 2 * 2 * 3 = 12 bytes, and this is one short at 11.
    const std::vector<unsigned char> rgb(3 * 4 - 1, 0x7f);
    CPixelBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(2, 2));

    // A refusal leaves no pixels at all, not even those the bitmap had.
    EXPECT_FALSE(bitmap.CreateFromRGB(2, 2, rgb.data(), rgb.size()));
    EXPECT_FALSE(bitmap.HasBitmap());
    EXPECT_EQ(bitmap.Width(), 0u);
    // The stated length would be enough here, so it is the null pointer that causes the refusal.
    EXPECT_FALSE(bitmap.CreateFromRGB(2, 2, nullptr, 12));
    EXPECT_FALSE(bitmap.CreateFromRGB(0, 2, rgb.data(), rgb.size()));
    EXPECT_FALSE(bitmap.HasBitmap());
}

} // namespace
