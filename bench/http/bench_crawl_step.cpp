// Crawl steps per second over a generated loopback site, as a ratio to a plain libcurl loop
// that fetches the same URLs in the same order through one reused handle (the session makes a
// handle for each request, since libcurl 7.88 cannot safely reuse one). The peer only fetches:
// a crawl step also reads its page line by line and files what it links to, so the ratio on the
// linked site is that of the whole step, parse included, and the link-free site, whose pages are
// as long but hold no tag, gives the share of the step that is HTTP and line reading.

#include "CrawlSession.h"
#include "HttpSession.h"
#include "LoopbackProxyBypass.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPages = 300;
constexpr int kLinksPerPage = 6;
constexpr int kFillerLines = 80;

// Pages of about 8 KB: a few links to other pages, a picture, and lines of text between.
std::string MakePage(int nPage) {
    std::uint32_t nState = static_cast<std::uint32_t>(nPage) * 2654435761u + 1;
    auto next = [&nState] {
        nState = nState * 1103515245u + 12345u;
        return (nState >> 8) % kPages;
    };
    std::string strPage = "<HTML><HEAD><TITLE>Page " + std::to_string(nPage) + "</TITLE></HEAD><BODY>\r\n";
    for (int nLine = 0; nLine < kFillerLines; ++nLine) {
        if (nLine % (kFillerLines / kLinksPerPage) == 0)
            strPage += "<P><A HREF=\"p" + std::to_string(next()) + ".html\">onward</A> and further on\r\n";
        else if (nLine == kFillerLines / 2)
            strPage += "<IMG SRC=\"pictures/p" + std::to_string(nPage) + ".gif\" WIDTH=10 HEIGHT=10>\r\n";
        else
            strPage += "Some words of text that a page holds between its links, line " +
                       std::to_string(nLine) + ".\r\n";
    }
    return strPage + "</BODY></HTML>\r\n";
}

// A page as long as MakePage's, all text: the parser finds nothing to file.
std::string MakePlainPage(int nPage) {
    std::string strPage = "<HTML><HEAD><TITLE>Page " + std::to_string(nPage) + "</TITLE></HEAD><BODY>\r\n";
    for (int nLine = 0; nLine < kFillerLines; ++nLine)
        strPage +=
            "Some words of text that a page holds between its links, line " + std::to_string(nLine) + ".\r\n";
    return strPage + "</BODY></HTML>\r\n";
}

std::size_t Discard(char*, std::size_t nSize, std::size_t nCount, void* pTotal) {
    *static_cast<std::size_t*>(pTotal) += nSize * nCount;
    return nSize * nCount;
}

struct CSite {
    CLoopbackProxyBypass proxyBypass; // first, so it is in place before any request

    explicit CSite(const std::function<std::string(int)>& makePage) {
        for (int i = 0; i < kPages; ++i) {
            const std::string strTarget = "/p" + std::to_string(i) + ".html";
            server.SetPage(strTarget, makePage(i));
            urls.push_back(server.GetURL(strTarget));
        }
    }
    CTestHttpServer server;
    std::vector<std::string> urls; // of pages 0, 1, 2, ...
};

// The peer: the same URLs in the same order through one reused libcurl handle.
void FetchAllWithCurl(CURL* pCurl, const std::vector<std::string>& urls, benchmark::State& state) {
    for (const std::string& strURL : urls) {
        curl_easy_setopt(pCurl, CURLOPT_URL, strURL.c_str());
        if (curl_easy_perform(pCurl) != CURLE_OK)
            state.SkipWithError("libcurl fetch failed");
    }
}

