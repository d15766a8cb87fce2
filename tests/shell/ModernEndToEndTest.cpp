// The program in the modern web mode against the modern sample site: an http front that
// redirects to https, PNG and WebP pictures at addresses without endings, GIF and JPEG, robots.txt.
#include "CertFileVariable.h"
#include "CommandLineInfo.h"
#include "CrawlThread.h"
#include "ImageThread.h"
#include "KelvaneApp.h"
#include "KelvaneView.h"
#include "LoopbackProxyBypass.h"
#include "MainFrame.h"
#include "ModernSampleSite.h"
#include "SharedGlobals.h"
#include "ShellTestSupport.h"
#include "WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Every picture of the sample site, by its path, with the format its bytes are in; the two
// under 16 x 16 or refused by robots.txt are never shown.
const std::map<std::string, std::string> kSitePictures = {
    {"/pictures/sky", "PNG"},          {"/pictures/moss.png", "PNG"},
    {"/pictures/glass", "PNG"},        {"/pictures/pixel", "PNG"},
    {"/private/badge", "PNG"},         {"/pictures/leaf", "WebP"},
    {"/pictures/dusk", "WebP"},        {"/pictures/moth", "WebP"},
    {"/images/meadow-117.gif", "GIF"}, {"/images/spinner-anim.gif", "GIF"},
    {"/images/kite-121.jpg", "JPEG"},  {"/images/harbour-115.jpg", "JPEG"},
};

constexpr const char* kGlass = "/pictures/glass";
constexpr const char* kTrackingPixel = "/pictures/pixel";
// The glass is 150 x 150: transparent outside a circle of radius 70 about (75, 75), opaque
// (30 + x, 90, 200 - y / 2) on every other square of the checker inside it.
constexpr int kGlassSize = 150;
constexpr int kGlassMiddle = 75;
constexpr QRgb kGlassCentre = 0xff69'5aa3; // (105, 90, 163) at (75, 75)
// (65, 90, 163) at alpha 150 of 255 at (35, 75), over the background below: (54.7, 81.8, 116.5).
constexpr int kGlassHalfX = 35;
constexpr int kGlassHalfY = 75;
const QColor kGlassHalfOverBackground(55, 82, 116);

const QColor kBackground(40, 70, 50);

// A generous bound: the whole site is a few dozen requests, but the machine may be busy.
constexpr int kShownTimeoutMs = 60000;

// The addresses, a space between two, for a failure to print.
QString Joined(const std::set<std::string>& addresses) {
    QString strText;
    for (const std::string& strAddress : addresses)
        strText += (strText.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(strAddress);
    return strText;
}

// What the test saw of one load of the glass.
struct SGlassSeen {
    QRgb corner = 0; // (0, 0), fully transparent
    QRgb centre = 0;
    QRgb half = 0; // half transparent, so a blend of its colour and the background
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
};

} // namespace

class ModernEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ShowsEveryFormatOfTheModernSiteAndClosesCleanly();

private:
    // Every picture on the collage now, recorded by its path on the site.
    void RecordShown(const CKelvaneView& view);

    std::unique_ptr<CTestProfile> m_pProfile;
    std::unique_ptr<CModernSampleSite> m_pSite;
    std::unique_ptr<CCertFileVariable> m_pTrust;
    std::unique_ptr<CLoopbackProxyBypass> m_pProxyBypass;
    std::unique_ptr<CKelvaneApp> m_pApp;
    std::set<std::string> m_shownPaths;
    std::set<std::string> m_shownOther; // addresses not on the site's https origin
    std::set<std::string> m_shownTwice; // on screen twice at once
    std::optional<SGlassSeen> m_glass;
};

void ModernEndToEndTest::init() {
    m_pProfile = std::make_unique<CTestProfile>();
    m_pSite = std::make_unique<CModernSampleSite>(KELVANE_SOURCE_DIR "/samples/modern_web_site.py");
    m_pTrust = std::make_unique<CCertFileVariable>(m_pSite->GetAuthorityFile());
    m_pProxyBypass = std::make_unique<CLoopbackProxyBypass>();
    m_pApp = std::make_unique<CKelvaneApp>();
    m_shownPaths.clear();
    m_shownOther.clear();
    m_shownTwice.clear();
    m_glass.reset();
}

