/*
 * Checks the session in its default mode against a loopback server: statuses, body framing,
 * request targets, connection reuse, threads, stopping and time-outs. Tests set a route, open it,
 * read the response as bytes or lines, and compare with the requests the server recorded. Fault
 * routes make the server hold, stall, cut or garble an answer. The running flag is shared between
 * a test, its session and sometimes a helper thread, and clearing it must end a blocked call.
 * Failures arrive as CTransferError, from OpenURL or from a later read.
 */
#include "HttpSession.h"
#include "LoopbackProxyBypass.h"
#include "TestHttpServer.h"
#include "TransferError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Stops when ReadLine returns false. A test that needs the lines read before a failure has its own
// loop, since an exception would take this vector with it.
std::vector<std::string> ReadLines(CHttpResponse& response) {
    std::vector<std::string> lines;
    std::string strLine;
    while (response.ReadLine(strLine))
        lines.push_back(strLine);
    return lines;
}

// Joins pieces of at most nPiece bytes until a read gives 0. nPiece must be above zero, because a
// read with no room returns nothing and would look like the end.
std::string ReadBytes(CHttpResponse& response, std::size_t nPiece) {
    std::string strBody;
    std::vector<char> buffer(nPiece);
    while (const std::size_t nRead = response.Read(buffer.data(), buffer.size()))
        strBody.append(buffer.data(), nRead);
    return strBody;
}

// Every byte value, in a pattern that does not repeat on buffer edges.
std::string BinaryBody(std::size_t nSize) {
    std::string strBody(nSize, '\0');
    // The step is 7 per byte, plus one more at each multiple of 251: byte 250 is 214 and byte 251
    // is 222. With i * 7 alone the pattern would repeat every 256 bytes, and swapped 16384-byte
    // buffers would look the same.
    for (std::size_t i = 0; i < nSize; ++i)
        strBody[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return strBody;
}

class HttpSessionTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request

    // The session watches the flag itself, not a copy, so a later store from another thread
    // reaches a request already under way.
    HttpSessionTest() { m_session.SetRunningFlag(m_bRunning); }

    // Clears the running flag once the server has seen n requests; returns when it did.
    std::thread StopWhenRequested(std::size_t n, Clock::time_point& tStopped) {
        // tStopped is captured by reference, so the caller must keep it alive and join the thread
        // before reading it. The result of the wait is not used: after 10 seconds the flag is
        // cleared anyway, so a request that never arrives cannot leave the test hanging.
        return std::thread([this, n, &tStopped] {
            m_server.WaitForRequests(n, 10s);
            // Gives the test thread time to block in its call, so that the flag changes during the
            // wait and not before it.
            std::this_thread::sleep_for(100ms);
            // Taken before the store, so the measured delay covers the whole time in which the
            // session could notice the change.
            tStopped = Clock::now();
            m_bRunning.store(false);
        });
    }

    CTestHttpServer m_server;
    // Declared before m_session and so destroyed after it; the session must not outlive the flag
    // it watches.
    std::atomic<bool> m_bRunning{true};
    CHttpSession m_session;
};

struct StatusCase {
    const char* name;
    int nStatus;
};

// Adds parameters through WithParamInterface because HttpSessionTest already derives from
// ::testing::Test.
class HttpStatusTest : public HttpSessionTest, public ::testing::WithParamInterface<StatusCase> {};

// The status comes back as sent and a Location is never followed.
TEST_P(HttpStatusTest, ReportedUnchangedAndNotFollowed) {
    CTestRoute route = CTestRoute::Status(GetParam().nStatus, "<A HREF=\"/elsewhere\">x</A>\n");
    // Every row gets a Location, even 200 and 404, and its target is a real page. Following it
    // would show as a second request and, for the other statuses, as a 200.
    route.headers.push_back("Location: " + m_server.GetURL("/elsewhere"));
    m_server.SetRoute("/page", route);
    m_server.SetPage("/elsewhere", "moved here\n");

    auto pResponse = m_session.OpenURL(m_server.GetURL("/page"));
    ASSERT_TRUE(pResponse);
    EXPECT_EQ(pResponse->GetStatusCode(), GetParam().nStatus);
    // The body is left unread; closing early must be fine for a caller that only wants the status.
    pResponse->Close();

    const auto requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Target(), "/page");
}

