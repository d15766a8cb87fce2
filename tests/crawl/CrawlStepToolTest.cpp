/*
 * Runs the kelvane-crawl program as a child process against a loopback site and compares its
 * standard output byte for byte. The server's port is known only at run time, so arguments and
 * expected texts hold placeholders that are filled in just before the run. Other tests run the
 * program twice to see whether its random order repeats, and feed it bad arguments to check the
 * exit code.
 */
#include "CommandOutput.h"
#include "LoopbackProxyBypass.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/wait.h>

namespace {

// Runs kelvane-crawl through the shell and returns what it printed on standard output.
std::string RunCrawl(const std::string& strArguments, int& nExit) {
    // The shell splits the arguments, so they must hold nothing it would treat as special.
    // Standard error is thrown away to keep messages out of the compared text. nExit receives a
    // wait status, which is 0 for a normal exit with 0 and needs the WIFEXITED macros for other
    // codes.
    const std::string strCommand =
        std::string(KELVANE_TOOLS_DIR) + "/kelvane-crawl " + strArguments + " 2>/dev/null";
    return RunCommandOutput(strCommand, nExit);
}

struct CrawlToolCase {
    const char* name;
    std::string arguments; // "@" stands for "http://" and the server
    std::string expected;  // "@" as above
};

class CrawlToolTest : public ::testing::TestWithParam<CrawlToolCase> {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request

    // A small site with a loop and a duplicate: both /index.html and /a.html lead to /sub/b.html,
    // which links back to the index. The missing page and the one with a backslash in its name are
    // not set up, so their steps give 0. Five different pages can be reached from the index.
    CrawlToolTest() {
        m_server.SetPage("/index.html",
                         "<A HREF=\"a.html\">\n<IMG SRC=\"pic.gif\">\n<a href=\"sub/b.html\">\n");
        m_server.SetPage(
            "/a.html",
            "<frame src=\"sub/b.html\">\n<A HREF=\"missing.html\">\n<A HREF=\"back\\slash.html\">\n");
        m_server.SetPage("/sub/b.html", "<a href=\"../index.html\">\r\n<img src=\"x.jpg\">\r\n");
        CTestRoute moved = CTestRoute::Status(301);
        moved.headers.push_back("Location: /index.html");
        m_server.SetRoute("/old.html", moved);
    }

    std::string Expand(std::string strText) const {
        const std::string strBase = "http://" + m_server.GetServer();
        // Each pass replaces the first "@" left. The loop ends because the inserted text has no
        // "@" of its own.
        for (std::size_t n; (n = strText.find('@')) != std::string::npos;)
            strText.replace(n, 1, strBase);
        return strText;
    }

