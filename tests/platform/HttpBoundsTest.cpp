#include "HttpSession.h"
#include "LoopbackProxyBypass.h"
#include "TestHttpServer.h"
#include "TransferError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough that only the bounds under test can end a transfer before the guard does.
constexpr auto kGuardTime = 10s;
// What a transfer ended by a bound may take at most with the shortened settings.
constexpr auto kEndedWithin = 5s;

// The test server's endless page sends these lines, numbered from 0.
std::string EndlessLine(std::size_t n) {
    return "<A HREF=\"/p" + std::to_string(n) + ".html\">link</A>";
}

// Shortened bounds: everything but the idle time-out, which must not be what ends a case.
CHttpSettings ShortBounds() {
    CHttpSettings settings;
    settings.receiveTimeout = 20s;
    settings.nLowSpeedBytesPerSecond = 1000;
    settings.lowSpeedTime = 300ms;
    settings.transferTimeout = 1500ms;
    settings.nMaxBodyBytes = 256u << 10;
    return settings;
}

// What became of one transfer read to its end as lines.
struct SOutcome {
    int nStatus = 0;
    std::vector<std::string> lines;
    bool bFailed = false;
    std::string strError;
    Clock::duration elapsed{};
};

class HttpBoundsTest : public ::testing::Test {
protected:
    CLoopbackProxyBypass m_proxyBypass; // first, so it is in place before any request

    HttpBoundsTest() {
        m_session.SetRunningFlag(m_bRunning);
        m_session.SetSettings(ShortBounds());
        // A case that no bound ends is cut off here, so a failing test still ends.
        m_guard = std::thread([this] {
            std::unique_lock lock(m_guardMutex);
            if (!m_guardCv.wait_for(lock, kGuardTime, [this] { return m_bDone; }))
                m_bRunning.store(false);
        });
    }
    ~HttpBoundsTest() override {
        {
            std::lock_guard lock(m_guardMutex);
            m_bDone = true;
        }
        m_guardCv.notify_all();
        m_guard.join();
    }

    SOutcome Fetch(const std::string& strTarget) {
        SOutcome outcome;
        const Clock::time_point tStart = Clock::now();
        try {
            auto pResponse = m_session.OpenURL(m_server.GetURL(strTarget));
            outcome.nStatus = pResponse->GetStatusCode();
            std::string strLine;
            while (pResponse->ReadLine(strLine))
                outcome.lines.push_back(strLine);
        } catch (const CTransferError& error) {
            outcome.bFailed = true;
            outcome.strError = error.what();
        }
        outcome.elapsed = Clock::now() - tStart;
        return outcome;
    }

    CTestHttpServer m_server;
    std::atomic<bool> m_bRunning{true};
    CHttpSession m_session;

private:
    std::mutex m_guardMutex;
    std::condition_variable m_guardCv;
    bool m_bDone = false;
    std::thread m_guard;
};

struct SStallCase {
    const char* name;
    CTestRoute route;
    const char* szBound; // a word of the failure text that names the bound that ended it
};

void PrintTo(const SStallCase& row, std::ostream* os) {
    *os << row.name;
}

CTestRoute Paced(CTestRoute::EFault nFault, std::string strBody, std::size_t nPieceSize,
                 std::chrono::milliseconds delay) {
    CTestRoute route = CTestRoute::Fault(nFault, std::move(strBody));
    route.nPieceSize = nPieceSize;
    route.pieceDelay = delay;
    return route;
}

class HttpStallTest : public HttpBoundsTest, public ::testing::WithParamInterface<SStallCase> {};

