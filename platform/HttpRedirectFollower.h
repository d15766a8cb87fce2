#pragma once

#include "HttpResponse.h"

#include <functional>
#include <memory>
#include <string>

class CHttpSession;

// Opens a URL and follows its redirects one hop at a time, so that the caller can apply its own
// rules (robots.txt, the interval between requests to a host) before each hop. Follows 301,
// 302, 303, 307 and 308 answers, at most kMaxHops in a row, and only to http or https.
class CHttpRedirectFollower {
public:
    static constexpr int kMaxHops = 5;

    // Called with the next URL before each hop; returning false refuses the hop.
    using BeforeHop = std::function<bool(const std::string& strNextURL)>;

    struct CResult {
        std::unique_ptr<CHttpResponse> pResponse;
        // The URL that gave the final answer: the page's own address.
        std::string strFinalURL;
    };

    explicit CHttpRedirectFollower(CHttpSession& session, BeforeHop beforeHop = {});

    // The first answer that is not a redirect (or a redirect without a Location), with the URL
    // that gave it. Throws CTransferError as CHttpSession::OpenURL does, and when the hops run
    // out, one leads elsewhere than http or https, or the callback refuses one.
    CResult Open(const std::string& strURL) const;

    static bool IsRedirectStatus(int nStatus);
    // Whether the URL's scheme is http or https, in any letter case.
    static bool IsWebURL(const std::string& strURL);

private:
    CHttpSession& m_session;
    BeforeHop m_beforeHop;
};
