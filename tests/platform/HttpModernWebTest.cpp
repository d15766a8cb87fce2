/*
 * Drives an HTTP session in its modern mode against loopback servers, one plain and one speaking
 * TLS, and checks HTTPS, gzip decoding, the user agent and redirects. A test sets routes on a
 * server, opens a URL through the session or through a redirect follower built on it, then
 * compares the answer with what the server recorded. Those request and connection counts are what
 * show that something was not sent. The session by itself reports a redirect; the follower opens
 * the next URL, after asking an optional callback. Settings apply to later requests, so a test
 * that changes them does so before opening.
 */
#include "CertFileVariable.h"
#include "GzipBody.h"
#include "HttpRedirectFollower.h"
#include "HttpSession.h"
#include "LoopbackProxyBypass.h"
#include "TestCertificates.h"
#include "TestHttpServer.h"
#include "Trace.h"
#include "TransferError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Reads until ReadLine returns false, so an empty body gives an empty vector. A transfer that
// breaks off throws CTransferError through here, and the lines collected so far are lost to the
// caller.
std::vector<std::string> ReadLines(CHttpResponse& response) {
    std::vector<std::string> lines;
    std::string strLine;
    while (response.ReadLine(strLine))
        lines.push_back(strLine);
    return lines;
}

// The route holds the compressed bytes, and the added header tells the client to decode them.
// Tests therefore compare what they read with strBody, not with what the server sent.
CTestRoute GzipPage(const std::string& strBody) {
    CTestRoute route = CTestRoute::Page(GzipBody(strBody));
    route.headers.push_back("Content-Encoding: gzip");
    return route;
}

// strLocation goes out exactly as given, so a test may pass a relative path, an absolute URL or
// another scheme. The body is a single line, which the classic mode test reads back.
CTestRoute Redirect(int nStatus, const std::string& strLocation) {
    CTestRoute route = CTestRoute::Status(nStatus, "<HTML>Moved</HTML>\n");
    route.headers.push_back("Location: " + strLocation);
    return route;
}

CHttpSettings ModernSettings() {
    CHttpSettings settings;
    settings.bModernWeb = true;
    return settings;
}

// Members are built in declaration order and destroyed in reverse. The certificates must come
// before the variable and the HTTPS server made from them, and the running flag before the session
// that watches it.
class HttpModernWebTest : public ::testing::Test {
protected:
    HttpModernWebTest() {
        m_session.SetRunningFlag(m_bRunning);
        m_session.SetSettings(ModernSettings());
    }

    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request
    CTestCertificates m_certificates;
    // Names the authority behind m_httpsServer's certificate as the trusted one; without it the
    // HTTPS tests would be refused like the rows of HttpUntrustedCertificateTest.
    CCertFileVariable m_certFile{m_certificates.GetAuthorityFile()};
    CTestHttpServer m_server;
    CTestHttpServer m_httpsServer{m_certificates};
    std::atomic<bool> m_bRunning{true};
    CHttpSession m_session;
};

TEST_F(HttpModernWebTest, ReadsAnHttpsPage) {
    m_httpsServer.SetPage("/page.html", "<HTML>\nsecure line\n</HTML>\n");
    auto pResponse = m_session.OpenURL(m_httpsServer.GetURL("/page.html"));
    EXPECT_EQ(pResponse->GetStatusCode(), 200);
    EXPECT_EQ(ReadLines(*pResponse), (std::vector<std::string>{"<HTML>", "secure line", "</HTML>"}));
    EXPECT_EQ(m_httpsServer.GetRequestCount(), 1u);
}

// Each body is read to its end before its response goes out of scope, which leaves the connection
// free for the next request. Two connections here would mean a second TLS handshake.
TEST_F(HttpModernWebTest, KeepsAnHttpsConnectionBetweenRequests) {
    m_httpsServer.SetPage("/a", "a\n");
    m_httpsServer.SetPage("/b", "b\n");
    for (const char* pszTarget : {"/a", "/b"}) {
        auto pResponse = m_session.OpenURL(m_httpsServer.GetURL(pszTarget));
        EXPECT_EQ(ReadLines(*pResponse).size(), 1u);
    }
    EXPECT_EQ(m_httpsServer.GetConnectionCount(), 1);
}

struct CUntrustedRow {
    const char* szName;
    bool bOtherAuthority; // trust another authority, or the system's store alone
};

// Does not build on HttpModernWebTest, because that fixture already trusts the authority of its
// own HTTPS server.
class HttpUntrustedCertificateTest : public ::testing::TestWithParam<CUntrustedRow> {};

