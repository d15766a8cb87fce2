// The two listings: the pictures on screen and the crawler's store, and what a
// double-click in them opens.
#include "CrawlSession.h"
#include "CurrentImagesDlg.h"
#include "DialogRecorders.h"
#include "DialogUnits.h"
#include "ServerListingDlg.h"

#include <QDesktopServices>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The events of a real double-click: press, release, double-click, release.
void DoubleClick(QAbstractItemView* pView, const QPoint& point, Qt::MouseButton button = Qt::LeftButton) {
    // Mouse events go to the viewport, because that is the widget where an item view takes its
    // mouse input. The point is in viewport coordinates too, which is what visualItemRect()
    // returns, so the callers need no mapping.
    QWidget* pViewport = pView->viewport();
    QTest::mousePress(pViewport, button, Qt::NoModifier, point);
    QTest::mouseRelease(pViewport, button, Qt::NoModifier, point);
    QTest::mouseDClick(pViewport, button, Qt::NoModifier, point);
    QTest::mouseRelease(pViewport, button, Qt::NoModifier, point);
}

// The list is not scrolled first, so the item must already be in view: a centre outside the
// viewport would hit nothing.
void DoubleClickItem(QListWidget* pList, QListWidgetItem* pItem) {
    DoubleClick(pList, pList->visualItemRect(pItem).center());
}

// The scroll has to come before the rectangle is read, since visualItemRect() is relative to the
// scrolled viewport. With the store of FillStore fully expanded, an item can lie below the visible
// part of the tree.
void DoubleClickItem(QTreeWidget* pTree, QTreeWidgetItem* pItem) {
    pTree->scrollToItem(pItem);
    DoubleClick(pTree, pTree->visualItemRect(pItem).center());
}

// Texts come in row order with duplicates kept, so a comparison with this list checks order and
// count as well as content.
QStringList ListTexts(const QListWidget* pList) {
    QStringList texts;
    for (int i = 0; i < pList->count(); ++i)
        texts.append(pList->item(i)->text());
    return texts;
}

// Direct children only: for a host these are its group labels, for a group its addresses.
QStringList ChildTexts(const QTreeWidgetItem* pItem) {
    QStringList texts;
    for (int i = 0; i < pItem->childCount(); ++i)
        texts.append(pItem->child(i)->text(0));
    return texts;
}

// fromStdString() reads the bytes as UTF-8, which suits the plain ASCII addresses compared through
// here. The address with a Latin-1 byte in currentImagesDoubleClick is compared with a literal
// instead.
QStringList ToStringList(const std::vector<std::string>& strings) {
    QStringList texts;
    for (const std::string& str : strings)
        texts.append(QString::fromStdString(str));
    return texts;
}