// Before each step `feed` gets the crawler and the number of steps made, and says whether to go on;
// after at most kPages steps the peer fetches the URLs the steps took.
using Feed = std::function<bool(CCrawlSession&, std::size_t)>;
void CrawlVersusCurl(benchmark::State& state, const std::string& strFirstURL, const Feed& feed) {
    g_bRunning.store(true);
    CURL* pCurl = curl_easy_init();
    std::size_t nBytes = 0;
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(pCurl, CURLOPT_USERAGENT, "Kelvane");
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &nBytes);

    Clock::duration crawlTime{}, curlTime{};
    std::int64_t nSteps = 0, nFetches = 0;
    for ([[maybe_unused]] auto _ : state) {
        CCrawlSession crawler;
        crawler.AddUnvisitedURL(strFirstURL);
        std::vector<std::string> urls;
        const auto tCrawl = Clock::now();
        while (urls.size() < kPages && feed(crawler, urls.size())) {
            benchmark::DoNotOptimize(crawler.CrawlStep(CRAWL_RANDOM));
            urls.push_back(crawler.GetCurrentURL());
        }
        const auto tCurl = Clock::now();
        FetchAllWithCurl(pCurl, urls, state);
        const auto tEnd = Clock::now();
        crawlTime += tCurl - tCrawl;
        curlTime += tEnd - tCurl;
        nSteps += static_cast<std::int64_t>(urls.size());
        nFetches += static_cast<std::int64_t>(urls.size());
    }
    curl_easy_cleanup(pCurl);

    const double crawlRate = static_cast<double>(nSteps) / std::chrono::duration<double>(crawlTime).count();
    const double curlRate = static_cast<double>(nFetches) / std::chrono::duration<double>(curlTime).count();
    state.counters["crawl_steps_per_s"] = crawlRate;
    state.counters["curl_fetches_per_s"] = curlRate;
    state.counters["ratio_to_curl"] = crawlRate / curlRate;
    state.counters["steps_per_crawl"] = static_cast<double>(nSteps) / static_cast<double>(state.iterations());
}

// The whole step: fetch, read and parse a page of links, file what it finds.
void BM_CrawlStepVersusCurl(benchmark::State& state) {
    static CSite s_site(MakePage);
    state.SetLabel("step parses, peer only fetches");
    CrawlVersusCurl(state, s_site.urls[0],
                    [](CCrawlSession& crawler, std::size_t) { return crawler.GetUnvisitedCount() != 0; });
}

// The step on pages without links: the HTTP part and the reading of the lines. Such pages leave
// the store empty, so each step is sent to its page as Go To URL sends one.
void BM_CrawlStepNoLinksVersusCurl(benchmark::State& state) {
    static CSite s_site(MakePlainPage);
    state.SetLabel("pages without links");
    CrawlVersusCurl(state, s_site.urls[0], [](CCrawlSession& crawler, std::size_t nStep) {
        if (nStep > 0)
            crawler.SetNextURL(s_site.urls[nStep]);
        return true;
    });
}

// The HTTP layer alone: the same kind of URL list opened through the session and read as lines.
void BM_SessionLinesVersusCurl(benchmark::State& state) {
    static CSite s_site(MakePage);
    g_bRunning.store(true);
    std::vector<std::string> urls;
    urls.reserve(kPages);
    for (int i = 0; i < kPages; ++i)
        urls.push_back(s_site.urls[static_cast<std::size_t>((i * 37) % kPages)]);
    CURL* pCurl = curl_easy_init();
    std::size_t nBytes = 0;
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &nBytes);
    CHttpSession session;

    Clock::duration sessionTime{}, curlTime{};
    for ([[maybe_unused]] auto _ : state) {
        const auto tSession = Clock::now();
        std::string strLine;
        for (const std::string& strURL : urls) {
            auto pResponse = session.OpenURL(strURL);
            while (pResponse->ReadLine(strLine))
                benchmark::DoNotOptimize(strLine.data());
        }
        const auto tCurl = Clock::now();
        FetchAllWithCurl(pCurl, urls, state);
        const auto tEnd = Clock::now();
        sessionTime += tCurl - tSession;
        curlTime += tEnd - tCurl;
    }
    curl_easy_cleanup(pCurl);
    const double nFetches = static_cast<double>(urls.size()) * static_cast<double>(state.iterations());
    const double sessionRate = nFetches / std::chrono::duration<double>(sessionTime).count();
    const double curlRate = nFetches / std::chrono::duration<double>(curlTime).count();
    state.counters["session_fetches_per_s"] = sessionRate;
    state.counters["curl_fetches_per_s"] = curlRate;
    state.counters["ratio_to_curl"] = sessionRate / curlRate;
    state.counters["server_connections"] = s_site.server.GetConnectionCount();
}

BENCHMARK(BM_CrawlStepVersusCurl)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CrawlStepNoLinksVersusCurl)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SessionLinesVersusCurl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
