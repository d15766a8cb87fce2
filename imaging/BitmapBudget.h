#pragma once

#include <atomic>
#include <cstdint>

// A bound on the bytes that pictures' bitmaps hold together, so that pictures which claim huge
// sizes cannot take the process's memory. A picture takes its bytes before its bitmap is made and
// keeps them in a reservation that gives them back when it goes. Safe to use from any thread.
class CBitmapBudget {
public:
    // Bytes taken from a budget, given back when the reservation is destroyed or released.
    class CReservation {
    public:
        CReservation() = default;
        CReservation(CReservation&& other) noexcept;
        CReservation& operator=(CReservation&& other) noexcept;
        CReservation(const CReservation&) = delete;
        CReservation& operator=(const CReservation&) = delete;
        ~CReservation() { Release(); }

        void Release();
        std::uint64_t GetBytes() const { return m_nBytes; }
        explicit operator bool() const { return m_pBudget != nullptr; }

    private:
        friend class CBitmapBudget;
        CReservation(CBitmapBudget* pBudget, std::uint64_t nBytes) : m_pBudget(pBudget), m_nBytes(nBytes) {}

        CBitmapBudget* m_pBudget = nullptr;
        std::uint64_t m_nBytes = 0;
    };

    explicit constexpr CBitmapBudget(std::uint64_t nLimitBytes) : m_nLimitBytes(nLimitBytes) {}
    CBitmapBudget(const CBitmapBudget&) = delete;
    CBitmapBudget& operator=(const CBitmapBudget&) = delete;

    // The bytes of a w x h bitmap of 32-bit pixels, or the largest count when they do not fit.
    static std::uint64_t BytesFor(std::uint32_t nWidth, std::uint32_t nHeight);

    // Takes nBytes when, with the bytes already taken, they stay within the limit; otherwise
    // nothing is taken and the reservation is empty.
    CReservation Reserve(std::uint64_t nBytes);

    // A lower limit refuses new reservations only; bytes already taken stay taken.
    void SetLimit(std::uint64_t nLimitBytes) { m_nLimitBytes.store(nLimitBytes, std::memory_order_relaxed); }
    std::uint64_t GetLimit() const { return m_nLimitBytes.load(std::memory_order_relaxed); }
    std::uint64_t GetBytesInUse() const { return m_nBytesInUse.load(std::memory_order_acquire); }

    // Whether a reservation was refused, since the last call, that the limit would hold if bytes
    // taken went back: only then can freeing something let new pictures in. Reading clears it.
    bool TakeRoomWanted() { return m_bRoomWanted.exchange(false, std::memory_order_acq_rel); }

    // The budget of the collage's pictures; it outlives every picture, to the end of the process.
    static CBitmapBudget& ForPictures();

private:
    void GiveBack(std::uint64_t nBytes) { m_nBytesInUse.fetch_sub(nBytes, std::memory_order_acq_rel); }

    std::atomic<std::uint64_t> m_nLimitBytes;
    std::atomic<std::uint64_t> m_nBytesInUse{0};
    std::atomic<bool> m_bRoomWanted{false};
};
