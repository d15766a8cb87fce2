#pragma once

#include "CollageSurface.h"
#include "HandOffSlot.h"
#include "LockedString.h"

#include <atomic>
#include <cstdint>

class CCollageImage;
class CCrawlSession;
class CDrawingContext;
class CWorkerThread;

// What the image loading thread shares with the view; the word-sized values hand over with
// release stores and acquire loads.
extern std::atomic<CWorkerThread*> g_pImageThread;
// The one-picture slot from the image loading thread to the view's timer.
extern CHandOffSlot<CCollageImage> g_pFinishedImage;
extern std::atomic<std::int32_t> g_nImageIndex;
extern std::atomic<CDrawingContext*> g_pSharedDC;
extern CLockedString g_strLoadingURL;
// The view's background and client size, for the modern load's transparency and scaling.
extern CCollageSurface g_collageSurface;

// The image loading thread's procedure: loads the picture at g_nImageIndex through the crawler
// and leaves it in g_pFinishedImage when complete. 0 after a run, 1 when the crawler is null;
// clears g_pImageThread as its last act.
unsigned ImageThreadProc(void* pParam);

// Starts an image loading thread on the crawler, its handle in g_pImageThread before it runs.
// Refuses (nullptr, nothing started) while an image loading thread is alive.
CWorkerThread* StartImageThread(CCrawlSession* pCrawler);
