/*
 * Checks the main window from the outside: its size and caption, the menus' contents, the two
 * status bar panes, the keys and the commands behind them. Each test, and each row of a
 * table-driven one, gets a new frame on a small loopback web from init(). Pane 0 is shared by the
 * collage's ticks, the menu prompts and SetPaneText(), so tests that examine it mostly call
 * StopCollage() first and then make ticks themselves with OnTimer(). Commands are found by number
 * through CommandAction() and triggered as the menu would do it.
 */
#include "MainFrame.h"
#include "KelvaneView.h"
#include "ShellTestSupport.h"
#include "ThreadSanitizerBuild.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Builds shortcuts from names such as "Ctrl+N" in Qt's portable form, which does not depend on the
// user's language. The order matters, because the result is compared with an action's whole
// shortcut list.
QList<QKeySequence> Keys(std::initializer_list<const char*> keys) {
    QList<QKeySequence> list;
    for (const char* pszKey : keys)
        list.append(QKeySequence::fromString(QString::fromLatin1(pszKey), QKeySequence::PortableText));
    return list;
}

// Counts the events of one type that reach the watched object.
class CEventCounter : public QObject {
public:
    // Keeps a reference to the caller's counter, which must outlive this object or at least its
    // time as a filter.
    CEventCounter(QEvent::Type nType, int& nCount) : m_nType(nType), m_nCount(nCount) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() == m_nType)
            ++m_nCount;
        // The base class returns false, so a counted event still goes on to the watched object;
        // returning true would swallow it and, for paint events, leave the widget unpainted.
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QEvent::Type m_nType;
    int& m_nCount;
};

} // namespace

class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void OpensAtTopLeftWithFixedSizeAndCaption();
    void MenuBarHoldsTheFiveMenus();
    void MenuItems_data();
    void MenuItems();
    void StatusBarHasReadyAndTheActivityPaneAtItsRight();
    void HighlightedItemShowsItsPrompt_data();
    void HighlightedItemShowsItsPrompt();
    void ClosingTheMenuWhileOffShowsPaused();
    void ViewStatusTextReachesThePane();
    void TickLeavesAMenuPromptAlone();
    void StatusTextIsPaintedWithinTheTick();
    void LongStatusTextKeepsTheWindowSize_data();
    void LongStatusTextKeepsTheWindowSize();
    void EscTogglesActiveAndItsCheckMark();
    void DisabledAcceleratorsDoNothing_data();
    void DisabledAcceleratorsDoNothing();
    void DialogCommandsOpenTheirDialogs_data();
    void DialogCommandsOpenTheirDialogs();
    void ExitClosesTheWindowAndDestroysTheView();
    void CtrlQExitsAsTheMenuItemDoes();
    void AboutShowsTheAboutBox();

private:
    // Stops the collage timer, whose ticks would otherwise write over the pane.
    void StopCollage();

    std::unique_ptr<CShellTestWeb> m_pWeb;
    std::unique_ptr<CTestProfile> m_pProfile;
    std::unique_ptr<CMainFrame> m_pFrame;
};

void MainFrameTest::init() {
    // The web has to be there before the frame, which takes its two URLs, and the profile is set
    // up before both.
    m_pProfile = std::make_unique<CTestProfile>();
    m_pWeb = std::make_unique<CShellTestWeb>();
    m_pFrame = std::make_unique<CMainFrame>(m_pWeb->StartPage(), m_pWeb->SeedImage());
    QVERIFY(ShowAndActivate(*m_pFrame));
}

void MainFrameTest::cleanup() {
    // The frame is destroyed first, while the web it loads from and its profile still exist.
    m_pFrame.reset();
    m_pWeb.reset();
    m_pProfile.reset();
}

void MainFrameTest::StopCollage() {
    // OnCollageActive() is a switch: called on a stopped collage it would start it again. The
    // check makes this function fit for any state.
    if (m_pFrame->GetView()->IsCollageActive())
        m_pFrame->GetView()->OnCollageActive();
}

