/*
 * Runs the whole program once against a loopback server that holds the sample web, and checks that
 * crawled pictures reach the screen and that closing ends the workers. init() sets up profile,
 * server and proxy variable before the application is built, and cleanup() destroys the
 * application before taking them away. The one test starts from a parsed command line, shortens
 * the collage's pause through the real menu and dialog, waits for pictures, looks for them in the
 * grabbed pixels and closes the window.
 */
#include "CommandLineInfo.h"
#include "CrawlThread.h"
#include "ImageThread.h"
#include "KelvaneApp.h"
#include "KelvaneView.h"
#include "LoopbackProxyBypass.h"
#include "MainFrame.h"
#include "SetPauseDlg.h"
#include "SharedGlobals.h"
#include "ShellTestSupport.h"
#include "WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ShowsPicturesOfTheSampleWebAndClosesCleanly();

private:
    std::unique_ptr<CTestProfile> m_pProfile;
    std::unique_ptr<CTestHttpServer> m_pServer;
    std::unique_ptr<CLoopbackProxyBypass> m_pProxyBypass;
    std::unique_ptr<CKelvaneApp> m_pApp;
};

void EndToEndTest::init() {
    m_pProfile = std::make_unique<CTestProfile>();
    m_pServer = std::make_unique<CTestHttpServer>();
    // The sample web links to other hosts: those requests go to the loopback server as a proxy,
    // which has no route for them, so that the run never leaves this machine.
    qputenv("http_proxy", QByteArray::fromStdString(m_pServer->GetURL("")));
    m_pProxyBypass = std::make_unique<CLoopbackProxyBypass>();
    m_pApp = std::make_unique<CKelvaneApp>();
}

void EndToEndTest::cleanup() {
    // A failed check returns from the test early, so the window may still be open here. The
    // application therefore ends while its server and profile still exist.
    m_pApp.reset();
    qunsetenv("http_proxy");
    m_pProxyBypass.reset();
    m_pServer.reset();
    m_pProfile.reset();
}

void EndToEndTest::ShowsPicturesOfTheSampleWebAndClosesCleanly() {
    // Requiring at least one served file makes a wrong folder fail here, not as a timeout while
    // waiting for pictures.
    QVERIFY(ServeFolder(*m_pServer, QStringLiteral(KELVANE_SOURCE_DIR "/samples/web")) > 0);
    const std::string strSite = m_pServer->GetURL("/");

    // The seed picture is not there: whatever is shown was found by crawling.
    CCommandLineInfo info;
    info.ParseCommandLine({"--start-page", m_pServer->GetURL("/index.html"), "--seed-image",
                           m_pServer->GetURL("/no-such-seed.gif")});
    QCOMPARE(info.m_strError, std::string());
    QVERIFY(m_pApp->InitInstance(info));
    CMainFrame* pFrame = m_pApp->GetMainWnd();
    QVERIFY(pFrame && QTest::qWaitForWindowExposed(pFrame));
    QPointer<CKelvaneView> pView = pFrame->GetView();
    QVERIFY(pView && pView->IsCollageActive());

    QMenu* pCollage = FindMenu(*pFrame, QStringLiteral("&Collage"));
    QVERIFY(pCollage != nullptr);
    QAction* pSetPause = FindItem(*pCollage, QStringLiteral("Set &Pause Duration"));
    QVERIFY(pSetPause != nullptr);
    bool bPauseDialog = false;
    // This has to be armed before trigger(), which does not return until the modal dialog has
    // closed.
    WhenModal(this, [&bPauseDialog](QWidget* pModal) {
        auto* pDialog = qobject_cast<CSetPauseDlg*>(pModal);
        auto* pEdit = pModal->findChild<QLineEdit*>();
        bPauseDialog = pDialog != nullptr && pEdit != nullptr;
        if (pEdit)
            pEdit->setText(QStringLiteral("10"));
        // The dialog is accepted even if it is the wrong one, so the run does not hang and
        // bPauseDialog reports the mismatch.
        static_cast<QDialog*>(pModal)->accept();
    });
    pSetPause->trigger();
    QVERIFY(bPauseDialog);
    QCOMPARE(pView->GetPause(), 10U);
    QVERIFY(pView->IsTimerRunning());

    const auto sitePictures = [&] {
        int nPictures = 0;
        for (const auto& pImage : pView->GetImages()) {
            // rfind with start position 0 can match only at the very beginning, so this is a
            // prefix test.
            if (pImage->imageURL.rfind(strSite, 0) == 0)
                ++nPictures;
        }
        return nPictures;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sitePictures() >= 3, 20000);

    const QRgb background = pView->GetBackgroundColor().rgb();
    // Format_RGB32 pixels read back as opaque, as QColor::rgb() does, so the comparison below
    // depends on colour alone.
    const QImage frame = pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!frame.isNull());
    bool bPictureShown = false;
    for (int y = 0; y < frame.height() && !bPictureShown; ++y) {
        for (int x = 0; x < frame.width() && !bPictureShown; ++x)
            bPictureShown = frame.pixel(x, y) != background;
    }
    QVERIFY(bPictureShown);

    // Closing stops both workers and takes the view with it.
    QVERIFY(pFrame->close());
    QVERIFY(!pFrame->isVisible());
    QVERIFY(pView.isNull());
    QVERIFY(!g_bRunning.load());
    QCOMPARE(g_pCrawlThread.load(), nullptr);
    QCOMPARE(g_pImageThread.load(), nullptr);
}

QTEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
