// The view's image loading in the modern web mode: real pictures from a loopback server, through
// the image loading thread, onto the collage.
#include <QtTest>

#include <QApplication>
#include <QBuffer>
#include <QColorDialog>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ImageThread.h"
#include "KelvaneView.h"
#include "LoopbackProxyBypass.h"
#include "SharedGlobals.h"
#include "TestCertificates.h"
#include "TestHttpServer.h"
#include "WaitForWorkers.h"
#include "WhenModal.h"

namespace {

using namespace std::chrono_literals;

// KELVANE_TEST_DATA is a directory given by the build as a string literal, so the tests don't
// depend on the working directory.
std::string DataPath(const QString& strName) {
    return std::string(KELVANE_TEST_DATA) + "/" + strName.toStdString();
}

// Binary mode keeps the bytes as they are on disk, and a string can hold their zero bytes. A file
// that can't be opened gives an empty string, not an error.
std::string ReadData(const QString& strName) {
    std::ifstream in(DataPath(strName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The expected pixels, as the fixture script wrote them from another decoder.
std::vector<QRgb> ExpectedPixels(const QString& strPpm) {
    // A file that fails to load gives a null image with height 0 and so an empty list, which
    // ComparePlaced() checks for.
    const QImage image(QString::fromStdString(DataPath(strPpm)), "PPM");
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) | 0xff000000u);
    return pixels;
}

// Copies the pixels row by row from the top, the order ExpectedPixels() uses, so the two lists can
// be compared directly.
std::vector<QRgb> BitmapPixels(const CCollageImage& image) {
    if (!image.HasBitmap())
        return {};
    return std::vector<QRgb>(image.Bits(), image.Bits() + std::size_t{image.Width()} * image.Height());
}

// Trusts the test authority through SSL_CERT_FILE for the life of the object.
class CTrustedAuthority {
public:
    // The environment belongs to the whole process, so the object has to exist before the load
    // that needs it starts and outlive that load.
    explicit CTrustedAuthority(const std::string& strFile) {
        if (const char* pszOld = std::getenv("SSL_CERT_FILE"))
            m_strOld = pszOld;
        ::setenv("SSL_CERT_FILE", strFile.c_str(), 1);
    }
    ~CTrustedAuthority() {
        // The optional tells a variable that was unset from one set to an empty text: the first is
        // removed again, the second put back.
        if (m_strOld)
            ::setenv("SSL_CERT_FILE", m_strOld->c_str(), 1);
        else
            ::unsetenv("SSL_CERT_FILE");
    }
    // A copy would restore the old value a second time, and perhaps too early, while the other
    // object still needs the setting.
    CTrustedAuthority(const CTrustedAuthority&) = delete;
    CTrustedAuthority& operator=(const CTrustedAuthority&) = delete;

private:
    std::optional<std::string> m_strOld;
};

// Clearly different from white, so a transparent picture blended over the wrong background gives
// other pixels.
const QColor kSlate(30, 60, 90);

} // namespace

// Each test serves a picture from a loopback server and gives its address to a view as the only
// thing to load. A tick starts the load in a worker, the worker leaves its result in
// g_pFinishedImage, and a later tick places it on the collage. The tests therefore tick by hand,
// wait for the workers and then compare pixels.
class ModernWebViewWidgetTest : public QObject {
    Q_OBJECT

private:
    CLoopbackProxyBypass m_proxyBypass;

    // A shown view with nothing to crawl and the one picture; no wait between requests to the
    // loopback host.
    static std::unique_ptr<CKelvaneView> MakeView(const std::string& strPicture, bool bModernWeb) {
        // The empty start page leaves the crawl nothing to do, so the requests a server sees come
        // from loading the picture.
        auto pView = std::make_unique<CKelvaneView>(std::string(), strPicture, nullptr,
                                                    SCrawlModeSettings{bModernWeb, 0ms});
        pView->resize(200, 200);
        pView->show();
        if (!QTest::qWaitForWindowExposed(pView.get()))
            return nullptr;
        return pView;
    }

    // Goes through the real colour dialog, and the handler has to be queued before
    // OnSetBackground() opens it.
    static void SetBackground(CKelvaneView& view, const QColor& colour) {
        WhenModal(qApp, [colour](QWidget* pModal) {
            auto* pDialog = qobject_cast<QColorDialog*>(pModal);
            QVERIFY(pDialog != nullptr);
            pDialog->setCurrentColor(colour);
            pDialog->accept();
        });
        view.OnSetBackground();
    }

    // Ticks until a picture is on the collage or the time is up.
    static bool TickUntilPlaced(CKelvaneView& view) {
        // The waits of 10 ms process events, so the view's own timer may tick in between as well.
        // The 20 seconds bound a load that never delivers; false then fails the caller's QVERIFY.
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QTest::qWait(10)) {
            view.OnTimer(CKelvaneView::kCollageTimerID);
            if (!view.GetImages().empty())
                return true;
        }
        return false;
    }

