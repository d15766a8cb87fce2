/*
 * Keeps at most one idle scratch in a mutex-guarded slot. Take empties the slot or allocates, and
 * the deleter of the pointer it hands out leads back to Return, which refills the slot.
 */
#include "GIFScratch.h"

#include <mutex>
#include <new>

namespace {

// Index buffers up to this size are kept between decodes: pictures of a few megapixels.
constexpr std::size_t kMaxKeptIndexBytes = 8u << 20;

// The scratch kept for the next decode.
std::mutex g_keptMutex;
std::unique_ptr<CGIFScratch> g_pKept;

} // namespace

void SGIFScratchReturn::operator()(CGIFScratch* pScratch) const {
    CGIFScratch::Return(std::unique_ptr<CGIFScratch>(pScratch));
}

CGIFScratch::Ptr CGIFScratch::Take() {
    {
        std::lock_guard lock(g_keptMutex);
        if (g_pKept) {
            return Ptr(g_pKept.release());
        }
    }
    return Ptr(new (std::nothrow) CGIFScratch);
}

void CGIFScratch::Return(std::unique_ptr<CGIFScratch> pScratch) {
    if (!pScratch) {
        return;
    }
    if (pScratch->m_nIndexCapacity > kMaxKeptIndexBytes) {
        pScratch->m_pIndices.reset();
        pScratch->m_nIndexCapacity = 0;
    }
    std::lock_guard lock(g_keptMutex);
    // With the slot already filled, pScratch still owns its scratch and frees it on return.
    if (!g_pKept) {
        g_pKept = std::move(pScratch);
    }
}

std::uint8_t* CGIFScratch::Indices(std::size_t nBytes) {
    if (nBytes > m_nIndexCapacity) {
        // Freed before allocating, so the old and new buffers never exist together; the zero
        // capacity stays true if the allocation fails.
        m_pIndices.reset();
        m_nIndexCapacity = 0;
        m_pIndices.reset(new (std::nothrow) std::uint8_t[nBytes]);
        if (!m_pIndices) {
            return nullptr;
        }
        m_nIndexCapacity = nBytes;
    }
    return m_pIndices.get();
}
