#pragma once

#include "HandOffSlot.h"
#include "LockedString.h"

#include <atomic>
#include <cstdint>

class CWorkerThread;
class CCollageImage;
class CDrawingContext;
class CKelvaneView;

// The state the user-interface thread, the crawl thread and the image loading thread share.
// The word-sized values hand over with release stores and acquire loads.
extern std::atomic<bool> g_bRunning;
extern std::atomic<CWorkerThread*> g_pCrawlThread;
extern std::atomic<CWorkerThread*> g_pImageThread;
// The one-picture slot from the image loading thread to the timer; it is defined with the image
// loading thread, where the picture type is complete.
extern CHandOffSlot<CCollageImage> g_pFinishedImage;
extern std::atomic<std::int32_t> g_nImageIndex;
extern std::atomic<CDrawingContext*> g_pSharedDC;
extern std::atomic<CKelvaneView*> g_pView;
extern CLockedString g_strLoadingURL;
