// Arbitrary bytes as a page body and as single links, through the parser, link resolution and
// the URL store, whose invariants are checked after every input.

#include "CrawlSession.h"
#include "MemoryReader.h"
#include "SharedGlobals.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

void Require(bool bCondition) {
    if (!bCondition)
        std::abort();
}

// Returns how many URLs the store holds in all, visited ones included.
std::size_t CheckInvariants(const CCrawlSession& crawler) {
    const auto servers = crawler.CopyServers();
    Require(static_cast<int>(servers.size()) <= crawler.GetMaxServers() + 1);
    std::set<std::string> hosts;
    int nUnvisited = 0, nImages = 0;
    std::size_t nAll = 0;
    for (const auto& entry : servers) {
        Require(hosts.insert(entry.m_strHost).second);
        Require(static_cast<int>(entry.m_Unvisited.size()) <= crawler.GetMaxUnvisitedPerServer());
        Require(static_cast<int>(entry.m_ImageURLs.size()) <= crawler.GetMaxImagesPerServer());
        Require(entry.m_ImageURLs.size() == entry.m_ImagePages.size());
        std::set<std::string> pages(entry.m_Unvisited.begin(), entry.m_Unvisited.end());
        Require(pages.size() == entry.m_Unvisited.size());
        for (const auto& url : entry.m_Visited)
            Require(pages.insert(url).second);
        std::set<std::string> images(entry.m_ImageURLs.begin(), entry.m_ImageURLs.end());
        Require(images.size() == entry.m_ImageURLs.size());
        nUnvisited += static_cast<int>(entry.m_Unvisited.size());
        nImages += static_cast<int>(entry.m_ImageURLs.size());
        nAll += entry.m_Unvisited.size() + entry.m_Visited.size() + entry.m_ImageURLs.size();
    }
    Require(crawler.GetUnvisitedCount() == nUnvisited);
    Require(crawler.GetImageCount() == nImages);
    return nAll;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    static CCrawlSession* const pCrawler = new CCrawlSession; // the store keeps growing across inputs
    g_bRunning = true;
    const std::string body(reinterpret_cast<const char*>(pData), nSize);

    // The first line, when it parses, is the page the rest is resolved against.
    const std::string strFirst = body.substr(0, body.find('\n'));
    pCrawler->SetCurrentURL(strFirst);
    pCrawler->SetCurrentPage(strFirst.substr(0, strFirst.find('/')), strFirst);

    CMemoryReader page(body, 1 + nSize % 64);
    pCrawler->ParsePage(&page);
    Require(!pCrawler->IsParsing());

    CMemoryReader links(body);
    std::string strLink;
    int nLine = 0;
    while (links.ReadLine(strLink)) {
        std::string a = strLink, b = strLink, c = strLink;
        pCrawler->ResolveURL(a);
        if (pCrawler->IsCrawlableLink(b))
            pCrawler->AddUnvisitedURL(b);
        if (pCrawler->IsImageURL(c))
            pCrawler->AddImageURL(c, strFirst);
        pCrawler->AddUnvisitedURL(strLink);
        (void)CCrawlSession::GetAttributeValue(strLink, strFirst.substr(0, 8), nLine % 16);
        if (++nLine % 3 == 0)
            pCrawler->TakeUnvisitedURL(static_cast<int>(strLink.size()));
    }
    std::string strImage, strPage;
    pCrawler->GetImageURL(static_cast<int>(nSize), strImage, strPage);
    // The visited lists have no bound of their own; keep the store small enough to stay fast.
    if (CheckInvariants(*pCrawler) > 600)
        pCrawler->ClearServers();
    return 0;
}
