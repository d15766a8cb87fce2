#include "CrawlThread.h"

#include "CrawlSession.h"
#include "SharedGlobals.h"
#include "Trace.h"
#include "WorkerThread.h"

#include <exception>
#include <mutex>

unsigned CrawlThreadProc(void* pParam) {
    auto* pCrawler = static_cast<CCrawlSession*>(pParam);
    if (!pCrawler) {
        g_pCrawlThread.store(nullptr, std::memory_order_release);
        return 1;
    }
    Trace("Crawl thread started...\n");
    try {
        while (g_bRunning.load(std::memory_order_acquire) && pCrawler->GetUnvisitedCount() != 0)
            pCrawler->CrawlStep(CRAWL_RANDOM);
    } catch (const std::exception&) {
        // Out of memory, say: the thread ends as after a normal run rather than the process.
    }
    Trace("Crawl thread terminating... \n");
    g_pCrawlThread.store(nullptr, std::memory_order_release);
    return 0;
}

CWorkerThread* StartCrawlThread(CCrawlSession* pCrawler) {
    // Test and start as one step, so that two callers cannot both see no thread.
    static std::mutex s_mutex;
    std::lock_guard lock(s_mutex);
    if (g_pCrawlThread.load(std::memory_order_acquire))
        return nullptr;
    return CWorkerThread::Begin(&CrawlThreadProc, pCrawler, g_pCrawlThread);
}
