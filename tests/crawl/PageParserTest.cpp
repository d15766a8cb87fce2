/*
 * Checks how a crawl session takes attribute values out of tags and which links and pictures it
 * files from a page body. One table calls the static value lookup directly; another runs ParsePage
 * over an in-memory body and compares a text dump of the store afterwards. The remaining tests
 * feed bodies that are null, break off with an exception, or switch the shared g_bRunning flag off
 * midway. The page tests lean on a fixture that turns the flag on and sets the current page
 * against which relative links are resolved.
 */
#include "CrawlSession.h"

#include "BufferedLineReader.h"
#include "MemoryReader.h"
#include "SharedGlobals.h"
#include "StoreDump.h"
#include "TransferError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

struct AttributeCase {
    const char* name;
    std::string line;
    std::string attribute;
    // Index in the line where the search begins. In "<a href=one><a href=two>" the first tag takes
    // indexes 0 to 11, so a start of 12 yields "two"; a start at or past the end yields an empty
    // value.
    int nStart;
    std::string value;
};

class AttributeValueTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeValueTest, TakesTheValueOfTheTag) {
    const AttributeCase& c = GetParam();
    EXPECT_EQ(CCrawlSession::GetAttributeValue(c.line, c.attribute, c.nStart), c.value);
}

// The name is looked up as plain text, ignoring case, so "src" is found inside "lowsrc". The first
// '>' after the start must follow the name, which is why alt="a>b" hides a later src, yet a quoted
// value may itself run past that '>' and come back as "a>b". Failures give an empty string, the
// same as empty quotes.
const AttributeCase kAttributeCases[] = {
    {"double_quoted", "<a href=\"x.html\">", "href", 1, "x.html"},
    {"single_quoted", "<a href='x.html'>", "href", 1, "x.html"},
    {"unquoted_until_gt", "<A HREF=x.html>", "href", 1, "x.html"},
    {"unquoted_until_space", "<A HREF=x.html title=t>", "href", 1, "x.html"},
    {"value_keeps_case", "<a hReF=\"Dir/X.HTML\">", "HREF", 1, "Dir/X.HTML"},
    {"space_before_equals", "<a href =\"x.html\">", "href", 1, ""},
    {"space_after_equals", "<a href= \"x.html\">", "href", 1, ""},
    {"no_gt_on_line", "<a href=\"x.html\"", "href", 1, ""},
    {"unquoted_no_end", "<a href=x.html", "href", 1, ""},
    {"quote_unclosed", "<a href=\"x.html>", "href", 1, ""},
    {"empty_quotes", "<a href=\"\">", "href", 1, ""},
    {"quote_closes_past_gt", "<a href=\"a>b\">", "href", 1, "a>b"},
    {"lowsrc_taken_first", "<img lowsrc=\"lo.gif\" src=\"hi.gif\">", "src", 1, "lo.gif"},
    {"gt_in_earlier_quote", "<img alt=\"a>b\" src=\"x.gif\">", "src", 1, ""},
    {"attribute_after_gt", "<a name=n>x</a> href=\"y\">", "href", 1, ""},
    {"value_at_end_of_line", "<a href=", "href", 1, ""},
    {"start_at_end", "<a href=x>", "href", 10, ""},
    {"start_beyond_end", "<a href=x>", "href", 50, ""},
    {"empty_name", "<a href=x>", "", 1, ""},
    {"start_skips_earlier_tag", "<a href=one><a href=two>", "href", 12, "two"},
};

// Row names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, AttributeValueTest, ::testing::ValuesIn(kAttributeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PageParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ParsePage reads no line while this flag is off, so it has to be set before each test
        // body.
        g_bRunning = true;
        m_crawler.SetCurrentURL("http://h/dir/p.html");
        m_crawler.SetCurrentPage("h", "/dir/p.html");
    }
    // The flag is global to the process, so it is put back for whatever test runs next.
    void TearDown() override { g_bRunning = false; }

    CCrawlSession m_crawler;
};

