#include "CrawlThread.h"
#include "CrawlSession.h"
#include "LoopbackProxyBypass.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"
#include "Trace.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    const auto tEnd = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > tEnd)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool ThreadEnded() {
    return g_pCrawlThread.load() == nullptr;
}

class CrawlThreadTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request

    CrawlThreadTest() { g_bRunning.store(true); }
    // No thread may outlive the crawler and the server it uses.
    ~CrawlThreadTest() override {
        g_bRunning.store(false);
        WaitFor([] { return ThreadEnded() && CWorkerThread::LiveCount() == 0; });
    }

    std::string URL(const std::string& strTarget) const { return m_server.GetURL(strTarget); }

    CTestHttpServer m_server;
    CCrawlSession m_crawler;
};

TEST_F(CrawlThreadTest, NullCrawlerEndsWithOneAndClearsTheHandle) {
    static char s_placeholder;
    g_pCrawlThread.store(reinterpret_cast<CWorkerThread*>(&s_placeholder));
    EXPECT_EQ(CrawlThreadProc(nullptr), 1u);
    EXPECT_TRUE(ThreadEnded());
}

TEST_F(CrawlThreadTest, NormalRunEndsWithZeroAndTraces) {
    m_server.SetPage("/only.html", "<A HREF=\"only.html\">\n");
    m_crawler.AddUnvisitedURL(URL("/only.html"));
    ::testing::internal::CaptureStderr();
    const unsigned nExit = CrawlThreadProc(&m_crawler);
    const std::string strTrace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(nExit, 0u);
    EXPECT_TRUE(ThreadEnded());
    EXPECT_EQ(strTrace, IsTraceEnabled() ? "Crawl thread started...\nCrawl thread terminating... \n" : "");
}

// The last URL's page links only back to itself, so nothing is left and the thread ends.
TEST_F(CrawlThreadTest, LastURLWithNothingNewEndsTheThread) {
    m_server.SetPage("/a.html", "<A HREF=\"b.html\">\n");
    m_server.SetPage("/b.html", "<A HREF=\"a.html\"><A HREF=\"b.html\">\n");
    m_crawler.AddUnvisitedURL(URL("/a.html"));
    ASSERT_NE(StartCrawlThread(&m_crawler), nullptr);
    EXPECT_TRUE(WaitFor(ThreadEnded));
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 0);
    EXPECT_EQ(m_server.GetRequestCount(), 2u);
    EXPECT_TRUE(g_bRunning.load());
}

TEST_F(CrawlThreadTest, NothingToCrawlLeavesTheHandleClear) {
    ASSERT_NE(StartCrawlThread(&m_crawler), nullptr);
    EXPECT_TRUE(WaitFor([] { return CWorkerThread::LiveCount() == 0; }));
    EXPECT_TRUE(ThreadEnded());
}

// The page stalls after two lines: switching off stops the parse there and ends the thread.
TEST_F(CrawlThreadTest, SwitchingOffMidPageStopsWithinALine) {
    const std::string strSent = "<A HREF=\"one.html\">\n<A HREF=\"two.html\">\n";
    m_server.SetRoute("/long.html", CTestRoute::Fault(CTestRoute::FAULT_STALL,
                                                      strSent + "<A HREF=\"three.html\">\n", strSent.size()));
    m_crawler.AddUnvisitedURL(URL("/long.html"));
    ASSERT_NE(StartCrawlThread(&m_crawler), nullptr);
    ASSERT_TRUE(WaitFor([&] { return m_crawler.GetUnvisitedCount() == 2; }));

    g_bRunning.store(false);
    EXPECT_TRUE(WaitFor(ThreadEnded, 5s));
    EXPECT_FALSE(m_crawler.IsParsing());
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 2);
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
}

TEST_F(CrawlThreadTest, HeldRequestIsCancelledSoonAfterSwitchingOff) {
    m_server.SetRoute("/held.html", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
    m_crawler.AddUnvisitedURL(URL("/held.html"));
    ASSERT_NE(StartCrawlThread(&m_crawler), nullptr);
    ASSERT_TRUE(m_server.WaitForRequests(1, 10s));
    std::this_thread::sleep_for(100ms);

    const auto tSwitchedOff = Clock::now();
    g_bRunning.store(false);
    ASSERT_TRUE(WaitFor(ThreadEnded));
    EXPECT_LT(Clock::now() - tSwitchedOff, 5s);
}

TEST_F(CrawlThreadTest, NoSecondThreadWhileOneIsAlive) {
    m_server.SetRoute("/held.html", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
    m_server.SetPage("/other.html", "x\n");
    m_crawler.AddUnvisitedURL(URL("/held.html"));
    m_crawler.AddUnvisitedURL(URL("/other.html"));
    CWorkerThread* pFirst = StartCrawlThread(&m_crawler);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(m_server.WaitForRequests(1, 10s));

    EXPECT_EQ(StartCrawlThread(&m_crawler), nullptr);
    EXPECT_EQ(g_pCrawlThread.load(), pFirst);
    EXPECT_EQ(CWorkerThread::LiveCount(), 1);

    g_bRunning.store(false);
    ASSERT_TRUE(WaitFor([] { return ThreadEnded() && CWorkerThread::LiveCount() == 0; }));
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
}

// Switched off and straight on again just as the thread ends, whether for the flag or for want of
// URLs: each switch-on must leave one thread crawling what is left, never none. Pages that are
// not on the web are taken and dropped at once, so the thread is nearly always at its end test.
TEST_F(CrawlThreadTest, SwitchingOffAndOnAlwaysLeavesOneCrawler) {
    constexpr int kTrials = 20000;
    const auto tGiveUp = Clock::now() + 5s;
    int nTrials = 0;
    int nStranded = 0;
    // Each start and end traces a line in a debug build.
    ::testing::internal::CaptureStderr();
    while (nTrials < kTrials && nStranded == 0 && Clock::now() < tGiveUp) {
        g_bRunning.store(false);
        m_crawler.AddUnvisitedURL("ftp://h" + std::to_string(nTrials % 50) + ".test/" +
                                  std::to_string(nTrials) + ".html");
        g_bRunning.store(true);
        StartCrawlThread(&m_crawler);
        ++nTrials;
        // Until some thread has taken the URL, or none is left to take it.
        while (m_crawler.GetUnvisitedCount() != 0 && Clock::now() < tGiveUp) {
            if (ThreadEnded() && CWorkerThread::LiveCount() == 0 && m_crawler.GetUnvisitedCount() != 0) {
                ++nStranded;
                break;
            }
        }
    }
    g_bRunning.store(false);
    EXPECT_TRUE(WaitFor([] { return CWorkerThread::LiveCount() == 0; }));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(nStranded, 0) << "after " << nTrials << " switch-ons";
    EXPECT_GT(nTrials, 100);
}

} // namespace
