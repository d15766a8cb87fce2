/*
 * Feeds small HTML bodies from memory to the page parser and compares what it files in a crawl
 * session with an expected text dump. The fixture holds the session and switches on the global
 * running flag, without which the parser reads nothing. Its helper wraps a body in a reader,
 * parses it as if it came from a given page address and hands back the parser's result. A table
 * covers the markup rules one row at a time, and single tests after it cover empty or null input,
 * the switched-off flag, unusable page addresses and very long lines.
 */
#include "ModernPageParser.h"

#include "CrawlSession.h"
#include "MemoryReader.h"
#include "SharedGlobals.h"
#include "StoreDump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kPage = "http://h/dir/p.html";

class ModernPageParserTest : public ::testing::Test {
protected:
    void SetUp() override { g_bRunning = true; }
    // The flag is global, so it is put back here lest it leak into other tests of the same
    // program.
    void TearDown() override { g_bRunning = false; }

    // The parser lives for this one call while its findings stay in m_crawler, so a second call in
    // the same test would add to the first one's store.
    int Parse(const std::string& body, const std::string& page = kPage) {
        CMemoryReader reader(body);
        return CModernPageParser(m_crawler, page).ParsePage(&reader);
    }

    // GoogleTest builds a new fixture for each test, so every case starts from an empty store.
    CCrawlSession m_crawler;
};

struct PageCase {
    const char* name;
    std::string body;
    // Fields are split by tabs and entries are grouped under their host. An image line gives the
    // picture's address and then the page it was found on. The last line counts unvisited pages
    // and then images, so "counts\t2\t1" means two pages and one picture.
    std::string dump; // the store after the parse, as the tools print it
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ModernPageParsingTest : public ModernPageParserTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ModernPageParsingTest, FilesEveryLinkOfEveryLine) {
    EXPECT_EQ(Parse(GetParam().body), 1);
    EXPECT_EQ(DumpStore(m_crawler), GetParam().dump);
}

