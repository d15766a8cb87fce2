/*
 * Checks how turns are spaced between requests to one host, measured on the steady clock. Each
 * timing test builds its own CHostInterval and running flag, takes turns through WaitForTurn and
 * compares the time passed with multiples of the interval. Waits on the short interval are bounded
 * from below only; where the long one must not be waited out, half of it is the upper bound.
 */
#include "HostInterval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough that a test that waited for it would plainly fail; no test waits for it.
constexpr std::chrono::milliseconds LONG_INTERVAL = 60s;
constexpr std::chrono::milliseconds SHORT_INTERVAL = 50ms;

// The rows fix the text a host is known by: letters in lower case, user part and port left out,
// the brackets of an IPv6 address kept. A link without a scheme gives an empty string.
TEST(HostIntervalTest, HostIgnoresSchemeAndPort) {
    struct CRow {
        const char* szURL;
        const char* szHost;
    };
    for (const CRow& row :
         {CRow{"http://Example.org/a", "example.org"}, CRow{"https://example.org:8443/b", "example.org"},
          CRow{"http://user@127.0.0.1:8080/", "127.0.0.1"}, CRow{"http://[::1]:81/", "[::1]"},
          CRow{"relative/path", ""}})
        EXPECT_EQ(CHostInterval::HostOf(row.szURL), row.szHost) << row.szURL;
}

TEST(HostIntervalTest, SpacesTurnsOfOneHost) {
    CHostInterval interval(SHORT_INTERVAL);
    const std::atomic<bool> bRunning{true};
    const Clock::time_point tStart = Clock::now();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(interval.WaitForTurn("a.example", bRunning));
        // The first turn is due at once and turn i at least i intervals after the start: 0, 50 and
        // 100 ms.
        EXPECT_GE(Clock::now() - tStart, i * SHORT_INTERVAL) << "turn " << i;
    }
}

TEST(HostIntervalTest, SpacesTurnsAcrossThreads) {
    constexpr int THREADS = 4;
    CHostInterval interval(SHORT_INTERVAL);
    const std::atomic<bool> bRunning{true};
    // Sized before the threads start, so each thread writes its own element without a lock; the
    // joins come before the first read.
    std::vector<Clock::time_point> turns(THREADS);
    const Clock::time_point tStart = Clock::now();
    std::vector<std::thread> threads;
    threads.reserve(THREADS);
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&, i] {
            EXPECT_TRUE(interval.WaitForTurn("a.example", bRunning));
            turns[i] = Clock::now();
        });
    for (std::thread& thread : threads)
        thread.join();
    // The threads may get their turns in any order, so the times are sorted before the bounds of
    // 0, 50, 100 and 150 ms apply.
    std::sort(turns.begin(), turns.end());
    for (int i = 0; i < THREADS; ++i)
        EXPECT_GE(turns[i] - tStart, i * SHORT_INTERVAL) << "turn " << i;
}

TEST(HostIntervalTest, HostsDoNotWaitForEachOther) {
    CHostInterval interval(LONG_INTERVAL);
    std::atomic<bool> bRunning{true};
    // Takes a's first turn, so the waiter's call finds the next one a minute away.
    ASSERT_TRUE(interval.WaitForTurn("a.example", bRunning));
    std::atomic<bool> bWaiterDone{false};
    std::thread waiter([&] {
        EXPECT_FALSE(interval.WaitForTurn("a.example", bRunning));
        bWaiterDone.store(true);
    });
    // While one thread waits for a's next turn, b's first turn is free at once.
    std::this_thread::sleep_for(20ms);
    const Clock::time_point tStart = Clock::now();
    EXPECT_TRUE(interval.WaitForTurn("b.example", bRunning));
    EXPECT_LT(Clock::now() - tStart, LONG_INTERVAL / 2);
    // The waiter is still held, so b got its turn in the middle of a's wait.
    EXPECT_FALSE(bWaiterDone.load());
    // Must come before the join, which would otherwise last for the rest of the minute.
    bRunning.store(false);
    waiter.join();
    EXPECT_TRUE(bWaiterDone.load());
}

TEST(HostIntervalTest, DroppedRunningFlagEndsTheWait) {
    CHostInterval interval(LONG_INTERVAL);
    std::atomic<bool> bRunning{true};
    ASSERT_TRUE(interval.WaitForTurn("a.example", bRunning));
    const Clock::time_point tStart = Clock::now();
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        bRunning.store(false);
    });
    EXPECT_FALSE(interval.WaitForTurn("a.example", bRunning));
    stopper.join();
    EXPECT_LT(Clock::now() - tStart, LONG_INTERVAL / 2);
}

TEST(HostIntervalTest, ForgetsHostsOnceTheirIntervalIsOver) {
    CHostInterval interval(SHORT_INTERVAL);
    const std::atomic<bool> bRunning{true};
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(interval.WaitForTurn("host" + std::to_string(i) + ".example", bRunning));
    // The names are all different, so no call waits for an earlier one and 100 entries stand side
    // by side.
    EXPECT_EQ(interval.GetTrackedHostCount(), 100U);
    std::this_thread::sleep_for(SHORT_INTERVAL + 10ms);
    ASSERT_TRUE(interval.WaitForTurn("other.example", bRunning));
    // The one host left is other.example, whose turn was just taken.
    EXPECT_EQ(interval.GetTrackedHostCount(), 1U);
}

} // namespace
