#include "CrawlSession.h"

#include "ParseURL.h"
#include "UpperCase.h"

#include <algorithm>
#include <string_view>

namespace {

// The first "/../" at or after nFrom, found by its dots: a URL has few of them, and many '/'.
std::size_t FindParentStep(std::string_view text, std::size_t nFrom) {
    for (std::size_t nDot = text.find('.', nFrom + 1);
         nDot != std::string_view::npos && nDot + 2 < text.size(); nDot = text.find('.', nDot + 1))
        if (text[nDot - 1] == '/' && text[nDot + 1] == '.' && text[nDot + 2] == '/')
            return nDot - 1;
    return std::string_view::npos;
}

// Collapses "dir/../" pairs one after the other, always the first "/../" of the text with the
// directory before it; a step that would climb into "http://" rejects the link and leaves the
// text as it stood then. Done in one pass, so a hostile link of megabytes costs linear time.
bool CollapseParentSteps(std::string& strLink) {
    if (FindParentStep(strLink, 0) == std::string::npos)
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
            const std::size_t nFound = FindParentStep(strText, nPos);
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

// Whether one of the media suffix texts stands anywhere in the URL, in any letter case.
bool NamesMediaFile(std::string_view url) {
    for (std::size_t nDot = url.find('.'); nDot != std::string_view::npos && url.size() - nDot >= 4;
         nDot = url.find('.', nDot + 1)) {
        const std::string_view ext = url.substr(nDot + 1, 3);
        for (const std::string_view media : {"MPG", "GIF", "MOV", "WAV", "JPG", "RAM"})
            if (EqualsUpperCased(ext, media))
                return true;
    }
    return false;
}

} // namespace

bool CCrawlSession::ResolveURL(std::string& strLink) const {
    if (const std::size_t nHash = strLink.find('#'); nHash != std::string::npos)
        strLink.erase(nHash);
    if (!strLink.empty() && strLink.back() == '/')
        strLink.pop_back();

    CURLParts parts;
    if (SplitURL(strLink, parts)) {
        // Absolute links stay exactly as written; only HTTP is followed.
        if (parts.nServiceType != SERVICE_HTTP)
            return false;
    } else if (strLink.empty()) {
        return false;
    } else {
        // "http://" and the host, then for a relative path the page's directory and a '/'.
        constexpr std::string_view kScheme = "http://";
        const bool bRelative = strLink.front() != '/';
        std::string_view directory;
        if (const std::size_t nSlash = m_strCurrentPath.rfind('/'); bRelative && nSlash != std::string::npos)
            directory = std::string_view(m_strCurrentPath).substr(0, nSlash);
        const std::size_t nPrefix =
            kScheme.size() + m_strCurrentHost.size() + directory.size() + (bRelative ? 1 : 0);
        // One move of the link, however many parts the prefix has; the '/' that ends a
        // relative prefix is the fill's own.
        strLink.insert(0, nPrefix, '/');
        char* p = strLink.data();
        p = std::copy(kScheme.begin(), kScheme.end(), p);
        p = std::copy(m_strCurrentHost.begin(), m_strCurrentHost.end(), p);
        std::copy(directory.begin(), directory.end(), p);
    }

    return CollapseParentSteps(strLink);
}

bool CCrawlSession::IsCrawlableLink(std::string& strLink) const {
    return ResolveURL(strLink) && !NamesMediaFile(strLink);
}

bool CCrawlSession::IsImageURL(std::string& strLink) const {
    if (!ResolveURL(strLink))
        return false;
    if (strLink.size() < 4)
        return false;
    // The first occurrence of the suffix must be the end: a.gif/b.gif is not a picture.
    const std::string_view suffix = std::string_view(strLink).substr(strLink.size() - 4);
    for (const std::string_view picture : {".GIF", ".gif", ".JPG", ".jpg"})
        if (suffix == picture)
            return strLink.find(picture) == strLink.size() - 4;
    return false;
}