    // Lets every started load end, then places whatever finished.
    static bool SettleLoads(CKelvaneView& view) {
        if (!WaitForWorkers())
            return false;
        // This tick can start another load as well as place a finished one. That is why the
        // collage is switched off next and the workers are waited for again.
        view.OnTimer(CKelvaneView::kCollageTimerID);
        // Asked first because OnCollageActive() is a toggle: calling it on a collage that is off
        // would switch it on.
        if (view.IsCollageActive())
            view.OnCollageActive();
        return WaitForWorkers();
    }

    static void ComparePlaced(CKelvaneView& view, const QString& strPpm, const std::string& strURL) {
        QCOMPARE(view.GetImages().size(), std::size_t{1});
        const CCollageImage& image = *view.GetImages().front();
        QCOMPARE(image.imageURL, strURL);
        const std::vector<QRgb> expected = ExpectedPixels(strPpm);
        // Without this, a fixture that didn't load would give an empty list, which equals the
        // empty list of a picture without a bitmap.
        QVERIFY(!expected.empty());
        QCOMPARE(BitmapPixels(image), expected);
        // The picture reaches the screen as loaded.
        view.repaint();
        const QImage frame = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The picture's top left corner on the view has to show its first pixel, as both lists
        // begin at the top left.
        QCOMPARE(frame.pixel(image.x, image.y), expected.front());
    }

private slots:
    void init() {
        g_strLoadingURL.Set({});
        // Empties the slot, so a picture left over from before can't be placed on this test's
        // collage.
        g_pFinishedImage.Take();
    }

    void cleanup() {
        g_strLoadingURL.Set({});
        // The workers are waited for before the slot is emptied, or one still finishing could fill
        // it again afterwards.
        QVERIFY(WaitForWorkers());
        g_pFinishedImage.Take();
    }

    // The addresses carry no extension, a matching one or a wrong one, such as WebP data served as
    // /image.gif, so the type can't come from the name. Transparent pictures have one expected
    // file for each background; opaque ones need a single file.
    void picturesLoadByTheirFirstBytesOverTheBackground_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QString>("expected");

