/*
 * Feeds links to a CCrawlSession and checks how it resolves and sorts them: the address left in
 * the string, whether it is accepted, and whether it counts as a page to crawl, as a picture or as
 * neither. A first table holds short links; a second describes links of megabytes as a repeated
 * piece and a tail, which the test puts together itself. SetCurrentPage comes before the other
 * calls, because relative links are resolved against that page.
 */
#include "CrawlSession.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One row: the page the link stands on, the link, and the answers of the three calls. An accepted
// link may be neither a page nor a picture, as "PIC.JPG?size=2" is.
struct LinkCase {
    // Used as the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string host;
    std::string path;
    std::string link;
    bool bAccepted;
    std::string resolved; // the text left behind, accepted or not
    bool bCrawlable;
    bool bImage;
};

class LinkResolutionTest : public ::testing::TestWithParam<LinkCase> {};

// Each operation gets its own copy of the link, as the parser hands it over.
TEST_P(LinkResolutionTest, ResolvesAndClassifies) {
    const LinkCase& c = GetParam();
    CCrawlSession crawler;
    crawler.SetCurrentPage(c.host, c.path);
    std::string resolved = c.link, crawlable = c.link, image = c.link;
    EXPECT_EQ(crawler.ResolveURL(resolved), c.bAccepted);
    EXPECT_EQ(resolved, c.resolved);
    EXPECT_EQ(crawler.IsCrawlableLink(crawlable), c.bCrawlable);
    EXPECT_EQ(crawler.IsImageURL(image), c.bImage);
}

// Some rows traced: the directory ends at the last slash of the path, even one in a query, so
// "/a/b?q=c/d" with "x" gives "/a/b?q=c/x". The fragment goes first and one final slash after it:
// "dir/#x" becomes "dir/" and then "dir". Media text such as ".gif" bars crawling wherever it
// stands, as in "a.gifs/p.html". A picture must end in its suffix, in one case throughout: "X.GIF"
// is one, "X.Gif" is not. "a.gif/b.gif" is refused as a picture because the same text stands
// earlier too, while "a.GIF/b.gif" passes.
const LinkCase kCases[] = {
    // The worked examples: page h, object /dir/page.html.
    {"next", "h", "/dir/page.html", "next.html", true, "http://h/dir/next.html", true, false},
    {"root_relative", "h", "/dir/page.html", "/top/index.html", true, "http://h/top/index.html", true, false},
    {"parent", "h", "/dir/page.html", "../up.html", true, "http://h/up.html", true, false},
    {"above_host", "h", "/dir/page.html", "../../x.html", false, "http://h/../x.html", false, false},
    {"picture", "h", "/dir/page.html", "pic.gif", true, "http://h/dir/pic.gif", false, true},
    {"picture_with_query", "h", "/dir/page.html", "PIC.JPG?size=2", true, "http://h/dir/PIC.JPG?size=2",
     false, false},
    {"final_slash", "h", "/dir/page.html", "sub/", true, "http://h/dir/sub", true, false},
    {"fragment_only", "h", "/dir/page.html", "#section", false, "", false, false},
    {"slash_only", "h", "/dir/page.html", "/", false, "", false, false},
    {"https", "h", "/dir/page.html", "https://h/x", false, "https://h/x", false, false},
    {"ftp", "h", "/dir/page.html", "ftp://h/x.gif", false, "ftp://h/x.gif", false, false},
    // Edge cases.
    {"fragment_then_slash", "h", "/dir/page.html", "dir/#x", true, "http://h/dir/dir", true, false},
    {"path_without_slash", "h", "page.html", "x.html", true, "http://h/x.html", true, false},
    {"two_parent_steps", "h", "/dir/page.html", "a/b/../../x.html", true, "http://h/dir/x.html", true, false},
    {"parent_after_host", "h", "/", "http://h/../x.html", false, "http://h/../x.html", false, false},
    {"absolute_capitals_kept", "h", "/", "HTTP://WWW.X.COM/A.HTML", true, "HTTP://WWW.X.COM/A.HTML", true,
     false},
    {"upper_suffix_is_picture", "h", "/", "X.GIF", true, "http://h/X.GIF", false, true},
    {"mixed_suffix_is_neither", "h", "/", "X.Gif", true, "http://h/X.Gif", false, false},
    {"jpeg_suffix_not_picture", "h", "/", "x.jpeg", true, "http://h/x.jpeg", true, false},
    {"media_inside_path", "h", "/", "a.gifs/p.html", true, "http://h/a.gifs/p.html", false, false},
    {"suffix_twice", "h", "/", "a.gif/b.gif", true, "http://h/a.gif/b.gif", false, false},
    {"picture_fragment_cut", "h", "/", "x.gif#top", true, "http://h/x.gif", false, true},
    {"dot_steps_kept", "h", "/d/p", "./a//b/..", true, "http://h/d/./a//b/..", true, false},
    {"double_slash_is_path", "h", "/d/p", "//other/x", true, "http://h//other/x", true, false},
    {"port_kept", "h:8080", "/d/p", "x.html", true, "http://h:8080/d/x.html", true, false},
    {"mailto", "h", "/", "mailto:a@b.c", false, "mailto:a@b.c", false, false},
    {"wav_is_media", "h", "/", "s.WAV", true, "http://h/s.WAV", false, false},
    {"query_path_base", "h", "/a/b?q=c/d", "x", true, "http://h/a/b?q=c/x", true, false},
    {"media_in_query_any_case", "h", "/dir/page.html", "p.html?f=a.MoV", true, "http://h/dir/p.html?f=a.MoV",
     false, false},
    {"media_text_cut_short", "h", "/dir/page.html", "x.mp", true, "http://h/dir/x.mp", true, false},
    {"dots_that_are_no_step", "h", "/dir/page.html", "a/..b/.../c", true, "http://h/dir/a/..b/.../c", true,
     false},
    {"step_after_dotted_name", "h", "/dir/page.html", "a.b/../c.html", true, "http://h/dir/c.html", true,
     false},
    {"step_after_three_dots", "h", "/dir/page.html", "/x/.../../y", true, "http://h/x/y", true, false},
    {"other_case_twin_is_picture", "h", "/dir/page.html", "a.GIF/b.gif", true, "http://h/dir/a.GIF/b.gif",
     false, true},
};

