/*
 * Pins down the edge rules of IntersectRect and PtInRect: the left and top edges belong to a
 * rectangle, the right and bottom ones do not. Intersections are table rows, each tried with its
 * sources in both orders, and a row without overlap expects false and a zeroed destination.
 */
#include "Geometry.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

// Kept outside the unnamed namespace, where argument-dependent lookup for CRect would not find it.
static void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

struct SIntersectRow {
    const char* szName;
    CRect a, b;
    bool bResult;
    CRect expected;
};

class RectIntersectTest : public ::testing::TestWithParam<SIntersectRow> {};

TEST_P(RectIntersectTest, BothOrders) {
    const SIntersectRow& row = GetParam();
    // Starts with values no row expects, so a destination left unwritten on a miss would fail the
    // comparison with {}.
    CRect dst{1, 2, 3, 4};
    EXPECT_EQ(IntersectRect(dst, row.a, row.b), row.bResult);
    EXPECT_EQ(dst, row.expected);
    CRect swapped{5, 6, 7, 8};
    EXPECT_EQ(IntersectRect(swapped, row.b, row.a), row.bResult);
    EXPECT_EQ(swapped, row.expected);
}

// The overlap takes the larger left and top and the smaller right and bottom. In "Negative" that
// is max(-20, -30) = -20 and min(20, -10) = -10 across.
INSTANTIATE_TEST_SUITE_P(
    Rows, RectIntersectTest,
    ::testing::Values(SIntersectRow{"Overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}},
                      SIntersectRow{"Inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
                      SIntersectRow{
                          "Negative", {-20, -20, 20, 20}, {-30, -5, -10, 5}, true, {-20, -5, -10, 5}},
                      SIntersectRow{"TouchingEdgesDoNotMeet", {0, 0, 10, 10}, {10, 0, 20, 10}, false, {}},
                      SIntersectRow{"TouchingBelow", {0, 0, 10, 10}, {0, 10, 10, 20}, false, {}},
                      SIntersectRow{"Apart", {0, 0, 10, 10}, {20, 20, 30, 30}, false, {}},
                      SIntersectRow{"EmptySource", {3, 3, 3, 8}, {0, 0, 10, 10}, false, {}},
                      SIntersectRow{"InvertedSource", {8, 8, 2, 2}, {0, 0, 10, 10}, false, {}}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST(RectIntersectTest, DestinationMayBeASource) {
    CRect a{0, 0, 10, 10};
    // The result is written over the first source, so a side must not be overwritten while it is
    // still needed. Here the top is max(0, -5) = 0 and the bottom min(10, 5) = 5.
    EXPECT_TRUE(IntersectRect(a, a, CRect{5, -5, 20, 5}));
    EXPECT_EQ(a, (CRect{5, 0, 10, 5}));
}

TEST(PtInRectTest, LeftAndTopEdgesInsideRightAndBottomOutside) {
    const CRect rect{-5, 10, 5, 20};
    EXPECT_TRUE(PtInRect(rect, {-5, 10}));
    EXPECT_TRUE(PtInRect(rect, {4, 19}));
    EXPECT_FALSE(PtInRect(rect, {5, 15}));
    EXPECT_FALSE(PtInRect(rect, {0, 20}));
    EXPECT_FALSE(PtInRect(rect, {-6, 15}));
    // An empty rectangle holds no point, not even its own corner.
    EXPECT_FALSE(PtInRect(CRect{}, {0, 0}));
}

} // namespace
