/*
 * Drives a main frame against a loopback server and reads its status bar, pane 0 at the left and
 * pane 1 at the right. The crawling tests set their routes before they make the frame, then follow
 * the crawl by the server's request count and by polling the pane text. The layout tests crawl no
 * page: they put a long failure straight into the crawler's activity record, call the view's timer
 * by hand and measure the labels.
 */
#include "KelvaneView.h"
#include "LoopbackProxyBypass.h"
#include "MainFrame.h"
#include "Resource.h"
#include "ShellTestSupport.h"
#include "TestHttpServer.h"
#include "WaitForWorkers.h"
#include "WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

// The smallest GIF: a 1 x 1 screen, two colours, one pixel of index 0.
const std::string kGif1x1("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                          "\x12\x34\x56\xff\xff\xff"
                          "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                          "\x02\x02\x44\x01\x00\x3b",
                          35);

const QString kPaused = QString::fromLatin1(CKelvaneView::kPausedText);
const QString kCrawlEnded = QString::fromLatin1(CKelvaneView::kCrawlEndedText);

} // namespace

// Both panes of the status bar as the user sees them: what is going on at the left, and at the
// right what the workers achieved and why nothing arrives.
class StatusPanesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void EscShowsPausedUntilSwitchedOnAgain();
    void EndedCrawlIsToldUntilGoToURL();
    void ActivityPaneCountsPagesPicturesAndTheLastFailure();
    void LongFailureKeepsTheWindowWidth();
    void PromptAndCountsShowWholeBesideALongFailure();

private:
    void MakeFrame(const std::string& strStartPage, const std::string& strSeedImage = {});
    QLabel* ActivityPane() const;

    std::unique_ptr<CLoopbackProxyBypass> m_pProxyBypass;
    std::unique_ptr<CTestProfile> m_pProfile;
    std::unique_ptr<CTestHttpServer> m_pServer;
    std::unique_ptr<CMainFrame> m_pFrame;
};

void StatusPanesTest::init() {
    m_pProxyBypass = std::make_unique<CLoopbackProxyBypass>();
    m_pProfile = std::make_unique<CTestProfile>();
    m_pServer = std::make_unique<CTestHttpServer>();
}

// The frame goes first, while the server and the profile it uses still exist; the others follow in
// the reverse order of init().
void StatusPanesTest::cleanup() {
    m_pFrame.reset();
    m_pServer.reset();
    m_pProfile.reset();
    m_pProxyBypass.reset();
}

void StatusPanesTest::MakeFrame(const std::string& strStartPage, const std::string& strSeedImage) {
    m_pFrame = std::make_unique<CMainFrame>(strStartPage, strSeedImage);
    QVERIFY(ShowAndActivate(*m_pFrame));
}

QLabel* StatusPanesTest::ActivityPane() const {
    // Found by object name, so the label must keep the name ActivityPane; without it the result is
    // null.
    return m_pFrame->m_wndStatusBar->findChild<QLabel*>(QStringLiteral("ActivityPane"));
}

