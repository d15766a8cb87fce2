#pragma once

#include <memory>
#include <mutex>

// A one-item hand-off from one thread to another that owns what it holds. The producer fills it
// only while it is empty, the consumer takes the item out; an item never taken goes with the slot.
// Putting publishes everything the producer wrote before; taking and looking see all of it.
template <class T> class CHandOffSlot {
public:
    CHandOffSlot() = default;
    CHandOffSlot(const CHandOffSlot&) = delete;
    CHandOffSlot& operator=(const CHandOffSlot&) = delete;
    ~CHandOffSlot() = default;

    // Takes the item into an empty slot and returns nullptr; a full slot keeps what it holds and
    // gives the new item back.
    std::unique_ptr<T> Put(std::unique_ptr<T> pItem) {
        std::lock_guard lock(m_mutex);
        if (m_pItem)
            return pItem;
        m_pItem = std::move(pItem);
        return nullptr;
    }

    // The item, leaving the slot empty; nullptr when there is none.
    std::unique_ptr<T> Take() {
        std::lock_guard lock(m_mutex);
        return std::move(m_pItem);
    }

    bool IsEmpty() const {
        std::lock_guard lock(m_mutex);
        return m_pItem == nullptr;
    }

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<T> m_pItem;
};
