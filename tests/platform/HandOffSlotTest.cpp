#include "HandOffSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Counts the items alive, so that a test sees which owner freed what.
struct SItem {
    static inline std::atomic<int> s_nAlive{0};
    explicit SItem(int n) : nValue(n) { s_nAlive.fetch_add(1); }
    ~SItem() { s_nAlive.fetch_sub(1); }
    SItem(const SItem&) = delete;
    SItem& operator=(const SItem&) = delete;
    int nValue;
};

TEST(HandOffSlotTest, TakesOnlyIntoAnEmptySlotAndGivesTheNewItemBack) {
    CHandOffSlot<SItem> slot;
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_EQ(slot.Take(), nullptr);

    auto pFirst = std::make_unique<SItem>(1);
    const SItem* pWaiting = pFirst.get();
    EXPECT_EQ(slot.Put(std::move(pFirst)), nullptr);
    EXPECT_FALSE(slot.IsEmpty());

    auto pSecond = std::make_unique<SItem>(2);
    const SItem* pRefused = pSecond.get();
    const std::unique_ptr<SItem> pBack = slot.Put(std::move(pSecond));
    EXPECT_EQ(pBack.get(), pRefused);

    const std::unique_ptr<SItem> pTaken = slot.Take();
    EXPECT_EQ(pTaken.get(), pWaiting);
    EXPECT_TRUE(slot.IsEmpty());
}

TEST(HandOffSlotTest, ItemNeverTakenGoesWithTheSlot) {
    const int nBefore = SItem::s_nAlive.load();
    {
        CHandOffSlot<SItem> slot;
        EXPECT_EQ(slot.Put(std::make_unique<SItem>(7)), nullptr);
        EXPECT_EQ(SItem::s_nAlive.load(), nBefore + 1);
    }
    EXPECT_EQ(SItem::s_nAlive.load(), nBefore);
}

// One producer filling the slot whenever it is empty, one consumer taking: every item arrives
// once, in order and whole, and none is left over. A run for the thread sanitizer.
TEST(HandOffSlotTest, ProducerAndConsumerHandOverEveryItemOnce) {
    constexpr int kItems = 2000;
    const int nBefore = SItem::s_nAlive.load();
    CHandOffSlot<SItem> slot;
    const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::thread producer([&] {
        for (int i = 0; i < kItems && std::chrono::steady_clock::now() < tGiveUp;) {
            auto pItem = std::make_unique<SItem>(i);
            // Written before the put, read by the consumer after its take.
            pItem->nValue = i * 3;
            if (slot.Put(std::move(pItem)) == nullptr)
                ++i;
            else
                std::this_thread::yield();
        }
    });
    std::vector<int> received;
    while (static_cast<int>(received.size()) < kItems && std::chrono::steady_clock::now() < tGiveUp) {
        if (const std::unique_ptr<SItem> pItem = slot.Take())
            received.push_back(pItem->nValue);
        else
            std::this_thread::yield();
    }
    producer.join();
    ASSERT_EQ(static_cast<int>(received.size()), kItems);
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(received[static_cast<std::size_t>(i)], i * 3);
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_EQ(SItem::s_nAlive.load(), nBefore);
}

} // namespace