// The search covers the whole tree and is case-sensitive, so "httpd.example" and "Httpd.example"
// are told apart. It works on the items rather than the view, so collapsed branches are searched
// as well. The result is null when nothing matches.
QTreeWidgetItem* FindItem(QTreeWidget* pTree, const QString& text) {
    const QList<QTreeWidgetItem*> found = pTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A store as a short crawl leaves it: the seed page visited, its links unvisited, pictures
// on two hosts, and hosts whose names begin with the prefixes or nearly so.
void FillStore(CCrawlSession& crawler) {
    // A failing check in this helper returns from FillStore alone. The test is marked as failed,
    // but the calling test function goes on with a partly filled store.
    QVERIFY(crawler.AddUnvisitedURL("http://start.example/"));
    QVERIFY(crawler.AddImageURL("http://pics.example/seed.gif", "http://start.example/"));
    // Taken while the seed is the one unvisited address, so the expected result is certain. Taking
    // it moves it to the visited group, where serverListingTree looks for it.
    QCOMPARE(crawler.TakeUnvisitedURL(0), std::string("http://start.example/"));
    // Filed as b before a on purpose: a listing that sorted its addresses would show a.html first,
    // and serverListingTree would notice.
    QVERIFY(crawler.AddUnvisitedURL("http://start.example/b.html"));
    QVERIFY(crawler.AddUnvisitedURL("http://start.example/a.html"));
    QVERIFY(crawler.AddImageURL("http://start.example/logo.jpg", "http://start.example/"));
    // This and the next address differ from the others in the case of the scheme, one wholly in
    // capitals and one in its first letter only. serverListingPrefixRule needs both forms.
    QVERIFY(crawler.AddUnvisitedURL("HTTP://UPPER.EXAMPLE/PAGE.HTML"));
    QVERIFY(crawler.AddUnvisitedURL("Http://mixed.example/page.html"));
    // These two hosts differ only in the case of one letter and have to stay separate entries, as
    // the prefix test looks each of them up by its exact text.
    QVERIFY(crawler.AddUnvisitedURL("http://httpd.example/"));
    QVERIFY(crawler.AddUnvisitedURL("http://Httpd.example/"));
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. Each test builds its own dialogs and
// store, so no test depends on another having run.
class ListingDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void currentImagesInDrawingOrder();
    void currentImagesRefilledByCurrent();
    void currentImagesEmptyWithoutSource();
    void currentImagesDoubleClick();
    void currentImagesLayout();
    void currentImagesScrollBarOnlyWhenNeeded();
    void serverListingTree();
    void serverListingPrefixRule_data();
    void serverListingPrefixRule();
    void serverListingNotRefreshed();
    void serverListingWhileCrawling();
    void serverListingLayout();
    void serverListingLongURLScrollsSideways();
    void onlyLeftDoubleClickOpens_data();
    void onlyLeftDoubleClickOpens();
};

void ListingDialogsTest::currentImagesInDrawingOrder() {
    std::vector<std::string> urls;
    urls.reserve(12);
    // Twelve names are enough to expose sorting: as text, p10 and p11 come before p2, whereas the
    // drawing order puts them last.
    for (int i = 0; i < 12; ++i)
        urls.push_back("http://h.example/p" + std::to_string(i) + ".gif");
    urls[7] = urls[2]; // two pictures from one URL give two equal items
    CCurrentImagesDlg dlg;
    dlg.m_fnImageURLs = [&urls] { return urls; };
    dlg.show();
    auto* pList = dlg.findChild<QListWidget*>(QStringLiteral("listImages"));
    QCOMPARE(ListTexts(pList), ToStringList(urls));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Current Images..."));
    QVERIFY(dlg.findChild<QRadioButton*>(QStringLiteral("radioCurrent"))->isChecked());
    // This asks the dialog for its own focus widget, not the application, so the check holds even
    // when the window has not become active.
    QCOMPARE(dlg.focusWidget(), dlg.findChild<QPushButton*>(QStringLiteral("buttonOK")));
}

void ListingDialogsTest::currentImagesRefilledByCurrent() {
    std::vector<std::string> urls = {"http://a.example/1.gif", "http://b.example/2.jpg"};
    CCurrentImagesDlg dlg;
    // The lambda holds urls by reference and returns a copy. Later edits to urls are therefore
    // seen by the next call, but cannot reach a list that has already been filled.
    dlg.m_fnImageURLs = [&urls] { return urls; };
    dlg.show();
    auto* pList = dlg.findChild<QListWidget*>(QStringLiteral("listImages"));
    auto* pCurrent = dlg.findChild<QRadioButton*>(QStringLiteral("radioCurrent"));
    // The collage changes behind the dialog; the list keeps its copy until "Current".
    urls.erase(urls.begin());
    // After the erase and the two additions the source holds b, c and d, while the list must still
    // show a and b.
    urls.push_back("http://c.example/3.gif");
    urls.push_back("http://d.example/4.jpg");
    QCOMPARE(ListTexts(pList), QStringList({"http://a.example/1.gif", "http://b.example/2.jpg"}));
    // The radio button is checked already, so this click does not change its state. The refill has
    // to answer the click itself; a handler that waited for a toggle would not run.
    QTest::mouseClick(pCurrent, Qt::LeftButton);
    QCOMPARE(ListTexts(pList), ToStringList(urls));
    urls.clear();
    QTest::mouseClick(pCurrent, Qt::LeftButton);
    // An empty source must clear the old rows, not leave them standing.
    QCOMPARE(pList->count(), 0);
    QVERIFY(pCurrent->isChecked());
}

void ListingDialogsTest::currentImagesEmptyWithoutSource() {
    // m_fnImageURLs is left unset here, so both filling on opening and refilling on a click have
    // to cope with having no source.
    CCurrentImagesDlg noImages;
    noImages.show();
    QCOMPARE(noImages.findChild<QListWidget*>(QStringLiteral("listImages"))->count(), 0);
    QTest::mouseClick(noImages.findChild<QRadioButton*>(QStringLiteral("radioCurrent")), Qt::LeftButton);
    QCOMPARE(noImages.findChild<QListWidget*>(QStringLiteral("listImages"))->count(), 0);
}

void ListingDialogsTest::currentImagesDoubleClick() {
    // Takes the place of the browser: the addresses the dialog opens are gathered in m_urls, in
    // order.
    CUrlRecorder opened;
    // The hex escape ends at the full stop, which is no hex digit, so the string holds the single
    // byte E9. That byte on its own is not valid UTF-8, and a plain UTF-8 conversion would lose
    // it.
    std::vector<std::string> urls = {"http://a.example/1.gif", "http://b.example/caf\xE9.jpg",
                                     "https://c.example/3.gif", "http://d.example/a b{|}^\\\".gif"};
    CCurrentImagesDlg dlg;
    dlg.m_fnImageURLs = [&urls] { return urls; };
    dlg.show();
    auto* pList = dlg.findChild<QListWidget*>(QStringLiteral("listImages"));
    // Below the last item, with nothing selected: nothing opens.
    DoubleClick(pList, QPoint(10, pList->viewport()->height() - 5));
    QVERIFY(opened.m_urls.isEmpty());
    DoubleClickItem(pList, pList->item(0));
    // Comparing the whole list, not just its last entry, also shows that one double-click opens
    // the address once.
    QCOMPARE(opened.m_urls, QList<QUrl>({QUrl(QStringLiteral("http://a.example/1.gif"))}));
    QVERIFY(dlg.isVisible());
    // A Latin-1 byte reaches the browser as that byte, not as a replacement character.
    DoubleClickItem(pList, pList->item(1));
    QCOMPARE(opened.m_urls.last().toEncoded(), QByteArray("http://b.example/caf%E9.jpg"));
    // The displayed text is the readable character, while the opened address carries the byte as
    // %E9.
    QCOMPARE(pList->item(1)->text(), QStringLiteral("http://b.example/caf\u00E9.jpg"));
    DoubleClickItem(pList, pList->item(2));
    QCOMPARE(opened.m_urls.last(), QUrl(QStringLiteral("https://c.example/3.gif")));
    // Spaces and the characters a URL cannot hold raw reach it percent-encoded.
    DoubleClickItem(pList, pList->item(3));
    // Without its C++ escapes the name is a b{|}^\".gif. Its characters map in order: space to
    // %20, the braces and bar to %7B, %7C and %7D, the caret to %5E, the backslash to %5C and the
    // quote to %22.
    QCOMPARE(opened.m_urls.last().toEncoded(), QByteArray("http://d.example/a%20b%7B%7C%7D%5E%5C%22.gif"));
    // Four double-clicks on items give four openings; the first one, in the blank area, added
    // none.
    QCOMPARE(opened.m_urls.size(), 4);
    QVERIFY(dlg.isVisible());
}

void ListingDialogsTest::currentImagesLayout() {
    CCurrentImagesDlg dlg;
    dlg.show();
    // The expected pixels are worked out from the dialog's own font, so the numbers below hold
    // whatever font the platform supplies.
    const CDialogUnits dlu(dlg.font());
    QCOMPARE(dlg.size(), QSize(dlu.ToPixelsX(420), dlu.ToPixelsY(95)));
    // The rectangles are x, y, width and height in dialog units. The button ends at 363 + 50 =
    // 413, which leaves a margin of 7 in the width of 420.
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("buttonOK"))->geometry(),
             dlu.ToPixels(QRect(363, 7, 50, 14)));
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("buttonCancel"))->geometry(),
             dlu.ToPixels(QRect(363, 24, 50, 14)));
    // The list ends at 7 + 351 = 358, five units short of the buttons, and at 7 + 81 = 88, seven
    // units above the bottom edge at 95.
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("listImages"))->geometry(),
             dlu.ToPixels(QRect(7, 7, 351, 81)));
    auto* pCurrent = dlg.findChild<QRadioButton*>(QStringLiteral("radioCurrent"));
    // 364 + 49 = 413, so the radio button ends flush with the two buttons above it.
    QCOMPARE(pCurrent->geometry(), dlu.ToPixels(QRect(364, 45, 49, 11)));
    QCOMPARE(pCurrent->text(), QStringLiteral("Current"));
    // If the hint were wider than the fixed width, the label would be cut off.
    QVERIFY(pCurrent->sizeHint().width() <= pCurrent->width());
    // Focus policies are bit flags, so the Tab bit is tested by itself: the button may still take
    // focus by a click.
    QVERIFY(!(pCurrent->focusPolicy() & Qt::TabFocus));
    QCOMPARE(dlg.findChild<QListWidget*>(QStringLiteral("listImages"))->isSortingEnabled(), false);
}

