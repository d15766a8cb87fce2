/*
 * Checks how a crawl session turns an origin's answer for robots.txt into permission to request
 * pages. Each row sets up a local http server, and for redirects an https one too, then asks the
 * session about one private and one public path. The pair of answers shows whether the file's
 * rules, full permission or full refusal came out. The server's request log then shows that a
 * single fetch served both questions.
 */
#include "CertFileVariable.h"
#include "CrawlSession.h"
#include "LoopbackProxyBypass.h"
#include "SharedGlobals.h"
#include "TestCertificates.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

// Forbids one folder only, so applied rules give false for /private/ and true for /public/, unlike
// the two equal answers of allowing or refusing everything.
const char* const kRobots = "User-agent: *\nDisallow: /private/\n";

enum class ERobots { FILE, NONE, STATUS, TO_HTTPS, TO_HTTPS_TWICE, CLOSED };

struct RobotsAnswerCase {
    const char* name;
    ERobots nKind;
    int nStatus; // for STATUS
    bool bPrivateAllowed;
    bool bPublicAllowed;
};

// What the crawler's own robots.txt fetch makes of each answer, over the real servers: the file's
// rules, everything allowed after a 4xx, nothing after a 5xx or a failed connection; redirects
// are followed and the file they reach rules the origin first asked.
class ModernRobotsAnswerTest : public ::testing::TestWithParam<RobotsAnswerCase> {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request
    CTestCertificates m_certificates;
    // Members are built in the order declared, so m_certificates must stay above this and m_https,
    // which both use it. The session comes last and is therefore destroyed first, while the
    // servers still exist.
    CCertFileVariable m_certFile{m_certificates.GetAuthorityFile()};
    CTestHttpServer m_http;
    CTestHttpServer m_https{m_certificates};
    CCrawlSession m_crawler;

    ModernRobotsAnswerTest() {
        g_bRunning.store(true);
        m_crawler.SetModernWeb(true);
        // No pause is wanted between requests to the same host.
        m_crawler.SetHostInterval(0ms);
    }
    ~ModernRobotsAnswerTest() override { g_bRunning.store(false); }
};

CTestRoute Redirect(const std::string& strLocation) {
    CTestRoute route = CTestRoute::Status(301);
    route.headers.push_back("Location: " + strLocation);
    return route;
}

TEST_P(ModernRobotsAnswerTest, DecidesForTheOrigin) {
    const RobotsAnswerCase& row = GetParam();
    switch (row.nKind) {
    case ERobots::FILE:
        m_http.SetPage("/robots.txt", kRobots);
        break;
    case ERobots::NONE:
        // No route is set, so the server answers as it does for an unknown path.
        break;
    case ERobots::STATUS:
        // The rules are sent along with the error status, so the 403 row, which expects /private/
        // to be allowed, also proves that the body of such an answer is not applied.
        m_http.SetRoute("/robots.txt", CTestRoute::Status(row.nStatus, kRobots));
        break;
    case ERobots::TO_HTTPS:
        m_http.SetRoute("/robots.txt", Redirect(m_https.GetURL("/robots.txt")));
        m_https.SetPage("/robots.txt", kRobots);
        break;
    case ERobots::TO_HTTPS_TWICE:
        m_http.SetRoute("/robots.txt", Redirect(m_https.GetURL("/moved/robots.txt")));
        // This location is relative and must be resolved against the https server that sends it.
        // Taken against the http origin, it would lead back to the first redirect.
        m_https.SetRoute("/moved/robots.txt", Redirect("/robots.txt"));
        m_https.SetPage("/robots.txt", kRobots);
        break;
    case ERobots::CLOSED:
        // Stopped before the first question, so the fetch of robots.txt finds no server to connect
        // to.
        m_http.Stop();
        break;
    }
    EXPECT_EQ(m_crawler.MayRequest(m_http.GetURL("/private/a.html")), row.bPrivateAllowed);
    EXPECT_EQ(m_crawler.MayRequest(m_http.GetURL("/public/a.html")), row.bPublicAllowed);
    if (row.nKind != ERobots::CLOSED) {
        // Two questions, one request: the second is answered from what the first one fetched, and
        // neither requests the page itself. The check is an ASSERT because the next line reads
        // element 0.
        ASSERT_EQ(m_http.GetRequestCount(), 1U);
        EXPECT_EQ(m_http.GetRequests()[0].Target(), "/robots.txt");
    }
}

// The status is 0 in rows of other kinds than STATUS, where it is not read.
const RobotsAnswerCase kRobotsAnswerCases[] = {
    {"file_rules", ERobots::FILE, 0, false, true},
    {"not_found_allows_all", ERobots::NONE, 0, true, true},
    {"forbidden_allows_all", ERobots::STATUS, 403, true, true},
    {"gone_allows_all", ERobots::STATUS, 410, true, true},
    {"server_error_allows_nothing", ERobots::STATUS, 500, false, false},
    {"unavailable_allows_nothing", ERobots::STATUS, 503, false, false},
    {"redirect_to_https_followed", ERobots::TO_HTTPS, 0, false, true},
    {"two_redirects_followed", ERobots::TO_HTTPS_TWICE, 0, false, true},
    {"failed_connection_allows_nothing", ERobots::CLOSED, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, ModernRobotsAnswerTest, ::testing::ValuesIn(kRobotsAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
