#include "MainFrame.h"

#include "AcceleratorTable.h"
#include "KelvaneView.h"
#include "MenuResource.h"
#include "QtText.h"
#include "RecentFileList.h"
#include "Resource.h"
#include "StatusPane.h"
#include "StringTable.h"
#include "X11Window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>

using namespace Resource;

namespace {

// Menu items stay selectable while grey, so that the status bar can show what a disabled
// command would do.
class CMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* pOption, const QWidget* pWidget,
                  QStyleHintReturn* pReturn) const override {
        if (hint == QStyle::SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, pOption, pWidget, pReturn);
    }
};

// The view's dialog commands and their handlers.
struct SViewCommand {
    unsigned nID;
    void (CKelvaneView::*pfnHandler)();
};

constexpr SViewCommand kViewCommands[] = {
    {ID_VIEW_CURRENTIMAGEURLS, &CKelvaneView::OnCurrentImages},
    {ID_VIEW_SERVERLISTING, &CKelvaneView::OnServerListing},
    {ID_COLLAGE_SETNUMBERIMAGES, &CKelvaneView::OnSetNumberImages},
    {ID_COLLAGE_SETPAUSEDURATION, &CKelvaneView::OnSetPause},
    {ID_COLLAGE_SETBACKGROUNDCOLOR, &CKelvaneView::OnSetBackground},
    {ID_COLLAGE_GOTOURL, &CKelvaneView::OnGoToURL},
    {ID_COLLAGE_SAVECOLLAGEAS, &CKelvaneView::OnSaveCollageAs},
};

// Commands that stay grey whatever happens: the document is never new, opened from a file
// dialog or saved, and there is nothing to edit.
constexpr unsigned kDisabledCommands[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE,  ID_FILE_SAVE_AS, ID_EDIT_UNDO,
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_NEXT_PANE,    ID_PREV_PANE,
};

} // namespace

CMainFrame::CMainFrame(const std::string& strStartPage, const std::string& strSeedImageURL, QWidget* pParent,
                       const SCrawlModeSettings& crawlMode)
    : QMainWindow(pParent) {
    PreCreateWindow();
    BuildMenus();
    BuildAccelerators();

    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("StatusBar%1").arg(AFX_IDW_STATUS_BAR));
    m_pPane = new CStatusPane(m_wndStatusBar);
    m_wndStatusBar->addWidget(m_pPane, 1);
    // Pane 0 takes what the activity pane leaves; FitPanes sets that pane's width.
    m_pActivityPane = new CStatusPane(m_wndStatusBar);
    m_pActivityPane->setObjectName(QStringLiteral("ActivityPane"));
    m_pActivityPane->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_wndStatusBar->addPermanentWidget(m_pActivityPane);
    setStatusBar(m_wndStatusBar);
    connect(m_pPane, &CStatusPane::Resized, this, &CMainFrame::FitPanes);
    SetPaneText(0, ToQString(LoadResourceString(AFX_IDS_IDLEMESSAGE)));

    m_pView = new CKelvaneView(strStartPage, strSeedImageURL, this, crawlMode);
    setCentralWidget(m_pView);
    m_pView->setFocus();
    connect(m_pView, &CKelvaneView::StatusTextChanged, this, &CMainFrame::OnStatusTextChanged);
    connect(m_pView, &CKelvaneView::ActivityTextChanged, this,
            [this](const QString& strText) { SetPaneText(1, strText); });
    SetPaneText(1, m_pView->GetActivityText());
    BindViewCommands();
    OnUpdateCollageActive();
    BuildModernWebCommand();
}

CMainFrame::~CMainFrame() {
    DestroyView();
    ReleaseHostWindow();
}

void CMainFrame::ReleaseHostWindow() {
    // The host owns its child windows: this one leaves it before the host's proxy goes, so that
    // each is destroyed once.
    if (!m_pHostWindow)
        return;
    if (m_pHostSizeTimer)
        m_pHostSizeTimer->stop();
    if (QWindow* pWindow = windowHandle())
        pWindow->setParent(nullptr);
    m_pHostWindow.reset();
}

void CMainFrame::PreCreateWindow() {
    // Always the same caption, never a document's name, and always the same place and size.
    setWindowTitle(ToQString(DocTemplateString(0)));
    move(0, 0);
    resize(kInitialWidth, kInitialHeight);
}