void MainFrameTest::OpensAtTopLeftWithFixedSizeAndCaption() {
    QCOMPARE(m_pFrame->frameGeometry().topLeft(), QPoint(0, 0));
    // The frame size includes title bar and borders, so the area left for the collage is smaller
    // than 640 by 480.
    QCOMPARE(m_pFrame->frameGeometry().size(), QSize(640, 480));
    QCOMPARE(m_pFrame->windowTitle(), QStringLiteral("Kelvane"));
    QVERIFY(qobject_cast<CKelvaneView*>(m_pFrame->centralWidget()) != nullptr);
    // The view fills the central area directly, with no container around it.
    QCOMPARE(m_pFrame->centralWidget(), m_pFrame->GetView());
}

void MainFrameTest::MenuBarHoldsTheFiveMenus() {
    QStringList titles;
    const QList<QAction*> actions = m_pFrame->menuBar()->actions();
    for (QAction* pAction : actions)
        titles.append(pAction->text());
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "&Collage", "&Help"}));
}

// The three lists of a row run in parallel, one entry per visible menu line. A separator takes a
// place in each of them as "-", false and 0, so a forgotten one shifts everything after it.
void MainFrameTest::MenuItems_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items"); // "-" for a separator
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<QList<unsigned>>("commands");

    // Eight lines, of which only Exit is enabled. The recent-file entry is the disabled
    // placeholder 57616, because each test starts with a new profile.
    QTest::newRow("File") << "&File" << QStringList{"&New\tCtrl+N",
                                                    "&Open...\tCtrl+O",
                                                    "&Save\tCtrl+S",
                                                    "Save &As...",
                                                    "-",
                                                    "Recent File",
                                                    "-",
                                                    "E&xit\tCtrl+Q"}
                          << QList<bool>{false, false, false, false, false, false, false, true}
                          << QList<unsigned>{57600, 57601, 57603, 57604, 0, 57616, 0, 57665};
    QTest::newRow("Edit") << "&Edit"
                          << QStringList{"&Undo\tCtrl+Z", "-", "Cu&t\tCtrl+X", "&Copy\tCtrl+C",
                                         "&Paste\tCtrl+V"}
                          << QList<bool>{false, false, false, false, false}
                          << QList<unsigned>{57643, 0, 57635, 57634, 57637};
    QTest::newRow("View") << "&View"
                          << QStringList{"&Current Image URLs", "&Server Listing", "-", "&Full Screen\tF11"}
                          << QList<bool>{true, true, false, true} << QList<unsigned>{32773, 32778, 0, 32795};
    // Ten lines with three separators; the seven commands are all enabled, although their numbers
    // do not follow the menu order.
    QTest::newRow("Collage") << "&Collage"
                             << QStringList{"&Active\tESC",
                                            "-",
                                            "Set &Number Images",
                                            "Set &Pause Duration",
                                            "Set &Background Color",
                                            "&Go To URL...",
                                            "-",
                                            "&Save Collage As...",
                                            "-",
                                            "&Modern Web"}
                             << QList<bool>{true, false, true, true, true, true, false, true, false, true}
                             << QList<unsigned>{32771, 0, 32774, 32777, 32775, 32776, 0, 32790, 0, 32779};
    QTest::newRow("Help") << "&Help" << QStringList{"&About Kelvane..."} << QList<bool>{true}
                          << QList<unsigned>{57664};
}

void MainFrameTest::MenuItems() {
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    QFETCH(QList<bool>, enabled);
    QFETCH(QList<unsigned>, commands);

    QMenu* pMenu = FindMenu(*m_pFrame, menu);
    QVERIFY(pMenu);
    QStringList shownItems;
    QList<bool> shownEnabled;
    QList<unsigned> shownCommands;
    const QList<QAction*> actions = pMenu->actions();
    for (QAction* pAction : actions) {
        // Hidden actions are passed over, since the table describes what a user sees in the menu.
        if (!pAction->isVisible())
            continue;
        shownItems.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
        // A separator is a QAction too and may report itself as enabled, so it is counted as false
        // here to match the tables.
        shownEnabled.append(!pAction->isSeparator() && pAction->isEnabled());
        shownCommands.append(pAction->isSeparator() ? 0u : pAction->data().toUInt());
    }
    QCOMPARE(shownItems, items);
    QCOMPARE(shownEnabled, enabled);
    QCOMPARE(shownCommands, commands);
}

