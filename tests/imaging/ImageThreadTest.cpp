#include "ImageThread.h"
#include "CollageImage.h"
#include "CrawlSession.h"
#include "CrawlThread.h"
#include "DrawingContext.h"
#include "LoopbackProxyBypass.h"
#include "Random.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"
#include "WaitForWorkers.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The smallest GIF: a 1 x 1 screen, two colours, one pixel of index 0 (0x12, 0x34, 0x56).
const std::string kGif1x1("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                          "\x12\x34\x56\xff\xff\xff"
                          "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                          "\x02\x02\x44\x01\x00\x3b",
                          35);

std::string ReadWholeFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a watcher on the user-interface side saw while a thread ran: the loading URLs it read
// and whether any reading broke the order of the thread's writes.
struct SWatch {
    bool bSawLoadingURL = false;
    std::string strWrongURL;
    bool bSlotAfterURLEmptied = true; // the slot was full whenever the URL had been emptied
    bool bThreadClearedLast = true;   // slot and URL final whenever the handle read clear
    bool bEnded = false;
};

class ImageThreadTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request

    ImageThreadTest() {
        g_bRunning.store(true);
        g_pSharedDC.store(&m_dc);
        g_nImageIndex.store(0);
        g_strLoadingURL.Set("");
        g_pFinishedImage.Take();
        m_server.SetPage("/seed.gif", kGif1x1);
        m_strJpeg = ReadWholeFile(std::string(KELVANE_TEST_DATA) + "/jpeg/colour_64x48.jpg");
        m_server.SetPage("/other.jpg", m_strJpeg);
    }
    ~ImageThreadTest() override {
        g_bRunning.store(false);
        WaitForWorkers();
        g_pFinishedImage.Take();
        g_pSharedDC.store(nullptr);
    }

    // The store of a fresh view: the start page, then the seed picture as its own page, then
    // one more picture.
    void SeedStore() {
        m_crawler.AddUnvisitedURL(m_server.GetURL("/start.html"));
        m_crawler.AddImageURL(m_server.GetURL("/seed.gif"), m_server.GetURL("/seed.gif"));
        m_crawler.AddImageURL(m_server.GetURL("/other.jpg"), m_server.GetURL("/gallery.html"));
    }

    // Starts the thread and watches the shared state as the view would until it has ended.
    SWatch RunAndWatch(const std::string& strExpectedURL, bool bExpectPicture) {
        SWatch watch;
        if (StartImageThread(&m_crawler) == nullptr)
            return watch;
        const auto tGiveUp = Clock::now() + 30s;
        while (Clock::now() < tGiveUp) {
            // Read in the reverse of the thread's write order, so that a later write seen
            // implies the earlier ones are visible.
            const bool bThreadAlive = g_pImageThread.load(std::memory_order_acquire) != nullptr;
            const bool bRequested = m_server.GetRequestCount() > 0;
            const std::string strURL = g_strLoadingURL.Get();
            const bool bSlotFull = !g_pFinishedImage.IsEmpty();
            if (!strURL.empty()) {
                watch.bSawLoadingURL = true;
                if (strURL != strExpectedURL)
                    watch.strWrongURL = strURL;
            }
            if (bExpectPicture && bRequested && strURL.empty() && !bSlotFull)
                watch.bSlotAfterURLEmptied = false;
            if (!bThreadAlive) {
                if (!strURL.empty() || bSlotFull != bExpectPicture)
                    watch.bThreadClearedLast = false;
                watch.bEnded = true;
                break;
            }
        }
        WaitForWorkers();
        return watch;
    }

    CTestHttpServer m_server;
    CCrawlSession m_crawler;
    CDrawingContext m_dc;
    std::string m_strJpeg;
};

TEST_F(ImageThreadTest, NullCrawlerExitsWithOneAndClearsItsHandle) {
    EXPECT_EQ(ImageThreadProc(nullptr), 1u);
    ASSERT_NE(StartImageThread(nullptr), nullptr);
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(g_pImageThread.load(), nullptr);
    EXPECT_TRUE(g_pFinishedImage.IsEmpty());
    EXPECT_EQ(m_server.GetRequestCount(), 0u);
}

