/*
 * Switches a live main window in and out of full screen by key, by menu action and by direct call,
 * and checks what is visible in each state. Each test gets its own frame from init(). The frame's
 * IsFullScreen() and the action's check mark must change at once, while Qt's isFullScreen() and
 * the sizes are polled, because the window system may apply them later.
 */
#include "KelvaneView.h"
#include "MainFrame.h"
#include "Resource.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <memory>

// Full screen from the View menu and F11: the collage alone over the whole screen, its keys
// still working, and the window back where it was afterwards.
class FullScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void F11EntersAndLeavesFullScreen();
    void MenuItemTogglesFullScreenAndItsCheckMark();
    void EscStillSwitchesTheCollageInFullScreen();

private:
    std::unique_ptr<CShellTestWeb> m_pWeb;
    std::unique_ptr<CTestProfile> m_pProfile;
    std::unique_ptr<CMainFrame> m_pFrame;
};

void FullScreenTest::init() {
    m_pProfile = std::make_unique<CTestProfile>();
    m_pWeb = std::make_unique<CShellTestWeb>();
    // The web must exist first, since the frame is built from its two URLs; cleanup() likewise
    // destroys the frame before the web.
    m_pFrame = std::make_unique<CMainFrame>(m_pWeb->StartPage(), m_pWeb->SeedImage());
    QVERIFY(ShowAndActivate(*m_pFrame));
}

void FullScreenTest::cleanup() {
    m_pFrame.reset();
    m_pWeb.reset();
    m_pProfile.reset();
}

void FullScreenTest::F11EntersAndLeavesFullScreen() {
    // Taken before the first key press, because this is the geometry that leaving full screen must
    // restore.
    const QRect normalGeometry = m_pFrame->geometry();
    const QRect screenGeometry = m_pFrame->screen()->geometry();

    QTest::keyClick(m_pFrame.get(), Qt::Key_F11);
    QVERIFY(m_pFrame->IsFullScreen());
    QTRY_VERIFY(m_pFrame->isFullScreen());
    QVERIFY(!m_pFrame->menuBar()->isVisible());
    QVERIFY(!m_pFrame->statusBar()->isVisible());
    // The view is the whole client, so the collage is laid out over the whole screen.
    QTRY_COMPARE(m_pFrame->GetView()->size(), screenGeometry.size());

    // The key works with the menu bar hidden.
    QTest::keyClick(m_pFrame.get(), Qt::Key_F11);
    QVERIFY(!m_pFrame->IsFullScreen());
    QTRY_VERIFY(!m_pFrame->isFullScreen());
    QVERIFY(m_pFrame->menuBar()->isVisible());
    QVERIFY(m_pFrame->statusBar()->isVisible());
    QTRY_COMPARE(m_pFrame->geometry(), normalGeometry);
}

void FullScreenTest::MenuItemTogglesFullScreenAndItsCheckMark() {
    QAction* pFullScreen = m_pFrame->CommandAction(Resource::ID_VIEW_FULLSCREEN);
    if (pFullScreen == nullptr)
        QFAIL("no Full Screen command");
    QVERIFY(pFullScreen->isCheckable());
    QVERIFY(!pFullScreen->isChecked());

    pFullScreen->trigger();
    QVERIFY(pFullScreen->isChecked());
    QTRY_VERIFY(m_pFrame->isFullScreen());
    pFullScreen->trigger();
    QVERIFY(!pFullScreen->isChecked());
    QTRY_VERIFY(!m_pFrame->isFullScreen());
}

void FullScreenTest::EscStillSwitchesTheCollageInFullScreen() {
    m_pFrame->SetFullScreen(true);
    // Waiting here keeps a late window change from disturbing the unpolled isFullScreen() check
    // after the first Esc.
    QTRY_VERIFY(m_pFrame->isFullScreen());
    CKelvaneView* pView = m_pFrame->GetView();
    // The start state is read, not assumed: one Esc must give its opposite and a second must bring
    // it back.
    const bool bActive = pView->IsCollageActive();

    QTest::keyClick(m_pFrame.get(), Qt::Key_Escape);
    QCOMPARE(pView->IsCollageActive(), !bActive);
    QVERIFY(m_pFrame->isFullScreen());
    QTest::keyClick(m_pFrame.get(), Qt::Key_Escape);
    QCOMPARE(pView->IsCollageActive(), bActive);
    QVERIFY(m_pFrame->IsFullScreen());
}

QTEST_MAIN(FullScreenTest)
#include "FullScreenTest.moc"
