/*
 * Checks the random numbers by drawing them on short-lived threads, since a new thread begins its
 * own sequence from the current seed. The threads are joined before their results are read, so the
 * shared vectors need no lock. The seed outlives the test that sets it, which is why that test
 * goes back to seed 1.
 */
#include "Random.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace {

std::vector<int> FirstDraws(int n) {
    std::vector<int> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        values.push_back(Rand());
    return values;
}

TEST(RandomTest, FreshThreadStartsFromTheKnownSequence) {
    std::vector<int> a, b;
    std::thread([&] { a = FirstDraws(5); }).join();
    std::thread([&] { b = FirstDraws(5); }).join();
    EXPECT_EQ(a, (std::vector<int>{16838, 5758, 10113, 17515, 31051}));
    EXPECT_EQ(b, a);
}

TEST(RandomTest, ThreadsDoNotShareState) {
    std::vector<int> onOther;
    Rand(); // advance this thread's state only
    std::thread([&] { onOther = FirstDraws(1); }).join();
    EXPECT_EQ(onOther, std::vector<int>{16838});
}

TEST(RandomTest, SeedStartsEveryThreadFromIt) {
    const std::vector<int> kClassic{16838, 5758, 10113, 17515, 31051};
    std::vector<int> onOther, afterReset;
    SeedRandom(7);
    // The calling thread must take up the new seed at once, and a thread started later must draw
    // the same five numbers.
    const std::vector<int> here = FirstDraws(5);
    std::thread([&] { onOther = FirstDraws(5); }).join();
    // Seed 1 is the classic start.
    SeedRandom(1);
    const std::vector<int> hereAfterReset = FirstDraws(5);
    std::thread([&] { afterReset = FirstDraws(5); }).join();
    EXPECT_NE(here, kClassic);
    EXPECT_EQ(onOther, here);
    EXPECT_EQ(hereAfterReset, kClassic);
    EXPECT_EQ(afterReset, kClassic);
}

TEST(RandomTest, StaysInRange) {
    // Drawing on a thread of its own leaves the test thread's sequence where it was. A failed
    // ASSERT returns from the lambda, which ends the loop.
    std::thread([] {
        for (int i = 0; i < 100000; ++i) {
            const int v = Rand();
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 32767);
        }
    }).join();
}

} // namespace
