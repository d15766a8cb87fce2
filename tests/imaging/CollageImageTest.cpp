/*
 * Tests CCollageImage as a node linked to four neighbours, as a rectangle that can be hit, and as
 * a holder of bytes in a shared budget. Links are plain pointers which the tests set by hand, and
 * a picture's destructor is expected to clear the links that lead back to it. The geometry and hit
 * tests set position and size directly and read back what is derived from them. The budget tests
 * compare against the amount in use at their start, because the budget is shared and need not be
 * at zero.
 */
#include "CollageImage.h"

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

static void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// Lets a failed centre comparison show coordinates instead of raw bytes.
static void PrintTo(const CPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

TEST(CollageImageTest, NewPictureHasDefaultsAndNoPixels) {
    CCollageImage image;
    EXPECT_EQ(image.left, nullptr);
    EXPECT_EQ(image.right, nullptr);
    EXPECT_EQ(image.above, nullptr);
    EXPECT_EQ(image.below, nullptr);
    EXPECT_EQ(image.x, 0);
    EXPECT_EQ(image.y, 0);
    EXPECT_EQ(image.w, 0u);
    EXPECT_EQ(image.h, 0u);
    EXPECT_TRUE(image.imageURL.empty());
    EXPECT_TRUE(image.pageURL.empty());
    EXPECT_FALSE(image.HasBitmap());
    EXPECT_TRUE(image.GetRect().IsEmpty());
    // A picture of size 0 x 0 is hit nowhere, its own corner (0, 0) included.
    for (auto [px, py] : {std::pair{0, 0}, std::pair{-1, -1}, std::pair{1, 1}}) {
        EXPECT_FALSE(image.HitTest(px, py)) << px << "," << py;
    }
}

// Four pictures around a centre one, every link paired; each row deletes one picture.
struct SUnlinkRow {
    const char* szName;
    int nDeleted; // 0 centre, 1 left, 2 right, 3 above, 4 below
};

class CollageImageUnlinkTest : public ::testing::TestWithParam<SUnlinkRow> {};

TEST_P(CollageImageUnlinkTest, DeletingClearsOnlyTheLinksBackToIt) {
    // The array owns the pictures. The raw pointers below serve to set the links and to compare
    // addresses after one picture has gone.
    std::unique_ptr<CCollageImage> pics[5];
    for (auto& p : pics) {
        p = std::make_unique<CCollageImage>();
    }
    CCollageImage* c = pics[0].get();
    CCollageImage* l = pics[1].get();
    CCollageImage* r = pics[2].get();
    CCollageImage* a = pics[3].get();
    CCollageImage* b = pics[4].get();
    // Each link is set from both ends, since the destructor is expected to clear a neighbour's
    // link if it points back at the dying picture.
    c->left = l, l->right = c;
    c->right = r, r->left = c;
    c->above = a, a->below = c;
    c->below = b, b->above = c;
    const int nDeleted = GetParam().nDeleted;
    // Runs the destructor while the other four pictures still exist, so the links it changes can
    // be examined.
    pics[nDeleted].reset();

    // A raw pointer such as l keeps its old value after the reset, so the owning slot is what
    // tells whether it may be followed.
    auto alive = [&](int i) { return pics[i] != nullptr; };
    if (alive(0)) {
        // With nDeleted = 1, the centre's left link must be null while right, above and below keep
        // their neighbours, so clearing all four would fail too.
        EXPECT_EQ(c->left, alive(1) ? l : nullptr);
        EXPECT_EQ(c->right, alive(2) ? r : nullptr);
        EXPECT_EQ(c->above, alive(3) ? a : nullptr);
        EXPECT_EQ(c->below, alive(4) ? b : nullptr);
    }
    if (alive(1)) {
        EXPECT_EQ(l->right, alive(0) ? c : nullptr);
    }
    if (alive(2)) {
        EXPECT_EQ(r->left, alive(0) ? c : nullptr);
    }
    if (alive(3)) {
        EXPECT_EQ(a->below, alive(0) ? c : nullptr);
    }
    if (alive(4)) {
        EXPECT_EQ(b->above, alive(0) ? c : nullptr);
    }
}

// Deleting the centre tests the four back links at once; each other row tests a single direction.
INSTANTIATE_TEST_SUITE_P(Rows, CollageImageUnlinkTest,
                         ::testing::Values(SUnlinkRow{"Centre", 0}, SUnlinkRow{"Left", 1},
                                           SUnlinkRow{"Right", 2}, SUnlinkRow{"Above", 3},
                                           SUnlinkRow{"Below", 4}),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(CollageImageTest, DeletingAnUnlinkedPictureTouchesNoOther) {
    CCollageImage other;
    CCollageImage third;
    other.left = &third;
    third.right = &other;
    // All four links are null here, so the destructor has no neighbour to follow and must cope
    // with that.
    auto pLone = std::make_unique<CCollageImage>();
    pLone.reset();
    EXPECT_EQ(other.left, &third);
    EXPECT_EQ(third.right, &other);
    EXPECT_EQ(other.right, nullptr);
    EXPECT_EQ(third.left, nullptr);
}

TEST(CollageImageTest, NeighbourLinkedToAThirdPictureIsLeftAlone) {
    // P.left = N, but N.right points at T: deleting P must not clear N.right.
    CCollageImage n;
    CCollageImage t;
    n.right = &t;
    t.left = &n;
    {
        // The inner block ends this picture's life while n and t still exist, so the checks after
        // it see what its destructor did to them.
        CCollageImage p;
        p.left = &n;
        // A second one-sided link, on the vertical axis: t does not point back, so its null link
        // must simply stay null.
        p.above = &t;
        t.below = nullptr;
    }
    EXPECT_EQ(n.right, &t);
    EXPECT_EQ(t.left, &n);
    EXPECT_EQ(t.below, nullptr);
}

struct SGeometryRow {
    const char* szName;
    std::int32_t x, y;
    std::uint32_t w, h;
    CRect rect;
    CPoint centre;
};

class CollageImageGeometryTest : public ::testing::TestWithParam<SGeometryRow> {};

// The position is signed and the size unsigned, so the right and bottom edges come from mixed
// arithmetic, which the rows push below zero and past the 32-bit range.
TEST_P(CollageImageGeometryTest, RectAndCentre) {
    const SGeometryRow& row = GetParam();
    CCollageImage image;
    image.x = row.x;
    image.y = row.y;
    image.w = row.w;
    image.h = row.h;
    EXPECT_EQ(image.GetRect(), row.rect);
    EXPECT_EQ(image.GetCenter(), row.centre);
}

// The centre is the corner plus half the size, rounded down: 2000 + 641 / 2 = 2320. "OneByOne"
// tells this from averaging the edges, as -4 + 1 / 2 stays -4 while (-4 + -3) / 2 truncates to -3.
// In "WrapsIn32Bits" the right edge is 2147483700 - 4294967296 = -2147483596.
INSTANTIATE_TEST_SUITE_P(
    Rows, CollageImageGeometryTest,
    ::testing::Values(
        SGeometryRow{"Origin10x10", 0, 0, 10, 10, {0, 0, 10, 10}, {5, 5}},
        SGeometryRow{"NegativeCorner", -20, -20, 40, 40, {-20, -20, 20, 20}, {0, 0}},
        SGeometryRow{"OddSizesRoundDown", 0, 0, 5, 7, {0, 0, 5, 7}, {2, 3}},
        SGeometryRow{"OneByOne", 3, -4, 1, 1, {3, -4, 4, -3}, {3, -4}},
        SGeometryRow{"BeyondTheWindow", 2000, 100, 641, 481, {2000, 100, 2641, 581}, {2320, 340}},
        SGeometryRow{
            "WrapsIn32Bits", 2147483600, 0, 100, 2, {2147483600, 0, -2147483596, 2}, {-2147483646, 1}},
        SGeometryRow{"Empty", 7, 9, 0, 0, {7, 9, 7, 9}, {7, 9}}),
    [](const auto& info) { return std::string(info.param.szName); });

struct SHitRow {
    const char* szName;
    std::int32_t px, py;
    bool bHit;
};

class CollageImageHitTest : public ::testing::TestWithParam<SHitRow> {};

TEST_P(CollageImageHitTest, TenByTenAtOrigin) {
    CCollageImage image;
    image.w = 10;
    image.h = 10;
    EXPECT_EQ(image.HitTest(GetParam().px, GetParam().py), GetParam().bHit);
}

// Ten pixels from 0 cover 0 to 9, so 9 is the last hit and 10 the first miss on both axes.
INSTANTIATE_TEST_SUITE_P(
    Rows, CollageImageHitTest,
    ::testing::Values(SHitRow{"TopLeftInside", 0, 0, true}, SHitRow{"BottomRightPixel", 9, 9, true},
                      SHitRow{"RightEdgeOutside", 10, 5, false}, SHitRow{"BottomEdgeOutside", 5, 10, false},
                      SHitRow{"LeftOfIt", -1, 5, false}, SHitRow{"AboveIt", 5, -1, false}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST(CollageImageTest, HitTestAtNegativePosition) {
    CCollageImage image;
    image.x = -20;
    image.y = -20;
    image.w = 40;
    image.h = 40;
    EXPECT_TRUE(image.HitTest(-20, -20));
    EXPECT_TRUE(image.HitTest(19, 19));
    // -20 + 40 = 20 is the first column outside, and -21 below is the row just above the top edge.
    EXPECT_FALSE(image.HitTest(20, 0));
    EXPECT_FALSE(image.HitTest(0, -21));
}

// A picture holds its bitmap's bytes from the pictures' budget until it is destroyed.
TEST(CollageImageTest, PictureGivesItsBitmapBytesBackWhenDestroyed) {
    CBitmapBudget& budget = CBitmapBudget::ForPictures();
    const std::uint64_t nBefore = budget.GetBytesInUse();
    auto pFirst = std::make_unique<CCollageImage>();
    auto pSecond = std::make_unique<CCollageImage>();
    // A pixel counts as four bytes: 10 * 20 * 4 = 800, and the second picture adds 3 * 3 * 4 = 36,
    // which makes the 836 below.
    ASSERT_TRUE(pFirst->ReserveBitmapBytes(10, 20));
    ASSERT_TRUE(pSecond->ReserveBitmapBytes(3, 3));
    EXPECT_EQ(pFirst->GetReservedBytes(), 800u);
    EXPECT_EQ(budget.GetBytesInUse(), nBefore + 836);
    // A new reservation takes the place of the old one.
    ASSERT_TRUE(pFirst->ReserveBitmapBytes(5, 5));
    // The first picture now holds 5 * 5 * 4 = 100 instead of 800, and 100 + 36 = 136. Had the old
    // reservation been kept, the sum would be 936.
    EXPECT_EQ(budget.GetBytesInUse(), nBefore + 136);
    pFirst.reset();
    EXPECT_EQ(budget.GetBytesInUse(), nBefore + 36);
    pSecond.reset();
    EXPECT_EQ(budget.GetBytesInUse(), nBefore);
}

TEST(CollageImageTest, PictureThatWouldPassTheBudgetHoldsNothing) {
    CBitmapBudget& budget = CBitmapBudget::ForPictures();
    const std::uint64_t nBefore = budget.GetBytesInUse();
    CCollageImage image;
    // At four bytes a pixel this size does not even fit in 64 bits. The refusal must leave both
    // the picture's own count and the shared one unchanged.
    EXPECT_FALSE(image.ReserveBitmapBytes(0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_EQ(image.GetReservedBytes(), 0u);
    EXPECT_EQ(budget.GetBytesInUse(), nBefore);
}

} // namespace