void ModernEndToEndTest::cleanup() {
    m_pApp.reset();
    m_pProxyBypass.reset();
    m_pTrust.reset();
    m_pSite.reset();
    m_pProfile.reset();
}

void ModernEndToEndTest::RecordShown(const CKelvaneView& view) {
    const std::string& strOrigin = m_pSite->GetSiteOrigin();
    std::set<std::string> onScreen;
    for (const auto& pImage : view.GetImages()) {
        if (!onScreen.insert(pImage->imageURL).second)
            m_shownTwice.insert(pImage->imageURL);
        if (pImage->imageURL.rfind(strOrigin + "/", 0) != 0) {
            m_shownOther.insert(pImage->imageURL);
            continue;
        }
        const std::string strPath = pImage->imageURL.substr(strOrigin.size());
        m_shownPaths.insert(strPath);
        if (strPath == kGlass && !m_glass && pImage->HasBitmap()) {
            const std::uint32_t* pBits = pImage->Bits();
            m_glass = SGlassSeen{.corner = pBits[0], .nWidth = pImage->Width(), .nHeight = pImage->Height()};
            if (pImage->Width() > kGlassMiddle && pImage->Height() > kGlassMiddle) {
                m_glass->centre = pBits[kGlassMiddle * pImage->Width() + kGlassMiddle];
                m_glass->half = pBits[kGlassHalfY * pImage->Width() + kGlassHalfX];
            }
        }
    }
}

