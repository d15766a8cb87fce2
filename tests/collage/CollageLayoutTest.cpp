#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BitmapBudget.h"
#include "CollageLayout.h"
#include "CrawlSession.h"
#include "DrawingContext.h"
#include "ImageThread.h"
#include "Random.h"
#include "SharedGlobals.h"
#include "WorkerThread.h"

namespace {

// The first draws of a fresh thread's generator, the sequence every row below runs on.
TEST(RandomSequenceTest, FreshThreadStartsWithTheKnownDraws) {
    std::vector<int> draws;
    std::thread([&] {
        for (int i = 0; i < 6; ++i) {
            draws.push_back(Rand());
        }
    }).join();
    EXPECT_EQ(draws, (std::vector<int>{16838, 5758, 10113, 17515, 31051, 5627}));
}

struct Addition {
    std::uint32_t w;
    std::uint32_t h;
    int nImages = 12;
    // The position the picture was built with (a fresh picture is at 0, 0).
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Before this addition, every free side of every picture on screen is taken.
    bool bBlockAllSides = false;
};

struct Expected {
    int id; // order of addition, from 0
    std::int32_t x;
    std::int32_t y;
    // Neighbour ids on the left, right, above and below; "-" for a free side, "*" for a side
    // blocked by the row.
    std::string links;
};

struct LayoutRow {
    const char* name;
    CRect client;
    std::vector<Addition> additions;
    std::vector<Expected> expected; // the array afterwards, in drawing order
    int nNextDraw;                  // what the generator gives after the last addition
};

std::ostream& operator<<(std::ostream& os, const LayoutRow& row) {
    return os << row.name;
}

class CollageLayoutTableTest : public testing::TestWithParam<LayoutRow> {};

std::string LinkText(const CCollageImage* pLink, const std::vector<CCollageImage*>& ids,
                     const CCollageImage* pBlocker) {
    if (pLink == nullptr) {
        return "-";
    }
    if (pLink == pBlocker) {
        return "*";
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == pLink) {
            return std::to_string(i);
        }
    }
    return "?";
}

TEST_P(CollageLayoutTableTest, PlacesAndEvicts) {
    const LayoutRow& row = GetParam();
    std::vector<Expected> actual;
    int nNextDraw = -1;
    // A fresh thread draws the known sequence from its start.
    std::thread([&] {
        CCollageImage blocker;
        CCollageLayout::ImageArray images;
        std::vector<CCollageImage*> ids;
        for (const Addition& addition : row.additions) {
            if (addition.bBlockAllSides) {
                for (const auto& pImage : images) {
                    for (CCollageImage** ppLink :
                         {&pImage->left, &pImage->right, &pImage->above, &pImage->below}) {
                        if (*ppLink == nullptr) {
                            *ppLink = &blocker;
                        }
                    }
                }
            }
            auto pImage = std::make_unique<CCollageImage>();
            pImage->w = addition.w;
            pImage->h = addition.h;
            pImage->x = addition.x;
            pImage->y = addition.y;
            ids.push_back(pImage.get());
            CCollageLayout::AddImage(images, std::move(pImage), addition.nImages, row.client);
        }
        for (const auto& pImage : images) {
            int id = -1;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (ids[i] == pImage.get()) {
                    id = static_cast<int>(i);
                }
            }
            actual.push_back(Expected{
                id, pImage->x, pImage->y,
                LinkText(pImage->left, ids, &blocker) + " " + LinkText(pImage->right, ids, &blocker) + " " +
                    LinkText(pImage->above, ids, &blocker) + " " + LinkText(pImage->below, ids, &blocker)});
        }
        nNextDraw = Rand();
        // Blocked links point at a picture that is not in the array; release them first.
        for (const auto& pImage : images) {
            for (CCollageImage** ppLink : {&pImage->left, &pImage->right, &pImage->above, &pImage->below}) {
                if (*ppLink == &blocker) {
                    *ppLink = nullptr;
                }
            }
        }
    }).join();

    ASSERT_EQ(actual.size(), row.expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("array index " + std::to_string(i));
        EXPECT_EQ(actual[i].id, row.expected[i].id);
        EXPECT_EQ(actual[i].x, row.expected[i].x);
        EXPECT_EQ(actual[i].y, row.expected[i].y);
        EXPECT_EQ(actual[i].links, row.expected[i].links);
    }
    // Counts the draws: each row's last expected draw is the one after those it consumed.
    EXPECT_EQ(nNextDraw, row.nNextDraw);
}

