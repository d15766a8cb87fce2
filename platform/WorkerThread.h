#pragma once

#include <atomic>
#include <mutex>

// A detached worker thread. Its object belongs to the platform: it is deleted when the
// thread's procedure returns.
class CWorkerThread {
public:
    using Procedure = unsigned (*)(void* pParam);

    // Records the new thread in `handle` before the thread can run, so a procedure that ends
    // at once (and clears the handle as its last act) always leaves it clear. Returns the
    // thread, or nullptr with `handle` cleared when no thread could be started.
    static CWorkerThread* Begin(Procedure pfnProcedure, void* pParam, std::atomic<CWorkerThread*>& handle);

    // As Begin, but only while `handle` is clear, tested and started under `lock`, so that two
    // callers never both see no thread. nullptr, nothing started, while a thread is alive.
    static CWorkerThread* BeginIfIdle(Procedure pfnProcedure, void* pParam,
                                      std::atomic<CWorkerThread*>& handle, std::mutex& lock);

    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Threads whose procedure has not returned yet, across the process.
    static int LiveCount();

private:
    CWorkerThread() = default;
    ~CWorkerThread() = default;

    static std::atomic<int> s_nLive;
};
