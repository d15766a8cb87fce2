/*
 * Runs crawl steps against two loopback servers, one plain and one with a test certificate, and
 * checks both what the session files and which requests the servers received. A typical test sets
 * routes, files a start address with AddUnvisitedURL, calls CrawlStep, then reads the store
 * through Entry and the requests through Targets. Others call MayRequest directly, some from
 * several threads. All of them depend on the global flag g_bRunning: once it drops, waits and
 * fetches in progress give up.
 */
#include "BuildSettings.h"
#include "CertFileVariable.h"
#include "CrawlSession.h"
#include "LoopbackProxyBypass.h"
#include "SharedGlobals.h"
#include "TestCertificates.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The location may be a full address or a path on the same server; the tests use both.
CTestRoute Redirect(int nStatus, const std::string& strLocation) {
    CTestRoute route = CTestRoute::Status(nStatus);
    route.headers.push_back("Location: " + strLocation);
    return route;
}

// Comparing the whole list checks the order of the requests and also that nothing else was asked
// for.
std::vector<std::string> Targets(const CTestHttpServer& server) {
    std::vector<std::string> targets;
    for (const CTestRequest& request : server.GetRequests())
        targets.push_back(request.Target());
    return targets;
}

bool Holds(const std::vector<std::string>& list, const std::string& str) {
    return std::find(list.begin(), list.end(), str) != list.end();
}

// Members are built in the order they are declared and destroyed in reverse, and the set-up relies
// on it: the authority file and the https server take m_certificates, and the session is gone
// before the servers it talks to.
class ModernCrawlStepTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request
    CTestCertificates m_certificates;
    CCertFileVariable m_certFile{m_certificates.GetAuthorityFile()};
    CTestHttpServer m_http;
    CTestHttpServer m_https{m_certificates};
    CCrawlSession m_crawler;

    ModernCrawlStepTest() {
        // MayRequest answers no when the flag is dropped, so it has to be up before a test starts.
        g_bRunning.store(true);
        m_crawler.SetModernWeb(true);
        // Both servers are one loopback host: no spacing unless a test asks for it.
        m_crawler.SetHostInterval(0ms);
    }
    // Runs before the members are destroyed, so the flag is already down when the session goes.
    ~ModernCrawlStepTest() override { g_bRunning.store(false); }

    // The entry of a server's host, copied under the store's lock.
    CServerEntry Entry(const CTestHttpServer& server) const {
        // Both servers run on one loopback host yet have separate entries, so the name compared
        // here must tell them apart by port. The result is a copy, which later steps do not
        // change.
        for (const CServerEntry& entry : m_crawler.CopyServers())
            if (entry.m_strHost == server.GetServer())
                return entry;
        // With no match the lists are empty, so a test that expects an address fails on its
        // comparison.
        return CServerEntry();
    }
};

TEST_F(ModernCrawlStepTest, ReadsHttpsPage) {
    m_https.SetPage("/index.html", "<a href=\"next.html\">\n<img src=\"/pic\">\n");
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_https.GetURL("/index.html")));
    // A step gives 1 when it has read a page and 0 when it ends without one, as after a refusal, a
    // 404 or too many redirects.
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 1);
    const CServerEntry entry = Entry(m_https);
    EXPECT_EQ(entry.m_Unvisited, std::vector<std::string>{m_https.GetURL("/next.html")});
    // "/pic" has no picture suffix; it is filed as a picture because it came from an img tag.
    EXPECT_EQ(entry.m_ImageURLs, std::vector<std::string>{m_https.GetURL("/pic")});
    EXPECT_EQ(entry.m_ImagePages, std::vector<std::string>{m_https.GetURL("/index.html")});
    EXPECT_FALSE(m_crawler.IsParsing());
}

