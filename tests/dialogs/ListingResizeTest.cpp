// The listings grow with their dialog, tell a cut-short address as a tooltip, and Server
// Listing blocks the selected server.
#include "CrawlSession.h"
#include "CurrentImagesDlg.h"
#include "ServerListingDlg.h"
#include "ThreadSanitizerBuild.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QListWidget>
#include <QPushButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// The tip shown for the point of the view's viewport, or empty.
QString ShownToolTip(QAbstractItemView* pView, const QPoint& point) {
    // The tooltip is shared by the whole application and may linger after hideText(). Unless the
    // old one is gone, isVisible() below would answer for it.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(an earlier tip stayed)");
    QWidget* pViewport = pView->viewport();
    // Sending the help event directly skips the wait of a real hover. It carries both positions,
    // one local to the viewport and one on the screen, where the tip is placed.
    QHelpEvent help(QEvent::ToolTip, point, pViewport->mapToGlobal(point));
    QApplication::sendEvent(pViewport, &help);
    // sendEvent() returns after the event has been handled, so the tip can be read straight away.
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// At 20 + 300 + 8 = 328 characters it is far too wide for either dialog at its designed size.
// Being at namespace scope, it can be used by the lambda in MakeListing without a capture.
const std::string kLongURL = "http://long.example/" + std::string(300, 'x') + "/end.gif";

// The store is used only for the server listing, which keeps a plain pointer to it. Callers
// therefore declare the store before the dialog, so that the dialog is destroyed first.
std::unique_ptr<QDialog> MakeListing(bool bServerListing, CCrawlSession& crawler) {
    if (bServerListing) {
        auto pDlg = std::make_unique<CServerListingDlg>();
        pDlg->m_pCrawler = &crawler;
        return pDlg;
    }
    auto pDlg = std::make_unique<CCurrentImagesDlg>();
    pDlg->m_fnImageURLs = [] { return std::vector<std::string>{"http://a.example/1.gif", kLongURL}; };
    return pDlg;
}

// Searching by the common base class finds the list of one dialog and the tree of the other, so
// the tests need not know which they have.
QAbstractItemView* ListOf(QDialog& dlg) {
    return dlg.findChild<QAbstractItemView*>();
}

} // namespace

// The first two tests run once for each dialog through MakeListing and ListOf; the blocking tests
// deal with the server listing alone.
class ListingResizeTest : public QObject {
    Q_OBJECT

private slots:
    void listGrowsWithTheDialog_data();
    void listGrowsWithTheDialog();
    void cutShortAddressShowsWhole_data();
    void cutShortAddressShowsWhole();
    void blockServerBlocksTheSelectedBranch();
    void blockServerIsGreyWithoutSelectionOrHandler();
    void blockServerTakesAClickForEachServer();
};

void ListingResizeTest::listGrowsWithTheDialog_data() {
    QTest::addColumn<bool>("serverListing");
    QTest::addColumn<QStringList>("rightColumn"); // controls that keep to the right edge
    QTest::newRow("Current Images") << false << QStringList{"buttonOK", "buttonCancel", "radioCurrent"};
    QTest::newRow("Server Listing") << true << QStringList{"buttonOK", "buttonCancel", "buttonBlock"};
}

void ListingResizeTest::listGrowsWithTheDialog() {
    QFETCH(bool, serverListing);
    QFETCH(QStringList, rightColumn);
    CCrawlSession crawler;
    const std::unique_ptr<QDialog> pDlg = MakeListing(serverListing, crawler);
    pDlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(pDlg.get()));
    // Read once the window is exposed. The opening size is the reference for everything below, and
    // must also be the minimum.
    const QSize designed = pDlg->size();
    QCOMPARE(pDlg->minimumSize(), designed);
    QVERIFY(pDlg->maximumSize().width() > designed.width());
    QAbstractItemView* pList = ListOf(*pDlg);
    const QRect rectList = pList->geometry();
    std::vector<QRect> rectsRight;
    // Recorded before resizing, in the order of rightColumn, so that the same index serves both in
    // the loop below.
    for (const QString& strName : rightColumn)
        rectsRight.push_back(pDlg->findChild<QWidget*>(strName)->geometry());

    pDlg->resize(designed + QSize(150, 80));
    // The list keeps its top left corner and takes up all the extra width and height.
    QCOMPARE(pList->geometry(), QRect(rectList.topLeft(), rectList.size() + QSize(150, 80)));
    // The right-hand controls move by the extra width only: their size and height on the dialog
    // stay as they were.
    for (int i = 0; i < rightColumn.size(); ++i)
        QCOMPARE(pDlg->findChild<QWidget*>(rightColumn[i])->geometry(), rectsRight[i].translated(150, 0));

    // Never below the designed size, and back to the designed layout.
    pDlg->resize(designed - QSize(100, 50));
    // The request is 100 by 50 too small, and the minimum size stops it at the designed size.
    QCOMPARE(pDlg->size(), designed);
    QCOMPARE(pList->geometry(), rectList);
}

