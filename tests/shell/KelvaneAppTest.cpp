/*
 * Starts the application with and without files and checks both what opening a document changes
 * and what it must leave alone. A document may come from the command line, a drop or the recent
 * list; in each case the tests compare the document's path, the recent list, its menu items and
 * the stored profile, while SFrameState snapshots show that window and collage stayed the same.
 * Each test has its own profile, web and file folder from init(). Tests that need a stored profile
 * write it before InitInstance(), and some destroy the application before reading it back.
 */
#include "KelvaneApp.h"
#include "AboutDlg.h"
#include "CommandLineInfo.h"
#include "DialogRecorders.h"
#include "KelvaneDoc.h"
#include "KelvaneView.h"
#include "MainFrame.h"
#include "RecentFileList.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace {

// What a document must not change: the window and the collage's state and settings.
struct SFrameState {
    QRect frame;
    QString caption;
    // Compared by address only, to show that the view is still the same object.
    const CKelvaneView* pView = nullptr;
    bool bActive = false;
    int nImages = 0;
    std::uint32_t nPause = 0;
    QColor background;
    std::string strGoToURL;
    bool bRestart = false;

    // The braces fill the members by position, so a new member needs its value at the same place
    // in this list. The frame must still have its view, because the pointer is used unchecked.
    static SFrameState Of(const CMainFrame& frame) {
        const CKelvaneView* pView = frame.GetView();
        return {frame.frameGeometry(),       frame.windowTitle(),      pView,
                pView->IsCollageActive(),    pView->GetNumberImages(), pView->GetPause(),
                pView->GetBackgroundColor(), pView->GetGoToURL(),      pView->GetRestartSearch()};
    }
    // Compares member by member, pView included, so snapshots of two different applications differ
    // unless that pointer is levelled first.
    bool operator==(const SFrameState&) const = default;
};

// Converts a path to the bytes used for file names, which is the form the command line, the
// document and the recent list hold in these tests.
std::string ToStd(const QString& str) {
    return QFile::encodeName(str).toStdString();
}

// Plays a drag that enters the window and is then dropped. sendEvent() delivers directly, so the
// files have been handled when this returns, and the events may point to data on this stack frame.
void DropFiles(CMainFrame& frame, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPointF point(100, 100);
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
}

} // namespace

class KelvaneAppTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void StartsWithTheEmptyDocumentAndNoRecentFiles();
    void FileOnTheCommandLineChangesOnlyTheRecentList();
    void MissingFileOnTheCommandLineEndsTheStart();
    void DroppedFilesChangeOnlyTheRecentList();
    void RecentEntryOpensAndMovesToTheTop();
    void RecentEntryThatNoLongerOpensLeavesTheList();
    void RecentListKeepsTheLastFour();
    void ProfileKeepsThePreviewPageCount();
    void ProfileLivesInTheProgramsOwnFolder();
    void OldRecentListMovesOverOnce();
    void NewRecentListWinsOverTheOldOne();
    void AboutCommandShowsTheAboutBox();
    void ClosingTheWindowDestroysTheViewFirst();

private:
    QString MakeFile(const QString& strName, const QByteArray& content = "any bytes\0at all");
    CCommandLineInfo CommandLine(const std::vector<std::string>& extra = {}) const;
    QStringList RecentMenuTexts() const;

    // Where earlier versions kept the profile.
    QString OldProfileFileName() const {
        return m_pProfile->Path() + QStringLiteral("/Local AppWizard-Generated Applications/Kelvane.conf");
    }

    std::unique_ptr<CTestProfile> m_pProfile;
    std::unique_ptr<CShellTestWeb> m_pWeb;
    // Holds the documents the tests open; the folder and its files are removed when this object is
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_pFiles;
    std::unique_ptr<CKelvaneApp> m_pApp;
};

void KelvaneAppTest::init() {
    m_pProfile = std::make_unique<CTestProfile>();
    m_pWeb = std::make_unique<CShellTestWeb>();
    m_pFiles = std::make_unique<QTemporaryDir>();
    m_pApp = std::make_unique<CKelvaneApp>();
}

void KelvaneAppTest::cleanup() {
    // The application goes first, while its profile, web and files still exist. A test that has
    // already reset it does no harm, as resetting an empty pointer does nothing.
    m_pApp.reset();
    m_pFiles.reset();
    m_pWeb.reset();
    m_pProfile.reset();
}

