/*
 * Runs CCrawlSession::CrawlStep one step at a time against a loopback server and checks three
 * things: the step's result, the requests the server saw and the state of the store. A step takes
 * the pending next URL if there is one, or else an unvisited URL picked by the mode, which then
 * counts as visited. The page's links and pictures are filed back into the store line by line. The
 * result is 1 for a page read to its end and 0 otherwise. The fixture sets g_bRunning first, since
 * a step fetches nothing without it.
 */
#include "CrawlSession.h"
#include "LoopbackProxyBypass.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"
#include "Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Base of the plain tests and of the two parameterized fixtures below, which add only their
// parameter type.
class CrawlStepTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request

    CrawlStepTest() { g_bRunning.store(true); }
    ~CrawlStepTest() override { g_bRunning.store(false); }

    std::string URL(const std::string& strTarget) const { return m_server.GetURL(strTarget); }

    // The entry of the test server's host, copied under the store's lock.
    CServerEntry Entry() const {
        for (const CServerEntry& entry : m_crawler.CopyServers())
            if (entry.m_strHost == m_server.GetServer())
                return entry;
        // A host that is not in the store gives a default entry, so a check for an empty list
        // cannot tell "no entry" from "nothing in it".
        return CServerEntry();
    }

    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const CTestRequest& request : m_server.GetRequests())
            targets.push_back(request.Target());
        return targets;
    }

    // Declared before the crawler and so destroyed after it: the server is there as long as the
    // crawler is.
    CTestHttpServer m_server;
    CCrawlSession m_crawler;
};

using Strings = std::vector<std::string>;

TEST_F(CrawlStepTest, EmptyStoreDoesNothing) {
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_RANDOM), 0);
    EXPECT_EQ(m_crawler.GetCurrentURL(), "");
    EXPECT_EQ(m_server.GetRequestCount(), 0u);
}

// Go To URL on a crawl that has used up its store, with a page the store refuses as visited.
TEST_F(CrawlStepTest, EmptyStoreStillFetchesTheNextURL) {
    m_server.SetPage("/next.html", "<A HREF=\"a.html\">\n");
    m_crawler.SetNextURL(URL("/next.html"));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_RANDOM), 1);
    EXPECT_EQ(m_crawler.GetNextURL(), "");
    EXPECT_EQ(Targets(), Strings{"/next.html"});
    // The page's link is filed as usual, though the page itself never went through the store.
    EXPECT_EQ(Entry().m_Unvisited, Strings{URL("/a.html")});
}

TEST_F(CrawlStepTest, NextURLIsFetchedWithoutTouchingTheStore) {
    m_server.SetPage("/next.html", "just text\n");
    m_crawler.AddUnvisitedURL(URL("/stored.html"));
    m_crawler.SetNextURL(URL("/next.html"));
    // The pending URL goes first and is used up by the step. The stored one waits for a later
    // step, and the fetched page is not listed as visited.
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 1);
    EXPECT_EQ(m_crawler.GetNextURL(), "");
    EXPECT_EQ(m_crawler.GetCurrentURL(), URL("/next.html"));
    EXPECT_EQ(Targets(), Strings{"/next.html"});
    EXPECT_EQ(Entry().m_Unvisited, Strings{URL("/stored.html")});
    EXPECT_EQ(Entry().m_Visited, Strings{});
}

TEST_F(CrawlStepTest, PageLinksResolveAgainstThePageWithItsPort) {
    m_server.SetPage("/dir/p.html", "<A HREF=\"next.html\">\n<IMG SRC=\"pic.gif\">\n");
    m_crawler.AddUnvisitedURL(URL("/dir/p.html"));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_RANDOM), 1);
    // "next.html" on /dir/p.html becomes /dir/next.html, with the server's port kept. The picture
    // is filed together with the page that showed it.
    const CServerEntry entry = Entry();
    EXPECT_EQ(entry.m_Visited, Strings{URL("/dir/p.html")});
    EXPECT_EQ(entry.m_Unvisited, Strings{URL("/dir/next.html")});
    EXPECT_EQ(entry.m_ImageURLs, Strings{URL("/dir/pic.gif")});
    EXPECT_EQ(entry.m_ImagePages, Strings{URL("/dir/p.html")});
}

