// Page parsing throughput against the cost floor of the line scan as first written: the same
// body split into lines, each line upper-cased, the three tags searched with memchr for '<'
// and a compare, and the value after each taken; no URL resolution and no store.

#include "BufferedLineReader.h"
#include "CrawlSession.h"
#include "SharedGlobals.h"
#include "UpperCase.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kBodyBytes = 48u << 20;

// Realistic markup: navigation, text, pictures and scripts, with links to a few hundred pages.
std::string MakeChunk(bool bMinified) {
    std::string chunk;
    unsigned nState = 12345;
    const auto next = [&nState] { return nState = nState * 1103515245u + 12345u, (nState >> 16) & 0x7fff; };
    const char* const sep = bMinified ? "" : "\n";
    while (chunk.size() < (256u << 10)) {
        const unsigned n = next() % 400;
        switch (next() % 6) {
        case 0:
            chunk += "<a href=\"/section/page" + std::to_string(n) +
                     ".html\" class=\"nav-link item\">Section " + std::to_string(n) + "</a>";
            break;
        case 1:
            chunk += "<img src=\"../images/photo" + std::to_string(n) +
                     ".jpg\" width=\"320\" height=\"240\" alt=\"A photo of something\">";
            break;
        case 2:
            chunk +=
                "<p class=\"story\">Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
                "tempor incididunt ut labore et dolore magna aliqua.</p>";
            break;
        case 3:
            chunk += "<div id=\"block" + std::to_string(n) + "\" style=\"margin:0;padding:4px\"><span>" +
                     std::to_string(n) + "</span></div>";
            break;
        case 4:
            chunk += "<A HREF='http://other" + std::to_string(n % 30) + ".example/story/" +
                     std::to_string(n) + "/'>Story</A>";
            break;
        default:
            chunk += "<script>var x" + std::to_string(n) + " = {a: 1, b: [1, 2, 3]};</script>";
            break;
        }
        chunk += sep;
        // Minified pages still break a line now and then.
        if (bMinified && next() % 500 == 0)
            chunk += "\n";
    }
    chunk += "\n";
    return chunk;
}

// A body of kBodyBytes made by repeating one chunk; only the chunk is ever held in memory.
class CGeneratedBody : public CBufferedLineReader {
public:
    explicit CGeneratedBody(const std::string& strChunk) : m_strChunk(strChunk) {}

protected:
    std::size_t Fill(char* pDest, std::size_t nCapacity) override {
        const std::size_t nLeft = kBodyBytes - m_nDone;
        const std::size_t n = std::min({nCapacity, nLeft, m_strChunk.size() - m_nOffset});
        std::memcpy(pDest, m_strChunk.data() + m_nOffset, n);
        m_nOffset = (m_nOffset + n) % m_strChunk.size();
        m_nDone += n;
        return n;
    }

private:
    const std::string& m_strChunk;
    std::size_t m_nOffset = 0;
    std::size_t m_nDone = 0;
};

const std::string& Chunk(bool bMinified) {
    static const std::string minified = MakeChunk(true);
    static const std::string perLine = MakeChunk(false);
    return bMinified ? minified : perLine;
}

double PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Report(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodyBytes));
    state.counters["body_MiB"] = static_cast<double>(kBodyBytes >> 20);
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}

// The first occurrence of needle (two bytes at least) in the text, by memchr for its first byte
// and a compare: a search without set-up cost.
const char* FindFloor(std::string_view text, std::string_view needle) {
    if (text.size() < needle.size())
        return nullptr;
    const char* p = text.data();
    const char* const pLast = text.data() + (text.size() - needle.size());
    while (p <= pLast) {
        const auto* q =
            static_cast<const char*>(std::memchr(p, needle[0], static_cast<std::size_t>(pLast - p) + 1));
        if (!q)
            return nullptr;
        if (std::memcmp(q + 1, needle.data() + 1, needle.size() - 1) == 0)
            return q;
        p = q + 1;
    }
    return nullptr;
}

// The value of upperNameEq in the tag from nStart, by the rules of the parser; empty if none.
std::string_view ValueFloor(std::string_view line, std::string_view upper, std::size_t nStart,
                            std::string_view upperNameEq) {
    if (nStart >= line.size())
        return {};
    const std::size_t nTagEnd = upper.find('>', nStart);
    if (nTagEnd == std::string_view::npos)
        return {};
    const char* const pName = FindFloor(upper.substr(nStart, nTagEnd - nStart), upperNameEq);
    if (!pName)
        return {};
    std::size_t nValue = static_cast<std::size_t>(pName - upper.data()) + upperNameEq.size();
    if (nValue >= line.size())
        return {};
    std::size_t nEnd;
    const char cQuote = line[nValue];
    if (cQuote == '"' || cQuote == '\'') {
        ++nValue;
        nEnd = line.find(cQuote, nValue);
    } else {
        nEnd = line.find(' ', nValue);
        nEnd = nEnd < nTagEnd ? nEnd : nTagEnd;
    }
    if (nEnd == std::string_view::npos || nEnd <= nValue)
        return {};
    return line.substr(nValue, nEnd - nValue);
}

void BM_Floor(benchmark::State& state) {
    const bool bMinified = state.range(0) != 0;
    constexpr struct {
        std::string_view tag;
        std::string_view attribute;
    } kTags[] = {{"<A ", "HREF="}, {"<FRAME ", "SRC="}, {"<IMG ", "SRC="}};
    for ([[maybe_unused]] auto _ : state) {
        CGeneratedBody body(Chunk(bMinified));
        std::string line, upper;
        std::size_t nFound = 0;
        while (body.ReadLine(line)) {
            UpperCaseInto(line, upper);
            for (const auto& tag : kTags)
                if (const char* pTag = FindFloor(upper, tag.tag))
                    nFound += ValueFloor(line, upper, static_cast<std::size_t>(pTag - upper.data()) + 1,
                                         tag.attribute)
                                  .size();
        }
        benchmark::DoNotOptimize(nFound);
    }
    Report(state);
}

void BM_ParsePage(benchmark::State& state) {
    const bool bMinified = state.range(0) != 0;
    g_bRunning = true;
    for ([[maybe_unused]] auto _ : state) {
        CCrawlSession crawler;
        crawler.SetCurrentURL("http://www.example.com/news/index.html");
        crawler.SetCurrentPage("www.example.com", "/news/index.html");
        CGeneratedBody body(Chunk(bMinified));
        benchmark::DoNotOptimize(crawler.ParsePage(&body));
    }
    Report(state);
}

} // namespace

BENCHMARK(BM_Floor)->ArgName("minified")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ParsePage)->ArgName("minified")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