void MainFrameTest::StatusBarHasReadyAndTheActivityPaneAtItsRight() {
    // A new window, looked at before its first tick can come.
    m_pFrame.reset();
    // The old frame was destroyed beforehand because a process has one view at a time; assigning
    // alone would build the second frame while the first still existed.
    m_pFrame = std::make_unique<CMainFrame>(m_pWeb->StartPage(), m_pWeb->SeedImage());
    // No event has been processed since the frame was built, so no timer tick can have replaced
    // the first text yet.
    QCOMPARE(m_pFrame->GetPaneText(0), QStringLiteral("Ready"));
    StopCollage();
    QVERIFY(ShowAndActivate(*m_pFrame));

    QStatusBar* pStatusBar = m_pFrame->statusBar();
    QCOMPARE(pStatusBar, m_pFrame->m_wndStatusBar);
    // findChildren() is expected to give pane 0 first; the activity pane is fetched by its object
    // name instead.
    const QList<QLabel*> panes = pStatusBar->findChildren<QLabel*>();
    QCOMPARE(panes.size(), 2);
    // Switched off, pane 0 says so in place of "Ready".
    QCOMPARE(panes.front()->text(), QString::fromLatin1(CKelvaneView::kPausedText));
    QCOMPARE(m_pFrame->GetPaneText(0), QString::fromLatin1(CKelvaneView::kPausedText));
    auto* pActivity = pStatusBar->findChild<QLabel*>(QStringLiteral("ActivityPane"));
    QVERIFY(pActivity);
    QCOMPARE(m_pFrame->GetPaneText(1), pActivity->text());
    QVERIFY(pActivity->text().startsWith(QStringLiteral("0 pages")));
    // Both labels are placed in the status bar's coordinates, so their edges can be compared
    // directly.
    QVERIFY(pActivity->geometry().left() > panes.front()->geometry().right());
    QVERIFY(pStatusBar->isVisible());
}

// An item is looked up by its full text, including the tab and the key name after it, so a changed
// shortcut label has to be changed here as well as in MenuItems_data().
void MainFrameTest::HighlightedItemShowsItsPrompt_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("prompt");

    QTest::newRow("New") << "&File"
                         << "&New\tCtrl+N"
                         << "Create a new document";
    QTest::newRow("Full Screen") << "&View"
                                 << "&Full Screen\tF11"
                                 << "Show the collage on the whole screen, without menus; F11 leaves";
    QTest::newRow("Open") << "&File"
                          << "&Open...\tCtrl+O"
                          << "Open an existing document";
    QTest::newRow("Save") << "&File"
                          << "&Save\tCtrl+S"
                          << "Save the active document";
    QTest::newRow("Save As") << "&File"
                             << "Save &As..."
                             << "Save the active document with a new name";
    QTest::newRow("Recent File") << "&File"
                                 << "Recent File"
                                 << "Open this document";
    QTest::newRow("Exit") << "&File"
                          << "E&xit\tCtrl+Q"
                          << "Quit the application; prompts to save documents";
    QTest::newRow("Undo") << "&Edit"
                          << "&Undo\tCtrl+Z"
                          << "Undo the last action";
    QTest::newRow("Cut") << "&Edit"
                         << "Cu&t\tCtrl+X"
                         << "Cut the selection and put it on the Clipboard";
    QTest::newRow("Copy") << "&Edit"
                          << "&Copy\tCtrl+C"
                          << "Copy the selection and put it on the Clipboard";
    QTest::newRow("Paste") << "&Edit"
                           << "&Paste\tCtrl+V"
                           << "Insert Clipboard contents";
    QTest::newRow("About") << "&Help"
                           << "&About Kelvane..."
                           << "Display program information, version number and copyright";
    // The collage's own commands have no prompt: the pane goes blank.
    QTest::newRow("Current Image URLs") << "&View"
                                        << "&Current Image URLs"
                                        << "";
    QTest::newRow("Server Listing") << "&View"
                                    << "&Server Listing"
                                    << "";
    QTest::newRow("Active") << "&Collage"
                            << "&Active\tESC"
                            << "";
    QTest::newRow("Set Number Images") << "&Collage"
                                       << "Set &Number Images"
                                       << "";
    QTest::newRow("Set Pause Duration") << "&Collage"
                                        << "Set &Pause Duration"
                                        << "";
    QTest::newRow("Set Background Color") << "&Collage"
                                          << "Set &Background Color"
                                          << "";
    QTest::newRow("Go To URL") << "&Collage"
                               << "&Go To URL..."
                               << "";
    QTest::newRow("Save Collage As")
        << "&Collage"
        << "&Save Collage As..."
        << "Save the collage as a PNG picture, with a web page of its links if asked";
    QTest::newRow("Modern Web") << "&Collage"
                                << "&Modern Web"
                                << "Crawl HTTPS pages too, follow redirects and show PNG and WebP pictures";
}