// Some rows turn on small details. In ' ,e.webp, f.webp 2x' the leading space and comma are
// skipped, e.webp is the first candidate and f.webp is ignored. An unquoted value runs on to the
// '>', so "a.gif/>" gives "a.gif/". A tag ends with its line: "<a href=x.html" is still filed, but
// the "src=y.gif" on the line after "<img" is plain text. An open quote swallows the rest of its
// line, three.html included, yet four.html on the next line is found.
const PageCase kPageCases[] = {
    {"several_anchors_a_line", "<a href=\"one.html\"> <a href=\"two.html\"><a href=three/>\n",
     "host\th\nunvisited\thttp://h/dir/one.html\nunvisited\thttp://h/dir/two.html\n"
     "unvisited\thttp://h/dir/three/\ncounts\t3\t0\n"},
    {"named_anchor_does_not_hide_the_rest", "<A NAME=top> <A HREF=x.html>\n",
     "host\th\nunvisited\thttp://h/dir/x.html\ncounts\t1\t0\n"},
    {"quoting_styles", "<a href=\"d q.html\"><a href='s.html'><a href=u.html><a href = \"sp.html\">\n",
     "host\th\nunvisited\thttp://h/dir/d%20q.html\nunvisited\thttp://h/dir/s.html\n"
     "unvisited\thttp://h/dir/u.html\nunvisited\thttp://h/dir/sp.html\ncounts\t4\t0\n"},
    {"quote_holds_gt_and_space", "<a title=\"a > b\" href='x y.html'>\n",
     "host\th\nunvisited\thttp://h/dir/x%20y.html\ncounts\t1\t0\n"},
    {"case_of_tags_and_attributes", "<IfRaMe SrC=i.html><FRAME src=f.html><Img DATA-src=d>\n",
     "host\th\nunvisited\thttp://h/dir/i.html\nunvisited\thttp://h/dir/f.html\n"
     "image\thttp://h/dir/d\thttp://h/dir/p.html\ncounts\t2\t1\n"},
    {"pictures_of_every_kind",
     "<img src=a><img data-src=\"b?x=1&amp;y=2\"><img srcset=\"c.png 1x, c2.png 2x\">"
     "<picture><source srcset=' ,e.webp, f.webp 2x'></picture>\n",
     "host\th\nimage\thttp://h/dir/a\thttp://h/dir/p.html\n"
     "image\thttp://h/dir/b?x=1&y=2\thttp://h/dir/p.html\nimage\thttp://h/dir/c.png\thttp://h/dir/p.html\n"
     "image\thttp://h/dir/e.webp\thttp://h/dir/p.html\ncounts\t0\t4\n"},
    {"img_with_src_data_src_and_srcset", "<img src=lo.gif data-src=hi.jpg srcset=\"x.png\">\n",
     "host\th\nimage\thttp://h/dir/lo.gif\thttp://h/dir/p.html\nimage\thttp://h/dir/hi.jpg\thttp://h/dir/"
     "p.html\nimage\thttp://h/dir/x.png\thttp://h/dir/p.html\ncounts\t0\t3\n"},
    {"anchors_to_pictures_and_files",
     "<a href=big.JPG><a href=x.webp?s=1><a href=doc.pdf><a href=v.mp4><a href=view?i=a.png>\n",
     "host\th\nunvisited\thttp://h/dir/view?i=a.png\nimage\thttp://h/dir/big.JPG\thttp://h/dir/p.html\n"
     "image\thttp://h/dir/x.webp?s=1\thttp://h/dir/p.html\ncounts\t1\t2\n"},
    {"frame_to_a_picture_is_nothing", "<iframe src=a.png><frame src=b.css>\n", "counts\t0\t0\n"},
    {"source_src_is_no_picture", "<video><source src=v.webm></video><img lowsrc=l.gif>\n", "counts\t0\t0\n"},
    {"data_urls_are_no_pictures", "<img src=\"data:image/png;base64,AAAA\" srcset=\"data:image/gif,x 1x\">\n",
     "counts\t0\t0\n"},
    {"other_schemes_dropped", "<a href=mailto:a@b><a href=\"javascript:go()\"><a href=ftp://f/x>\n",
     "counts\t0\t0\n"},
    {"base_href_for_the_rest",
     "<a href=before.html><base href=\"http://cdn.x/root/\"><a href=after.html>\n<img src=i.png>\n",
     "host\th\nunvisited\thttp://h/dir/before.html\nhost\tcdn.x\nunvisited\thttp://cdn.x/root/after.html\n"
     "image\thttp://cdn.x/root/i.png\thttp://h/dir/p.html\ncounts\t2\t1\n"},
    {"relative_base_href", "<BASE HREF=../other/>\n<a href=x.html>\n",
     "host\th\nunvisited\thttp://h/other/x.html\ncounts\t1\t0\n"},
    {"first_base_href_wins", "<base href=/one/><base href=/two/><a href=x>\n",
     "host\th\nunvisited\thttp://h/one/x\ncounts\t1\t0\n"},
    {"unusable_base_href_ignored", "<base href=mailto:a@b><base href=/two/><a href=x>\n",
     "host\th\nunvisited\thttp://h/two/x\ncounts\t1\t0\n"},
    {"protocol_relative", "<a href=//other.x/p>\n",
     "host\tother.x\nunvisited\thttp://other.x/p\ncounts\t1\t0\n"},
    {"fragments_dropped", "<a href=\"#top\"><a href=\"x.html#s\">\n",
     "host\th\nunvisited\thttp://h/dir/p.html\nunvisited\thttp://h/dir/x.html\ncounts\t2\t0\n"},
    {"end_tags_and_comments", "</a href=x.html><!-- c --><a href=y.html>\n",
     "host\th\nunvisited\thttp://h/dir/y.html\ncounts\t1\t0\n"},
    {"tag_without_gt_keeps_what_is_read", "<a href=x.html\n<img\nsrc=y.gif>\n",
     "host\th\nunvisited\thttp://h/dir/x.html\ncounts\t1\t0\n"},
    {"open_quote_ends_the_line",
     "<a href=one.html><a href=\"two.html><a href=three.html>\n<a href=four.html>\n",
     "host\th\nunvisited\thttp://h/dir/one.html\nunvisited\thttp://h/dir/four.html\ncounts\t2\t0\n"},
    {"first_of_repeated_attributes", "<a href=one.html href=two.html>\n",
     "host\th\nunvisited\thttp://h/dir/one.html\ncounts\t1\t0\n"},
    {"empty_picture_address_skipped", "<img src=\"\"><img src=\"  \"><img srcset=\"\">\n", "counts\t0\t0\n"},
    {"slash_separates_attributes", "<img/src=a.gif/>\n",
     "host\th\nimage\thttp://h/dir/a.gif/\thttp://h/dir/p.html\ncounts\t0\t1\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, ModernPageParsingTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Host h gets no line in the dump: the picture is filed under b, the base's host, and the page's
// address appears just as the image's last field, with query and fragment kept.
TEST_F(ModernPageParserTest, PicturesKeepThePageAddressNotTheBase) {
    Parse("<base href=http://b/x/><img src=i.gif>\n", "https://h/p?q=1#f");
    EXPECT_EQ(DumpStore(m_crawler), "host\tb\nimage\thttp://b/x/i.gif\thttps://h/p?q=1#f\ncounts\t0\t1\n");
}

TEST_F(ModernPageParserTest, EmptyBodyReadsNothing) {
    // The result tells "nothing read" (0) from "read, but no links found" (1), which the table's
    // rows with empty stores return.
    EXPECT_EQ(Parse(""), 0);
    EXPECT_EQ(DumpStore(m_crawler), "counts\t0\t0\n");
}

TEST_F(ModernPageParserTest, NullFileReadsNothing) {
    // Calls the parser directly because Parse() always passes a real reader.
    EXPECT_EQ(CModernPageParser(m_crawler, kPage).ParsePage(nullptr), 0);
}

TEST_F(ModernPageParserTest, NothingIsReadWhileSwitchedOff) {
    // SetUp has already switched the flag on, so it must be cleared before parsing.
    g_bRunning = false;
    EXPECT_EQ(Parse("<a href=1.html>\n"), 0);
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 0);
}

TEST_F(ModernPageParserTest, UnusablePageAddressFilesNothing) {
    // Even the absolute link is dropped when the page's own address is not usable, though the body
    // still counts as read.
    EXPECT_EQ(Parse("<a href=x.html><a href=http://h/abs.html>\n", "ftp://h/"), 1);
    EXPECT_EQ(DumpStore(m_crawler), "counts\t0\t0\n");
}

// Appends whole pieces until the text has at least nBytes, so it can run over by up to one byte
// less than a piece: "../" for 8388608 bytes gives 2796203 pieces, 8388609 bytes. The piece must
// not be empty, or the loop would not end.
std::string Repeated(const std::string& piece, std::size_t nBytes) {
    std::string text;
    text.reserve(nBytes + piece.size());
    while (text.size() < nBytes)
        text += piece;
    return text;
}

// Patterns that make a parser searching from each '<' to the line's end quadratic; each 8 MiB
// line is followed by a link, which must still be filed.
TEST_F(ModernPageParserTest, HostileLinesTakeLinearTime) {
    constexpr std::size_t kLine = 8u << 20;
    const std::string lines[] = {
        Repeated("<", kLine),
        Repeated("<a ", kLine),
        Repeated("<a b=c ", kLine),
        Repeated("<a href='x'", kLine),
        "<a href='" + Repeated("x<a ", kLine),
        "<a href=\"" + Repeated("&amp;&#x", kLine) + "\">",
        "<img srcset=\"" + Repeated(", ", kLine) + "\">",
        "<img src=\"" + Repeated("../", kLine) + "\">",
    };
    std::string body;
    for (const std::string& line : lines)
        body += line + "\n<a href=after.html>\n";
    EXPECT_EQ(Parse(body), 1);
    // The link after.html follows all eight lines but is stored once. It stands before x because
    // it was filed after the first line, while x comes from the fourth, where the repeated "<a
    // href='x'" yields a single address.
    EXPECT_EQ(DumpStore(m_crawler), "host\th\nunvisited\thttp://h/dir/after.html\nunvisited\thttp://h/dir/x\n"
                                    "counts\t2\t0\n");
}

} // namespace
