#include "CertFileVariable.h"
#include "CollageImage.h"
#include "CrawlSession.h"
#include "DrawingContext.h"
#include "GzipBody.h"
#include "HttpSession.h"
#include "LoopbackProxyBypass.h"
#include "ProcessLoadSettings.h"
#include "SharedGlobals.h"
#include "TestCertificates.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string ReadData(const std::string& strName) {
    std::ifstream in(std::string(KELVANE_TEST_DATA) + "/" + strName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CTestRoute Redirect(int nStatus, const std::string& strLocation) {
    CTestRoute route = CTestRoute::Status(nStatus, "<HTML>Moved</HTML>\n");
    route.headers.push_back("Location: " + strLocation);
    return route;
}

// Modern picture loads over the modern session, as the program makes them: https with a trusted
// authority, redirects one hop at a time, compressed bodies.
class ModernWebLoadTest : public ::testing::Test {
protected:
    ModernWebLoadTest() {
        g_bRunning.store(true);
        CHttpSettings settings;
        settings.bModernWeb = true;
        m_session.SetSettings(settings);
        m_modern.bModern = true;
        m_modern.nClientWidth = 640;
        m_modern.nClientHeight = 480;
        m_modern.mayRequest = [this](const std::string& strURL) {
            m_asked.push_back(strURL);
            return strURL.find("/refused") == std::string::npos;
        };
    }
    ~ModernWebLoadTest() override {
        CProcessLoadSettings::Set(CPictureLoadSettings{});
        g_bRunning.store(false);
    }

    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request
    CTestCertificates m_certificates;
    CCertFileVariable m_certFile{m_certificates.GetAuthorityFile()};
    CTestHttpServer m_server;
    CTestHttpServer m_httpsServer{m_certificates};
    CHttpSession m_session;
    CDrawingContext m_dc;
    CPictureLoadOptions m_modern;
    std::vector<std::string> m_asked;
};

TEST_F(ModernWebLoadTest, LoadsAnHttpsPictureWithoutAnEnding) {
    m_httpsServer.SetPage("/photo", ReadData("webp/lossy_24x16.webp"));
    const std::string strURL = m_httpsServer.GetURL("/photo");
    CCollageImage image;
    ASSERT_TRUE(image.LoadFromURL(&m_dc, &m_session, strURL, "https://page/", m_modern));
    EXPECT_EQ(image.Width(), 24u);
    EXPECT_EQ(image.Height(), 16u);
    EXPECT_EQ(image.imageURL, strURL);
    EXPECT_EQ(m_asked, std::vector<std::string>{strURL});
}

// The classic load stays on plain http: nothing is requested.
TEST_F(ModernWebLoadTest, ClassicLoadRefusesHttps) {
    m_httpsServer.SetPage("/photo.jpg", ReadData("jpeg/colour_64x48.jpg"));
    CCollageImage image;
    EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_session, m_httpsServer.GetURL("/photo.jpg"), "https://page/"));
    EXPECT_EQ(m_httpsServer.GetConnectionCount(), 0);
}

// Every hop is asked before it is requested; the picture keeps the address it was drawn by.
TEST_F(ModernWebLoadTest, FollowsRedirectsAskingBeforeEachHop) {
    m_httpsServer.SetPage("/cdn/picture", ReadData("png/opaque_24x16.png"));
    m_httpsServer.SetRoute("/moved", Redirect(302, "/cdn/picture"));
    m_server.SetRoute("/picture", Redirect(301, m_httpsServer.GetURL("/moved")));
    const std::string strURL = m_server.GetURL("/picture");
    CCollageImage image;
    ASSERT_TRUE(image.LoadFromURL(&m_dc, &m_session, strURL, "http://page/", m_modern));
    EXPECT_EQ(image.Width(), 24u);
    EXPECT_EQ(image.imageURL, strURL);
    EXPECT_EQ(m_asked, (std::vector<std::string>{strURL, m_httpsServer.GetURL("/moved"),
                                                 m_httpsServer.GetURL("/cdn/picture")}));
}

