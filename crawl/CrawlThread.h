#pragma once

#include <atomic>

class CCrawlSession;
class CWorkerThread;

// The live crawl thread, or null; set with a release store, read with acquire loads.
extern std::atomic<CWorkerThread*> g_pCrawlThread;

// The crawl thread's procedure: crawl steps back to back while the collage runs and unvisited
// URLs remain. 0 after a normal run, 1 when the crawler is null; clears g_pCrawlThread last.
unsigned CrawlThreadProc(void* pParam);

// Starts a crawl thread on the crawler, its handle in g_pCrawlThread before it runs. Refuses
// (nullptr, nothing started) while a crawl thread is alive, so two never run at once; a thread
// alive at a refusal has not yet taken its last look at the running flag and the store, so it
// carries on when the collage runs and URLs remain.
CWorkerThread* StartCrawlThread(CCrawlSession* pCrawler);
