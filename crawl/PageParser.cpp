#include "CrawlSession.h"

#include "LineSource.h"
#include "ParsingScope.h"
#include "SharedGlobals.h"
#include "UpperCase.h"

namespace {

struct CTagRule {
    std::string_view tag;       // searched in the upper-cased line
    std::string_view attribute; // upper-cased, with its "="
    bool bImage;
};

constexpr CTagRule kTagRules[] = {
    {"<A ", "HREF=", false},
    {"<FRAME ", "SRC=", false},
    {"<IMG ", "SRC=", true},
};

} // namespace

// upperName carries its "=". Works on the caller's upper-cased copy so a line is upper-cased
// once, however many tags it holds.
std::string CCrawlSession::AttributeValue(std::string_view line, std::string_view upperLine,
                                          std::string_view upperName, std::size_t nStart) {
    if (nStart >= line.size())
        return {};
    const std::size_t nTagEnd = upperLine.find('>', nStart);
    if (nTagEnd == std::string_view::npos)
        return {};
    // A name without '>' can only lie before the tag's end if it is found within it.
    const bool bNameHasGt = upperName.find('>') != std::string_view::npos;
    const std::size_t nName =
        bNameHasGt ? upperLine.find(upperName, nStart) : upperLine.substr(0, nTagEnd).find(upperName, nStart);
    if (nName == std::string_view::npos || nName >= nTagEnd)
        return {};

    std::size_t nValue = nName + upperName.size();
    if (nValue >= line.size())
        return {};
    std::size_t nEnd;
    const char cFirst = line[nValue];
    if (cFirst == '"' || cFirst == '\'') {
        ++nValue;
        nEnd = line.find(cFirst, nValue);
    } else {
        nEnd = line.find_first_of(" >", nValue);
    }
    if (nEnd == std::string_view::npos || nEnd <= nValue)
        return {};
    return std::string(line.substr(nValue, nEnd - nValue));
}

std::string CCrawlSession::GetAttributeValue(const std::string& strLine, const std::string& strName,
                                             int nStart) {
    if (strName.empty() || nStart < 0 || static_cast<std::size_t>(nStart) >= strLine.size())
        return {};
    const std::string strUpperName = UpperCased(strName) + "=";
    return AttributeValue(strLine, UpperCased(strLine), strUpperName, static_cast<std::size_t>(nStart));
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
    std::string strUpper;
    while (g_bRunning.load(std::memory_order_acquire) && pFile->ReadLine(strLine)) {
        nResult = 1;
        UpperCaseInto(strLine, strUpper);
        for (const CTagRule& rule : kTagRules) {
            const std::size_t nTag = strUpper.find(rule.tag);
            if (nTag == std::string::npos)
                continue;
            std::string strValue = AttributeValue(strLine, strUpper, rule.attribute, nTag + 1);
            if (strValue.empty())
                continue;
            if (rule.bImage) {
                if (IsImageURL(strValue))
                    AddImageURL(std::move(strValue), pPageURL);
            } else if (IsCrawlableLink(strValue)) {
                AddUnvisitedURL(std::move(strValue));
            }
        }
    }
    return nResult;
}
