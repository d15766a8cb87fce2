#pragma once

#include <QMainWindow>
#include <QStringList>

#include "CrawlModeSettings.h"
#include <cstdint>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CKelvaneView;
class CRecentFileList;
class CStatusPane;
class QAction;
class QMenu;
class QStatusBar;
class QTimer;
class QWindow;

// The main window: fixed caption, the menu bar and its keys, a status bar of two panes (what
// is crawled or loaded, and at its right what the workers achieved and the last failure), and
// the collage view as its only client.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kInitialWidth = 640;
    static constexpr int kInitialHeight = 480;

    CMainFrame(const std::string& strStartPage, const std::string& strSeedImageURL,
               QWidget* pParent = nullptr, const SCrawlModeSettings& crawlMode = {});
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The view, until the window closes.
    CKelvaneView* GetView() const { return m_pView; }
    // The menu item or key of a command, or null.
    QAction* CommandAction(unsigned nID) const;

    // Pane 0 or the activity pane 1 of the status bar; GetPaneText gives the whole text,
    // however it shows. Pane 0 gets the room its text needs first.
    void SetPaneText(int nIndex, const QString& strText);
    QString GetPaneText(int nIndex) const;

    // Full screen: no menu or status bar and the collage over the whole screen; leaving it
    // gives the window back its place and size. The keys work either way.
    void SetFullScreen(bool bFullScreen);
    bool IsFullScreen() const { return m_bFullScreen; }

    // As a screensaver module: the collage alone, with no menu, status bar, mouse commands or
    // frame. FillWindow makes this window a child of the X11 window nWindowId and keeps it
    // the same size; false, with strError set, when that window is not on the display.
    bool FillWindow(std::uint32_t nWindowId, std::string& strError);
    void CoverScreen();

    // Shows the recent-file list in the File menu, in place of its placeholder.
    void SetRecentFiles(const CRecentFileList& recentFiles);

    QStatusBar* m_wndStatusBar = nullptr;

signals:
    void AboutRequested();
    void RecentFileChosen(int nIndex);
    void FilesDropped(const QStringList& arrPaths);

protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void PreCreateWindow();
    void BuildMenus();
    void BuildAccelerators();
    void BindViewCommands();
    QAction* AddCommand(QMenu* pMenu, const QString& strText, unsigned nID);
    void OnStatusTextChanged(const QString& strText);
    void FitPanes();
    void OnMenuSelect(QAction* pAction);
    void OnExitMenu();
    void OnUpdateCollageActive();
    void OnCollageActive();
    void OnViewFullScreen();
    void ShowCollageOnly();
    void FollowHostSize();
    // The Modern Web item: its check shows the crawler's mode, choosing it switches the mode.
    void BuildModernWebCommand();
    void OnUpdateModernWeb();
    void OnModernWeb();
    void FitFrameToInitialRect();
    void DestroyView();
    void ReleaseHostWindow();

    CKelvaneView* m_pView = nullptr; // a child widget, destroyed by DestroyView
    CStatusPane* m_pPane = nullptr;
    CStatusPane* m_pActivityPane = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentPlaceholder = nullptr;
    QAction* m_pRecentEnd = nullptr; // the separator after the recent-file entries
    std::vector<QAction*> m_arrRecentActions;
    std::map<unsigned, QAction*> m_mapCommands;
    bool m_bFrameFitted = false;
    bool m_bFullScreen = false;
    // The screensaver's window, when there is one: this window's parent, so not a QObject child.
    std::unique_ptr<QWindow> m_pHostWindow;
    std::uint32_t m_nHostWindowId = 0;
    QTimer* m_pHostSizeTimer = nullptr;
};