void StatusPanesTest::EscShowsPausedUntilSwitchedOnAgain() {
    // A start page that never answers keeps the crawl going.
    m_pServer->SetRoute("/start.html", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
    // Held as well, so that the pane goes on naming this page long enough to be read.
    m_pServer->SetRoute("/next.html", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
    MakeFrame(m_pServer->GetURL("/start.html"));
    // The start page's request has arrived, so Esc meets a fetch that is under way.
    QVERIFY(m_pServer->WaitForRequests(1, 10s));

    QTest::keyClick(m_pFrame.get(), Qt::Key_Escape);
    QVERIFY(!m_pFrame->GetView()->IsCollageActive());
    QCOMPARE(m_pFrame->GetPaneText(0), kPaused);
    // No tick comes while off to write over it; the held fetch is given up.
    QVERIFY(!m_pFrame->GetView()->IsTimerRunning());
    // The held fetch would not end by itself, so workers that finish show that switching off ended
    // it. The text is read again afterwards because their end must not replace it with the one for
    // an ended crawl.
    QVERIFY(WaitForWorkers());
    QCOMPARE(m_pFrame->GetPaneText(0), kPaused);

    // The crawl needs a page to go on with: this one is queued while the collage is off, before
    // the second Esc.
    QVERIFY(m_pFrame->GetView()->GetCrawler().AddUnvisitedURL(m_pServer->GetURL("/next.html")));
    QTest::keyClick(m_pFrame.get(), Qt::Key_Escape);
    QVERIFY(m_pFrame->GetView()->IsCollageActive());
    // The count runs from the server's start: one request for /start.html and one for /next.html.
    QVERIFY(m_pServer->WaitForRequests(2, 10s));
    QTRY_COMPARE_WITH_TIMEOUT(m_pFrame->GetPaneText(0),
                              QString::fromStdString("Crawling: " + m_pServer->GetURL("/next.html")), 5000);
}

void StatusPanesTest::EndedCrawlIsToldUntilGoToURL() {
    m_pServer->SetPage("/only.html", "<P>Nothing to follow.</P>\n");
    m_pServer->SetRoute("/next.html", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
    MakeFrame(m_pServer->GetURL("/only.html"));
    QTRY_COMPARE_WITH_TIMEOUT(m_pFrame->GetPaneText(0), kCrawlEnded, 5000);

    const QString strNext = QString::fromStdString(m_pServer->GetURL("/next.html"));
    // The answer is arranged before the command is triggered, because a modal dialog holds up the
    // code that opened it until it is closed.
    WhenModal(qApp, [strNext](QWidget* pModal) {
        auto* pEdit = pModal->findChild<QLineEdit*>();
        QVERIFY(pEdit != nullptr);
        pEdit->setText(strNext);
        static_cast<QDialog*>(pModal)->accept();
    });
    m_pFrame->CommandAction(Resource::ID_COLLAGE_GOTOURL)->trigger();
    // The first request was for /only.html; the second proves that the ended crawl runs again with
    // the URL typed in.
    QVERIFY(m_pServer->WaitForRequests(2, 10s));
    QTRY_COMPARE_WITH_TIMEOUT(m_pFrame->GetPaneText(0), QStringLiteral("Crawling: ") + strNext, 5000);
}

void StatusPanesTest::ActivityPaneCountsPagesPicturesAndTheLastFailure() {
    // Three pages that answer, one that does not, and one picture shown again and again.
    m_pServer->SetPage("/index.html", "<A HREF=\"a.html\">a</A>\n"
                                      "<A HREF=\"b.html\">b</A>\n"
                                      "<A HREF=\"missing.html\">missing</A>\n"
                                      "<IMG SRC=\"dot.gif\">\n");
    m_pServer->SetPage("/a.html", "<P>Nothing to follow.</P>\n");
    m_pServer->SetPage("/b.html", "<P>Nothing to follow.</P>\n");
    m_pServer->SetRoute("/missing.html", CTestRoute::Status(404, "Not here\n"));
    m_pServer->SetPage("/dot.gif", kGif1x1);
    MakeFrame(m_pServer->GetURL("/index.html"));

    const QString strFailure = QString::fromStdString(m_pServer->GetURL("/missing.html") + " answered 404");
    // The index, a and b make 3 pages; the 404 answer counts as a failure and not as a page. The
    // number of pictures depends on how often the one picture has been shown by now, so any number
    // from 1 up will do. The URL is escaped because its dots would match any character.
    const QRegularExpression expected(
        QStringLiteral("^3 pages \u00b7 [1-9][0-9]* pictures? \u00b7 last failure: ") +
        QRegularExpression::escape(strFailure) + QStringLiteral("$"));
    QTRY_VERIFY2_WITH_TIMEOUT(expected.match(m_pFrame->GetPaneText(1)).hasMatch(),
                              qPrintable(m_pFrame->GetPaneText(1)), 10000);
    QCOMPARE(ActivityPane()->toolTip(), m_pFrame->GetPaneText(1));
    QCOMPARE(m_pFrame->GetPaneText(1), m_pFrame->GetView()->GetActivityText());
}

void StatusPanesTest::LongFailureKeepsTheWindowWidth() {
    MakeFrame(std::string());
    CKelvaneView* pView = m_pFrame->GetView();
    pView->OnCollageActive();
    // Measured before the failure is noted, so that any growth caused by the text shows in the
    // comparison below.
    const QSize sizeBefore = m_pFrame->frameGeometry().size();
    // The URL has 23 + 600 = 623 characters. A plain label asks for room for its whole text, which
    // would widen the window.
    const std::string strURL = "http://www.example.com/" + std::string(600, 'a');
    pView->GetCrawler().GetActivity().NoteFailure(strURL + ": not a picture");
    // Called directly, so that the pane takes up the failure without waiting for a tick.
    pView->OnTimer(CKelvaneView::kCollageTimerID);
    // A changed layout takes effect through posted events; they have to run before sizes are
    // compared.
    QCoreApplication::processEvents();
    QTest::qWait(50);

    // The frame hands out the whole text, while the label further down holds the shortened one.
    const QString strText = m_pFrame->GetPaneText(1);
    QVERIFY(strText.endsWith(QString::fromStdString(strURL) + QStringLiteral(": not a picture")));
    QCOMPARE(m_pFrame->frameGeometry().size(), sizeBefore);
    // The size alone could stay the same while the minimum had grown, and the user could then no
    // longer make the window as narrow as before.
    QVERIFY(m_pFrame->minimumWidth() <= sizeBefore.width());
    QLabel* pPane = ActivityPane();
    // QRect::right() is the last column inside, left + width - 1: a pane from 300 that is 200 wide
    // gives 499, which still fits a frame of 500.
    QVERIFY(pPane->geometry().right() < m_pFrame->width());
    // Elided in the middle: the counts and the failure's end show, the whole text is the tooltip.
    const QString strShown = pPane->text();
    QVERIFY2(strShown.size() < strText.size(), qPrintable(strShown));
    QVERIFY(strShown.startsWith(QStringLiteral("0 pages")));
    QVERIFY(strShown.endsWith(QStringLiteral(": not a picture")));
    QVERIFY(strShown.contains(QChar(0x2026)));
    // A text wider than this would be cut off by the label's edge, and its end would be lost
    // without an ellipsis.
    QVERIFY(pPane->fontMetrics().horizontalAdvance(strShown) <= pPane->contentsRect().width());
    QCOMPARE(pPane->toolTip(), strText);
}

void StatusPanesTest::PromptAndCountsShowWholeBesideALongFailure() {
    MakeFrame(std::string());
    CKelvaneView* pView = m_pFrame->GetView();
    pView->OnCollageActive();
    pView->GetCrawler().GetActivity().NoteFailure("http://www.example.com/" + std::string(200, 'a') +
                                                  ": not a picture");
    // The long failure is in its pane before the prompt comes, so the two compete for the width.
    pView->OnTimer(CKelvaneView::kCollageTimerID);

    // A highlighted item of the first window's size tells its whole prompt.
    QAction* pModern = m_pFrame->CommandAction(Resource::ID_COLLAGE_MODERNWEB);
    auto* pMenu = qobject_cast<QMenu*>(pModern->parent());
    QVERIFY(pMenu != nullptr);
    // Emitting the signal stands in for the mouse, so the menu need not be open.
    emit pMenu->hovered(pModern);
    QCoreApplication::processEvents();
    QTest::qWait(50);

    QLabel* pActivity = ActivityPane();
    QLabel* pPane = nullptr;
    // The left label is found as the one that is not the activity pane. With a third label in the
    // bar the last one found would be taken.
    for (QLabel* pLabel : m_pFrame->m_wndStatusBar->findChildren<QLabel*>()) {
        if (pLabel != pActivity)
            pPane = pLabel;
    }
    QVERIFY(pPane != nullptr);
    const QString strPrompt = m_pFrame->GetPaneText(0);
    QVERIFY(strPrompt.startsWith(QStringLiteral("Crawl HTTPS pages too")));
    QCOMPARE(pPane->text(), strPrompt);
    // The counts stay whole; what is left of the failure is elided.
    const QString strCounts = QStringLiteral("0 pages \u00b7 0 pictures");
    // The l is the first letter of "last failure": the shortening may begin only after it, behind
    // both counts.
    QVERIFY2(pActivity->text().startsWith(strCounts + QStringLiteral(" \u00b7 l")),
             qPrintable(pActivity->text()));
    QVERIFY(pActivity->text().contains(QChar(0x2026)));
    QVERIFY(pActivity->fontMetrics().horizontalAdvance(pActivity->text()) <=
            pActivity->contentsRect().width());
    // right() is the last column of the left pane, so the panes may touch, as with 299 and 300,
    // but not overlap.
    QVERIFY(pPane->geometry().right() < pActivity->geometry().left());
    // Neither the long failure nor the whole prompt may have widened the window.
    QCOMPARE(m_pFrame->frameGeometry().width(), CMainFrame::kInitialWidth);
}

QTEST_MAIN(StatusPanesTest)
#include "StatusPanesTest.moc"
