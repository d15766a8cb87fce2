#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// A worker thread and the process's owner of all of them. A worker counts as alive until its
// procedure has returned and its thread-local objects (the thread's libcurl handles among them)
// are gone; the owner joins a worker once it has finished, at the next start or at JoinAll.
class CWorkerThread {
public:
    using Procedure = unsigned (*)(void* pParam);

    // Records the new thread in `handle` before the thread can run, so a procedure that ends
    // at once (and clears the handle as its last act) always leaves it clear. Returns the
    // thread, or nullptr with `handle` cleared when no thread could be started. The thread
    // object stays valid while the thread is alive.
    static CWorkerThread* Begin(Procedure pfnProcedure, void* pParam, std::atomic<CWorkerThread*>& handle);

    // As Begin, but only while `handle` is clear, tested and started under `lock`, so that two
    // callers never both see no thread. nullptr, nothing started, while a thread is alive.
    static CWorkerThread* BeginIfIdle(Procedure pfnProcedure, void* pParam,
                                      std::atomic<CWorkerThread*>& handle, std::mutex& lock);

    // Waits until no worker is alive or the deadline has passed, and joins those that have
    // finished. True when none is left alive.
    static bool JoinAll(std::chrono::steady_clock::time_point tDeadline);

    // Workers alive across the process.
    static int LiveCount();

    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    ~CWorkerThread();

private:
    struct SOwner;

    CWorkerThread() = default;
    static SOwner& Owner();
    static void JoinFinished(SOwner& owner);
    static void JoinFinishedAtExit();
    static void Run(CWorkerThread* pSelf, Procedure pfnProcedure, void* pParam);

    std::thread m_thread;
    bool m_bFinished = false; // under the owner's lock
};
