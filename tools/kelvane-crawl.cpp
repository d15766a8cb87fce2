// Wanders the web from a start URL on the calling thread and shows each step and the store.

#include "CrawlSession.h"
#include "Random.h"
#include "SharedGlobals.h"
#include "StoreDump.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Usage() {
    std::fputs("usage: kelvane-crawl [--modern-web] [--seed N] [--host-interval-ms N] [--steps N]\n"
               "                    [--mode first|last|random] START_URL\n",
               stderr);
}

// Flushed each time, so that a step shows as soon as it is done, even through a pipe.
void WriteOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Takes one to nine digits and nothing else, so no sign or space. The largest value, 999999999,
// fits a 32-bit long, so strtol can't overflow. On failure nCount keeps its value.
bool ParseCount(const std::string& strText, long& nCount) {
    if (strText.empty() || strText.size() > 9 || strText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    nCount = std::strtol(strText.c_str(), nullptr, 10);
    return true;
}

bool ParseMode(const std::string& strText, int& nMode) {
    if (strText == "first")
        nMode = CRAWL_FIRST;
    else if (strText == "last")
        nMode = CRAWL_LAST;
    else if (strText == "random")
        nMode = CRAWL_RANDOM;
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long nSteps = 50;
    int nMode = CRAWL_RANDOM;
    bool bModern = false;
    bool bSeeded = false;
    long nSeed = 0;
    // -1 stands for an option not given, since 0 is a value the user may ask for.
    long nIntervalMs = -1;
    int nArg = 1;
    // Options are read as pairs of name and value. The loop ends before the last argument, which
    // is left for the URL.
    for (; nArg + 1 < argc; nArg += 2) {
        const std::string strOption = argv[nArg];
        if (strOption == "--modern-web") {
            bModern = true;
            // With "--modern-web URL", nArg goes from 1 to 0 here, and the loop's step of two
            // brings it to 2, the URL.
            --nArg; // a flag without a value
            continue;
        }
        if (strOption == "--steps" && ParseCount(argv[nArg + 1], nSteps))
            continue;
        if (strOption == "--mode" && ParseMode(argv[nArg + 1], nMode))
            continue;
        if (strOption == "--seed" && ParseCount(argv[nArg + 1], nSeed)) {
            bSeeded = true;
            continue;
        }
        if (strOption == "--host-interval-ms" && ParseCount(argv[nArg + 1], nIntervalMs))
            continue;
        // An unknown option or a bad value ends up here, short of the last argument, and so gets
        // the usage text below.
        break;
    }
    // "--steps 5" without a URL leaves nArg at 3 with argc 3, so the first test must come before
    // argv[nArg] is read. The second catches a lone "--modern-web".
    if (nArg != argc - 1 || (argv[nArg][0] == '-' && argv[nArg][1] == '-')) {
        Usage();
        return 2;
    }

    // Classic runs draw the generator's known sequence; modern ones wander differently each time
    // unless a seed asks for a repeat.
    if (bSeeded)
        SeedRandom(static_cast<std::uint32_t>(nSeed));
    else if (bModern)
        SeedRandom(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));

    CCrawlSession crawler;
    crawler.SetModernWeb(bModern);
    if (nIntervalMs >= 0)
        crawler.SetHostInterval(std::chrono::milliseconds(nIntervalMs));
    crawler.AddUnvisitedURL(argv[nArg]);
    g_bRunning.store(true, std::memory_order_release);
    // Stops early once nothing is left to visit; with "--steps 0" only the store is printed.
    for (long i = 1; i <= nSteps && crawler.GetUnvisitedCount() != 0; ++i) {
        const int nResult = crawler.CrawlStep(nMode);
        WriteOut("step\t" + std::to_string(i) + "\t" + std::to_string(nResult) + "\t" +
                 EscapeField(crawler.GetCurrentURL()) + "\n");
    }
    WriteOut(DumpStore(crawler));
    return 0;
}
