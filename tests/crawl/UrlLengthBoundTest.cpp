/*
 * Checks that URLs of up to 2083 characters are filed and that one character more is refused. The
 * same table goes through the store's own methods and through the parser, making in turn a page
 * link, a picture or the picture's page the long URL. A last test checks that pictures from one
 * page share a single copy of that page's URL.
 */
#include "CrawlSession.h"

#include "MemoryReader.h"
#include "SharedGlobals.h"
#include "StoreDump.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// "http://h/" and then 'a's up to nLength characters in all, ending in strSuffix.
std::string URLOfLength(std::size_t nLength, const std::string& strSuffix = "") {
    const std::string strHead = "http://h/";
    // nLength must cover the 9 characters of the head plus the suffix, because the subtraction is
    // unsigned. For 2083 and ".gif" it leaves 2070 'a's.
    return strHead + std::string(nLength - strHead.size() - strSuffix.size(), 'a') + strSuffix;
}

enum EFiled { FILE_PAGE_LINK, FILE_PICTURE, FILE_PICTURE_PAGE };

struct BoundCase {
    const char* name;
    EFiled nWhat;
    std::size_t nLength; // of the URL that the row makes long
    bool bFiled;
};

class UrlLengthBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(UrlLengthBoundTest, StoreFilesURLsUpTo2083Characters) {
    const BoundCase& c = GetParam();
    CCrawlSession crawler;
    bool bResult = false;
    switch (c.nWhat) {
    case FILE_PAGE_LINK:
        bResult = crawler.AddUnvisitedURL(URLOfLength(c.nLength));
        break;
    case FILE_PICTURE:
        bResult = crawler.AddImageURL(URLOfLength(c.nLength, ".gif"), "http://p/");
        break;
    case FILE_PICTURE_PAGE:
        // The picture's own URL is short here; an overlong page URL alone is enough to refuse it.
        bResult = crawler.AddImageURL("http://h/x.gif", URLOfLength(c.nLength));
        break;
    }
    EXPECT_EQ(bResult, c.bFiled);
    // A refused URL leaves no trace, not even an entry for its host.
    EXPECT_EQ(crawler.CopyServers().size(), c.bFiled ? 1u : 0u);
    EXPECT_EQ(crawler.GetUnvisitedCount() + crawler.GetImageCount(), c.bFiled ? 1 : 0);
}

TEST_P(UrlLengthBoundTest, ParserFilesResolvedLinksUpTo2083Characters) {
    const BoundCase& c = GetParam();
    g_bRunning = true;
    CCrawlSession crawler;
    std::string strPage = "http://h/dir/p.html";
    std::string strLine;
    // Relative values, so that the bound applies to the text after resolution.
    const std::size_t nBase = std::string("http://h/dir/").size();
    switch (c.nWhat) {
    case FILE_PAGE_LINK:
        // The base is 13 characters, so a bound of 2083 takes 2070 'a's; the value itself stays
        // under the limit even in the 2084 row.
        strLine = "<a href=\"" + std::string(c.nLength - nBase, 'a') + "\">";
        break;
    case FILE_PICTURE:
        strLine = "<img src=\"" + std::string(c.nLength - nBase - 4, 'a') + ".gif\">";
        break;
    case FILE_PICTURE_PAGE:
        strPage = URLOfLength(c.nLength);
        // An absolute picture URL, so the long page affects only the page stored beside it.
        strLine = "<img src=\"http://h/x.gif\">";
        break;
    }
    crawler.SetCurrentURL(strPage);
    crawler.SetCurrentPage("h", strPage.substr(std::string("http://h").size()));
    CMemoryReader body(strLine + "\n");
    // The result tells that a line was read, so it is 1 even when the URL is refused.
    EXPECT_EQ(crawler.ParsePage(&body), 1);
    EXPECT_EQ(crawler.GetUnvisitedCount() + crawler.GetImageCount(), c.bFiled ? 1 : 0);
    if (c.bFiled) {
        // For 2083 this looks for 2066 'a's, a run that each of the three kinds contains, to show
        // that the URL was not shortened when stored.
        EXPECT_NE(DumpStore(crawler).find(std::string(c.nLength - nBase - 4, 'a')), std::string::npos);
    }
    g_bRunning = false;
}

const BoundCase kBoundCases[] = {
    {"page_link_2083", FILE_PAGE_LINK, 2083, true},
    {"page_link_2084", FILE_PAGE_LINK, 2084, false},
    {"picture_2083", FILE_PICTURE, 2083, true},
    {"picture_2084", FILE_PICTURE, 2084, false},
    {"picture_page_2083", FILE_PICTURE_PAGE, 2083, true},
    {"picture_page_2084", FILE_PICTURE_PAGE, 2084, false},
};

INSTANTIATE_TEST_SUITE_P(Table, UrlLengthBoundTest, ::testing::ValuesIn(kBoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UrlLengthBoundTest, PicturesOfOnePageShareItsURL) {
    g_bRunning = true;
    CCrawlSession crawler;
    crawler.SetCurrentURL("http://h/p.html");
    crawler.SetCurrentPage("h", "/p.html");
    CMemoryReader body("<img src=a.gif>\n<img src=b.gif>\n<img src=\"http://other/c.gif\">\n");
    EXPECT_EQ(crawler.ParsePage(&body), 1);
    std::set<const std::string*> pages;
    std::size_t nPictures = 0;
    crawler.ForEachServer([&](const CServerRecord& record) {
        for (const auto& pPage : record.m_ImagePages) {
            EXPECT_EQ(*pPage, "http://h/p.html");
            // The set compares addresses, not text, so equal copies would count separately. Three
            // pictures on two hosts must leave one entry.
            pages.insert(pPage.get());
            ++nPictures;
        }
    });
    EXPECT_EQ(nPictures, 3u);
    EXPECT_EQ(pages.size(), 1u);
    g_bRunning = false;
}

} // namespace