    CTestHttpServer m_server;
};

// The site's pages, each step's line as the step ends, then the store.
TEST_P(CrawlToolTest, PrintsStepsAndStoreToTheByte) {
    int nExit = 0;
    const std::string out = RunCrawl(Expand(GetParam().arguments), nExit);
    EXPECT_EQ(nExit, 0);
    std::string strExpected = Expand(GetParam().expected);
    // Only the first PORT is replaced. A case without one makes find return npos, and replace then
    // throws std::out_of_range.
    strExpected.replace(strExpected.find("PORT"), 4, std::to_string(m_server.GetPort()));
    EXPECT_EQ(out, strExpected);
}

// A step line holds the step's number, its result and the URL; the counts line gives unvisited
// pages, then pictures. Four backslashes in a literal are two in the output, as the tool doubles
// the one in the URL. The random order is the draw modulo the number of unvisited URLs: 5758 mod 2
// = 0 takes a.html, 10113 mod 3 = 0 takes sub/b.html, and 17515 mod 2 = 1 takes the backslash page
// before missing.html.
const CrawlToolCase kCrawlToolCases[] = {
    {"first", "--mode first @/index.html",
     "step\t1\t1\t@/index.html\n"
     "step\t2\t1\t@/a.html\n"
     "step\t3\t1\t@/sub/b.html\n"
     "step\t4\t0\t@/missing.html\n"
     "step\t5\t0\t@/back\\\\slash.html\n"
     "host\t127.0.0.1:PORT\n"
     "visited\t@/index.html\n"
     "visited\t@/a.html\n"
     "visited\t@/sub/b.html\n"
     "visited\t@/missing.html\n"
     "visited\t@/back\\\\slash.html\n"
     "image\t@/pic.gif\t@/index.html\n"
     "image\t@/sub/x.jpg\t@/sub/b.html\n"
     "counts\t0\t2\n"},
    // A fresh random stream: 16838, 5758, 10113, 17515, 31051.
    {"random_by_default", "@/index.html",
     "step\t1\t1\t@/index.html\n"
     "step\t2\t1\t@/a.html\n"
     "step\t3\t1\t@/sub/b.html\n"
     "step\t4\t0\t@/back\\\\slash.html\n"
     "step\t5\t0\t@/missing.html\n"
     "host\t127.0.0.1:PORT\n"
     "visited\t@/index.html\n"
     "visited\t@/a.html\n"
     "visited\t@/sub/b.html\n"
     "visited\t@/back\\\\slash.html\n"
     "visited\t@/missing.html\n"
     "image\t@/pic.gif\t@/index.html\n"
     "image\t@/sub/x.jpg\t@/sub/b.html\n"
     "counts\t0\t2\n"},
    {"steps_limit", "--steps 2 --mode last @/index.html",
     "step\t1\t1\t@/index.html\n"
     "step\t2\t1\t@/sub/b.html\n"
     "host\t127.0.0.1:PORT\n"
     "unvisited\t@/a.html\n"
     "visited\t@/index.html\n"
     "visited\t@/sub/b.html\n"
     "image\t@/pic.gif\t@/index.html\n"
     "image\t@/sub/x.jpg\t@/sub/b.html\n"
     "counts\t1\t2\n"},
    // The default stream is the one seeded with 1.
    {"seed_one_is_default", "--seed 1 @/index.html",
     "step\t1\t1\t@/index.html\n"
     "step\t2\t1\t@/a.html\n"
     "step\t3\t1\t@/sub/b.html\n"
     "step\t4\t0\t@/back\\\\slash.html\n"
     "step\t5\t0\t@/missing.html\n"
     "host\t127.0.0.1:PORT\n"
     "visited\t@/index.html\n"
     "visited\t@/a.html\n"
     "visited\t@/sub/b.html\n"
     "visited\t@/back\\\\slash.html\n"
     "visited\t@/missing.html\n"
     "image\t@/pic.gif\t@/index.html\n"
     "image\t@/sub/x.jpg\t@/sub/b.html\n"
     "counts\t0\t2\n"},
    // The redirect is followed and its end visited; the backslash is percent-encoded.
    {"modern_follows_redirect", "--modern-web --host-interval-ms 0 --mode first @/old.html",
     "step\t1\t1\t@/index.html\n"
     "step\t2\t1\t@/a.html\n"
     "step\t3\t1\t@/sub/b.html\n"
     "step\t4\t0\t@/missing.html\n"
     "step\t5\t0\t@/back%5Cslash.html\n"
     "host\t127.0.0.1:PORT\n"
     "visited\t@/old.html\n"
     "visited\t@/index.html\n"
     "visited\t@/a.html\n"
     "visited\t@/sub/b.html\n"
     "visited\t@/missing.html\n"
     "visited\t@/back%5Cslash.html\n"
     "image\t@/pic.gif\t@/index.html\n"
     "image\t@/sub/x.jpg\t@/sub/b.html\n"
     "counts\t0\t2\n"},
    // A seed repeats the wander: the default stream's order, as in random_by_default.
    {"modern_seeded", "--modern-web --seed 1 --host-interval-ms 0 @/index.html",
     "step\t1\t1\t@/index.html\n"
     "step\t2\t1\t@/a.html\n"
     "step\t3\t1\t@/sub/b.html\n"
     "step\t4\t0\t@/back%5Cslash.html\n"
     "step\t5\t0\t@/missing.html\n"
     "host\t127.0.0.1:PORT\n"
     "visited\t@/index.html\n"
     "visited\t@/a.html\n"
     "visited\t@/sub/b.html\n"
     "visited\t@/back%5Cslash.html\n"
     "visited\t@/missing.html\n"
     "image\t@/pic.gif\t@/index.html\n"
     "image\t@/sub/x.jpg\t@/sub/b.html\n"
     "counts\t0\t2\n"},
    {"no_steps", "--steps 0 @/index.html",
     "host\t127.0.0.1:PORT\n"
     "unvisited\t@/index.html\n"
     "counts\t1\t0\n"},
};

INSTANTIATE_TEST_SUITE_P(Sites, CrawlToolTest, ::testing::ValuesIn(kCrawlToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a seed the modern crawl starts its generator from the clock; the classic one and a
// seeded one repeat their wander.
TEST(CrawlToolSeedTest, ModernWandersDifferentlyUnlessSeeded) {
    const CLoopbackProxyBypass proxyBypass;
    CTestHttpServer server;
    std::string strIndex;
    for (int n = 0; n < 40; ++n)
        strIndex += "<a href=\"p" + std::to_string(n) + ".html\">\n";
    server.SetPage("/index.html", strIndex);
    // Ten steps are the index page and then nine choices among its links. The linked pages are not
    // set up, so they add no new URLs.
    const std::string strStart = " --steps 10 " + server.GetURL("/index.html");
    // With 40 pages to choose from, nine choices in a row agree by chance once in 40^9.
    const auto Twice = [&](const std::string& strOptions) {
        // Both runs use the same server, since its port is part of each printed URL and a new one
        // would make equal walks look different.
        int nExit = 0;
        const std::string strFirst = RunCrawl(strOptions + strStart, nExit);
        EXPECT_EQ(nExit, 0) << strOptions;
        const std::string strSecond = RunCrawl(strOptions + strStart, nExit);
        EXPECT_EQ(nExit, 0) << strOptions;
        // Guards the comparison: two runs that both stopped early or printed nothing would also be
        // equal.
        EXPECT_NE(strFirst.find("step\t10\t"), std::string::npos) << strFirst;
        return strFirst == strSecond;
    };
    // The interval of 0 spares the modern runs the wait between requests to the one host.
    EXPECT_FALSE(Twice("--modern-web --host-interval-ms 0"));
    EXPECT_TRUE(Twice("--modern-web --host-interval-ms 0 --seed 5"));
    EXPECT_TRUE(Twice("--mode random"));
}

// Covers a missing start URL, an option without its value, values that are not numbers or are
// negative, an unknown mode, an unknown option and a second URL argument.
TEST(CrawlToolUsageTest, BadArgumentsExitWithTwo) {
    for (const char* arguments :
         {"", "--steps", "--steps x http://h/", "--mode sideways http://h/", "http://h/ extra",
          "--bogus 1 http://h/", "--seed x http://h/", "--host-interval-ms -1 http://h/", "--modern-web"}) {
        int nExit = 0;
        EXPECT_EQ(RunCrawl(arguments, nExit), "") << arguments;
        // WEXITSTATUS has a meaning only if the process ended by itself, so WIFEXITED is tested
        // first.
        EXPECT_TRUE(WIFEXITED(nExit) && WEXITSTATUS(nExit) == 2) << arguments;
    }
}

} // namespace
