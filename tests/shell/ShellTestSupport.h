#pragma once

#include "TestHttpServer.h"

#include <QString>
#include <QTemporaryDir>

#include <string>

class CMainFrame;
class QAction;
class QMenu;

// A loopback web for the view to crawl: a start page without links and a seed picture that
// is not there, so that the workers finish at once.
class CShellTestWeb {
public:
    CShellTestWeb();

    std::string StartPage() const { return m_server.GetURL("/index.html"); }
    std::string SeedImage() const { return m_server.GetURL("/seed.gif"); }

private:
    CTestHttpServer m_server;
};

// Serves every file below the folder at its path under the root ("/gardens/index.html" and so
// on); the number of files served.
int ServeFolder(CTestHttpServer& server, const QString& strFolder);

// A settings store of its own for each test: the profile lives in a fresh folder.
class CTestProfile {
public:
    CTestProfile();

    QString Path() const { return m_dir.path(); }
    // The profile as a file of the native settings format.
    QString FileName() const;

private:
    QTemporaryDir m_dir;
};

// The drop-down menu of the menu bar whose title is strTitle ("&File"), or null.
QMenu* FindMenu(const CMainFrame& frame, const QString& strTitle);
// The visible item of the menu whose text is strText, or null.
QAction* FindItem(const QMenu& menu, const QString& strText);
// Shows the frame and waits until it is the active window, so that its keys reach it.
bool ShowAndActivate(CMainFrame& frame);
