// Arbitrary bytes as a page body and as single links, through the parser, link resolution and
// the URL store, whose invariants are checked after every input.

#include "CrawlSession.h"
#include "MemoryReader.h"
#include "SharedGlobals.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

void Require(bool bCondition) {
    if (!bCondition)
        std::abort();
}

// Walks the table in place, without a copy; every set holds views into the store, so the check
// costs one hash per stored URL.
void CheckInvariants(const CCrawlSession& crawler) {
    std::unordered_set<std::string_view> hosts;
    std::unordered_set<std::string_view> seen;
    int nServers = 0, nUnvisited = 0, nImages = 0;
    crawler.ForEachServer([&](const CServerRecord& entry) {
        ++nServers;
        Require(hosts.insert(entry.m_strHost).second);
        Require(static_cast<int>(entry.m_Unvisited.size()) <= crawler.GetMaxUnvisitedPerServer());
        Require(static_cast<int>(entry.m_ImageURLs.size()) <= crawler.GetMaxImagesPerServer());
        Require(entry.m_ImageURLs.size() == entry.m_ImagePages.size());
        const auto bounded = [](const std::string& url) {
            return url.size() <= CCrawlSession::kMaxURLLength;
        };
        seen.clear();
        for (const auto& url : entry.m_Unvisited)
            Require(seen.insert(url).second && bounded(url));
        Require(static_cast<int>(entry.m_Visited.size()) <= crawler.GetMaxVisitedPerServer());
        for (const auto& url : entry.m_Visited)
            Require(seen.insert(url).second && entry.m_Visited.Contains(url));
        seen.clear();
        for (const auto& url : entry.m_ImageURLs)
            Require(seen.insert(url).second && bounded(url));
        for (const auto& pPage : entry.m_ImagePages)
            Require(pPage && bounded(*pPage));
        nUnvisited += static_cast<int>(entry.m_Unvisited.size());
        nImages += static_cast<int>(entry.m_ImageURLs.size());
    });
    Require(nServers <= crawler.GetMaxServers() + 1);
    Require(crawler.GetUnvisitedCount() == nUnvisited);
    Require(crawler.GetImageCount() == nImages);
}

} // namespace

// Each input gets a fresh store, so a failing input fails alone, and the store's size, and with
// it the check, is bounded by the input's: a kilobyte of short links fills the host table.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    CCrawlSession crawler;
    g_bRunning = true;
    const std::string body(reinterpret_cast<const char*>(pData), nSize);

    // The first line, when it parses, is the page the rest is resolved against.
    const std::string strFirst = body.substr(0, body.find('\n'));
    crawler.SetCurrentURL(strFirst);
    crawler.SetCurrentPage(strFirst.substr(0, strFirst.find('/')), strFirst);

    CMemoryReader page(body, 1 + nSize % 64);
    crawler.ParsePage(&page);
    Require(!crawler.IsParsing());

    CMemoryReader links(body);
    std::string strLink;
    int nLine = 0;
    while (links.ReadLine(strLink)) {
        std::string a = strLink, b = strLink, c = strLink;
        crawler.ResolveURL(a);
        if (crawler.IsCrawlableLink(b))
            crawler.AddUnvisitedURL(b);
        if (crawler.IsImageURL(c))
            crawler.AddImageURL(c, strFirst);
        crawler.AddUnvisitedURL(strLink);
        (void)CCrawlSession::GetAttributeValue(strLink, strFirst.substr(0, 8), nLine % 16);
        if (++nLine % 3 == 0)
            crawler.TakeUnvisitedURL(static_cast<int>(strLink.size()));
    }
    std::string strImage, strPage;
    crawler.GetImageURL(static_cast<int>(nSize), strImage, strPage);
    CheckInvariants(crawler);
    return 0;
}
