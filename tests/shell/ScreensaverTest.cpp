#include "LoopbackProxyBypass.h"
#include "ShellTestSupport.h"
#include "TestHttpServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

const QColor kHostColour(0, 128, 0);
const QColor kViewBackground(255, 255, 255);

// Pixels of the grab that are neither the host window's colour nor the collage's background:
// the pictures. hostPixels counts those still in the host's colour.
int PicturePixels(const QImage& grab, int& nHostPixels) {
    int nPictures = 0;
    nHostPixels = 0;
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            const QRgb pixel = grab.pixel(x, y) | 0xff000000U;
            if (pixel == kHostColour.rgb())
                ++nHostPixels;
            else if (pixel != kViewBackground.rgb())
                ++nPictures;
        }
    }
    return nPictures;
}

} // namespace

// The program as a screensaver module on an X11 display: it draws its collage, and nothing
// else, into the window a screensaver gives it.
class ScreensaverTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void FillsTheNamedWindowWithPictures_data();
    void FillsTheNamedWindowWithPictures();
    void EndsWhenTheWindowGoes();
    void CoversTheScreenWithRoot();
    void RefusesAWindowThatIsNotThere();

private:
    // Starts the program with the sample web as its start page; extra options and environment.
    void StartKelvane(const QStringList& options, const QString& strSaverWindow = QString());
    void StopKelvane();

    std::unique_ptr<CTestHttpServer> m_pServer;
    std::unique_ptr<CLoopbackProxyBypass> m_pProxyBypass;
    std::unique_ptr<QTemporaryDir> m_pHome;
    std::unique_ptr<QProcess> m_pKelvane;
};

void ScreensaverTest::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X11 display (the test runs under xvfb-run)");
}

void ScreensaverTest::init() {
    m_pServer = std::make_unique<CTestHttpServer>();
    QVERIFY(ServeFolder(*m_pServer, QStringLiteral(KELVANE_SOURCE_DIR "/samples/web")) > 0);
    m_pProxyBypass = std::make_unique<CLoopbackProxyBypass>();
    m_pHome = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pHome->isValid());
}

void ScreensaverTest::cleanup() {
    StopKelvane();
    m_pHome.reset();
    m_pProxyBypass.reset();
    m_pServer.reset();
}

void ScreensaverTest::StartKelvane(const QStringList& options, const QString& strSaverWindow) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_pHome->path());
    env.insert(QStringLiteral("TMPDIR"), m_pHome->path());
    // Links to other hosts go to the loopback server as a proxy, which has no route for them.
    env.insert(QStringLiteral("http_proxy"), QString::fromStdString(m_pServer->GetURL("")));
    env.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
    if (!strSaverWindow.isEmpty())
        env.insert(QStringLiteral("XSCREENSAVER_WINDOW"), strSaverWindow);
    m_pKelvane = std::make_unique<QProcess>();
    m_pKelvane->setProcessEnvironment(env);
    m_pKelvane->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args = options;
    args << QStringLiteral("--start-page") << QString::fromStdString(m_pServer->GetURL("/index.html"))
         << QStringLiteral("--seed-image")
         << QString::fromStdString(m_pServer->GetURL("/textiles/pictures/kite-067.gif"));
    m_pKelvane->start(QStringLiteral(KELVANE_EXECUTABLE), args);
    QVERIFY(m_pKelvane->waitForStarted());
}

void ScreensaverTest::StopKelvane() {
    if (!m_pKelvane)
        return;
    if (m_pKelvane->state() != QProcess::NotRunning) {
        m_pKelvane->terminate();
        if (!m_pKelvane->waitForFinished(20000))
            m_pKelvane->kill();
    }
    m_pKelvane.reset();
}

void ScreensaverTest::FillsTheNamedWindowWithPictures_data() {
    QTest::addColumn<bool>("fromEnvironment");
    QTest::newRow("--window-id") << false;
    QTest::newRow("XSCREENSAVER_WINDOW with --root") << true;
}

void ScreensaverTest::FillsTheNamedWindowWithPictures() {
    QFETCH(bool, fromEnvironment);

    QWidget host;
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, kHostColour);
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    host.setGeometry(40, 40, 360, 280);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QString strId = QStringLiteral("0x%1").arg(host.winId(), 0, 16);

    if (fromEnvironment)
        StartKelvane({QStringLiteral("--root")}, strId);
    else
        StartKelvane({QStringLiteral("--window-id"), strId});

    // Pictures appear in the host window, and the collage covers all of it.
    int nPictures = 0;
    int nHostPixels = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        (nPictures = PicturePixels(host.screen()->grabWindow(host.winId()).toImage(), nHostPixels)) > 500 &&
            nHostPixels == 0,
        20000);
    QCOMPARE(m_pKelvane->state(), QProcess::Running);

    // The collage follows the host's size.
    host.resize(460, 330);
    QTRY_VERIFY_WITH_TIMEOUT(
        PicturePixels(host.screen()->grabWindow(host.winId()).toImage(), nHostPixels) > 0 && nHostPixels == 0,
        10000);

    // The screensaver ends the module with a signal; it goes as after a closed window.
    m_pKelvane->terminate();
    QVERIFY(m_pKelvane->waitForFinished(20000));
    QCOMPARE(m_pKelvane->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_pKelvane->exitCode(), 0);
}

void ScreensaverTest::EndsWhenTheWindowGoes() {
    auto pHost = std::make_unique<QWidget>();
    pHost->setGeometry(40, 40, 200, 150);
    pHost->show();
    QVERIFY(QTest::qWaitForWindowExposed(pHost.get()));
    StartKelvane({QStringLiteral("--window-id"), QString::number(pHost->winId())});
    QTest::qWait(1000);
    QCOMPARE(m_pKelvane->state(), QProcess::Running);

    pHost.reset();
    // Event processing sends the destruction to the X server.
    QTRY_COMPARE_WITH_TIMEOUT(m_pKelvane->state(), QProcess::NotRunning, 20000);
    QCOMPARE(m_pKelvane->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_pKelvane->exitCode(), 0);
}

void ScreensaverTest::CoversTheScreenWithRoot() {
    StartKelvane({QStringLiteral("--root")});
    QScreen* pScreen = QGuiApplication::primaryScreen();
    int nPictures = 0;
    int nHostPixels = 0;
    // Nothing else is on this display: the whole screen is the collage's.
    QTRY_VERIFY_WITH_TIMEOUT((nPictures = PicturePixels(pScreen->grabWindow(0).toImage(), nHostPixels)) > 500,
                             20000);
    QCOMPARE(m_pKelvane->state(), QProcess::Running);
}

void ScreensaverTest::RefusesAWindowThatIsNotThere() {
    // X11 ids carry the client's base in their top bits: this one belongs to no client here.
    StartKelvane({QStringLiteral("--window-id"), QStringLiteral("0x1fffff00")});
    QVERIFY(m_pKelvane->waitForFinished(20000));
    QCOMPARE(m_pKelvane->exitCode(), 1);
}

QTEST_MAIN(ScreensaverTest)
#include "ScreensaverTest.moc"