void MainFrameTest::HighlightedItemShowsItsPrompt() {
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, prompt);

    // A running collage would write its own status into pane 0 and could replace the prompt before
    // it is compared.
    StopCollage();
    QMenu* pMenu = FindMenu(*m_pFrame, menu);
    QVERIFY(pMenu);
    QAction* pItem = FindItem(*pMenu, item);
    QVERIFY(pItem);
    // popup() returns at once, unlike exec(), so the test can go on and send keys to the open
    // menu.
    pMenu->popup(m_pFrame->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(pMenu));
    // Walk down from the top with the arrow key, as a user does, until the item is highlighted.
    for (int i = 0; i < pMenu->actions().size() && pMenu->activeAction() != pItem; ++i)
        QTest::keyClick(pMenu, Qt::Key_Down);
    // The loop makes at most as many steps as the menu has actions, so an item that cannot be
    // reached fails here and does not hang the run. For Paste it takes four: Undo, Cut, Copy,
    // Paste, as the separator is skipped. Disabled items must be reachable as well, since they
    // have prompts too.
    QCOMPARE(pMenu->activeAction(), pItem);
    QCOMPARE(m_pFrame->GetPaneText(0), prompt);
    // Closes the popup so that it is not still open when cleanup() destroys the frame.
    pMenu->hide();
}

void MainFrameTest::ClosingTheMenuWhileOffShowsPaused() {
    StopCollage();
    QMenu* pMenu = FindMenu(*m_pFrame, QStringLiteral("&File"));
    pMenu->popup(m_pFrame->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(pMenu));
    QTest::keyClick(pMenu, Qt::Key_Down);
    QCOMPARE(m_pFrame->GetPaneText(0), QStringLiteral("Create a new document"));
    // Sent to the menu, not to the frame, so that it closes the menu; on the frame the same key
    // switches the collage.
    QTest::keyClick(pMenu, Qt::Key_Escape);
    QTRY_VERIFY(!pMenu->isVisible());
    // While the collage is off no tick comes to write over "Ready", so the pane says why.
    QCOMPARE(m_pFrame->GetPaneText(0), QString::fromLatin1(CKelvaneView::kPausedText));
}

// The collage is left running here, so the text comes from real timer ticks. Which of the three
// appears depends on how far the crawl has come, hence any of them will do within 10 seconds.
void MainFrameTest::ViewStatusTextReachesThePane() {
    // The view's tick writes what is being crawled or loaded, or that the crawl has ended (this
    // web has one page), into pane 0.
    QTRY_VERIFY_WITH_TIMEOUT(m_pFrame->GetPaneText(0).startsWith(QStringLiteral("Crawling: ")) ||
                                 m_pFrame->GetPaneText(0).startsWith(QStringLiteral("Loading: ")) ||
                                 m_pFrame->GetPaneText(0) ==
                                     QString::fromLatin1(CKelvaneView::kCrawlEndedText),
                             10000);
}

