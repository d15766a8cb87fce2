#include "CrawlSession.h"

#include "ParseURL.h"
#include "UpperCase.h"

namespace {

// Collapses "dir/../" pairs one after the other, always the first "/../" of the text with the
// directory before it; a step that would climb into "http://" rejects the link and leaves the
// text as it stood then. Done in one pass, so a hostile link of megabytes costs linear time.
bool CollapseParentSteps(std::string& strLink) {
    if (strLink.find("/../") == std::string::npos)
        return true;
    const std::string strText = std::move(strLink);
    std::string strOut; // the collapsed text so far; ends in '/' after every step
    std::size_t nPos = 0;
    for (;;) {
        // After a step the text reads strOut + the rest of strText; a "/../" can only start at
        // strOut's final '/' or inside the rest.
        std::size_t nStep;
        std::size_t nResume;
        if (!strOut.empty() && strOut.back() == '/' && strText.compare(nPos, 3, "../") == 0) {
            nStep = strOut.size() - 1;
            nResume = nPos + 3;
        } else {
            const std::size_t nFound = strText.find("/../", nPos);
            if (nFound == std::string::npos) {
                strOut.append(strText, nPos);
                break;
            }
            strOut.append(strText, nPos, nFound - nPos);
            strOut += '/';
            nStep = strOut.size() - 1;
            nPos = nFound + 1;
            nResume = nFound + 4;
        }
        const std::size_t nSlash = nStep == 0 ? std::string::npos : strOut.rfind('/', nStep - 1);
        if (nSlash == std::string::npos || nSlash < 8) {
            strOut.append(strText, nPos);
            strLink = std::move(strOut);
            return nSlash == std::string::npos;
        }
        strOut.resize(nSlash + 1);
        nPos = nResume;
    }
    strLink = std::move(strOut);
    return true;
}

} // namespace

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

    return CollapseParentSteps(strLink);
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