QAction* CMainFrame::AddCommand(QMenu* pMenu, const QString& strText, unsigned nID) {
    QAction* pAction = pMenu->addAction(strText);
    pAction->setData(nID);
    m_mapCommands[nID] = pAction;
    return pAction;
}

void CMainFrame::BuildMenus() {
    auto* pMenuStyle = new CMenuStyle;
    pMenuStyle->setParent(this);
    menuBar()->setNativeMenuBar(false);
    for (const SPopupMenu& popup : MainFrameMenu()) {
        QMenu* pMenu = menuBar()->addMenu(ToQString(popup.text));
        pMenu->setStyle(pMenuStyle);
        connect(pMenu, &QMenu::hovered, this, &CMainFrame::OnMenuSelect);
        connect(pMenu, &QMenu::aboutToHide, this, &CMainFrame::OnExitMenu);
        bool bAfterRecent = false;
        for (const SMenuItem& item : popup.items) {
            if (item.IsSeparator()) {
                QAction* pSeparator = pMenu->addSeparator();
                if (bAfterRecent)
                    m_pRecentEnd = pSeparator;
                bAfterRecent = false;
                continue;
            }
            QAction* pAction = AddCommand(pMenu, ToQString(item.text), item.nID);
            if (item.nID == ID_FILE_MRU_FILE1) {
                m_pFileMenu = pMenu;
                m_pRecentPlaceholder = pAction;
                pAction->setEnabled(false);
                bAfterRecent = true;
            }
        }
        if (popup.items.front().nID == ID_COLLAGE_ACTIVE)
            connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::OnUpdateCollageActive);
    }

    connect(CommandAction(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);
    connect(CommandAction(ID_APP_ABOUT), &QAction::triggered, this, &CMainFrame::AboutRequested);
    QAction* pActive = CommandAction(ID_COLLAGE_ACTIVE);
    pActive->setCheckable(true);
    connect(pActive, &QAction::triggered, this, &CMainFrame::OnCollageActive);
    QAction* pFullScreen = CommandAction(ID_VIEW_FULLSCREEN);
    pFullScreen->setCheckable(true);
    connect(pFullScreen, &QAction::triggered, this, &CMainFrame::OnViewFullScreen);
}

void CMainFrame::BuildAccelerators() {
    std::map<unsigned, QList<QKeySequence>> mapKeys;
    for (const SAccelerator& accel : MainFrameAccelerators())
        mapKeys[accel.nID].append(QKeySequence::fromString(ToQString(accel.key), QKeySequence::PortableText));
    for (const auto& [nID, keys] : mapKeys) {
        QAction* pAction = CommandAction(nID);
        if (!pAction) {
            // A key without a menu item, such as the pane keys: the window carries it.
            pAction = new QAction(this);
            pAction->setData(nID);
            addAction(pAction);
            m_mapCommands[nID] = pAction;
        }
        pAction->setShortcuts(keys);
        pAction->setShortcutContext(Qt::WindowShortcut);
        // The window carries every key too, so that they still work with the menu bar hidden.
        addAction(pAction);
    }
    for (unsigned nID : kDisabledCommands) {
        if (QAction* pAction = CommandAction(nID))
            pAction->setEnabled(false);
    }
}

void CMainFrame::BindViewCommands() {
    for (const SViewCommand& command : kViewCommands) {
        QAction* pAction = CommandAction(command.nID);
        connect(pAction, &QAction::triggered, m_pView, command.pfnHandler);
    }
}

QAction* CMainFrame::CommandAction(unsigned nID) const {
    const auto it = m_mapCommands.find(nID);
    return it == m_mapCommands.end() ? nullptr : it->second;
}

void CMainFrame::SetPaneText(int nIndex, const QString& strText) {
    if (nIndex == 0) {
        m_pPane->SetFullText(strText);
    } else if (nIndex == 1) {
        // The counts always show whole; only the failure after them is elided.
        const qsizetype nCounts =
            m_pView && strText == m_pView->GetActivityText() ? m_pView->GetActivityCountsLength() : 0;
        m_pActivityPane->SetFullText(strText, nCounts);
    } else {
        return;
    }
    FitPanes();
}