void MainFrameTest::TickLeavesAMenuPromptAlone() {
    // With the timer stopped, the ticks in this test are exactly those made by calling OnTimer().
    StopCollage();
    CKelvaneView* pView = m_pFrame->GetView();
    QMenu* pMenu = FindMenu(*m_pFrame, QStringLiteral("&File"));
    pMenu->popup(m_pFrame->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(pMenu));
    QTest::keyClick(pMenu, Qt::Key_Down);
    QCOMPARE(m_pFrame->GetPaneText(0), QStringLiteral("Create a new document"));
    for (int i = 0; i < 3; ++i)
        pView->OnTimer(CKelvaneView::kCollageTimerID);
    // Three ticks have gone by with the menu open, and the prompt must have survived all of them.
    QCOMPARE(m_pFrame->GetPaneText(0), QStringLiteral("Create a new document"));

    // Once the menu is gone the tick writes the pane again.
    QTest::keyClick(pMenu, Qt::Key_Escape);
    QTRY_VERIFY(!pMenu->isVisible());
    pView->OnTimer(CKelvaneView::kCollageTimerID);
    // Comparing with the view's own status shows where the text came from; the next line pins down
    // what it has to be while the collage is off.
    QCOMPARE(m_pFrame->GetPaneText(0), QString::fromStdString(pView->GetStatusText()));
    QCOMPARE(m_pFrame->GetPaneText(0), QString::fromLatin1(CKelvaneView::kPausedText));
}

void MainFrameTest::StatusTextIsPaintedWithinTheTick() {
    // The pane is updated at once, not at the next pass of the event loop.
    StopCollage();
    QLabel* pPane = m_pFrame->m_wndStatusBar->findChild<QLabel*>();
    QVERIFY(pPane);
    // A hidden widget gets no paint events, so the count below would stay at 0 for the wrong
    // reason.
    QTRY_VERIFY(pPane->isVisible());
    // A text the tick will not write, painted before the count starts.
    m_pFrame->SetPaneText(0, QStringLiteral("Ready"));
    // Works off any repaint already pending, so that it is not counted as one caused by the tick.
    QCoreApplication::processEvents();
    int nPaints = 0;
    CEventCounter counter(QEvent::Paint, nPaints);
    pPane->installEventFilter(&counter);
    // No events are processed between this call and the check, so any paint counted must have
    // happened inside the tick. The text has to change for that, which is why the pane was set to
    // "Ready" before.
    m_pFrame->GetView()->OnTimer(CKelvaneView::kCollageTimerID);
    QCOMPARE(m_pFrame->GetPaneText(0), QString::fromStdString(m_pFrame->GetView()->GetStatusText()));
    QVERIFY(nPaints > 0);
    pPane->removeEventFilter(&counter);
}

void MainFrameTest::LongStatusTextKeepsTheWindowSize_data() {
    QTest::addColumn<int>("nLength");
    QTest::newRow("150 characters") << 150;
    QTest::newRow("600 characters") << 600;
}

void MainFrameTest::LongStatusTextKeepsTheWindowSize() {
    QFETCH(int, nLength);
    StopCollage();
    QLabel* pPane = m_pFrame->m_wndStatusBar->findChild<QLabel*>();
    QVERIFY(pPane);
    const QSize sizeBefore = m_pFrame->frameGeometry().size();
    const QString strPrefix = QStringLiteral("Crawling: http://www.example.com/");
    // Pads the prefix to exactly nLength characters. The prefix has 33, so the rows add 117 and
    // 567 letters; a row shorter than 33 would make the count negative.
    const QString strText =
        strPrefix + QString(nLength - static_cast<int>(strPrefix.size()), QLatin1Char('a'));

    m_pFrame->SetPaneText(0, strText);
    QCoreApplication::processEvents();
    // Gives a resize that arrives late time to show before the size is compared.
    QTest::qWait(50);
    QCOMPARE(m_pFrame->frameGeometry().size(), sizeBefore);
    // A label that asked for room for its whole text would raise the window's minimum width, even
    // if the current size had not changed yet.
    QVERIFY(m_pFrame->minimumWidth() <= sizeBefore.width());
    QVERIFY(pPane->geometry().right() < m_pFrame->width());

    // Elided in the middle: both ends show, the whole text is the tooltip and the pane's text.
    const QString strShown = pPane->text();
    // The label holds the shortened text while GetPaneText() returns the whole one, so the two
    // must be compared separately. On failure the shown text is printed.
    QVERIFY2(strShown.size() < strText.size(), qPrintable(strShown));
    QVERIFY(strShown.startsWith(QStringLiteral("Crawling: ")));
    QVERIFY(strShown.endsWith(QLatin1Char('a')));
    // U+2026 is the single ellipsis character, not three dots.
    QVERIFY(strShown.contains(QChar(0x2026)));
    // Being shorter is not enough: measured in the label's own font, the text must also fit the
    // space inside it.
    QVERIFY(pPane->fontMetrics().horizontalAdvance(strShown) <= pPane->contentsRect().width());
    QCOMPARE(pPane->toolTip(), strText);
    QCOMPARE(m_pFrame->GetPaneText(0), strText);

    // A short text shows whole again.
    m_pFrame->SetPaneText(0, QStringLiteral("Ready"));
    QCoreApplication::processEvents();
    QCOMPARE(pPane->text(), QStringLiteral("Ready"));
    QCOMPARE(m_pFrame->frameGeometry().size(), sizeBefore);
}