// The written port is kept: the page comes from the server its URL names.
TEST_F(CrawlStepTest, ExplicitPortIsAskedOfThatPort) {
    CTestHttpServer other;
    other.SetPage("/p.html", "x\n");
    m_crawler.AddUnvisitedURL(other.GetURL("/p.html"));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 1);
    const auto requests = other.GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Target(), "/p.html");
    // The Host header must carry the port too, as the server is not on the default one.
    EXPECT_EQ(requests[0].Header("Host"), other.GetServer());
    EXPECT_EQ(m_server.GetRequestCount(), 0u);
}

TEST_F(CrawlStepTest, ObjectIsRequestedExactlyAsStored) {
    m_crawler.AddUnvisitedURL(URL("/A/./b/../C.html?X=1"));
    m_crawler.CrawlStep(CRAWL_FIRST);
    // Case, dot segments and query reach the server untouched; tidying the path to /A/C.html would
    // ask for another object.
    EXPECT_EQ(Targets(), Strings{"/A/./b/../C.html?X=1"});
}

// nIndex is the place of the expected URL in the order of adding, counted from 0.
struct ModeCase {
    const char* name;
    int nMode;
    int nIndex;
};

class CrawlModeTest : public CrawlStepTest, public ::testing::WithParamInterface<ModeCase> {};

// Four URLs on one host; a fresh thread's first draw is 16838, and 16838 mod 4 is 2.
TEST_P(CrawlModeTest, TakesTheURLAtTheModesIndex) {
    Strings urls;
    for (int i = 0; i < 4; ++i) {
        urls.push_back(URL("/p" + std::to_string(i) + ".html"));
        m_server.SetPage("/p" + std::to_string(i) + ".html", "x\n");
        m_crawler.AddUnvisitedURL(urls.back());
    }
    // Starts at a value that is neither of the step's results. The step runs on a new thread
    // because an earlier test may have drawn from this thread's random stream, and join makes the
    // result ready to read.
    int nResult = -1;
    std::thread([&] { nResult = m_crawler.CrawlStep(GetParam().nMode); }).join();
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(Targets(), Strings{"/p" + std::to_string(GetParam().nIndex) + ".html"});
    EXPECT_EQ(Entry().m_Visited, Strings{urls[static_cast<std::size_t>(GetParam().nIndex)]});
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 3);
}