TEST_F(ModernCrawlStepTest, FollowsRedirectToHttpsAndResolvesAgainstIt) {
    const std::string strFinal = m_https.GetURL("/final/page.html");
    m_http.SetRoute("/start.html", Redirect(301, strFinal));
    m_https.SetPage("/final/page.html", "<a href=\"other.html\">\n<a href=\"page.html\">\n");
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_http.GetURL("/start.html")));
    // Already waiting in the store: the redirect's end is taken from there once visited.
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(strFinal));

    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 1);
    // The current page is the end of the redirect, not its start. That decides how "other.html"
    // resolves: to /final/other.html on the https server instead of /other.html on the plain one.
    EXPECT_EQ(m_crawler.GetCurrentURL(), strFinal);
    EXPECT_EQ(m_crawler.GetCurrentHost(), m_https.GetServer());
    EXPECT_EQ(m_crawler.GetCurrentPath(), "/final/page.html");
    // Both ends of the redirect count as visited, each under its own host.
    EXPECT_EQ(Entry(m_http).m_Visited, std::vector<std::string>{m_http.GetURL("/start.html")});
    const CServerEntry entry = Entry(m_https);
    EXPECT_EQ(entry.m_Visited, std::vector<std::string>{strFinal});
    // The page's link to itself is not filed again: it is visited.
    EXPECT_EQ(entry.m_Unvisited, std::vector<std::string>{m_https.GetURL("/final/other.html")});
    // Only other.html is left: the final address was taken out of the waiting list, and the page's
    // link to itself added nothing.
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 1);
}

TEST_F(ModernCrawlStepTest, RobotsDisallowKeepsEveryRequestAway) {
    m_http.SetPage("/robots.txt", "User-agent: *\nDisallow: /private/\n");
    // The address itself is allowed, but it leads into the disallowed folder, so the rules must be
    // applied again to the redirect's target.
    m_http.SetRoute("/hop.html", Redirect(302, "/private/b.html"));
    m_http.SetPage("/private/a.html", "<a href=\"x.html\">\n");
    m_http.SetPage("/private/b.html", "<a href=\"y.html\">\n");
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_http.GetURL("/private/a.html")));
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_http.GetURL("/hop.html")));

    // Two addresses wait, so two steps are needed. /private/a.html is refused without a request;
    // /hop.html is requested, and its step ends at the target it names.
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    // One robots.txt fetch serves both steps, and no /private/ path shows up among the requests.
    EXPECT_EQ(Targets(m_http), (std::vector<std::string>{"/robots.txt", "/hop.html"}));
    // A refused page counts as visited.
    EXPECT_TRUE(Holds(Entry(m_http).m_Visited, m_http.GetURL("/private/a.html")));
    // Nothing waits any more, so a refused page is not tried again by a later step.
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 0);
}

TEST_F(ModernCrawlStepTest, RedirectLoopStopsAfterFiveHops) {
    m_http.SetRoute("/loop.html", Redirect(302, "/loop.html"));
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_http.GetURL("/loop.html")));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    const std::vector<std::string> targets = Targets(m_http);
    // The first request and five followed redirects make 6; the sixth redirect is not followed.
    // Only this target is counted because the list also holds /robots.txt.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/loop.html"), 6);
    EXPECT_FALSE(m_crawler.IsParsing());
}

TEST_F(ModernCrawlStepTest, IntervalSpacesRequestsToOneHost) {
    m_crawler.SetHostInterval(200ms);
    m_http.SetPage("/index.html", "<a href=\"next.html\">\n");
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_http.GetURL("/index.html")));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 1);
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0); // next.html: 404
    const std::vector<CTestRequest> requests = m_http.GetRequests();
    // robots.txt, index.html and next.html make three requests and so two gaps to check. The fetch
    // of robots.txt takes a turn like a page does.
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[0].Target(), "/robots.txt");
    // The client spaces its sends; the server's receipt of one may be late by a busy machine's
    // scheduling, which the margin allows for.
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].tReceived - requests[i - 1].tReceived, 150ms) << requests[i].Target();
}

// Unless told otherwise, the crawl asks one host for at most one thing a second, its robots.txt
// included.
TEST(ModernCrawlDefaultTest, WaitsASecondBetweenRequestsToOneHost) {
    const CLoopbackProxyBypass proxyBypass;
    CTestHttpServer server;
    server.SetPage("/index.html", "<a href=\"next.html\">\n");
    // No SetHostInterval here, unlike in the fixture, which sets it to 0: the session's own
    // default is what is measured.
    CCrawlSession crawler;
    crawler.SetModernWeb(true);
    g_bRunning.store(true);
    ASSERT_TRUE(crawler.AddUnvisitedURL(server.GetURL("/index.html")));
    EXPECT_EQ(crawler.CrawlStep(CRAWL_FIRST), 1);
    // No fixture does this here, so the test drops the global flag itself.
    g_bRunning.store(false);
    const std::vector<CTestRequest> requests = server.GetRequests();
    // robots.txt and index.html; next.html is only filed, since a single step was run.
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].Target(), "/robots.txt");
    // The client spaces its sends; a little of the first one's travel time may be lost here.
    EXPECT_GE(requests[1].tReceived - requests[0].tReceived, 950ms);
}