void ListingResizeTest::cutShortAddressShowsWhole_data() {
    QTest::addColumn<bool>("serverListing");
    QTest::newRow("Current Images") << false;
    QTest::newRow("Server Listing") << true;
}

void ListingResizeTest::cutShortAddressShowsWhole() {
#ifdef KELVANE_TSAN
    // Showing a tip starts Qt's pooled threads, which end through synchronisation of Qt's own
    // that the sanitizer cannot see.
    QSKIP("Qt's pooled threads are not instrumented for the thread sanitizer");
#endif
    QFETCH(bool, serverListing);
    CCrawlSession crawler;
    // Both addresses go to the host long.example, the short one as a page and the long one as a
    // picture, so one tree offers both cases.
    QVERIFY(crawler.AddUnvisitedURL("http://long.example/a.html"));
    QVERIFY(crawler.AddImageURL(kLongURL, "http://long.example/a.html"));
    const std::unique_ptr<QDialog> pDlg = MakeListing(serverListing, crawler);
    pDlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(pDlg.get()));
    QAbstractItemView* pList = ListOf(*pDlg);
    // The cast gives null for the list of Current Images, which has nothing to expand.
    if (auto* pTree = qobject_cast<QTreeWidget*>(pList))
        pTree->expandAll();
    // Lays the items out now, so that the rectangles read below are up to date.
    pList->doItemsLayout();

    const QString strLong = QString::fromStdString(kLongURL);
    const QString strShort = serverListing ? QStringLiteral("http://long.example/a.html")
                                           : QStringLiteral("http://a.example/1.gif");
    // The search begins at the first top-level item, goes down through the children and stops at
    // one hit. That lets the same call serve the flat list and the tree.
    const QModelIndexList longItems = pList->model()->match(
        pList->model()->index(0, 0), Qt::DisplayRole, strLong, 1, Qt::MatchExactly | Qt::MatchRecursive);
    const QModelIndexList shortItems = pList->model()->match(
        pList->model()->index(0, 0), Qt::DisplayRole, strShort, 1, Qt::MatchExactly | Qt::MatchRecursive);
    // Checked before front() is called, which needs a list that is not empty.
    QCOMPARE(longItems.size(), 1);
    QCOMPARE(shortItems.size(), 1);
    const QRect rectLong = pList->visualRect(longItems.front());
    // The point is five pixels inside the item's left edge, because the centre of such a wide item
    // could lie outside the viewport.
    QCOMPARE(ShownToolTip(pList, QPoint(rectLong.left() + 5, rectLong.center().y())), strLong);
    const QRect rectShort = pList->visualRect(shortItems.front());
    QCOMPARE(ShownToolTip(pList, QPoint(rectShort.left() + 5, rectShort.center().y())), QString());
}

