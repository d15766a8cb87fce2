/*
 * Answers from an origin's robots.txt rules whether a URL may be requested. IsAllowed reduces the
 * URL to its origin, GetRules finds or fetches that origin's rules, and the rules judge the path.
 * m_Recent and m_Index describe the same entries and change together under m_mutex.
 */
#include "RobotsCache.h"

#include "ParseURL.h"
#include "ServerHost.h"
#include "TransferError.h"

#include <utility>

CRobotsCache::CRobotsCache(CFetcher fetcher, std::size_t nCapacity)
    : m_fetcher(std::move(fetcher)), m_nCapacity(nCapacity > 0 ? nCapacity : 1) {}

std::string CRobotsCache::OriginOf(const std::string& strURL) {
    CParsedURL parsed;
    if (!ParseURL(strURL, parsed))
        return {};
    if (parsed.nServiceType != SERVICE_HTTP && parsed.nServiceType != SERVICE_HTTPS)
        return {};
    return std::string(parsed.nServiceType == SERVICE_HTTP ? "http://" : "https://") +
           ServerHost(parsed.strServer) + ":" + std::to_string(parsed.nPort);
}

std::shared_ptr<const CRobotsRules> CRobotsCache::GetRules(const std::string& strOrigin) {
    std::promise<std::shared_ptr<const CRobotsRules>> promise;
    CRulesFuture rules;
    bool bFetch = false;
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_Index.find(strOrigin); found != m_Index.end()) {
            // splice relinks the node without invalidating iterators, so the one stored in m_Index
            // stays good.
            m_Recent.splice(m_Recent.begin(), m_Recent, found->second);
            rules = found->second->rules;
        } else {
            // The future enters the cache before the fetch starts; a second asker finds it and
            // waits in get() instead of fetching again.
            rules = promise.get_future().share();
            m_Recent.push_front({strOrigin, rules});
            m_Index.emplace(strOrigin, m_Recent.begin());
            // The new entry is at the front and the capacity is at least 1, so the one dropped is
            // never the one just added. The index goes first because its key is read from the
            // node.
            if (m_Recent.size() > m_nCapacity) {
                // Threads still waiting on the evicted fetch keep its future.
                m_Index.erase(m_Recent.back().strOrigin);
                m_Recent.pop_back();
            }
            bFetch = true;
        }
    }
    if (bFetch) {
        CRobotsFetchResult result;
        try {
            result = m_fetcher(strOrigin);
        } catch (const CTransferError&) {
            // This result becomes rules that disallow everything and stays cached like any other,
            // so the origin is not fetched again while its entry is held.
            result = CRobotsFetchResult::Unreachable();
        } catch (...) {
            // Waiters must not wait for ever on a fetch that threw, and a later ask tries again.
            promise.set_exception(std::current_exception());
            Forget(strOrigin);
            throw;
        }
        promise.set_value(std::make_shared<const CRobotsRules>(CRobotsRules::FromFetch(result)));
    }
    return rules.get();
}

void CRobotsCache::Forget(const std::string& strOrigin) {
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_Index.find(strOrigin); found != m_Index.end()) {
        m_Recent.erase(found->second);
        m_Index.erase(found);
    }
}

bool CRobotsCache::IsAllowed(const std::string& strURL) {
    const std::string strOrigin = OriginOf(strURL);
    if (strOrigin.empty())
        return false;
    CParsedURL parsed;
    // OriginOf has already parsed this same text successfully, so the result needs no check.
    ParseURL(strURL, parsed);
    return GetRules(strOrigin)->IsAllowed(parsed.strObject);
}

std::size_t CRobotsCache::GetSize() const {
    const std::lock_guard lock(m_mutex);
    return m_Recent.size();
}

bool CRobotsCache::Holds(const std::string& strOrigin) const {
    const std::lock_guard lock(m_mutex);
    return m_Index.count(strOrigin) > 0;
}
