#include "KelvaneView.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "CollagePainter.h"
#include "CrawlThread.h"
#include "CurrentImagesDlg.h"
#include "DownloadFile.h"
#include "DrawingContext.h"
#include "GoToUrlDlg.h"
#include "ImageThread.h"
#include "OpenURL.h"
#include "QtText.h"
#include "ServerListingDlg.h"
#include "SetNumberImagesDlg.h"
#include "SetPauseDlg.h"
#include "SharedGlobals.h"
#include "ShutdownNoticeDlg.h"
#include "Trace.h"
#include "WorkerThread.h"

std::atomic<CKelvaneView*> g_pView{nullptr};

CKelvaneView::CKelvaneView(const std::string& strStartPage, const std::string& strSeedImageURL,
                           QWidget* pParent, const SCrawlModeSettings& crawlMode)
    : QWidget(pParent) {
    // Blocked servers are known before anything is filed or fetched.
    if (!m_crawler.GetBlockedHosts().Load(BlockedHostsPath()))
        Trace("Could not read the file of blocked servers.\n");
    m_crawler.SetModernWeb(crawlMode.bModernWeb);
    if (crawlMode.hostInterval)
        m_crawler.SetHostInterval(*crawlMode.hostInterval);
    PublishSurface();
    m_crawler.AddUnvisitedURL(strStartPage);
    NoteIfBlocked(strStartPage);
    m_crawler.AddImageURL(strSeedImageURL, strSeedImageURL);
    g_pView.store(this, std::memory_order_release);
    // Every paint covers the whole client area, so the background is never erased on its own.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    OnCreate();
}

CKelvaneView::~CKelvaneView() {
    OnDestroy();
    delete g_pSharedDC.exchange(nullptr, std::memory_order_acq_rel);
    // A picture finished but never placed.
    g_pFinishedImage.Take();
    m_images.clear();
    CKelvaneView* pThis = this;
    g_pView.compare_exchange_strong(pThis, nullptr, std::memory_order_acq_rel);
}

void CKelvaneView::OnCreate() {
    OnCollageActive();
}

void CKelvaneView::OnCollageActive() {
    m_bActive = !m_bActive;
    g_bRunning.store(m_bActive, std::memory_order_release);
    m_timer.stop();
    if (m_bActive) {
        m_timer.start(static_cast<int>(m_nPause), this);
        // Refused while the crawl thread of an earlier activation is still alive. That thread
        // has not yet made its end test, so it goes on crawling while there is work (URLs left or
        // a Go To URL page), as a new one would; without work it ends, as a new one would at once.
        StartCrawlThread(&m_crawler);
    }
    UpdateStatus();
}

void CKelvaneView::OnDestroy() {
    if (m_bDestroyed) {
        return;
    }
    m_bDestroyed = true;
    m_bActive = false;
    g_bRunning.store(false, std::memory_order_release);
    m_timer.stop();
    bool bAllJoined = false;
    {
        std::optional<CShutdownNoticeDlg> notice;
        if (m_bShutdownNotice) {
            notice.emplace(this);
            notice->ShowAndPaint();
        }
        // Workers stop at their next check of the running flag; no message is dispatched meanwhile.
        // They are waited for until their threads are done, thread-local clean-up included, not
        // only until they have cleared their handles.
        bAllJoined = CWorkerThread::JoinAll(std::chrono::steady_clock::now() + m_shutdownWait);
    }
    if (!bAllJoined) {
        // A worker that outlived the bound still holds the crawler and this view: end the process
        // here, before either is destroyed under it.
        Trace("Abandoning a worker thread at shutdown...\n");
        CDownloadFile::RemoveProcessFileName();
        std::fflush(nullptr);
        std::_Exit(EXIT_SUCCESS);
    }
}

void CKelvaneView::OnTimer(int nIDEvent) {
    if (nIDEvent != kCollageTimerID) {
        return;
    }
    AdvanceCollage();
    UpdateStatus();
    repaint();
}