void ListingResizeTest::blockServerBlocksTheSelectedBranch() {
    CCrawlSession crawler;
    // The port and the www prefix matter: blocking a.example must take this branch along as well.
    QVERIFY(crawler.AddUnvisitedURL("http://www.a.example:8080/page.html"));
    QVERIFY(crawler.AddUnvisitedURL("http://a.example/page.html"));
    QVERIFY(crawler.AddUnvisitedURL("http://b.example/page.html"));
    std::vector<std::string> blocked;
    CServerListingDlg dlg;
    dlg.m_pCrawler = &crawler;
    // The handler only notes the host and leaves the store alone, so the branches that vanish
    // below are removed by the dialog itself.
    dlg.m_fnBlockServer = [&blocked](const std::string& strHost) { blocked.push_back(strHost); };
    dlg.show();
    auto* pTree = dlg.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
    auto* pBlock = dlg.findChild<QPushButton*>(QStringLiteral("buttonBlock"));
    QCOMPARE(pBlock->text(), QStringLiteral("Block Server"));
    QCOMPARE(pTree->topLevelItemCount(), 3);

    // A URL of a branch stands for its host; the branches of the host's sub-domains go too.
    const QList<QTreeWidgetItem*> found =
        pTree->findItems(QStringLiteral("http://a.example/page.html"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    pTree->setCurrentItem(found.front());
    QVERIFY(pBlock->isEnabled());
    QTest::mouseClick(pBlock, Qt::LeftButton);
    // The selected item is a page two levels below its host, yet the handler gets the bare host
    // name, and gets it once although two branches go.
    QCOMPARE(blocked, std::vector<std::string>{"a.example"});
    QCOMPARE(pTree->topLevelItemCount(), 1);
    QCOMPARE(pTree->topLevelItem(0)->text(0), QStringLiteral("b.example"));
    QVERIFY(dlg.isVisible());
}

void ListingResizeTest::blockServerIsGreyWithoutSelectionOrHandler() {
    CCrawlSession crawler;
    QVERIFY(crawler.AddUnvisitedURL("http://b.example/page.html"));
    CServerListingDlg dlg;
    dlg.m_pCrawler = &crawler;
    // An empty handler is enough here, as the button depends on whether one is set.
    dlg.m_fnBlockServer = [](const std::string&) {};
    dlg.show();
    auto* pTree = dlg.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
    auto* pBlock = dlg.findChild<QPushButton*>(QStringLiteral("buttonBlock"));
    // Opening the dialog selects nothing, so there is no server to block yet.
    QVERIFY(!pBlock->isEnabled());
    pTree->setCurrentItem(pTree->topLevelItem(0));
    QVERIFY(pBlock->isEnabled());

    CServerListingDlg without;
    without.m_pCrawler = &crawler;
    without.show();
    auto* pOtherTree = without.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
    // Here a branch is selected but no handler is set, so the selection alone must not enable the
    // button.
    pOtherTree->setCurrentItem(pOtherTree->topLevelItem(0));
    QVERIFY(!without.findChild<QPushButton*>(QStringLiteral("buttonBlock"))->isEnabled());
}

void ListingResizeTest::blockServerTakesAClickForEachServer() {
    CCrawlSession crawler;
    QVERIFY(crawler.AddUnvisitedURL("http://a.example/page.html"));
    QVERIFY(crawler.AddUnvisitedURL("http://b.example/page.html"));
    std::vector<std::string> blocked;
    CServerListingDlg dlg;
    dlg.m_pCrawler = &crawler;
    dlg.m_fnBlockServer = [&blocked](const std::string& strHost) { blocked.push_back(strHost); };
    dlg.show();
    // Keyboard focus needs an active window; without it setFocus() below would not take effect
    // yet.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* pTree = dlg.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
    auto* pBlock = dlg.findChild<QPushButton*>(QStringLiteral("buttonBlock"));

    // Return with the button focused is the dialog's OK, not a block.
    pTree->setCurrentItem(pTree->topLevelItem(0));
    pBlock->setFocus();
    QTest::keyClick(pBlock, Qt::Key_Return);
    QVERIFY(blocked.empty());
    // Accepting hides the dialog but does not destroy it, so the same object can be shown again
    // for the second half.
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    // After a block nothing is chosen: the branch that moved up is not blocked by the next key.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    pTree->setCurrentItem(pTree->topLevelItem(0));
    QTest::mouseClick(pBlock, Qt::LeftButton);
    QCOMPARE(blocked, std::vector<std::string>{"a.example"});
    // b.example has moved up to the place of the blocked branch. Were it selected as well, a
    // second press would block it unasked.
    QCOMPARE(pTree->topLevelItemCount(), 1);
    QVERIFY(pTree->selectedItems().isEmpty());
    QVERIFY(!pBlock->isEnabled());
    // A disabled button cannot hold the focus, so the key goes to whichever widget has it now, or
    // to the dialog if none has.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dlg, Qt::Key_Return);
    // Still the one entry: Return accepted the dialog and did not block b.example.
    QCOMPARE(blocked, std::vector<std::string>{"a.example"});
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

// Each of the two test sources has its own main function, so they are built as separate programs.
QTEST_MAIN(ListingResizeTest)
#include "ListingResizeTest.moc"
