#pragma once

#include <string>
#include <vector>

// One host's record in the URL store as a plain copy, taken under the store's lock.
class CServerEntry {
public:
    CServerEntry() = default;
    explicit CServerEntry(std::string strHost) : m_strHost(std::move(strHost)) {}
    CServerEntry(const CServerEntry&) = default;
    CServerEntry& operator=(const CServerEntry&) = default;
    virtual ~CServerEntry() = default;

    std::string m_strHost;
    std::vector<std::string> m_Unvisited;  // not yet crawled, in order of arrival
    std::vector<std::string> m_Visited;    // taken for crawling, in order of taking
    std::vector<std::string> m_ImageURLs;  // pictures on this host
    std::vector<std::string> m_ImagePages; // m_ImagePages[i]: the page that showed m_ImageURLs[i]
};
