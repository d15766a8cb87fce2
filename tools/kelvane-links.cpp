// Shows what the page parser makes of a page, or how single links are resolved and classified.

#include "CrawlSession.h"
#include "FileReader.h"
#include "ModernLinkResolver.h"
#include "ModernLinkRules.h"
#include "ModernPageParser.h"
#include "ParseURL.h"
#include "SharedGlobals.h"
#include "StoreDump.h"
#include "TransferError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

void Usage() {
    std::fputs(
        "usage: kelvane-links [--modern-web] [--seed N] [--host-interval-ms N] PAGE_URL FILE\n"
        "       kelvane-links [--modern-web] [--seed N] [--host-interval-ms N] --classify PAGE_URL < LINKS\n",
        stderr);
}

// The page's URL, host and path, as a crawl step sets them before parsing.
void EnterPage(CCrawlSession& crawler, const std::string& strPageURL) {
    crawler.SetCurrentURL(strPageURL);
    CParsedURL parsed;
    // When the URL doesn't parse, the session keeps the host and path it already had; only the
    // current URL is set.
    if (ParseURL(strPageURL, parsed))
        crawler.SetCurrentPage(parsed.strServer, parsed.strObject);
}

void WriteOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// A rejected link prints an empty address and is neither page nor picture.
int ClassifyModern(const std::string& strPageURL) {
    const CModernLinkResolver resolver(strPageURL);
    std::string strLink;
    // Every input line gives one output line, blank ones included, so the two can be matched by
    // position.
    while (std::getline(std::cin, strLink)) {
        const std::optional<std::string> resolved = resolver.Resolve(strLink);
        // The page and picture rules judge the resolved address, not the link as read. Testing
        // resolved first keeps an empty optional from being dereferenced.
        const bool bCrawlable = resolved && IsModernPageLink(*resolved);
        const bool bImage = resolved && IsModernPictureLink(*resolved);
        WriteOut(std::string(resolved ? "1" : "0") + "\t" + EscapeField(resolved.value_or("")) + "\t" +
                 (bCrawlable ? "1" : "0") + "\t" + (bImage ? "1" : "0") + "\n");
    }
    return 0;
}

// Both ways print the same four fields: accepted, resolved address, page, picture.
int Classify(const std::string& strPageURL, bool bModern) {
    if (bModern)
        return ClassifyModern(strPageURL);
    CCrawlSession crawler;
    EnterPage(crawler, strPageURL);
    std::string strLink;
    while (std::getline(std::cin, strLink)) {
        // One copy for each call, so that what ResolveURL does to its string can't reach the other
        // two tests. They judge the link as it was read, and may say 1 even when ResolveURL
        // rejects it.
        std::string strResolved = strLink, strCrawlable = strLink, strImage = strLink;
        const bool bAccepted = crawler.ResolveURL(strResolved);
        const bool bCrawlable = crawler.IsCrawlableLink(strCrawlable);
        const bool bImage = crawler.IsImageURL(strImage);
        WriteOut(std::string(bAccepted ? "1" : "0") + "\t" + EscapeField(strResolved) + "\t" +
                 (bCrawlable ? "1" : "0") + "\t" + (bImage ? "1" : "0") + "\n");
    }
    return 0;
}

int ParseFile(const std::string& strPageURL, const std::string& strPath, bool bModern) {
    CFileReader file;
    if (!file.Open(strPath)) {
        // The reason printed is errno as Open left it, so no call that could change it may come in
        // between.
        std::fprintf(stderr, "kelvane-links: %s: %s\n", strPath.c_str(), std::strerror(errno));
        return 1;
    }
    CCrawlSession crawler;
    EnterPage(crawler, strPageURL);
    g_bRunning.store(true, std::memory_order_release);
    int nResult = 0;
    try {
        nResult =
            bModern ? CModernPageParser(crawler, strPageURL).ParsePage(&file) : crawler.ParsePage(&file);
    } catch (const CTransferError& error) {
        // Nothing has gone to standard output yet, so a parse that breaks off prints no result and
        // no half-filled store.
        std::fprintf(stderr, "kelvane-links: %s: %s\n", strPath.c_str(), error.what());
        return 1;
    }
    WriteOut("result\t" + std::to_string(nResult) + "\n" + DumpStore(crawler));
    return 0;
}

// Checks the form only, one to nine digits; the number itself is not converted.
bool IsCount(const std::string& strText) {
    return !strText.empty() && strText.size() <= 9 &&
           strText.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

int main(int argc, char** argv) {
    // Lets std::cin buffer on its own. Links are read only through it and output here goes through
    // stdio, so no stream is used from both sides.
    std::ios::sync_with_stdio(false);
    bool bModern = false;
    // The seed and the host interval touch neither parsing nor classifying: taken and left alone.
    for (;;) {
        const std::string strOption = argc > 1 ? argv[1] : "";
        int nTaken = 0;
        if (strOption == "--modern-web")
            nTaken = 1;
        else if ((strOption == "--seed" || strOption == "--host-interval-ms") && argc > 2 && IsCount(argv[2]))
            nTaken = 2;
        // An option with a missing or bad value takes nothing and stays in argv[1], where its
        // leading dash leads to the usage text.
        if (nTaken == 0)
            break;
        bModern = bModern || nTaken == 1;
        // Dropping the taken arguments puts the next one at argv[1] again: "--seed 5 URL FILE"
        // starts with argc 5 and ends with argc 3 and the URL in argv[1].
        argc -= nTaken;
        argv += nTaken;
    }
    if (argc == 3 && std::string(argv[1]) == "--classify")
        return Classify(argv[2], bModern);
    // A first argument with a leading dash is not taken as a page URL, so a misspelt option gets
    // the usage text.
    if (argc == 3 && argv[1][0] != '-')
        return ParseFile(argv[1], argv[2], bModern);
    Usage();
    return 2;
}
