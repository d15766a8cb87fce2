// A picture's own menu and tooltip, and blocking a server from it.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <string>

#include "BlockedHosts.h"
#include "ImageThread.h"
#include "KelvaneView.h"
#include "PictureMenu.h"
#include "SharedGlobals.h"
#include "WaitForWorkers.h"
#include "WhenModal.h"

namespace {

// The colours are fully opaque so that they compare equal to pixels read from a frame in
// Format_RGB32, whose alpha reads as 0xff. White is what the view shows where no picture lies.
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kWhite = 0xffffffff;

// Builds a one-colour picture in memory, so no test has to decode or fetch one. The addresses are
// plain labels here; either may be empty, and an empty page address stands for a picture without a
// page.
std::unique_ptr<CCollageImage> MakePicture(int nWidth, int nHeight, QRgb color, std::string strImageURL,
                                           std::string strPageURL) {
    auto pImage = std::make_unique<CCollageImage>();
    pImage->w = static_cast<std::uint32_t>(nWidth);
    pImage->h = static_cast<std::uint32_t>(nHeight);
    pImage->Create(pImage->w, pImage->h);
    // Writes width times height pixels in one run, which relies on rows following each other
    // without padding and on Create having been called first. The cast makes the product a
    // std::size_t before it can overflow an int.
    std::fill_n(pImage->Bits(), std::size_t(nWidth) * nHeight, color);
    pImage->imageURL = std::move(strImageURL);
    pImage->pageURL = std::move(strPageURL);
    return pImage;
}

// Hands a finished picture to the view as the loader does, and lets one tick place it.
void Deliver(CKelvaneView& view, std::unique_ptr<CCollageImage> pImage) {
    // A failed check leaves this helper only: the calling test is marked failed but carries on,
    // with one picture fewer than it expects.
    QVERIFY(g_pFinishedImage.Put(std::move(pImage)) == nullptr);
    // The tick is called directly, so the picture is placed before Deliver returns and no event
    // loop or real timer is involved.
    view.OnTimer(CKelvaneView::kCollageTimerID);
}

// Matches the whole text exactly and returns the first hit. Callers trigger the result without
// testing it, so the text must be that of an item the menu really has.
QAction* FindAction(const QMenu& menu, const QString& strText) {
    const QList<QAction*> actions = menu.actions();
    for (QAction* pAction : actions)
        if (pAction->text() == strText)
            return pAction;
    return nullptr;
}

// Writes a separator as a dash, so one list comparison checks the wording, the order and the
// grouping of the menu.
QStringList ItemTexts(const QMenu& menu) {
    QStringList texts;
    const QList<QAction*> actions = menu.actions();
    for (QAction* pAction : actions)
        texts.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return texts;
}

// Sends the help event itself instead of moving the mouse and waiting for the hover delay. An
// empty string means that no tip came up.
QString ShownToolTip(QWidget& widget, const QPoint& point) {
    // A tip goes after a short delay.
    QToolTip::hideText();
    // Without this wait a tip left from an earlier call would be read as the answer to this one.
    // The text returned on a timeout matches no expected tip, so the comparison fails and shows
    // the reason.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(an earlier tip stayed)");
    QHelpEvent help(QEvent::ToolTip, point, widget.mapToGlobal(point));
    QApplication::sendEvent(&widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Stands in for the browser. QDesktopServices calls a handler through a slot found by name, which
// is why this must be a QObject with a slot taking a QUrl.
class CUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

} // namespace

// The tests share one process and therefore the finished-picture slot, the environment and the
// blocked-hosts file. Each builds its own view, and cleanup resets the shared parts before the
// next test or data row.
class PictureMenuWidgetTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the configuration path stays valid over all tests; the
    // folder is deleted with it.
    QTemporaryDir m_config;

    QString BlockedHostsFile() const { return m_config.filePath(QStringLiteral("Kelvane/blocked-hosts")); }

    // No start page and no seed picture: only the test moves the collage, which is switched off.
    std::unique_ptr<CKelvaneView> MakeView(const std::string& strSeed = {}) {
        auto pView = std::make_unique<CKelvaneView>(std::string(), strSeed);
        // Sized before any picture is delivered. A 40 by 20 picture in the centre then covers
        // roughly x 80 to 119 and y 90 to 109, so (100, 100) hits it while (5, 5) and (2, 2) miss.
        pView->resize(200, 200);
        pView->OnCollageActive();
        return pView;
    }

    // Three pictures: red on a.example in the centre, blue on www.b.example and on b.example
    // laid against it.
    std::unique_ptr<CKelvaneView> MakeThreePictures() {
        auto pView = MakeView();
        Deliver(*pView, MakePicture(40, 20, kRed, "http://a.example/red.gif", "http://a.example/page.html"));
        Deliver(*pView,
                MakePicture(30, 30, kBlue, "http://www.b.example/blue.gif", "http://a.example/page.html"));
        // The port shows that servers are matched by host alone, and the empty page address gives
        // one picture that has no page.
        Deliver(*pView, MakePicture(30, 30, kBlue, "http://b.example:8080/blue.jpg", ""));
        return pView;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_config.isValid());
        // The user's own configuration is never read or written here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // Proves that the program looks inside the temporary folder before any test writes there.
        // If this fails, Qt Test runs none of the test functions.
        QCOMPARE(CKelvaneView::BlockedHostsPath(), BlockedHostsFile().toStdString());
    }

