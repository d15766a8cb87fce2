/*
 * Carries out one crawl step in the modern web mode: it asks leave for the address, opens it
 * through redirects, files the address reached, and parses the page if the status is 200. The
 * step's result is the parser's, so refusals, other statuses and failed transfers give 0.
 */
#include "CrawlSession.h"

#include "FailureWords.h"
#include "HttpRedirectFollower.h"
#include "ModernPageParser.h"
#include "ModernWebManners.h"
#include "ParseURL.h"
#include "ParsingScope.h"
#include "Trace.h"
#include "TransferError.h"

void CCrawlSession::SetHostInterval(std::chrono::milliseconds interval) {
    m_pManners->SetHostInterval(interval);
}

CHttpSession& CCrawlSession::GetModeSession() {
    return IsModernWeb() ? *m_pModernSession : *this;
}

bool CCrawlSession::MayRequest(const std::string& strURL) {
    // The block list is asked first, so a blocked address costs neither a robots.txt lookup nor a
    // wait for the host's turn.
    return !IsBlockedURL(strURL) && (!IsModernWeb() || m_pManners->MayRequest(strURL));
}

void CCrawlSession::FileVisited(const std::string& strURL) {
    CParsedURL parsed;
    if (strURL.size() > kMaxURLLength || !ParseURL(strURL, parsed))
        return;
    std::lock_guard lock(m_mutex);
    CServerRecord* const pEntry = FindOrCreateServer(parsed.strServer);
    // A redirect may end at an address already queued from another page; taking it out keeps it
    // from being crawled again. The count drops with the list, under the same lock.
    auto& unvisited = pEntry->m_Unvisited;
    for (auto it = unvisited.begin(); it != unvisited.end(); ++it) {
        if (*it == strURL) {
            unvisited.erase(it);
            m_nUnvisitedCount.fetch_sub(1, std::memory_order_relaxed);
            break;
        }
    }
    if (!pEntry->m_Visited.Contains(strURL))
        pEntry->m_Visited.Add(strURL);
}

// The taken URL is visited already. Every request, each hop of a redirect included, asks the
// manners first; the address reached last becomes the page's own.
int CCrawlSession::ModernCrawlStep(const std::string& strURL) {
    CParsedURL parsed;
    if (!CHttpRedirectFollower::IsWebURL(strURL) || !ParseURL(strURL, parsed))
        return 0;
    SetCurrentPage(parsed.strServer, parsed.strObject);
    if (!m_pManners->MayRequest(strURL))
        return 0;

    int nResult = 0;
    try {
        const CHttpRedirectFollower follower(*m_pModernSession, [this](const std::string& strNext) {
            return !IsBlockedURL(strNext) && m_pManners->MayRequest(strNext);
        });
        const CHttpRedirectFollower::CResult result = follower.Open(strURL);
        if (!result.pResponse)
            return 0;
        if (result.strFinalURL != strURL) {
            FileVisited(result.strFinalURL);
            SetCurrentURL(result.strFinalURL);
            if (ParseURL(result.strFinalURL, parsed))
                SetCurrentPage(parsed.strServer, parsed.strObject);
        }
        if (result.pResponse->GetStatusCode() == 200) {
            m_activity.NotePageFetched();
            CParsingScope parsing(m_bParsing);
            // Links resolve against the address reached: if /old leads to /new/, "x.html" becomes
            // /new/x.html. The response is read during this call, so it is closed only afterwards.
            nResult = CModernPageParser(*this, result.strFinalURL).ParsePage(result.pResponse.get());
        } else {
            m_activity.NoteFailure(
                StatusFailureWords(result.strFinalURL, result.pResponse->GetStatusCode(), true));
        }
        result.pResponse->Close();
    } catch (const CTransferError& error) {
        Trace("Internet Exception...\n");
        m_activity.NoteFailure(TransferFailureWords(error, strURL));
        return 0;
    }
    return nResult;
}
