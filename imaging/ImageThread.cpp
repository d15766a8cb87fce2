#include "ImageThread.h"

#include "CollageImage.h"
#include "CrawlSession.h"
#include "SharedGlobals.h"
#include "Trace.h"
#include "WorkerThread.h"

#include <exception>
#include <memory>
#include <mutex>
#include <string>

std::atomic<CWorkerThread*> g_pImageThread{nullptr};
// Filled only here, emptied by the view's timer step.
CHandOffSlot<CCollageImage> g_pFinishedImage;
std::atomic<std::int32_t> g_nImageIndex{0};
std::atomic<CDrawingContext*> g_pSharedDC{nullptr};
CLockedString g_strLoadingURL;
CCollageSurface g_collageSurface;

namespace {

// The modern load: the collage's background and size as they are now, and the crawler's manners
// before every request.
CPictureLoadOptions ModernLoadOptions(CCrawlSession& crawler) {
    CPictureLoadOptions options;
    options.bModern = true;
    options.background = g_collageSurface.GetBackground();
    options.mayRequest = [&crawler](const std::string& strURL) { return crawler.MayRequest(strURL); };
    g_collageSurface.GetClientSize(options.nClientWidth, options.nClientHeight);
    return options;
}

// Loads one picture and hands it over. The picture is complete before it enters the slot, and
// the slot is filled before the loading URL is emptied, so the view never sees a load end
// without its picture.
void LoadOnePicture(CCrawlSession& crawler, CDrawingContext* pDC) {
    auto pImage = std::make_unique<CCollageImage>();
    std::string strImageURL;
    std::string strPageURL;
    crawler.GetImageURL(g_nImageIndex.load(std::memory_order_acquire), strImageURL, strPageURL);
    // Its server may have been blocked since the index was drawn.
    if (crawler.IsBlockedURL(strImageURL))
        return;
    g_strLoadingURL.Set(strImageURL);
    // Only an empty slot is filled: a picture waiting there is never overwritten, and the new one
    // is dropped.
    const bool bModern = crawler.IsModernWeb();
    CPictureLoadOptions options = bModern ? ModernLoadOptions(crawler) : CPictureLoadOptions();
    options.pActivity = &crawler.GetActivity();
    CHttpSession* pSession = bModern ? &crawler.GetModeSession() : &crawler;
    if (pImage->LoadFromURL(pDC, pSession, strImageURL, strPageURL, options)) {
        pImage = g_pFinishedImage.Put(std::move(pImage));
        if (!pImage)
            crawler.GetActivity().NotePictureLoaded();
    }
    g_strLoadingURL.Set(std::string());
}

} // namespace

unsigned ImageThreadProc(void* pParam) {
    auto* pCrawler = static_cast<CCrawlSession*>(pParam);
    if (pCrawler == nullptr) {
        g_pImageThread.store(nullptr, std::memory_order_release);
        return 1;
    }
    Trace("Image loading thread started... \n");
    if (g_bRunning.load(std::memory_order_acquire)) {
        // The view's reference context stands in for its window's: pictures are built against it.
        if (CDrawingContext* pDC = g_pSharedDC.load(std::memory_order_acquire)) {
            try {
                LoadOnePicture(*pCrawler, pDC);
            } catch (const std::exception&) {
                // Out of memory, say: the load is dropped rather than the process.
                g_strLoadingURL.Set(std::string());
            }
        }
    }
    Trace("Image loading thread terminating... \n");
    g_pImageThread.store(nullptr, std::memory_order_release);
    return 0;
}

CWorkerThread* StartImageThread(CCrawlSession* pCrawler) {
    static std::mutex s_startMutex;
    return CWorkerThread::BeginIfIdle(&ImageThreadProc, pCrawler, g_pImageThread, s_startMutex);
}
