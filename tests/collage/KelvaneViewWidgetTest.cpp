/*
 * Drives a live CKelvaneView through its public calls, synthetic key and mouse events and its
 * modal dialogs, then checks what it shows, reports and stores for the crawl. Many tests put a
 * ready-made picture into the shared slot g_pFinishedImage and call OnTimer themselves, so placing
 * it needs no wait for the real timer. Where a crawl has to be caught in progress, a loopback
 * server holds the request unanswered. The view, its worker threads and the tests share globals
 * such as g_bRunning and g_strLoadingURL, so one test has to be wound up before the next. A
 * dialog's handler is queued before the call that opens the dialog, because that call returns only
 * once the dialog has closed.
 */
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "CrawlThread.h"
#include "ImageThread.h"
#include "KelvaneView.h"
#include "LoopbackProxyBypass.h"
#include "ServerEntry.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"
#include "WaitForWorkers.h"
#include "WhenModal.h"

namespace {

// Types into the dialog's one line edit and presses OK.
void AcceptWithText(const QString& strText) {
    // The text is captured by value, since the handler runs later, when the dialog is up and this
    // function has returned.
    WhenModal(qApp, [strText](QWidget* pModal) {
        auto* pEdit = pModal->findChild<QLineEdit*>();
        QVERIFY(pEdit != nullptr);
        pEdit->setText(strText);
        // The cast is unchecked, so this helper fits only callers whose modal widget really is a
        // QDialog. accept() also ends the dialog's own event loop, which lets the view method that
        // opened it go on.
        static_cast<QDialog*>(pModal)->accept();
    });
}

// Builds in memory what a finished load leaves behind: size, pixels and the two addresses. With no
// page URL given, the picture is one that a double click has nothing to open for.
std::unique_ptr<CCollageImage> MakePicture(int nWidth, int nHeight, QRgb color, std::string strPageURL = {}) {
    auto pImage = std::make_unique<CCollageImage>();
    pImage->w = static_cast<std::uint32_t>(nWidth);
    pImage->h = static_cast<std::uint32_t>(nHeight);
    pImage->Create(pImage->w, pImage->h);
    // Fills the bitmap as one run, which relies on rows following each other without padding: 40
    // by 30 gives 1200 pixels. The width is widened to size_t first, so the product isn't computed
    // in int.
    std::fill_n(pImage->Bits(), std::size_t(nWidth) * nHeight, color);
    pImage->imageURL = "http://127.0.0.1/picture.gif";
    pImage->pageURL = std::move(strPageURL);
    return pImage;
}

// Hands a finished picture to the view as the loader does, and lets one tick place it.
void Deliver(CKelvaneView& view, std::unique_ptr<CCollageImage> pImage) {
    // A null result shows that the slot was free and took the picture. OnTimer then runs in this
    // same thread, so callers can look at GetImages() as soon as this returns.
    QVERIFY(g_pFinishedImage.Put(std::move(pImage)) == nullptr);
    view.OnTimer(CKelvaneView::kCollageTimerID);
}

// Records the URLs the desktop would have opened.
class CUrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in the order of opening and with duplicates, so a comparison also catches a page opened
    // twice.
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot by its name through the meta-object, so the name has to
    // match the "Open" given to setUrlHandler, and the class needs Q_OBJECT.
    void Open(const QUrl& url) { urls.append(url); }
};

// Alpha is 0xff in these colours, because QImage::pixel() reports the pixels of a Format_RGB32
// image as opaque. A colour with another alpha would never equal a grabbed pixel.
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kWhite = 0xffffffff;

} // namespace

// QtTest runs each private slot as a test, apart from cleanup(), which it calls after every test
// and data row, and the _data slots, which supply the rows. Each test makes its own view as a
// local, so the view is destroyed before cleanup() waits for the workers.
class KelvaneViewWidgetTest : public QObject {
    Q_OBJECT

private:
    // No start page and no seed picture: nothing to crawl or load, so only the test moves the collage.
    std::unique_ptr<CKelvaneView> MakeView(const std::string& strStart = {},
                                           const std::string& strSeed = {}) {
        auto pView = std::make_unique<CKelvaneView>(strStart, strSeed);
        // The expected positions below are worked out from this size: a picture of 20 by 20 in the
        // centre starts at (200 - 20) / 2 = 90. Changing it means changing those numbers too.
        pView->resize(200, 200);
        return pView;
    }