// Draws from a fresh thread: 16838, 5758, 10113, 17515, 31051, 5627, ...
const CRect kClient{0, 0, 640, 480};

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, CollageLayoutTableTest,
    testing::Values(
        // Centred on (320, 240), without a draw.
        LayoutRow{"FirstPictureCentredWithoutDraw", kClient, {{100, 50}}, {{0, 270, 215, "- - - -"}}, 16838},
        // Draws 16838 % 4 = above, 5758 % 3 = right, 10113 % 2 = below, 17515 % 1 = left, then the next
        // oldest (picture 1, below taken) 31051 % 3 = right.
        LayoutRow{"OldestTakesEveryPictureUntilItsSidesAreTaken",
                  kClient,
                  {{100, 100}, {20, 20}, {20, 20}, {20, 20}, {20, 20}, {10, 10}},
                  {{0, 270, 190, "4 2 1 3"},
                   {1, 310, 170, "- 5 - 0"},
                   {2, 370, 230, "0 - - -"},
                   {3, 310, 290, "- - 0 -"},
                   {4, 250, 230, "- 0 - -"},
                   {5, 330, 175, "1 - - -"}},
                  5627},
        // The eviction still draws (16838 % 1); the newcomer stands alone in the centre.
        LayoutRow{"OnePictureReplacedAndCentred",
                  kClient,
                  {{100, 100, 1}, {40, 20, 1}},
                  {{1, 300, 230, "- - - -"}},
                  5758},
        // Full at 4: 17515 % 4 evicts picture 3 (below the oldest); 31051 % 2 over the oldest's free
        // sides (left, below) gives the side just freed.
        LayoutRow{"FullCollageEvictsOneAndTheFreedSideTakesTheNewcomer",
                  kClient,
                  {{100, 100, 4}, {20, 20, 4}, {20, 20, 4}, {20, 20, 4}, {40, 10, 4}},
                  {{0, 270, 190, "- 2 1 4"},
                   {1, 310, 170, "- - - 0"},
                   {2, 370, 230, "0 - - -"},
                   {4, 300, 290, "- - 0 -"}},
                  5627},
        // More on screen than the new number: everything goes, without a draw, and the newcomer is centred.
        LayoutRow{"LoweredNumberClearsTheCollage",
                  kClient,
                  {{100, 100}, {20, 20}, {40, 40, 1}},
                  {{2, 300, 220, "- - - -"}},
                  5758},
        // Laid above a picture near the top edge: partly outside, it stays.
        LayoutRow{"PartlyOutsideStays",
                  CRect{0, 0, 200, 200},
                  {{180, 180}, {50, 20}},
                  {{0, 10, 10, "- - 1 -"}, {1, 75, -10, "- - - 0"}},
                  5758},
        // Above the picture it only touches the client edge; 5758 % 5 = bottom-left corner, links kept.
        LayoutRow{"WhollyOutsideGoesToCornerAndKeepsLinks",
                  CRect{0, 0, 100, 100},
                  {{100, 100}, {30, 30}},
                  {{0, 0, 0, "- - 1 -"}, {1, 0, 70, "- - - 0"}},
                  10113},
        LayoutRow{"NoFreeSideKeepsVisibleBuiltPosition",
                  kClient,
                  {{100, 100}, {20, 20, 12, 5, 5, true}},
                  {{0, 270, 190, "* * * *"}, {1, 5, 5, "- - - -"}},
                  16838},
        // 16838 % 5 = bottom-left corner.
        LayoutRow{"NoFreeSideAndHiddenBuiltPositionFallsBack",
                  kClient,
                  {{100, 100}, {20, 20, 12, -50, -50, true}},
                  {{0, 270, 190, "* * * *"}, {1, 0, 460, "- - - -"}},
                  5758},
        // A zero-size client: the first centres on (0, 0), the next never shows and falls back
        // (5758 % 5 = bottom-left of the empty rectangle).
        LayoutRow{"EmptyClientFallsBackFromEmptyRectangle",
                  CRect{0, 0, 0, 0},
                  {{10, 10}, {4, 4}},
                  {{0, -5, -5, "- - 1 -"}, {1, 0, -4, "- - - 0"}},
                  10113}),
    [](const testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.name); });

