/*
 * Hands each caller a turn for its host under the lock, then sleeps without the lock until that
 * time comes or the running flag drops.
 */
#include "HostInterval.h"

#include "ParseURL.h"
#include "ServerHost.h"

#include <algorithm>
#include <thread>

namespace {

// How often a waiting thread looks at the running flag.
constexpr std::chrono::milliseconds WAIT_STEP{10};

} // namespace

CHostInterval::CHostInterval(std::chrono::milliseconds interval)
    : m_interval(std::max(interval, std::chrono::milliseconds{0})) {}

std::string CHostInterval::HostOf(const std::string& strURL) {
    CParsedURL parsed;
    if (!ParseURL(strURL, parsed) || parsed.strServer.empty())
        return {};
    return ServerHost(parsed.strServer);
}

bool CHostInterval::WaitForTurn(const std::string& strHost, const std::atomic<bool>& bRunning) {
    Clock::time_point tTurn;
    {
        const std::lock_guard lock(m_mutex);
        const Clock::time_point tNow = Clock::now();
        // A host dropped here would get the present moment as its turn anyway, so forgetting it
        // delays nobody less.
        std::erase_if(m_LastTurn, [&](const auto& entry) { return entry.second + m_interval <= tNow; });
        const auto [found, bNew] = m_LastTurn.try_emplace(strHost, tNow);
        // With a 1000 ms interval and a last turn at 5000, a caller at 5200 gets 6000 and the next
        // one at 5300 gets 7000.
        if (!bNew)
            found->second = std::max(tNow, found->second + m_interval);
        tTurn = found->second;
    }
    for (;;) {
        if (!bRunning.load(std::memory_order_acquire))
            return false;
        const Clock::time_point tNow = Clock::now();
        if (tNow >= tTurn)
            return true;
        // Sleeps at most WAIT_STEP at a time, so a dropped flag is noticed soon.
        std::this_thread::sleep_for(std::min<Clock::duration>(tTurn - tNow, WAIT_STEP));
    }
}

std::size_t CHostInterval::GetTrackedHostCount() const {
    const std::lock_guard lock(m_mutex);
    return m_LastTurn.size();
}