    void cleanup() {
        // The workers must end before the slot is emptied, or one still running could fill it
        // again and its picture would turn up in the next test.
        QVERIFY(WaitForWorkers());
        g_pFinishedImage.Take();
        // A view reads this file when it is built, so a host left in it would be blocked in later
        // tests too.
        QFile::remove(BlockedHostsFile());
    }

    // The seven flags follow the menu from top to bottom, with false for the two separators.
    // Without a page address just the first and fourth change, Open Page and Copy Page Address.
    void menuOffersThePictureItems_data() {
        QTest::addColumn<std::string>("pageURL");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("with page") << std::string("http://a.example/page.html")
                                   << QList<bool>{true, true, false, true, true, false, true};
        QTest::newRow("without page")
            << std::string() << QList<bool>{false, true, false, false, true, false, true};
    }

    void menuOffersThePictureItems() {
        QFETCH(std::string, pageURL);
        QFETCH(QList<bool>, enabled);
        auto pView = MakeView();
        Deliver(*pView, MakePicture(40, 20, kRed, "http://a.example/red.gif", pageURL));
        // Away from the pictures there is no menu at all, rather than one with its items disabled.
        QVERIFY(pView->MakePictureMenu(5, 5) == nullptr);
        const std::unique_ptr<CPictureMenu> pMenu = pView->MakePictureMenu(100, 100);
        QVERIFY(pMenu != nullptr);
        QCOMPARE(ItemTexts(*pMenu), (QStringList{"Open Page", "Open Picture", "-", "Copy Page Address",
                                                 "Copy Picture Address", "-", "Block This Server"}));
        QList<bool> shown;
        const QList<QAction*> actions = pMenu->actions();
        // A separator is an action with an enabled state of its own, so it is forced to false here
        // to match the expected rows.
        for (QAction* pAction : actions)
            shown.append(!pAction->isSeparator() && pAction->isEnabled());
        QCOMPARE(shown, enabled);
    }

    void openAndCopyUseTheRightAddress() {
        auto pView = MakeThreePictures();
        const std::unique_ptr<CPictureMenu> pMenu = pView->MakePictureMenu(100, 100);
        QVERIFY(pMenu != nullptr);
        CUrlRecorder recorder;
        // While this handler is set, opening an http address calls the recorder and starts no
        // browser.
        QDesktopServices::setUrlHandler("http", &recorder, "Open");
        FindAction(*pMenu, "Open Page")->trigger();
        FindAction(*pMenu, "Open Picture")->trigger();
        // Removed before the comparison, which returns from the test on failure; the handler is
        // thus gone on either path.
        QDesktopServices::unsetUrlHandler("http");
        QCOMPARE(recorder.urls,
                 (QList<QUrl>{QUrl("http://a.example/page.html"), QUrl("http://a.example/red.gif")}));

        // The two addresses differ, so the second check also proves that the later copy replaced
        // the earlier text.
        FindAction(*pMenu, "Copy Page Address")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://a.example/page.html"));
        FindAction(*pMenu, "Copy Picture Address")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://a.example/red.gif"));
    }

    void menuKeepsItsAddressesWhenThePictureGoes() {
        auto pView = MakeThreePictures();
        const std::unique_ptr<CPictureMenu> pMenu = pView->MakePictureMenu(100, 100);
        QVERIFY(pMenu != nullptr);
        // The picture leaves the collage while its menu is open.
        QCOMPARE(pView->BlockServer("a.example"), 1);
        // One picture went, although the first blue one also names a page on a.example: the
        // collage is swept by the picture's own address. With nothing left at this point, the menu
        // can answer only from addresses it holds itself.
        QVERIFY(pView->ImageAt(100, 100) == nullptr);
        FindAction(*pMenu, "Copy Picture Address")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://a.example/red.gif"));
    }