TEST(CollageLayoutTest, ImageAtFindsTheTopmostPicture) {
    CCollageLayout::ImageArray images;
    for (std::int32_t x : {0, 5}) {
        auto pImage = std::make_unique<CCollageImage>();
        pImage->x = x;
        pImage->w = 10;
        pImage->h = 10;
        images.push_back(std::move(pImage));
    }
    EXPECT_EQ(CCollageLayout::ImageAt(images, 2, 2), images[0].get());
    EXPECT_EQ(CCollageLayout::ImageAt(images, 7, 2), images[1].get());
    EXPECT_EQ(CCollageLayout::ImageAt(images, 14, 9), images[1].get());
    EXPECT_EQ(CCollageLayout::ImageAt(images, 15, 2), nullptr);
    EXPECT_EQ(CCollageLayout::ImageAt(images, 2, 10), nullptr);
}

// A real worker that holds g_pImageThread until released, as a running load does.
class CHeldImageThread {
public:
    CHeldImageThread() {
        CWorkerThread::Begin(
            [](void* pParam) -> unsigned {
                static_cast<std::latch*>(pParam)->wait();
                g_pImageThread.store(nullptr, std::memory_order_release);
                return 0;
            },
            &m_release, g_pImageThread);
    }
    ~CHeldImageThread() {
        m_release.count_down();
        while (g_pImageThread.load(std::memory_order_acquire) != nullptr) {
            std::this_thread::yield();
        }
    }

private:
    std::latch m_release{1};
};

struct GateRow {
    const char* name;
    bool bRunning;
    bool bPainted;
    bool bLoadRunning;
    bool bPictureWaiting;
    int nImageURLs;
    bool bStarts;
};

std::ostream& operator<<(std::ostream& os, const GateRow& row) {
    return os << row.name;
}

class AdvanceCollageGateTest : public testing::TestWithParam<GateRow> {
protected:
    void TearDown() override {
        delete g_pSharedDC.exchange(nullptr);
        g_pFinishedImage.Take();
        g_bRunning.store(false);
        g_nImageIndex.store(0);
    }
};

