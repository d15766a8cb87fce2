/*
 * Keeps a lock-free count of bytes against a limit. Reserve adds to the count and returns a
 * move-only reservation, whose Release subtracts the same amount once.
 */
#include "BitmapBudget.h"

#include "PictureLoadSettings.h"

#include <limits>
#include <utility>

namespace {

// Constant-initialised and trivially destroyed, so a picture destroyed late in the process's exit
// still finds it.
constinit CBitmapBudget g_pictureBudget(CPictureLoadSettings{}.nBitmapBudgetBytes);

} // namespace

CBitmapBudget::CReservation::CReservation(CReservation&& other) noexcept
    : m_pBudget(std::exchange(other.m_pBudget, nullptr)), m_nBytes(std::exchange(other.m_nBytes, 0)) {}

CBitmapBudget::CReservation& CBitmapBudget::CReservation::operator=(CReservation&& other) noexcept {
    if (this != &other) {
        // The old bytes go back only after the new reservation was made: under a limit of 100,
        // replacing 60 with 50 is refused.
        Release();
        m_pBudget = std::exchange(other.m_pBudget, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
    }
    return *this;
}

void CBitmapBudget::CReservation::Release() {
    if (m_pBudget != nullptr)
        m_pBudget->GiveBack(m_nBytes);
    // Emptied so that the destructor after an explicit release gives nothing back twice.
    m_pBudget = nullptr;
    m_nBytes = 0;
}

std::uint64_t CBitmapBudget::BytesFor(std::uint32_t nWidth, std::uint32_t nHeight) {
    const std::uint64_t nPixels = std::uint64_t{nWidth} * nHeight;
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    // 2^31 x 2^31 pixels times 4 would wrap to 0 bytes and pass any limit.
    return nPixels > kMost / 4 ? kMost : nPixels * 4;
}

CBitmapBudget::CReservation CBitmapBudget::Reserve(std::uint64_t nBytes) {
    const std::uint64_t nLimit = GetLimit();
    std::uint64_t nInUse = m_nBytesInUse.load(std::memory_order_acquire);
    // Test and take in one step, so that two threads cannot both take the last room.
    do {
        // Tested first, or the subtraction below would wrap; no freeing could make room, so the
        // flag stays unset.
        if (nBytes > nLimit)
            return CReservation();
        // A failed exchange reloads nInUse, so this test runs again on the current count.
        if (nInUse > nLimit - nBytes) {
            m_bRoomWanted.store(true, std::memory_order_release);
            return CReservation();
        }
    } while (!m_nBytesInUse.compare_exchange_weak(nInUse, nInUse + nBytes, std::memory_order_acq_rel,
                                                  std::memory_order_acquire));
    return CReservation(this, nBytes);
}

CBitmapBudget& CBitmapBudget::ForPictures() {
    return g_pictureBudget;
}