// Robots.txt fetches, pages and redirect hops alike.
TEST_F(ModernCrawlStepTest, NamesItselfWithVersionAndContact) {
    m_http.SetRoute("/start.html", Redirect(301, m_https.GetURL("/index.html")));
    m_https.SetPage("/index.html", "<a href=\"next.html\">\n");
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_http.GetURL("/start.html")));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 1);
    std::vector<CTestRequest> requests = m_http.GetRequests();
    const std::vector<CTestRequest> secure = m_https.GetRequests();
    requests.insert(requests.end(), secure.begin(), secure.end());
    // Each server gets two requests: robots.txt and start.html on the plain one, robots.txt and
    // index.html on the https one.
    ASSERT_EQ(requests.size(), 4U);
    // The expected text is joined from adjacent string literals at compile time, so both macros
    // have to expand to string literals.
    for (const CTestRequest& request : requests)
        EXPECT_EQ(request.Header("User-Agent"),
                  "Kelvane/" KELVANE_VERSION_TEXT " (+" KELVANE_CONTACT_ADDRESS ")")
            << request.strRequestLine;
}

TEST_F(ModernCrawlStepTest, ClassicStepAfterSwitchingBack) {
    m_http.SetRoute("/start.html", Redirect(301, "/index.html"));
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_http.GetURL("/start.html")));
    // Switched after the address was filed: what was stored in modern mode must still be there for
    // a classic step.
    m_crawler.SetModernWeb(false);
    EXPECT_FALSE(m_crawler.IsModernWeb());
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    // No robots.txt, no redirect followed.
    EXPECT_EQ(Targets(m_http), std::vector<std::string>{"/start.html"});
    // In classic mode the answer is yes without a look at robots.txt, which is why the request
    // count below stays at 1.
    EXPECT_TRUE(m_crawler.MayRequest(m_http.GetURL("/anything.html")));
    EXPECT_EQ(m_http.GetRequestCount(), 1U);
}

TEST_F(ModernCrawlStepTest, ClassicStepRefusesHttps) {
    m_https.SetPage("/index.html", "<a href=\"next.html\">\n");
    m_crawler.SetModernWeb(false);
    // The address is accepted into the store even in classic mode; it is the step that refuses it,
    // before anything is sent.
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_https.GetURL("/index.html")));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    EXPECT_EQ(m_https.GetRequestCount(), 0U);
}

TEST_F(ModernCrawlStepTest, ModeFlipsWhileStepsRun) {
    // A chain of twenty pages, p0 to p19, where p19 links to a p20 that has no page. All of them
    // show the same i.gif, so the picture count is 1 however many pages name it.
    for (int i = 0; i < 20; ++i)
        m_http.SetPage("/p" + std::to_string(i) + ".html",
                       "<a href=\"p" + std::to_string(i + 1) + ".html\">\n<img src=\"i.gif\">\n");
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_http.GetURL("/p0.html")));
    std::thread crawl([&] {
        // One step for each of the twenty pages at most, and fewer if nothing is left to visit.
        for (int i = 0; i < 20 && m_crawler.GetUnvisitedCount() != 0; ++i)
            m_crawler.CrawlStep(CRAWL_FIRST);
    });
    for (int i = 0; i < 200; ++i) {
        // Even rounds switch modern mode on and odd ones off, from this thread, while the other
        // one is inside CrawlStep. The last round, 199, leaves it off.
        m_crawler.SetModernWeb(i % 2 == 0);
        std::this_thread::sleep_for(1ms);
    }
    crawl.join();
    // Whichever mode each step took, the chain was walked one page a step.
    EXPECT_EQ(m_crawler.GetImageCount(), 1);
    EXPECT_FALSE(m_crawler.IsParsing());
}