    void rightClickShowsTheMenuOnlyOverAPicture() {
        auto pView = MakeThreePictures();
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        QStringList shownTexts;
        // The timer is set first because the menu runs its own event loop inside sendEvent. It
        // reads the items and closes the menu, which lets sendEvent return; if no menu opened, the
        // list stays empty and the size check fails.
        QTimer::singleShot(50, [&shownTexts] {
            if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shownTexts = ItemTexts(*pMenu);
                pMenu->close();
            }
        });
        QContextMenuEvent onPicture(QContextMenuEvent::Mouse, QPoint(100, 100),
                                    pView->mapToGlobal(QPoint(100, 100)));
        QApplication::sendEvent(pView.get(), &onPicture);
        QCOMPARE(shownTexts.size(), 7);
        QCOMPARE(shownTexts.last(), QStringLiteral("Block This Server"));

        // No timer is set this time, as the handler should return at once. A new event starts out
        // accepted, so a cleared flag shows that the view ignored it.
        QContextMenuEvent onBackground(QContextMenuEvent::Mouse, QPoint(2, 2),
                                       pView->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(pView.get(), &onBackground);
        QVERIFY(!onBackground.isAccepted());
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

    void hoverShowsBothAddressesAndTheSize() {
        auto pView = MakeView();
        pView->resize(400, 300);
        // The addresses contain %3 and %1, which QString::arg would take for place markers if it
        // were applied to text already filled in, and %3A, which decoding would turn into a colon.
        // The tip must show them unchanged.
        Deliver(*pView,
                MakePicture(320, 200, kRed, "http://a.example/%3Abig.jpg", "http://a.example/%1.html"));
        pView->show();
        QVERIFY(QTest::qWaitForWindowExposed(pView.get()));
        const CCollageImage& picture = *pView->GetImages().front();
        const QPoint inside(picture.x + 10, picture.y + 10);
        QCOMPARE(ShownToolTip(*pView, inside),
                 QStringLiteral(
                     "Picture: http://a.example/%3Abig.jpg\nPage: http://a.example/%1.html\n320 x 200"));
        // Five pixels above and left of the corner is still inside the view but off the picture,
        // so no tip may appear.
        QCOMPARE(ShownToolTip(*pView, QPoint(picture.x - 5, picture.y - 5)), QString());
    }

    void blockThisServerTakesItsPicturesOff() {
        auto pView = MakeThreePictures();
        CCrawlSession& crawler = pView->GetCrawler();
        // These entries set up the store before the block: two page addresses below the b.example
        // domain, two pictures, and a host that merely ends in the same letters.
        QVERIFY(crawler.AddUnvisitedURL("http://b.example/next.html"));
        QVERIFY(crawler.AddUnvisitedURL("http://www.b.example/next.html"));
        QVERIFY(crawler.AddImageURL("http://img.b.example/x.gif", "http://a.example/page.html"));
        QVERIFY(crawler.AddImageURL("http://a.example/y.gif", "http://b.example/next.html"));
        QVERIFY(crawler.AddUnvisitedURL("http://notb.example/"));
        // Copied now, because the picture is gone by the time its old place is checked.
        const QRect rectBlue(pView->GetImages()[1]->x, pView->GetImages()[1]->y, 30, 30);

        const std::unique_ptr<CPictureMenu> pMenu =
            pView->MakePictureMenu(rectBlue.x() + 1, rectBlue.y() + 1);
        QVERIFY(pMenu != nullptr);
        QCOMPARE(pMenu->GetHost(), std::string("www.b.example"));
        FindAction(*pMenu, "Block This Server")->trigger();

        // Only the picture of that very server goes; b.example is its parent, not under it.
        QCOMPARE(pView->GetImages().size(), std::size_t{2});
        QCOMPARE(pView->GetImages()[0]->imageURL, std::string("http://a.example/red.gif"));
        QCOMPARE(pView->GetImages()[1]->imageURL, std::string("http://b.example:8080/blue.jpg"));
        // A fresh grab shows that the area was repainted as background, not just that the picture
        // left the list.
        const QImage frame = pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame.pixel(rectBlue.center()), kWhite);
        // Neither address was added before, so the refusal comes from the block and not from a
        // repeat. The parent host still being accepted shows that the block does not reach
        // upwards.
        QVERIFY(!crawler.AddUnvisitedURL("http://www.b.example/other.html"));
        QVERIFY(crawler.AddUnvisitedURL("http://b.example/other.html"));

        QFile file(BlockedHostsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The host is stored at once, one to a line with a closing newline.
        QCOMPARE(file.readAll(), QByteArray("www.b.example\n"));
    }

    void blockingADomainSweepsCollageStoreAndSlot() {
        auto pView = MakeThreePictures();
        CCrawlSession& crawler = pView->GetCrawler();
        QVERIFY(crawler.AddUnvisitedURL("http://b.example/next.html"));
        QVERIFY(crawler.AddImageURL("http://img.b.example/x.gif", "http://a.example/page.html"));
        QVERIFY(crawler.AddImageURL("http://a.example/y.gif", "http://b.example/next.html"));
        // A picture of the server that finished loading just before the block.
        QVERIFY(g_pFinishedImage.Put(MakePicture(10, 10, kRed, "http://b.example/late.gif", "")) == nullptr);

        QCOMPARE(pView->BlockServer("B.Example"), 2);
        QCOMPARE(pView->GetImages().size(), std::size_t{1});
        // This tick would place the late picture if it were still welcome. The slot ends up empty
        // and the collage stays at one, so it was dropped.
        pView->OnTimer(CKelvaneView::kCollageTimerID);
        QCOMPARE(pView->GetImages().size(), std::size_t{1});
        QVERIFY(g_pFinishedImage.IsEmpty());
        std::vector<std::string> hosts;
        for (const CServerEntry& entry : crawler.CopyServers())
            hosts.push_back(entry.m_strHost);
        QCOMPARE(hosts, std::vector<std::string>{"a.example"});
        // The picture left is y.gif: it lies on a.example and stays although its page is on the
        // blocked host, while x.gif on img.b.example goes.
        QCOMPARE(crawler.GetImageCount(), 1);
        QCOMPARE(crawler.GetUnvisitedCount(), 0);
    }

    void blockedServersAreReadAtStart() {
        QVERIFY(CBlockedHosts::AppendToFile(BlockedHostsFile().toStdString(), "seed.example"));
        // The file names seed.example, the seed lies on pics.seed.example: a listed host covers
        // the hosts under it.
        auto pView = MakeView("http://pics.seed.example/seed.gif");
        QCOMPARE(pView->GetCrawler().GetImageCount(), 0);
        QVERIFY(pView->GetCrawler().IsBlockedURL("http://seed.example/"));
        QFile::remove(BlockedHostsFile());
        pView.reset();
        pView = MakeView("http://pics.seed.example/seed.gif");
        // The same seed is stored once the file is gone, so the zero above came from the list and
        // not from a seed that is never stored.
        QCOMPARE(pView->GetCrawler().GetImageCount(), 1);
    }

    void pageOnABlockedServerIsTold_data() {
        QTest::addColumn<bool>("bGoToURL");
        QTest::newRow("start page") << false;
        QTest::newRow("Go To URL") << true;
    }

    void pageOnABlockedServerIsTold() {
        // Nothing is fetched from it, and the activity pane says so rather than nothing.
        QFETCH(bool, bGoToURL);
        // Written before the view is built, since the list is read at that time.
        QVERIFY(CBlockedHosts::AppendToFile(BlockedHostsFile().toStdString(), "blocked.example"));
        const std::string strPage = "http://www.blocked.example/index.html";
        auto pView = std::make_unique<CKelvaneView>(bGoToURL ? std::string() : strPage, std::string());
        if (bGoToURL) {
            pView->OnCollageActive();
            // Registered before OnGoToURL, which does not return until its dialog is closed.
            WhenModal(pView.get(), [&strPage](QWidget* pModal) {
                auto* pEdit = pModal->findChild<QLineEdit*>();
                QVERIFY(pEdit != nullptr);
                pEdit->setText(QString::fromStdString(strPage));
                static_cast<QDialog*>(pModal)->accept();
            });
            pView->OnGoToURL();
        }
        QCOMPARE(pView->GetCrawler().GetUnvisitedCount(), 0);
        // The address comes first and then the reason, and both ways in give the same text.
        QCOMPARE(pView->GetCrawler().GetActivity().GetLastFailure(), strPage + ": on a blocked server");
        QVERIFY(pView->GetActivityText().endsWith(QString::fromStdString(": on a blocked server")));
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc file is included because
// the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(PictureMenuWidgetTest)
#include "PictureMenuWidgetTest.moc"