TEST_P(HttpUntrustedCertificateTest, IsRefusedAndTraced) {
    CLoopbackProxyBypass proxyBypass;
    CTestCertificates serverCertificates;
    // Stays empty in the SystemStore row. It is declared outside the if so that the other
    // authority lives until the end of the test, beyond the request that consults its file.
    std::optional<CTestCertificates> otherAuthority;
    std::optional<std::string> strBundle;
    if (GetParam().bOtherAuthority) {
        otherAuthority.emplace();
        strBundle = otherAuthority->GetAuthorityFile();
    }
    CCertFileVariable certFile(strBundle);
    CTestHttpServer server(serverCertificates);
    server.SetPage("/page.html", "never read\n");
    CHttpSession session;
    std::atomic<bool> bRunning{true};
    session.SetRunningFlag(bRunning);
    session.SetSettings(ModernSettings());

    const std::string strURL = server.GetURL("/page.html");
    ::testing::internal::CaptureStderr();
    // The refusal has to come from OpenURL itself, before there is a response to read. Only this
    // call runs while stderr is captured, so the trace compared below belongs to it.
    EXPECT_THROW(session.OpenURL(strURL), CTransferError);
    const std::string strTrace = ::testing::internal::GetCapturedStderr();
    // With tracing on, the message must name the URL; with it off, the refusal must leave stderr
    // empty.
    if (IsTraceEnabled())
        EXPECT_NE(strTrace.find("HTTPS refused for " + strURL + ": "), std::string::npos) << strTrace;
    else
        EXPECT_EQ(strTrace, "");
    // The certificate is rejected during the handshake, so the request line never reaches the
    // server.
    EXPECT_EQ(server.GetRequestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, HttpUntrustedCertificateTest,
                         ::testing::Values(CUntrustedRow{"OtherAuthority", true},
                                           CUntrustedRow{"SystemStore", false}),
                         [](const auto& info) { return std::string(info.param.szName); });

// Line n links to /p<n>.html, so index 1999 holds the last one. Checking the count and that line
// shows the decoded stream was neither cut short nor shifted.
TEST_F(HttpModernWebTest, DecodesAGzipBody) {
    std::string strBody;
    for (int n = 0; n < 2000; ++n)
        strBody += "<A HREF=\"/p" + std::to_string(n) + ".html\">link</A>\n";
    m_httpsServer.SetRoute("/page.html", GzipPage(strBody));
    auto pResponse = m_session.OpenURL(m_httpsServer.GetURL("/page.html"));
    const std::vector<std::string> lines = ReadLines(*pResponse);
    ASSERT_EQ(lines.size(), 2000u);
    EXPECT_EQ(lines[1999], "<A HREF=\"/p1999.html\">link</A>");
    EXPECT_NE(m_httpsServer.GetRequests().at(0).Header("Accept-Encoding").find("gzip"), std::string::npos);
}

// The 100000 bytes shrink to under 1000 on the wire, far below the bound of 50000, so only a count
// of decoded bytes can trip it.
TEST_F(HttpModernWebTest, BodyBoundCountsDecodedBytes) {
    CHttpSettings settings = ModernSettings();
    settings.nMaxBodyBytes = 50000;
    m_session.SetSettings(settings);
    const std::string strBody(100000, 'a');
    m_server.SetRoute("/big", GzipPage(strBody));
    // Guards the premise: if the compressed body were itself near the bound, the test could not
    // tell the two ways of counting apart.
    ASSERT_LT(GzipBody(strBody).size(), 1000u);
    auto pResponse = m_session.OpenURL(m_server.GetURL("/big"));
    std::string strRead;
    std::vector<char> buffer(4096);
    try {
        // A read of 0 means the normal end of the body, which must not be reached. With full reads
        // of 4096, twelve give 49152 bytes and the next can give only 848 before the bound.
        while (const std::size_t nRead = pResponse->Read(buffer.data(), buffer.size()))
            strRead.append(buffer.data(), nRead);
        FAIL() << "read past the bound: " << strRead.size();
    } catch (const CTransferError& error) {
        EXPECT_STREQ(error.what(), "body longer than 50000 bytes");
    }
    // Everything up to the bound is handed out before the error; no decoded byte is dropped or
    // added.
    EXPECT_EQ(strRead, std::string(50000, 'a'));
}

TEST_F(HttpModernWebTest, LinePiecesCountDecodedBytes) {
    // One line of the maximum length plus 1000 comes back as a full piece, a piece of 1000 and
    // then "end". The limit splits a long line and does not discard the rest.
    const std::size_t nLong = CBufferedLineReader::kMaxLineLength + 1000;
    m_server.SetRoute("/long", GzipPage(std::string(nLong, 'x') + "\nend\n"));
    auto pResponse = m_session.OpenURL(m_server.GetURL("/long"));
    const std::vector<std::string> lines = ReadLines(*pResponse);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(CBufferedLineReader::kMaxLineLength, 'x'));
    EXPECT_EQ(lines[1], std::string(1000, 'x'));
    EXPECT_EQ(lines[2], "end");
}

