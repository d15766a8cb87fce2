/*
 * Copies a host's record into plain strings; each picture gets its own copy of the shared page
 * URL.
 */
#include "ServerRecord.h"

CServerEntry CServerRecord::Snapshot() const {
    CServerEntry entry(m_strHost);
    entry.m_Unvisited = m_Unvisited;
    entry.m_Visited.assign(m_Visited.begin(), m_Visited.end());
    entry.m_ImageURLs = m_ImageURLs;
    entry.m_ImagePages.reserve(m_ImagePages.size());
    for (const auto& pPage : m_ImagePages)
        entry.m_ImagePages.push_back(*pPage);
    return entry;
}
