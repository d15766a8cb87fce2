/*
 * Keeps the crawler's URL store, one record per host, behind a single mutex. Links and pictures
 * are filed into their host's record, which is made on demand and may push another host out, and
 * are read back by one index that runs across all records in table order. The two atomic totals
 * change under the same mutex as the lists they count, so the index arithmetic fits the lists,
 * while other threads can read the totals without locking. A URL that is taken moves to its host's
 * visited list, which makes later adds of it fail.
 */
#include "CrawlSession.h"

#include "BuildSettings.h"
#include "ModernWebManners.h"
#include "ParseURL.h"
#include "Random.h"

namespace {

// The entry holding global index nIndex of the lists selected by `list`, walking the table
// in order; the index counts on from the first entry again past the end.
template <typename ListOf>
CServerRecord* WalkToIndex(const std::vector<std::unique_ptr<CServerRecord>>& servers, int nTotal, int nIndex,
                           ListOf list, std::size_t& nElement) {
    // nTotal must not be 0; the callers return early in that case. A negative index counts from
    // the end: with 5 entries, -1 becomes 4.
    int nWanted = nIndex % nTotal;
    if (nWanted < 0)
        nWanted += nTotal;
    int nPassed = 0;
    for (const auto& pEntry : servers) {
        // With lists of 3, 0 and 4 entries, index 5 passes the first two and stops in the third at
        // element 5 - 3 = 2.
        const int nHere = static_cast<int>(list(*pEntry).size());
        if (nWanted < nPassed + nHere) {
            nElement = static_cast<std::size_t>(nWanted - nPassed);
            return pEntry.get();
        }
        nPassed += nHere;
    }
    return nullptr;
}

bool Contains(const std::vector<std::string>& list, const std::string& str) {
    for (const auto& element : list)
        if (element == str)
            return true;
    return false;
}

} // namespace

CCrawlSession::CCrawlSession() : m_pModernSession(std::make_unique<CHttpSession>()) {
    // The modern session has settings of its own, fixed from here on, so that switching the mode
    // never touches the settings of a transfer in progress.
    CHttpSettings settings = GetSettings();
    settings.bModernWeb = true;
    settings.strUserAgent = MakeModernUserAgent(KELVANE_VERSION_TEXT, KELVANE_CONTACT_ADDRESS);
    m_pModernSession->SetSettings(settings);
    // Built on the modern session, which the class declares earlier and so destroys later; keep
    // that member order.
    m_pManners = std::make_unique<CModernWebManners>(*m_pModernSession);
}

CCrawlSession::~CCrawlSession() {
    ClearServers();
}

// The table never holds two records of one host, so the index finds the one the walk would.
CServerRecord* CCrawlSession::FindServer(std::string_view host) const {
    const auto it = m_HostIndex.find(host);
    return it == m_HostIndex.end() ? nullptr : it->second;
}

// Takes no lock, so the caller must hold m_mutex, and the pointer is good only while it does: a
// later call may evict the record. Growth of the table doesn't move records, because the vector
// holds pointers, so those in m_HostIndex stay valid.
CServerRecord* CCrawlSession::FindOrCreateServer(std::string_view host) {
    if (CServerRecord* pFound = FindServer(host))
        return pFound;
    auto pNew =
        std::make_unique<CServerRecord>(std::string(host), static_cast<std::size_t>(m_nMaxVisitedPerServer));
    CServerRecord* const pResult = pNew.get();
    // The table grows to one more than the limit; after that a new host replaces a random one
    // of the first m_nMaxServers slots, so the last slot is never the victim.
    if (static_cast<int>(m_Servers.size()) > m_nMaxServers) {
        const int nVictim = Rand() % m_nMaxServers;
        std::unique_ptr<CServerRecord>& slot = m_Servers[static_cast<std::size_t>(nVictim)];
        // The victim's URLs go with it, so both totals drop first; otherwise an index could fall
        // on entries that no longer exist.
        m_nImageCount.fetch_sub(static_cast<int>(slot->m_ImageURLs.size()), std::memory_order_relaxed);
        m_nUnvisitedCount.fetch_sub(static_cast<int>(slot->m_Unvisited.size()), std::memory_order_relaxed);
        // The victim's index node is taken over by the new host, so an eviction allocates no node.
        auto node = m_HostIndex.extract(slot->m_strHost);
        // The old key views the victim's own host string, so the node has to leave the map before
        // the slot is overwritten. The new key must view the new record's string for the same
        // reason.
        node.key() = pResult->m_strHost;
        node.mapped() = pResult;
        slot = std::move(pNew);
        m_HostIndex.insert(std::move(node));
    } else {
        m_Servers.push_back(std::move(pNew));
        // The key is taken from the record and not from the parameter, whose text may not outlive
        // the call.
        m_HostIndex.emplace(pResult->m_strHost, pResult);
    }
    return pResult;
}

