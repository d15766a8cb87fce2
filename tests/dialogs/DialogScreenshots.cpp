// Shows each dialog as a user would meet it and saves a picture of it as
// OUTDIR/dialog-NAME.png. Needs a real display: run it under xvfb-run.
#include "AboutDlg.h"
#include "BuildSettings.h"
#include "CrawlSession.h"
#include "CurrentImagesDlg.h"
#include "GoToUrlDlg.h"
#include "ServerListingDlg.h"
#include "SetNumberImagesDlg.h"
#include "SetPauseDlg.h"
#include "ShutdownNoticeDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

// Showing a window only asks for it; the window system answers later. Events are therefore handled
// for 300 ms, so that the dialog is placed, activated and painted before its picture is taken.
void Settle(QWidget& widget) {
    widget.show();
    widget.activateWindow();
    widget.raise();
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// fnThen changes the dialog after it has settled and before the picture; the extra round of events
// lets that change be painted. The result is false if the file could not be written.
bool Save(QWidget& widget, const QDir& dir, const char* pszName, const std::function<void()>& fnThen = {}) {
    Settle(widget);
    if (fnThen) {
        fnThen();
        QApplication::processEvents();
    }
    const QString path = dir.filePath(QStringLiteral("dialog-%1.png").arg(QLatin1String(pszName)));
    const bool bSaved = widget.grab().save(path);
    QTextStream(stdout) << path << (bSaved ? " saved" : " FAILED") << Qt::endl;
    // Hidden but not closed, so the caller can save the same dialog again in another state.
    widget.hide();
    return bSaved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        // Exit codes: 2 for a missing argument, 1 if at least one picture failed, 0 if all were
        // saved.
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    bool bAll = true;

    CCrawlSession crawler;
    crawler.AddUnvisitedURL(KELVANE_DEFAULT_START_PAGE);
    crawler.AddImageURL(KELVANE_DEFAULT_SEED_IMAGE, KELVANE_DEFAULT_START_PAGE);
    // Done while the start page is the only URL waiting, so index 0 can mean no other. The listing
    // then has a visited page to show besides the unvisited ones.
    crawler.TakeUnvisitedURL(0);
    for (const char* psz :
         {"http://68k.news/article.php?loc=US&a=1", "http://68k.news/index.php?section=world",
          "http://www.example.com/", "http://www.example.com/about/team.html"})
        crawler.AddUnvisitedURL(psz);
    crawler.AddImageURL("http://www.example.com/pictures/harbour.jpg", "http://www.example.com/");

    {
        CAboutDlg dlg;
        // The &= operator always evaluates its right side, so after a failure the remaining
        // dialogs are still shown and saved.
        bAll &= Save(dlg, dir, "About");
    }
    {
        CSetNumberImagesDlg dlg;
        dlg.m_nImages = 12;
        bAll &= Save(dlg, dir, "SetNumberImages");
    }
    {
        CSetPauseDlg dlg;
        dlg.m_nPause = 1000;
        bAll &= Save(dlg, dir, "SetPause");
    }
    {
        CGoToUrlDlg dlg;
        dlg.m_strURL = "http://";
        dlg.m_bRestart = 1;
        bAll &= Save(dlg, dir, "GoToUrl");
    }
    {
        CCurrentImagesDlg dlg;
        dlg.m_fnImageURLs = [] {
            std::vector<std::string> urls;
            for (int i = 1; i <= 12; ++i)
                urls.push_back("http://www.example.com/pictures/picture" + std::to_string(i) + ".jpg");
            return urls;
        };
        bAll &= Save(dlg, dir, "CurrentImages");
    }
    {
        CServerListingDlg dlg;
        // The dialog keeps only a pointer; the crawler is declared outside this block and so
        // outlives it.
        dlg.m_pCrawler = &crawler;
        // As the view opens it, so that Block Server looks as it does for a chosen branch.
        dlg.m_fnBlockServer = [](const std::string&) {};
        bAll &= Save(dlg, dir, "ServerListing");
        bAll &= Save(dlg, dir, "ServerListing-expanded", [&dlg] {
            auto* pTree = dlg.findChild<QTreeWidget*>(QStringLiteral("treeServers"));
            pTree->expandAll();
            // Goes from the first server to its second group and that group's first line. The URLs
            // filed at the start must provide such a line, since child() returns null for a
            // missing one.
            pTree->setCurrentItem(pTree->topLevelItem(0)->child(1)->child(0));
        });
    }
    {
        // The notice must be on screen while the program blocks: the picture is taken from
        // the screen by another process while this one does nothing else.
        CShutdownNoticeDlg dlg;
        dlg.ShowAndPaint();
        // Includes the window frame and is in screen coordinates, as the crop of the root window
        // needs. A frame 300 wide and 80 high at (490, 470) becomes "300x80+490+470".
        const QRect frame = dlg.frameGeometry();
        const QString path = dir.filePath(QStringLiteral("dialog-ShutdownNotice.png"));
        // Blocks without running this program's event loop, so the notice must already be painted.
        // QProcess::execute returns a negative number if the tool cannot start or crashes, which
        // also counts as failed.
        const int nExit =
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                               QStringLiteral("%1x%2+%3+%4")
                                   .arg(frame.width())
                                   .arg(frame.height())
                                   .arg(frame.x())
                                   .arg(frame.y()),
                               QStringLiteral("+repage"), path});
        QTextStream(stdout) << path << (nExit == 0 ? " saved" : " FAILED") << Qt::endl;
        bAll &= nExit == 0;
    }
    return bAll ? 0 : 1;
}