void CKelvaneView::UpdateStatus() {
    const std::string strLoading = g_strLoadingURL.Get();
    if (!m_bActive)
        m_strStatus = kPausedText;
    else if (!strLoading.empty())
        m_strStatus = "Loading: " + strLoading;
    else if (HasCrawlEnded())
        m_strStatus = kCrawlEndedText;
    else
        m_strStatus = "Crawling: " + m_crawler.GetCurrentURL();
    emit StatusTextChanged(ToQString(m_strStatus));

    const CActivityRecord& activity = m_crawler.GetActivity();
    const int nPages = activity.GetPagesFetched();
    const int nPictures = activity.GetPicturesLoaded();
    m_strActivity = QStringLiteral("%1 %2 \u00b7 %3 %4")
                        .arg(nPages)
                        .arg(nPages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
                        .arg(nPictures)
                        .arg(nPictures == 1 ? QStringLiteral("picture") : QStringLiteral("pictures"));
    m_nActivityCounts = m_strActivity.size();
    const std::string strFailure = activity.GetLastFailure();
    if (!strFailure.empty())
        m_strActivity += QStringLiteral(" \u00b7 last failure: ") + ToQString(strFailure);
    emit ActivityTextChanged(m_strActivity);
}

void CKelvaneView::NoteIfBlocked(const std::string& strURL) {
    // The crawl passes over such a page without a word; the activity pane says why nothing came.
    if (!strURL.empty() && m_crawler.IsBlockedURL(strURL))
        m_crawler.GetActivity().NoteFailure(strURL + ": on a blocked server");
}

bool CKelvaneView::HasCrawlEnded() const {
    // The crawl thread ends by itself only when the store has run out; Go To URL starts it again.
    return g_pCrawlThread.load(std::memory_order_acquire) == nullptr && m_crawler.GetUnvisitedCount() == 0 &&
           !m_crawler.HasNextURL();
}

void CKelvaneView::AdvanceCollage() {
    PublishSurface();
    // The modern web shows no address twice at a time.
    CCollageLayout::AdvanceCollage(
        m_images, m_nImages, ClientRect(), m_crawler,
        [](CCrawlSession* pCrawler) { StartImageThread(pCrawler); }, m_crawler.IsModernWeb());
}

void CKelvaneView::PublishSurface() const {
    g_collageSurface.SetBackground(SRgbColour{static_cast<std::uint8_t>(m_crBackground.red()),
                                              static_cast<std::uint8_t>(m_crBackground.green()),
                                              static_cast<std::uint8_t>(m_crBackground.blue())});
    g_collageSurface.SetClientSize(static_cast<std::uint32_t>(std::max(width(), 0)),
                                   static_cast<std::uint32_t>(std::max(height(), 0)));
}

CRect CKelvaneView::ClientRect() const {
    return CRect{0, 0, width(), height()};
}

CCollageImage* CKelvaneView::ImageAt(std::int32_t x, std::int32_t y) const {
    return CCollageLayout::ImageAt(m_images, x, y);
}

std::string CKelvaneView::GetStatusText() const {
    return m_strStatus;
}

void CKelvaneView::paintEvent(QPaintEvent* /*pEvent*/) {
    QPainter painter(this);
    OnDraw(painter);
}

void CKelvaneView::OnDraw(QPainter& painter) {
    // Its presence tells the loader that the view has painted once.
    if (g_pSharedDC.load(std::memory_order_acquire) == nullptr) {
        g_pSharedDC.store(new CDrawingContext, std::memory_order_release);
    }
    m_rectClient = ClientRect();
    // The widget's backing store is the off-screen frame: the whole collage is composed there and
    // reaches the screen in one transfer after the paint, never half drawn.
    CCollagePainter::Compose(painter, m_rectClient, m_crBackground, m_images);
}

void CKelvaneView::timerEvent(QTimerEvent* pEvent) {
    if (pEvent->timerId() == m_timer.timerId()) {
        OnTimer(kCollageTimerID);
        return;
    }
    QWidget::timerEvent(pEvent);
}

void CKelvaneView::keyPressEvent(QKeyEvent* pEvent) {
    if (pEvent->key() == Qt::Key_Escape && pEvent->modifiers() == Qt::NoModifier) {
        OnCollageActive();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void CKelvaneView::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) {
        const QPoint point = pEvent->position().toPoint();
        OnLButtonDblClk(point.x(), point.y());
    }
    QWidget::mouseDoubleClickEvent(pEvent);
}

void CKelvaneView::OnLButtonDblClk(std::int32_t x, std::int32_t y) {
    const CCollageImage* pImage = ImageAt(x, y);
    if (pImage == nullptr) {
        return;
    }
    const std::string strPageURL = pImage->pageURL;
    if (strPageURL.empty()) {
        return;
    }
    OpenURL(strPageURL);
}

void CKelvaneView::OnSetPause() {
    CSetPauseDlg dlg(window());
    dlg.m_nPause = m_nPause;
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    m_nPause = dlg.m_nPause;
    const bool bWasRunning = m_timer.isActive();
    m_timer.stop();
    // An inactive collage takes the new pause at its next activation.
    if (bWasRunning) {
        m_timer.start(static_cast<int>(m_nPause), this);
    }
}

void CKelvaneView::OnSetNumberImages() {
    CSetNumberImagesDlg dlg(window());
    dlg.m_nImages = m_nImages;
    if (dlg.exec() == QDialog::Accepted) {
        // Takes effect when the next picture is placed.
        m_nImages = dlg.m_nImages;
    }
}

void CKelvaneView::OnSetBackground() {
    QColorDialog dlg(m_crBackground, window());
    // Qt's own dialog, which always shows its custom colours.
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    m_crBackground = dlg.selectedColor();
    PublishSurface();
    repaint();
}

void CKelvaneView::OnGoToURL() {
    CGoToUrlDlg dlg(window());
    dlg.m_strURL = m_strGoToURL;
    dlg.m_bRestart = m_bRestartSearch ? 1 : 0;
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    m_strGoToURL = dlg.m_strURL;
    m_bRestartSearch = dlg.m_bRestart != 0;
    if (m_bRestartSearch) {
        m_crawler.ClearServers();
    }
    m_crawler.AddUnvisitedURL(m_strGoToURL);
    NoteIfBlocked(m_strGoToURL);
    m_crawler.SetNextURL(m_strGoToURL);
    // A crawl that has ended (its start page failed, or its site is used up) starts again for
    // the new URL; a live crawl thread takes it at its next step. While off, the next switch-on
    // starts the thread.
    if (m_bActive) {
        StartCrawlThread(&m_crawler);
    }
    UpdateStatus();
}

void CKelvaneView::OnCurrentImages() {
    CCurrentImagesDlg dlg(window());
    // Read afresh whenever the dialog asks, since the collage goes on changing behind it.
    dlg.m_fnImageURLs = [this] {
        std::vector<std::string> urls;
        urls.reserve(m_images.size());
        for (const auto& pImage : m_images) {
            urls.push_back(pImage->imageURL);
        }
        return urls;
    };
    dlg.exec();
}

void CKelvaneView::OnServerListing() {
    CServerListingDlg dlg(window());
    dlg.m_pCrawler = &m_crawler;
    dlg.m_fnBlockServer = [this](const std::string& strHost) { BlockServer(strHost); };
    dlg.exec();
}
