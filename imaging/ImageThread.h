#pragma once

class CCrawlSession;
class CWorkerThread;

// The image loading thread's procedure: loads the picture at g_nImageIndex through the crawler
// and leaves it in g_pFinishedImage when complete. 0 after a run, 1 when the crawler is null;
// clears g_pImageThread as its last act.
unsigned ImageThreadProc(void* pParam);

// Starts an image loading thread on the crawler, its handle in g_pImageThread before it runs.
// Refuses (nullptr, nothing started) while an image loading thread is alive.
CWorkerThread* StartImageThread(CCrawlSession* pCrawler);