void ModernEndToEndTest::ShowsEveryFormatOfTheModernSiteAndClosesCleanly() {
    const std::string strSite = m_pSite->GetSiteOrigin();
    // The seed picture is not there: whatever is shown was found by crawling, from the http front.
    CCommandLineInfo info;
    info.ParseCommandLine({"--modern-web", "--host-interval-ms", "20", "--start-page",
                           m_pSite->GetFrontOrigin() + "/", "--seed-image", strSite + "/no-such-seed"});
    QCOMPARE(info.m_strError, std::string());
    QVERIFY(m_pApp->InitInstance(info));
    CMainFrame* pFrame = m_pApp->GetMainWnd();
    QVERIFY(pFrame && QTest::qWaitForWindowExposed(pFrame));
    QPointer<CKelvaneView> pView = pFrame->GetView();
    QVERIFY(pView && pView->IsCollageActive());
    QVERIFY(pView->GetCrawler().IsModernWeb());

    // Every tick ends by writing the status line: each picture placed is seen before the next tick.
    connect(pView.data(), &CKelvaneView::StatusTextChanged, this, [this, pView] {
        if (pView)
            RecordShown(*pView);
    });

    QMenu* pCollage = FindMenu(*pFrame, QStringLiteral("&Collage"));
    QVERIFY(pCollage != nullptr);
    // The background first: the first load starts no sooner than the first tick, a second away.
    QAction* pSetBackground = FindItem(*pCollage, QStringLiteral("Set &Background Color"));
    QVERIFY(pSetBackground != nullptr);
    WhenModal(this, [](QWidget* pModal) {
        if (auto* pDialog = qobject_cast<QColorDialog*>(pModal))
            pDialog->setCurrentColor(kBackground);
        static_cast<QDialog*>(pModal)->accept();
    });
    pSetBackground->trigger();
    QCOMPARE(pView->GetBackgroundColor(), kBackground);

    QAction* pSetPause = FindItem(*pCollage, QStringLiteral("Set &Pause Duration"));
    QVERIFY(pSetPause != nullptr);
    WhenModal(this, [](QWidget* pModal) {
        if (auto* pEdit = pModal->findChild<QLineEdit*>())
            pEdit->setText(QStringLiteral("10"));
        static_cast<QDialog*>(pModal)->accept();
    });
    pSetPause->trigger();
    QCOMPARE(pView->GetPause(), 10U);

    const auto shownFormats = [this] {
        std::set<std::string> formats;
        for (const std::string& strPath : m_shownPaths) {
            const auto it = kSitePictures.find(strPath);
            formats.insert(it == kSitePictures.end() ? "unknown " + strPath : it->second);
        }
        return formats;
    };
    // The tracking pixel must have been downloaded for its absence from the collage to tell.
    const auto trackingPixelFetched = [this] {
        for (const CModernSampleSite::CRequest& request : m_pSite->GetRequests()) {
            if (request.strScheme == "https" && request.strPath == kTrackingPixel && request.nStatus == 200)
                return true;
        }
        return false;
    };
    const std::set<std::string> allFormats = {"GIF", "JPEG", "PNG", "WebP"};
    const auto allShown = [&] {
        const std::set<std::string> formats = shownFormats();
        return std::includes(formats.begin(), formats.end(), allFormats.begin(), allFormats.end());
    };
    // Any other address shown fails below, with its name.
    QTRY_VERIFY_WITH_TIMEOUT(allShown() && m_glass && trackingPixelFetched(), kShownTimeoutMs);
    QCOMPARE(Joined(shownFormats()), Joined(allFormats));
    QCOMPARE(Joined(m_shownOther), QString());
    // A picture on screen is not loaded again while it is there.
    QCOMPARE(Joined(m_shownTwice), QString());
    QVERIFY(m_shownPaths.count(kTrackingPixel) == 0);
    QVERIFY(m_shownPaths.count("/private/badge") == 0);

    // The glass came whole, its transparent corner in the background colour, its opaque squares
    // in their own.
    QCOMPARE(m_glass->nWidth, std::uint32_t{kGlassSize});
    QCOMPARE(m_glass->nHeight, std::uint32_t{kGlassSize});
    QCOMPARE(m_glass->corner, kBackground.rgb());
    QCOMPARE(m_glass->centre, kGlassCentre);
    // Rounding may differ by one in each channel.
    const QColor half = QColor::fromRgb(m_glass->half);
    QVERIFY2(std::abs(half.red() - kGlassHalfOverBackground.red()) <= 1 &&
                 std::abs(half.green() - kGlassHalfOverBackground.green()) <= 1 &&
                 std::abs(half.blue() - kGlassHalfOverBackground.blue()) <= 1,
             qPrintable(half.name()));
    // And so it reaches the screen, where no later picture covers it.
    const QImage frame = pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const auto& pImage : pView->GetImages()) {
        if (pImage->imageURL != strSite + kGlass)
            continue;
        const struct {
            QPoint point;
            QRgb rgb;
        } expected[] = {{QPoint(pImage->x, pImage->y), kBackground.rgb()},
                        {QPoint(pImage->x + kGlassMiddle, pImage->y + kGlassMiddle), kGlassCentre}};
        for (const auto& [point, rgb] : expected) {
            if (frame.rect().contains(point) && pView->ImageAt(point.x(), point.y()) == pImage.get())
                QCOMPARE(frame.pixel(point), rgb);
        }
    }

    // Closing stops both workers and takes the view with it.
    QVERIFY(pFrame->close());
    QVERIFY(!pFrame->isVisible());
    QVERIFY(pView.isNull());
    QVERIFY(!g_bRunning.load());
    QCOMPARE(g_pCrawlThread.load(), nullptr);
    QCOMPARE(g_pImageThread.load(), nullptr);

    // robots.txt kept the crawl and the downloads out of the members' folder on both servers.
    const std::vector<CModernSampleSite::CRequest> requests = m_pSite->GetRequests();
    QVERIFY(!requests.empty());
    for (const CModernSampleSite::CRequest& request : requests)
        QVERIFY2(request.strPath.rfind("/private", 0) != 0, request.strPath.c_str());
}

QTEST_MAIN(ModernEndToEndTest)
#include "ModernEndToEndTest.moc"
