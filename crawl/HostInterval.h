#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

// Spaces the requests to each host at least one interval apart, counted across every thread
// that asks. A host is its name or address, whatever the scheme and port. Hosts are forgotten
// once their last request is an interval old, so memory follows the hosts in use.
class CHostInterval {
public:
    static constexpr std::chrono::milliseconds DEFAULT_INTERVAL{1000};

    explicit CHostInterval(std::chrono::milliseconds interval = DEFAULT_INTERVAL);

    // The lower-cased host of an absolute URL without its port (an IPv6 address keeps its
    // brackets); empty when the text is not one.
    static std::string HostOf(const std::string& strURL);

    // Takes the host's next turn and waits for it, no lock held, in short steps that watch the
    // running flag: true once the request may go, false as soon as the flag is down (the turn
    // is then spent unused).
    bool WaitForTurn(const std::string& strHost, const std::atomic<bool>& bRunning);

    std::chrono::milliseconds GetInterval() const { return m_interval; }
    std::size_t GetTrackedHostCount() const;

private:
    using Clock = std::chrono::steady_clock;

    const std::chrono::milliseconds m_interval;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Clock::time_point> m_LastTurn; // the latest turn given out
};