// Writes a file into the test's folder and returns its full path. Failure ends the run through
// qFatal(), since QVERIFY cannot be used in a function that returns a value. The file is flushed
// and closed when it goes out of scope, so the caller can open it straight away.
QString KelvaneAppTest::MakeFile(const QString& strName, const QByteArray& content) {
    QString path = m_pFiles->filePath(strName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write a test file");
    return path;
}

// Puts the start page and seed picture of the test's own web before the extra arguments, so that a
// test adds only what it is about, such as a file name.
CCommandLineInfo KelvaneAppTest::CommandLine(const std::vector<std::string>& extra) const {
    std::vector<std::string> args{"--start-page", m_pWeb->StartPage(), "--seed-image", m_pWeb->SeedImage()};
    args.insert(args.end(), extra.begin(), extra.end());
    CCommandLineInfo info;
    info.ParseCommandLine(args);
    return info;
}

// Collects the visible recent-file items in menu order and marks disabled ones with " (grey)".
// They are recognised by command number, 57616 to 57631; Exit, 57665, falls outside, and an action
// without data counts as 0 and is left out too.
QStringList KelvaneAppTest::RecentMenuTexts() const {
    QStringList texts;
    const QList<QAction*> actions = FindMenu(*m_pApp->GetMainWnd(), QStringLiteral("&File"))->actions();
    for (QAction* pAction : actions) {
        const unsigned nID = pAction->data().toUInt();
        if (pAction->isVisible() && nID >= 57616 && nID <= 57631)
            texts.append(pAction->text() + (pAction->isEnabled() ? QString() : QStringLiteral(" (grey)")));
    }
    return texts;
}

void KelvaneAppTest::StartsWithTheEmptyDocumentAndNoRecentFiles() {
    QVERIFY(m_pApp->InitInstance(CommandLine()));
    CMainFrame* pFrame = m_pApp->GetMainWnd();
    QVERIFY(pFrame && pFrame->isVisible());
    QVERIFY(pFrame->acceptDrops());
    QCOMPARE(pFrame->frameGeometry(), QRect(0, 0, 640, 480));
    QCOMPARE(pFrame->windowTitle(), QStringLiteral("Kelvane"));
    QCOMPARE(m_pApp->GetDocument().GetPathName(), std::string());
    QCOMPARE(m_pApp->GetRecentFileList().GetSize(), 0);
    // An empty list still shows one item, a disabled placeholder, so the menu text count is 1
    // while the list's size is 0.
    QCOMPARE(RecentMenuTexts(), QStringList{QStringLiteral("Recent File (grey)")});
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Kelvane"));
    QVERIFY(!QApplication::windowIcon().isNull());
}

void KelvaneAppTest::FileOnTheCommandLineChangesOnlyTheRecentList() {
    // The process has one view at a time: the plain start is over before the other begins.
    SFrameState plain;
    {
        CKelvaneApp plainApp;
        QVERIFY(plainApp.InitInstance(CommandLine()));
        plain = SFrameState::Of(*plainApp.GetMainWnd());
    }

    const QString path = MakeFile(QStringLiteral("notes.kvn"));
    QVERIFY(m_pApp->InitInstance(CommandLine({ToStd(path)})));
    SFrameState opened = SFrameState::Of(*m_pApp->GetMainWnd());
    // The two snapshots come from two applications with a view each, so the addresses are made
    // equal here and the comparison covers everything else.
    opened.pView = plain.pView;
    QCOMPARE(opened == plain, true);

    QCOMPARE(m_pApp->GetDocument().GetPathName(), ToStd(path));
    QCOMPARE(m_pApp->GetRecentFileList().GetNames(), std::vector<std::string>{ToStd(path)});
    // Read through a separate QSettings while the application is still running, which shows that
    // the entry is stored on opening and not only at exit.
    QCOMPARE(
        QSettings(m_pProfile->FileName(), QSettings::NativeFormat).value("Recent File List/File1").toString(),
        path);
    QCOMPARE(RecentMenuTexts().size(), 1);
    QVERIFY(RecentMenuTexts().front().startsWith(QStringLiteral("&1 ")));
}

void KelvaneAppTest::MissingFileOnTheCommandLineEndsTheStart() {
    // Must exist before InitInstance(), because the message about the file that cannot be opened
    // appears during that call.
    CMessageRecorder messages;
    const QString path = m_pFiles->filePath(QStringLiteral("absent.kvn"));
    QVERIFY(!m_pApp->InitInstance(CommandLine({ToStd(path)})));
    QCOMPARE(m_pApp->GetMainWnd(), nullptr);
    QCOMPARE(messages.m_messages.size(), 1);
    QCOMPARE(messages.m_messages.front().strTitle, QStringLiteral("Kelvane"));
    QVERIFY(messages.m_messages.front().strText.contains(path));
    QCOMPARE(m_pApp->GetRecentFileList().GetSize(), 0);

    // A folder is no document either.
    m_pApp = std::make_unique<CKelvaneApp>();
    // The same recorder is still listening, so the refused folder brings its count from 1 to 2.
    QVERIFY(!m_pApp->InitInstance(CommandLine({ToStd(m_pFiles->path())})));
    QCOMPARE(messages.m_messages.size(), 2);
}

void KelvaneAppTest::DroppedFilesChangeOnlyTheRecentList() {
    QVERIFY(m_pApp->InitInstance(CommandLine()));
    CMainFrame& frame = *m_pApp->GetMainWnd();
    const SFrameState before = SFrameState::Of(frame);

    const QString first = MakeFile(QStringLiteral("first.kvn"));
    // Five thousand 0xff bytes under another extension: neither content nor name decides whether a
    // file is accepted.
    const QString second = MakeFile(QStringLiteral("second.txt"), QByteArray(5000, '\xff'));
    // Three URLs go in and two count, as the web address names no local file. The files are opened
    // in the given order, so the second ends up as the document and at the top of the list.
    DropFiles(frame, {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second),
                      QUrl(QStringLiteral("http://127.0.0.1/elsewhere.kvn"))});

    QCOMPARE(SFrameState::Of(frame) == before, true);
    QCOMPARE(m_pApp->GetDocument().GetPathName(), ToStd(second));
    QCOMPARE(m_pApp->GetRecentFileList().GetNames(), (std::vector<std::string>{ToStd(second), ToStd(first)}));
    QCOMPARE(RecentMenuTexts().size(), 2);
}

