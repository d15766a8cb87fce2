#include "WaitForWorkers.h"

#include "WorkerThread.h"

#include <chrono>
#include <thread>

bool WaitForWorkers() {
    using Clock = std::chrono::steady_clock;
    // Long enough for any worker of a passing test; only a hung one reaches it.
    const auto tGiveUp = Clock::now() + std::chrono::seconds(30);
    while (CWorkerThread::LiveCount() != 0 && Clock::now() < tGiveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return CWorkerThread::LiveCount() == 0;
}
