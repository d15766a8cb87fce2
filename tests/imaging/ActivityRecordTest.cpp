#include "ActivityRecord.h"
#include "CollageImage.h"
#include "CrawlSession.h"
#include "DrawingContext.h"
#include "LoopbackProxyBypass.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;

// What a crawl step or a picture load leaves in the crawler's record when it fails.
struct SFailureRow {
    const char* pszName;
    bool bPicture; // a picture load through the crawler; else a crawl step
    // The address asked for: {SERVER} is the test server's 127.0.0.1:PORT, {CLOSED} a port that
    // nothing listens on.
    std::string strURL;
    // The server's answer at the address's path.
    CTestRoute route;
    // {URL} is the address asked for; empty for no failure at all.
    std::string strWords;
    bool bSwitchedOff = false;
};

void PrintTo(const SFailureRow& row, std::ostream* pOut) {
    *pOut << row.pszName;
}

CTestRoute Moved() {
    CTestRoute route = CTestRoute::Status(301, "<A HREF=\"/elsewhere.html\">moved</A>\n");
    route.headers = {"Location: /elsewhere.html"};
    return route;
}

// A GIF header and screen descriptor, then bytes that are no GIF block.
const std::string kBrokenGif("GIF89a\x01\x00\x01\x00\x80\x00\x00garbage", 20);

const SFailureRow kFailureRows[] = {
    {"UnresolvableHostPage",
     false,
     "http://nowhere.kelvane.invalid/index.html",
     {},
     "could not resolve nowhere.kelvane.invalid (offline?)"},
    {"UnresolvableHostPicture",
     true,
     "http://nowhere.kelvane.invalid/a.gif",
     {},
     "could not resolve nowhere.kelvane.invalid (offline?)"},
    {"RefusedPortPage", false, "http://{CLOSED}/index.html", {}, "connection refused: {CLOSED}"},
    {"RefusedPortPicture", true, "http://{CLOSED}/a.jpg", {}, "connection refused: {CLOSED}"},
    {"SilentServerPage", false, "http://{SERVER}/silent.html", CTestRoute::Fault(CTestRoute::FAULT_HOLD),
     "timed out: 127.0.0.1"},
    {"MovedPageInClassicMode", false, "http://{SERVER}/moved.html", Moved(),
     "{URL} answered 301 (redirects are not followed in classic mode)"},
    {"MissingPage", false, "http://{SERVER}/missing.html", CTestRoute::Status(404, "Not here\n"),
     "{URL} answered 404"},
    {"NotAnHttpAddress", false, "ftp://{SERVER}/index.html", {}, "{URL}: not an http address"},
    {"NonPictureBody", true, "http://{SERVER}/a.jpg", CTestRoute::Page("<HTML><BODY>Hello</BODY></HTML>\n"),
     "{URL}: not a picture"},
    {"MissingPicture", true, "http://{SERVER}/a.gif", CTestRoute::Status(404, "<HTML>Not here</HTML>\n"),
     "{URL} answered 404"},
    {"BrokenPicture", true, "http://{SERVER}/a.gif", CTestRoute::Page(kBrokenGif),
     "{URL}: could not decode the picture"},
    {"PictureAddressOfNoKnownKind", true, "http://{SERVER}/a.png", CTestRoute::Page(kBrokenGif),
     "{URL}: not a GIF or JPEG address"},
    // Switching the collage off stops a transfer; that is no failure.
    {"SwitchedOffPage", false, "http://{SERVER}/index.html", CTestRoute::Page("<P>Hello</P>\n"), "", true},
    {"SwitchedOffPicture", true, "http://{SERVER}/a.gif", CTestRoute::Page(kBrokenGif), "", true},
};

std::string Replace(std::string strText, const std::string& strFrom, const std::string& strTo) {
    std::size_t nAt = strText.find(strFrom);
    while (nAt != std::string::npos) {
        strText.replace(nAt, strFrom.size(), strTo);
        nAt = strText.find(strFrom, nAt + strTo.size());
    }
    return strText;
}

class ActivityRecordTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request

    ActivityRecordTest() {
        g_bRunning.store(true);
        // A silent server times out within the test.
        CHttpSettings settings;
        settings.receiveTimeout = 300ms;
        m_crawler.SetSettings(settings);
        m_strClosed = m_closed.GetServer();
        m_closed.Stop();
    }
    ~ActivityRecordTest() override { g_bRunning.store(false); }

    std::string Expand(const std::string& strText) const {
        return Replace(Replace(strText, "{SERVER}", m_server.GetServer()), "{CLOSED}", m_strClosed);
    }

    CTestHttpServer m_server;
    CTestHttpServer m_closed;
    std::string m_strClosed;
    CCrawlSession m_crawler;
    CDrawingContext m_dc;
};

class ActivityFailureTest : public ActivityRecordTest, public ::testing::WithParamInterface<SFailureRow> {};

TEST_P(ActivityFailureTest, FailureIsToldInAFewWords) {
    const SFailureRow& row = GetParam();
    const std::string strURL = Expand(row.strURL);
    const std::string strPath = strURL.substr(strURL.find('/', strURL.find("//") + 2));
    m_server.SetRoute(strPath, row.route);
    g_bRunning.store(!row.bSwitchedOff);

    if (row.bPicture) {
        CCollageImage image;
        CPictureLoadOptions options;
        options.pActivity = &m_crawler.GetActivity();
        EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_crawler, strURL, strURL, options));
    } else {
        m_crawler.SetNextURL(strURL);
        EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    }

    EXPECT_EQ(m_crawler.GetActivity().GetLastFailure(), Replace(Expand(row.strWords), "{URL}", strURL));
    EXPECT_EQ(m_crawler.GetActivity().GetPagesFetched(), 0);
    EXPECT_EQ(m_crawler.GetActivity().GetPicturesLoaded(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ActivityFailureTest, ::testing::ValuesIn(kFailureRows),
                         [](const ::testing::TestParamInfo<SFailureRow>& info) {
                             return info.param.pszName;
                         });

TEST_F(ActivityRecordTest, PagesThatAnswerAreCountedAndTheLastFailureStays) {
    m_server.SetPage("/index.html", "<A HREF=\"/missing.html\">gone</A>\n");
    m_server.SetRoute("/missing.html", CTestRoute::Status(404));
    m_server.SetPage("/after.html", "<P>Nothing to follow.</P>\n");
    m_crawler.AddUnvisitedURL(m_server.GetURL("/index.html"));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 1);
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    m_crawler.SetNextURL(m_server.GetURL("/after.html"));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 1);

    EXPECT_EQ(m_crawler.GetActivity().GetPagesFetched(), 2);
    // A page that answers later does not clear what went wrong before.
    EXPECT_EQ(m_crawler.GetActivity().GetLastFailure(), m_server.GetURL("/missing.html") + " answered 404");
}

} // namespace
