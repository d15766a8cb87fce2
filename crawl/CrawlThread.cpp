#include "CrawlThread.h"

#include "CrawlSession.h"
#include "SharedGlobals.h"
#include "Trace.h"
#include "WorkerThread.h"

#include <exception>
#include <mutex>

std::atomic<CWorkerThread*> g_pCrawlThread{nullptr};

namespace {

// Held by a start while it tests for a live thread, and by the thread while it decides to end and
// clears its handle: a switch-on either sees the handle clear or is seen by the thread's last test.
std::mutex s_startMutex;

// The thread's end test. On false the handle is already clear, as the thread's last act.
bool GoOnCrawling(const CCrawlSession& crawler) {
    std::lock_guard lock(s_startMutex);
    if (g_bRunning.load(std::memory_order_acquire) &&
        (crawler.GetUnvisitedCount() != 0 || crawler.HasNextURL()))
        return true;
    Trace("Crawl thread terminating... \n");
    g_pCrawlThread.store(nullptr, std::memory_order_release);
    return false;
}

} // namespace

unsigned CrawlThreadProc(void* pParam) {
    auto* pCrawler = static_cast<CCrawlSession*>(pParam);
    if (!pCrawler) {
        g_pCrawlThread.store(nullptr, std::memory_order_release);
        return 1;
    }
    Trace("Crawl thread started...\n");
    try {
        while (GoOnCrawling(*pCrawler))
            pCrawler->CrawlStep(CRAWL_RANDOM);
    } catch (const std::exception&) {
        // Out of memory, say: the thread ends as after a normal run rather than the process.
        std::lock_guard lock(s_startMutex);
        Trace("Crawl thread terminating... \n");
        g_pCrawlThread.store(nullptr, std::memory_order_release);
    }
    return 0;
}

CWorkerThread* StartCrawlThread(CCrawlSession* pCrawler) {
    return CWorkerThread::BeginIfIdle(&CrawlThreadProc, pCrawler, g_pCrawlThread, s_startMutex);
}
