#pragma once

#include "ActivityRecord.h"
#include "BlockedHosts.h"
#include "HttpSession.h"
#include "ServerEntry.h"
#include "ServerRecord.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CLineSource;
class CModernWebManners;

// How a crawl step picks the unvisited URL it takes.
enum ECrawlMode : int {
    CRAWL_FIRST = 0,
    CRAWL_LAST = 1,
    CRAWL_RANDOM = 3,
};

// The crawler: the URL store grouped by host, link resolution and page parsing. One mutex
// makes every store operation and every access to the current and next URL atomic; no
// network transfer ever runs under it. The crawler is also the internet session through which
// its pages and the pictures it found are opened.
class CCrawlSession : public CHttpSession {
public:
    static constexpr const char* kNoUnvisitedURL = "ERROR retrieving Unvisited URL";
    static constexpr const char* kNoImageURL = "ERROR retrieving image URL";
    // The longest URL the store files, page URLs of pictures included; no longer one could be
    // requested by the classic platform either.
    static constexpr std::size_t kMaxURLLength = 2083;

    CCrawlSession();
    virtual ~CCrawlSession();
    CCrawlSession(const CCrawlSession&) = delete;
    CCrawlSession& operator=(const CCrawlSession&) = delete;

    // URL store.
    bool AddUnvisitedURL(std::string strURL);
    bool AddImageURL(std::string strImageURL, std::string strPageURL);
    // The same, for pictures that share the page URL they are filed with.
    bool AddImageURL(std::string strImageURL, const std::shared_ptr<const std::string>& pPageURL);
    std::string TakeUnvisitedURL(int nIndex);
    std::string GetImageURL(int nIndex, std::string& strImageURL, std::string& strPageURL);
    void ClearServers();

    // Blocked servers: nothing on them is filed or requested.
    CBlockedHosts& GetBlockedHosts() { return m_BlockedHosts; }
    bool IsBlockedURL(const std::string& strURL) const { return m_BlockedHosts.IsBlockedURL(strURL); }
    // Blocks the host or domain and drops the records it covers; the number of records dropped.
    int BlockServer(const std::string& strRule);
    // Drops the record of every host the rule covers, with all its lists; the number dropped.
    int RemoveServer(const std::string& strRule);

    // A consistent copy of the whole table, taken under the store's lock.
    std::vector<CServerEntry> CopyServers() const;
    // Shows each record in table order to visit(const CServerRecord&), under the store's lock
    // and without a copy; visit must not call back into the crawler.
    template <typename Visit> void ForEachServer(Visit visit) const {
        std::lock_guard lock(m_mutex);
        for (const auto& pRecord : m_Servers)
            visit(static_cast<const CServerRecord&>(*pRecord));
    }

    int GetUnvisitedCount() const { return m_nUnvisitedCount.load(std::memory_order_relaxed); }
    int GetImageCount() const { return m_nImageCount.load(std::memory_order_relaxed); }
    int GetMaxServers() const { return m_nMaxServers; }
    int GetMaxUnvisitedPerServer() const { return m_nMaxUnvisitedPerServer; }
    int GetMaxImagesPerServer() const { return m_nMaxImagesPerServer; }
    int GetMaxVisitedPerServer() const { return m_nMaxVisitedPerServer; }

    std::string GetCurrentURL() const;
    void SetCurrentURL(std::string strURL);
    std::string GetNextURL() const;
    bool HasNextURL() const;
    void SetNextURL(std::string strURL);
    // Reads and empties the next URL in one step.
    std::string TakeNextURL();

    // The page links are resolved against; written by the crawl thread before it parses.
    void SetCurrentPage(std::string strHost, std::string strPath);
    const std::string& GetCurrentHost() const { return m_strCurrentHost; }
    const std::string& GetCurrentPath() const { return m_strCurrentPath; }

