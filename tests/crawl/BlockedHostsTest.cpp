/*
 * Checks host blocking at three levels: the rules of CBlockedHosts with their text file, the crawl
 * store of CCrawlSession, and whole crawl steps against a loopback HTTP server. Rule text is
 * normalized on its way in, then matched against a host or against the host of a URL. BlockServer
 * both adds the rule and drops what is already filed under it, so later filings and requests for
 * that host are refused too. The tests that crawl depend on the global g_bRunning, which their
 * fixture sets before the first step and clears at the end.
 */
#include "BlockedHosts.h"
#include "CrawlSession.h"
#include "LoopbackProxyBypass.h"
#include "SharedGlobals.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

// A fresh folder under the system's temporary one, removed with the object.
class CScratchFolder {
public:
    CScratchFolder() {
        std::string strTemplate =
            (std::filesystem::temp_directory_path() / "kelvane-blocked-XXXXXX").string();
        // mkdtemp creates the folder and overwrites the six X's in place, so it needs a writable
        // buffer. The pointer it returns leads into that buffer, and m_path takes a copy before
        // the string goes.
        m_path = mkdtemp(strTemplate.data());
    }
    ~CScratchFolder() {
        // The error_code overload reports a failure instead of throwing; an exception leaving a
        // destructor would end the test program.
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    // A copy would remove the same folder while the other object still uses it.
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    std::string File(const std::string& strName) const { return (m_path / strName).string(); }

private:
    std::filesystem::path m_path;
};

// Replaces the whole file. The stream is a temporary, flushed and closed at the end of the
// statement, so a reader that opens the file next sees all the text.
void WriteText(const std::string& strPath, const std::string& strText) {
    std::ofstream(strPath, std::ios::binary) << strText;
}

std::string ReadText(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Sorts its own copy, so that the tests need not rely on the order in which GetRules lists the
// rules.
Strings Sorted(Strings strings) {
    std::sort(strings.begin(), strings.end());
    return strings;
}

Strings Hosts(const CCrawlSession& crawler) {
    Strings hosts;
    // Works on a copy of the server list. m_strHost carries the port if the URL had one, so one
    // host name can turn up in several entries.
    for (const CServerEntry& entry : crawler.CopyServers())
        hosts.push_back(entry.m_strHost);
    return hosts;
}

// pszName becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores.
struct SCoverRow {
    const char* pszName;
    const char* pszRule;
    const char* pszHost;
    bool bBlocked;
};

const SCoverRow kCoverRows[] = {
    {"SameHost", "example.com", "example.com", true},
    {"SubDomain", "example.com", "www.example.com", true},
    {"DeepSubDomain", "example.com", "a.b.example.com", true},
    {"OtherNameEndingAlike", "example.com", "badexample.com", false},
    {"ParentOfRule", "www.example.com", "example.com", false},
    {"SiblingOfRule", "www.example.com", "img.example.com", false},
    {"RuleAsSuffixInside", "example.com", "example.com.evil.net", false},
    {"LetterCase", "Example.COM", "WWW.example.com", true},
    {"PortOfHost", "example.com", "www.example.com:8080", true},
    {"PortOfRule", "example.com:81", "example.com", true},
    {"LeadingDotOfRule", ".example.com", "example.com", true},
    {"TrailingDotOfHost", "example.com", "www.example.com.", true},
    {"AddressPastedAsRule", "http://www.example.com:8080/page.html", "www.example.com", true},
    {"LoopbackAddress", "127.0.0.1", "127.0.0.1:8080", true},
    {"OtherAddress", "127.0.0.1", "27.0.0.1", false},
    {"IPv6Address", "[::1]", "[::1]:80", true},
};

class BlockedHostsCoverTest : public ::testing::TestWithParam<SCoverRow> {};

TEST_P(BlockedHostsCoverTest, RuleCoversItsHostAndSubDomainsOnly) {
    const SCoverRow& row = GetParam();
    CBlockedHosts blocked;
    ASSERT_TRUE(blocked.Add(row.pszRule));
    EXPECT_EQ(blocked.IsBlocked(row.pszHost), row.bBlocked);
    // RuleCovers wants a rule that is normalized already, while the host goes in raw, with its
    // capitals, port or trailing dot. All three ways of asking must agree for each row.
    EXPECT_EQ(CBlockedHosts::RuleCovers(CBlockedHosts::NormalizeRule(row.pszRule), row.pszHost),
              row.bBlocked);
    EXPECT_EQ(blocked.IsBlockedURL(std::string("http://") + row.pszHost + "/a.gif"), row.bBlocked);
}

INSTANTIATE_TEST_SUITE_P(Rows, BlockedHostsCoverTest, ::testing::ValuesIn(kCoverRows),
                         [](const ::testing::TestParamInfo<SCoverRow>& info) { return info.param.pszName; });

TEST(BlockedHostsTest, NoRuleBlocksNothing) {
    CBlockedHosts blocked;
    EXPECT_FALSE(blocked.IsBlocked("example.com"));
    EXPECT_FALSE(blocked.IsBlockedURL("not a url"));
    // A rule with nothing left after trimming is refused; stored as an empty rule, it could match
    // hosts the user never named.
    EXPECT_FALSE(blocked.Add(""));
    EXPECT_FALSE(blocked.Add("  \t"));
    EXPECT_TRUE(blocked.GetRules().empty());
}

TEST(BlockedHostsTest, RuleCoveredAlreadyIsNotAdded) {
    CBlockedHosts blocked;
    EXPECT_TRUE(blocked.Add("example.com"));
    // Add returns false when an earlier rule covers the new one, be it the same host in other
    // letters or a subdomain of it, and the list stays as it was.
    EXPECT_FALSE(blocked.Add("EXAMPLE.com"));
    EXPECT_FALSE(blocked.Add("www.example.com"));
    EXPECT_TRUE(blocked.Add("example.org"));
    EXPECT_EQ(Sorted(blocked.GetRules()), (Strings{"example.com", "example.org"}));
}

TEST(BlockedHostsTest, LoadSkipsBlankLinesAndComments) {
    CScratchFolder folder;
    const std::string strPath = folder.File("blocked-hosts");
    // Each line is a case of its own: a blank, a CR before the line feed, outer spaces with
    // capitals, an indented comment, a full URL, 2000 letters without a break, and a last line
    // with no line feed. The long line must give no rule, neither whole nor in pieces, and must
    // not swallow the line after it.
    WriteText(strPath, "# servers never to visit\n"
                       "\n"
                       "ads.example\r\n"
                       "   Tracker.Example.NET  \n"
                       "\t# indented comment\n"
                       "   \n"
                       "http://pics.example:8080/x.gif\n" +
                           std::string(2000, 'x') +
                           "\n"
                           "last.example");
    CBlockedHosts blocked;
    ASSERT_TRUE(blocked.Load(strPath));
    EXPECT_EQ(Sorted(blocked.GetRules()),
              (Strings{"ads.example", "last.example", "pics.example", "tracker.example.net"}));
    EXPECT_TRUE(blocked.IsBlocked("cdn.ads.example"));
    EXPECT_FALSE(blocked.IsBlocked("#"));
}

TEST(BlockedHostsTest, MissingFileIsNoRuleAndUnreadableOneFails) {
    CScratchFolder folder;
    CBlockedHosts blocked;
    // A missing file counts as an empty list, so a user without one gets no error. A path that
    // exists but cannot be read as a file, here a folder, makes Load return false.
    EXPECT_TRUE(blocked.Load(folder.File("not-there")));
    std::filesystem::create_directory(folder.File("a-folder"));
    EXPECT_FALSE(blocked.Load(folder.File("a-folder")));
    EXPECT_TRUE(blocked.GetRules().empty());
}

TEST(BlockedHostsTest, AppendKeepsWhatTheUserWrote) {
    CScratchFolder folder;
    const std::string strPath = folder.File("config/Kelvane/blocked-hosts");
    ASSERT_TRUE(CBlockedHosts::AppendToFile(strPath, "First.Example:80"));
    // The two folders above the file did not exist, so AppendToFile has made them, and it writes
    // the normalized rule, not the text passed in.
    EXPECT_EQ(ReadText(strPath), "first.example\n");
    // The user's own edit, its last line without a line feed.
    WriteText(strPath, ReadText(strPath) + "# mine\nsecond.example");
    ASSERT_TRUE(CBlockedHosts::AppendToFile(strPath, "third.example"));
    // The missing line feed is added before the new rule; without it the last two lines would join
    // into "second.examplethird.example".
    EXPECT_EQ(ReadText(strPath), "first.example\n# mine\nsecond.example\nthird.example\n");
    EXPECT_FALSE(CBlockedHosts::AppendToFile(strPath, " "));

    CBlockedHosts blocked;
    ASSERT_TRUE(blocked.Load(strPath));
    EXPECT_EQ(Sorted(blocked.GetRules()), (Strings{"first.example", "second.example", "third.example"}));
    // The parent in this path is a regular file, so no folder can be made there and the call must
    // report failure.
    EXPECT_FALSE(
        CBlockedHosts::AppendToFile(folder.File("config/Kelvane/blocked-hosts/below-a-file"), "x.example"));
}

TEST(BlockedHostsTest, BlockServerDropsTheHostAndItsSubDomainsFromTheStore) {
    CCrawlSession crawler;
    ASSERT_TRUE(crawler.AddUnvisitedURL("http://example.com/a.html"));
    ASSERT_TRUE(crawler.AddUnvisitedURL("http://www.example.com/b.html"));
    ASSERT_TRUE(crawler.AddUnvisitedURL("http://badexample.com/c.html"));
    ASSERT_TRUE(crawler.AddImageURL("http://www.example.com/1.gif", "http://badexample.com/c.html"));
    ASSERT_TRUE(crawler.AddImageURL("http://www.example.com:8080/2.gif", "http://badexample.com/c.html"));
    ASSERT_TRUE(crawler.AddImageURL("http://badexample.com/3.gif", "http://example.com/a.html"));
    // Taking the page first means that example.com has no unvisited URL left when it is blocked;
    // its entry must go all the same.
    ASSERT_EQ(crawler.TakeUnvisitedURL(0), "http://example.com/a.html");

    EXPECT_EQ(crawler.BlockServer("example.com"), 3);
    EXPECT_EQ(Hosts(crawler), Strings{"badexample.com"});
    EXPECT_EQ(crawler.GetUnvisitedCount(), 1);
    EXPECT_EQ(crawler.GetImageCount(), 1);
    std::string strImage, strPage;
    EXPECT_EQ(crawler.GetImageURL(0, strImage, strPage), "http://badexample.com/3.gif");
    // A picture on another host keeps a page of the blocked one.
    EXPECT_EQ(strPage, "http://example.com/a.html");

    // Nothing of the blocked servers is filed again; the others are filed as before.
    EXPECT_FALSE(crawler.AddUnvisitedURL("http://example.com/new.html"));
    EXPECT_FALSE(crawler.AddUnvisitedURL("http://IMG.Example.com/new.html"));
    EXPECT_FALSE(crawler.AddImageURL("http://example.com/4.gif", "http://badexample.com/c.html"));
    EXPECT_TRUE(crawler.AddUnvisitedURL("http://badexample.com/d.html"));
    EXPECT_TRUE(crawler.AddImageURL("http://badexample.com/5.gif", "http://example.com/a.html"));
    EXPECT_EQ(Hosts(crawler), Strings{"badexample.com"});
    // These are c.html, which outlived the block, and d.html; the two pictures are 3.gif and
    // 5.gif.
    EXPECT_EQ(crawler.GetUnvisitedCount(), 2);
    EXPECT_EQ(crawler.GetImageCount(), 2);
    EXPECT_TRUE(crawler.IsBlockedURL("http://www.example.com/x"));
    EXPECT_FALSE(crawler.MayRequest("http://www.example.com/x"));
    EXPECT_TRUE(crawler.MayRequest("http://badexample.com/x"));
}

TEST(BlockedHostsTest, RemoveServerOfUnknownHostChangesNothing) {
    CCrawlSession crawler;
    ASSERT_TRUE(crawler.AddUnvisitedURL("http://a.example/"));
    EXPECT_EQ(crawler.RemoveServer("b.example"), 0);
    // An empty name must match no server rather than all of them.
    EXPECT_EQ(crawler.RemoveServer(""), 0);
    EXPECT_EQ(Hosts(crawler), Strings{"a.example"});
    EXPECT_EQ(crawler.GetUnvisitedCount(), 1);
    // Only removed, not blocked: the host may come back.
    EXPECT_EQ(crawler.RemoveServer("a.example"), 1);
    EXPECT_TRUE(crawler.AddUnvisitedURL("http://a.example/"));
}

TEST(BlockedHostsTest, NothingOfTheServerSurvivesABlockDuringFiling) {
    CCrawlSession crawler;
    // Set only after BlockServer has returned, so each round the filer counts from then on has the
    // rule in force.
    std::atomic<bool> bBlocked{false};
    std::thread filer([&] {
        // Files before, during and for a while after the block.
        int nAfter = 0;
        // The 1000 counted rounds go through the 50 host names 20 times, so each name is tried
        // again well after the block.
        for (int i = 0; nAfter < 1000; ++i) {
            const std::string strHost = "http://h" + std::to_string(i % 50) + ".x.example/";
            crawler.AddUnvisitedURL(strHost + std::to_string(i) + ".html");
            crawler.AddImageURL(strHost + std::to_string(i) + ".gif", strHost);
            if (bBlocked.load())
                ++nAfter;
        }
    });
    // Waits until filing is under way, so that the block falls in the middle of it. A URL that was
    // checked before the rule came in but filed after the removal would stay in the store and fail
    // the checks at the end.
    while (crawler.GetImageCount() < 20)
        std::this_thread::yield();
    crawler.BlockServer("x.example");
    bBlocked.store(true);
    filer.join();
    EXPECT_TRUE(Hosts(crawler).empty());
    EXPECT_EQ(crawler.GetUnvisitedCount(), 0);
    EXPECT_EQ(crawler.GetImageCount(), 0);
}

// Members are destroyed in reverse order, so the crawler goes before the server it talks to.
class BlockedCrawlTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request
    CTestHttpServer m_server;
    CCrawlSession m_crawler;

    // With the flag clear a step requests nothing, so it has to be set before the test body runs.
    BlockedCrawlTest() { g_bRunning.store(true); }
    ~BlockedCrawlTest() override { g_bRunning.store(false); }
};

TEST_F(BlockedCrawlTest, BlockedServerIsNeverRequested) {
    m_server.SetPage("/a.html", "<A HREF=\"b.html\">\n<IMG SRC=\"p.gif\">\n");
    m_server.SetPage("/b.html", "<A HREF=\"c.html\">\n");
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_server.GetURL("/a.html")));
    ASSERT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 1);
    ASSERT_EQ(m_crawler.GetUnvisitedCount(), 1);
    ASSERT_EQ(m_crawler.GetImageCount(), 1);

    // The rule has no port but covers the test server's entry, which has one. The result is 1
    // because the unvisited page and the picture belong to one server.
    EXPECT_EQ(m_crawler.BlockServer("127.0.0.1"), 1);
    EXPECT_EQ(m_crawler.GetUnvisitedCount(), 0);
    EXPECT_EQ(m_crawler.GetImageCount(), 0);
    // Go To URL on the blocked server: taken, and dropped unrequested, in either mode.
    m_crawler.SetNextURL(m_server.GetURL("/b.html"));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    m_crawler.SetModernWeb(true);
    m_crawler.SetNextURL(m_server.GetURL("/b.html"));
    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    EXPECT_EQ(m_crawler.GetNextURL(), "");
    // Only the first fetch of /a.html ever reached the server; the step in modern mode did not
    // even ask for /robots.txt.
    EXPECT_EQ(m_server.GetRequestCount(), 1u);
}

TEST_F(BlockedCrawlTest, ModernRedirectToBlockedServerIsNotFollowed) {
    m_crawler.SetModernWeb(true);
    m_crawler.SetHostInterval(0ms);
    CTestRoute redirect;
    redirect.nStatus = 302;
    redirect.headers = {"Location: http://blocked.example/next.html"};
    m_server.SetRoute("/hop.html", redirect);
    // Adds the rule alone, without the clearing of the store that BlockServer does; nothing of
    // that host is filed yet.
    m_crawler.GetBlockedHosts().Add("blocked.example");
    ASSERT_TRUE(m_crawler.AddUnvisitedURL(m_server.GetURL("/hop.html")));

    EXPECT_EQ(m_crawler.CrawlStep(CRAWL_FIRST), 0);
    Strings targets;
    for (const CTestRequest& request : m_server.GetRequests())
        targets.push_back(request.Target());
    // Modern mode asks for /robots.txt before the page. The 302 answer ends the step with 0, and
    // the check below shows that its target was not filed either.
    EXPECT_EQ(targets, (Strings{"/robots.txt", "/hop.html"}));
    EXPECT_EQ(Hosts(m_crawler), Strings{m_server.GetServer()});
}

} // namespace