TEST_P(AdvanceCollageGateTest, StartsOneLoadOnlyWhenEverythingAllows) {
    const GateRow& row = GetParam();
    CCrawlSession crawler;
    for (int i = 0; i < row.nImageURLs; ++i) {
        ASSERT_TRUE(
            crawler.AddImageURL("http://127.0.0.1/p" + std::to_string(i) + ".gif", "http://127.0.0.1/"));
    }
    g_bRunning.store(row.bRunning);
    if (row.bPainted) {
        g_pSharedDC.store(new CDrawingContext);
    }
    std::unique_ptr<CHeldImageThread> pLoad;
    if (row.bLoadRunning) {
        pLoad = std::make_unique<CHeldImageThread>();
    }
    CCollageImage* pWaiting = nullptr;
    // Held to the end, so that pWaiting never names a freed picture, even to the analyser.
    std::unique_ptr<CCollageImage> pRefused;
    if (row.bPictureWaiting) {
        auto pOwned = std::make_unique<CCollageImage>();
        pOwned->w = 10;
        pOwned->h = 10;
        pWaiting = pOwned.get();
        pRefused = g_pFinishedImage.Put(std::move(pOwned));
        ASSERT_EQ(pRefused, nullptr);
    }

    CCollageLayout::ImageArray images;
    std::vector<CCrawlSession*> starts;
    int nIndex = -1;
    int nNextDraw = -1;
    std::thread([&] {
        CCollageLayout::AdvanceCollage(images, 12, kClient, crawler, [&](CCrawlSession* pCrawler) {
            starts.push_back(pCrawler);
            nIndex = g_nImageIndex.load();
        });
        nNextDraw = Rand();
    }).join();

    EXPECT_TRUE(g_pFinishedImage.IsEmpty());
    if (row.bPictureWaiting) {
        ASSERT_EQ(images.size(), 1U);
        EXPECT_EQ(images[0].get(), pWaiting);
        EXPECT_EQ(images[0]->x, 315);
    } else {
        EXPECT_TRUE(images.empty());
    }
    if (row.bStarts) {
        ASSERT_EQ(starts.size(), 1U);
        EXPECT_EQ(starts[0], &crawler);
        // The index is the tick's only draw (the first picture is centred without one).
        EXPECT_EQ(nIndex, 16838 % row.nImageURLs);
        EXPECT_EQ(nNextDraw, 5758);
    } else {
        EXPECT_TRUE(starts.empty());
        EXPECT_EQ(nNextDraw, 16838);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gates, AdvanceCollageGateTest,
    testing::Values(GateRow{"AllowedStartsOne", true, true, false, false, 3, true},
                    GateRow{"WaitingPictureIsPlacedThenTheNextLoadStarts", true, true, false, true, 3, true},
                    GateRow{"OnlySeedPictureLoadsIndexZero", true, true, false, false, 1, true},
                    GateRow{"InactiveStartsNothing", false, true, false, false, 3, false},
                    GateRow{"InactiveStillPlacesWaitingPicture", false, true, false, true, 3, false},
                    GateRow{"NotPaintedYetStartsNothing", true, false, false, false, 3, false},
                    GateRow{"LoadRunningStartsNothing", true, true, true, false, 3, false},
                    GateRow{"NoImageURLStartsNothing", true, true, false, false, 0, false}),
    [](const testing::TestParamInfo<GateRow>& info) { return std::string(info.param.name); });

struct OnScreenRow {
    const char* name;
    bool bSkipOnScreen;
    int nImageURLs;
    // Indexes whose picture is on screen.
    std::vector<int> onScreen;
    // The index loaded, or -1 for no load this tick.
    int nIndex;
    // The generator's next draw after the tick: how many draws it made.
    int nNextDraw;
};

std::ostream& operator<<(std::ostream& os, const OnScreenRow& row) {
    return os << row.name;
}

class AdvanceCollageOnScreenTest : public testing::TestWithParam<OnScreenRow> {
protected:
    void TearDown() override {
        delete g_pSharedDC.exchange(nullptr);
        g_bRunning.store(false);
        g_nImageIndex.store(0);
    }
};

// Draws run 16838, 5758, 10113, 17515, 31051, 5627 on a fresh thread. Classic ticks make one draw
// whatever is shown; with the flag a shown address is drawn again, five draws at most.
TEST_P(AdvanceCollageOnScreenTest, DrawsAgainForAddressesOnScreen) {
    const OnScreenRow& row = GetParam();
    CCrawlSession crawler;
    for (int i = 0; i < row.nImageURLs; ++i) {
        ASSERT_TRUE(
            crawler.AddImageURL("http://127.0.0.1/p" + std::to_string(i) + ".gif", "http://127.0.0.1/"));
    }
    CCollageLayout::ImageArray images;
    for (const int nShown : row.onScreen) {
        images.push_back(std::make_unique<CCollageImage>());
        images.back()->w = 10;
        images.back()->h = 10;
        images.back()->imageURL = "http://127.0.0.1/p" + std::to_string(nShown) + ".gif";
    }
    g_bRunning.store(true);
    g_pSharedDC.store(new CDrawingContext);

    int nStarts = 0;
    int nIndex = -1;
    int nNextDraw = -1;
    std::thread([&] {
        CCollageLayout::AdvanceCollage(
            images, 12, kClient, crawler,
            [&](CCrawlSession*) {
                ++nStarts;
                nIndex = g_nImageIndex.load();
            },
            row.bSkipOnScreen);
        nNextDraw = Rand();
    }).join();

    EXPECT_EQ(nStarts, row.nIndex >= 0 ? 1 : 0);
    EXPECT_EQ(nIndex, row.nIndex);
    EXPECT_EQ(nNextDraw, row.nNextDraw);
    EXPECT_EQ(images.size(), row.onScreen.size());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AdvanceCollageOnScreenTest,
    testing::Values(OnScreenRow{"ClassicLoadsWhatIsShown", false, 3, {0, 1, 2}, 16838 % 3, 5758},
                    OnScreenRow{"ClassicNothingShown", false, 3, {}, 16838 % 3, 5758},
                    OnScreenRow{"ModernFirstDrawNotShown", true, 3, {0, 1}, 16838 % 3, 5758},
                    OnScreenRow{"ModernDrawsAgainOnce", true, 3, {2}, 5758 % 3, 10113},
                    OnScreenRow{"ModernFifthDrawLoads", true, 5, {3, 0}, 31051 % 5, 5627},
                    OnScreenRow{"ModernFiveShownDrawsLoadNothing", true, 5, {3, 0, 1}, -1, 5627},
                    OnScreenRow{"ModernAllShownLoadsNothing", true, 1, {0}, -1, 5627}),
    [](const testing::TestParamInfo<OnScreenRow>& info) { return std::string(info.param.name); });

// Pictures on screen that hold the whole budget would refuse every new one for ever: a refusal
// makes the next tick without a finished picture remove one, and only such a refusal does.
TEST(AdvanceCollageTest, RemovesOnePictureAfterARefusalForTheBudget) {
    CBitmapBudget& budget = CBitmapBudget::ForPictures();
    const std::uint64_t nOldLimit = budget.GetLimit();
    budget.SetLimit(budget.GetBytesInUse() + 1000);
    budget.TakeRoomWanted();

    CCrawlSession crawler;
    CCollageLayout::ImageArray images;
    for (int i = 0; i < 3; ++i) {
        images.push_back(std::make_unique<CCollageImage>());
        images.back()->w = 10;
        images.back()->h = 10;
    }
    CCollageImage* pFirst = images[0].get();
    const auto tick = [&] {
        std::thread([&] {
            CCollageLayout::AdvanceCollage(images, 12, kClient, crawler, [](CCrawlSession*) {});
        }).join();
    };

    tick();
    EXPECT_EQ(images.size(), 3U) << "no refusal, nothing removed";

    EXPECT_FALSE(budget.Reserve(2000)) << "more than the whole limit: freeing cannot help";
    tick();
    EXPECT_EQ(images.size(), 3U);

    const CBitmapBudget::CReservation held = budget.Reserve(600);
    ASSERT_TRUE(held);
    EXPECT_FALSE(budget.Reserve(600)) << "would fit once the first reservation went back";
    tick();
    ASSERT_EQ(images.size(), 2U);
    // A fresh thread's first draw, 16838, picks the second of three.
    EXPECT_EQ(images[0].get(), pFirst);
    tick();
    EXPECT_EQ(images.size(), 2U) << "one refusal removes one picture";

    budget.SetLimit(nOldLimit);
}

} // namespace