TEST_F(HttpModernWebTest, SendsTheUserAgentItIsGiven) {
    CHttpSettings settings = ModernSettings();
    settings.strUserAgent = MakeModernUserAgent("1.2.3", "mailto:crawler@example.org");
    m_session.SetSettings(settings);
    m_server.SetPage("/", "x\n");
    m_session.OpenURL(m_server.GetURL("/"));
    EXPECT_EQ(m_server.GetRequests().at(0).Header("User-Agent"),
              "Kelvane/1.2.3 (+mailto:crawler@example.org)");
}

TEST_F(HttpModernWebTest, ExposesTheResolvedLocation) {
    // Resolved against the directory /a/b/, the "../" leads to /a/, which gives /a/c/end?q=1 with
    // the query kept. The single request shows that the session works out the target without
    // opening it.
    m_server.SetRoute("/a/b/start", Redirect(302, "../c/end?q=1"));
    auto pResponse = m_session.OpenURL(m_server.GetURL("/a/b/start"));
    EXPECT_EQ(pResponse->GetStatusCode(), 302);
    EXPECT_EQ(pResponse->GetRedirectURL(), m_server.GetURL("/a/c/end?q=1"));
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
}

TEST_F(HttpModernWebTest, FollowsHttpToHttps) {
    m_httpsServer.SetPage("/new.html", "moved here\n");
    m_server.SetRoute("/old.html", Redirect(301, m_httpsServer.GetURL("/new.html")));
    std::vector<std::string> hops;
    // The callback gets the next URL in absolute form before it is opened, and returning true lets
    // the hop go on.
    const CHttpRedirectFollower follower(m_session, [&](const std::string& strNext) {
        hops.push_back(strNext);
        return true;
    });
    CHttpRedirectFollower::CResult result = follower.Open(m_server.GetURL("/old.html"));
    EXPECT_EQ(result.strFinalURL, m_httpsServer.GetURL("/new.html"));
    EXPECT_EQ(hops, std::vector<std::string>{m_httpsServer.GetURL("/new.html")});
    EXPECT_EQ(result.pResponse->GetStatusCode(), 200);
    EXPECT_EQ(ReadLines(*result.pResponse), std::vector<std::string>{"moved here"});
}

// Two hops resolved in turn: /a/b/start leads to /a/c/end?q=1, whose own Location leads to
// /final.html. Each is resolved against the URL that sent it, and three requests result. No
// callback is given, so nothing vetoes a hop.
TEST_F(HttpModernWebTest, ResolvesARelativeLocation) {
    m_server.SetRoute("/a/b/start", Redirect(303, "../c/end?q=1"));
    m_server.SetRoute("/a/c/end?q=1", Redirect(307, "/final.html"));
    m_server.SetPage("/final.html", "final\n");
    const CHttpRedirectFollower follower(m_session);
    CHttpRedirectFollower::CResult result = follower.Open(m_server.GetURL("/a/b/start"));
    EXPECT_EQ(result.strFinalURL, m_server.GetURL("/final.html"));
    EXPECT_EQ(ReadLines(*result.pResponse), std::vector<std::string>{"final"});
    EXPECT_EQ(m_server.GetRequestCount(), 3u);
}

// /hop0 to /hop4 each answer with a different redirect status and /hop5 is the page, so exactly
// five hops are needed.
TEST_F(HttpModernWebTest, FollowsEveryRedirectStatusUpToFiveHops) {
    const int statuses[] = {301, 302, 303, 307, 308};
    for (int n = 0; n < 5; ++n)
        m_server.SetRoute("/hop" + std::to_string(n), Redirect(statuses[n], "/hop" + std::to_string(n + 1)));
    m_server.SetPage("/hop5", "arrived\n");
    int nHops = 0;
    // Counts the call and always agrees, since the counter is above zero once incremented.
    const CHttpRedirectFollower follower(m_session, [&](const std::string&) { return ++nHops > 0; });
    CHttpRedirectFollower::CResult result = follower.Open(m_server.GetURL("/hop0"));
    EXPECT_EQ(result.strFinalURL, m_server.GetURL("/hop5"));
    EXPECT_EQ(ReadLines(*result.pResponse), std::vector<std::string>{"arrived"});
    EXPECT_EQ(nHops, 5);
}

