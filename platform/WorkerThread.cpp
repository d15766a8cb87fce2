#include "WorkerThread.h"

#include <system_error>
#include <thread>

std::atomic<int> CWorkerThread::s_nLive{0};

CWorkerThread* CWorkerThread::Begin(Procedure pfnProcedure, void* pParam,
                                    std::atomic<CWorkerThread*>& handle) {
    auto* pThread = new CWorkerThread;
    handle.store(pThread, std::memory_order_release);
    s_nLive.fetch_add(1, std::memory_order_acq_rel);
    try {
        std::thread([pThread, pfnProcedure, pParam] {
            pfnProcedure(pParam);
            delete pThread;
            s_nLive.fetch_sub(1, std::memory_order_acq_rel);
        }).detach();
    } catch (const std::system_error&) {
        s_nLive.fetch_sub(1, std::memory_order_acq_rel);
        handle.store(nullptr, std::memory_order_release);
        delete pThread;
        return nullptr;
    }
    return pThread;
}

CWorkerThread* CWorkerThread::BeginIfIdle(Procedure pfnProcedure, void* pParam,
                                          std::atomic<CWorkerThread*>& handle, std::mutex& lock) {
    std::lock_guard guard(lock);
    if (handle.load(std::memory_order_acquire) != nullptr)
        return nullptr;
    return Begin(pfnProcedure, pParam, handle);
}

int CWorkerThread::LiveCount() {
    return s_nLive.load(std::memory_order_acquire);
}