// The lambda puts the row's name in place of an index, so a failure reads
// Table/LinkResolutionTest.ResolvesAndClassifies/parent.
INSTANTIATE_TEST_SUITE_P(Table, LinkResolutionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Links of megabytes, as one line of a hostile page can hold (up to 8 MiB): built in the test,
// so that the other tests do not pay for them.
struct LongLinkCase {
    const char* name;
    const char* piece;
    // The link is piece repeated this often, then tail. "a/../" has 5 characters, so 1600000 of
    // them make 8000000 bytes; "ab/cd/../../" has 12, so 640000 make 7680000. Both stay under 8
    // MiB, which is 8388608.
    std::size_t nTimes;
    const char* tail;
    bool bAccepted;
    const char* resolved;
    bool bImage;
};

class LongLinkResolutionTest : public ::testing::TestWithParam<LongLinkCase> {};

TEST_P(LongLinkResolutionTest, CollapsesLikeAShortOne) {
    const LongLinkCase& c = GetParam();
    std::string link;
    // Reserved in full, so that appending the many small pieces does not copy the megabytes again
    // and again.
    link.reserve(std::strlen(c.piece) * c.nTimes + std::strlen(c.tail));
    for (std::size_t i = 0; i < c.nTimes; ++i)
        link += c.piece;
    link += c.tail;
    CCrawlSession crawler;
    crawler.SetCurrentPage("h", "/dir/page.html");
    // Copied before ResolveURL runs, since that call rewrites the string it is given.
    std::string image = link;
    EXPECT_EQ(crawler.ResolveURL(link), c.bAccepted);
    // A plain == and a cut of 100 characters keep a failure from printing megabytes.
    EXPECT_TRUE(link == c.resolved) << link.substr(0, 100);
    EXPECT_EQ(crawler.IsImageURL(image), c.bImage);
}

// In the first row each piece goes down one step and back up, so only x.gif in /dir/ is left. In
// the second each piece cancels itself as well and the tail's two steps remain: one leaves /dir/,
// the other would pass the host, so the link is refused with that step still in the text.
const LongLinkCase kLongCases[] = {
    {"parent_chain", "a/../", 1600000, "x.gif", true, "http://h/dir/x.gif", true},
    {"parent_chain_above_host", "ab/cd/../../", 640000, "../../x.gif", false, "http://h/../x.gif", false},
};

INSTANTIATE_TEST_SUITE_P(Table, LongLinkResolutionTest, ::testing::ValuesIn(kLongCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
