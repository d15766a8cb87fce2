#include "WorkerThread.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <vector>

struct CWorkerThread::SOwner {
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::unique_ptr<CWorkerThread>> workers;
    std::atomic<int> nLive{0};
};

CWorkerThread::SOwner& CWorkerThread::Owner() {
    // Never destroyed, so that a worker still running as the process ends finds it in place and
    // no unjoined thread is ever destroyed.
    static auto* s_pOwner = [] {
        std::atexit(&CWorkerThread::JoinFinishedAtExit);
        return new SOwner;
    }();
    return *s_pOwner;
}

void CWorkerThread::JoinFinishedAtExit() {
    // A worker still running at a normal exit is left to the end of the process.
    SOwner& owner = Owner();
    std::lock_guard lock(owner.mutex);
    JoinFinished(owner);
}

CWorkerThread::~CWorkerThread() {
    if (m_thread.joinable())
        m_thread.join();
}

void CWorkerThread::JoinFinished(SOwner& owner) {
    // A finished thread has nothing left to run but its exit, so these joins return at once.
    std::erase_if(owner.workers, [](const auto& pWorker) { return pWorker->m_bFinished; });
}

void CWorkerThread::Run(CWorkerThread* pSelf, Procedure pfnProcedure, void* pParam) {
    // The thread's first thread-local object, so its last destroyed: the worker counts as
    // finished only once every other thread-local clean-up has run.
    struct SFinish {
        CWorkerThread* pWorker = nullptr;
        SFinish() = default;
        SFinish(const SFinish&) = delete;
        SFinish& operator=(const SFinish&) = delete;
        ~SFinish() {
            SOwner& owner = Owner();
            std::lock_guard lock(owner.mutex);
            pWorker->m_bFinished = true;
            owner.nLive.fetch_sub(1, std::memory_order_acq_rel);
            owner.finished.notify_all();
        }
    };
    thread_local SFinish t_finish;
    t_finish.pWorker = pSelf;
    pfnProcedure(pParam);
}

CWorkerThread* CWorkerThread::Begin(Procedure pfnProcedure, void* pParam,
                                    std::atomic<CWorkerThread*>& handle) {
    SOwner& owner = Owner();
    std::lock_guard lock(owner.mutex);
    JoinFinished(owner);
    std::unique_ptr<CWorkerThread> pWorker(new CWorkerThread);
    CWorkerThread* const pThread = pWorker.get();
    owner.workers.reserve(owner.workers.size() + 1);
    handle.store(pThread, std::memory_order_release);
    owner.nLive.fetch_add(1, std::memory_order_acq_rel);
    try {
        pThread->m_thread = std::thread(&CWorkerThread::Run, pThread, pfnProcedure, pParam);
    } catch (const std::system_error&) {
        owner.nLive.fetch_sub(1, std::memory_order_acq_rel);
        handle.store(nullptr, std::memory_order_release);
        return nullptr;
    }
    owner.workers.push_back(std::move(pWorker));
    return pThread;
}

CWorkerThread* CWorkerThread::BeginIfIdle(Procedure pfnProcedure, void* pParam,
                                          std::atomic<CWorkerThread*>& handle, std::mutex& lock) {
    std::lock_guard guard(lock);
    if (handle.load(std::memory_order_acquire) != nullptr)
        return nullptr;
    return Begin(pfnProcedure, pParam, handle);
}

bool CWorkerThread::JoinAll(std::chrono::steady_clock::time_point tDeadline) {
    SOwner& owner = Owner();
    std::unique_lock lock(owner.mutex);
    owner.finished.wait_until(lock, tDeadline,
                              [&] { return owner.nLive.load(std::memory_order_acquire) == 0; });
    JoinFinished(owner);
    return owner.nLive.load(std::memory_order_acquire) == 0;
}

int CWorkerThread::LiveCount() {
    return Owner().nLive.load(std::memory_order_acquire);
}