void MainFrameTest::EscTogglesActiveAndItsCheckMark() {
    CKelvaneView* pView = m_pFrame->GetView();
    QAction* pActive = m_pFrame->CommandAction(32771);
    QVERIFY(pActive);
    QVERIFY(pActive->isCheckable());
    QVERIFY(pView->IsCollageActive());
    QVERIFY(pActive->isChecked());

    // The key goes to the frame and has to reach the command as a shortcut, with no menu open.
    QTest::keyClick(m_pFrame.get(), Qt::Key_Escape);
    QVERIFY(!pView->IsCollageActive());
    QVERIFY(!pActive->isChecked());

    QTest::keyClick(m_pFrame.get(), Qt::Key_Escape);
    QVERIFY(pView->IsCollageActive());
    QVERIFY(pActive->isChecked());

    // The menu item does the same as the key.
    pActive->trigger();
    QVERIFY(!pView->IsCollageActive());
    QVERIFY(!pActive->isChecked());
}

// Each row gives the complete shortcut list of a command in its order, so the second keys, such as
// Alt+Backspace for Undo, are covered too. The last two rows are commands that do not appear in
// the menu tables above.
void MainFrameTest::DisabledAcceleratorsDoNothing_data() {
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<unsigned>("command");

    QTest::newRow("New") << Keys({"Ctrl+N"}) << 57600u;
    QTest::newRow("Open") << Keys({"Ctrl+O"}) << 57601u;
    QTest::newRow("Save") << Keys({"Ctrl+S"}) << 57603u;
    QTest::newRow("Undo") << Keys({"Ctrl+Z", "Alt+Backspace"}) << 57643u;
    QTest::newRow("Cut") << Keys({"Ctrl+X", "Shift+Del"}) << 57635u;
    QTest::newRow("Copy") << Keys({"Ctrl+C", "Ctrl+Ins"}) << 57634u;
    QTest::newRow("Paste") << Keys({"Ctrl+V", "Shift+Ins"}) << 57637u;
    QTest::newRow("Next Pane") << Keys({"F6"}) << 57680u;
    QTest::newRow("Previous Pane") << Keys({"Shift+F6"}) << 57681u;
}

void MainFrameTest::DisabledAcceleratorsDoNothing() {
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(unsigned, command);

    QAction* pAction = m_pFrame->CommandAction(command);
    QVERIFY(pAction);
    QCOMPARE(pAction->shortcuts(), keys);
    // The action must exist and own its keys yet be disabled; without it the keys would also do
    // nothing, but for another reason.
    QVERIFY(!pAction->isEnabled());

    QSignalSpy triggered(pAction, &QAction::triggered);
    CKelvaneView* pView = m_pFrame->GetView();
    // State is saved before the keys are sent, so that a key which reaches something else, such as
    // the collage switch, is noticed as well.
    const bool bActive = pView->IsCollageActive();
    for (const QKeySequence& key : keys)
        QTest::keySequence(m_pFrame.get(), key);
    // Counts over all keys of the row, so a single one that gets through is enough to fail.
    QCOMPARE(triggered.count(), 0);
    QCOMPARE(m_pFrame->GetView(), pView);
    QCOMPARE(pView->IsCollageActive(), bActive);
    QCOMPARE(m_pFrame->windowTitle(), QStringLiteral("Kelvane"));
    QVERIFY(m_pFrame->isVisible());
}