void ListingDialogsTest::currentImagesScrollBarOnlyWhenNeeded() {
    // A list box with a vertical scroll bar hides it while every item fits.
    std::vector<std::string> urls = {"http://a.example/1.gif", "http://b.example/2.jpg"};
    CCurrentImagesDlg dlg;
    dlg.m_fnImageURLs = [&urls] { return urls; };
    dlg.show();
    auto* pList = dlg.findChild<QListWidget*>(QStringLiteral("listImages"));
    // Laid out at once, without running the event loop.
    pList->doItemsLayout();
    QVERIFY(!pList->verticalScrollBar()->isVisible());
    // The source grows to 102 addresses, but the list learns of them only through the click below.
    for (int i = 0; i < 100; ++i)
        urls.push_back("http://c.example/" + std::to_string(i) + ".gif");
    QTest::mouseClick(dlg.findChild<QRadioButton*>(QStringLiteral("radioCurrent")), Qt::LeftButton);
    pList->doItemsLayout();
    // isVisible() is true only when the parents are shown as well, so this check relies on
    // dlg.show() above.
    QVERIFY(pList->verticalScrollBar()->isVisible());
}

void ListingDialogsTest::serverListingTree() {
    CCrawlSession crawler;
    FillStore(crawler);
    // Copied from the same store the dialog reads. Nothing else touches the store in this test, so
    // the two must agree entry by entry, order included.
    const std::vector<CServerEntry> expected = crawler.CopyServers();
    CServerListingDlg dlg;
    // Set before show(), so that the store is known by the time the tree is looked at.
    dlg.m_pCrawler = &crawler;
    dlg.show();
    auto* pTree = dlg.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Display Server Listing"));
    QCOMPARE(pTree->topLevelItemCount(), int(expected.size()));
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pHost = pTree->topLevelItem(i);
        const CServerEntry& entry = expected[static_cast<std::size_t>(i)];
        QCOMPARE(pHost->text(0), QString::fromStdString(entry.m_strHost));
        QCOMPARE(ChildTexts(pHost), QStringList({"Unvisited URLs", "Visited URLs", "Image URLs"}));
        QCOMPARE(ChildTexts(pHost->child(0)), ToStringList(entry.m_Unvisited));
        QCOMPARE(ChildTexts(pHost->child(1)), ToStringList(entry.m_Visited));
        QCOMPARE(ChildTexts(pHost->child(2)), ToStringList(entry.m_ImageURLs));
        // Hosts and groups start collapsed. Tests that click on an address therefore call
        // expandAll() first, since a hidden item has no rectangle to click.
        QVERIFY(!pHost->isExpanded());
        for (int g = 0; g < 3; ++g)
            QVERIFY(!pHost->child(g)->isExpanded());
    }
    // The seed page's host first, with the page visited and its links in arrival order.
    const QTreeWidgetItem* pStart = pTree->topLevelItem(0);
    // The loop above compares the tree with CopyServers() and would accept a mistake that both
    // share. These literal values tie the result to what FillStore filed.
    QCOMPARE(pStart->text(0), QStringLiteral("start.example"));
    QCOMPARE(ChildTexts(pStart->child(0)),
             QStringList({"http://start.example/b.html", "http://start.example/a.html"}));
    QCOMPARE(ChildTexts(pStart->child(1)), QStringList({"http://start.example/"}));
    QCOMPARE(ChildTexts(pStart->child(2)), QStringList({"http://start.example/logo.jpg"}));
    const QTreeWidgetItem* pPics = pTree->topLevelItem(1);
    QCOMPARE(pPics->text(0), QStringLiteral("pics.example"));
    QCOMPARE(ChildTexts(pPics->child(2)), QStringList({"http://pics.example/seed.gif"}));
    // An empty group has no children and no expand button.
    QCOMPARE(pPics->child(1)->childCount(), 0);
    QCOMPARE(pPics->child(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QVERIFY(pTree->rootIsDecorated());
    QVERIFY(pTree->isHeaderHidden());

    // With no store set the dialog still opens and shows an empty tree.
    CServerListingDlg empty;
    empty.show();
    QCOMPARE(empty.findChild<QTreeWidget*>(QStringLiteral("treeServers"))->topLevelItemCount(), 0);
}

void ListingDialogsTest::serverListingPrefixRule_data() {
    // The first column is the item's exact text as FindItem looks it up, the second the address
    // expected to reach the browser.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("opens");
    QTest::newRow("unvisited URL") << "http://start.example/a.html"
                                   << "http://start.example/a.html";
    QTest::newRow("visited URL") << "http://start.example/"
                                 << "http://start.example/";
    QTest::newRow("image URL") << "http://pics.example/seed.gif"
                               << "http://pics.example/seed.gif";
    QTest::newRow("upper-case URL") << "HTTP://UPPER.EXAMPLE/PAGE.HTML"
                                    << "HTTP://UPPER.EXAMPLE/PAGE.HTML";
    QTest::newRow("mixed-case URL") << "Http://mixed.example/page.html"
                                    << "";
    QTest::newRow("host") << "start.example"
                          << "";
    // The prefix rule lets it through, but a host name is no address: nothing is opened.
    QTest::newRow("host with the prefix") << "httpd.example"
                                          << "";
    QTest::newRow("host with mixed prefix") << "Httpd.example"
                                            << "";
    QTest::newRow("group label") << "Unvisited URLs"
                                 << "";
}

void ListingDialogsTest::serverListingPrefixRule() {
    QFETCH(QString, item);
    QFETCH(QString, opens);
    CUrlRecorder opened;
    // openUrl() chooses a handler by the scheme of the URL. A bare host name such as httpd.example
    // has no scheme, so this registration records an attempt to open it instead of passing it to
    // the desktop.
    QDesktopServices::setUrlHandler(QString(), &opened, "OnOpenUrl"); // any other scheme
    CCrawlSession crawler;
    FillStore(crawler);
    CServerListingDlg dlg;
    dlg.m_pCrawler = &crawler;
    dlg.show();
    auto* pTree = dlg.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
    // Gives the addresses rectangles to click, and means that a host or a filled group starts out
    // expanded.
    pTree->expandAll();
    QTreeWidgetItem* pItem = FindItem(pTree, item);
    QVERIFY(pItem);
    // Read before the double-click, which may toggle it.
    const bool bWasExpanded = pItem->isExpanded();
    DoubleClickItem(pTree, pItem);
    // Undone before the comparisons, because a failing QCOMPARE returns from the function at once
    // and would leave the handler registered.
    QDesktopServices::unsetUrlHandler(QString());
    // Proves that the events landed on the intended item, so a row where nothing opens is not
    // simply a missed click.
    QCOMPARE(pTree->selectedItems(), QList<QTreeWidgetItem*>({pItem}));
    if (opens.isEmpty())
        QVERIFY(opened.m_urls.isEmpty());
    else
        QCOMPARE(opened.m_urls, QList<QUrl>({QUrl(opens, QUrl::TolerantMode)}));
    // The tree's own double-click goes on: an item with children expands or collapses.
    if (pItem->childCount() > 0)
        QCOMPARE(pItem->isExpanded(), !bWasExpanded);
    QVERIFY(dlg.isVisible());
}

void ListingDialogsTest::serverListingNotRefreshed() {
    CCrawlSession crawler;
    FillStore(crawler);
    CServerListingDlg dlg;
    dlg.m_pCrawler = &crawler;
    dlg.show();
    auto* pTree = dlg.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
    const int nHosts = pTree->topLevelItemCount();
    QVERIFY(crawler.AddUnvisitedURL("http://late.example/"));
    QVERIFY(crawler.AddUnvisitedURL("http://start.example/late.html"));
    // Runs the event loop for a moment, so that a queued or quickly timed refresh would have the
    // chance to show itself.
    QTest::qWait(20);
    QCOMPARE(pTree->topLevelItemCount(), nHosts);
    // These are b.html and a.html from FillStore; late.html would make it three.
    QCOMPARE(pTree->topLevelItem(0)->child(0)->childCount(), 2);
    QVERIFY(!FindItem(pTree, QStringLiteral("late.example")));
}

void ListingDialogsTest::serverListingWhileCrawling() {
    // A crawl keeps filing, taking and clearing while dialogs open: each tree is a whole
    // picture of one moment, every host with its three groups.
    CCrawlSession crawler;
    // Written by this thread and read by the crawling one, hence atomic.
    std::atomic<bool> bStop{false};
    std::thread crawl([&] {
        for (int i = 0; !bStop.load(); ++i) {
            // The remainder keeps to 37 hosts, h0 to h36: turns 0 and 37 both file under h0. Hosts
            // thus keep gaining addresses while they are being copied.
            const std::string strHost = "http://h" + std::to_string(i % 37) + ".example/";
            crawler.AddUnvisitedURL(strHost + std::to_string(i) + ".html");
            crawler.AddImageURL(strHost + std::to_string(i) + ".gif", strHost);
            if (i % 3 == 0)
                crawler.TakeUnvisitedURL(i);
            // First true at turn 499, then at 999, and so on. The clearing keeps the store small
            // and also makes hosts vanish while a dialog may be reading them.
            if (i % 500 == 499)
                crawler.ClearServers();
        }
    });
    // A new dialog each time, since an open tree does not follow the store.
    for (int n = 0; n < 20; ++n) {
        CServerListingDlg dlg;
        dlg.m_pCrawler = &crawler;
        dlg.show();
        auto* pTree = dlg.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
        // A dialog opened just after a clearing may have no hosts, and then this loop has nothing
        // to check.
        for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* pHost = pTree->topLevelItem(i);
            QCOMPARE(ChildTexts(pHost), QStringList({"Unvisited URLs", "Visited URLs", "Image URLs"}));
            for (int g = 0; g < 3; ++g)
                for (const QString& url : ChildTexts(pHost->child(g)))
                    QVERIFY(url.startsWith(QStringLiteral("http://") + pHost->text(0) + QLatin1Char('/')));
        }
    }
    // The flag must be set before join(): the loop ends only when it sees it, and join() waits for
    // that end.
    bStop = true;
    crawl.join();
}

