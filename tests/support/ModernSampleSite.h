#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

// The modern sample site (samples/modern_web_site.py) served by its own process on 127.0.0.1
// for as long as this object lives: an http front that redirects to an https site, whose
// certificate authority the script makes at start.
class CModernSampleSite {
public:
    // One request as the site logged it.
    struct CRequest {
        std::string strScheme; // "http" or "https"
        std::string strMethod;
        std::string strPath; // the request target, query included
        int nStatus = 0;
        bool bGzip = false; // the body went out gzip-compressed
    };

    // Starts the script and waits until both servers listen. Throws std::runtime_error, with
    // what the script wrote to its standard error, when it cannot start or says nothing.
    explicit CModernSampleSite(const std::string& strScript);
    ~CModernSampleSite();
    CModernSampleSite(const CModernSampleSite&) = delete;
    CModernSampleSite& operator=(const CModernSampleSite&) = delete;

    // "http://127.0.0.1:PORT" and "https://127.0.0.1:PORT", without a final "/".
    const std::string& GetFrontOrigin() const { return m_strFrontOrigin; }
    const std::string& GetSiteOrigin() const { return m_strSiteOrigin; }
    // The CA bundle that trusts the https server, for SSL_CERT_FILE.
    const std::string& GetAuthorityFile() const { return m_strAuthorityFile; }

    // Every request answered so far, in the order the site logged them.
    std::vector<CRequest> GetRequests() const;

private:
    // The script's output records, each split at its TABs.
    std::vector<std::vector<std::string>> ReadRecords() const;
    void Stop();

    std::filesystem::path m_folder; // the script's standard output and error
    pid_t m_nProcess = -1;
    std::string m_strFrontOrigin;
    std::string m_strSiteOrigin;
    std::string m_strAuthorityFile;
};