    // Renders the widget into an image instead of reading the screen. The conversion settles the
    // pixel format, so pixel() can be compared directly with the colour constants whatever format
    // the pixmap had.
    static QImage Grab(CKelvaneView& view) {
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void cleanup() {
        // A URL left here would make the next test's view report "Loading:" where it expects
        // another text.
        g_strLoadingURL.Set({});
        QVERIFY(WaitForWorkers());
    }

    void newViewHasItsDefaultsAndIsActive() {
        auto pView = MakeView("ftp://127.0.0.1/start.html", "http://127.0.0.1/seed.gif");
        QCOMPARE(pView->GetNumberImages(), 12);
        QCOMPARE(pView->GetPause(), 1000U);
        QCOMPARE(pView->GetBackgroundColor(), QColor(255, 255, 255));
        QCOMPARE(pView->GetGoToURL(), std::string("http://"));
        QVERIFY(pView->GetRestartSearch());
        QVERIFY(pView->IsCollageActive());
        QVERIFY(pView->IsTimerRunning());
        QVERIFY(g_bRunning.load());
        QCOMPARE(g_pView.load(), pView.get());
        QCOMPARE(pView->GetCrawler().GetImageCount(), 1);
        // The crawl thread may already have taken the start page.
        const auto servers = pView->GetCrawler().CopyServers();
        QCOMPARE(servers.size(), std::size_t{1});
        // The sum is 1 whether the thread has moved the page from one list to the other or not, so
        // the check doesn't depend on timing.
        QCOMPARE(servers[0].m_Unvisited.size() + servers[0].m_Visited.size(), std::size_t{1});
        QCOMPARE(servers[0].m_ImageURLs.size(), std::size_t{1});
        QCOMPARE(servers[0].m_ImageURLs[0], std::string("http://127.0.0.1/seed.gif"));
        // The seed picture was found on no page, so its own address is filed as its page.
        QCOMPARE(servers[0].m_ImagePages[0], std::string("http://127.0.0.1/seed.gif"));
    }

    void statusTextTellsCrawlingOrLoading() {
        // The start page never answers, so the crawl thread stays on it.
        const CLoopbackProxyBypass proxyBypass;
        CTestHttpServer server;
        server.SetRoute("/start.html", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
        const std::string strStart = server.GetURL("/start.html");
        const QString strCrawling = QString::fromStdString("Crawling: " + strStart);
        auto pView = MakeView(strStart);
        // Once the request has arrived, the crawl thread is known to be on the start page, and the
        // text of the next tick is settled.
        QVERIFY(server.WaitForRequests(1, std::chrono::seconds(10)));
        // The spy starts after the view is built, so earlier signals aren't counted. The test
        // processes no events from here on, which keeps the view's own timer from adding to the
        // three ticks made by hand.
        QSignalSpy spy(pView.get(), &CKelvaneView::StatusTextChanged);
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(pView->GetStatusText(), strCrawling.toStdString());
        // The crawl thread still sits on its page, so this shows that a load is reported in
        // preference to a crawl, and that the crawl text returns once the load's URL is cleared.
        g_strLoadingURL.Set("http://127.0.0.1/a.gif");
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(pView->GetStatusText(), std::string("Loading: http://127.0.0.1/a.gif"));
        g_strLoadingURL.Set({});
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toString(), strCrawling);
        QCOMPARE(spy.at(1).at(0).toString(), QString("Loading: http://127.0.0.1/a.gif"));
        QCOMPARE(spy.at(2).at(0).toString(), strCrawling);
        // Other timers leave the status alone.
        pView->OnTimer(12);
        QCOMPARE(spy.count(), 3);
    }

    void statusTextWithNothingToCrawlTellsTheCrawlEnded() {
        auto pView = MakeView();
        // The crawl thread starts with the view even when it has nothing to visit. Ticking before
        // it has ended could find another text.
        QVERIFY(WaitForWorkers());
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(pView->GetStatusText(), std::string(CKelvaneView::kCrawlEndedText));
    }

    void statusTextWhileOffTellsPausedThenTheUsualTextReturns() {
        const CLoopbackProxyBypass proxyBypass;
        CTestHttpServer server;
        server.SetRoute("/start.html", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
        server.SetRoute("/next.html", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
        auto pView = MakeView(server.GetURL("/start.html"));
        QVERIFY(server.WaitForRequests(1, std::chrono::seconds(10)));
        QSignalSpy spy(pView.get(), &CKelvaneView::StatusTextChanged);

        // Escape switches the collage off while the request is still held by the server, so the
        // crawl thread has to give up a fetch that would not finish by itself.
        QTest::keyClick(pView.get(), Qt::Key_Escape);
        QVERIFY(!pView->IsCollageActive());
        QCOMPARE(pView->GetStatusText(), std::string("Paused. Press Esc to go on."));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("Paused. Press Esc to go on."));
        // It goes before a load still under way, and a tick while off does not write over it.
        QVERIFY(WaitForWorkers());
        // Set by hand to play a load in progress. The workers have ended by now, so no thread
        // overwrites it.
        g_strLoadingURL.Set("http://127.0.0.1/a.gif");
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(pView->GetStatusText(), std::string("Paused. Press Esc to go on."));
        // Cleared before the collage goes on again, or the text after the second Escape would
        // begin with "Loading: ".
        g_strLoadingURL.Set({});

        // The start page has been taken, so without a new page the next crawl thread would run out
        // at once and there would be no "Crawling: " to see.
        QVERIFY(pView->GetCrawler().AddUnvisitedURL(server.GetURL("/next.html")));
        QTest::keyClick(pView.get(), Qt::Key_Escape);
        QVERIFY(pView->IsCollageActive());
        // Only the beginning is compared, because the new thread may not have taken its page yet.
        // The full address is checked after the server has seen the second request.
        QVERIFY(QString::fromStdString(pView->GetStatusText()).startsWith("Crawling: "));
        QCOMPARE(spy.last().at(0).toString(), QString::fromStdString(pView->GetStatusText()));
        // The server counts requests from its start: one for /start.html and one for /next.html.
        QVERIFY(server.WaitForRequests(2, std::chrono::seconds(10)));
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(pView->GetStatusText(), "Crawling: " + server.GetURL("/next.html"));
    }

    // One page without links: the crawl thread takes it and ends, as the store has run out.
    void statusTextTellsTheCrawlEndedUntilGoToURL() {
        const CLoopbackProxyBypass proxyBypass;
        CTestHttpServer server;
        server.SetPage("/only.html", "<P>Nothing to follow.</P>\n");
        server.SetRoute("/next.html", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
        auto pView = MakeView(server.GetURL("/only.html"));
        // The two waits go in this order: the first proves that the page was asked for, the second
        // that the thread has finished with it and found no further page.
        QVERIFY(server.WaitForRequests(1, std::chrono::seconds(10)));
        QVERIFY(WaitForWorkers());
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(pView->GetStatusText(),
                 std::string("Crawl ended: no pages left to visit. Use Collage > Go To URL... to go on."));
        // Counts one page, as the page has no links and nothing else was in the store.
        QCOMPARE(pView->GetCrawler().GetActivity().GetPagesFetched(), 1);

        AcceptWithText(QString::fromStdString(server.GetURL("/next.html")));
        // The first crawl thread is gone, so a request for /next.html can come only from a thread
        // started because of this call.
        pView->OnGoToURL();
        QVERIFY(server.WaitForRequests(2, std::chrono::seconds(10)));
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(pView->GetStatusText(), "Crawling: " + server.GetURL("/next.html"));
    }

    void activityTextTellsCountsAndTheLastFailure() {
        auto pView = MakeView();
        // The counters are raised from this thread below. With the workers ended, nothing else
        // adds to them and the texts can be compared exactly.
        QVERIFY(WaitForWorkers());
        QSignalSpy spy(pView.get(), &CKelvaneView::ActivityTextChanged);
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(pView->GetActivityText(), QString("0 pages \u00b7 0 pictures"));
        CActivityRecord& activity = pView->GetCrawler().GetActivity();
        activity.NotePageFetched();
        activity.NotePictureLoaded();
        activity.NoteFailure("timed out: 127.0.0.1");
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        // A count of 1 takes the singular, while 0 and 2 take the plural. The failure part appears
        // only once a failure has been noted.
        QCOMPARE(pView->GetActivityText(),
                 QString("1 page \u00b7 1 picture \u00b7 last failure: timed out: 127.0.0.1"));
        // Successes after a failure raise the counts but leave the failure text standing, since it
        // tells the last failure and not the present state.
        activity.NotePageFetched();
        activity.NotePictureLoaded();
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(pView->GetActivityText(),
                 QString("2 pages \u00b7 2 pictures \u00b7 last failure: timed out: 127.0.0.1"));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.last().at(0).toString(), pView->GetActivityText());
    }

    void escapeTogglesTimerAndStartsCrawlThread() {
        auto pView = MakeView();
        pView->show();
        // Lets the first crawl thread end, so that the one seen to take a page below is the one
        // the second Escape started.
        QVERIFY(WaitForWorkers());
        QTest::keyClick(pView.get(), Qt::Key_Escape);
        QVERIFY(!pView->IsCollageActive());
        QVERIFY(!pView->IsTimerRunning());
        QVERIFY(!g_bRunning.load());
        // Something to crawl for the next activation: its crawl thread takes it at once.
        QVERIFY(pView->GetCrawler().AddUnvisitedURL("ftp://127.0.0.1/next.html"));
        QTest::keyClick(pView.get(), Qt::Key_Escape);
        QVERIFY(pView->IsCollageActive());
        QVERIFY(pView->IsTimerRunning());
        QVERIFY(g_bRunning.load());
        // The thread takes the page in its own time, so the comparison is repeated until it holds
        // or the time runs out.
        QTRY_COMPARE(pView->GetCrawler().GetCurrentURL(), std::string("ftp://127.0.0.1/next.html"));
        // The same toggle that Escape works, called directly: it switches off a collage that is
        // on, and on one that is off.
        pView->OnCollageActive();
        QVERIFY(!pView->IsCollageActive());
        QVERIFY(!pView->IsTimerRunning());
    }

    void paintShowsBackgroundThenLaterPictureOnTop() {
        auto pView = MakeView();
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        QImage frame = Grab(*pView);
        QCOMPARE(frame.size(), QSize(200, 200));
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                QCOMPARE(frame.pixel(x, y), kWhite);
            }
        }
        // The first picture covers the view; the second, laid wholly outside against it, falls back
        // onto the centre or a corner, over the first.
        Deliver(*pView, MakePicture(200, 200, kRed));
        Deliver(*pView, MakePicture(40, 30, kBlue));
        QCOMPARE(pView->GetImages().size(), std::size_t{2});
        // The place is read back from the view, because the fallback may choose the centre or one
        // of the corners. Every pixel is then checked against this rectangle, so a picture drawn
        // one pixel off, or under the first, fails.
        const CRect top = pView->GetImages()[1]->GetRect();
        frame = Grab(*pView);
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const bool bInTop = PtInRect(top, CPoint{x, y});
                QCOMPARE(frame.pixel(x, y), bInTop ? kBlue : kRed);
            }
        }
    }

    void backgroundColourChangeRepaintsAtOnce() {
        auto pView = MakeView();
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        Deliver(*pView, MakePicture(20, 20, kRed));
        // The colour each paint of the view saw.
        QList<QColor> painted;
        // An event filter sees the paint event before the widget does, so it records the colour
        // that the coming paint will use. It returns false to let the event through; true would
        // swallow the paint.
        struct CPaintWatch : QObject {
            CKelvaneView* pView;
            QList<QColor>* pPainted;
            bool eventFilter(QObject* pObject, QEvent* pEvent) override {
                if (pObject == pView && pEvent->type() == QEvent::Paint) {
                    pPainted->append(pView->GetBackgroundColor());
                }
                return false;
            }
        } watch;
        watch.pView = pView.get();
        watch.pPainted = &painted;
        pView->installEventFilter(&watch);
        WhenModal(qApp, [](QWidget* pModal) {
            auto* pDialog = qobject_cast<QColorDialog*>(pModal);
            QVERIFY(pDialog != nullptr);
            // The dialog has to open on the colour in use, which for a new view is white.
            QCOMPARE(pDialog->currentColor(), QColor(255, 255, 255));
            pDialog->setCurrentColor(QColor(0, 128, 0));
            pDialog->accept();
        });
        pView->OnSetBackground();
        QCOMPARE(pView->GetBackgroundColor(), QColor(0, 128, 0));
        // No events are processed between the dialog call and this check, so the recorded paint
        // happened before OnSetBackground returned and not at some later turn of the event loop.
        QVERIFY(!painted.isEmpty());
        QCOMPARE(painted.last(), QColor(0, 128, 0));
        pView->removeEventFilter(&watch);
        const QImage frame = Grab(*pView);
        QCOMPARE(frame.pixel(0, 0), QColor(0, 128, 0).rgb());
        // The picture of 20 by 20 covers 90 to 109 in both directions, so this point shows that it
        // survived the change, while (0, 0) shows the new background.
        QCOMPARE(frame.pixel(100, 100), kRed);
    }

    void doubleClickOpensPageOfTopmostPicture() {
        CUrlRecorder recorder;
        // URL handlers hold for the whole process, so they are unset again at the end of the test.
        // Until then opened pages end up in the recorder and no browser starts.
        QDesktopServices::setUrlHandler("http", &recorder, "Open");
        QDesktopServices::setUrlHandler("file", &recorder, "Open");
        auto pView = MakeView();
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        Deliver(*pView, MakePicture(200, 200, kRed, "http://127.0.0.1/under.html"));
        Deliver(*pView, MakePicture(40, 30, kBlue, "http://127.0.0.1/top.html"));
        const CCollageImage& top = *pView->GetImages()[1];
        // One pixel inside the corner of the upper picture. The lower one covers this point too,
        // so the test tells whether the topmost is chosen.
        QTest::mouseDClick(pView.get(), Qt::LeftButton, {}, QPoint(top.x + 1, top.y + 1));
        // (QTest takes a null point for the widget's centre.)
        const QPoint outsideTop(top.x == 0 ? 199 : 1, top.y == 0 ? 199 : 1);
        QTest::mouseDClick(pView.get(), Qt::LeftButton, {}, outsideTop);
        QCOMPARE(recorder.urls,
                 (QList<QUrl>{QUrl("http://127.0.0.1/top.html"), QUrl("http://127.0.0.1/under.html")}));
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("file");
    }

    void doubleClickOpensNothingOnBackgroundEmptyOrNonWebPage() {
        CUrlRecorder recorder;
        QDesktopServices::setUrlHandler("http", &recorder, "Open");
        // The file scheme is caught as well, so that opening the file page below would show up in
        // the recorder instead of going unseen to the desktop.
        QDesktopServices::setUrlHandler("file", &recorder, "Open");
        auto pView = MakeView();
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        Deliver(*pView, MakePicture(20, 20, kRed)); // centred at (90, 90), no page URL
        // Lies outside the picture, which covers 90 to 109, so the click meets bare background.
        // The next one, at (95, 95), meets a picture whose page URL is empty.
        QTest::mouseDClick(pView.get(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseDClick(pView.get(), Qt::LeftButton, {}, QPoint(95, 95));
        Deliver(*pView, MakePicture(200, 200, kRed, "file:///etc/passwd"));
        // The same point as the first click, but now a picture that fills the view lies there,
        // with a page that isn't a web page.
        QTest::mouseDClick(pView.get(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(recorder.urls.isEmpty());
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("file");
    }

    void pictureFinishedWhileInactiveIsPlacedAtNextActivation() {
        auto pView = MakeView();
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        pView->OnCollageActive();
        QVERIFY(!pView->IsTimerRunning());
        // Puts the picture in the slot without a tick, unlike Deliver(), so that only the view's
        // own timer can place it.
        QVERIFY(g_pFinishedImage.Put(MakePicture(10, 10, kBlue)) == nullptr);
        QCoreApplication::processEvents();
        // Pending events have been handled and the picture is still waiting: being off stops the
        // placing but doesn't drop the picture.
        QVERIFY(pView->GetImages().empty());
        pView->OnCollageActive();
        // The first tick of the timer, one pause later, places it.
        QTRY_COMPARE_WITH_TIMEOUT(pView->GetImages().size(), std::size_t{1}, 10000);
        QVERIFY(g_pFinishedImage.IsEmpty());
        // Centred as the first picture of the collage: (200 - 10) / 2 = 95.
        QCOMPARE(pView->GetImages()[0]->x, 95);
    }

    void numberLoweredBelowPicturesClearsAtNextPicture() {
        auto pView = MakeView();
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        for (int i = 0; i < 3; ++i) {
            Deliver(*pView, MakePicture(20, 20, kRed));
        }
        AcceptWithText("2");
        pView->OnSetNumberImages();
        QCOMPARE(pView->GetNumberImages(), 2);
        // Lowering the number removes nothing by itself: the three pictures stay although the
        // limit is now 2.
        QCOMPARE(pView->GetImages().size(), std::size_t{3});
        Deliver(*pView, MakePicture(40, 40, kBlue));
        QCOMPARE(pView->GetImages().size(), std::size_t{1});
        // The collage was emptied first, so the new picture is placed like a first one, in the
        // centre: (200 - 40) / 2 = 80.
        QCOMPARE(pView->GetImages()[0]->x, 80);
        QCOMPARE(pView->GetImages()[0]->y, 80);
    }

    void pauseWhileInactiveStartsNoTimer() {
        auto pView = MakeView();
        pView->OnCollageActive();
        AcceptWithText("10");
        pView->OnSetPause();
        QCOMPARE(pView->GetPause(), 10U);
        // Setting a pause must not switch the collage on by the back door.
        QVERIFY(!pView->IsTimerRunning());
        // The new pause applies at the next activation.
        QSignalSpy spy(pView.get(), &CKelvaneView::StatusTextChanged);
        pView->OnCollageActive();
        // With nothing to crawl or load the text settles, yet ticks go on sending the signal, so
        // its count shows that the timer is running again.
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 3, 5000);
    }

    void pauseWhileActiveRearmsTimer() {
        auto pView = MakeView();
        AcceptWithText("10");
        pView->OnSetPause();
        // The timer keeps running through the change of pause, and the signals counted below come
        // from it, as this test makes no tick by hand.
        QVERIFY(pView->IsTimerRunning());
        QSignalSpy spy(pView.get(), &CKelvaneView::StatusTextChanged);
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 3, 5000);
    }

    void goToURLWithRestartEmptiesFullStore_data() {
        QTest::addColumn<bool>("bRestart");
        QTest::newRow("box ticked") << true;
        QTest::newRow("box cleared") << false;
    }

    // Fills the store while the collage is off, so that no worker alters it, then goes to a new
    // URL with the restart box ticked or cleared. A ticked box must leave the new page alone in
    // the store; a cleared one must still find room for it.
    void goToURLWithRestartEmptiesFullStore() {
        QFETCH(bool, bRestart);
        auto pView = MakeView();
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        pView->OnCollageActive();
        QVERIFY(WaitForWorkers());
        CCrawlSession& crawler = pView->GetCrawler();
        // A store with every host slot and list filled.
        for (int nHost = 0; nHost <= crawler.GetMaxServers(); ++nHost) {
            const std::string strHost = "ftp://h" + std::to_string(nHost) + ".test/";
            for (int i = 0; i < crawler.GetMaxUnvisitedPerServer(); ++i) {
                crawler.AddUnvisitedURL(strHost + "p" + std::to_string(i) + ".html");
            }
            crawler.AddImageURL(strHost + "i.gif", strHost);
        }
        // Read back instead of computed from the limits, because the store decides what it keeps
        // of the surplus host.
        const int nUnvisitedBefore = crawler.GetUnvisitedCount();
        const std::size_t nHostsBefore = crawler.CopyServers().size();
        Deliver(*pView, MakePicture(20, 20, kRed));

        WhenModal(qApp, [bRestart](QWidget* pModal) {
            auto* pEdit = pModal->findChild<QLineEdit*>();
            auto* pCheck = pModal->findChild<QCheckBox*>();
            if (pEdit == nullptr || pCheck == nullptr)
                QFAIL("the dialog lacks its line edit or its check box");
            // The address field starts with the bare scheme and the box starts ticked, in line
            // with the defaults of a new view.
            QCOMPARE(pEdit->text(), QString("http://"));
            QVERIFY(pCheck->isChecked());
            pEdit->setText("http://127.0.0.1/next.html");
            pCheck->setChecked(bRestart);
            static_cast<QDialog*>(pModal)->accept();
        });
        pView->OnGoToURL();

        QCOMPARE(pView->GetGoToURL(), std::string("http://127.0.0.1/next.html"));
        QCOMPARE(pView->GetRestartSearch(), bRestart);
        // The URL is also remembered as the one to visit next, apart from its place in the store,
        // and stays there because no crawl thread runs to take it.
        QCOMPARE(crawler.GetNextURL(), std::string("http://127.0.0.1/next.html"));
        // The restart concerns the store only: the picture already on the collage stays in both
        // rows.
        QCOMPARE(pView->GetImages().size(), std::size_t{1});
        QCOMPARE(g_pCrawlThread.load(), nullptr);
        const auto servers = crawler.CopyServers();
        if (bRestart) {
            QCOMPARE(servers.size(), std::size_t{1});
            QCOMPARE(servers[0].m_strHost, std::string("127.0.0.1"));
            QCOMPARE(servers[0].m_Unvisited, std::vector<std::string>{"http://127.0.0.1/next.html"});
            QCOMPARE(crawler.GetUnvisitedCount(), 1);
            QCOMPARE(crawler.GetImageCount(), 0);
        } else {
            // The store keeps its entries (the full table may give a random host up for the new one).
            QCOMPARE(servers.size(), nHostsBefore);
            // Making room may cost one host with its whole list, so the count may fall by at most
            // one list's length.
            QVERIFY(crawler.GetUnvisitedCount() >= nUnvisitedBefore - crawler.GetMaxUnvisitedPerServer());
            bool bFiled = false;
            for (const auto& server : servers) {
                for (const auto& strURL : server.m_Unvisited) {
                    bFiled = bFiled || strURL == "http://127.0.0.1/next.html";
                }
            }
            QVERIFY(bFiled);
        }
    }

    void goToURLIsFetchedAtTheNextCrawlStep_data() {
        QTest::addColumn<bool>("bRestart");
        QTest::newRow("box ticked") << true;
        QTest::newRow("box cleared") << false;
    }

    // Runs a single crawl step by hand in the test's thread and follows one page through it: the
    // request sent, the links and the picture filed, and the fate of the pages stored before.
    void goToURLIsFetchedAtTheNextCrawlStep() {
        QFETCH(bool, bRestart);
        const CLoopbackProxyBypass proxyBypass;
        CTestHttpServer server;
        server.SetPage("/dir/page.html", "<A HREF=\"next.html\">next</A>\n"
                                         "<A HREF=\"/top.html\">top</A>\n"
                                         "<A HREF=\"http://elsewhere.test/far.html\">far</A>\n"
                                         "<IMG SRC=\"pic.gif\">\n");
        const std::string strPage = server.GetURL("/dir/page.html");
        auto pView = MakeView();
        pView->OnCollageActive();
        QVERIFY(WaitForWorkers());
        CCrawlSession& crawler = pView->GetCrawler();
        // Other pages the random pick could take, had the next URL not gone first.
        for (int i = 0; i < 5; ++i) {
            crawler.AddUnvisitedURL(server.GetURL("/stored" + std::to_string(i) + ".html"));
        }

        WhenModal(qApp, [&strPage, bRestart](QWidget* pModal) {
            auto* pEdit = pModal->findChild<QLineEdit*>();
            auto* pCheck = pModal->findChild<QCheckBox*>();
            if (pEdit == nullptr || pCheck == nullptr)
                QFAIL("the dialog lacks its line edit or its check box");
            pEdit->setText(QString::fromStdString(strPage));
            pCheck->setChecked(bRestart);
            static_cast<QDialog*>(pModal)->accept();
        });
        pView->OnGoToURL();
        // With the collage off the dialog only files the address; nothing is fetched until a crawl
        // step runs.
        QCOMPARE(server.GetRequestCount(), std::size_t{0});

        // The view is inactive, so no worker runs: the step is this thread's alone.
        g_bRunning.store(true);
        const int nResult = crawler.CrawlStep(CRAWL_RANDOM);
        // Lowered before the first check, because a failing QCOMPARE leaves the test at once and
        // would leave the flag raised with the view inactive.
        g_bRunning.store(false);
        QCOMPARE(nResult, 1);
        const auto requests = server.GetRequests();
        QCOMPARE(requests.size(), std::size_t{1});
        QCOMPARE(requests[0].Target(), std::string("/dir/page.html"));
        QCOMPARE(crawler.GetCurrentURL(), strPage);
        // The remembered address is used up by the step, so the step after it picks from the store
        // again.
        QCOMPARE(crawler.GetNextURL(), std::string());

        std::vector<std::string> pageLinks;
        std::vector<std::string> elsewhere;
        std::vector<std::string> pictures;
        std::vector<std::string> picturePages;
        for (const CServerEntry& entry : crawler.CopyServers()) {
            if (entry.m_strHost == server.GetServer()) {
                pageLinks = entry.m_Unvisited;
                pictures = entry.m_ImageURLs;
                picturePages = entry.m_ImagePages;
            } else if (entry.m_strHost == "elsewhere.test") {
                elsewhere = entry.m_Unvisited;
            }
        }
        const auto holds = [](const std::vector<std::string>& urls, const std::string& strURL) {
            return std::find(urls.begin(), urls.end(), strURL) != urls.end();
        };
        // A relative link is resolved against the page's directory, /dir/, and one with a leading
        // slash against the server's root. The link to another host goes to that host's own entry.
        QVERIFY(holds(pageLinks, server.GetURL("/dir/next.html")));
        QVERIFY(holds(pageLinks, server.GetURL("/top.html")));
        // The earlier pages survive only where the box was cleared.
        QCOMPARE(holds(pageLinks, server.GetURL("/stored0.html")), !bRestart);
        QCOMPARE(elsewhere, std::vector<std::string>{"http://elsewhere.test/far.html"});
        QCOMPARE(pictures, std::vector<std::string>{server.GetURL("/dir/pic.gif")});
        QCOMPARE(picturePages, std::vector<std::string>{strPage});
    }

    void goToURLAfterTheCrawlEndedIsFetchedWithinASecond_data() {
        QTest::addColumn<bool>("bSwitchOffFirst");
        QTest::addColumn<QString>("strPath");
        QTest::addColumn<bool>("bRestart");
        QTest::newRow("while active") << false << "/next.html" << true;
        QTest::newRow("while off, then Esc") << true << "/next.html" << true;
        // The store refuses a page it has visited, and still the page is fetched.
        QTest::newRow("visited page, box cleared") << false << "/gone.html" << false;
    }

    // The start page fails, so the crawl thread has ended; the collage runs on with nothing to crawl.
    void goToURLAfterTheCrawlEndedIsFetchedWithinASecond() {
        QFETCH(bool, bSwitchOffFirst);
        QFETCH(QString, strPath);
        QFETCH(bool, bRestart);
        const CLoopbackProxyBypass proxyBypass;
        CTestHttpServer server;
        server.SetPage("/next.html", "nothing to follow\n");
        auto pView = MakeView(server.GetURL("/gone.html"));
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        QVERIFY(server.WaitForRequests(1, std::chrono::seconds(10)));
        QVERIFY(WaitForWorkers());
        // The failed page isn't put back for another try, so a later request for the same address
        // has to come from the dialog.
        QCOMPARE(pView->GetCrawler().GetUnvisitedCount(), 0);
        if (bSwitchOffFirst) {
            QTest::keyClick(pView.get(), Qt::Key_Escape);
            QVERIFY(!pView->IsCollageActive());
        }

        const std::string strNext = server.GetURL(strPath.toStdString());
        WhenModal(qApp, [&strNext, bRestart](QWidget* pModal) {
            auto* pEdit = pModal->findChild<QLineEdit*>();
            QVERIFY(pEdit != nullptr);
            pEdit->setText(QString::fromStdString(strNext));
            auto* pRestart = pModal->findChild<QCheckBox*>();
            QVERIFY(pRestart != nullptr);
            pRestart->setChecked(bRestart);
            static_cast<QDialog*>(pModal)->accept();
        });
        pView->OnGoToURL();
        if (bSwitchOffFirst) {
            // The one request is that for the start page: going to a URL while off sends nothing
            // until Escape switches the collage on.
            QCOMPARE(server.GetRequestCount(), std::size_t{1});
            QTest::keyClick(pView.get(), Qt::Key_Escape);
            QVERIFY(pView->IsCollageActive());
        }
        QVERIFY(server.WaitForRequests(2, std::chrono::seconds(1)));
        // In the last row both requests name /gone.html, so the count of 2 is what shows that the
        // page was fetched again.
        QCOMPARE(server.GetRequests()[1].Target(), strPath.toStdString());
    }

    void timerTicksBehindOpenDialog() {
        auto pView = MakeView();
        // Shortens the pause from 1000 to 10, so that the five ticks awaited behind the dialog
        // come quickly.
        AcceptWithText("10");
        pView->OnSetPause();
        QSignalSpy spy(pView.get(), &CKelvaneView::StatusTextChanged);
        WhenModal(qApp, [&spy](QWidget* pModal) {
            // Polls from inside the dialog's own event loop and, as a child of the dialog, is
            // deleted with it. The dialog is closed only after five signals, so reaching the line
            // after OnServerListing() already shows that ticks ran behind it.
            auto* pPoll = new QTimer(pModal);
            QObject::connect(pPoll, &QTimer::timeout, pModal, [&spy, pModal] {
                if (spy.count() >= 5) {
                    static_cast<QDialog*>(pModal)->reject();
                }
            });
            pPoll->start(10);
        });
        pView->OnServerListing();
        QVERIFY(spy.count() >= 5);
    }

    void closingWithNoWorkerIsImmediate() {
        auto pView = MakeView();
        QVERIFY(WaitForWorkers());
        // A steady clock isn't moved by changes to the system time, so the measured span is real.
        const auto start = std::chrono::steady_clock::now();
        pView->OnDestroy();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        QVERIFY(!g_bRunning.load());
        QVERIFY(!pView->IsTimerRunning());
        QVERIFY(elapsed < std::chrono::seconds(5));
        // A second call, and the destructor's, do nothing more.
        pView->OnDestroy();
        pView.reset();
        // Once the view is gone, neither global may still point at it or at its drawing surface,
        // since other code reaches them through these.
        QCOMPARE(g_pView.load(), nullptr);
        QCOMPARE(g_pSharedDC.load(), nullptr);
    }

    void destructorDeletesPictureNeverPlaced() {
        auto pView = MakeView();
        // Switched off first, so that no tick takes the picture out of the slot before the view is
        // destroyed.
        pView->OnCollageActive();
        QVERIFY(g_pFinishedImage.Put(MakePicture(10, 10, kBlue)) == nullptr);
        pView.reset();
        QVERIFY(g_pFinishedImage.IsEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(KelvaneViewWidgetTest)
#include "KelvaneViewWidgetTest.moc"