TEST_F(ModernCrawlStepTest, MayRequestFetchesRobotsOncePerOrigin) {
    // The group is written in lower case while the client calls itself "Kelvane/", so the name has
    // to match whatever its case.
    m_http.SetPage("/robots.txt", "User-agent: kelvane\nDisallow: /no/\n");
    EXPECT_TRUE(m_crawler.MayRequest(m_http.GetURL("/yes/a.gif")));
    EXPECT_FALSE(m_crawler.MayRequest(m_http.GetURL("/no/b.gif")));
    // The same path is allowed on the https server: rules belong to one origin, and this one has
    // no such robots.txt.
    EXPECT_TRUE(m_crawler.MayRequest(m_https.GetURL("/no/b.gif")));
    EXPECT_EQ(Targets(m_http), std::vector<std::string>{"/robots.txt"});
    EXPECT_EQ(Targets(m_https), std::vector<std::string>{"/robots.txt"});
}

TEST_F(ModernCrawlStepTest, MayRequestFromSeveralThreadsFetchesRobotsOnce) {
    m_http.SetPage("/robots.txt", "User-agent: *\nDisallow: /no/\n");
    constexpr int kThreads = 4;
    std::atomic<int> nAllowed{0};
    std::vector<std::thread> askers;
    askers.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i)
        askers.emplace_back([&, i] {
            if (m_crawler.MayRequest(m_http.GetURL(i % 2 == 0 ? "/yes.gif" : "/no/x.gif")))
                ++nAllowed;
        });
    for (std::thread& asker : askers)
        asker.join();
    // Threads 0 and 2 ask for /yes.gif, 1 and 3 for /no/x.gif, so 2 of the 4 are allowed.
    EXPECT_EQ(nAllowed.load(), kThreads / 2);
    // All four threads need the rules, yet one fetch serves them; the others must not start their
    // own.
    EXPECT_EQ(Targets(m_http), std::vector<std::string>{"/robots.txt"});
}

TEST_F(ModernCrawlStepTest, MayRequestRefusesOnceSwitchedOff) {
    // The robots.txt fetch takes the host's first turn; the page's own turn is far away.
    m_crawler.SetHostInterval(60s);
    // -1 means no answer yet, which keeps it apart from the 0 of a refusal and the 1 of a yes.
    std::atomic<int> nAnswer{-1};
    std::thread asker([&] { nAnswer = m_crawler.MayRequest(m_http.GetURL("/a.html")) ? 1 : 0; });
    // Once robots.txt has been asked for, the asker is past its first turn. Dropping the flag
    // earlier would test a call that had not begun its work.
    ASSERT_TRUE(m_http.WaitForRequests(1, 5s));
    g_bRunning.store(false);
    asker.join();
    EXPECT_EQ(nAnswer.load(), 0);
    EXPECT_EQ(Targets(m_http), std::vector<std::string>{"/robots.txt"});
}

TEST_F(ModernCrawlStepTest, RobotsFetchCutBySwitchingOffIsTriedAgain) {
    // Keeps the robots.txt fetch open, so that the flag drops in the middle of it.
    m_http.SetRoute("/robots.txt", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
    std::atomic<int> nAnswer{-1};
    std::thread asker([&] { nAnswer = m_crawler.MayRequest(m_http.GetURL("/public/a.html")) ? 1 : 0; });
    ASSERT_TRUE(m_http.WaitForRequests(1, 5s));
    g_bRunning.store(false);
    asker.join();
    // With the rules not read, the answer is no, although /public/ turns out to be allowed below.
    EXPECT_EQ(nAnswer.load(), 0);

    g_bRunning.store(true);
    // Replaces the held route before the next call, which would otherwise run into it again.
    m_http.SetPage("/robots.txt", "User-agent: *\nDisallow: /private/\n");
    EXPECT_TRUE(m_crawler.MayRequest(m_http.GetURL("/public/a.html")));
    EXPECT_FALSE(m_crawler.MayRequest(m_http.GetURL("/private/a.html")));
    // One request was cut and one completed. The cut one left no rules behind, neither "allow all"
    // nor "refuse all", and the two later calls share the second.
    EXPECT_EQ(Targets(m_http), (std::vector<std::string>{"/robots.txt", "/robots.txt"}));
}

} // namespace
