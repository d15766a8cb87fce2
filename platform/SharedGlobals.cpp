#include "SharedGlobals.h"

std::string CLockedString::Get() const {
    std::lock_guard lock(m_mutex);
    return m_str;
}

void CLockedString::Set(std::string strValue) {
    std::lock_guard lock(m_mutex);
    m_str = std::move(strValue);
}

std::atomic<bool> g_bRunning{false};
std::atomic<CWorkerThread*> g_pCrawlThread{nullptr};
std::atomic<CWorkerThread*> g_pImageThread{nullptr};
std::atomic<std::int32_t> g_nImageIndex{0};
std::atomic<CDrawingContext*> g_pSharedDC{nullptr};
std::atomic<CKelvaneView*> g_pView{nullptr};
CLockedString g_strLoadingURL;
