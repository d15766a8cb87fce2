#include "CrawlSession.h"

#include "ParseURL.h"
#include "UpperCase.h"

bool CCrawlSession::ResolveURL(std::string& strLink) const {
    if (const std::size_t nHash = strLink.find('#'); nHash != std::string::npos)
        strLink.erase(nHash);
    if (!strLink.empty() && strLink.back() == '/')
        strLink.pop_back();

    CParsedURL parsed;
    if (ParseURL(strLink, parsed)) {
        // Absolute links stay exactly as written; only HTTP is followed.
        if (parsed.nServiceType != SERVICE_HTTP)
            return false;
    } else if (strLink.empty()) {
        return false;
    } else if (strLink.front() == '/') {
        strLink.insert(0, "http://" + m_strCurrentHost);
    } else {
        std::string strBase = "http://" + m_strCurrentHost;
        if (const std::size_t nSlash = m_strCurrentPath.rfind('/'); nSlash != std::string::npos)
            strBase.append(m_strCurrentPath, 0, nSlash);
        strBase += '/';
        strLink.insert(0, strBase);
    }

    // Collapse "dir/../" pairs; a step that would climb into "http://" rejects the link.
    for (;;) {
        const std::size_t nStep = strLink.find("/../");
        if (nStep == std::string::npos || nStep == 0)
            return true;
        const std::size_t nSlash = strLink.rfind('/', nStep - 1);
        if (nSlash == std::string::npos)
            return true;
        if (nSlash < 8)
            return false;
        strLink.erase(nSlash + 1, nStep + 4 - (nSlash + 1));
    }
}

bool CCrawlSession::IsCrawlableLink(std::string& strLink) const {
    if (!ResolveURL(strLink))
        return false;
    const std::string strUpper = UpperCased(strLink);
    for (const char* pszMedia : {".MPG", ".GIF", ".MOV", ".WAV", ".JPG", ".RAM"})
        if (strUpper.find(pszMedia) != std::string::npos)
            return false;
    return true;
}

bool CCrawlSession::IsImageURL(std::string& strLink) const {
    if (!ResolveURL(strLink))
        return false;
    if (strLink.size() < 4)
        return false;
    // The first occurrence of the suffix must be the end: a.gif/b.gif is not a picture.
    for (const char* pszSuffix : {".GIF", ".gif", ".JPG", ".jpg"})
        if (strLink.find(pszSuffix) == strLink.size() - 4)
            return true;
    return false;
}