void CMainFrame::FitPanes() {
    // The two panes share what the bar gives them. Pane 0 (what is going on, or a menu prompt)
    // comes first: the activity pane keeps its counts and gives up the failure when both
    // texts do not fit.
    const int nShared = m_pPane->width() + m_pActivityPane->width();
    const int nActivity = m_pActivityPane->FullTextWidth();
    int nWidth = nActivity;
    if (m_pPane->FullTextWidth() + nActivity > nShared)
        nWidth = std::min(nActivity,
                          std::max(m_pActivityPane->KeptTextWidth(), nShared - m_pPane->FullTextWidth()));
    m_pActivityPane->SetWantedWidth(nWidth);
}

QString CMainFrame::GetPaneText(int nIndex) const {
    if (nIndex == 1)
        return m_pActivityPane->FullText();
    return nIndex == 0 ? m_pPane->FullText() : QString();
}

void CMainFrame::OnStatusTextChanged(const QString& strText) {
    // While a menu is open the pane belongs to the highlighted item's prompt.
    if (!qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        SetPaneText(0, strText);
}

void CMainFrame::OnMenuSelect(QAction* pAction) {
    // A command's prompt, or a blank pane for a command without one.
    const unsigned nID = pAction ? pAction->data().toUInt() : 0;
    SetPaneText(0, ToQString(CommandPrompt(nID)));
}

void CMainFrame::OnExitMenu() {
    // No tick comes while the collage is off to write over "Ready", so it says paused instead.
    if (m_pView && !m_pView->IsCollageActive()) {
        SetPaneText(0, ToQString(m_pView->GetStatusText()));
        return;
    }
    SetPaneText(0, ToQString(LoadResourceString(AFX_IDS_IDLEMESSAGE)));
}

void CMainFrame::OnUpdateCollageActive() {
    CommandAction(ID_COLLAGE_ACTIVE)->setChecked(m_pView && m_pView->IsCollageActive());
}

void CMainFrame::OnCollageActive() {
    if (m_pView)
        m_pView->OnCollageActive();
    OnUpdateCollageActive();
}

void CMainFrame::OnViewFullScreen() {
    SetFullScreen(!m_bFullScreen);
}

void CMainFrame::SetFullScreen(bool bFullScreen) {
    m_bFullScreen = bFullScreen;
    CommandAction(ID_VIEW_FULLSCREEN)->setChecked(bFullScreen);
    menuBar()->setVisible(!bFullScreen);
    m_wndStatusBar->setVisible(!bFullScreen);
    if (bFullScreen)
        showFullScreen();
    else
        showNormal();
}

void CMainFrame::ShowCollageOnly() {
    menuBar()->hide();
    m_wndStatusBar->hide();
    // Input belongs to the screensaver: a click must not open a browser over a locked screen.
    if (m_pView) {
        m_pView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pView->SetShutdownNoticeShown(false);
    }
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

bool CMainFrame::FillWindow(std::uint32_t nWindowId, std::string& strError) {
    if (!CX11Window::Size(nWindowId)) {
        strError = "there is no X11 window " + std::to_string(nWindowId) + " on this display";
        return false;
    }
    QWindow* pHost = QWindow::fromWinId(static_cast<WId>(nWindowId));
    if (pHost == nullptr) {
        strError = "the X11 window " + std::to_string(nWindowId) + " cannot be used";
        return false;
    }
    m_pHostWindow.reset(pHost);
    m_nHostWindowId = nWindowId;
    ShowCollageOnly();
    m_bFrameFitted = true; // the host's size, not the usual first size
    winId();
    windowHandle()->setParent(pHost);
    FollowHostSize();
    show();
    // A foreign window sends no resize events to this process: its size is checked instead.
    m_pHostSizeTimer = new QTimer(this);
    connect(m_pHostSizeTimer, &QTimer::timeout, this, &CMainFrame::FollowHostSize);
    m_pHostSizeTimer->start(500);
    return true;
}

void CMainFrame::FollowHostSize() {
    // A host that has gone leaves this window with nothing to show in: the program ends.
    // A window inside another is never the last one closed, so the program is asked to end.
    const std::optional<QSize> size = CX11Window::Size(m_nHostWindowId);
    if (!size) {
        close();
        QCoreApplication::quit();
        return;
    }
    if (geometry() != QRect(QPoint(0, 0), *size))
        setGeometry(QRect(QPoint(0, 0), *size));
}

void CMainFrame::CoverScreen() {
    ShowCollageOnly();
    m_bFrameFitted = true;
    setWindowFlags(windowFlags() | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    setGeometry(screen()->geometry());
    show();
}

void CMainFrame::BuildModernWebCommand() {
    QAction* pModern = CommandAction(ID_COLLAGE_MODERNWEB);
    pModern->setCheckable(true);
    connect(pModern, &QAction::triggered, this, &CMainFrame::OnModernWeb);
    if (auto* pMenu = qobject_cast<QMenu*>(pModern->parent()))
        connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::OnUpdateModernWeb);
    OnUpdateModernWeb();
}

void CMainFrame::OnUpdateModernWeb() {
    CommandAction(ID_COLLAGE_MODERNWEB)->setChecked(m_pView && m_pView->GetCrawler().IsModernWeb());
}

void CMainFrame::OnModernWeb() {
    // The next crawl step and the next picture download take the new mode.
    if (m_pView)
        m_pView->GetCrawler().SetModernWeb(!m_pView->GetCrawler().IsModernWeb());
    OnUpdateModernWeb();
}

void CMainFrame::SetRecentFiles(const CRecentFileList& recentFiles) {
    for (QAction* pAction : m_arrRecentActions) {
        m_mapCommands.erase(pAction->data().toUInt());
        m_pFileMenu->removeAction(pAction);
        delete pAction;
    }
    m_arrRecentActions.clear();

    // An empty list shows the grey placeholder; otherwise the entries stand in its place.
    const int nCount = recentFiles.GetSize();
    m_pRecentPlaceholder->setVisible(nCount == 0);
    if (nCount == 0)
        m_mapCommands[ID_FILE_MRU_FILE1] = m_pRecentPlaceholder;
    const std::string strCurrentDir = FileNameToStdString(QDir::currentPath());
    for (int i = 0; i < nCount; ++i) {
        const unsigned nID = ID_FILE_MRU_FILE1 + static_cast<unsigned>(i);
        auto* pAction =
            new QAction(FileNameToQString(recentFiles.GetDisplayName(i, strCurrentDir)), m_pFileMenu);
        pAction->setData(nID);
        m_pFileMenu->insertAction(m_pRecentEnd, pAction);
        connect(pAction, &QAction::triggered, this, [this, i] { emit RecentFileChosen(i); });
        m_arrRecentActions.push_back(pAction);
        m_mapCommands[nID] = pAction;
    }
}

bool CMainFrame::event(QEvent* pEvent) {
    switch (pEvent->type()) {
    case QEvent::StatusTip:
        // The pane follows the highlighted command's own prompt (OnMenuSelect).
        return true;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        FitFrameToInitialRect();
        break;
    default:
        break;
    }
    return QMainWindow::event(pEvent);
}

void CMainFrame::FitFrameToInitialRect() {
    // The window manager's frame becomes known only after the window is shown; the first
    // time it is, the outer frame is made 640 x 480 at the top-left corner.
    if (m_bFrameFitted || !windowHandle())
        return;
    const QMargins margins = windowHandle()->frameMargins();
    if (margins.isNull())
        return;
    m_bFrameFitted = true;
    setGeometry(margins.left(), margins.top(), kInitialWidth - margins.left() - margins.right(),
                kInitialHeight - margins.top() - margins.bottom());
}

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    DestroyView();
    pEvent->accept();
}

void CMainFrame::DestroyView() {
    if (!m_pView)
        return;
    // The view stops its workers behind the shutdown notice, then goes with its window.
    m_pView->OnDestroy();
    CKelvaneView* pView = m_pView;
    m_pView = nullptr;
    delete pView;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent) {
    const QList<QUrl> urls = pEvent->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            pEvent->acceptProposedAction();
            return;
        }
    }
}

void CMainFrame::dropEvent(QDropEvent* pEvent) {
    QStringList arrPaths;
    const QList<QUrl> urls = pEvent->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            arrPaths.append(url.toLocalFile());
    }
    if (arrPaths.isEmpty())
        return;
    pEvent->acceptProposedAction();
    activateWindow();
    emit FilesDropped(arrPaths);
}
