/*
 * Checks the two steps of shrinking a picture: FitInside picks the target size, and ScaleDownRgb
 * averages packed three-byte pixels down to it. The fitting cases are table rows run through one
 * parameterized body. The scaling cases go through the Scale helper, which copies the returned
 * buffer into a vector so that whole pictures compare in one expectation. Scale turns a null
 * result into an empty vector, so a refusal shows up as emptiness.
 */
#include "BoxScaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct SFitRow {
    const char* szName;
    std::uint32_t nWidth, nHeight, nClientWidth, nClientHeight;
    std::uint32_t nFitWidth, nFitHeight;
};

// GoogleTest finds this by argument-dependent lookup and names the row in a failure instead of
// dumping its bytes.
void PrintTo(const SFitRow& row, std::ostream* os) {
    *os << row.szName;
}

class BoxScalerFitTest : public ::testing::TestWithParam<SFitRow> {};

TEST_P(BoxScalerFitTest, KeepsTheShapeInsideTheClient) {
    const SFitRow& row = GetParam();
    std::uint32_t nWidth = 0, nHeight = 0;
    FitInside(row.nWidth, row.nHeight, row.nClientWidth, row.nClientHeight, nWidth, nHeight);
    EXPECT_EQ(nWidth, row.nFitWidth);
    EXPECT_EQ(nHeight, row.nFitHeight);
}

// The tighter side sets the scale: for "wide", 640 / 2000 = 0.32 beats 480 / 1000 = 0.48, so the
// height is 1000 * 0.32 = 320. "rounds_to_nearest" has 3 * 0.64 = 1.92, hence 2, and
// "never_below_one" would round 0.02 to 0 but is held at 1. A client of 0 x 0 leaves the size as
// it was.
INSTANTIATE_TEST_SUITE_P(Rows, BoxScalerFitTest,
                         ::testing::Values(SFitRow{"fits_already", 300, 200, 640, 480, 300, 200},
                                           SFitRow{"exactly_the_client", 640, 480, 640, 480, 640, 480},
                                           SFitRow{"wide", 2000, 1000, 640, 480, 640, 320},
                                           SFitRow{"tall", 1000, 2000, 640, 480, 240, 480},
                                           SFitRow{"same_shape", 1280, 960, 640, 480, 640, 480},
                                           SFitRow{"rounds_to_nearest", 1000, 3, 640, 480, 640, 2},
                                           SFitRow{"never_below_one", 30000, 1, 640, 480, 640, 1},
                                           SFitRow{"no_client", 2000, 1000, 0, 0, 2000, 1000}),
                         [](const auto& info) { return std::string(info.param.szName); });

std::vector<unsigned char> Scale(const std::vector<unsigned char>& rgb, std::uint32_t nWidth,
                                 std::uint32_t nHeight, std::uint32_t nNewWidth, std::uint32_t nNewHeight) {
    const auto pOut = ScaleDownRgb(rgb.data(), nWidth, nHeight, nNewWidth, nNewHeight);
    if (!pOut)
        return {};
    // The braces widen the first factor, so the whole byte count is computed in size_t. The bytes
    // are copied before pOut goes out of scope.
    return std::vector<unsigned char>(pOut.get(), pOut.get() + std::size_t{nNewWidth} * nNewHeight * 3);
}

TEST(BoxScalerTest, HalvingAveragesEachTwoByTwoBlock) {
    // 4 x 2: the left block's red is 0, 10, 20, 30 (mean 15), the right block's grey 40, 40, 40, 44.
    const std::vector<unsigned char> rgb = {0,  100, 200, 10, 110, 210, 40, 40, 40, 40, 40, 40,
                                            20, 120, 220, 30, 130, 230, 40, 40, 40, 44, 44, 44};
    // The grey block sums to 164 and 164 / 4 = 41, so this case needs no rounding.
    EXPECT_EQ(Scale(rgb, 4, 2, 2, 1), (std::vector<unsigned char>{15, 115, 215, 41, 41, 41}));
}

TEST(BoxScalerTest, ThreeToTwoWeighsTheSharedPixelByItsShare) {
    // One row 0, 90, 180: each new pixel covers one and a half old ones.
    const std::vector<unsigned char> rgb = {0, 0, 0, 90, 90, 90, 180, 180, 180};
    // (0 * 2 + 90 * 1) / 3 = 30 and (90 * 1 + 180 * 2) / 3 = 150.
    EXPECT_EQ(Scale(rgb, 3, 1, 2, 1), (std::vector<unsigned char>{30, 30, 30, 150, 150, 150}));
}

TEST(BoxScalerTest, UniformPictureStaysUniform) {
    // Neither 97 / 13 nor 41 / 7 is whole, so old pixels are shared between new ones in both
    // directions. If the shares did not add up to the divisor, some 77 would come out as another
    // value.
    const std::vector<unsigned char> rgb(std::size_t{97} * 41 * 3, 77);
    EXPECT_EQ(Scale(rgb, 97, 41, 13, 7), std::vector<unsigned char>(std::size_t{13} * 7 * 3, 77));
}

TEST(BoxScalerTest, SameSizeCopiesAndGrowingIsRefused) {
    const std::vector<unsigned char> rgb = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Scale(rgb, 2, 1, 2, 1), rgb);
    // Growing one side is enough for a refusal, even with the other unchanged; a zero width is
    // refused as well.
    EXPECT_TRUE(Scale(rgb, 2, 1, 3, 1).empty());
    EXPECT_TRUE(Scale(rgb, 2, 1, 0, 1).empty());
}

} // namespace