// The seed, first in the store, is loaded like any other picture; the result is a picture
// complete and unplaced.
TEST_F(ImageThreadTest, IndexZeroLoadsTheSeedPicture) {
    SeedStore();
    g_nImageIndex.store(0);
    const SWatch watch = RunAndWatch(m_server.GetURL("/seed.gif"), true);
    ASSERT_TRUE(watch.bEnded);
    EXPECT_EQ(g_pImageThread.load(), nullptr);
    EXPECT_EQ(g_strLoadingURL.Get(), "");
    const std::unique_ptr<CCollageImage> pImage = g_pFinishedImage.Take();
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->imageURL, m_server.GetURL("/seed.gif"));
    EXPECT_EQ(pImage->pageURL, m_server.GetURL("/seed.gif"));
    EXPECT_EQ(pImage->w, 1u);
    EXPECT_EQ(pImage->h, 1u);
    ASSERT_TRUE(pImage->HasBitmap());
    EXPECT_EQ(pImage->Bits()[0], 0xff123456u);
    ASSERT_EQ(m_server.GetRequestCount(), 1u);
    EXPECT_EQ(m_server.GetRequests()[0].Target(), "/seed.gif");
}

TEST_F(ImageThreadTest, SuccessLeavesACompletePictureAtTheOrigin) {
    SeedStore();
    g_nImageIndex.store(1);
    RunAndWatch(m_server.GetURL("/other.jpg"), true);
    const std::unique_ptr<CCollageImage> pImage = g_pFinishedImage.Take();
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->imageURL, m_server.GetURL("/other.jpg"));
    EXPECT_EQ(pImage->pageURL, m_server.GetURL("/gallery.html"));
    EXPECT_EQ(pImage->w, 64u);
    EXPECT_EQ(pImage->h, 48u);
    EXPECT_TRUE(pImage->HasBitmap());
    EXPECT_EQ(pImage->Width(), 64u);
    EXPECT_EQ(pImage->Height(), 48u);
    EXPECT_EQ(pImage->x, 0);
    EXPECT_EQ(pImage->y, 0);
    EXPECT_EQ(pImage->left, nullptr);
    EXPECT_EQ(pImage->right, nullptr);
    EXPECT_EQ(pImage->above, nullptr);
    EXPECT_EQ(pImage->below, nullptr);
}

// The URL is shown while the body comes in; the picture is in the slot before the URL goes,
// and the handle is cleared after both.
TEST_F(ImageThreadTest, WritesFollowTheHandOffOrder) {
    CTestRoute slow = CTestRoute::Page(m_strJpeg);
    slow.nFault = CTestRoute::FAULT_SLOW;
    slow.nPieceSize = 200;
    slow.pieceDelay = 10ms;
    m_server.SetRoute("/other.jpg", slow);
    SeedStore();
    g_nImageIndex.store(1);
    const SWatch watch = RunAndWatch(m_server.GetURL("/other.jpg"), true);
    ASSERT_TRUE(watch.bEnded);
    EXPECT_EQ(watch.strWrongURL, "");
    EXPECT_TRUE(watch.bSlotAfterURLEmptied);
    EXPECT_TRUE(watch.bThreadClearedLast);
    EXPECT_FALSE(g_pFinishedImage.IsEmpty());
}

struct SIdleRow {
    const char* szName;
    bool bRunning;
    bool bContext;
};

void PrintTo(const SIdleRow& row, std::ostream* os) {
    *os << row.szName;
}

class ImageThreadIdleTest : public ImageThreadTest, public ::testing::WithParamInterface<SIdleRow> {};

