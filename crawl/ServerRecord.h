#pragma once

#include "ServerEntry.h"
#include "VisitedList.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// One host's record inside the URL store; the table owns it. CServerEntry is the copy of it
// that the store hands out.
class CServerRecord {
public:
    CServerRecord(std::string strHost, std::size_t nMaxVisited)
        : m_strHost(std::move(strHost)), m_Visited(nMaxVisited) {}
    CServerRecord(const CServerRecord&) = delete;
    CServerRecord& operator=(const CServerRecord&) = delete;
    virtual ~CServerRecord() = default;

    CServerEntry Snapshot() const;

    const std::string m_strHost;
    std::vector<std::string> m_Unvisited; // not yet crawled, in order of arrival
    CVisitedList m_Visited;               // taken for crawling, in order of taking
    std::vector<std::string> m_ImageURLs; // pictures on this host
    // m_ImagePages[i]: the page that showed m_ImageURLs[i]; the pictures of one page share it.
    std::vector<std::shared_ptr<const std::string>> m_ImagePages;
};