bool CCrawlSession::AddUnvisitedURL(std::string strURL) {
    return FileUnvisitedURL(strURL);
}

// True only when the URL was newly filed. Until then strURL is not moved from, so a refused caller
// still has its text.
bool CCrawlSession::FileUnvisitedURL(std::string& strURL) {
    if (strURL.size() > kMaxURLLength)
        return false;
    CURLParts parts;
    if (!SplitURL(strURL, parts))
        return false;
    std::lock_guard lock(m_mutex);
    // Tested before the record is looked up, so a blocked host neither gets a record nor evicts
    // another host.
    if (m_BlockedHosts.IsBlocked(parts.server))
        return false;
    CServerRecord* const pEntry = FindOrCreateServer(parts.server);
    // A full list refuses new links, whereas a full picture list replaces an old entry.
    if (static_cast<int>(pEntry->m_Unvisited.size()) >= m_nMaxUnvisitedPerServer)
        return false;
    if (Contains(pEntry->m_Unvisited, strURL) || pEntry->m_Visited.Contains(strURL))
        return false;
    pEntry->m_Unvisited.push_back(std::move(strURL));
    m_nUnvisitedCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool CCrawlSession::AddImageURL(std::string strImageURL, std::string strPageURL) {
    if (strPageURL.size() > kMaxURLLength)
        return false;
    return AddImageURL(std::move(strImageURL), std::make_shared<const std::string>(std::move(strPageURL)));
}

bool CCrawlSession::AddImageURL(std::string strImageURL, const std::shared_ptr<const std::string>& pPageURL) {
    return FileImageURL(strImageURL, pPageURL);
}

// True only when the number of pictures grew. False therefore also covers a picture that was
// stored over another one, in which case strImageURL has been moved from.
bool CCrawlSession::FileImageURL(std::string& strImageURL,
                                 const std::shared_ptr<const std::string>& pPageURL) {
    if (strImageURL.size() > kMaxURLLength || !pPageURL || pPageURL->size() > kMaxURLLength)
        return false;
    CURLParts parts;
    if (!SplitURL(strImageURL, parts))
        return false;
    std::lock_guard lock(m_mutex);
    if (m_BlockedHosts.IsBlocked(parts.server))
        return false;
    CServerRecord* const pEntry = FindOrCreateServer(parts.server);
    // A known picture keeps the page it was first seen on.
    if (Contains(pEntry->m_ImageURLs, strImageURL))
        return false;
    if (static_cast<int>(pEntry->m_ImageURLs.size()) < m_nMaxImagesPerServer) {
        // The two lists run in parallel: the page at a position belongs to the picture at the same
        // position, so they must change together.
        pEntry->m_ImageURLs.push_back(std::move(strImageURL));
        pEntry->m_ImagePages.push_back(pPageURL);
        m_nImageCount.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    // Once the list is full a random slot gets the new picture and its page, and the total stays
    // as it is.
    const auto nVictim = static_cast<std::size_t>(Rand() % m_nMaxImagesPerServer);
    pEntry->m_ImageURLs[nVictim] = std::move(strImageURL);
    pEntry->m_ImagePages[nVictim] = pPageURL;
    return false;
}

// The index may come from a count read before the lock was taken. It wraps instead of failing:
// index 7, chosen from 8 URLs, picks entry 2 when only 5 are left. An empty store gives the
// kNoUnvisitedURL text, not an empty string.
std::string CCrawlSession::TakeUnvisitedURL(int nIndex) {
    std::lock_guard lock(m_mutex);
    const int nTotal = m_nUnvisitedCount.load(std::memory_order_relaxed);
    if (nTotal == 0)
        return kNoUnvisitedURL;
    std::size_t nElement = 0;
    CServerRecord* const pEntry = WalkToIndex(
        m_Servers, nTotal, nIndex, [](const CServerRecord& e) -> const auto& { return e.m_Unvisited; },
        nElement);
    if (!pEntry)
        return kNoUnvisitedURL;
    std::string strURL = std::move(pEntry->m_Unvisited[nElement]);
    pEntry->m_Unvisited.erase(pEntry->m_Unvisited.begin() + static_cast<std::ptrdiff_t>(nElement));
    // Done under the same lock as the removal, so no other thread can file the URL again in
    // between.
    pEntry->m_Visited.Add(strURL);
    m_nUnvisitedCount.fetch_sub(1, std::memory_order_relaxed);
    return strURL;
}

// Leaves the picture in the store and hands out copies, which stay valid after the lock is
// released. When there is no picture, both output strings keep their old contents.
std::string CCrawlSession::GetImageURL(int nIndex, std::string& strImageURL, std::string& strPageURL) {
    std::lock_guard lock(m_mutex);
    const int nTotal = m_nImageCount.load(std::memory_order_relaxed);
    if (nTotal == 0)
        return kNoImageURL;
    std::size_t nElement = 0;
    const CServerRecord* const pEntry = WalkToIndex(
        m_Servers, nTotal, nIndex, [](const CServerRecord& e) -> const auto& { return e.m_ImageURLs; },
        nElement);
    if (!pEntry)
        return kNoImageURL;
    strImageURL = pEntry->m_ImageURLs[nElement];
    strPageURL = *pEntry->m_ImagePages[nElement];
    return strImageURL;
}

void CCrawlSession::ClearServers() {
    std::lock_guard lock(m_mutex);
    // The index goes first, since its keys view strings inside the records.
    m_HostIndex.clear();
    m_Servers.clear();
    m_nUnvisitedCount.store(0, std::memory_order_relaxed);
    m_nImageCount.store(0, std::memory_order_relaxed);
}

std::vector<CServerEntry> CCrawlSession::CopyServers() const {
    std::lock_guard lock(m_mutex);
    std::vector<CServerEntry> copy;
    copy.reserve(m_Servers.size());
    for (const auto& pRecord : m_Servers)
        copy.push_back(pRecord->Snapshot());
    return copy;
}

std::string CCrawlSession::GetCurrentURL() const {
    std::lock_guard lock(m_mutex);
    return m_strCurrentURL;
}

void CCrawlSession::SetCurrentURL(std::string strURL) {
    std::lock_guard lock(m_mutex);
    m_strCurrentURL = std::move(strURL);
}

std::string CCrawlSession::GetNextURL() const {
    std::lock_guard lock(m_mutex);
    return m_strNextURL;
}

bool CCrawlSession::HasNextURL() const {
    std::lock_guard lock(m_mutex);
    return !m_strNextURL.empty();
}

void CCrawlSession::SetNextURL(std::string strURL) {
    std::lock_guard lock(m_mutex);
    m_strNextURL = std::move(strURL);
}

std::string CCrawlSession::TakeNextURL() {
    std::lock_guard lock(m_mutex);
    std::string strNext = std::move(m_strNextURL);
    // A moved-from string has unspecified contents, so it is emptied explicitly for HasNextURL to
    // report false.
    m_strNextURL.clear();
    return strNext;
}

// Takes no lock, and the getters return references to these strings, so call it from the thread
// that resolves links against them.
void CCrawlSession::SetCurrentPage(std::string strHost, std::string strPath) {
    m_strCurrentHost = std::move(strHost);
    m_strCurrentPath = std::move(strPath);
}
