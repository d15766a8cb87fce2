#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QString>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "CollageLayout.h"
#include "CrawlModeSettings.h"
#include "CrawlSession.h"

class CPictureMenu;
class QContextMenuEvent;
class QImage;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QTimerEvent;

// The one view of the main window: owns the crawler and the pictures on screen, starts and stops
// the crawl and image loading threads, lays out and draws the collage on each tick of its timer
// and carries out the user's collage commands.
class CKelvaneView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCollageTimerID = 13;
    static constexpr int kDefaultImages = 12;
    static constexpr std::uint32_t kDefaultPause = 1000;
    // Longest time the view waits for its workers as the program ends, unless set otherwise.
    static constexpr int kShutdownWaitSeconds = 15;
    // The status line while the collage is off, and once the crawl has nothing left to visit.
    static constexpr const char* kPausedText = "Paused. Press Esc to go on.";
    static constexpr const char* kCrawlEndedText =
        "Crawl ended: no pages left to visit. Use Collage > Go To URL... to go on.";

    // The crawler starts in the mode the settings give, before its thread does.
    CKelvaneView(const std::string& strStartPage, const std::string& strSeedImageURL,
                 QWidget* pParent = nullptr, const SCrawlModeSettings& crawlMode = {});
    ~CKelvaneView() override;
    CKelvaneView(const CKelvaneView&) = delete;
    CKelvaneView& operator=(const CKelvaneView&) = delete;

    bool IsCollageActive() const { return m_bActive; }

    // The bound on the shutdown wait; a worker still alive at it is abandoned with the process.
    std::chrono::milliseconds GetShutdownWait() const { return m_shutdownWait; }
    void SetShutdownWait(std::chrono::milliseconds wait) { m_shutdownWait = wait; }
    // Off where no window but the view's may show, as in a screensaver's window.
    void SetShutdownNoticeShown(bool bShown) { m_bShutdownNotice = bShown; }

    // Stops the workers and waits for them, within the shutdown bound, behind the shutdown
    // notice. Runs once; the destructor runs it if the frame has not.
    void OnDestroy();

    // The timer step and the status line of one tick; timer events other than the collage
    // timer's do nothing here.
    void OnTimer(int nIDEvent);

    // The topmost picture containing the client point, or null.
    CCollageImage* ImageAt(std::int32_t x, std::int32_t y) const;

    // "Crawling: " or "Loading: " followed by the URL, or the paused or crawl-ended text, as
    // the last tick or switch wrote it.
    std::string GetStatusText() const;
    // Pages fetched, pictures loaded and the last failure, as the last tick or switch wrote them.
    QString GetActivityText() const { return m_strActivity; }
    // How much of the activity text the counts take, before the last failure.
    qsizetype GetActivityCountsLength() const { return m_nActivityCounts; }

    const CCollageLayout::ImageArray& GetImages() const { return m_images; }
    CCrawlSession& GetCrawler() { return m_crawler; }
    int GetNumberImages() const { return m_nImages; }
    std::uint32_t GetPause() const { return m_nPause; }
    QColor GetBackgroundColor() const { return m_crBackground; }
    const std::string& GetGoToURL() const { return m_strGoToURL; }
    bool GetRestartSearch() const { return m_bRestartSearch; }
    bool IsTimerRunning() const { return m_timer.isActive(); }

    // The file of blocked servers, read when the view is made: "Kelvane/blocked-hosts" in the
    // user's configuration folder.
    static std::string BlockedHostsPath();
    // The menu of the topmost picture at the client point, or null over the background.
    std::unique_ptr<CPictureMenu> MakePictureMenu(std::int32_t x, std::int32_t y);
    // Takes every picture of the host (or domain) off the collage, drops the host from the store,
    // never fetches from it again and adds it to the file of blocked servers; the number of
    // pictures taken off.
    int BlockServer(const std::string& strHost);
    // The collage as the view shows it, composed afresh at the client's size.
    QImage RenderFrame() const;
    // Writes RenderFrame() as PNG to the path and, with bLinks, the HTML page of its links beside
    // it; false with a text for the user in strError.
    bool SaveCollage(const QString& strPath, bool bLinks, QString& strError) const;

public slots:
    void OnCollageActive();
    void OnSetNumberImages();
    void OnSetPause();
    void OnSetBackground();
    void OnGoToURL();
    void OnCurrentImages();
    void OnServerListing();
    void OnSaveCollageAs();

signals:
    void StatusTextChanged(const QString& strText);
    void ActivityTextChanged(const QString& strText);

protected:
    bool event(QEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void OnCreate();
    void OnDraw(QPainter& painter);
    void OnLButtonDblClk(std::int32_t x, std::int32_t y);
    void AdvanceCollage();
    CRect ClientRect() const;
    // Tells the image loading thread the collage's background and client size.
    void PublishSurface() const;
    // Writes the status line and the activity text and tells the frame.
    void UpdateStatus();
    bool HasCrawlEnded() const;
    // A start page or Go To URL page on a blocked server is told as the last failure.
    void NoteIfBlocked(const std::string& strURL);

    CCrawlSession m_crawler;
    CCollageLayout::ImageArray m_images;
    CRect m_rectClient;
    QColor m_crBackground{255, 255, 255};
    bool m_bActive = false;
    int m_nImages = kDefaultImages;
    std::string m_strGoToURL = "http://";
    std::uint32_t m_nPause = kDefaultPause;
    bool m_bRestartSearch = true;
    QString m_strSavePath; // the file last chosen in Save Collage As, empty before
    bool m_bSaveLinks = false;

    std::string m_strStatus;
    QString m_strActivity;
    qsizetype m_nActivityCounts = 0;
    QBasicTimer m_timer;
    bool m_bDestroyed = false;
    std::chrono::milliseconds m_shutdownWait = std::chrono::seconds(kShutdownWaitSeconds);
    bool m_bShutdownNotice = true;
};

// The view made last, while it lives; null when there is none.
extern std::atomic<CKelvaneView*> g_pView;