// Switched off, or before the first paint: the thread ends at once and fetches nothing.
TEST_P(ImageThreadIdleTest, NothingFetched) {
    SeedStore();
    g_bRunning.store(GetParam().bRunning);
    g_pSharedDC.store(GetParam().bContext ? &m_dc : nullptr);
    EXPECT_EQ(ImageThreadProc(&m_crawler), 0u);
    const SWatch watch = RunAndWatch("", false);
    EXPECT_TRUE(watch.bEnded);
    EXPECT_FALSE(watch.bSawLoadingURL);
    EXPECT_EQ(g_pImageThread.load(), nullptr);
    EXPECT_TRUE(g_pFinishedImage.IsEmpty());
    EXPECT_EQ(m_server.GetConnectionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Conditions, ImageThreadIdleTest,
                         ::testing::Values(SIdleRow{"switched_off", false, true},
                                           SIdleRow{"no_context", true, false},
                                           SIdleRow{"neither", false, false}),
                         [](const auto& info) { return std::string(info.param.szName); });

// An empty store gives empty strings: the loading URL is never set and no picture comes.
TEST_F(ImageThreadTest, LookupThatFindsNothingNeverSetsTheLoadingURL) {
    m_crawler.AddUnvisitedURL(m_server.GetURL("/start.html"));
    g_nImageIndex.store(0);
    const SWatch watch = RunAndWatch("", false);
    EXPECT_TRUE(watch.bEnded);
    EXPECT_FALSE(watch.bSawLoadingURL);
    EXPECT_TRUE(g_pFinishedImage.IsEmpty());
    EXPECT_EQ(m_server.GetConnectionCount(), 0);
}

TEST_F(ImageThreadTest, FailedLoadLeavesTheSlotEmptyAndTheURLCleared) {
    m_crawler.AddImageURL(m_server.GetURL("/gone.jpg"), m_server.GetURL("/page.html"));
    const SWatch watch = RunAndWatch(m_server.GetURL("/gone.jpg"), false);
    EXPECT_TRUE(watch.bEnded);
    EXPECT_EQ(watch.strWrongURL, "");
    EXPECT_TRUE(watch.bThreadClearedLast);
    EXPECT_TRUE(g_pFinishedImage.IsEmpty());
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
}

// A picture waiting in the slot is never replaced; the new one is dropped.
TEST_F(ImageThreadTest, FullSlotIsNeverOverwritten) {
    SeedStore();
    auto pOwned = std::make_unique<CCollageImage>();
    const CCollageImage* pWaiting = pOwned.get();
    // Held to the end, so that pWaiting never names a freed picture, even to the analyser.
    const std::unique_ptr<CCollageImage> pRefused = g_pFinishedImage.Put(std::move(pOwned));
    ASSERT_EQ(pRefused, nullptr);
    EXPECT_EQ(ImageThreadProc(&m_crawler), 0u);
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
    EXPECT_EQ(g_pFinishedImage.Take().get(), pWaiting);
    EXPECT_EQ(g_strLoadingURL.Get(), "");
}

// While one thread loads no second one starts; switching off ends the stalled download.
TEST_F(ImageThreadTest, SecondStartRefusedWhileOneLoadsAndSwitchOffEndsIt) {
    m_server.SetRoute("/seed.gif", CTestRoute::Fault(CTestRoute::FAULT_STALL, kGif1x1, 10));
    SeedStore();
    ASSERT_NE(StartImageThread(&m_crawler), nullptr);
    ASSERT_TRUE(m_server.WaitForRequests(1, 30s));
    EXPECT_EQ(StartImageThread(&m_crawler), nullptr);
    g_bRunning.store(false);
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(g_pImageThread.load(), nullptr);
    EXPECT_TRUE(g_pFinishedImage.IsEmpty());
    EXPECT_EQ(g_strLoadingURL.Get(), "");
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
}

// Loads started and handed over one after another, as the timer does, with the crawl thread
// filling the store beside them: a run for the thread sanitizer.
TEST_F(ImageThreadTest, RepeatedHandOffsBesideTheCrawlThread) {
    constexpr int kPages = 40;
    for (int i = 0; i < kPages; ++i) {
        std::string strPage = "<HTML>\n";
        for (int nLink : {(i * 7 + 1) % kPages, (i * 13 + 5) % kPages, (i + 1) % kPages})
            strPage += "<A HREF=\"/p" + std::to_string(nLink) + ".html\">next</A>\n";
        strPage += "<IMG SRC=\"/img" + std::to_string(i) + ".gif\">\n</HTML>\n";
        CTestRoute route = CTestRoute::Page(strPage);
        route.nFault = CTestRoute::FAULT_SLOW;
        route.nPieceSize = 64;
        route.pieceDelay = 1ms;
        m_server.SetRoute("/p" + std::to_string(i) + ".html", route);
        m_server.SetPage("/img" + std::to_string(i) + ".gif", kGif1x1);
    }
    m_crawler.AddUnvisitedURL(m_server.GetURL("/p0.html"));
    m_crawler.AddImageURL(m_server.GetURL("/seed.gif"), m_server.GetURL("/seed.gif"));
    ASSERT_NE(StartCrawlThread(&m_crawler), nullptr);

    int nPlaced = 0;
    const auto tGiveUp = Clock::now() + 60s;
    while (nPlaced < 25 && Clock::now() < tGiveUp) {
        if (const std::unique_ptr<CCollageImage> pImage = g_pFinishedImage.Take()) {
            EXPECT_TRUE(pImage->HasBitmap());
            EXPECT_FALSE(pImage->imageURL.empty());
            ++nPlaced;
        }
        // The status line's reads.
        const std::string strLoading = g_strLoadingURL.Get();
        const std::string strCrawling = m_crawler.GetCurrentURL();
        if (g_pImageThread.load(std::memory_order_acquire) == nullptr && g_pFinishedImage.IsEmpty()) {
            g_nImageIndex.store(Rand() % m_crawler.GetImageCount(), std::memory_order_release);
            StartImageThread(&m_crawler);
        }
        std::this_thread::sleep_for(1ms);
    }
    g_bRunning.store(false);
    EXPECT_TRUE(WaitForWorkers());
    EXPECT_EQ(nPlaced, 25);
    EXPECT_EQ(g_pCrawlThread.load(), nullptr);
    EXPECT_EQ(g_pImageThread.load(), nullptr);
}

} // namespace