void ListingDialogsTest::serverListingLayout() {
    CServerListingDlg dlg;
    dlg.show();
    const CDialogUnits dlu(dlg.font());
    QCOMPARE(dlg.size(), QSize(dlu.ToPixelsX(352), dlu.ToPixelsY(157)));
    // 295 + 50 = 345, again a margin of 7 in the width of 352.
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("buttonOK"))->geometry(),
             dlu.ToPixels(QRect(295, 7, 50, 14)));
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("buttonCancel"))->geometry(),
             dlu.ToPixels(QRect(295, 24, 50, 14)));
    // The tree ends at 7 + 143 = 150, seven units above the bottom at 157.
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("treeServers"))->geometry(),
             dlu.ToPixels(QRect(7, 7, 276, 143)));
    QCOMPARE(dlg.focusWidget(), dlg.findChild<QWidget*>(QStringLiteral("buttonOK")));
}

void ListingDialogsTest::serverListingLongURLScrollsSideways() {
    // An address wider than the tree is shown whole, reached with the horizontal scroll bar.
    CCrawlSession crawler;
    // The address has 20 + 300 + 9 = 329 characters. A horizontal dialog unit is a quarter of an
    // average character, so the tree's 276 units hold only about 69.
    const std::string strLong = "http://long.example/" + std::string(300, 'x') + "/end.html";
    QVERIFY(crawler.AddUnvisitedURL(strLong));
    CServerListingDlg dlg;
    dlg.m_pCrawler = &crawler;
    dlg.show();
    auto* pTree = dlg.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
    QTreeWidgetItem* pItem = FindItem(pTree, QString::fromStdString(strLong));
    QVERIFY(pItem != nullptr);
    pTree->expandAll();
    // Laid out at once, without running the event loop.
    pTree->doItemsLayout();
    const int nTextWidth = pTree->fontMetrics().horizontalAdvance(pItem->text(0));
    // The item's left edge is its indentation at the third level. What remains of the column to
    // its right must hold the whole text, or the end would be out of reach even when scrolled.
    QVERIFY2(pTree->columnWidth(0) - pTree->visualItemRect(pItem).left() >= nTextWidth,
             qPrintable(QStringLiteral("column %1, text %2").arg(pTree->columnWidth(0)).arg(nTextWidth)));
    QVERIFY(pTree->horizontalScrollBar()->isVisible());
}

