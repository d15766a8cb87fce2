// The Collage menu's Modern Web item: where it stands, its check mark and what choosing it does.
#include "KelvaneView.h"
#include "MainFrame.h"
#include "Resource.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

// The ampersand marks the menu mnemonic and stays part of the text Qt stores, so lookups and
// comparisons must include it.
const QString kCollage = QStringLiteral("&Collage");
const QString kModernWeb = QStringLiteral("&Modern Web");

} // namespace

class ModernWebMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ItemIsLastAfterASeparatorAndCheckable();
    void ChoosingTheItemSwitchesTheCrawlersMode_data();
    void ChoosingTheItemSwitchesTheCrawlersMode();
    void CheckMarkFollowsTheCrawlerWhenTheMenuOpens();
    void ModeIsNotKeptBetweenRuns();

private:
    void MakeFrame(bool bModernWeb);
    // Opens the Collage menu, walks to the item with the arrow key and presses Return.
    void ChooseModernWeb();

    // Members are destroyed in reverse order, so the frame goes before the web it was given
    // addresses from, and the profile goes last; cleanup() keeps the same order.
    std::unique_ptr<CTestProfile> m_pProfile;
    std::unique_ptr<CShellTestWeb> m_pWeb;
    std::unique_ptr<CMainFrame> m_pFrame;
};

void ModernWebMenuTest::init() {
    m_pProfile = std::make_unique<CTestProfile>();
    m_pWeb = std::make_unique<CShellTestWeb>();
}

void ModernWebMenuTest::cleanup() {
    m_pFrame.reset();
    m_pWeb.reset();
    m_pProfile.reset();
}

void ModernWebMenuTest::MakeFrame(bool bModernWeb) {
    // Without this reset the assignment below would build the new frame while the old one still
    // existed, as make_unique runs before the old pointer is released.
    m_pFrame.reset();
    m_pFrame = std::make_unique<CMainFrame>(m_pWeb->StartPage(), m_pWeb->SeedImage(), nullptr,
                                            SCrawlModeSettings{bModernWeb, std::chrono::milliseconds(0)});
    QVERIFY(ShowAndActivate(*m_pFrame));
}

void ModernWebMenuTest::ChooseModernWeb() {
    QMenu* pMenu = FindMenu(*m_pFrame, kCollage);
    QVERIFY(pMenu);
    QAction* pItem = FindItem(*pMenu, kModernWeb);
    QVERIFY(pItem);
    // popup() returns at once, where exec() would block here, so the test can go on to send keys
    // to the open menu.
    pMenu->popup(m_pFrame->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(pMenu));
    // One press per action is enough, since Down passes over separators: with eight actions, one a
    // separator, the last is reached in seven presses. The bound ends the loop if the item can't
    // be made active.
    for (int i = 0; i < pMenu->actions().size() && pMenu->activeAction() != pItem; ++i)
        QTest::keyClick(pMenu, Qt::Key_Down);
    // Checked before Return is pressed, so that no other item is triggered by mistake.
    QCOMPARE(pMenu->activeAction(), pItem);
    QTest::keyClick(pMenu, Qt::Key_Return);
    QTRY_VERIFY(!pMenu->isVisible());
}

void ModernWebMenuTest::ItemIsLastAfterASeparatorAndCheckable() {
    MakeFrame(false);
    QMenu* pMenu = FindMenu(*m_pFrame, kCollage);
    QVERIFY(pMenu);
    const QList<QAction*> actions = pMenu->actions();
    // Guards the size() - 2 index used for the separator below.
    QVERIFY(actions.size() >= 2);
    QAction* pLast = actions.last();
    QCOMPARE(pLast->text(), kModernWeb);
    QCOMPARE(pLast->data().toUInt(), Resource::ID_COLLAGE_MODERNWEB);
    // Compares pointers: the command's action is the very object in the menu, so the other tests
    // can read the check mark through CommandAction().
    QCOMPARE(m_pFrame->CommandAction(Resource::ID_COLLAGE_MODERNWEB), pLast);
    QVERIFY(pLast->isCheckable());
    QVERIFY(pLast->isEnabled());
    QVERIFY(actions[actions.size() - 2]->isSeparator());
}

// Qt Test runs the test of the same name once per row, with init() and cleanup() around each.
void ModernWebMenuTest::ChoosingTheItemSwitchesTheCrawlersMode_data() {
    QTest::addColumn<bool>("startModern");
    QTest::newRow("from classic") << false;
    QTest::newRow("from modern") << true;
}

void ModernWebMenuTest::ChoosingTheItemSwitchesTheCrawlersMode() {
    QFETCH(bool, startModern);
    MakeFrame(startModern);
    // The reference is reached through the frame's view, so it must not be used after another
    // MakeFrame().
    CCrawlSession& crawler = m_pFrame->GetView()->GetCrawler();
    QAction* pItem = m_pFrame->CommandAction(Resource::ID_COLLAGE_MODERNWEB);
    QCOMPARE(crawler.IsModernWeb(), startModern);
    QCOMPARE(pItem->isChecked(), startModern);

    ChooseModernWeb();
    QCOMPARE(crawler.IsModernWeb(), !startModern);
    QCOMPARE(pItem->isChecked(), !startModern);

    // The second choice undoes the first: "from classic" goes false, true, false, and "from
    // modern" true, false, true.
    ChooseModernWeb();
    QCOMPARE(crawler.IsModernWeb(), startModern);
    QCOMPARE(pItem->isChecked(), startModern);
    // The collage goes on as it was.
    QVERIFY(m_pFrame->GetView()->IsCollageActive());
}

void ModernWebMenuTest::CheckMarkFollowsTheCrawlerWhenTheMenuOpens() {
    MakeFrame(false);
    QAction* pItem = m_pFrame->CommandAction(Resource::ID_COLLAGE_MODERNWEB);
    // Changes the mode without going through the menu item, so the check mark is tested only once
    // the menu has opened.
    m_pFrame->GetView()->GetCrawler().SetModernWeb(true);
    QMenu* pMenu = FindMenu(*m_pFrame, kCollage);
    QVERIFY(pMenu);
    pMenu->popup(m_pFrame->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(pMenu));
    QVERIFY(pItem->isChecked());
    pMenu->hide();
}

void ModernWebMenuTest::ModeIsNotKeptBetweenRuns() {
    MakeFrame(false);
    ChooseModernWeb();
    QVERIFY(m_pFrame->GetView()->GetCrawler().IsModernWeb());
    m_pFrame->close();
    // Both frames are asked for classic mode under the same profile, so a modern mode here could
    // only have been carried over from the first.
    MakeFrame(false);
    QVERIFY(!m_pFrame->GetView()->GetCrawler().IsModernWeb());
    QVERIFY(!m_pFrame->CommandAction(Resource::ID_COLLAGE_MODERNWEB)->isChecked());
    // Nothing of the mode reached the profile.
    if (QFile::exists(m_pProfile->FileName())) {
        QSettings profile(m_pProfile->FileName(), QSettings::IniFormat);
        // allKeys() gives keys with their group prefix, so a group named after the mode would be
        // caught too.
        const QStringList keys = profile.allKeys();
        for (const QString& strKey : keys)
            QVERIFY2(!strKey.contains(QStringLiteral("modern"), Qt::CaseInsensitive), qPrintable(strKey));
    }
}

QTEST_MAIN(ModernWebMenuTest)
#include "ModernWebMenuTest.moc"