// Dialogs are named by the class name from their meta-object. A dialog class without Q_OBJECT
// would report its base class there, so each one listed needs the macro.
void MainFrameTest::DialogCommandsOpenTheirDialogs_data() {
    QTest::addColumn<unsigned>("command");
    QTest::addColumn<QString>("dialogClass");

    QTest::newRow("Current Image URLs") << 32773u << "CCurrentImagesDlg";
    QTest::newRow("Server Listing") << 32778u << "CServerListingDlg";
    QTest::newRow("Set Number Images") << 32774u << "CSetNumberImagesDlg";
    QTest::newRow("Set Pause Duration") << 32777u << "CSetPauseDlg";
    QTest::newRow("Set Background Color") << 32775u << "QColorDialog";
    QTest::newRow("Go To URL") << 32776u << "CGoToUrlDlg";
}

void MainFrameTest::DialogCommandsOpenTheirDialogs() {
    QFETCH(unsigned, command);
    QFETCH(QString, dialogClass);
#ifdef KELVANE_TSAN
    // Painting this dialog's list in front of the collage hands fills to Qt's thread pool,
    // whose locking inside the uninstrumented Qt libraries the sanitizer cannot see.
    if (command == 32773u)
        QSKIP("Qt's pooled raster fills are invisible to the thread sanitizer");
#endif

    // Cancels whatever modal dialog comes up, noting its class.
    QString shownClass;
    // trigger() below returns only after the dialog has closed, so this repeating timer has to
    // cancel it from within the dialog's event loop. It is declared after shownClass, which its
    // handler writes, and so is destroyed before it.
    QTimer canceller;
    connect(&canceller, &QTimer::timeout, [&] {
        if (auto* pModal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shownClass = QString::fromLatin1(pModal->metaObject()->className());
            // Rejecting stands for the Cancel button, so the command must end without applying
            // anything.
            pModal->reject();
        }
    });
    canceller.start(20);
    const int nImages = m_pFrame->GetView()->GetNumberImages();
    m_pFrame->CommandAction(command)->trigger();
    // If no dialog came up, the name is still empty and the comparison fails.
    QCOMPARE(shownClass, dialogClass);
    // A cancelled dialog must leave the setting alone; this matters for the row that opens the
    // number dialog and is a plain cross-check for the others.
    QCOMPARE(m_pFrame->GetView()->GetNumberImages(), nImages);
}

void MainFrameTest::ExitClosesTheWindowAndDestroysTheView() {
    QPointer<CKelvaneView> pView = m_pFrame->GetView();
    QAction* pExit = m_pFrame->CommandAction(57665);
    QVERIFY(pExit);
    pExit->trigger();
    // The frame object is owned by m_pFrame and outlives its closing, so it can still be asked
    // about its state.
    QVERIFY(!m_pFrame->isVisible());
    // The view is already gone when trigger() returns, without any further pass of the event loop.
    QVERIFY(pView.isNull());
    // After closing, GetView() returns null and not a stale pointer, so code that may run later
    // has to check it.
    QCOMPARE(m_pFrame->GetView(), nullptr);
}

void MainFrameTest::CtrlQExitsAsTheMenuItemDoes() {
    QAction* pExit = m_pFrame->CommandAction(57665);
    QVERIFY(pExit);
    QCOMPARE(pExit->shortcuts(), Keys({"Ctrl+Q"}));
    QSignalSpy triggered(pExit, &QAction::triggered);
    QPointer<CKelvaneView> pView = m_pFrame->GetView();
    QTest::keySequence(m_pFrame.get(), QKeySequence(QStringLiteral("Ctrl+Q")));
    // Exactly one: the key must reach the action, and it must not fire it twice.
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!m_pFrame->isVisible());
    QVERIFY(pView.isNull());
}

void MainFrameTest::AboutShowsTheAboutBox() {
    // The frame only announces the request by this signal. No CKelvaneApp exists in this test to
    // answer it, so trigger() returns without a modal box and no timer is needed to close one.
    QSignalSpy requested(m_pFrame.get(), &CMainFrame::AboutRequested);
    QAction* pAbout = m_pFrame->CommandAction(57664);
    QVERIFY(pAbout);
    pAbout->trigger();
    QCOMPARE(requested.count(), 1);
}

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
