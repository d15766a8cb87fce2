// robots.txt parsing and matching on a hostile file, against a floor that only splits the same
// bounded text into lines.

#include "RobotsRules.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

// Wildcard-heavy rules up to the given size, the last line without an end.
std::string MakeHostile(std::size_t nBytes) {
    // The opening group applies to every agent and holds one ordinary Allow rule, so the file is
    // valid before the costly part starts.
    std::string text = "User-agent: *\nAllow: /ok\n";
    const std::string strRule = "Disallow: /" + std::string(40, '*') + "a*a*a*a*a*a*b$\n";
    // Complete rules stop short of half of nBytes; the rest becomes one unfinished line. For 1 MiB
    // the rules stay below 524288 bytes and the remaining half or more is a single run of stars.
    while (text.size() + strRule.size() < nBytes / 2)
        text += strRule;
    text += "Disallow: /";
    // The difference is unsigned, so nBytes must not be smaller than the text built so far; the
    // sizes used here, 1 MiB and 8 MiB, are far above that.
    text.append(nBytes - text.size(), '*');
    return text;
}

void BM_ParseHostile(benchmark::State& state) {
    const std::string text = MakeHostile(static_cast<std::size_t>(state.range(0)));
    while (state.KeepRunning())
        benchmark::DoNotOptimize(CRobotsRules::Parse(text).GetRuleCount());
    // Bytes are counted as MAX_READ_BYTES per iteration whatever the length of the text, the same
    // figure as in the floor, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(CRobotsRules::MAX_READ_BYTES));
}

void BM_SplitLinesFloor(benchmark::State& state) {
    const std::string text = MakeHostile(static_cast<std::size_t>(state.range(0)));
    // This is a view into text, not a copy; substr shortens the count itself if the text is
    // smaller.
    const std::string_view bounded = std::string_view(text).substr(0, CRobotsRules::MAX_READ_BYTES);
    while (state.KeepRunning()) {
        std::size_t nLines = 0;
        for (std::size_t at = bounded.find('\n'); at != std::string_view::npos;
             at = bounded.find('\n', at + 1))
            ++nLines;
        benchmark::DoNotOptimize(nLines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(CRobotsRules::MAX_READ_BYTES));
}

void BM_MatchHostile(benchmark::State& state) {
    // Parsing happens once, outside the loop, so only matching is timed.
    const CRobotsRules rules = CRobotsRules::Parse(MakeHostile(std::size_t{8} << 20));
    // The target holds no 'b', so a pattern ending in "b$" can consume the a's in many ways
    // without completing.
    const std::string strTarget = "/" + std::string(static_cast<std::size_t>(state.range(0)), 'a');
    while (state.KeepRunning())
        benchmark::DoNotOptimize(rules.IsAllowed(strTarget));
}

} // namespace

BENCHMARK(BM_ParseHostile)->Arg(1 << 20)->Arg(8 << 20);
BENCHMARK(BM_SplitLinesFloor)->Arg(8 << 20);
BENCHMARK(BM_MatchHostile)->Arg(100)->Arg(2000);
BENCHMARK_MAIN();