TEST_F(ModernWebLoadTest, RefusedHopIsNotRequested) {
    m_httpsServer.SetPage("/refused/picture", ReadData("png/opaque_24x16.png"));
    m_server.SetRoute("/picture", Redirect(307, m_httpsServer.GetURL("/refused/picture")));
    CCollageImage image;
    EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/picture"), "", m_modern));
    EXPECT_FALSE(image.HasBitmap());
    EXPECT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(m_httpsServer.GetRequestCount(), 0u);
}

TEST_F(ModernWebLoadTest, RedirectLoopLoadsNothing) {
    m_server.SetRoute("/a", Redirect(302, "/b"));
    m_server.SetRoute("/b", Redirect(302, "/a"));
    CCollageImage image;
    EXPECT_FALSE(image.LoadFromURL(&m_dc, &m_session, m_server.GetURL("/a"), "", m_modern));
    EXPECT_EQ(m_server.GetRequestCount(), 6u); // the first request and five hops
}

// Asking the crawler, a picture download waits for its host's turn like the crawl's requests,
// robots.txt and every hop included.
TEST_F(ModernWebLoadTest, PictureDownloadsShareTheHostsTurnsWithTheCrawl) {
    CCrawlSession crawler;
    crawler.SetModernWeb(true);
    crawler.SetHostInterval(200ms);
    m_server.SetPage("/index.html", "<img src=\"/old\">\n");
    m_server.SetRoute("/old", Redirect(302, "/picture"));
    m_server.SetPage("/picture", ReadData("png/opaque_24x16.png"));
    ASSERT_TRUE(crawler.AddUnvisitedURL(m_server.GetURL("/index.html")));
    ASSERT_EQ(crawler.CrawlStep(CRAWL_FIRST), 1);
    CPictureLoadOptions options = m_modern;
    options.mayRequest = [&crawler](const std::string& strURL) { return crawler.MayRequest(strURL); };
    CCollageImage image;
    EXPECT_TRUE(image.LoadFromURL(&m_dc, &crawler.GetModeSession(), m_server.GetURL("/old"),
                                  m_server.GetURL("/index.html"), options));
    const std::vector<CTestRequest> requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 4U);
    EXPECT_EQ(requests[0].Target(), "/robots.txt");
    EXPECT_EQ(requests[3].Target(), "/picture");
    // The client spaces its sends; the server's receipt of one may be late by a busy machine's
    // scheduling, which the margin allows for.
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].tReceived - requests[i - 1].tReceived, 150ms) << requests[i].Target();
}

// A GIF padded with zeros after its trailer: small on the wire, past the cap once decoded.
TEST_F(ModernWebLoadTest, DownloadCapCountsDecodedBytes) {
    const std::string strPicture = ReadData("gif/photo_256.gif") + std::string(200000, '\0');
    CTestRoute route = CTestRoute::Page(GzipBody(strPicture));
    route.headers.push_back("Content-Encoding: gzip");
    m_httpsServer.SetRoute("/padded", route);
    CPictureLoadSettings settings;
    settings.nMaxDownloadBytes = strPicture.size() - 1;
    ASSERT_LT(route.strBody.size(), settings.nMaxDownloadBytes);
    CProcessLoadSettings::Set(settings);
    CCollageImage refused;
    EXPECT_FALSE(refused.LoadFromURL(&m_dc, &m_session, m_httpsServer.GetURL("/padded"), "", m_modern));
    settings.nMaxDownloadBytes = strPicture.size();
    CProcessLoadSettings::Set(settings);
    CCollageImage loaded;
    EXPECT_TRUE(loaded.LoadFromURL(&m_dc, &m_session, m_httpsServer.GetURL("/padded"), "", m_modern));
}

} // namespace
