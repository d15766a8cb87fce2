/*
 * Opens a URL through the session and repeats this for each redirect until an answer is final.
 * Each hop passes the count limit, the scheme check and the caller's callback, in that order,
 * before its request is sent. A refusal is traced and then thrown, so the caller gets either a
 * final answer or an exception.
 */
#include "HttpRedirectFollower.h"

#include "HttpSession.h"
#include "Trace.h"
#include "TransferError.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace {

bool StartsWithNoCase(const std::string& strText, std::string_view strPrefix) {
    return strText.size() >= strPrefix.size() &&
           std::equal(strPrefix.begin(), strPrefix.end(), strText.begin(), [](char a, char b) {
               // tolower is undefined for negative values, which a plain char may hold for bytes
               // from 0x80.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

[[noreturn]] void Refuse(const std::string& strReason) {
    Trace("HTTP redirect refused: " + strReason + "\n");
    throw CTransferError(strReason);
}

} // namespace

CHttpRedirectFollower::CHttpRedirectFollower(CHttpSession& session, BeforeHop beforeHop)
    : m_session(session), m_beforeHop(std::move(beforeHop)) {}

bool CHttpRedirectFollower::IsRedirectStatus(int nStatus) {
    return nStatus == 301 || nStatus == 302 || nStatus == 303 || nStatus == 307 || nStatus == 308;
}

bool CHttpRedirectFollower::IsWebURL(const std::string& strURL) {
    return StartsWithNoCase(strURL, "http://") || StartsWithNoCase(strURL, "https://");
}

CHttpRedirectFollower::CResult CHttpRedirectFollower::Open(const std::string& strURL) const {
    CResult result{m_session.OpenURL(strURL), strURL};
    for (int nHops = 0;; ++nHops) {
        const int nStatus = result.pResponse->GetStatusCode();
        const std::string& strNext = result.pResponse->GetRedirectURL();
        if (!IsRedirectStatus(nStatus) || strNext.empty())
            return result;
        // nHops counts the hops already taken, so the fifth redirect is still followed and a sixth
        // is refused.
        if (nHops == kMaxHops)
            Refuse("more than " + std::to_string(kMaxHops) + " redirects from " + strURL);
        if (!IsWebURL(strNext))
            Refuse("redirect from " + result.strFinalURL + " to " + strNext);
        if (m_beforeHop && !m_beforeHop(strNext))
            Refuse("redirect to " + strNext + " not taken");
        // strNext refers into the response that is about to be destroyed, so the URL is copied
        // first.
        std::string strHop = strNext;
        // The redirect's own body is of no use; closing first frees the thread's handle.
        result.pResponse.reset();
        result.pResponse = m_session.OpenURL(strHop);
        result.strFinalURL = std::move(strHop);
    }
}
