#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <string>

class CCommandLineInfo;
class CKelvaneDoc;
class CMainFrame;
class CRecentFileList;

// The application object: reads the profile, carries out the command line, builds the
// document and the main window, and opens documents from the recent-file list and drops.
// Needs a QApplication; the main window and its view go before this object does.
class CKelvaneApp : public QObject {
    Q_OBJECT

public:
    // The profile's organisation key: the settings live in the program's own folder.
    static constexpr const char* kRegistryKey = "Kelvane";
    // Where earlier versions kept the profile; a recent-file list found there moves over once.
    static constexpr const char* kOldRegistryKey = "Local AppWizard-Generated Applications";

    CKelvaneApp();
    ~CKelvaneApp() override;
    CKelvaneApp(const CKelvaneApp&) = delete;
    CKelvaneApp& operator=(const CKelvaneApp&) = delete;

    // False when the program cannot start (the named document cannot be opened); the user
    // has then been told why.
    bool InitInstance(const CCommandLineInfo& cmdInfo);

    // Opens the file as the document and puts it at the top of the recent-file list;
    // nothing else changes. On failure the user is told and false comes back.
    bool OpenDocumentFile(const std::string& strPathName);

    CMainFrame* GetMainWnd() const { return m_pMainFrame.get(); }
    CKelvaneDoc& GetDocument() const { return *m_pDocument; }
    const CRecentFileList& GetRecentFileList() const { return *m_pRecentFileList; }

    // The program: the command line, the application, the message loop. Returns the exit code.
    static int Run(int argc, char** argv);

public slots:
    void OnAppAbout();
    // SIGINT, SIGTERM or SIGHUP: the program ends as when its window is closed.
    void OnTerminationSignal();

private:
    // In a window, in full screen, or as a screensaver module; false when the window that
    // the screensaver names cannot be used (the reason is on standard error).
    bool ShowMainFrame(const CCommandLineInfo& cmdInfo);
    void OnOpenRecentFile(int nIndex);
    void OnDropFiles(const QStringList& arrPaths);
    void RecentFilesChanged();

    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::unique_ptr<CKelvaneDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
