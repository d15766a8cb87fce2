#include "BitmapBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(BitmapBudgetTest, ReservationsReachTheLimitButDoNotPassIt) {
    CBitmapBudget budget(100);
    CBitmapBudget::CReservation first = budget.Reserve(60);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.GetBytes(), 60u);
    EXPECT_FALSE(budget.Reserve(41));
    EXPECT_EQ(budget.GetBytesInUse(), 60u);
    CBitmapBudget::CReservation second = budget.Reserve(40);
    EXPECT_TRUE(second);
    EXPECT_EQ(budget.GetBytesInUse(), 100u);
    EXPECT_FALSE(budget.Reserve(1));
    EXPECT_FALSE(budget.Reserve(std::numeric_limits<std::uint64_t>::max()));
    first.Release();
    EXPECT_FALSE(first);
    EXPECT_EQ(budget.GetBytesInUse(), 40u);
}

TEST(BitmapBudgetTest, BytesComeBackWhenTheReservationGoes) {
    CBitmapBudget budget(1000);
    {
        CBitmapBudget::CReservation held = budget.Reserve(300);
        CBitmapBudget::CReservation moved = std::move(held);
        EXPECT_FALSE(held); // NOLINT(bugprone-use-after-move): what a move leaves is under test
        EXPECT_EQ(moved.GetBytes(), 300u);
        EXPECT_EQ(budget.GetBytesInUse(), 300u);
        // Assigning over a reservation gives its bytes back.
        moved = budget.Reserve(200);
        EXPECT_EQ(budget.GetBytesInUse(), 200u);
    }
    EXPECT_EQ(budget.GetBytesInUse(), 0u);
}

TEST(BitmapBudgetTest, LowerLimitRefusesOnlyNewReservations) {
    CBitmapBudget budget(1000);
    CBitmapBudget::CReservation held = budget.Reserve(800);
    budget.SetLimit(500);
    EXPECT_EQ(budget.GetLimit(), 500u);
    EXPECT_TRUE(held);
    EXPECT_FALSE(budget.Reserve(1));
    held.Release();
    EXPECT_TRUE(budget.Reserve(500));
}

struct SBytesRow {
    const char* szName;
    std::uint32_t nWidth;
    std::uint32_t nHeight;
    std::uint64_t nBytes;
};

void PrintTo(const SBytesRow& row, std::ostream* os) {
    *os << row.szName;
}

class BitmapBytesTest : public ::testing::TestWithParam<SBytesRow> {};

TEST_P(BitmapBytesTest, FourBytesAPixel) {
    EXPECT_EQ(CBitmapBudget::BytesFor(GetParam().nWidth, GetParam().nHeight), GetParam().nBytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapBytesTest,
                         ::testing::Values(SBytesRow{"one_pixel", 1, 1, 4}, SBytesRow{"empty", 0, 7, 0},
                                           SBytesRow{"largest_gif_claim", 8192, 4096,
                                                     std::uint64_t{128} << 20},
                                           SBytesRow{"largest_sizes_saturate", 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                     std::numeric_limits<std::uint64_t>::max()}),
                         [](const auto& info) { return std::string(info.param.szName); });

// Threads taking and giving back at once never take more than the limit between them, and leave
// the budget empty. The limit is below what one thread alone holds at times, so refusals come
// even when the threads happen to run one after another.
TEST(BitmapBudgetTest, ThreadsTogetherStayWithinTheLimit) {
    constexpr std::uint64_t kLimit = 400;
    constexpr int kThreads = 8;
    constexpr int kRounds = 5000;
    CBitmapBudget budget(kLimit);
    std::atomic<bool> bPassed{false};
    std::atomic<int> nTaken{0};
    std::atomic<int> nRefused{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<CBitmapBudget::CReservation> held;
            for (int i = 0; i < kRounds; ++i) {
                const auto nBytes = static_cast<std::uint64_t>(50 + (i * 37 + t * 11) % 200);
                if (CBitmapBudget::CReservation reservation = budget.Reserve(nBytes)) {
                    ++nTaken;
                    held.push_back(std::move(reservation));
                } else {
                    ++nRefused;
                }
                if (budget.GetBytesInUse() > kLimit)
                    bPassed = true;
                if (held.size() > 2 || (i % 5 == 0 && !held.empty()))
                    held.erase(held.begin());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(bPassed);
    EXPECT_GT(nTaken.load(), 0);
    EXPECT_GT(nRefused.load(), 0);
    EXPECT_EQ(budget.GetBytesInUse(), 0u);
}

TEST(BitmapBudgetTest, PicturesBudgetStartsAtTheSetting) {
    EXPECT_EQ(CBitmapBudget::ForPictures().GetLimit(), std::uint64_t{512} << 20);
}

} // namespace
