#include "SharedGlobals.h"

std::atomic<bool> g_bRunning{false};
std::atomic<CWorkerThread*> g_pCrawlThread{nullptr};
std::atomic<CWorkerThread*> g_pImageThread{nullptr};
std::atomic<std::int32_t> g_nImageIndex{0};
std::atomic<CDrawingContext*> g_pSharedDC{nullptr};
std::atomic<CKelvaneView*> g_pView{nullptr};
CLockedString g_strLoadingURL;
