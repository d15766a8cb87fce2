#include "CrawlSession.h"

#include "LineSource.h"
#include "ParsingScope.h"
#include "SharedGlobals.h"
#include "UpperCase.h"

#include <cstring>

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Where the first "<A ", "<FRAME " and "<IMG " of a line start, in any letter case.
struct CFirstTags {
    std::size_t nAnchor = kNone;
    std::size_t nFrame = kNone;
    std::size_t nImage = kNone;
};

// One walk over the line's '<', compared in place without an upper-cased copy; it ends as soon
// as all three tags are found, since only the first of each is read.
CFirstTags FindFirstTags(std::string_view line) {
    CFirstTags tags;
    const char* const pBegin = line.data();
    const char* const pEnd = pBegin + line.size();
    const char* p = pBegin;
    int nLeft = 3;
    while (nLeft > 0) {
        const auto* pLt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(pEnd - p)));
        if (!pLt)
            break;
        p = pLt + 1;
        const std::string_view name(p, static_cast<std::size_t>(pEnd - p));
        const auto nAt = static_cast<std::size_t>(pLt - pBegin);
        if (name.empty())
            break;
        switch (UpperAscii(name[0])) {
        case 'A':
            if (tags.nAnchor == kNone && name.size() >= 2 && name[1] == ' ') {
                tags.nAnchor = nAt;
                --nLeft;
            }
            break;
        case 'F':
            if (tags.nFrame == kNone && EqualsUpperCased(name.substr(1, 5), "RAME ")) {
                tags.nFrame = nAt;
                --nLeft;
            }
            break;
        case 'I':
            if (tags.nImage == kNone && EqualsUpperCased(name.substr(1, 3), "MG ")) {
                tags.nImage = nAt;
                --nLeft;
            }
            break;
        default:
            break;
        }
    }
    return tags;
}

// The first place at or after nFrom where upperNameEq (upper-cased, ending in '=') stands in
// the line in any letter case and starts before nLimit; kNone if there is none. Every match
// ends in its own '=', so walking the '=' in order finds the first match.
std::size_t FindAttributeName(std::string_view line, std::string_view upperNameEq, std::size_t nFrom,
                              std::size_t nLimit) {
    const std::size_t nBefore = upperNameEq.size() - 1;
    const std::string_view upperName = upperNameEq.substr(0, nBefore);
    const std::size_t nEnd = std::min(line.size(), nLimit + nBefore);
    std::size_t nEq = nFrom + nBefore;
    while (nEq < nEnd) {
        const auto* pEq = static_cast<const char*>(std::memchr(line.data() + nEq, '=', nEnd - nEq));
        if (!pEq)
            return kNone;
        nEq = static_cast<std::size_t>(pEq - line.data());
        if (EqualsUpperCased(line.substr(nEq - nBefore, nBefore), upperName))
            return nEq - nBefore;
        ++nEq;
    }
    return kNone;
}

struct CTagRule {
    std::size_t CFirstTags::*pnTag;
    std::string_view attribute; // upper-cased, with its "="
    bool bImage;
};

constexpr CTagRule kTagRules[] = {
    {&CFirstTags::nAnchor, "HREF=", false},
    {&CFirstTags::nFrame, "SRC=", false},
    {&CFirstTags::nImage, "SRC=", true},
};

} // namespace

// The tag ends at the first '>' from nStart; the name must start before it. A quoted value may
// run past that '>'.
std::string_view CCrawlSession::AttributeValue(std::string_view line, std::string_view upperNameEq,
                                               std::size_t nStart) {
    if (nStart >= line.size() || upperNameEq.empty() || upperNameEq.back() != '=')
        return {};
    const std::size_t nTagEnd = line.find('>', nStart);
    if (nTagEnd == kNone)
        return {};
    const std::size_t nName = FindAttributeName(line, upperNameEq, nStart, nTagEnd);
    if (nName == kNone)
        return {};

    std::size_t nValue = nName + upperNameEq.size();
    if (nValue >= line.size())
        return {};
    std::size_t nEnd;
    const char cFirst = line[nValue];
    if (cFirst == '"' || cFirst == '\'') {
        ++nValue;
        nEnd = line.find(cFirst, nValue);
    } else {
        nEnd = nValue;
        while (nEnd < line.size() && line[nEnd] != ' ' && line[nEnd] != '>')
            ++nEnd;
    }
    if (nEnd >= line.size() || nEnd <= nValue)
        return {};
    return line.substr(nValue, nEnd - nValue);
}

std::string CCrawlSession::GetAttributeValue(const std::string& strLine, const std::string& strName,
                                             int nStart) {
    if (strName.empty() || nStart < 0 || static_cast<std::size_t>(nStart) >= strLine.size())
        return {};
    return std::string(AttributeValue(strLine, UpperCased(strName) + "=", static_cast<std::size_t>(nStart)));
}

int CCrawlSession::ParsePage(CLineSource* pFile) {
    CParsingScope parsing(m_bParsing);
    if (!pFile)
        return 0;
    // Only this thread sets the current URL, and not while it parses: read it once, and file
    // every picture of the page with this one copy.
    const auto pPageURL = std::make_shared<const std::string>(GetCurrentURL());
    int nResult = 0;
    std::string strLine;
    std::string strValue;
    while (g_bRunning.load(std::memory_order_acquire) && pFile->ReadLine(strLine)) {
        nResult = 1;
        const CFirstTags tags = FindFirstTags(strLine);
        for (const CTagRule& rule : kTagRules) {
            const std::size_t nTag = tags.*rule.pnTag;
            if (nTag == kNone)
                continue;
            const std::string_view value = AttributeValue(strLine, rule.attribute, nTag + 1);
            if (value.empty())
                continue;
            strValue.assign(value);
            if (rule.bImage) {
                if (IsImageURL(strValue))
                    FileImageURL(strValue, pPageURL);
            } else if (IsCrawlableLink(strValue)) {
                FileUnvisitedURL(strValue);
            }
        }
    }
    return nResult;
}