    // Link resolution and classification: rewrite the link in place.
    bool ResolveURL(std::string& strLink) const;
    bool IsCrawlableLink(std::string& strLink) const;
    bool IsImageURL(std::string& strLink) const;

    // Page parsing: 1 if at least one line was read, else 0. CTransferError from the source
    // passes through.
    int ParsePage(CLineSource* pFile);
    static std::string GetAttributeValue(const std::string& strLine, const std::string& strName, int nStart);

    // One crawl step: 1 if a page answered 200 and at least one line of it was read, else 0.
    int CrawlStep(int nMode);

    bool IsParsing() const { return m_bParsing.load(std::memory_order_acquire); }

    // The modern web mode: off by default. Any thread may switch it; a step in progress keeps
    // the mode it began with.
    void SetModernWeb(bool bModernWeb) { m_bModernWeb.store(bModernWeb, std::memory_order_release); }
    bool IsModernWeb() const { return m_bModernWeb.load(std::memory_order_acquire); }
    // The least time between two requests to one host in the modern mode.
    void SetHostInterval(std::chrono::milliseconds interval);
    // The session requests go through in the current mode: http only in the classic one, the
    // modern web's settings in the other. Both live as long as the crawler.
    CHttpSession& GetModeSession();
    // Whether the URL may be requested: never on a blocked server; in the modern mode only when
    // robots.txt allows it and its host's turn has come (false if the running flag drops
    // meanwhile). Any thread may ask.
    bool MayRequest(const std::string& strURL);

    // Pages fetched, pictures loaded and the last failure of the steps and loads through this
    // crawler, for the status bar.
    CActivityRecord& GetActivity() { return m_activity; }
    const CActivityRecord& GetActivity() const { return m_activity; }

private:
    // The URL a step takes by the mode, or false when there is none to take.
    bool TakeStepURL(int nMode, std::string& strURL);
    int ModernCrawlStep(const std::string& strURL);
    // Files a page reached by a redirect in its host's visited list, and takes it from the
    // unvisited one, so that it is not crawled again.
    void FileVisited(const std::string& strURL);
    // The two add operations, taking the URL's text only when they file it, so that the parser
    // reuses a refused link's buffer for the next one.
    bool FileUnvisitedURL(std::string& strURL);
    bool FileImageURL(std::string& strImageURL, const std::shared_ptr<const std::string>& pPageURL);
    CServerRecord* FindServer(std::string_view host) const;
    CServerRecord* FindOrCreateServer(std::string_view host);
    // The value of the attribute upperNameEq (upper-cased, ending in '=') in the tag from
    // nStart, as a view into the line; empty when there is none.
    static std::string_view AttributeValue(std::string_view line, std::string_view upperNameEq,
                                           std::size_t nStart);

    mutable std::mutex m_mutex;
    // Asked under m_mutex in the add paths, so that nothing is filed after a block takes hold.
    CBlockedHosts m_BlockedHosts;
    std::vector<std::unique_ptr<CServerRecord>> m_Servers;
    // Each record by its host, the key a view of the record's own m_strHost.
    std::unordered_map<std::string_view, CServerRecord*> m_HostIndex;
    std::atomic<bool> m_bParsing{false};
    const int m_nMaxServers = 100;
    const int m_nMaxUnvisitedPerServer = 10;
    const int m_nMaxImagesPerServer = 25;
    // Past this many visited URLs on one host, the oldest is forgotten.
    const int m_nMaxVisitedPerServer = 10000;
    std::atomic<int> m_nImageCount{0};
    std::atomic<int> m_nUnvisitedCount{0};
    std::string m_strCurrentURL;
    std::string m_strCurrentHost;
    std::string m_strCurrentPath;
    std::string m_strNextURL;
    std::atomic<bool> m_bModernWeb{false};
    std::unique_ptr<CHttpSession> m_pModernSession;
    std::unique_ptr<CModernWebManners> m_pManners;
    CActivityRecord m_activity;
};