TEST_F(HttpModernWebTest, StopsARedirectLoopAfterFiveHops) {
    m_server.SetRoute("/loop", Redirect(302, "/loop"));
    int nHops = 0;
    const CHttpRedirectFollower follower(m_session, [&](const std::string&) { return ++nHops > 0; });
    EXPECT_THROW(follower.Open(m_server.GetURL("/loop")), CTransferError);
    EXPECT_EQ(nHops, CHttpRedirectFollower::kMaxHops);
    // The first request plus five followed hops. The sixth answer redirects again, but the
    // follower throws without asking the callback or sending a seventh request.
    EXPECT_EQ(m_server.GetRequestCount(), 6u);
}

// A refusal by the callback ends in an exception, not in the redirect being returned as the
// answer. The one recorded request is /start, so the refused page was not fetched.
TEST_F(HttpModernWebTest, StopsWhereTheCallbackRefuses) {
    m_server.SetRoute("/start", Redirect(301, "/private/page.html"));
    m_server.SetPage("/private/page.html", "never read\n");
    const CHttpRedirectFollower follower(
        m_session, [](const std::string& strNext) { return strNext.find("/private/") == std::string::npos; });
    EXPECT_THROW(follower.Open(m_server.GetURL("/start")), CTransferError);
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
}

// With no Location there is nowhere to go, so the 301 itself is the result and the final URL is
// the one asked for.
TEST_F(HttpModernWebTest, RedirectWithoutLocationIsTheAnswer) {
    m_server.SetRoute("/nowhere", CTestRoute::Status(301, "gone\n"));
    const CHttpRedirectFollower follower(m_session);
    CHttpRedirectFollower::CResult result = follower.Open(m_server.GetURL("/nowhere"));
    EXPECT_EQ(result.pResponse->GetStatusCode(), 301);
    EXPECT_EQ(result.strFinalURL, m_server.GetURL("/nowhere"));
}

struct CSchemeRow {
    const char* szName;
    const char* szLocation;
};

// Takes WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class HttpRedirectSchemeTest : public HttpModernWebTest, public ::testing::WithParamInterface<CSchemeRow> {};

TEST_P(HttpRedirectSchemeTest, OtherThanWebIsRefused) {
    m_server.SetRoute("/start", Redirect(302, GetParam().szLocation));
    int nHops = 0;
    const CHttpRedirectFollower follower(m_session, [&](const std::string&) { return ++nHops > 0; });
    EXPECT_THROW(follower.Open(m_server.GetURL("/start")), CTransferError);
    // The scheme is checked before the callback is asked, so a callback that agrees to everything
    // cannot let such a hop through.
    EXPECT_EQ(nHops, 0);
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
}

// The last row shows that the letter case of the scheme makes no difference to the refusal.
INSTANTIATE_TEST_SUITE_P(Rows, HttpRedirectSchemeTest,
                         ::testing::Values(CSchemeRow{"Ftp", "ftp://127.0.0.1/pictures/"},
                                           CSchemeRow{"File", "file:///etc/hostname"},
                                           CSchemeRow{"FileUpperCase", "FILE:///etc/hostname"}),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST_F(HttpModernWebTest, ClassicModeRefusesHttpsAndDoesNotFollow) {
    // Default settings replace the modern ones set by the fixture, which turns bModernWeb off
    // again.
    m_session.SetSettings(CHttpSettings{});
    m_httpsServer.SetPage("/page.html", "secure line\n");
    EXPECT_THROW(m_session.OpenURL(m_httpsServer.GetURL("/page.html")), CTransferError);
    // HTTPS is refused before any connection is made, not after a failed handshake.
    EXPECT_EQ(m_httpsServer.GetConnectionCount(), 0);

    m_server.SetRoute("/old.html", Redirect(301, "/new.html"));
    m_server.SetPage("/new.html", "moved here\n");
    // /new.html exists, so a followed redirect would show as status 200, another body and a second
    // request.
    auto pResponse = m_session.OpenURL(m_server.GetURL("/old.html"));
    EXPECT_EQ(pResponse->GetStatusCode(), 301);
    EXPECT_EQ(ReadLines(*pResponse), std::vector<std::string>{"<HTML>Moved</HTML>"});
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
    EXPECT_EQ(m_server.GetRequests().at(0).Header("Accept-Encoding"), "");
}

} // namespace