// Modes that match no constant, here 2 and -1, act like CRAWL_FIRST.
INSTANTIATE_TEST_SUITE_P(Modes, CrawlModeTest,
                         ::testing::Values(ModeCase{"first", CRAWL_FIRST, 0}, ModeCase{"last", CRAWL_LAST, 3},
                                           ModeCase{"random", CRAWL_RANDOM, 2}, ModeCase{"unknown_two", 2, 0},
                                           ModeCase{"unknown_negative", -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
    const char* name;
    int nStatus;
};

class CrawlAnswerTest : public CrawlStepTest, public ::testing::WithParamInterface<StatusCase> {};

// Redirects are not followed, no answer but 200 is read, and the URL stays visited.
TEST_P(CrawlAnswerTest, OtherThanOkIsDroppedUnread) {
    // The body holds a link and a picture, and each status gets a Location header, so reading the
    // body or following the header would show up in the store or in the requests.
    CTestRoute route =
        CTestRoute::Status(GetParam().nStatus, "<A HREF=\"linked.html\">\n<IMG SRC=\"p.gif\">\n");
    route.headers.push_back("Location: " + URL("/target.html"));
    m_server.SetRoute("/page.html", route);
    m_server.SetPage("/target.html", "<A HREF=\"fromtarget.html\">\n");
    m_crawler.AddUnvisitedURL(URL("/page.html"));

    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    EXPECT_EQ(Targets(), Strings{"/page.html"});
    const CServerEntry entry = Entry();
    EXPECT_EQ(entry.m_Visited, Strings{URL("/page.html")});
    EXPECT_EQ(entry.m_Unvisited, Strings{});
    EXPECT_EQ(m_crawler.GetImageCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, CrawlAnswerTest,
                         ::testing::Values(StatusCase{"moved", 301}, StatusCase{"found", 302},
                                           StatusCase{"missing", 404}, StatusCase{"server_error", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrawlStepTest, CutMidBodyKeepsTheLinksOfTheLinesRead) {
    const std::string strRead = "<A HREF=\"l1.html\">\n<A HREF=\"l2.html\">\n<A HREF=\"l3.html\">\n";
    // Each line is 19 bytes, so the server sends 57 + 5 = 62 bytes and cuts after "<A HR". Links
    // are filed as each line is read, so the first three stay although the step fails.
    m_server.SetRoute("/cut.html", CTestRoute::Fault(CTestRoute::FAULT_CUT,
                                                     strRead + "<A HREF=\"l4.html\">\n<A HREF=\"l5.html\">\n",
                                                     strRead.size() + 5));
    m_server.SetPage("/ok.html", "fine\n");
    m_crawler.AddUnvisitedURL(URL("/cut.html"));

    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    // The parsing flag must be reset on the failure path as well, and the session must be able to
    // fetch again, which the last step shows.
    EXPECT_FALSE(m_crawler.IsParsing());
    const CServerEntry entry = Entry();
    // The inner parentheses keep the macro from splitting its arguments at the commas in the
    // braces.
    EXPECT_EQ(entry.m_Unvisited, (Strings{URL("/l1.html"), URL("/l2.html"), URL("/l3.html")}));
    EXPECT_EQ(entry.m_Visited, Strings{URL("/cut.html")});

    m_crawler.SetNextURL(URL("/ok.html"));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 1);
}

TEST_F(CrawlStepTest, UnreachableServerIsCaughtAndTraced) {
    CTestHttpServer closed;
    // The URL is read while the server still runs; after Stop nothing listens on that port and the
    // connection fails.
    const std::string strURL = closed.GetURL("/gone.html");
    closed.Stop();
    m_crawler.AddUnvisitedURL(strURL);
    ::testing::internal::CaptureStderr();
    const int nResult = m_crawler.CrawlStep(CRAWL_FIRST);
    const std::string strTrace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(nResult, 0);
    // A failed URL is spent: it is not put back for another try.
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 0);
    // The trace line appears only in builds with tracing on, so the expected text depends on
    // IsTraceEnabled.
    EXPECT_EQ(strTrace, IsTraceEnabled() ? "Internet Exception...\n" : "");
}

TEST_F(CrawlStepTest, OtherSchemesAreVisitedButNotFetched) {
    m_crawler.AddUnvisitedURL("ftp://" + m_server.GetServer() + "/file.html");
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 0);
    EXPECT_EQ(Entry().m_Visited, Strings{"ftp://" + m_server.GetServer() + "/file.html"});
    // The current host is set even though the scheme rules out a fetch.
    EXPECT_EQ(m_crawler.GetCurrentHost(), m_server.GetServer());
    EXPECT_EQ(m_server.GetRequestCount(), 0u);
}

TEST_F(CrawlStepTest, FlagClearFetchesNothing) {
    m_crawler.AddUnvisitedURL(URL("/p.html"));
    g_bRunning.store(false);
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    EXPECT_EQ(m_server.GetRequestCount(), 0u);
    // The flag is tested only after the URL has left the unvisited list, so the URL counts as
    // visited without having been requested.
    EXPECT_EQ(Entry().m_Visited, Strings{URL("/p.html")});
}

} // namespace
