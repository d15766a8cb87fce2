/*
 * Runs the robots cache over real HTTP against a local test server. The fixture's fetcher requests
 * /robots.txt through a session and passes status and body to the cache, whose verdicts are
 * checked for a served file, a missing one, a 503 and a stopped server.
 */
#include "HttpSession.h"
#include "LoopbackProxyBypass.h"
#include "RobotsCache.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A fetcher as the crawler gives one: the body is read one byte past the bound, so that the
// parser knows whether its last line was cut.
CRobotsFetchResult FetchOverHttp(CHttpSession& session, const std::string& strOrigin) {
    const auto pResponse = session.OpenURL(strOrigin + "/robots.txt");
    std::string strBody(CRobotsRules::MAX_READ_BYTES + 1, '\0');
    std::size_t nGot = 0;
    // One Read may return less than was asked for, so reading goes on until the buffer is full or
    // 0 marks the end.
    while (nGot < strBody.size()) {
        const std::size_t n = pResponse->Read(strBody.data() + nGot, strBody.size() - nGot);
        if (n == 0)
            break;
        nGot += n;
    }
    strBody.resize(nGot);
    return CRobotsFetchResult::Answer(pResponse->GetStatusCode(), std::move(strBody));
}

class RobotsHttpFetchTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request
    CTestHttpServer m_server;
    CHttpSession m_session;
    // Declared after m_session, which the fetcher uses, so it is built later and destroyed
    // earlier.
    CRobotsCache m_cache{
        [this](const std::string& strOrigin) { return FetchOverHttp(m_session, strOrigin); }};

    RobotsHttpFetchTest() { g_bRunning.store(true); }
};

TEST_F(RobotsHttpFetchTest, RefusesDisallowedPath) {
    m_server.SetPage("/robots.txt", "User-agent: Kelvane\nDisallow: /private/\n");
    EXPECT_FALSE(m_cache.IsAllowed(m_server.GetURL("/private/a.html")));
    EXPECT_TRUE(m_cache.IsAllowed(m_server.GetURL("/public/a.html")));
    const auto requests = m_server.GetRequests();
    // One request for two questions: the second was answered from the cache. ASSERT protects the
    // indexing below.
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].Target(), "/robots.txt");
}

TEST_F(RobotsHttpFetchTest, MissingFileAllowsAll) {
    EXPECT_TRUE(m_cache.IsAllowed(m_server.GetURL("/private/a.html")));
}

TEST_F(RobotsHttpFetchTest, ServerErrorAllowsNothing) {
    m_server.SetRoute("/robots.txt", CTestRoute::Status(503));
    EXPECT_FALSE(m_cache.IsAllowed(m_server.GetURL("/public/a.html")));
}

TEST_F(RobotsHttpFetchTest, FailedConnectionAllowsNothing) {
    // Taken while the server is still running, then asked about after it has stopped.
    const std::string strURL = m_server.GetURL("/public/a.html");
    m_server.Stop();
    EXPECT_FALSE(m_cache.IsAllowed(strURL));
}

} // namespace
