#pragma once

#include "RobotsFetchResult.h"
#include "RobotsRules.h"

#include <cstddef>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// The robots.txt rules of the origins a run has asked about, the most recently used ones kept.
// Any thread may ask; the first to ask about an origin fetches its robots.txt through the
// caller's fetcher, and others asking meanwhile wait for that one fetch.
class CRobotsCache {
public:
    static constexpr std::size_t DEFAULT_CAPACITY = 1000;
    // Given an origin, "http://example.org:80"; its robots.txt is the origin + "/robots.txt".
    // Runs on the asking thread with no lock held. A CTransferError counts as no answer.
    using CFetcher = std::function<CRobotsFetchResult(const std::string& strOrigin)>;

    explicit CRobotsCache(CFetcher fetcher, std::size_t nCapacity = DEFAULT_CAPACITY);

    // Scheme, host and port of an http or https URL, lower-cased and with the port always
    // written; empty for any other text.
    static std::string OriginOf(const std::string& strURL);

    // The rules of an origin (as OriginOf gives it), fetched on the first ask.
    std::shared_ptr<const CRobotsRules> GetRules(const std::string& strOrigin);
    // Whether the URL may be requested; never for what is not an http or https URL.
    bool IsAllowed(const std::string& strURL);

    std::size_t GetSize() const;
    // Whether the origin's rules are held or being fetched, without making it recent.
    bool Holds(const std::string& strOrigin) const;

private:
    using CRulesFuture = std::shared_future<std::shared_ptr<const CRobotsRules>>;
    struct CEntry {
        std::string strOrigin;
        CRulesFuture rules;
    };

    void Forget(const std::string& strOrigin);

    CFetcher m_fetcher;
    const std::size_t m_nCapacity;
    mutable std::mutex m_mutex;
    std::list<CEntry> m_Recent; // the most recently used first
    std::unordered_map<std::string, std::list<CEntry>::iterator> m_Index;
};