        QTest::newRow("transparent PNG, white")
            << "/picture"
            << "png/transparent_16x16.png" << QColor(255, 255, 255) << "png/transparent_16x16.white.ppm";
        QTest::newRow("transparent PNG, slate")
            << "/picture?id=1"
            << "png/transparent_16x16.png" << kSlate << "png/transparent_16x16.slate.ppm";
        QTest::newRow("opaque PNG") << "/opaque.png"
                                    << "png/opaque_24x16.png" << kSlate << "png/opaque_24x16.ppm";
        QTest::newRow("transparent WebP, slate")
            << "/image"
            << "webp/alpha_lossless_16x16.webp" << kSlate << "webp/alpha_lossless_16x16.slate.ppm";
        QTest::newRow("transparent WebP named .gif, white")
            << "/image.gif"
            << "webp/alpha_lossless_16x16.webp" << QColor(255, 255, 255)
            << "webp/alpha_lossless_16x16.white.ppm";
        QTest::newRow("lossy WebP") << "/lossy.webp"
                                    << "webp/lossy_24x16.webp" << kSlate << "webp/lossy_24x16.ppm";
    }

    void picturesLoadByTheirFirstBytesOverTheBackground() {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFETCH(QColor, background);
        QFETCH(QString, expected);

        CTestHttpServer server;
        server.SetPage(target.toStdString(), ReadData(file));
        const std::string strURL = server.GetURL(target.toStdString());
        auto pView = MakeView(strURL, true);
        QVERIFY(pView);
        // Chosen before the first tick made by hand, because the loaded bitmap is expected to hold
        // the transparent pixels already blended with this colour.
        SetBackground(*pView, background);
        QVERIFY(TickUntilPlaced(*pView));
        QVERIFY(SettleLoads(*pView));
        ComparePlaced(*pView, expected, strURL);
        // robots.txt was asked for first (and not found, which allows everything).
        const std::vector<CTestRequest> requests = server.GetRequests();
        QVERIFY(!requests.empty());
        QCOMPARE(QString::fromStdString(requests.front().Target()), QStringLiteral("/robots.txt"));
    }

    void classicModeRefusesAPngAddress() {
        CTestHttpServer server;
        server.SetPage("/picture.png", ReadData(QStringLiteral("png/opaque_24x16.png")));
        auto pView = MakeView(server.GetURL("/picture.png"), false);
        QVERIFY(pView);
        // Starts the one load. The PNG is requested from the server, and still no picture comes of
        // it.
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QVERIFY(server.WaitForRequests(1, 10s));
        QVERIFY(SettleLoads(*pView));
        QVERIFY(pView->GetImages().empty());
        // The classic load asks for no robots.txt.
        for (const CTestRequest& request : server.GetRequests())
            QCOMPARE(QString::fromStdString(request.Target()), QStringLiteral("/picture.png"));
    }

    void switchingTheModeOnAppliesFromTheNextDownload() {
        CTestHttpServer server;
        server.SetPage("/picture.png", ReadData(QStringLiteral("png/opaque_24x16.png")));
        const std::string strURL = server.GetURL("/picture.png");
        auto pView = MakeView(strURL, false);
        QVERIFY(pView);
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QVERIFY(server.WaitForRequests(1, 10s));
        QVERIFY(WaitForWorkers());
        // Gives a finished picture the chance to be placed, so the empty collage shows that the
        // classic load produced none.
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QVERIFY(pView->GetImages().empty());

        // The same view and the same address are used again, so the mode alone makes the
        // difference to the loads started from here on.
        pView->GetCrawler().SetModernWeb(true);
        QVERIFY(TickUntilPlaced(*pView));
        QVERIFY(SettleLoads(*pView));
        ComparePlaced(*pView, QStringLiteral("png/opaque_24x16.ppm"), strURL);
    }

    // The interval the view was given holds the picture back after robots.txt, until the
    // collage is switched off.
    void hostIntervalHoldsThePictureRequestBack() {
        CTestHttpServer server;
        server.SetPage("/picture", ReadData(QStringLiteral("png/opaque_24x16.png")));
        // Built here and not by MakeView(), which sets the interval to 0 ms. An hour is far longer
        // than the test, so the second request can't come due while it runs.
        auto pView = std::make_unique<CKelvaneView>(std::string(), server.GetURL("/picture"), nullptr,
                                                    SCrawlModeSettings{true, std::chrono::hours(1)});
        pView->resize(200, 200);
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QVERIFY(server.WaitForRequests(1, 10s));
        QCOMPARE(QString::fromStdString(server.GetRequests().front().Target()),
                 QStringLiteral("/robots.txt"));
        // Expects the wait to time out: robots.txt has been asked for, and the picture must not
        // follow within 1.5 seconds.
        QVERIFY(!server.WaitForRequests(2, 1500ms));
        pView->OnCollageActive();
        // The waiting load has to end when the collage is switched off, without sitting out the
        // hour, and the request count must still be 1 after it.
        QVERIFY(WaitForWorkers());
        QCOMPARE(server.GetRequestCount(), std::size_t{1});
        QVERIFY(pView->GetImages().empty());
    }

    // The client size the view has when the load starts is the one the picture is fitted to.
    void largePictureIsScaledDownToTheClient() {
        // The factor is the smaller of 160 / 400 = 0.4 and 120 / 100 = 1.2, so 400 by 100 becomes
        // 160 by 40 with its proportions kept.
        QImage large(400, 100, QImage::Format_RGB32);
        large.fill(QColor(200, 40, 40));
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(large.save(&buffer, "PNG"));
        CTestHttpServer server;
        server.SetPage("/wide", png.toStdString());

        auto pView = MakeView(server.GetURL("/wide"), true);
        QVERIFY(pView);
        // Resized before the first tick made by hand, as the size at the start of the load counts.
        // The earlier 200 by 200 would have given 200 by 50.
        pView->resize(160, 120);
        QVERIFY(TickUntilPlaced(*pView));
        QVERIFY(SettleLoads(*pView));
        const CCollageImage& image = *pView->GetImages().front();
        QCOMPARE(image.w, 160U);
        QCOMPARE(image.h, 40U);
        const std::vector<QRgb> pixels = BitmapPixels(image);
        QCOMPARE(pixels.size(), std::size_t{160} * 40);
        // The source has one colour, so scaling must not change it: all 6400 pixels have to equal
        // it, edges included.
        QCOMPARE(
            static_cast<std::size_t>(std::count(pixels.begin(), pixels.end(), QColor(200, 40, 40).rgb())),
            pixels.size());
    }

    // An https picture, and one reached by a redirect from plain http, load in the modern mode.
    void httpsPictureAndRedirectLoad_data() {
        QTest::addColumn<bool>("redirect");
        QTest::newRow("https") << false;
        QTest::newRow("http redirected to https") << true;
    }

    void httpsPictureAndRedirectLoad() {
        QFETCH(bool, redirect);
        const CTestCertificates certificates;
        // Declared before the view, so it is destroyed after it and the authority stays trusted
        // for as long as the view can load.
        const CTrustedAuthority trust(certificates.GetAuthorityFile());
        CTestHttpServer tlsServer(certificates);
        tlsServer.SetPage("/picture", ReadData(QStringLiteral("webp/lossless_24x16.webp")));
        CTestHttpServer plainServer;
        // The plain server holds no picture itself and only points to the TLS server, so the
        // redirected row succeeds only if the load follows the change of scheme.
        CTestRoute moved = CTestRoute::Status(302);
        moved.headers.push_back("Location: " + tlsServer.GetURL("/picture"));
        plainServer.SetRoute("/moved", moved);
        const std::string strURL = redirect ? plainServer.GetURL("/moved") : tlsServer.GetURL("/picture");

        auto pView = MakeView(strURL, true);
        QVERIFY(pView);
        QVERIFY(TickUntilPlaced(*pView));
        QVERIFY(SettleLoads(*pView));
        // The picture keeps the address it was found at.
        ComparePlaced(*pView, QStringLiteral("webp/lossless_24x16.ppm"), strURL);
    }
};

// Gives this source its own main(), so it is built as a test program of its own.
QTEST_MAIN(ModernWebViewWidgetTest)
#include "ModernWebViewWidgetTest.moc"