struct PageCase {
    const char* name;
    std::string body;
    // 1 once a line has been read, even an empty one or one that files nothing; 0 for an empty
    // body.
    int nResult;
    std::string dump; // the store after the parse, as the tools print it
};

// WithParamInterface is mixed in rather than TestWithParam, because the latter would bring a
// second ::testing::Test base beside the fixture's.
class PageParsingTest : public PageParserTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageParsingTest, FilesTheFirstTagsOfEachLine) {
    const PageCase& c = GetParam();
    CMemoryReader body(c.body);
    EXPECT_EQ(m_crawler.ParsePage(&body), c.nResult);
    EXPECT_EQ(DumpStore(m_crawler), c.dump);
    EXPECT_FALSE(m_crawler.IsParsing());
}

// A line yields at most one anchor, one frame and one picture, each searched for separately: two
// anchors on a line file only the first, while "<img src=<a href=q.html>" still files q.html. A
// lone '\r' does not end a line, so a body using it loses its second anchor. The last dump line
// counts unvisited pages, then pictures.
const PageCase kPageCases[] = {
    {"first_anchor_only", "<a href=\"one.html\"> <a href=\"two.html\">\n", 1,
     "host\th\nunvisited\thttp://h/dir/one.html\ncounts\t1\t0\n"},
    {"named_anchor_hides_the_rest", "<A NAME=top> <A HREF=x.html>\n", 1, "counts\t0\t0\n"},
    {"unquoted_and_single_quoted", "<A HREF=x.html>\n<a href='y.html'>\n", 1,
     "host\th\nunvisited\thttp://h/dir/x.html\nunvisited\thttp://h/dir/y.html\ncounts\t2\t0\n"},
    {"anchor_closed_next_line", "<a href=\"x.html\"\n>\n", 1, "counts\t0\t0\n"},
    {"image_with_its_page", "<IMG SRC=pic.gif>\n", 1,
     "host\th\nimage\thttp://h/dir/pic.gif\thttp://h/dir/p.html\ncounts\t0\t1\n"},
    {"anchor_to_picture", "<a href=big.jpg>\n", 1, "counts\t0\t0\n"},
    {"frame_and_not_iframe", "<IFRAME src=i.html>\n<FRAMESET rows=2>\n<FRAME SRC=f.html>\n", 1,
     "host\th\nunvisited\thttp://h/dir/f.html\ncounts\t1\t0\n"},
    {"lowercase_tags", "<img src=\"a.JPG\"><a href=\"b.html\">\n", 1,
     "host\th\nunvisited\thttp://h/dir/b.html\nimage\thttp://h/dir/a.JPG\thttp://h/dir/"
     "p.html\ncounts\t1\t1\n"},
    {"tag_needs_a_space", "<a\thref=x.html>\n<img\nsrc=y.gif>\n", 1, "counts\t0\t0\n"},
    {"empty_lines", "\n\n\n", 1, "counts\t0\t0\n"},
    {"empty_body", "", 0, "counts\t0\t0\n"},
    {"cr_only_line_ends_make_one_line", "<a href=a.html>\r<a href=b.html>\r<img src=c.gif>\r", 1,
     "host\th\nunvisited\thttp://h/dir/a.html\nimage\thttp://h/dir/c.gif\thttp://h/dir/"
     "p.html\ncounts\t1\t1\n"},
    {"picture_on_other_host", "<img src=\"http://img.x/a.gif\">\n", 1,
     "host\timg.x\nimage\thttp://img.x/a.gif\thttp://h/dir/p.html\ncounts\t0\t1\n"},
    {"three_tags_one_line", "<a href=a.html><frame src=f.html><img src=i.gif>\n", 1,
     "host\th\nunvisited\thttp://h/dir/a.html\nunvisited\thttp://h/dir/f.html\n"
     "image\thttp://h/dir/i.gif\thttp://h/dir/p.html\ncounts\t2\t1\n"},
    // Filed anchor, frame, picture, whatever their order and letter case on the line.
    {"tags_in_any_order_and_case", "<iMg SrC=\"I.GIF\"> <FrAmE sRc='F.html'> <a hReF=A.html>\n", 1,
     "host\th\nunvisited\thttp://h/dir/A.html\nunvisited\thttp://h/dir/F.html\n"
     "image\thttp://h/dir/I.GIF\thttp://h/dir/p.html\ncounts\t2\t1\n"},
    {"only_the_first_image_is_read", "<img src=x.html><img src=y.gif><frame src=z.gif>\n", 1,
     "counts\t0\t0\n"},
    {"tags_cut_at_line_end", "x<a \n<a\n<\n<fram\n<FRAME\n<im\n<IMG src=\n", 1, "counts\t0\t0\n"},
    {"value_runs_into_next_tag", "<img src=<a href=q.html>\n", 1,
     "host\th\nunvisited\thttp://h/dir/q.html\ncounts\t1\t0\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, PageParsingTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageParserTest, NullFileReadsNothing) {
    EXPECT_EQ(m_crawler.ParsePage(nullptr), 0);
    EXPECT_FALSE(m_crawler.IsParsing());
}

// A body that breaks off with a transfer failure after its first bytes.
class CBrokenBody : public CBufferedLineReader {
public:
    explicit CBrokenBody(std::string strBefore) : CBufferedLineReader(8), m_strBefore(std::move(strBefore)) {}

protected:
    // Hands out the text in pieces of at most nCapacity and throws only on the call after the last
    // byte, so the reader has received everything before the failure. If nCapacity were 8 each
    // time, the 50 characters used below would take seven calls and the eighth would throw.
    std::size_t Fill(char* pDest, std::size_t nCapacity) override {
        if (m_nOffset == m_strBefore.size())
            throw CTransferError("connection reset");
        const std::size_t n = std::min(nCapacity, m_strBefore.size() - m_nOffset);
        std::memcpy(pDest, m_strBefore.data() + m_nOffset, n);
        m_nOffset += n;
        return n;
    }

private:
    std::string m_strBefore;
    std::size_t m_nOffset = 0;
};

TEST_F(PageParserTest, TransferFailureKeepsWhatWasFiled) {
    // The third line has no line end, so its link is not filed, while the two complete lines
    // before it are.
    CBrokenBody body("<a href=kept.html>\n<img src=kept.gif>\n<a href=lost");
    EXPECT_THROW(m_crawler.ParsePage(&body), CTransferError);
    // The parsing mark has to be cleared on the exception path as well as on a normal return.
    EXPECT_FALSE(m_crawler.IsParsing());
    EXPECT_EQ(DumpStore(m_crawler), "host\th\nunvisited\thttp://h/dir/kept.html\n"
                                    "image\thttp://h/dir/kept.gif\thttp://h/dir/p.html\ncounts\t1\t1\n");
}

// Switches the collage off when its second line has been read.
class CSwitchingOffBody : public CLineSource {
public:
    bool ReadLine(std::string& strLine) override {
        static const char* const kLines[] = {"<a href=1.html>", "<a href=2.html>", "<a href=3.html>"};
        if (m_nLine == 3)
            return false;
        strLine = kLines[m_nLine++];
        // The flag drops while the second line is being handed over, before ParsePage can look at
        // it. That line is still filed, and the third is not asked for.
        if (m_nLine == 2)
            g_bRunning = false;
        return true;
    }
    int m_nLine = 0;
};

TEST_F(PageParserTest, SwitchingOffStopsAfterTheLineInProgress) {
    CSwitchingOffBody body;
    EXPECT_EQ(m_crawler.ParsePage(&body), 1);
    // A further ReadLine call would have raised this to 3.
    EXPECT_EQ(body.m_nLine, 2);
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 2);
}

TEST_F(PageParserTest, NothingIsReadWhileSwitchedOff) {
    // Undoes what the fixture's SetUp switched on.
    g_bRunning = false;
    CMemoryReader body("<a href=1.html>\n");
    EXPECT_EQ(m_crawler.ParsePage(&body), 0);
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 0);
}

} // namespace
