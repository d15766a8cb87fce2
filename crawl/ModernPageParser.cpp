#include "ModernPageParser.h"

#include "CrawlSession.h"
#include "LineSource.h"
#include "ModernLinkRules.h"
#include "SharedGlobals.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The address of a SRCSET's first candidate: leading spaces and commas skipped, then up to a
// space, without the commas that end it.
std::string_view FirstCandidate(std::string_view srcset) {
    std::size_t n = 0;
    while (n < srcset.size() && (IsSpace(srcset[n]) || srcset[n] == ','))
        ++n;
    std::size_t nEnd = n;
    while (nEnd < srcset.size() && !IsSpace(srcset[nEnd]))
        ++nEnd;
    while (nEnd > n && srcset[nEnd - 1] == ',')
        --nEnd;
    return srcset.substr(n, nEnd - n);
}

} // namespace

CModernPageParser::CModernPageParser(CCrawlSession& store, std::string strPageURL)
    : m_store(store), m_pPageURL(std::make_shared<const std::string>(std::move(strPageURL))),
      m_resolver(*m_pPageURL) {}

int CModernPageParser::ParsePage(CLineSource* pFile) {
    if (!pFile)
        return 0;
    int nResult = 0;
    std::string strLine;
    const auto visit = [this](const CHtmlTag& tag) { OnTag(tag); };
    while (g_bRunning.load(std::memory_order_acquire) && pFile->ReadLine(strLine)) {
        nResult = 1;
        m_scanner.Scan(strLine, visit);
    }
    return nResult;
}

void CModernPageParser::OnTag(const CHtmlTag& tag) {
    std::string_view value;
    if (tag.Is("a")) {
        if (tag.Find("href", value))
            AddPage(value, true);
    } else if (tag.Is("frame") || tag.Is("iframe")) {
        if (tag.Find("src", value))
            AddPage(value, false);
    } else if (tag.Is("img")) {
        if (tag.Find("src", value))
            AddPicture(value);
        if (tag.Find("data-src", value))
            AddPicture(value);
        if (tag.Find("srcset", value))
            AddPicture(FirstCandidate(value));
    } else if (tag.Is("source")) {
        if (tag.Find("srcset", value))
            AddPicture(FirstCandidate(value));
    } else if (tag.Is("base") && !m_bBaseSeen && tag.Find("href", value)) {
        // As in browsers, the first BASE HREF that resolves is the page's base; later ones are not.
        m_bBaseSeen = m_resolver.SetBase(value);
    }
}

// An anchor's, frame's or iframe's link; an anchor straight to a picture files the picture.
void CModernPageParser::AddPage(std::string_view value, bool bAnchor) {
    std::optional<std::string> resolved = m_resolver.Resolve(value);
    if (!resolved)
        return;
    if (IsModernPageLink(*resolved))
        m_store.AddUnvisitedURL(std::move(*resolved));
    else if (bAnchor && IsModernPictureLink(*resolved))
        m_store.AddImageURL(std::move(*resolved), m_pPageURL);
}

// An empty address would be the page itself, which is no picture.
void CModernPageParser::AddPicture(std::string_view value) {
    if (value.find_first_not_of(" \t\n\f\r") == std::string_view::npos)
        return;
    std::optional<std::string> resolved = m_resolver.Resolve(value);
    if (resolved)
        m_store.AddImageURL(std::move(*resolved), m_pPageURL);
}