void ListingDialogsTest::onlyLeftDoubleClickOpens_data() {
    QTest::addColumn<bool>("serverListing");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("opens");
    // The rows pair each dialog with each button. The left-button row of a dialog shows that its
    // address can be opened at all, which gives the right and middle rows their meaning.
    QTest::newRow("current images, left") << false << Qt::LeftButton << true;
    QTest::newRow("current images, right") << false << Qt::RightButton << false;
    QTest::newRow("current images, middle") << false << Qt::MiddleButton << false;
    QTest::newRow("server listing, left") << true << Qt::LeftButton << true;
    QTest::newRow("server listing, right") << true << Qt::RightButton << false;
    QTest::newRow("server listing, middle") << true << Qt::MiddleButton << false;
}

void ListingDialogsTest::onlyLeftDoubleClickOpens() {
    // As in the view, only the left button's double-click opens an address; the item is
    // selected beforehand, so the other buttons find something they could open.
    QFETCH(bool, serverListing);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, opens);
    CUrlRecorder opened;
    CCrawlSession crawler;
    FillStore(crawler);
    // FillStore files this address under start.example, so the same text can be found in the tree
    // and be put in the list.
    const QString strURL = QStringLiteral("http://start.example/a.html");
    if (serverListing) {
        CServerListingDlg dlg;
        dlg.m_pCrawler = &crawler;
        dlg.show();
        auto* pTree = dlg.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
        pTree->expandAll();
        QTreeWidgetItem* pItem = FindItem(pTree, strURL);
        QVERIFY(pItem);
        pTree->setCurrentItem(pItem);
        pTree->scrollToItem(pItem);
        DoubleClick(pTree, pTree->visualItemRect(pItem).center(), button);
        // The item is still selected afterwards, so the other buttons had a target throughout.
        QCOMPARE(pTree->selectedItems(), QList<QTreeWidgetItem*>({pItem}));
    } else {
        std::vector<std::string> urls = {strURL.toStdString()};
        CCurrentImagesDlg dlg;
        dlg.m_fnImageURLs = [&urls] { return urls; };
        dlg.show();
        auto* pList = dlg.findChild<QListWidget*>(QStringLiteral("listImages"));
        pList->setCurrentRow(0);
        DoubleClick(pList, pList->visualItemRect(pList->item(0)).center(), button);
        QCOMPARE(pList->selectedItems(), QList<QListWidgetItem*>({pList->item(0)}));
    }
    // The recorder is declared outside both branches, so it outlives the dialogs, which are gone
    // by now. A left double-click must leave exactly one address in it.
    QCOMPARE(opened.m_urls, opens ? QList<QUrl>({QUrl(strURL)}) : QList<QUrl>());
}

// Creates the QApplication that widgets need and runs the slots. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(ListingDialogsTest)
#include "ListingDialogsTest.moc"