INSTANTIATE_TEST_SUITE_P(Codes, HttpStatusTest,
                         ::testing::Values(StatusCase{"ok", 200}, StatusCase{"moved", 301},
                                           StatusCase{"found", 302}, StatusCase{"missing", 404},
                                           StatusCase{"server_error", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BodyCase {
    const char* name;
    // The exact body size in the byte test, but only a lower bound in the line test, which adds
    // whole lines until it is reached.
    std::size_t nSize;
    bool bChunked;
};

class HttpBodyTest : public HttpSessionTest, public ::testing::WithParamInterface<BodyCase> {};

// The bytes arrive unchanged in small reads, whatever the size and framing of the body.
TEST_P(HttpBodyTest, ReadInPiecesUnchanged) {
    CTestRoute route = CTestRoute::Page(BinaryBody(GetParam().nSize));
    route.bChunked = GetParam().bChunked;
    m_server.SetRoute("/blob", route);

    auto pResponse = m_session.OpenURL(m_server.GetURL("/blob"));
    EXPECT_EQ(pResponse->GetStatusCode(), 200);
    EXPECT_EQ(ReadBytes(*pResponse, 512), route.strBody);
    // After the end, a read with no buffer and no room must return 0 and not touch the null
    // pointer.
    EXPECT_EQ(pResponse->Read(nullptr, 0), 0u);
}

// The same body as lines: LF ends a line, CRs go, and nothing is lost at buffer edges.
TEST_P(HttpBodyTest, ReadAsLinesUnchanged) {
    std::string strBody;
    std::vector<std::string> expected;
    // Size 0 adds no line. Size 1 adds one whole line, 21 characters and its CR LF, so 23 bytes
    // are served.
    for (std::size_t i = 0; strBody.size() < GetParam().nSize; ++i) {
        // The tail grows from 0 to 96 characters and starts over, so line ends fall at shifting
        // places relative to any buffer edge. Every third line ends in CR LF, and the expected
        // text holds neither character.
        std::string strLine = "<A HREF=\"page" + std::to_string(i) + ".html\">" + std::string(i % 97, 'y');
        expected.push_back(strLine);
        strBody += strLine + (i % 3 == 0 ? "\r\n" : "\n");
    }
    CTestRoute route = CTestRoute::Page(strBody);
    route.bChunked = GetParam().bChunked;
    m_server.SetRoute("/lines", route);

    auto pResponse = m_session.OpenURL(m_server.GetURL("/lines"));
    EXPECT_EQ(ReadLines(*pResponse), expected);
}

// Sizes one below, at and one above 16384 probe the buffer edge, where a byte is most easily lost
// or read twice. The large rows, 3 MiB and 1 MiB, need many refills, and the chunked rows repeat
// the check without a length known in advance.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HttpBodyTest,
    ::testing::Values(BodyCase{"empty", 0, false}, BodyCase{"one_byte", 1, false},
                      BodyCase{"below_buffer", 16383, false}, BodyCase{"one_buffer", 16384, false},
                      BodyCase{"above_buffer", 16385, false}, BodyCase{"large", 3u << 20, false},
                      BodyCase{"chunked_empty", 0, true}, BodyCase{"chunked_small", 999, true},
                      BodyCase{"chunked_large", 1u << 20, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Only LF splits: "b", CR, "c" joins to "bc", a CR LF alone gives an empty line, and "last" counts
// although no LF follows it.
TEST_F(HttpSessionTest, CarriageReturnsDroppedWhereverTheyStand) {
    m_server.SetPage("/cr", "a\r\nb\rc\r\n\r\n\rlast\r");
    auto pResponse = m_session.OpenURL(m_server.GetURL("/cr"));
    EXPECT_EQ(ReadLines(*pResponse), (std::vector<std::string>{"a", "bc", "", "last"}));
}

// The object and target are std::string, not char pointers, so that a row can hold a zero byte.
struct TargetCase {
    const char* name;
    std::string strObject;
    std::string strTarget;
};

class HttpTargetTest : public HttpSessionTest, public ::testing::WithParamInterface<TargetCase> {};

// The object goes out as built; only bytes that cannot stand on a request line are encoded.
TEST_P(HttpTargetTest, SentAsBuilt) {
    // No route is set, so 404 is the expected answer. The server records the request all the same,
    // and that is what the test looks at.
    auto pResponse = m_session.OpenURL(m_server.GetURL(GetParam().strObject));
    EXPECT_EQ(pResponse->GetStatusCode(), 404);
    const auto requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Target(), GetParam().strTarget);
    // Run for every row, but it matters for the one with CR LF in the object: the text after the
    // break must stay part of the target and not become a header.
    EXPECT_EQ(requests[0].Header("X-Injected"), "");
}

// Bytes are encoded one by one, so the two bytes C3 A9 become %C3%A9. An existing %20 stays as it
// is and does not turn into %2520. The control row passes its length of 7 because the literal
// would otherwise end at its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Objects, HttpTargetTest,
    ::testing::Values(TargetCase{"dot_segments_kept", "/a/./b/../c/..", "/a/./b/../c/.."},
                      TargetCase{"case_kept", "/Dir/Page.HTML?Q=Xy", "/Dir/Page.HTML?Q=Xy"},
                      TargetCase{"double_slashes_kept", "//x//y/", "//x//y/"},
                      TargetCase{"percent_escapes_kept", "/a%20b%2F", "/a%20b%2F"},
                      TargetCase{"reserved_kept", "/p;x=1?a=b&c=$,@:!*'()~+", "/p;x=1?a=b&c=$,@:!*'()~+"},
                      TargetCase{"space", "/a b", "/a%20b"},
                      TargetCase{"high_bytes", "/caf\xC3\xA9\x80\xFF", "/caf%C3%A9%80%FF"},
                      TargetCase{"unsafe_ascii", "/\"<>\\^`{|}", "/%22%3C%3E%5C%5E%60%7B%7C%7D"},
                      TargetCase{"control_bytes", std::string("/a\x01\x7F\tb\0", 7), "/a%01%7F%09b%00"},
                      TargetCase{"cr_lf_never_on_the_wire", "/a\r\nX-Injected: 1",
                                 "/a%0D%0AX-Injected:%201"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpSessionTest, SendsUserAgentAndWrittenPort) {
    m_server.SetPage("/", "x\n");
    auto pResponse = m_session.OpenURL(m_server.GetURL("/"));
    const auto requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strRequestLine, "GET / HTTP/1.1");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Kelvane");
    // The server is on a port of its own choosing, not the default one, so Host must carry the
    // port as well as the name.
    EXPECT_EQ(requests[0].Header("Host"), m_server.GetServer());
}

// libcurl refuses strings past its input limit (8,000,000 bytes); an option it refuses stops
// the request instead of sending one set up other than asked.
TEST_F(HttpSessionTest, RefusedOptionSendsNoRequest) {
    CHttpSettings settings;
    settings.strUserAgent = std::string(8000001, 'u');
    m_session.SetSettings(settings);
    m_server.SetPage("/", "x\n");
    EXPECT_THROW(m_session.OpenURL(m_server.GetURL("/")), CTransferError);
    EXPECT_EQ(m_server.GetRequestCount(), 0u);

    // The thread's handles are left fit for the next request.
    m_session.SetSettings(CHttpSettings{});
    auto pResponse = m_session.OpenURL(m_server.GetURL("/"));
    EXPECT_EQ(ReadLines(*pResponse), std::vector<std::string>{"x"});
    // Index 0 is the first request the server ever saw, which again shows that the refused one
    // never arrived. The default agent shows that nothing of the long string stayed behind.
    EXPECT_EQ(m_server.GetRequests().at(0).Header("User-Agent"), "Kelvane");
}

// Reading each body to its end before the response goes away is what lets the connection be used
// again. The third request repeats the first target to show that it too arrives on the same
// connection.
TEST_F(HttpSessionTest, ConnectionReusedBetweenRequests) {
    m_server.SetPage("/one", "1\n");
    m_server.SetPage("/two", "2\n");
    for (const char* target : {"/one", "/two", "/one"}) {
        auto pResponse = m_session.OpenURL(m_server.GetURL(target));
        ReadLines(*pResponse);
    }
    const auto requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(m_server.GetConnectionCount(), 1);
    EXPECT_EQ(requests[2].nConnection, requests[0].nConnection);
}

// A page and a picture may be open at once on one thread, each on its own connection.
TEST_F(HttpSessionTest, TwoResponsesOpenOnOneThread) {
    m_server.SetPage("/a", BinaryBody(100000));
    m_server.SetPage("/b", BinaryBody(70000));
    auto pFirst = m_session.OpenURL(m_server.GetURL("/a"));
    auto pSecond = m_session.OpenURL(m_server.GetURL("/b"));
    // The second response is read first, while the first is still open and unread. Sharing a
    // connection or a buffer would mix the bodies or block here.
    EXPECT_EQ(ReadBytes(*pSecond, 512), BinaryBody(70000));
    EXPECT_EQ(ReadBytes(*pFirst, 4096), BinaryBody(100000));
}

// The crawl thread and the picture thread open URLs through one session at the same time.
TEST_F(HttpSessionTest, ThreadsShareOneSession) {
    m_server.SetPage("/page", std::string(20000, 'p') + "\n");
    m_server.SetPage("/picture", BinaryBody(50000));
    std::vector<std::thread> threads;
    threads.reserve(4);
    std::atomic<int> nGood{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; the rest may be captured by
        // reference because the threads are joined before those objects go away.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 15; ++i) {
                auto pResponse = m_session.OpenURL(m_server.GetURL(t % 2 ? "/page" : "/picture"));
                const std::string strBody = ReadBytes(*pResponse, 512);
                // Odd threads fetch the page and even ones the picture, so both kinds of body are
                // in flight together. Four threads with 15 rounds each must give 60 matches; a
                // mixed-up body lowers the count.
                if (strBody == (t % 2 ? std::string(20000, 'p') + "\n" : BinaryBody(50000)))
                    ++nGood;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(nGood.load(), 60);
}

TEST_F(HttpSessionTest, CutMidBodyKeepsTheLinesReadThenFails) {
    const std::string strBody = "one\ntwo\nthree\nfour\nfive\n";
    // The cut after 14 bytes falls just behind "three" and its LF (4 + 4 + 6). Three whole lines
    // are delivered, and the next read must throw and not report a normal end of the body.
    m_server.SetRoute("/cut", CTestRoute::Fault(CTestRoute::FAULT_CUT, strBody, 14));
    auto pResponse = m_session.OpenURL(m_server.GetURL("/cut"));
    std::vector<std::string> lines;
    std::string strLine;
    EXPECT_THROW(
        {
            while (pResponse->ReadLine(strLine))
                lines.push_back(strLine);
        },
        CTransferError);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

// The line has no end, so waiting for LF would never finish. ReadLine returns true with a full
// piece each time, and Close must then abandon a body that is still arriving.
TEST_F(HttpSessionTest, EndlessLineComesInPieces) {
    m_server.SetRoute("/endless", CTestRoute::Fault(CTestRoute::FAULT_ENDLESS_LINE));
    auto pResponse = m_session.OpenURL(m_server.GetURL("/endless"));
    std::string strLine;
    for (int nPiece = 0; nPiece < 2; ++nPiece) {
        ASSERT_TRUE(pResponse->ReadLine(strLine));
        EXPECT_EQ(strLine.size(), CBufferedLineReader::kMaxLineLength);
        EXPECT_EQ(strLine.find_first_not_of('x'), std::string::npos);
    }
    pResponse->Close();
}

TEST_F(HttpSessionTest, FlagAlreadyClearFailsWithoutARequest) {
    m_server.SetPage("/", "x\n");
    m_bRunning.store(false);
    // The flag is looked at before anything is sent, so the server sees no request at all.
    EXPECT_THROW(m_session.OpenURL(m_server.GetURL("/")), CTransferError);
    EXPECT_EQ(m_server.GetRequestCount(), 0u);
}

TEST_F(HttpSessionTest, HeldRequestEndsSoonAfterTheFlagGoesFalse) {
    m_server.SetRoute("/held", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
    Clock::time_point tStopped;
    std::thread stopper = StopWhenRequested(1, tStopped);
    // The server takes the request but holds back its answer, so OpenURL blocks until the helper
    // clears the flag. The helper has to be started first, since this thread cannot do it while
    // blocked.
    EXPECT_THROW(m_session.OpenURL(m_server.GetURL("/held")), CTransferError);
    const auto tEnded = Clock::now();
    // Joining comes before tStopped is read; the join is what makes the helper's write visible
    // here without a race.
    stopper.join();
    EXPECT_LT(tEnded - tStopped, 5s);
}

TEST_F(HttpSessionTest, StalledBodyEndsSoonAfterTheFlagGoesFalse) {
    // Six bytes are "first" and its LF, so one line can be read before the body stalls.
    m_server.SetRoute("/stall", CTestRoute::Fault(CTestRoute::FAULT_STALL, "first\nsecond\n", 6));
    auto pResponse = m_session.OpenURL(m_server.GetURL("/stall"));
    std::string strLine;
    ASSERT_TRUE(pResponse->ReadLine(strLine));
    EXPECT_EQ(strLine, "first");
    Clock::time_point tStopped;
    // The request has already been counted by now, so the helper's wait returns at once and its
    // short sleep alone lets ReadLine block first.
    std::thread stopper = StopWhenRequested(1, tStopped);
    EXPECT_THROW(pResponse->ReadLine(strLine), CTransferError);
    const auto tEnded = Clock::now();
    stopper.join();
    EXPECT_LT(tEnded - tStopped, 5s);
}

TEST_F(HttpSessionTest, SilentServerTimesOut) {
    CHttpSettings settings;
    settings.receiveTimeout = 300ms;
    m_session.SetSettings(settings);
    m_server.SetRoute("/held", CTestRoute::Fault(CTestRoute::FAULT_HOLD));
    EXPECT_THROW(m_session.OpenURL(m_server.GetURL("/held")), CTransferError);
    // The flag is still set, so the call ended through the receive time-out and not through a
    // stop.
    EXPECT_TRUE(m_bRunning.load());
}

// The receive time-out measures silence, not the length of the whole transfer.
TEST_F(HttpSessionTest, SlowBodyWithinTheTimeOutArrivesWhole) {
    CHttpSettings settings;
    settings.receiveTimeout = 2s;
    m_session.SetSettings(settings);
    CTestRoute route = CTestRoute::Fault(CTestRoute::FAULT_SLOW, "alpha\nbeta\ngamma\ndelta\n");
    // The 23 bytes go out as 12 pieces, and one of them holds the LF after "beta" together with
    // the "g" of "gamma". Lines must be put together across pieces, whatever their edges.
    route.nPieceSize = 2;
    route.pieceDelay = 20ms;
    m_server.SetRoute("/slow", route);
    auto pResponse = m_session.OpenURL(m_server.GetURL("/slow"));
    EXPECT_EQ(ReadLines(*pResponse), (std::vector<std::string>{"alpha", "beta", "gamma", "delta"}));
}

TEST_F(HttpSessionTest, UnreachableServerFails) {
    // Starting a server and stopping it yields a well-formed URL on a port where it no longer
    // listens. m_server stays untouched.
    CTestHttpServer closed;
    const std::string strURL = closed.GetURL("/");
    closed.Stop();
    EXPECT_THROW(m_session.OpenURL(strURL), CTransferError);
}

TEST_F(HttpSessionTest, OnlyHttpIsOpened) {
    EXPECT_THROW(m_session.OpenURL("file:///etc/hostname"), CTransferError);
    // Uses the port of the running server, so the failure cannot come from nothing listening
    // there.
    EXPECT_THROW(m_session.OpenURL("ftp://127.0.0.1:" + std::to_string(m_server.GetPort()) + "/"),
                 CTransferError);
}

// A first header line that claims to continue an earlier one, after the thread has read other
// answers, once made libcurl write to memory of the answer before (a crash, or an asan report).
TEST_F(HttpSessionTest, FoldedFirstHeaderAfterEarlierAnswersLeavesTheThreadSound) {
    m_server.SetPage("/ok", "fine\n");
    // A header line that begins with a space or a tab counts as a continuation of the one before
    // it, and here only the status line comes before. The second pass replaces the /folded route.
    for (const char* pszFold : {" folded: x", "\tfolded: x"}) {
        m_server.SetRoute(
            "/folded", CTestRoute::Fault(CTestRoute::FAULT_RAW, std::string("HTTP/1.1 200 OK\r\n") + pszFold +
                                                                    "\r\nContent-Length: 3\r\n\r\nok\n"));
        // Ordinary and folded answers alternate on one thread, so each /ok after the first is
        // served by handles that have just dealt with a folded one. That following /ok is where
        // lasting damage would show.
        for (int i = 0; i < 10; ++i) {
            auto pResponse = m_session.OpenURL(m_server.GetURL("/ok"));
            ASSERT_NE(pResponse, nullptr);
            ASSERT_EQ(pResponse->GetStatusCode(), 200);
            EXPECT_EQ(ReadLines(*pResponse), std::vector<std::string>{"fine"});
            pResponse->Close();
            try {
                // Status and lines are read but not compared, since either outcome is accepted;
                // reading them makes the session go through the whole answer.
                if (auto pFolded = m_session.OpenURL(m_server.GetURL("/folded"))) {
                    pFolded->GetStatusCode();
                    ReadLines(*pFolded);
                }
            } catch (const CTransferError&) {
                // Refusing the answer is as good as reading it; only the thread must stay sound.
            }
        }
    }
}

} // namespace
