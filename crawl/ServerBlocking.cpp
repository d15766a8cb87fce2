/*
 * Removes the hosts a rule covers from the URL store, keeping the records, the host index and the
 * two running counts in step under m_mutex.
 */
#include "CrawlSession.h"

#include <algorithm>

int CCrawlSession::BlockServer(const std::string& strRule) {
    // The rule holds before the store is swept: an add that comes after the sweep is refused.
    m_BlockedHosts.Add(strRule);
    return RemoveServer(strRule);
}

int CCrawlSession::RemoveServer(const std::string& strRule) {
    const std::string strNormal = CBlockedHosts::NormalizeRule(strRule);
    if (strNormal.empty())
        return 0;
    std::lock_guard lock(m_mutex);
    // Partitioning keeps the remaining hosts in order and leaves the covered records intact at the
    // tail, where the loop still reads their sizes and names before the erase.
    const auto itFirst = std::stable_partition(m_Servers.begin(), m_Servers.end(), [&](const auto& pRecord) {
        return !CBlockedHosts::RuleCovers(strNormal, pRecord->m_strHost);
    });
    const auto nRemoved = static_cast<int>(m_Servers.end() - itFirst);
    for (auto it = itFirst; it != m_Servers.end(); ++it) {
        m_nImageCount.fetch_sub(static_cast<int>((*it)->m_ImageURLs.size()), std::memory_order_relaxed);
        m_nUnvisitedCount.fetch_sub(static_cast<int>((*it)->m_Unvisited.size()), std::memory_order_relaxed);
        m_HostIndex.erase((*it)->m_strHost);
    }
    m_Servers.erase(itFirst, m_Servers.end());
    return nRemoved;
}
