#pragma once

#include "HttpResponse.h"
#include "HttpSettings.h"

#include <atomic>
#include <memory>
#include <string>

// The program's internet session: opens HTTP URLs (and HTTPS ones when the settings ask for the
// modern web), one GET each, redirects never followed: CHttpRedirectFollower does that.
// Any number of threads may open URLs through one session at the same time; each thread
// keeps its own connections alive between its requests. Proxies come from the usual
// environment variables.
class CHttpSession {
public:
    CHttpSession();
    virtual ~CHttpSession();
    CHttpSession(const CHttpSession&) = delete;
    CHttpSession& operator=(const CHttpSession&) = delete;

    // Opens the URL and returns once the status line and headers have arrived. Throws
    // CTransferError when the server cannot be reached, the request cannot be sent, nothing
    // arrives in time, a bound of the settings is passed or the running flag is (or goes)
    // false; reading the body throws it for the same reasons.
    std::unique_ptr<CHttpResponse> OpenURL(const std::string& strURL);

    // Transfers go on only while this flag is set; g_bRunning unless told otherwise. The
    // flag must outlive the session.
    void SetRunningFlag(const std::atomic<bool>& bRunning) { m_pbRunning.store(&bRunning); }

    // Set before the first OpenURL, not while transfers run.
    void SetSettings(const CHttpSettings& settings) { m_settings = settings; }
    const CHttpSettings& GetSettings() const { return m_settings; }

private:
    CHttpSettings m_settings;
    std::atomic<const std::atomic<bool>*> m_pbRunning;
};
