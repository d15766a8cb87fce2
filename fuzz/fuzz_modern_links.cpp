// Arbitrary bytes as a page address, as single links and as a page body through the modern
// resolver and parser; every kept link must be an http or https address with a host, within
// the length bound.

#include "CrawlSession.h"
#include "MemoryReader.h"
#include "ModernLinkResolver.h"
#include "ModernLinkRules.h"
#include "ModernPageParser.h"
#include "SharedGlobals.h"

#include <curl/curl.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool bCondition) {
    if (!bCondition)
        std::abort();
}

std::string GetPart(CURLU* pURL, CURLUPart part) {
    char* pText = nullptr;
    if (curl_url_get(pURL, part, &pText, 0) != CURLUE_OK || !pText)
        return {};
    std::string text(pText);
    curl_free(pText);
    return text;
}

// Parsed again on its own, a result must still be what the resolver promised.
void CheckResult(const std::string& url) {
    Require(url.size() <= CModernLinkResolver::kMaxURLLength);
    Require(url.starts_with("http://") || url.starts_with("https://"));
    Require(url.find('#') == std::string::npos);
    for (const char c : url)
        Require(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F);
    CURLU* pURL = curl_url();
    Require(pURL != nullptr);
    Require(curl_url_set(pURL, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK);
    const std::string scheme = GetPart(pURL, CURLUPART_SCHEME);
    Require(scheme == "http" || scheme == "https");
    Require(!GetPart(pURL, CURLUPART_HOST).empty());
    curl_url_cleanup(pURL);
    (void)IsModernPageLink(url);
    (void)IsModernPictureLink(url);
}

} // namespace

// The first line is the page's address (with a fallback when it is unusable, so the links are
// still resolved), each further line a link; the whole input is also the page's body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string body(reinterpret_cast<const char*>(pData), nSize);
    const std::string strFirst = body.substr(0, body.find('\n'));

    CModernLinkResolver resolver(strFirst);
    if (!resolver.GetBase().empty())
        CheckResult(resolver.GetBase());
    CModernLinkResolver fallback("http://a/b/c/d;p?q");
    CMemoryReader links(body);
    std::string strLink;
    while (links.ReadLine(strLink)) {
        for (const CModernLinkResolver* pResolver : {&resolver, &fallback}) {
            if (const auto resolved = pResolver->Resolve(strLink))
                CheckResult(*resolved);
        }
        if (fallback.SetBase(strLink))
            CheckResult(fallback.GetBase());
    }

    CCrawlSession crawler;
    g_bRunning = true;
    CMemoryReader page(body, 1 + nSize % 64);
    CModernPageParser(crawler, strFirst).ParsePage(&page);
    crawler.ForEachServer([](const CServerRecord& entry) {
        for (const auto& url : entry.m_Unvisited)
            CheckResult(url);
        for (const auto& url : entry.m_ImageURLs)
            CheckResult(url);
    });
    return 0;
}
