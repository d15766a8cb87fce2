#include "CrawlSession.h"

#include "FailureWords.h"
#include "ParseURL.h"
#include "Random.h"
#include "Trace.h"
#include "TransferError.h"

bool CCrawlSession::TakeStepURL(int nMode, std::string& strURL) {
    // One read of the count, so that the index stays inside what was counted.
    const int nUnvisited = GetUnvisitedCount();
    // A URL sent by Go To URL is fetched even when the store has nothing left: it may have been
    // refused there, as a page already visited or an address too long to file.
    if (IsParsing() || (nUnvisited == 0 && !HasNextURL()))
        return false;

    int nIndex = 0;
    if (nUnvisited > 0 && nMode == CRAWL_LAST)
        nIndex = nUnvisited - 1;
    else if (nUnvisited > 0 && nMode == CRAWL_RANDOM)
        nIndex = Rand() % nUnvisited;

    // The URL is visited from here on, whatever the fetch does.
    strURL = TakeNextURL();
    if (strURL.empty() && nUnvisited == 0)
        return false;
    if (strURL.empty())
        strURL = TakeUnvisitedURL(nIndex);
    SetCurrentURL(strURL);
    return true;
}

int CCrawlSession::CrawlStep(int nMode) {
    std::string strURL;
    if (!TakeStepURL(nMode, strURL))
        return 0;
    // A Go To URL page, or one taken just before its server was blocked.
    if (IsBlockedURL(strURL))
        return 0;
    if (IsModernWeb())
        return ModernCrawlStep(strURL);

    CParsedURL parsed;
    if (!ParseURL(strURL, parsed)) {
        m_activity.NoteFailure(strURL + ": not an http address");
        return 0;
    }
    SetCurrentPage(parsed.strServer, parsed.strObject);
    if (parsed.nServiceType != SERVICE_HTTP) {
        m_activity.NoteFailure(strURL + ": not an http address");
        return 0;
    }

    // The server keeps a written port, so the page is asked of the port its URL names.
    const std::string strRequestURL = "http://" + parsed.strServer + parsed.strObject;
    int nResult = 0;
    try {
        std::unique_ptr<CHttpResponse> pFile = OpenURL(strRequestURL);
        if (!pFile)
            return 0;
        // Redirects and errors are dropped unread.
        if (pFile->GetStatusCode() == 200) {
            m_activity.NotePageFetched();
            nResult = ParsePage(pFile.get());
        } else {
            m_activity.NoteFailure(StatusFailureWords(strRequestURL, pFile->GetStatusCode(), false));
        }
        pFile->Close();
    } catch (const CTransferError& error) {
        Trace("Internet Exception...\n");
        m_activity.NoteFailure(TransferFailureWords(error, strRequestURL));
        return 0;
    }
    return nResult;
}