// A server that is slow, stalls or never ends fails the transfer within the bounds, never
// holding the reader until the idle time-out or for ever.
TEST_P(HttpStallTest, EndsWithinTheBounds) {
    m_server.SetRoute("/page", GetParam().route);
    const SOutcome outcome = Fetch("/page");
    EXPECT_TRUE(outcome.bFailed);
    EXPECT_NE(outcome.strError.find(GetParam().szBound), std::string::npos) << outcome.strError;
    EXPECT_LT(outcome.elapsed, kEndedWithin);
    EXPECT_TRUE(m_bRunning.load());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, HttpStallTest,
    ::testing::Values(
        // 50 bytes a second: never silent, and the body would take minutes.
        SStallCase{"trickling_body", Paced(CTestRoute::FAULT_SLOW, std::string(20000, 'b') + "\n", 1, 20ms),
                   "bytes a second"},
        SStallCase{"trickling_head", Paced(CTestRoute::FAULT_TRICKLE, "body\n", 1, 20ms), "bytes a second"},
        SStallCase{"stalled_after_headers", CTestRoute::Fault(CTestRoute::FAULT_STALL, "never sent\n", 0),
                   "bytes a second"},
        SStallCase{"stalled_mid_body", CTestRoute::Fault(CTestRoute::FAULT_STALL, "first\nnever sent\n", 6),
                   "bytes a second"},
        SStallCase{"never_answered", CTestRoute::Fault(CTestRoute::FAULT_HOLD), "bytes a second"},
        SStallCase{"content_length_beyond_the_body",
                   CTestRoute::Fault(CTestRoute::FAULT_RAW_THEN_HOLD,
                                     "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nabc\n"),
                   "bytes a second"},
        // Ended by the close that never comes.
        SStallCase{"unframed_body_never_closed",
                   CTestRoute::Fault(CTestRoute::FAULT_RAW_THEN_HOLD, "HTTP/1.0 200 OK\r\n\r\nline\n"),
                   "bytes a second"},
        SStallCase{"unasked_protocol_switch",
                   CTestRoute::Fault(CTestRoute::FAULT_RAW_THEN_HOLD,
                                     "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nxyz"),
                   "bytes a second"},
        // Some 30 kB a second, well above the low-speed bound, without end.
        SStallCase{"endless_steady_page", Paced(CTestRoute::FAULT_ENDLESS_LINES, "", 10, 10ms), "not over"},
        SStallCase{"endless_fast_page", Paced(CTestRoute::FAULT_ENDLESS_LINES, "", 1, 0ms), "body longer"}),
    [](const auto& info) { return std::string(info.param.name); });

// A body may fill the bound exactly; one byte more fails the transfer, and every whole line
// before the bound has reached the reader by then.
TEST_F(HttpBoundsTest, PageBodyBoundKeepsTheLinesBeforeIt) {
    CHttpSettings settings = ShortBounds();
    settings.nMaxBodyBytes = 40000;
    m_session.SetSettings(settings);
    std::string strBody;
    std::vector<std::string> expected;
    for (std::size_t n = 0; strBody.size() < settings.nMaxBodyBytes; ++n) {
        const std::string strLine = EndlessLine(n);
        if (strBody.size() + strLine.size() + 1 <= settings.nMaxBodyBytes)
            expected.push_back(strLine);
        strBody += strLine + "\n";
    }
    strBody.resize(settings.nMaxBodyBytes);
    m_server.SetPage("/at_bound", strBody);
    m_server.SetPage("/past_bound", strBody + "x");

    const SOutcome atBound = Fetch("/at_bound");
    EXPECT_FALSE(atBound.bFailed) << atBound.strError;
    ASSERT_EQ(atBound.lines.size(), expected.size() + 1);

    const SOutcome pastBound = Fetch("/past_bound");
    EXPECT_TRUE(pastBound.bFailed);
    EXPECT_NE(pastBound.strError.find("body longer"), std::string::npos) << pastBound.strError;
    EXPECT_EQ(pastBound.lines, expected);
}

// A body without end stops at the bound with the lines before it read, as fast as it comes.
TEST_F(HttpBoundsTest, EndlessPageStopsAtTheBodyBound) {
    m_server.SetRoute("/endless", Paced(CTestRoute::FAULT_ENDLESS_LINES, "", 1, 0ms));
    const SOutcome outcome = Fetch("/endless");
    EXPECT_EQ(outcome.nStatus, 200);
    EXPECT_TRUE(outcome.bFailed);
    std::size_t nBytes = 0;
    for (std::size_t n = 0; n < outcome.lines.size(); ++n) {
        ASSERT_EQ(outcome.lines[n], EndlessLine(n));
        nBytes += outcome.lines[n].size() + 1;
    }
    EXPECT_LE(nBytes, ShortBounds().nMaxBodyBytes);
    EXPECT_GT(nBytes + EndlessLine(outcome.lines.size()).size() + 1, ShortBounds().nMaxBodyBytes);
}

