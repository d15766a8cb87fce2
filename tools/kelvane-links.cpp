// Shows what the page parser makes of a page, or how single links are resolved and classified.

#include "CrawlSession.h"
#include "FileReader.h"
#include "ParseURL.h"
#include "SharedGlobals.h"
#include "StoreDump.h"
#include "TransferError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void Usage() {
    std::fputs("usage: kelvane-links PAGE_URL FILE\n"
               "       kelvane-links --classify PAGE_URL < LINKS\n",
               stderr);
}

// The page's URL, host and path, as a crawl step sets them before parsing.
void EnterPage(CCrawlSession& crawler, const std::string& strPageURL) {
    crawler.SetCurrentURL(strPageURL);
    CParsedURL parsed;
    if (ParseURL(strPageURL, parsed))
        crawler.SetCurrentPage(parsed.strServer, parsed.strObject);
}

void WriteOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

int Classify(const std::string& strPageURL) {
    CCrawlSession crawler;
    EnterPage(crawler, strPageURL);
    std::string strLink;
    while (std::getline(std::cin, strLink)) {
        std::string strResolved = strLink, strCrawlable = strLink, strImage = strLink;
        const bool bAccepted = crawler.ResolveURL(strResolved);
        const bool bCrawlable = crawler.IsCrawlableLink(strCrawlable);
        const bool bImage = crawler.IsImageURL(strImage);
        WriteOut(std::string(bAccepted ? "1" : "0") + "\t" + EscapeField(strResolved) + "\t" +
                 (bCrawlable ? "1" : "0") + "\t" + (bImage ? "1" : "0") + "\n");
    }
    return 0;
}

int ParseFile(const std::string& strPageURL, const std::string& strPath) {
    CFileReader file;
    if (!file.Open(strPath)) {
        std::fprintf(stderr, "kelvane-links: %s: %s\n", strPath.c_str(), std::strerror(errno));
        return 1;
    }
    CCrawlSession crawler;
    EnterPage(crawler, strPageURL);
    g_bRunning.store(true, std::memory_order_release);
    int nResult = 0;
    try {
        nResult = crawler.ParsePage(&file);
    } catch (const CTransferError& error) {
        std::fprintf(stderr, "kelvane-links: %s: %s\n", strPath.c_str(), error.what());
        return 1;
    }
    WriteOut("result\t" + std::to_string(nResult) + "\n" + DumpStore(crawler));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    if (argc == 3 && std::string(argv[1]) == "--classify")
        return Classify(argv[2]);
    if (argc == 3 && argv[1][0] != '-')
        return ParseFile(argv[1], argv[2]);
    Usage();
    return 2;
}