void KelvaneAppTest::RecentEntryOpensAndMovesToTheTop() {
    const QString a = MakeFile(QStringLiteral("a.kvn"));
    const QString b = MakeFile(QStringLiteral("b.kvn"));
    const QString c = MakeFile(QStringLiteral("c.kvn"));
    {
        // The list has to be stored before InitInstance(). Leaving the block destroys this object,
        // which writes its values out.
        QSettings profile(m_pProfile->FileName(), QSettings::NativeFormat);
        profile.setValue("Recent File List/File1", a);
        profile.setValue("Recent File List/File2", b);
        profile.setValue("Recent File List/File3", c);
    }
    QVERIFY(m_pApp->InitInstance(CommandLine()));
    CMainFrame& frame = *m_pApp->GetMainWnd();
    QCOMPARE(m_pApp->GetRecentFileList().GetNames(),
             (std::vector<std::string>{ToStd(a), ToStd(b), ToStd(c)}));
    const QStringList texts = RecentMenuTexts();
    QCOMPARE(texts.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY(texts[i].startsWith(QStringLiteral("&%1 ").arg(i + 1)));

    const SFrameState before = SFrameState::Of(frame);
    // Command numbers follow the list from 57616 on, so 57618 is the third entry, c. Opening it
    // turns a, b, c into c, a, b: the chosen file moves up and the others keep their order.
    QAction* pThird = frame.CommandAction(57618);
    QVERIFY(pThird && pThird->isEnabled());
    pThird->trigger();
    QCOMPARE(SFrameState::Of(frame) == before, true);
    QCOMPARE(m_pApp->GetDocument().GetPathName(), ToStd(c));
    QCOMPARE(m_pApp->GetRecentFileList().GetNames(),
             (std::vector<std::string>{ToStd(c), ToStd(a), ToStd(b)}));
    QCOMPARE(
        QSettings(m_pProfile->FileName(), QSettings::NativeFormat).value("Recent File List/File1").toString(),
        c);
}

void KelvaneAppTest::RecentEntryThatNoLongerOpensLeavesTheList() {
    const QString kept = MakeFile(QStringLiteral("kept.kvn"));
    const QString gone = MakeFile(QStringLiteral("gone.kvn"));
    {
        QSettings profile(m_pProfile->FileName(), QSettings::NativeFormat);
        profile.setValue("Recent File List/File1", kept);
        profile.setValue("Recent File List/File2", gone);
    }
    QVERIFY(QFile::remove(gone));
    QVERIFY(m_pApp->InitInstance(CommandLine()));

    // Set up after the start, so the one message counted below belongs to the chosen menu item.
    CMessageRecorder messages;
    // 57617 is the second entry, the removed file. It is still listed after the start; only the
    // failed attempt to open it takes it out.
    m_pApp->GetMainWnd()->CommandAction(57617)->trigger();
    QCOMPARE(messages.m_messages.size(), 1);
    QCOMPARE(m_pApp->GetRecentFileList().GetNames(), std::vector<std::string>{ToStd(kept)});
    QCOMPARE(RecentMenuTexts().size(), 1);
    QCOMPARE(m_pApp->GetDocument().GetPathName(), std::string());
    QSettings profile(m_pProfile->FileName(), QSettings::NativeFormat);
    // The key itself must be gone; an entry left behind with an empty value would fail here.
    QVERIFY(!profile.contains("Recent File List/File2"));
}

void KelvaneAppTest::RecentListKeepsTheLastFour() {
    QVERIFY(m_pApp->InitInstance(CommandLine()));
    QList<QUrl> urls;
    std::vector<std::string> paths;
    for (int i = 1; i <= 6; ++i) {
        const QString path = MakeFile(QStringLiteral("doc%1.kvn").arg(i));
        urls.append(QUrl::fromLocalFile(path));
        paths.push_back(ToStd(path));
    }
    DropFiles(*m_pApp->GetMainWnd(), urls);
    // Indices run from 0, so paths[5] is doc6. Six files went in, the newest is on top, and doc1
    // and doc2 have dropped off the end.
    QCOMPARE(m_pApp->GetRecentFileList().GetNames(),
             (std::vector<std::string>{paths[5], paths[4], paths[3], paths[2]}));
    // The same file again only moves up.
    DropFiles(*m_pApp->GetMainWnd(), {urls[3]});
    // urls[3] is doc4, which was third. The order 6, 5, 4, 3 becomes 4, 6, 5, 3, with no second
    // entry for it and nothing pushed out.
    QCOMPARE(m_pApp->GetRecentFileList().GetNames(),
             (std::vector<std::string>{paths[3], paths[5], paths[4], paths[2]}));
    QCOMPARE(RecentMenuTexts().size(), 4);

    QSettings profile(m_pProfile->FileName(), QSettings::NativeFormat);
    profile.beginGroup("Recent File List");
    // childKeys() returns every key of the group, so this also shows that no fifth entry was
    // stored.
    QCOMPARE(profile.childKeys(), (QStringList{"File1", "File2", "File3", "File4"}));
}

void KelvaneAppTest::ProfileKeepsThePreviewPageCount() {
    {
        QSettings profile(m_pProfile->FileName(), QSettings::NativeFormat);
        profile.setValue("Settings/PreviewPages", 3);
    }
    QVERIFY(m_pApp->InitInstance(CommandLine()));
    DropFiles(*m_pApp->GetMainWnd(), {QUrl::fromLocalFile(MakeFile(QStringLiteral("x.kvn")))});
    // Ending the application before reading covers whatever it stores on its way out.
    m_pApp.reset();
    QSettings profile(m_pProfile->FileName(), QSettings::NativeFormat);
    QCOMPARE(profile.value("Settings/PreviewPages").toInt(), 3);
    // Shows that the application did write to this profile, so the page count survived a real
    // update and not merely an untouched file.
    QVERIFY(profile.contains("Recent File List/File1"));
}

void KelvaneAppTest::ProfileLivesInTheProgramsOwnFolder() {
    // Checked before InitInstance(), so the name must be in place by the time init() has finished.
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Kelvane"));
    QVERIFY(m_pApp->InitInstance(CommandLine()));
    const QString path = MakeFile(QStringLiteral("x.kvn"));
    DropFiles(*m_pApp->GetMainWnd(), {QUrl::fromLocalFile(path)});
    m_pApp.reset();
    const QString profileFile = m_pProfile->Path() + QStringLiteral("/Kelvane/Kelvane.conf");
    QCOMPARE(m_pProfile->FileName(), profileFile);
    QCOMPARE(QSettings(profileFile, QSettings::NativeFormat).value("Recent File List/File1").toString(),
             path);
    // With no earlier profile to begin with, running the program must not create one in the old
    // folder.
    QVERIFY(!QFile::exists(OldProfileFileName()));
}

void KelvaneAppTest::OldRecentListMovesOverOnce() {
    const QString first = MakeFile(QStringLiteral("first.kvn"));
    const QString second = MakeFile(QStringLiteral("second.kvn"));
    {
        // Plays the part of an existing profile in the old place, with two files and a page count;
        // it is stored when the block ends.
        QSettings old(OldProfileFileName(), QSettings::NativeFormat);
        old.setValue("Recent File List/File1", first);
        old.setValue("Recent File List/File2", second);
        old.setValue("Settings/PreviewPages", 2);
    }
    QVERIFY(m_pApp->InitInstance(CommandLine()));
    QCOMPARE(m_pApp->GetRecentFileList().GetNames(), (std::vector<std::string>{ToStd(first), ToStd(second)}));
    QCOMPARE(m_pApp->GetRecentFileList().GetPreviewPages(), 2);
    QCOMPARE(RecentMenuTexts().size(), 2);

    QSettings moved(m_pProfile->FileName(), QSettings::NativeFormat);
    QCOMPARE(moved.value("Recent File List/File1").toString(), first);
    QCOMPARE(moved.value("Recent File List/File2").toString(), second);
    QCOMPARE(moved.value("Settings/PreviewPages").toInt(), 2);
    // Moved, not copied: the old place no longer holds the list, so it cannot come back.
    QSettings old(OldProfileFileName(), QSettings::NativeFormat);
    // Not a single key is left, so the page count has gone from the old place together with the
    // two file entries.
    QCOMPARE(old.allKeys(), QStringList());
}

void KelvaneAppTest::NewRecentListWinsOverTheOldOne() {
    const QString current = MakeFile(QStringLiteral("current.kvn"));
    const QString stale = MakeFile(QStringLiteral("stale.kvn"));
    // Each temporary QSettings is destroyed at the end of its statement, so both lists are stored
    // before the start.
    QSettings(m_pProfile->FileName(), QSettings::NativeFormat).setValue("Recent File List/File1", current);
    QSettings(OldProfileFileName(), QSettings::NativeFormat).setValue("Recent File List/File1", stale);
    QVERIFY(m_pApp->InitInstance(CommandLine()));
    QCOMPARE(m_pApp->GetRecentFileList().GetNames(), std::vector<std::string>{ToStd(current)});
    // The old list is examined only after the application has ended, so a late change to it would
    // show as well. It must keep its entry, since nothing was taken over from it.
    m_pApp.reset();
    QCOMPARE(
        QSettings(OldProfileFileName(), QSettings::NativeFormat).value("Recent File List/File1").toString(),
        stale);
}

void KelvaneAppTest::AboutCommandShowsTheAboutBox() {
    QVERIFY(m_pApp->InitInstance(CommandLine()));
    CMainFrame* pFrame = m_pApp->GetMainWnd();
    QString title;
    bool bAboutBox = false;
    QWidget* pParent = nullptr;
    QPoint ptCentre;
    // trigger() below stays inside the box's own event loop, so a timer has to look at the box and
    // close it. It fires every 20 ms and does nothing until a modal widget is up. The timer is
    // declared after the variables its handler refers to and is therefore destroyed before them.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            title = pModal->windowTitle();
            bAboutBox = qobject_cast<CAboutDlg*>(pModal) != nullptr;
            pParent = pModal->parentWidget();
            // Position and parent are noted while the box is open, as it may no longer exist once
            // trigger() returns.
            ptCentre = pModal->frameGeometry().center();
            pModal->close();
        }
    });
    closer.start(20);
    pFrame->CommandAction(57664)->trigger();
    QVERIFY(bAboutBox);
    QCOMPARE(title, QStringLiteral("About Kelvane"));
    // Owned by the main window and opened over it, not wherever the screen's middle is.
    QCOMPARE(pParent, pFrame);
    const QPoint ptFrameCentre = pFrame->frameGeometry().center();
    // manhattanLength() adds both offsets, so a box 2 pixels off each way gives 4 and passes,
    // while 3 and 2 give 5 and fail. The slack allows for rounding when centring.
    QVERIFY2((ptCentre - ptFrameCentre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("box centre %1,%2, window centre %3,%4")
                            .arg(ptCentre.x())
                            .arg(ptCentre.y())
                            .arg(ptFrameCentre.x())
                            .arg(ptFrameCentre.y())));
}

void KelvaneAppTest::ClosingTheWindowDestroysTheViewFirst() {
    QVERIFY(m_pApp->InitInstance(CommandLine()));
    QPointer<CKelvaneView> pView = m_pApp->GetMainWnd()->GetView();
    QVERIFY(m_pApp->GetMainWnd()->close());
    // QPointer turns null when its object is destroyed, so this proves that the view is gone as
    // soon as close() returns, while the application still exists.
    QVERIFY(pView.isNull());
    // Destroying the application with its view already gone has to work too; cleanup() then finds
    // an empty pointer.
    m_pApp.reset();
}

QTEST_MAIN(KelvaneAppTest)
#include "KelvaneAppTest.moc"
