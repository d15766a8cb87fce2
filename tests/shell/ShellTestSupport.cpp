/*
 * Helpers for tests that need a loopback web, a settings folder of their own or a main frame. They
 * fill a test server, redirect the settings, find menus and items by their exact text and bring a
 * frame to the front; a search or a wait that fails is told by the return value and does not end
 * the test.
 */
#include "ShellTestSupport.h"

#include "KelvaneApp.h"
#include "MainFrame.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>

CShellTestWeb::CShellTestWeb() {
    m_server.SetPage("/index.html", "<HTML>\n<BODY>\n<P>Nothing to follow.</P>\n</BODY>\n</HTML>\n");
}

int ServeFolder(CTestHttpServer& server, const QString& strFolder) {
    const QDir root(strFolder);
    int nFiles = 0;
    QDirIterator it(strFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is neither served nor counted, so a result of 0 tells the
        // caller that nothing is served.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        server.SetPage("/" + root.relativeFilePath(path).toStdString(), file.readAll().toStdString());
        ++nFiles;
    }
    return nFiles;
}

CTestProfile::CTestProfile() {
    // The path holds for the whole process but reaches only QSettings objects made afterwards, so
    // the profile has to exist before the code that opens the settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

QString CTestProfile::FileName() const {
    return m_dir.path() +
           QStringLiteral("/%1/Kelvane.conf").arg(QString::fromLatin1(CKelvaneApp::kRegistryKey));
}

QMenu* FindMenu(const CMainFrame& frame, const QString& strTitle) {
    const QList<QAction*> actions = frame.menuBar()->actions();
    for (QAction* pAction : actions) {
        if (pAction->text() == strTitle)
            return pAction->menu();
    }
    return nullptr;
}

QAction* FindItem(const QMenu& menu, const QString& strText) {
    const QList<QAction*> actions = menu.actions();
    for (QAction* pAction : actions) {
        // A hidden item with the same text is passed over, and the search goes on behind it.
        if (pAction->isVisible() && pAction->text() == strText)
            return pAction;
    }
    return nullptr;
}

bool ShowAndActivate(CMainFrame& frame) {
    frame.show();
    frame.activateWindow();
    return QTest::qWaitForWindowExposed(&frame) && QTest::qWaitForWindowActive(&frame);
}