// Time the reader spends away from the transfer is not taken for a slow server: this reader
// takes some 40 kB a second from a server that sends far faster than the bound asks.
TEST_F(HttpBoundsTest, SlowReaderIsNotASlowServer) {
    CHttpSettings settings = ShortBounds();
    settings.nLowSpeedBytesPerSecond = 100000;
    settings.transferTimeout = kGuardTime;
    m_session.SetSettings(settings);
    const std::string strBody(60000, 'r');
    m_server.SetPage("/blob", strBody);
    auto pResponse = m_session.OpenURL(m_server.GetURL("/blob"));
    std::string strRead;
    char buffer[4096];
    while (const std::size_t nRead = pResponse->Read(buffer, sizeof buffer)) {
        strRead.append(buffer, nRead);
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(strRead, strBody);
}

// Header-like lines of 64 bytes each, numbered, filling about nBytes.
std::string FillerLines(const char* szName, std::size_t nBytes) {
    std::string strLines;
    for (std::size_t n = 0; strLines.size() < nBytes; ++n)
        strLines += szName + std::to_string(n) + ": " + std::string(48, 'f') + "\r\n";
    return strLines;
}

CTestRoute Raw(std::string strAnswer) {
    return CTestRoute::Fault(CTestRoute::FAULT_RAW, std::move(strAnswer));
}

CTestRoute Endless(CTestRoute::EFault nFault) {
    return Paced(nFault, "body\n", 1, 0ms);
}

struct SHeaderCase {
    const char* name;
    CTestRoute route;
};

void PrintTo(const SHeaderCase& row, std::ostream* os) {
    *os << row.name;
}

class HttpHeaderBoundTest : public HttpBoundsTest, public ::testing::WithParamInterface<SHeaderCase> {
protected:
    static constexpr std::size_t kBound = 16u << 10;
};

// Header, interim and trailer lines together may not pass the bound, however they come.
TEST_P(HttpHeaderBoundTest, AnswerPastItFails) {
    CHttpSettings settings = ShortBounds();
    settings.nMaxHeaderBytes = kBound;
    m_session.SetSettings(settings);
    m_server.SetRoute("/page", GetParam().route);
    const SOutcome outcome = Fetch("/page");
    EXPECT_TRUE(outcome.bFailed);
    EXPECT_NE(outcome.strError.find("headers longer"), std::string::npos) << outcome.strError;
    EXPECT_LT(outcome.elapsed, kEndedWithin);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HttpHeaderBoundTest,
    ::testing::Values(
        SHeaderCase{"many_headers", Raw("HTTP/1.1 200 OK\r\n" + FillerLines("X-Filler-", 20000) +
                                        "Content-Length: 5\r\n\r\nbody\n")},
        SHeaderCase{"many_trailers",
                    Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nbody\n\r\n0\r\n" +
                        FillerLines("X-Trailer-", 20000) + "\r\n")},
        SHeaderCase{"many_interim_answers", Raw([] {
                        std::string strAnswer;
                        while (strAnswer.size() < 20000)
                            strAnswer += "HTTP/1.1 100 Continue\r\n\r\n";
                        return strAnswer + "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nbody\n";
                    }())},
        SHeaderCase{"endless_headers", Endless(CTestRoute::FAULT_ENDLESS_HEADERS)},
        SHeaderCase{"endless_trailers", Endless(CTestRoute::FAULT_ENDLESS_TRAILERS)},
        SHeaderCase{"interim_flood", Endless(CTestRoute::FAULT_INTERIM_FLOOD)}),
    [](const auto& info) { return std::string(info.param.name); });

// The bound counts every byte of the head, line ends included: a head of exactly the bound is
// read, one byte more is not.
TEST_F(HttpBoundsTest, HeadMayFillTheHeaderBoundExactly) {
    const std::string strStart = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Pad: ";
    const std::size_t nPad = 3000;
    const std::string strHead = strStart + std::string(nPad, 'p') + "\r\n\r\n";
    CHttpSettings settings = ShortBounds();
    settings.nMaxHeaderBytes = strHead.size();
    m_session.SetSettings(settings);
    m_server.SetRoute("/at_bound", Raw(strHead + "body\n"));
    m_server.SetRoute("/past_bound", Raw(strStart + std::string(nPad + 1, 'p') + "\r\n\r\nbody\n"));

    const SOutcome atBound = Fetch("/at_bound");
    EXPECT_FALSE(atBound.bFailed) << atBound.strError;
    EXPECT_EQ(atBound.lines, std::vector<std::string>{"body"});
    const SOutcome pastBound = Fetch("/past_bound");
    EXPECT_TRUE(pastBound.bFailed);
    EXPECT_NE(pastBound.strError.find("headers longer"), std::string::npos) << pastBound.strError;
}

TEST(HttpSettingsTest, DefaultBounds) {
    const CHttpSettings settings;
    EXPECT_EQ(settings.nLowSpeedBytesPerSecond, 1000u);
    EXPECT_EQ(settings.lowSpeedTime, 30s);
    EXPECT_EQ(settings.transferTimeout, 120s);
    EXPECT_EQ(settings.nMaxBodyBytes, 64u << 20);
    EXPECT_EQ(settings.nMaxHeaderBytes, 256u << 10);
}

} // namespace
